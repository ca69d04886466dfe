#include "gridora/util/json_text.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace gridora::json {

namespace {

const Json::Value* findMember(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return nullptr;
    }
    return object.find(key, key + std::char_traits<char>::length(key));
}

// The quote that ends the string opened before `from`, or npos: the next quote that an even
// number of backslashes precedes. Strings are most of a server text, so they are skipped by
// memchr rather than a character at a time.
std::size_t closingQuote(std::string_view text, std::size_t from) {
    while (from < text.size()) {
        const void* found = std::memchr(text.data() + from, '"', text.size() - from);
        if (found == nullptr) {
            return std::string_view::npos;
        }
        const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        std::size_t backslashes = 0;
        while (quote - backslashes > from && text[quote - backslashes - 1] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            return quote;
        }
        from = quote + 1;
    }
    return std::string_view::npos;
}

// Whether no array or object in text nests deeper than limit. Strings and comments are skipped
// as the reader skips them (a line comment also ends at a carriage return), so no bracket the
// reader would see goes uncounted; what fails to parse anyway may be counted either way.
bool nestsWithin(std::string_view text, int limit) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '"') {
            i = closingQuote(text, i + 1);
        } else if (c == '/' && next == '/') {
            i = text.find_first_of("\n\r", i);
        } else if (c == '/' && next == '*') {
            i = text.find("*/", i + 2);
            i += i == std::string_view::npos ? 0 : 1;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            depth = std::max(depth - 1, 0);
        }
        if (i == std::string_view::npos) {
            break;
        }
    }
    return true;
}

}  // namespace

bool parse(std::string_view text, Json::Value& out) {
    out = Json::Value();
    if (!nestsWithin(text, kMaxDepth)) {
        return false;
    }
    Json::Reader reader;  // default features: comments allowed, any value at the root
    try {
        if (reader.parse(text.data(), text.data() + text.size(), out, false)) {
            return true;
        }
    } catch (const std::exception&) {
        // Nesting beyond the reader's depth limit: treated like any other unparseable text.
    }
    out = Json::Value();
    return false;
}

std::string styled(const Json::Value& value) {
    Json::StyledWriter writer;
    return writer.write(value);
}

std::string stringMember(const Json::Value& object, const char* key, std::string fallback) {
    const Json::Value* member = findMember(object, key);
    if (member == nullptr || member->isNull() || !member->isConvertibleTo(Json::stringValue)) {
        return fallback;
    }
    return member->asString();
}

int intMember(const Json::Value& object, const char* key, int fallback) {
    const Json::Value* member = findMember(object, key);
    if (member == nullptr || member->isNull() || member->isString() ||
        !member->isConvertibleTo(Json::intValue)) {
        return fallback;
    }
    return member->asInt();
}

int64_t int64Member(const Json::Value& object, const char* key, int64_t fallback) {
    // Just inside the 64-bit range, so that the conversion of a fraction cannot overflow.
    constexpr double kLimit = 9.2e18;
    const Json::Value* member = findMember(object, key);
    if (member == nullptr || member->isString()) {
        return fallback;
    }
    if (member->isInt64()) {
        return member->asInt64();
    }
    if (member->isBool()) {
        return member->asBool() ? 1 : 0;
    }
    if (member->isDouble() && member->asDouble() >= -kLimit && member->asDouble() <= kLimit) {
        return static_cast<int64_t>(member->asDouble());
    }
    return fallback;
}

const Json::Value* objectMember(const Json::Value& object, const char* key) {
    const Json::Value* member = findMember(object, key);
    return member != nullptr && member->isObject() ? member : nullptr;
}

}  // namespace gridora::json
