#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine2d {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

// A dynamically typed value as read from property lists: nothing, a bool, an integer, a real
// number, a string, an array or a dictionary. Conversions between the scalar kinds follow what a
// property list reader would expect ("12" reads as 12, true as 1, 3.7 as the integer 3); asking a
// scalar for a container, or the reverse, gives an empty one.
class Value {
public:
    enum class Type { Null, Bool, Integer, Double, String, Vector, Map };

    Value() = default;
    explicit Value(bool v) : type_(Type::Bool), bool_(v) {}
    explicit Value(int v) : type_(Type::Integer), int_(v) {}
    explicit Value(double v) : type_(Type::Double), double_(v) {}
    explicit Value(float v) : Value(static_cast<double>(v)) {}
    explicit Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
    explicit Value(const char* v) : Value(std::string(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Value(const Value& other);
    Value& operator=(const Value& other);
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    ~Value() = default;

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    double asDouble() const;
    std::string asString() const;

    // The const forms give an empty container for a value of another type; the mutable forms
    // turn such a value into an empty container first, so that it can be filled in place.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& other) const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    int int_ = 0;
    double double_ = 0.0;
    std::string string_;
    // On the heap so that Value can hold them while still incomplete.
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

}  // namespace engine2d
