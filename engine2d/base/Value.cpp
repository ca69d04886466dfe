#include "engine2d/base/Value.h"

#include <strings.h>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace engine2d {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

double parseDouble(const std::string& text) {
    double v = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t' || *begin == '\n')) {
        ++begin;
    }
    if (begin != end && *begin == '+') {
        ++begin;
    }
    std::from_chars(begin, end, v);
    return v;
}

int clampToInt(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}

std::string formatDouble(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

Value::Value(ValueVector v) : storage_(std::in_place_type<Box<ValueVector>>, std::move(v)) {}

Value::Value(ValueMap v) : storage_(std::in_place_type<Box<ValueMap>>, std::move(v)) {}

Value::Value(const Value& other) = default;

Value& Value::operator=(const Value& other) = default;

Value::Value(Value&& other) noexcept : storage_(std::exchange(other.storage_, Storage())) {}

Value& Value::operator=(Value&& other) noexcept {
    storage_ = std::exchange(other.storage_, Storage());
    return *this;
}

bool Value::asBool() const {
    return std::visit(Overloaded{[](bool v) { return v; }, [](int v) { return v != 0; },
                                 [](double v) { return v != 0.0; },
                                 [](const std::string& v) {
                                     return !v.empty() && strcasecmp(v.c_str(), "false") != 0 &&
                                            v != "0";
                                 },
                                 [](const auto&) { return false; }},
                      storage_);
}

int Value::asInt() const {
    return std::visit(Overloaded{[](bool v) { return v ? 1 : 0; }, [](int v) { return v; },
                                 [](double v) { return clampToInt(v); },
                                 [](const std::string& v) { return clampToInt(parseDouble(v)); },
                                 [](const auto&) { return 0; }},
                      storage_);
}

double Value::asDouble() const {
    return std::visit(
        Overloaded{[](bool v) { return v ? 1.0 : 0.0; },
                   [](int v) { return static_cast<double>(v); }, [](double v) { return v; },
                   [](const std::string& v) { return parseDouble(v); },
                   [](const auto&) { return 0.0; }},
        storage_);
}

std::string Value::asString() const {
    return std::visit(
        Overloaded{[](bool v) -> std::string { return v ? "true" : "false"; },
                   [](int v) { return std::to_string(v); },
                   [](double v) { return formatDouble(v); }, [](const std::string& v) { return v; },
                   [](const auto&) { return std::string(); }},
        storage_);
}

const ValueVector& Value::asValueVector() const {
    const auto* box = std::get_if<Box<ValueVector>>(&storage_);
    return box != nullptr ? **box : kEmptyVector;
}

const ValueMap& Value::asValueMap() const {
    const auto* box = std::get_if<Box<ValueMap>>(&storage_);
    return box != nullptr ? **box : kEmptyMap;
}

ValueVector& Value::asValueVector() {
    if (!std::holds_alternative<Box<ValueVector>>(storage_)) {
        storage_.emplace<Box<ValueVector>>(ValueVector{});
    }
    return *std::get<Box<ValueVector>>(storage_);
}

ValueMap& Value::asValueMap() {
    if (!std::holds_alternative<Box<ValueMap>>(storage_)) {
        storage_.emplace<Box<ValueMap>>(ValueMap{});
    }
    return *std::get<Box<ValueMap>>(storage_);
}

bool Value::operator==(const Value& other) const {
    return storage_ == other.storage_;
}

}  // namespace engine2d
