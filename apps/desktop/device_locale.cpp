#include "apps/desktop/device_locale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "gridora/util/ztutils.h"

namespace gridora::desktop {

namespace {

bool isLetters(std::string_view text) {
    return !text.empty() &&
           std::ranges::all_of(text, [](unsigned char c) { return std::isalpha(c) != 0; });
}

}  // namespace

std::string phoneLanguageCode(std::string_view language) {
    const std::string_view code = language.substr(0, language.find_first_of("_-"));
    if (ztutils::iequals(code, "id")) {
        return "in" + std::string(language.substr(code.size()));
    }
    return std::string(language);
}

DeviceLocale localeFromName(std::string_view name) {
    // language[_territory][.codeset][@modifier]
    name = name.substr(0, name.find_first_of(".@"));
    const auto separator = name.find_first_of("_-");
    const std::string_view language = name.substr(0, separator);
    const std::string_view country =
        separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
    if (!isLetters(language) || language == "C" || language == "POSIX") {
        return {};
    }
    DeviceLocale locale;
    locale.language = phoneLanguageCode(ztutils::toLower(language));
    if (isLetters(country)) {
        locale.country = ztutils::toUpper(country);
        if (locale.language == "zh") {
            locale.language += "_" + locale.country;
        }
    }
    return locale;
}

DeviceLocale localeFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return localeFromName(value);
        }
    }
    return {};
}

}  // namespace gridora::desktop
