#include "gridora/util/ztutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

namespace gridora::ztutils {

namespace {

uint32_t g_s = 0;
uint32_t g_t = 0x49616E42u;
// A fixed start seed, or -1 for the clock's.
std::atomic<int64_t> g_fixedSeed{-1};

std::mutex g_writableMutex;
std::string g_writablePath;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// A name may not be empty, absolute, hold a NUL or step out of the folder through "..".
bool isSafeRelativeName(std::string_view name) {
    if (name.empty() || isSeparator(name.front()) || name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) {
            ++end;
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The full path of a name, or empty when the name is refused or no folder is set.
std::string pathInWritableFolder(std::string_view name) {
    if (!isSafeRelativeName(name)) {
        return {};
    }
    std::string folder = getWritablePath();
    if (folder.empty()) {
        return {};
    }
    return folder.append(name);
}

bool writeAll(int fd, const unsigned char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Makes the rename itself durable; a folder that cannot be synced is not an error.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Reads until size bytes arrived or the file ended; the bytes read.
std::size_t readUpTo(int fd, unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool isReadMode(const char* mode) {
    return mode != nullptr && mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

}  // namespace

void srand(uint32_t seed) {
    g_s = seed;
    g_t = seed ^ 0x49616E42u;
}

void srand() {
    srand(startSeed());
}

uint32_t startSeed() {
    const int64_t fixed = g_fixedSeed.load();
    return fixed >= 0 ? static_cast<uint32_t>(fixed) : static_cast<uint32_t>(std::time(nullptr));
}

void fixStartSeed(std::optional<uint32_t> seed) {
    g_fixedSeed.store(seed ? static_cast<int64_t>(*seed) : -1);
}

std::string randomHexDigits(std::size_t count) {
    // A draw from the device is dear (the gateway makes one id a sign-in): eight digits a draw.
    std::random_device device;
    std::string digits(count, '0');
    uint32_t bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 8 == 0) {
            bits = device();
        }
        digits[i] = "0123456789abcdef"[bits & 0xf];
        bits >>= 4;
    }
    return digits;
}

uint32_t rand() {
    const uint32_t r = (g_s >> 2) + (g_s << 2) + g_t;
    g_s = r;
    g_t = r + g_t;
    return r;
}

char* clarify_number(int64_t value, char* out) {
    // Digits from the magnitude in unsigned arithmetic, which also holds INT64_MIN.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    char* cursor = out;
    if (value < 0) {
        *cursor++ = '-';
    }
    while (count > 0) {
        *cursor++ = digits[--count];
        if (count > 0 && count % 3 == 0) {
            *cursor++ = ',';
        }
    }
    *cursor = '\0';
    return out;
}

std::string clarify_number(int64_t value) {
    char text[kClarifyNumberSize];
    return clarify_number(value, text);
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool istartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

bool iendsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           iequals(text.substr(text.size() - suffix.size()), suffix);
}

bool hasWebScheme(std::string_view text) {
    return istartsWith(text, "http://") || istartsWith(text, "https://");
}

std::string toLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = lowerAscii(c);
    }
    return lower;
}

std::string toUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = upperAscii(c);
    }
    return upper;
}

std::size_t xstrlor(char* text) {
    if (text == nullptr) {
        return 0;
    }
    std::size_t length = 0;
    for (; text[length] != '\0'; ++length) {
        text[length] = lowerAscii(text[length]);
    }
    return length;
}

void ReplaceString(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return;
    }
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

std::string withLineBreaks(std::string text) {
    ReplaceString(text, "|", "\n");
    return text;
}

std::vector<std::string> split(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> pieces;
    std::size_t start = text.find_first_not_of(delimiters);
    while (start != std::string_view::npos) {
        const std::size_t end = text.find_first_of(delimiters, start);
        pieces.emplace_back(text.substr(start, end - start));
        start = text.find_first_not_of(delimiters, end);
    }
    return pieces;
}

bool setWritablePath(std::string_view folder) {
    if (folder.empty() || !isSeparator(folder.back()) ||
        folder.find('\0') != std::string_view::npos) {
        return false;
    }
    const std::lock_guard lock(g_writableMutex);
    g_writablePath.assign(folder);
    return true;
}

std::string getWritablePath() {
    const std::lock_guard lock(g_writableMutex);
    return g_writablePath;
}

bool bExistFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

bool saveFile(std::string_view name, const void* data, std::size_t length) {
    const std::string path = pathInWritableFolder(name);
    if (path.empty() || (data == nullptr && length > 0)) {
        return false;
    }
    std::string temporary = path + ".tmp.XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written =
        writeAll(fd, static_cast<const unsigned char*>(data), length) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

std::string keepAside(std::string_view name) {
    const std::string path = pathInWritableFolder(name);
    if (path.empty()) {
        return {};
    }
    // The file stays in its folder, so the new name differs from the old by its ending only.
    const std::string stem = ".corrupt-" + std::to_string(std::time(nullptr));
    std::string ending = stem;
    struct stat taken {};
    for (int n = 2; ::lstat((path + ending).c_str(), &taken) == 0; ++n) {
        ending = stem + "-" + std::to_string(n);
    }
    if (std::rename(path.c_str(), (path + ending).c_str()) != 0) {
        return {};
    }
    return std::string(name) + ending;
}

std::unique_ptr<unsigned char[]> loadFile(std::string_view name, const char* mode,
                                          std::size_t& length, std::size_t maxSize) {
    length = 0;
    const std::string path = pathInWritableFolder(name);
    if (path.empty() || !isReadMode(mode)) {
        return nullptr;
    }
    // Without O_NONBLOCK opening a FIFO waits for a writer, for ever if none comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> buffer;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::size_t>(info.st_size) <= std::min(maxSize, kMaxLoadSize)) {
        const auto size = static_cast<std::size_t>(info.st_size);
        buffer = std::make_unique_for_overwrite<unsigned char[]>(size);
        length = readUpTo(fd, buffer.get(), size);
        if (length == 0) {
            buffer.reset();
        }
    }
    ::close(fd);
    return buffer;
}

}  // namespace gridora::ztutils
