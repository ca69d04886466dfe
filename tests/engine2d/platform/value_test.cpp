#include "engine2d/base/Value.h"

#include <gtest/gtest.h>

#include <climits>

namespace engine2d {
namespace {

struct Conversion {
    Value value;
    bool asBool;
    int asInt;
    double asDouble;
    std::string asString;
};

TEST(Value, ScalarConversions) {
    const Conversion cases[] = {
        {Value(), false, 0, 0.0, ""},
        {Value(true), true, 1, 1.0, "true"},
        {Value(false), false, 0, 0.0, "false"},
        {Value(42), true, 42, 42.0, "42"},
        {Value(-3.75), true, -3, -3.75, "-3.75"},
        {Value("12"), true, 12, 12.0, "12"},
        {Value(" 2.5"), true, 2, 2.5, " 2.5"},
        {Value("abc"), true, 0, 0.0, "abc"},
        {Value("0"), false, 0, 0.0, "0"},
        {Value("false"), false, 0, 0.0, "false"},
        {Value(""), false, 0, 0.0, ""},
        {Value(1e300), true, INT_MAX, 1e300, "1e+300"},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, ContainersCopyDeeplyAndScalarsGiveEmptyOnes) {
    ValueMap inner;
    inner["k"] = Value("v");
    Value original;
    original.asValueMap()["list"] = Value(ValueVector{Value(1), Value(inner)});
    Value copy = original;
    copy.asValueMap()["list"].asValueVector().push_back(Value(2));

    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3u);
    EXPECT_FALSE(original == copy);
    EXPECT_EQ(original.asValueMap().at("list").asValueVector()[1].asValueMap().at("k").asString(),
              "v");

    const Value scalar(5);
    EXPECT_TRUE(scalar.asValueMap().empty());
    EXPECT_TRUE(scalar.asValueVector().empty());
    EXPECT_TRUE(Value(ValueVector{}).asString().empty());
}

}  // namespace
}  // namespace engine2d
