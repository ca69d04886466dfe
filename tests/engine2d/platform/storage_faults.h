#pragma once

// Faults of the storage under a settings file, made for real where the test may make them: a
// full small disk, a read-only folder, a lock held by another connection; and, where it may not
// mount a disk, a full disk told by SQLite's own file layer.

#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace engine2d::testing {

// A folder of its own for the settings file. As root it is a small tmpfs, mounted in a mount
// namespace of this process alone (so nothing outlives the test, whatever happens); otherwise a
// plain folder.
class SandboxDisk {
public:
    static constexpr const char* kSize = "size=256k";

    explicit SandboxDisk(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        mounted_ = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, kSize) == 0;
    }
    ~SandboxDisk() {
        setReadOnly(false);
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SandboxDisk(const SandboxDisk&) = delete;
    SandboxDisk& operator=(const SandboxDisk&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::string withSlash() const { return folder_.string() + "/"; }
    bool canFill() const { return mounted_; }
    // Without a mount only someone other than root is refused by the folder's mode.
    bool canMakeReadOnly() const { return mounted_ || ::geteuid() != 0; }

    // Writes a filler file until the disk takes no more.
    bool fill() {
        const std::string filler = (folder_ / "filler").string();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    void free() { std::filesystem::remove(folder_ / "filler"); }

    bool setReadOnly(bool readOnly) {
        if (mounted_) {
            return ::mount(nullptr, folder_.c_str(), nullptr,
                           MS_REMOUNT | (readOnly ? MS_RDONLY : 0), kSize) == 0;
        }
        return ::chmod(folder_.c_str(), readOnly ? 0555 : 0755) == 0;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// Another connection to the settings file that holds a lock: a writer (others may read but not
// write) or exclusive (others may do neither).
class OtherConnection {
public:
    enum class Lock { Writer, Exclusive };

    OtherConnection(const std::string& path, Lock lock) {
        ok_ = sqlite3_open(path.c_str(), &db_) == SQLITE_OK;
        const char* sql = lock == Lock::Writer
                              ? "BEGIN IMMEDIATE"
                              : "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                "INSERT INTO settings(key, value) VALUES('other', 1)";
        ok_ = ok_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherConnection() { release(); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    bool holds() const { return ok_; }
    // Gives the lock up, writing nothing.
    void release() {
        if (db_ != nullptr) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

// SQLite's file layer as the default, with one change: while failing, every write of a file
// answers SQLITE_FULL, as a full disk does. Registered for the object's life.
class FullDiskLayer {
public:
    FullDiskLayer() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "full-disk-layer";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDiskLayer::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDiskLayer() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FullDiskLayer(const FullDiskLayer&) = delete;
    FullDiskLayer& operator=(const FullDiskLayer&) = delete;

    void setFailing(bool failing) { failing_ = failing; }

private:
    // The wrapper's file, with the real layer's file right after it.
    struct File {
        sqlite3_file base;
        FullDiskLayer* layer;
    };
    static sqlite3_file* real(sqlite3_file* file) {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(file) + 1);
    }
    static const sqlite3_io_methods* methods(sqlite3_file* file) { return real(file)->pMethods; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* layer = static_cast<FullDiskLayer*>(vfs->pAppData);
        auto* wrapper = reinterpret_cast<File*>(file);
        wrapper->layer = layer;
        const int rc = layer->real_->xOpen(layer->real_, name, real(file), flags, outFlags);
        wrapper->base.pMethods = real(file)->pMethods != nullptr ? &kMethods : nullptr;
        return rc;
    }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        if (reinterpret_cast<File*>(file)->layer->failing_) {
            return SQLITE_FULL;
        }
        return methods(file)->xWrite(real(file), data, amount, offset);
    }

    static constexpr sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) { return methods(f)->xClose(real(f)); },
        [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
            return methods(f)->xRead(real(f), d, n, o);
        },
        &FullDiskLayer::write,
        [](sqlite3_file* f, sqlite3_int64 size) { return methods(f)->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) { return methods(f)->xSync(real(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return methods(f)->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return methods(f)->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return methods(f)->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return methods(f)->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) {
            return methods(f)->xFileControl(real(f), op, arg);
        },
        [](sqlite3_file* f) { return methods(f)->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return methods(f)->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return methods(f)->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return methods(f)->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { methods(f)->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int remove) { return methods(f)->xShmUnmap(real(f), remove); },
        [](sqlite3_file* f, sqlite3_int64 offset, int n, void** out) {
            return methods(f)->xFetch(real(f), offset, n, out);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
            return methods(f)->xUnfetch(real(f), offset, p);
        },
    };

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    bool failing_ = false;
};

}  // namespace engine2d::testing
