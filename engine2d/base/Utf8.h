#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 as the engine and the host bridge read and write it. Reading never fails: a malformed
// sequence reads as one U+FFFD and reading goes on at the first byte that does not belong to it.
// A lead byte takes the continuation bytes it announces as far as they go, so a sequence cut
// short (by the end of the text or by the next character) is one U+FFFD and that next character
// survives, and a whole sequence that spells an overlong form, a surrogate or a value beyond
// U+10FFFF is one U+FFFD. A byte that starts nothing (a stray continuation byte, 0xF8 to 0xFF)
// is one U+FFFD on its own. Writing turns a value that is no Unicode scalar value into U+FFFD.
namespace engine2d {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Reads the character that starts at text[pos], which must be inside text, and moves pos past
// the bytes it took (one to four).
char32_t decodeUtf8At(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t c);

std::vector<char32_t> decodeUtf8(std::string_view text);
// The characters text[begin, end) as UTF-8.
std::string encodeUtf8(const std::vector<char32_t>& text, std::size_t begin, std::size_t end);

}  // namespace engine2d
