#pragma once

#include <string>

namespace gridora::desktop {

// An exclusive lock on a folder for the object's life, so that two games never share a writable
// folder, where the last one to save would silently undo the other's records. The lock is
// flock() on the folder itself: it adds no file, and ends with the process however that ends.
class FolderLock {
public:
    // Tries once and never waits.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // This object holds the lock.
    bool held() const { return fd_ >= 0; }
    // Another holder has it. A folder that cannot be locked at all (missing, or on a file system
    // without locks) is neither held nor in use.
    bool inUse() const { return inUse_; }

private:
    int fd_ = -1;
    bool inUse_ = false;
};

}  // namespace gridora::desktop
