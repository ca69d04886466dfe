#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>

// The one way the library reads and writes JSON texts: the styled writer's output for everything
// it sends or stores, and a lenient reader (comments allowed) that never throws. The member
// readers give the caller's default for a missing member or one of the wrong type, so outside
// input can never reach a JsonCpp assertion.
namespace gridora::json {

// The deepest nesting of arrays and objects that parse takes. Every JSON text from outside comes
// through parse, and none of this system's nests more than a few levels.
inline constexpr int kMaxDepth = 64;

// Parses text (comments allowed) into out. False, with out left null, for anything that is not
// one JSON value, and, before any parsing, for a text nested deeper than kMaxDepth.
bool parse(std::string_view text, Json::Value& out);

// The styled writer's text of value.
std::string styled(const Json::Value& value);

// Member key of object as text: strings as they are, numbers and booleans in their JSON
// spelling; fallback when object is not an object or the member is missing, null or a container.
std::string stringMember(const Json::Value& object, const char* key, std::string fallback = {});

// Member key of object as a 32-bit integer: integers and booleans in range, fractions
// truncated; fallback for anything else.
int intMember(const Json::Value& object, const char* key, int fallback = 0);

// Member key of object as a 64-bit integer: integers and booleans in range, fractions
// truncated; fallback for anything else (a text, a number beyond 64 bits).
int64_t int64Member(const Json::Value& object, const char* key, int64_t fallback = 0);

// Member key of object when it is an object itself, else nullptr.
const Json::Value* objectMember(const Json::Value& object, const char* key);

}  // namespace gridora::json
