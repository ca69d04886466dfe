#include "engine2d/platform/UserDefault.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "engine2d/platform/FileUtils.h"

namespace engine2d {

namespace {

std::unique_ptr<UserDefault>& instanceSlot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

// One-row answer of a pragma or query, or "" when it fails.
std::string queryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        if (const unsigned char* p = sqlite3_column_text(stmt, 0); p != nullptr) {
            text = reinterpret_cast<const char*>(p);
        }
    }
    sqlite3_finalize(stmt);
    return text;
}

bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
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

UserDefault::UserDefault(const std::string& path) : path_(path) {
    if (!open()) {
        moveAsideAndReopen(db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open");
    }
}

UserDefault::~UserDefault() {
    close();
}

bool UserDefault::open() {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // FULL makes each commit durable across a power cut as well as a crash of the process.
    return queryText(db_, "PRAGMA journal_mode=WAL") == "wal" &&
           sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
           queryText(db_, "PRAGMA quick_check") == "ok" &&
           sqlite3_exec(db_,
                        "CREATE TABLE IF NOT EXISTS settings("
                        "key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                        nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?1", -1, &select_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_,
                              "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, &upsert_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &delete_, nullptr) ==
               SQLITE_OK;
}

void UserDefault::close() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    select_ = upsert_ = delete_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

void UserDefault::moveAsideAndReopen(const std::string& reason) {
    close();
    std::string aside = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr, "settings: %s is unusable (%s); moved to %s, starting with defaults\n",
                     path_.c_str(), reason.c_str(), aside.c_str());
    } else {
        std::fprintf(stderr, "settings: %s is unusable (%s); starting with defaults\n",
                     path_.c_str(), reason.c_str());
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::rename((path_ + suffix).c_str(), (aside + suffix).c_str());
    }
    if (!open()) {
        std::fprintf(stderr, "settings: cannot create %s (%s); settings will not be kept\n",
                     path_.c_str(), db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open");
        close();
    }
}

template <typename T, typename Extract>
T UserDefault::read(const std::string& key, T defaultValue, Extract extract) const {
    if (select_ == nullptr) {
        return defaultValue;
    }
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(select_) == SQLITE_ROW && sqlite3_column_type(select_, 0) != SQLITE_NULL) {
        defaultValue = extract(select_);
    }
    sqlite3_reset(select_);
    return defaultValue;
}

template <typename Bind>
void UserDefault::write(const std::string& key, Bind bindValue) {
    for (int attempt = 0; attempt < 2 && upsert_ != nullptr; ++attempt) {
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        bindValue(upsert_);
        int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        if (!isDamage(rc)) {
            return;
        }
        moveAsideAndReopen(sqlite3_errstr(rc));
    }
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    return read(key, defaultValue, [](sqlite3_stmt* s) { return sqlite3_column_int(s, 0) != 0; });
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    return read(key, defaultValue, [](sqlite3_stmt* s) { return sqlite3_column_int(s, 0); });
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    return read(key, defaultValue,
                [](sqlite3_stmt* s) { return static_cast<float>(sqlite3_column_double(s, 0)); });
}

std::string UserDefault::getStringForKey(const std::string& key,
                                         const std::string& defaultValue) const {
    return read(key, defaultValue, [](sqlite3_stmt* s) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    });
}

bool UserDefault::hasKey(const std::string& key) const {
    return read(key, false, [](sqlite3_stmt*) { return true; });
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    write(key, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, value ? 1 : 0); });
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    write(key, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, value); });
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    write(key, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, value); });
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    write(key, [&value](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

void UserDefault::deleteValueForKey(const std::string& key) {
    if (delete_ == nullptr) {
        return;
    }
    sqlite3_reset(delete_);
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(delete_);
    sqlite3_reset(delete_);
}

void UserDefault::flush() {
    if (db_ != nullptr) {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

}  // namespace engine2d
