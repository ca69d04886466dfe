#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine2d/base/Value.h"

namespace engine2d {

// Finds resources by relative name along an ordered list of search folders, reads whole files and
// property lists, and owns the writable folder. Main thread only.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    FileUtils();

    // The resource root is the first search folder; relative search folders live under it.
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return root_; }

    // Folders are searched in this order; the resource root is put first unless it is listed.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The first existing file for a relative name along the search folders, an existing absolute
    // path as it is, or "" when there is none.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

    // The whole file, found through fullPathForFilename; "" when it is missing or unreadable.
    std::string getStringFromFile(const std::string& filename) const;

    // A property list's top dictionary; empty for a missing, malformed or non-dictionary list.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    static ValueMap getValueMapFromData(std::string_view xml);

    // The writable folder, always with a trailing slash. By default the XDG data folder of the
    // application name ($XDG_DATA_HOME/<name>/, else ~/.local/share/<name>/); created on demand.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);
    void setAppName(const std::string& name) { appName_ = name; }

    // Replaces the file atomically: a reader sees the old contents or the new, never a torn file.
    static bool writeStringToFile(std::string_view data, const std::string& fullPath);
    static bool removeFile(const std::string& fullPath);

private:
    std::string resolveFolder(const std::string& path) const;

    std::string root_ = "assets/";
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::string appName_ = "engine2d";
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
};

}  // namespace engine2d
