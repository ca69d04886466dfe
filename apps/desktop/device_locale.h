#pragma once

#include <string>
#include <string_view>

// The device language and country that the desktop host reports, in the forms a phone's host
// reports them: the language code alone ("ko", "pt"), Chinese with its region ("zh_TW") so that
// the traditional and simplified tables can be told apart, and the country in capitals ("KR").
namespace gridora::desktop {

struct DeviceLocale {
    std::string language;
    std::string country;
};

// From a POSIX locale name such as "ko_KR.UTF-8", "zh_TW", "sr_RS@latin" or "C".
DeviceLocale localeFromName(std::string_view name);

// The locale the environment selects for messages: LC_ALL, else LC_MESSAGES, else LANG.
DeviceLocale localeFromEnvironment();

// A language code ("id", "ID", "id_ID", "ko_KR") as a phone's host reports it: Indonesian by its
// old code "in", which the text tables are named after.
std::string phoneLanguageCode(std::string_view language);

}  // namespace gridora::desktop
