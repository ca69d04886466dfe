// The server-variable parsers on any text, for each notice language and configuration country.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gridora/server/download_name.h"
#include "gridora/server/var_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static constexpr std::array<const char*, 4> kLocales{"ko", "ja", "jp", "us"};
    const std::string locale = kLocales[data[0] % kLocales.size()];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    gridora::VarList vars;
    vars.setSVR_VAR_Language(locale);
    vars.setSVR_VAR_Country(locale);
    vars.parseNotifyTxt(text);
    vars.parseNotifyUrl(text);
    vars.setSVR_VAR_Game_Var(text);
    vars.parseGameVar();
    vars.setSVR_VAR_GameUpdate_Var(text);
    vars.parseGameUpdateVar();
    vars.checkVarList();
    vars.checkNotify();
    const std::string link = vars.getSVR_VAR_Notify_Link();
    const int32_t crossOn = vars.GetVarInt32("SVR_CRSS_LINK_ON");
    if ((crossOn != 0 && crossOn != 1) || link.size() > text.size() + 6 ||
        vars.getSVR_VAR_Notify_TxtValue().size() > text.size() ||
        gridora::safeDownloadName(text).find('/') != std::string::npos) {
        std::abort();
    }
    return 0;
}
