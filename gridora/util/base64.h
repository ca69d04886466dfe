#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gridora {

// Standard alphabet with "=" padding and no line breaks.
std::string base64_encode(const unsigned char* bytes, std::size_t length);
std::string base64_encode(std::string_view bytes);

// Decodes up to the first "=" or the first character outside the alphabet (a line break, a NUL,
// anything else) and ignores the rest; a final group of 2 or 3 characters gives 1 or 2 bytes, a
// single leftover character gives nothing. Never fails: bad input only shortens the result.
std::string base64_decode(std::string_view text);

}  // namespace gridora
