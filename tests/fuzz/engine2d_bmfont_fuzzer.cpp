#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine2d/media/BMFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine2d::BMFont font =
        engine2d::BMFont::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever survives parsing is within the bounds the label relies on.
    for (const auto& [id, glyph] : font.glyphs) {
        if (glyph.page < 0 || static_cast<size_t>(glyph.page) >= font.pages.size() ||
            glyph.width < 0 || glyph.height < 0) {
            __builtin_trap();
        }
    }
    return 0;
}
