#include "engine2d/base/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace engine2d {
namespace {

using Chars = std::vector<char32_t>;
constexpr char32_t kBad = kReplacementCharacter;

std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        constexpr char kDigits[] = "0123456789ABCDEF";
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
        out += ' ';
    }
    return out;
}

TEST(Utf8, DecodesEachSequenceOrOneReplacementForIt) {
    const struct {
        std::string bytes;
        Chars chars;
    } cases[] = {
        // Well formed, at the edges of each length.
        {"", {}},
        {std::string("a\0b", 3), {U'a', 0, U'b'}},
        {"\x7F", {0x7F}},
        {"\xC2\x80", {0x80}},
        {"\xDF\xBF", {0x7FF}},
        {"\xE0\xA0\x80", {0x800}},
        {"\xED\x9F\xBF", {0xD7FF}},
        {"\xEE\x80\x80", {0xE000}},
        {"\xEF\xBF\xBD", {0xFFFD}},
        {"\xEF\xBF\xBF", {0xFFFF}},
        {"\xF0\x90\x80\x80", {0x10000}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"x\xED\x95\x9C\xF0\x9F\x98\x80", {U'x', 0xD55C, 0x1F600}},
        // Overlong forms: one replacement for the whole sequence.
        {"\xC0\x80", {kBad}},
        {"\xC1\xBF", {kBad}},
        {"\xC0\xAFx", {kBad, U'x'}},
        {"\xE0\x80\x80", {kBad}},
        {"\xE0\x9F\xBF", {kBad}},
        {"\xF0\x8F\xBF\xBF", {kBad}},
        // Surrogates and values beyond U+10FFFF.
        {"\xED\xA0\x80", {kBad}},
        {"\xED\xBF\xBF", {kBad}},
        {"\xED\xA0\xBD\xED\xB8\x80", {kBad, kBad}},  // a pair spelt as two sequences
        {"\xF4\x90\x80\x80", {kBad}},
        {"\xF7\xBF\xBF\xBF", {kBad}},
        // Bytes that start nothing stand alone.
        {"\x80", {kBad}},
        {"\xBF\xBF", {kBad, kBad}},
        {"a\xFF"
         "b",
         {U'a', kBad, U'b'}},
        {"\xC3\xA9\x80", {0xE9, kBad}},
        {"\xF8\x88\x80\x80\x80", {kBad, kBad, kBad, kBad, kBad}},
        {"\xFE\xFF", {kBad, kBad}},
        // Cut short, by the end or by the next character, which survives.
        {"\xC3", {kBad}},
        {"\xE2\x82", {kBad}},
        {"\xF0\x9F\x98", {kBad}},
        {"\xC3"
         "A",
         {kBad, U'A'}},
        {"\xE2\x82x", {kBad, U'x'}},
        {"\xE2\xC3\xA9", {kBad, 0xE9}},
        {"\xF0\x9F\xF0\x9F\x98\x80", {kBad, 0x1F600}},
        {"\xF0\x9F\x98\xC0\x80", {kBad, kBad}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUtf8(c.bytes), c.chars) << hex(c.bytes);
    }
}

TEST(Utf8, DecodingOneAtATimeTakesTheBytesOfEachCharacter) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82\xFF";
    const struct {
        char32_t c;
        std::size_t end;
    } steps[] = {{U'a', 1}, {0xE9, 3}, {0x20AC, 6}, {0x1F600, 10}, {kBad, 12}, {kBad, 13}};
    std::size_t pos = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(decodeUtf8At(text, pos), step.c);
        EXPECT_EQ(pos, step.end);
    }
}

TEST(Utf8, EncodesScalarValuesAndReplacesTheRest) {
    const struct {
        char32_t c;
        std::string bytes;
    } cases[] = {
        {0, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out = "<";
        appendUtf8(out, c.c);
        EXPECT_EQ(out, "<" + c.bytes) << std::hex << static_cast<uint32_t>(c.c);
    }
    const Chars text{U'a', 0xE9, 0x20AC, 0x1F600};
    EXPECT_EQ(encodeUtf8(text, 1, 3), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(encodeUtf8(text, 2, 2), "");
}

TEST(Utf8, EveryScalarValueRoundTrips) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c == 0xD800) {
            c = 0xE000;
        }
        std::string bytes;
        appendUtf8(bytes, c);
        std::size_t pos = 0;
        ASSERT_EQ(decodeUtf8At(bytes, pos), c) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(pos, bytes.size());
    }
}

}  // namespace
}  // namespace engine2d
