#include "gridora/util/json_text.h"

#include <exception>

namespace gridora::json {

namespace {

const Json::Value* findMember(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return nullptr;
    }
    return object.find(key, key + std::char_traits<char>::length(key));
}

}  // namespace

bool parse(std::string_view text, Json::Value& out) {
    out = Json::Value();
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

const Json::Value* objectMember(const Json::Value& object, const char* key) {
    const Json::Value* member = findMember(object, key);
    return member != nullptr && member->isObject() ? member : nullptr;
}

}  // namespace gridora::json
