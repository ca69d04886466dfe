#pragma once

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine2d {

// Typed settings in an SQLite file. Every setter is one committed transaction, so a value that a
// setter has returned from survives a crash of the process. A file that cannot be opened as a
// settings store is moved aside (with a message on stderr) and a fresh one is started. Main thread
// only.
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.sqlite";

    // The store in the writable folder of FileUtils, opened on first use.
    static UserDefault* getInstance();
    static void destroyInstance();

    explicit UserDefault(const std::string& path);
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);

    // Copies the write-ahead log into the main file; values are already durable without it.
    void flush();

    const std::string& getPath() const { return path_; }

private:
    bool open();
    void close();
    void moveAsideAndReopen(const std::string& reason);
    // The stored value of key through extract, or defaultValue when there is none.
    template <typename T, typename Extract>
    T read(const std::string& key, T defaultValue, Extract extract) const;
    template <typename Bind>
    void write(const std::string& key, Bind bindValue);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

}  // namespace engine2d
