// SaveData::setfromJsonString on any text: a taken record must survive its own text unchanged,
// and a refused one must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gridora/app/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    gridora::SaveData record;
    const auto before = record.values();
    const bool taken =
        record.setfromJsonString(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!taken && record.values() != before) {
        std::abort();
    }
    gridora::SaveData copy;
    if (!copy.setfromJsonString(record.toJsonStr()) || copy.values() != record.values()) {
        std::abort();
    }
    return 0;
}
