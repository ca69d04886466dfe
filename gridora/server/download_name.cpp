/*
 * Derives a local file name from a download address and refuses names that could not be kept or
 * would collide with the library's own files. An empty result is the refusal, so callers must test
 * for it.
 */
#include "gridora/server/download_name.h"

#include <array>
#include <cstddef>

#include "engine2d/platform/UserDefault.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

// The longest file name the usual file systems take.
constexpr std::size_t kMaxFileNameLength = 255;

bool holdsUnsafeCharacter(std::string_view name) {
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast keeps UTF-8 names acceptable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\' || c == ',') {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isLibraryFileName(std::string_view name) {
    const std::string settings = engine2d::UserDefault::kFileName;
    const std::array<std::string, 6> own{std::string(kSaveFileName),
                                         std::string(kDownloadListFileName),
                                         settings,
                                         settings + "-wal",
                                         settings + "-shm",
                                         settings + "-journal"};
    for (const std::string& file : own) {
        if (ztutils::iequals(name, file)) {
            return true;
        }
    }
    return false;
}

std::string safeDownloadName(std::string_view url) {
    // The query goes first, so a slash inside it cannot be taken for the last one:
    // "a/pic.png?x=1/2" gives "pic.png", not "2".
    const std::string_view address = url.substr(0, url.find_first_of("?#"));
    const std::size_t slash = address.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? address : address.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxFileNameLength ||
        holdsUnsafeCharacter(name) || isLibraryFileName(name)) {
        return {};
    }
    return std::string(name);
}

}  // namespace gridora
