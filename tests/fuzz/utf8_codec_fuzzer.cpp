// Arbitrary bytes through the UTF-8 codec and the host bridge's UTF-16 conversions: only scalar
// values come out, text that was well formed is written back byte for byte, what is written
// reads back the same, and both ways through UTF-16 agree with the codec.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine2d/base/Utf8.h"
#include "gridora/host/utf16.h"

namespace {

bool isScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void checkUtf8(std::string_view text) {
    const std::vector<char32_t> chars = engine2d::decodeUtf8(text);
    bool replaced = false;
    for (char32_t c : chars) {
        replaced = replaced || c == engine2d::kReplacementCharacter;
        if (!isScalarValue(c)) {
            __builtin_trap();
        }
    }
    const std::string written = engine2d::encodeUtf8(chars, 0, chars.size());
    if ((!replaced && written != text) || engine2d::decodeUtf8(written) != chars) {
        __builtin_trap();
    }
    if (gridora::host::utf16ToUtf8(gridora::host::utf8ToUtf16(text)) != written) {
        __builtin_trap();
    }
}

// The same bytes as UTF-16 units, as a Java string may hold them.
void checkUtf16(const uint8_t* data, size_t size) {
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    const std::string written = gridora::host::utf16ToUtf8(units);
    if (gridora::host::utf16ToUtf8(gridora::host::utf8ToUtf16(written)) != written) {
        __builtin_trap();
    }
    const std::vector<char32_t> chars = engine2d::decodeUtf8(written);
    if (engine2d::encodeUtf8(chars, 0, chars.size()) != written) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    checkUtf16(data, size);
    return 0;
}
