#include "engine2d/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <utility>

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

TEST(Value, TypesAndTheRestOfTheConversions) {
    using Type = Value::Type;
    const struct {
        Value value;
        Type type;
        bool asBool;
        int asInt;
        double asDouble;
        std::string asString;
    } cases[] = {
        {Value(), Type::Null, false, 0, 0.0, ""},
        {Value(-7), Type::Integer, true, -7, -7.0, "-7"},
        {Value(2.5f), Type::Double, true, 2, 2.5, "2.5"},
        {Value(2.0), Type::Double, true, 2, 2.0, "2"},
        {Value(0.1), Type::Double, true, 0, 0.1, "0.1"},
        {Value(-1e300), Type::Double, true, INT_MIN, -1e300, "-1e+300"},
        {Value("FALSE"), Type::String, false, 0, 0.0, "FALSE"},
        {Value("0.0"), Type::String, true, 0, 0.0, "0.0"},
        {Value("\t+5"), Type::String, true, 5, 5.0, "\t+5"},
        {Value("-2.9"), Type::String, true, -2, -2.9, "-2.9"},
        {Value("1e3"), Type::String, true, 1000, 1000.0, "1e3"},
        {Value("7 apples"), Type::String, true, 7, 7.0, "7 apples"},
        {Value(ValueVector{Value(1)}), Type::Vector, false, 0, 0.0, ""},
        {Value(ValueMap{{"k", Value(1)}}), Type::Map, false, 0, 0.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.getType(), c.type);
        EXPECT_EQ(c.value.isNull(), c.type == Type::Null);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        EXPECT_EQ(c.value.asString(), c.asString);
    }
    const Value nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.asInt(), 0);
    EXPECT_TRUE(nan.asBool());
}

TEST(Value, EqualOnlyWithTheSameTypeAndContents) {
    const auto nested = [](int n) { return Value(ValueMap{{"a", Value(ValueVector{Value(n)})}}); };
    EXPECT_TRUE(Value() == Value());
    EXPECT_TRUE(Value(3) == Value(3));
    EXPECT_TRUE(Value("x") == Value(std::string("x")));
    EXPECT_TRUE(nested(1) == nested(1));
    EXPECT_FALSE(nested(1) == nested(2));
    EXPECT_FALSE(Value(3) == Value(3.0));
    EXPECT_FALSE(Value(1) == Value(true));
    EXPECT_FALSE(Value("1") == Value(1));
    EXPECT_FALSE(Value() == Value(false));
    EXPECT_FALSE(Value(ValueVector{}) == Value(ValueMap{}));
    const Value nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);
}

TEST(Value, AssignmentsReplaceTheKindAndAMovedValueIsNull) {
    Value value(ValueVector{Value("x")});
    const Value text("t");
    value = text;
    EXPECT_EQ(value.getType(), Value::Type::String);
    const Value& same = value;
    value = same;
    EXPECT_EQ(value.asString(), "t");

    value.asValueVector().push_back(Value(1));
    EXPECT_EQ(value.getType(), Value::Type::Vector);
    value.asValueMap()["k"] = Value(2);
    EXPECT_EQ(value.getType(), Value::Type::Map);
    EXPECT_TRUE(std::as_const(value).asValueVector().empty());

    Value moved(std::move(value));
    EXPECT_EQ(moved.asValueMap().at("k").asInt(), 2);
    EXPECT_TRUE(value.isNull());  // NOLINT(bugprone-use-after-move): the state after a move
    Value target(5);
    target = std::move(moved);
    EXPECT_EQ(target.asValueMap().size(), 1u);
    EXPECT_TRUE(moved.isNull());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace engine2d
