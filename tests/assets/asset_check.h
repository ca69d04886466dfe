// Checks of the committed assets against the project's manifest (tests/assets/required_assets.txt)
// and the screen geometry. Each check returns one line per problem, empty when all is well.
#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gridora::assetcheck {

inline constexpr const char* kLanguageFolders[] = {"en", "kor", "ja"};

struct FontEntry {
    std::string path;
    std::string chars;
};

struct KeyRange {
    std::string path;
    std::string format;  // one %d
    int first = 0;
    int last = -1;
};

struct Manifest {
    std::vector<std::string> neutral;  // pictures without words, under gfx/game/small
    std::vector<std::string> worded;   // pictures with words, under every language folder
    std::vector<std::string> files;
    std::vector<std::string> tables;
    std::vector<std::string> keys;
    std::vector<std::string> soundTables;
    std::vector<std::string> particles;
    std::vector<FontEntry> fonts;
    std::vector<KeyRange> keyRanges;
    std::vector<std::string> errors;  // lines that could not be read
};

struct Size {
    int w = 0;
    int h = 0;
};

Manifest parseManifest(std::istream& in);

// Width and height from a PNG's IHDR or a WebP's VP8L, VP8X or VP8 header.
std::optional<Size> imageSize(const std::filesystem::path& file);

// A dictionary property list as key to text (strings, integers and reals).
std::optional<std::map<std::string, std::string>> readPlistDict(const std::filesystem::path& file);

// The picture rel as the game finds it with the search path gfx/game/small, then the language.
std::filesystem::path resolveArt(const std::filesystem::path& root, const std::string& lang,
                                 const std::string& rel);

std::vector<std::string> checkPictures(const Manifest& m, const std::filesystem::path& root);
std::vector<std::string> checkFiles(const Manifest& m, const std::filesystem::path& root);
std::vector<std::string> checkTexts(const Manifest& m, const std::filesystem::path& root);
std::vector<std::string> checkSounds(const Manifest& m, const std::filesystem::path& root);
std::vector<std::string> checkFonts(const Manifest& m, const std::filesystem::path& root);
std::vector<std::string> checkParticles(const Manifest& m, const std::filesystem::path& root);

// Board cells, panels and buttons as the scenes place them, for one language folder.
std::vector<std::string> checkGeometry(const std::filesystem::path& root, const std::string& lang);

}  // namespace gridora::assetcheck
