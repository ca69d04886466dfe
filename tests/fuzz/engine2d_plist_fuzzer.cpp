#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine2d/platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine2d::ValueMap map = engine2d::FileUtils::getValueMapFromData(
        std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [key, value] : map) {
        (void)value.asString();
        (void)value.asInt();
    }
    return 0;
}
