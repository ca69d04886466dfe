#include "engine2d/platform/UserDefault.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <memory>

#include "engine2d/platform/FileUtils.h"

namespace engine2d {

namespace {

std::unique_ptr<UserDefault>& instanceSlot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

bool isLock(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a statement and takes the first column of its first row as text; SQLITE_OK or the error.
int queryText(sqlite3* db, const char* sql, std::string& text) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* p = sqlite3_column_text(stmt, 0);
            text = p != nullptr ? reinterpret_cast<const char*>(p) : "";
        }
        rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The errno of asking whether path may be written, 0 when it may.
int writeProblem(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

// What keeps the file from being used, in the words of whoever reads the message.
std::string describeTrouble(int rc, int systemError, const std::string& path) {
    if (isLock(rc)) {
        return "locked by another program";
    }
    if ((rc & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT) {
        return "disk full";
    }
    if (const int folder = writeProblem(folderOf(path)); folder != 0) {
        return folder == ENOENT ? "no such folder" : "read-only folder";
    }
    if (::access(path.c_str(), F_OK) == 0 && writeProblem(path) != 0) {
        return "read-only file";
    }
    return systemError != 0 ? std::strerror(systemError) : sqlite3_errstr(rc);
}

// A log that holds no frames leaves the main file complete on its own.
bool logIsEmpty(const std::string& path) {
    struct stat info {};
    return ::stat((path + "-wal").c_str(), &info) != 0 || info.st_size == 0;
}

// path as the file name of an SQLite URI.
std::string uriPath(const std::string& path) {
    std::string uri;
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

// The conversions of SQLite's column readers, for the values held in memory.
struct AsInteger {
    int64_t operator()(int64_t value) const { return value; }
    int64_t operator()(double value) const {
        if (std::isnan(value)) {
            return 0;
        }
        if (value <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
            return std::numeric_limits<int64_t>::min();
        }
        if (value >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
            return std::numeric_limits<int64_t>::max();
        }
        return static_cast<int64_t>(value);
    }
    int64_t operator()(const std::string& value) const {
        return std::strtoll(value.c_str(), nullptr, 10);
    }
};

struct AsReal {
    double operator()(int64_t value) const { return static_cast<double>(value); }
    double operator()(double value) const { return value; }
    double operator()(const std::string& value) const {
        return std::strtod(value.c_str(), nullptr);
    }
};

struct AsText {
    std::string operator()(int64_t value) const { return std::to_string(value); }
    std::string operator()(double value) const {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", value);
        return text;
    }
    std::string operator()(const std::string& value) const { return value; }
};

int bindValue(sqlite3_stmt* stmt, int index, const auto& value) {
    struct Bind {
        sqlite3_stmt* stmt;
        int index;
        int operator()(int64_t v) const { return sqlite3_bind_int64(stmt, index, v); }
        int operator()(double v) const { return sqlite3_bind_double(stmt, index, v); }
        int operator()(const std::string& v) const {
            return sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()),
                                     SQLITE_TRANSIENT);
        }
    };
    return std::visit(Bind{stmt, index}, value);
}

int bindKey(sqlite3_stmt* stmt, const std::string& key) {
    return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Steps a prepared change once and makes it ready for the next.
int run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int waitMs(std::chrono::milliseconds wait) {
    return static_cast<int>(wait.count());
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot =
            std::make_unique<UserDefault>(FileUtils::getInstance()->getWritablePath() + kFileName);
    }
    return slot.get();
}

void UserDefault::destroyInstance() {
    instanceSlot().reset();
}

UserDefault::UserDefault(const std::string& path, std::chrono::milliseconds lockWait)
    : path_(path), lockWait_(lockWait) {
    int rc = open(lockWait_);
    if (isDamage(rc) && moveAside(sqlite3_errstr(rc))) {
        rc = open(lockWait_);
    }
    if (rc != SQLITE_OK) {
        reportTrouble("open", rc);
        close();
        // A lock that kept out a writer for the whole wait keeps out a reader as well.
        if (!isLock(rc)) {
            loadReadOnly();
        }
    }
}

UserDefault::~UserDefault() {
    try {
        writeChanges(true);
    } catch (const std::exception&) {
        // Out of memory at the very end: what is left is said to be lost below.
    }
    if (!changes_.empty()) {
        std::fprintf(stderr, "settings: %zu changes could not be written to %s and are lost\n",
                     changes_.size(), path_.c_str());
    }
    close();
}

int UserDefault::open(std::chrono::milliseconds lockWait) {
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, waitMs(lockWait));
    std::string mode;
    std::string check;
    // FULL makes each commit durable across a power cut as well as a crash of the process.
    if ((rc = queryText(db_, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK ||
        (rc = exec(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
        (rc = queryText(db_, "PRAGMA quick_check", check)) != SQLITE_OK) {
        return rc;
    }
    if (check != "ok") {
        return SQLITE_CORRUPT;
    }
    if ((rc = exec(db_,
                   "CREATE TABLE IF NOT EXISTS settings("
                   "key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_,
                                 "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 -1, &upsert_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &delete_,
                                 nullptr)) != SQLITE_OK) {
        return rc;
    }
    return load();
}

void UserDefault::close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    upsert_ = delete_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

int UserDefault::load() {
    sqlite3_stmt* all = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &all, nullptr);
    std::map<std::string, Stored> rows;
    while (rc == SQLITE_OK && (rc = sqlite3_step(all)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        std::string name(key != nullptr ? key : "",
                         static_cast<size_t>(sqlite3_column_bytes(all, 0)));
        switch (sqlite3_column_type(all, 1)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                rows.emplace(std::move(name), sqlite3_column_int64(all, 1));
                break;
            case SQLITE_FLOAT:
                rows.emplace(std::move(name), sqlite3_column_double(all, 1));
                break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
                rows.emplace(std::move(name),
                             std::string(text != nullptr ? text : "",
                                         static_cast<size_t>(sqlite3_column_bytes(all, 1))));
            }
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) {
        return rc;
    }
    for (const auto& [key, value] : changes_) {
        if (value) {
            rows[key] = *value;
        } else {
            rows.erase(key);
        }
    }
    values_ = std::move(rows);
    return SQLITE_OK;
}

void UserDefault::loadReadOnly() {
    auto readWith = [this](const std::string& name, int flags) {
        int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_READONLY, nullptr);
        rc = rc == SQLITE_OK ? load() : rc;
        close();
        return rc;
    };
    const int rc = readWith(path_, 0);
    // SQLite reads a logged file only with the log's index beside it, which a read-only folder
    // or a full disk may not hold; with an empty log the main file alone is the whole store.
    if (rc != SQLITE_OK && !isLock(rc) && logIsEmpty(path_)) {
        readWith("file:" + uriPath(path_) + "?immutable=1", SQLITE_OPEN_URI);
    }
}

bool UserDefault::moveAside(const std::string& reason) {
    close();
    const std::string aside = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        reportTrouble("move aside the damaged", SQLITE_CORRUPT);
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::rename((path_ + suffix).c_str(), (aside + suffix).c_str());
    }
    std::fprintf(stderr, "settings: %s is damaged (%s); moved to %s, a new file is started\n",
                 path_.c_str(), reason.c_str(), aside.c_str());
    return true;
}

void UserDefault::writeChanges(bool waitForLock) {
    if (changes_.empty()) {
        return;
    }
    // A lock that has lasted long enough to fail once is not waited for by every setter.
    const std::chrono::milliseconds wait =
        waitForLock || !inTrouble_ ? lockWait_ : std::chrono::milliseconds(0);
    const bool opening = db_ == nullptr;
    int rc = opening ? open(wait) : SQLITE_OK;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db_, waitMs(wait));
        rc = commitChanges();
    }
    if (isDamage(rc)) {
        // What the damaged file gave, with what was set since, goes into the fresh one.
        for (const auto& [key, value] : values_) {
            changes_.try_emplace(key, value);
        }
        if (moveAside(sqlite3_errstr(rc)) && (rc = open(wait)) == SQLITE_OK) {
            rc = commitChanges();
        }
    }
    if (rc == SQLITE_OK) {
        changes_.clear();
        if (inTrouble_) {
            inTrouble_ = false;
            std::fprintf(stderr, "settings: %s is written again\n", path_.c_str());
        }
        return;
    }
    reportTrouble(opening ? "open" : "write", rc);
    // Past a lock an open connection is sound; after anything else it is opened afresh.
    if (opening || !isLock(rc)) {
        close();
    }
}

int UserDefault::commitChanges() {
    int rc = exec(db_, "BEGIN IMMEDIATE");
    for (auto change = changes_.begin(); rc == SQLITE_OK && change != changes_.end(); ++change) {
        const auto& [key, value] = *change;
        sqlite3_stmt* stmt = value ? upsert_ : delete_;
        rc = bindKey(stmt, key);
        if (rc == SQLITE_OK && value) {
            rc = bindValue(stmt, 2, *value);
        }
        rc = rc == SQLITE_OK ? run(stmt) : rc;
    }
    if (rc == SQLITE_OK) {
        rc = exec(db_, "COMMIT");
    }
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) {
        exec(db_, "ROLLBACK");
    }
    return rc;
}

void UserDefault::change(const std::string& key, Change value) {
    if (value) {
        values_[key] = *value;
    } else {
        values_.erase(key);
    }
    changes_[key] = std::move(value);
    writeChanges(false);
}

void UserDefault::reportTrouble(const char* doing, int rc) {
    if (inTrouble_) {
        return;
    }
    inTrouble_ = true;
    const int systemError = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
    std::fprintf(stderr,
                 "settings: cannot %s %s (%s); the file is kept, and the settings stay in memory "
                 "until it can be written\n",
                 doing, path_.c_str(), describeTrouble(rc, systemError, path_).c_str());
}

template <typename T, typename Convert>
T UserDefault::read(const std::string& key, T defaultValue, Convert convert) const {
    const auto found = values_.find(key);
    return found == values_.end() ? defaultValue : convert(found->second);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    return read(key, defaultValue, [](const Stored& v) { return std::visit(AsInteger{}, v) != 0; });
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    // The low 32 bits, as SQLite's own 32-bit reader gives them.
    return read(key, defaultValue,
                [](const Stored& v) { return static_cast<int>(std::visit(AsInteger{}, v)); });
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    return read(key, defaultValue,
                [](const Stored& v) { return static_cast<float>(std::visit(AsReal{}, v)); });
}

std::string UserDefault::getStringForKey(const std::string& key,
                                         const std::string& defaultValue) const {
    return read(key, defaultValue, [](const Stored& v) { return std::visit(AsText{}, v); });
}

bool UserDefault::hasKey(const std::string& key) const {
    return values_.contains(key);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    change(key, Stored(int64_t{value ? 1 : 0}));
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    change(key, Stored(int64_t{value}));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    change(key, Stored(static_cast<double>(value)));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    change(key, Stored(value));
}

void UserDefault::deleteValueForKey(const std::string& key) {
    change(key, std::nullopt);
}

void UserDefault::flush() {
    writeChanges(true);
    if (db_ != nullptr) {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

}  // namespace engine2d
