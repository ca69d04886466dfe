#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine2d {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

// A dynamically typed value as read from property lists: nothing, a bool, an integer, a real
// number, a string, an array or a dictionary. Conversions between the scalar kinds follow what a
// property list reader would expect ("12" reads as 12, true as 1, 3.7 as the integer 3); asking a
// scalar for a container, or the reverse, gives an empty one. A value moved from is null.
class Value {
public:
    enum class Type { Null, Bool, Integer, Double, String, Vector, Map };

    Value() = default;
    explicit Value(bool v) : storage_(std::in_place_type<bool>, v) {}
    explicit Value(int v) : storage_(std::in_place_type<int>, v) {}
    explicit Value(double v) : storage_(std::in_place_type<double>, v) {}
    explicit Value(float v) : Value(static_cast<double>(v)) {}
    explicit Value(std::string v) : storage_(std::in_place_type<std::string>, std::move(v)) {}
    explicit Value(const char* v) : Value(std::string(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Value(const Value& other);
    Value& operator=(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(Value&& other) noexcept;
    ~Value() = default;

    Type getType() const { return static_cast<Type>(storage_.index()); }
    bool isNull() const { return getType() == Type::Null; }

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
    // A container on the heap, so that Value can hold it while still incomplete; copies copy
    // what it holds.
    template <class T>
    class Box {
    public:
        explicit Box(T value) : held_(std::make_unique<T>(std::move(value))) {}
        Box(const Box& other) : held_(std::make_unique<T>(*other.held_)) {}
        Box& operator=(const Box& other) {
            held_ = std::make_unique<T>(*other.held_);
            return *this;
        }
        Box(Box&&) noexcept = default;
        Box& operator=(Box&&) noexcept = default;
        ~Box() = default;

        T& operator*() { return *held_; }
        const T& operator*() const { return *held_; }
        bool operator==(const Box& other) const { return *held_ == *other.held_; }

    private:
        std::unique_ptr<T> held_;
    };

    // The alternatives in the order of Type, so that the index is the type.
    using Storage = std::variant<std::monostate, bool, int, double, std::string, Box<ValueVector>,
                                 Box<ValueMap>>;
    Storage storage_;
};

}  // namespace engine2d
