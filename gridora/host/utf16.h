#pragma once

#include <string>
#include <string_view>

// Text crossing the Java boundary. Java's own "modified UTF-8" differs from UTF-8 for characters
// beyond the basic plane (emoji in a player's name) and for NUL, so the bridge converts through
// UTF-16 itself. Malformed input becomes U+FFFD: bad bytes as engine2d/base/Utf8.h reads them,
// each unpaired surrogate on its own.
namespace gridora::host {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace gridora::host
