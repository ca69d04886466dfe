#pragma once

#include <string>
#include <unordered_map>

namespace engine2d {

// Writing systems that choose a font and a shaping script, from the Unicode script property
// (ICU). Common covers spaces, digits, punctuation, combining marks and the scripts without a
// font choice of their own, which take the script of the text around them.
enum class Script {
    Common,
    Latin,
    Cyrillic,
    Greek,
    Thai,
    Devanagari,
    Hangul,
    Kana,
    Han,
    Arabic,
    Hebrew
};

Script scriptOf(char32_t c);
// The four-letter script tag that the shaper expects ("Thai", "Deva", ...).
const char* scriptTag(Script script);
// True for marks and joiners that belong to the character before them.
bool isCombining(char32_t c);

struct FontFace {
    std::string path;
    int index = 0;  // the face inside a collection file
    bool operator==(const FontFace&) const = default;
};

// Finds installed fonts through fontconfig. The language is a code such as "ko", "ja", "zh_TW"
// that picks between the Han forms of Chinese, Japanese and Korean fonts.
class SystemFonts {
public:
    static SystemFonts& shared();

    // The installed font that best shows the script in that language, preferring family.
    FontFace faceFor(Script script, const std::string& language, const std::string& family);
    // A font that has a glyph for c, or an empty face when none has.
    FontFace faceWith(char32_t c);

    ~SystemFonts();
    SystemFonts(const SystemFonts&) = delete;
    SystemFonts& operator=(const SystemFonts&) = delete;

private:
    SystemFonts();

    void* config_;  // FcConfig, owned: the library's default one is never freed
    std::unordered_map<std::string, FontFace> cache_;
};

}  // namespace engine2d
