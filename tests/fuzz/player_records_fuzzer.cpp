// The application manager's handling of peer messages and room events on any text: the first
// byte picks the path, and a cloud merge never lowers a saved value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gridora/app/player_data_info.h"
#include "gridora/app/player_records.h"
#include "gridora/app/save_data.h"
#include "gridora/server/var_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    gridora::PlayerDataInfo me;
    gridora::PlayerDataInfo opp;
    gridora::SaveData save;
    save.setWin(3);
    gridora::VarList vars;
    const bool cloudReset = (data[0] & 2) != 0;
    gridora::PlayerRecords records(me, opp, save, vars,
                                   {[cloudReset] { return cloudReset; }, [] {}});
    const auto before = save.values();
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        records.onMessage(text);
    } else {
        records.onSetData(text);
    }
    const auto after = save.values();
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (after[i] < before[i] || (cloudReset && after[i] != before[i])) {
            std::abort();
        }
    }
    return 0;
}
