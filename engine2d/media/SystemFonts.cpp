/*
 * Sorts codepoints into scripts with ICU and asks fontconfig for an installed font file, either by
 * language and family or by a single codepoint. Both lookups build a pattern, hand it to one
 * matching helper and keep the answer in one cache, under string keys of two shapes. A mutex
 * covers the cache together with the fontconfig calls, so lookups run one at a time. The script
 * table is read both ways, from ICU code to script and from script to tag.
 */
#include "engine2d/media/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace engine2d {

namespace {

// The scripts that pick a font of their own, as ICU names them; kana of either kind is one.
struct ScriptCode {
    Script script;
    UScriptCode code;
};

// Order matters for the three Kana rows: scriptTag() returns the name of the first match, so Kana
// is tagged "Hira".
constexpr ScriptCode kScriptCodes[] = {
    {Script::Latin, USCRIPT_LATIN},
    {Script::Cyrillic, USCRIPT_CYRILLIC},
    {Script::Greek, USCRIPT_GREEK},
    {Script::Thai, USCRIPT_THAI},
    {Script::Devanagari, USCRIPT_DEVANAGARI},
    {Script::Hangul, USCRIPT_HANGUL},
    {Script::Kana, USCRIPT_HIRAGANA},
    {Script::Kana, USCRIPT_KATAKANA},
    {Script::Kana, USCRIPT_KATAKANA_OR_HIRAGANA},
    {Script::Han, USCRIPT_HAN},
    {Script::Arabic, USCRIPT_ARABIC},
    {Script::Hebrew, USCRIPT_HEBREW},
};

// The fontconfig language for a script; Han follows the text's language.
std::string languageFor(Script script, const std::string& language) {
    std::string lang = language;
    // Brings "zh_TW" and "zh-TW" to "zh-tw", the form the Han case compares with.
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
            // Other languages land here too: Han characters in a text marked "en" get the "zh-cn"
            // forms.
            return "zh-cn";
        default:
            return "en";
    }
}

// Takes the pattern.
FontFace matchPattern(FcConfig* config, FcPattern* pattern) {
    FontFace face;
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and the defaults after.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to found, so it is copied before found is destroyed.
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
    UErrorCode status = U_ZERO_ERROR;
    // On an ICU error the returned code is in no row of the table, so the value counts as Common.
    const UScriptCode code = uscript_getScript(static_cast<UChar32>(c), &status);
    for (const ScriptCode& known : kScriptCodes) {
        if (known.code == code) {
            return known.script;
        }
    }
    return Script::Common;
}

const char* scriptTag(Script script) {
    for (const ScriptCode& known : kScriptCodes) {
        if (known.script == script) {
            return uscript_getShortName(known.code);
        }
    }
    return uscript_getShortName(USCRIPT_COMMON);
}

bool isCombining(char32_t c) {
    const auto c32 = static_cast<UChar32>(c);
    const int8_t type = u_charType(c32);
    // Join controls are format characters, not marks, so the category alone would not catch them.
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_ENCLOSING_MARK || u_hasBinaryProperty(c32, UCHAR_JOIN_CONTROL);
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
    // The key holds the language, not the script: Han in a "ja_JP" text and Kana both become "ja|"
    // plus the family and share one entry.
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
    // Added after the requested family, since fontconfig gives earlier families more weight.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FontFace face = matchPattern(static_cast<FcConfig*>(config_), pattern);
    cache_.emplace(key, face);
    return face;
}

// Finds a face by one codepoint. FcFontMatch returns the nearest font, so the caller still has to
// check that it has the glyph.
FontFace SystemFonts::faceWith(char32_t c) {
    // The number is decimal, so U+0E01 is stored as "U+3585"; without a "|" it cannot meet a key
    // of faceFor().
    std::string key = "U+" + std::to_string(static_cast<uint32_t>(c));
    std::lock_guard lock(fontconfigMutex());
    if (auto it = cache_.find(key); it != cache_.end()) {
        return it->second;
    }
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* charset = FcCharSetCreate();
    FcCharSetAddChar(charset, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    // The pattern keeps its own reference to the set.
    FcCharSetDestroy(charset);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FontFace face = matchPattern(static_cast<FcConfig*>(config_), pattern);
    cache_.emplace(key, face);
    return face;
}

}  // namespace engine2d
