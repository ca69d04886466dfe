#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridora::ztutils {

// The game's own pseudo-random generator: two process-wide words, no lock. Every srand restarts
// the sequence; callers must not draw from two threads at once.
void srand(uint32_t seed);
// Seeds from startSeed().
void srand();
uint32_t rand();

// What the game's random generators start from: the current time in seconds, unless a seed has
// been fixed so that a run can be repeated.
uint32_t startSeed();
// Fixes the seed for every later start; none goes back to the clock.
void fixStartSeed(std::optional<uint32_t> seed);
// count lower-case hexadecimal digits from the system's random device, never from the game's
// generators (a fixed seed must not repeat them): ids that differ between installations.
std::string randomHexDigits(std::size_t count);

// Room for the longest result of clarify_number: a sign, 19 digits, 6 separators and the NUL.
inline constexpr std::size_t kClarifyNumberSize = 27;
// Writes value in decimal with "," between groups of three digits ("1,234,567", "-1,000") into
// out, which must hold kClarifyNumberSize characters, and returns out.
char* clarify_number(int64_t value, char* out);
std::string clarify_number(int64_t value);

// ASCII case-insensitive equality; bytes of 128 and above compare unchanged.
bool iequals(std::string_view a, std::string_view b);
// ASCII case-insensitive test that text begins with prefix (an empty prefix always matches).
bool istartsWith(std::string_view text, std::string_view prefix);
bool iendsWith(std::string_view text, std::string_view suffix);
// True when text begins with "http://" or "https://", in any case.
bool hasWebScheme(std::string_view text);
// A copy of text with its ASCII letters lower-cased; other bytes unchanged.
std::string toLower(std::string_view text);
// A copy of text with its ASCII letters upper-cased; other bytes unchanged.
std::string toUpper(std::string_view text);
// Lower-cases the ASCII letters of a NUL-terminated text in place; returns its length.
std::size_t xstrlor(char* text);

// Replaces every occurrence of from, searching on after each inserted text, so a replacement
// that contains from still terminates. An empty from changes nothing.
void ReplaceString(std::string& text, std::string_view from, std::string_view to);
// A text of a text table or of the game-data server as the player sees it: its line-break
// marks "|" made line breaks.
std::string withLineBreaks(std::string text);
// The pieces of text between characters of delimiters, in order, empty pieces dropped.
std::vector<std::string> split(std::string_view text, std::string_view delimiters);

// The writable folder of the file helpers, set once by the application at start. It must end
// with a path separator; another value is refused (false) and the folder stays as it was. Until
// a folder is set the helpers below fail.
bool setWritablePath(std::string_view folder);
std::string getWritablePath();

// True when the full path can be opened for binary reading.
bool bExistFile(const std::string& path);

// Names are relative to the writable folder. An empty name, an absolute one, one with a ".."
// component or a NUL is refused, so no name leaves the folder.
//
// Writes length bytes atomically: into a temporary file of the same folder, flushed to disk and
// renamed over the target, so a crash leaves either the old file or the new one.
bool saveFile(std::string_view name, const void* data, std::size_t length);
// Renames a damaged file of the writable folder to name.corrupt-<seconds since 1970> (-2, -3 ...
// added when that is taken), so a new file can start while the old one is kept. The new name,
// or empty when the name is refused or the rename failed.
std::string keepAside(std::string_view name);

// The most that loadFile reads of any file.
inline constexpr std::size_t kMaxLoadSize = std::size_t{1} << 20;

// Reads the whole file with the given read mode ("rb"); none when the name is refused, the mode
// would write, the file is missing, not a regular file (a folder, a FIFO or a device, which are
// opened without waiting for a writer), empty, or larger than maxSize (never more than
// kMaxLoadSize). length gets the bytes read.
std::unique_ptr<unsigned char[]> loadFile(std::string_view name, const char* mode,
                                          std::size_t& length, std::size_t maxSize = kMaxLoadSize);

}  // namespace gridora::ztutils
