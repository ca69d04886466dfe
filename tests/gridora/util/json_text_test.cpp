#include "gridora/util/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gridora::json {
namespace {

TEST(JsonTextTest, ParsesWithCommentsAndRejectsTheRest) {
    Json::Value value;
    EXPECT_TRUE(parse("// note\n{\"a\": 1 /* inline */}", value));
    EXPECT_EQ(intMember(value, "a"), 1);
    for (const std::string& text :
         std::vector<std::string>{"", "{", "nope", "{\"a\":}", std::string(5000, '[')}) {
        EXPECT_FALSE(parse(text, value)) << text.substr(0, 20);
        EXPECT_TRUE(value.isNull());
    }
}

std::string nested(int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    text += "1";
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// Outside texts are refused before parsing when they nest deeper than the limit; brackets in
// strings and comments are not nesting.
TEST(JsonTextTest, TextsNestedDeeperThanTheLimitAreRefused) {
    const std::string inString = "\"[{\\\"[{\"";  // a string of brackets with an escaped quote
    const struct {
        std::string name;
        std::string text;
        bool taken;
    } cases[] = {
        {"arrays at the limit", nested(kMaxDepth, "[", "]"), true},
        {"arrays past it", nested(kMaxDepth + 1, "[", "]"), false},
        {"objects past it", nested(kMaxDepth + 1, "{\"a\":", "}"), false},
        {"mixed past it", nested(kMaxDepth / 2 + 1, "{\"a\":[", "]}") + " ", false},
        {"past it inside a member", "{\"x\":" + nested(kMaxDepth, "[", "]") + "}", false},
        {"bracket strings", nested(kMaxDepth - 1, "[" + inString + ",", "]"), true},
        {"a string ending in an escaped backslash",
         R"(["a\\",)" + nested(kMaxDepth, "[", "]") + "]", false},
        {"bracket comments",
         nested(kMaxDepth - 1, "[/* [[{ */ // [[[\n", "]") + "// [[[[\n/* {{{{ */", true},
        {"a line comment ends at a carriage return", "// note\r" + nested(kMaxDepth + 1, "[", "]"),
         false},
        {"closers first do not make room", std::string(200, ']') + nested(kMaxDepth + 1, "[", "]"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value value;
        EXPECT_EQ(parse(c.text, value), c.taken);
        EXPECT_EQ(value.isNull(), !c.taken);
    }
}

TEST(JsonTextTest, MembersOfTheWrongShapeGiveTheFallback) {
    Json::Value value;
    ASSERT_TRUE(parse(R"({"s":"x","n":5,"f":2.9,"b":true,"o":{"k":1},"a":[1],"z":null,
                         "big":1e20})",
                      value));
    EXPECT_EQ(stringMember(value, "s"), "x");
    EXPECT_EQ(stringMember(value, "n"), "5");
    EXPECT_EQ(stringMember(value, "o", "d"), "d");
    EXPECT_EQ(stringMember(value, "a", "d"), "d");
    EXPECT_EQ(stringMember(value, "z", "d"), "d");
    EXPECT_EQ(stringMember(value, "missing", "d"), "d");
    EXPECT_EQ(intMember(value, "n"), 5);
    EXPECT_EQ(intMember(value, "f"), 2);
    EXPECT_EQ(intMember(value, "b"), 1);
    EXPECT_EQ(intMember(value, "s", -1), -1);
    EXPECT_EQ(intMember(value, "big", -1), -1);
    EXPECT_EQ(intMember(value, "o", -1), -1);
    EXPECT_NE(objectMember(value, "o"), nullptr);
    EXPECT_EQ(objectMember(value, "a"), nullptr);
    const Json::Value array(Json::arrayValue);
    EXPECT_EQ(stringMember(array, "s", "d"), "d");  // not an object: no JsonCpp assertion
    EXPECT_EQ(intMember(Json::Value("text"), "n", 3), 3);
}

TEST(JsonTextTest, WritesTheStyledWritersText) {
    Json::Value value;
    value["b"] = 2;
    value["a"] = "x";
    EXPECT_EQ(styled(value), "{\n   \"a\" : \"x\",\n   \"b\" : 2\n}\n");
}

}  // namespace
}  // namespace gridora::json
