#include "engine2d/media/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace engine2d {

namespace {

struct Range {
    char32_t first, last;
    Script script;
};

constexpr Range kRanges[] = {
    {0x0041, 0x005A, Script::Latin},    {0x0061, 0x007A, Script::Latin},
    {0x00C0, 0x024F, Script::Latin},    {0x0370, 0x03FF, Script::Greek},
    {0x0400, 0x052F, Script::Cyrillic}, {0x0590, 0x05FF, Script::Hebrew},
    {0x0600, 0x06FF, Script::Arabic},   {0x0900, 0x097F, Script::Devanagari},
    {0x0E00, 0x0E7F, Script::Thai},     {0x1100, 0x11FF, Script::Hangul},
    {0x1E00, 0x1EFF, Script::Latin},    {0x3040, 0x30FF, Script::Kana},
    {0x3130, 0x318F, Script::Hangul},   {0x31F0, 0x31FF, Script::Kana},
    {0x3400, 0x4DBF, Script::Han},      {0x4E00, 0x9FFF, Script::Han},
    {0xA960, 0xA97F, Script::Hangul},   {0xAC00, 0xD7FF, Script::Hangul},
    {0xF900, 0xFAFF, Script::Han},      {0xFF66, 0xFF9F, Script::Kana},
    {0x20000, 0x2FA1F, Script::Han},
};

struct CombiningRange {
    char32_t first, last;
};

constexpr CombiningRange kCombining[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x064B, 0x065F}, {0x0900, 0x0903},
    {0x093A, 0x093C}, {0x093E, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x200C, 0x200D}, {0x3099, 0x309A}, {0xFE00, 0xFE0F},
};

// The fontconfig language for a script; Han follows the text's language.
std::string languageFor(Script script, const std::string& language) {
    std::string lang = language;
    std::transform(lang.begin(), lang.end(), lang.begin(),
                   [](unsigned char c) { return c == '_' ? '-' : std::tolower(c); });
    switch (script) {
        case Script::Cyrillic:
            return "ru";
        case Script::Greek:
            return "el";
        case Script::Thai:
            return "th";
        case Script::Devanagari:
            return "hi";
        case Script::Hangul:
            return "ko";
        case Script::Kana:
            return "ja";
        case Script::Arabic:
            return "ar";
        case Script::Hebrew:
            return "he";
        case Script::Han:
            if (lang.rfind("ja", 0) == 0 || lang.rfind("ko", 0) == 0) {
                return lang.substr(0, 2);
            }
            if (lang == "zh-tw" || lang == "zh-hk" || lang == "zh-hant" || lang == "zh-mo") {
                return lang == "zh-hant" ? "zh-tw" : lang;
            }
            return "zh-cn";
        default:
            return "en";
    }
}

// Takes the pattern.
FontFace matchPattern(FcConfig* config, FcPattern* pattern) {
    FontFace face;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        face.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) {
            face.index = index;
        }
    }
    if (found != nullptr) {
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return face;
}

std::mutex& fontconfigMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

Script scriptOf(char32_t c) {
    for (const Range& r : kRanges) {
        if (c >= r.first && c <= r.last) {
            return r.script;
        }
    }
    return Script::Common;
}

const char* scriptTag(Script script) {
    switch (script) {
        case Script::Latin:
            return "Latn";
        case Script::Cyrillic:
            return "Cyrl";
        case Script::Greek:
            return "Grek";
        case Script::Thai:
            return "Thai";
        case Script::Devanagari:
            return "Deva";
        case Script::Hangul:
            return "Hang";
        case Script::Kana:
            return "Hira";
        case Script::Han:
            return "Hani";
        case Script::Arabic:
            return "Arab";
        case Script::Hebrew:
            return "Hebr";
        case Script::Common:
            return "Zyyy";
    }
    return "Zyyy";
}

bool isCombining(char32_t c) {
    return std::any_of(std::begin(kCombining), std::end(kCombining),
                       [c](const CombiningRange& r) { return c >= r.first && c <= r.last; });
}

SystemFonts& SystemFonts::shared() {
    static SystemFonts fonts;
    return fonts;
}

SystemFonts::SystemFonts() : config_(FcInitLoadConfigAndFonts()) {}

SystemFonts::~SystemFonts() {
    FcConfigDestroy(static_cast<FcConfig*>(config_));
}

FontFace SystemFonts::faceFor(Script script, const std::string& language,
                              const std::string& family) {
    std::string lang = languageFor(script, language);
    std::string key = lang + "|" + family;
    std::lock_guard lock(fontconfigMutex());
    if (auto it = cache_.find(key); it != cache_.end()) {
        return it->second;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FontFace face = matchPattern(static_cast<FcConfig*>(config_), pattern);
    cache_.emplace(key, face);
    return face;
}

FontFace SystemFonts::faceWith(char32_t c) {
    std::string key = "U+" + std::to_string(static_cast<uint32_t>(c));
    std::lock_guard lock(fontconfigMutex());
    if (auto it = cache_.find(key); it != cache_.end()) {
        return it->second;
    }
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* charset = FcCharSetCreate();
    FcCharSetAddChar(charset, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcCharSetDestroy(charset);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FontFace face = matchPattern(static_cast<FcConfig*>(config_), pattern);
    cache_.emplace(key, face);
    return face;
}

}  // namespace engine2d
