#include "engine2d/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include <pugixml.hpp>

namespace engine2d {

namespace {

std::unique_ptr<FileUtils>& instanceSlot() {
    static std::unique_ptr<FileUtils> instance;
    return instance;
}

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string defaultDataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share";
    }
    return "/tmp";
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void syncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Deeper nesting than any real property list; bounds the recursion on hostile input.
constexpr int kMaxPlistDepth = 64;

std::string elementText(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

Value integerValue(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        return Value(0);
    }
    if (errno == ERANGE || v > INT32_MAX || v < INT32_MIN) {
        return Value(std::strtod(text.c_str(), nullptr));
    }
    return Value(static_cast<int>(v));
}

Value plistValue(const pugi::xml_node& node, int depth);

ValueMap plistDictionary(const pugi::xml_node& dict, int depth) {
    ValueMap map;
    pugi::xml_node child = dict.first_child();
    while (child) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "key") {
            child = child.next_sibling();
            continue;
        }
        std::string key = elementText(child);
        pugi::xml_node value = child.next_sibling();
        while (value && value.type() != pugi::node_element) {
            value = value.next_sibling();
        }
        if (!value || std::string_view(value.name()) == "key") {
            child = value;
            continue;
        }
        map.insert_or_assign(std::move(key), plistValue(value, depth + 1));
        child = value.next_sibling();
    }
    return map;
}

Value plistValue(const pugi::xml_node& node, int depth) {
    if (depth > kMaxPlistDepth) {
        return {};
    }
    std::string_view name = node.name();
    if (name == "dict") {
        return Value(plistDictionary(node, depth));
    }
    if (name == "array") {
        ValueVector items;
        for (pugi::xml_node item : node.children()) {
            if (item.type() == pugi::node_element) {
                items.push_back(plistValue(item, depth + 1));
            }
        }
        return Value(std::move(items));
    }
    if (name == "string" || name == "date" || name == "data") {
        return Value(elementText(node));
    }
    if (name == "integer") {
        return integerValue(elementText(node));
    }
    if (name == "real") {
        return Value(std::strtod(elementText(node).c_str(), nullptr));
    }
    if (name == "true" || name == "false") {
        return Value(name == "true");
    }
    return {};
}

ValueMap parsePlistDictionary(std::string_view xml) {
    pugi::xml_document doc;
    if (xml.empty() || !doc.load_buffer(xml.data(), xml.size())) {
        return {};
    }
    pugi::xml_node top = doc.document_element();
    if (std::string_view(top.name()) == "plist") {
        top =
            top.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    }
    if (!top || std::string_view(top.name()) != "dict") {
        return {};
    }
    return plistDictionary(top, 0);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<FileUtils>();
    }
    return slot.get();
}

void FileUtils::destroyInstance() {
    instanceSlot().reset();
}

FileUtils::FileUtils() : searchPaths_{root_} {}

std::string FileUtils::resolveFolder(const std::string& path) const {
    if (isAbsolutePath(path) || path.rfind(root_, 0) == 0) {
        return withTrailingSlash(path);
    }
    return withTrailingSlash(root_ + path);
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::string oldRoot = root_;
    root_ = withTrailingSlash(path);
    std::replace(searchPaths_.begin(), searchPaths_.end(), oldRoot, root_);
    fullPathCache_.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& path : paths) {
        searchPaths_.push_back(resolveFolder(path));
    }
    if (std::find(searchPaths_.begin(), searchPaths_.end(), root_) == searchPaths_.end()) {
        searchPaths_.insert(searchPaths_.begin(), root_);
    }
    fullPathCache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string folder = resolveFolder(path);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), folder);
    } else {
        searchPaths_.push_back(folder);
    }
    fullPathCache_.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return {};
    }
    if (isAbsolutePath(filename)) {
        return isRegularFile(filename) ? filename : std::string();
    }
    if (auto it = fullPathCache_.find(filename); it != fullPathCache_.end()) {
        return it->second;
    }
    for (const std::string& folder : searchPaths_) {
        std::string candidate = folder + filename;
        if (isRegularFile(candidate)) {
            fullPathCache_.emplace(filename, candidate);
            return candidate;
        }
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return in ? out.str() : std::string();
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    return getValueMapFromData(getStringFromFile(filename));
}

ValueMap FileUtils::getValueMapFromData(std::string_view xml) {
    return parsePlistDictionary(xml);
}

std::string FileUtils::getWritablePath() const {
    std::string path = writablePath_.empty() ? withTrailingSlash(defaultDataHome() + "/" + appName_)
                                             : writablePath_;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = withTrailingSlash(path);
}

bool FileUtils::writeStringToFile(std::string_view data, const std::string& fullPath) {
    std::string tmp = fullPath + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolderOf(fullPath);
    return true;
}

bool FileUtils::removeFile(const std::string& fullPath) {
    return ::unlink(fullPath.c_str()) == 0;
}

}  // namespace engine2d
