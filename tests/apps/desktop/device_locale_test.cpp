#include "apps/desktop/device_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gridora::desktop {
namespace {

TEST(DeviceLocale, ReadsLocaleNamesAsAPhoneReportsThem) {
    struct Case {
        const char* name;
        const char* language;
        const char* country;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", "ko", "KR"},
        {"ja_JP.eucJP", "ja", "JP"},
        {"zh_TW.UTF-8", "zh_TW", "TW"},
        {"zh_CN", "zh_CN", "CN"},
        {"zh", "zh", ""},
        {"pt_BR@euro", "pt", "BR"},
        {"sr_RS@latin", "sr", "RS"},
        {"DE_at", "de", "AT"},
        {"id_ID.UTF-8", "in", "ID"},
        {"en", "en", ""},
        {"C", "", ""},
        {"C.UTF-8", "", ""},
        {"POSIX", "", ""},
        {"", "", ""},
        {"../x", "", ""},
    };
    for (const Case& c : cases) {
        const DeviceLocale locale = localeFromName(c.name);
        EXPECT_EQ(locale.language, c.language) << c.name;
        EXPECT_EQ(locale.country, c.country) << c.name;
    }
}

TEST(DeviceLocale, EnvironmentPrefersLcAllThenLcMessagesThenLang) {
    setenv("LANG", "fr_FR.UTF-8", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    EXPECT_EQ(localeFromEnvironment().language, "ko");
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(localeFromEnvironment().language, "ja");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(localeFromEnvironment().country, "FR");
    unsetenv("LC_ALL");
    unsetenv("LANG");
    EXPECT_EQ(localeFromEnvironment().language, "");
}

}  // namespace
}  // namespace gridora::desktop
