#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine2d {

// Typed settings in an SQLite file. Every setter is one committed transaction, so a value that a
// setter has returned from survives a crash of the process. Main thread only.
//
// The values are read from the file once, when it opens, and served from memory. A file that
// SQLite finds damaged is moved aside (with a message on stderr) and a fresh one is started.
// Any other trouble (the file locked by another program for longer than the lock wait, a full
// disk, a read-only folder, a file that cannot be opened) leaves the file as it is: the store
// serves the values read so far, or the defaults, keeps what is set meanwhile in memory, says once
// on stderr what went wrong, and writes it all at the next setter or flush() that the file takes.
// While it fails, setters do not wait for a lock; flush() and the destructor do.
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.sqlite";
    static constexpr std::chrono::milliseconds kDefaultLockWait{2000};

    // The store in the writable folder of FileUtils, opened on first use.
    static UserDefault* getInstance();
    static void destroyInstance();

    explicit UserDefault(const std::string& path,
                         std::chrono::milliseconds lockWait = kDefaultLockWait);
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

    // Writes what waits in memory, then copies the write-ahead log into the main file; values
    // that reached the file are durable without it.
    void flush();

    const std::string& getPath() const { return path_; }

private:
    // A value as SQLite keeps it: integer, real or text.
    using Stored = std::variant<int64_t, double, std::string>;
    // A change that has not reached the file; none deletes the key.
    using Change = std::optional<Stored>;

    // Opens, checks and reads the file; SQLITE_OK or the result of the first step that failed.
    int open(std::chrono::milliseconds lockWait);
    void close();
    // Reads every row into values_, with the changes not yet written on top.
    int load();
    // Without a writable file, the values are still read if SQLite can read them.
    void loadReadOnly();
    // Renames the damaged file and its companions; false when it cannot be renamed.
    bool moveAside(const std::string& reason);
    // Opens the file if it is closed and writes the waiting changes in one transaction.
    void writeChanges(bool waitForLock);
    int commitChanges();
    void change(const std::string& key, Change value);
    // The first failure of a run of them is said; the run ends when a write gets through.
    void reportTrouble(const char* doing, int rc);

    template <typename T, typename Convert>
    T read(const std::string& key, T defaultValue, Convert convert) const;

    std::string path_;
    std::chrono::milliseconds lockWait_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::map<std::string, Stored> values_;
    std::map<std::string, Change> changes_;
    bool inTrouble_ = false;
};

}  // namespace engine2d
