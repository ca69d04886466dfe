#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace engine2d::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// Header-only and on the standard library alone, so that tests of the layers below the engine
// (utilities, assets) and tools that spawn the game use it as well.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gridora-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error(
                "cannot make a temporary folder", pattern,
                std::error_code(errno, std::generic_category()));
        }
        path_ = pattern;
        withSlash_ = pattern + '/';
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // As the engine takes folders (resource root, writable folder): ending in "/".
    const std::string& withSlash() const { return withSlash_; }

    // Writes a file under the folder, making the folders on its way.
    void write(const std::filesystem::path& relative, std::string_view contents) const {
        const std::filesystem::path full = path_ / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary)
            .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    }

private:
    std::filesystem::path path_;
    std::string withSlash_;
};

}  // namespace engine2d::testing
