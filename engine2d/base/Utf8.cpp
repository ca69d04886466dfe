#include "engine2d/base/Utf8.h"

#include <optional>

namespace engine2d {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

bool isScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// What a lead byte announces: how many continuation bytes follow, the value bits it carries
// and the smallest value that needs that many bytes (anything below is an overlong form).
struct Lead {
    std::size_t continuations;
    char32_t bits;
    char32_t minimum;
};

// None for a byte that starts nothing: a continuation byte or 0xF8 to 0xFF.
std::optional<Lead> leadOf(unsigned char byte) {
    if ((byte & 0xE0) == 0xC0) {
        return Lead{1, static_cast<char32_t>(byte & 0x1F), 0x80};
    }
    if ((byte & 0xF0) == 0xE0) {
        return Lead{2, static_cast<char32_t>(byte & 0x0F), 0x800};
    }
    if ((byte & 0xF8) == 0xF0) {
        return Lead{3, static_cast<char32_t>(byte & 0x07), 0x10000};
    }
    return std::nullopt;
}

}  // namespace

char32_t decodeUtf8At(std::string_view text, std::size_t& pos) {
    const auto first = static_cast<unsigned char>(text[pos++]);
    if (first < 0x80) {
        return first;
    }
    const std::optional<Lead> lead = leadOf(first);
    if (!lead) {
        return kReplacementCharacter;
    }
    char32_t c = lead->bits;
    for (std::size_t k = 0; k < lead->continuations; ++k) {
        if (pos >= text.size() || !isContinuation(static_cast<unsigned char>(text[pos]))) {
            return kReplacementCharacter;
        }
        c = (c << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    return c >= lead->minimum && isScalarValue(c) ? c : kReplacementCharacter;
}

void appendUtf8(std::string& out, char32_t c) {
    if (!isScalarValue(c)) {
        c = kReplacementCharacter;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        out.push_back(decodeUtf8At(text, pos));
    }
    return out;
}

std::string encodeUtf8(const std::vector<char32_t>& text, std::size_t begin, std::size_t end) {
    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        appendUtf8(out, text[i]);
    }
    return out;
}

}  // namespace engine2d
