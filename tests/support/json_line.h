#pragma once
// JSON on one line: what the tests' helper programs and the tests that drive them say to each
// other is read a line at a time.

#include <json/json.h>

#include <string>

namespace jsonline {

inline std::string write(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace jsonline
