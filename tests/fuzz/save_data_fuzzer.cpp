// SaveData::setfromJsonString on any text: a taken record must survive its own text unchanged,
// and a refused one must change nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gridora/app/save_data.h"

namespace {

std::array<int32_t, 7> valuesOf(const gridora::SaveData& d) {
    return {d.getWin(),
            d.getDraw(),
            d.getLose(),
            d.getSingleWinPoint(),
            d.getSingle33WinPoint(),
            d.getSingleWinCnt(),
            d.getSingleClearLv()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    gridora::SaveData record;
    const auto before = valuesOf(record);
    const bool taken =
        record.setfromJsonString(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!taken && valuesOf(record) != before) {
        std::abort();
    }
    gridora::SaveData copy;
    if (!copy.setfromJsonString(record.toJsonStr()) || valuesOf(copy) != valuesOf(record)) {
        std::abort();
    }
    return 0;
}
