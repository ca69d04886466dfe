#include "engine2d/media/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "engine2d/base/Utf8.h"
#include "engine2d/media/SystemFonts.h"

namespace engine2d {

namespace {

constexpr char32_t kVirama = 0x094D;

// One character with the marks that belong to it, drawn with one font.
struct Cluster {
    size_t begin = 0, end = 0;  // codepoints
    Script script = Script::Latin;
    TTF_Font* font = nullptr;
    bool space = false;
};

bool breaksAnywhere(Script s) {
    return s == Script::Han || s == Script::Kana || s == Script::Thai;
}

struct Line {
    size_t begin = 0, end = 0;  // clusters, trailing spaces excluded
    int width = 0;
};

}  // namespace

struct TextRenderer::Impl {
    bool ready = false;
    std::map<std::tuple<std::string, int, int, Script>, TTF_Font*> fonts;

    ~Impl() {
        for (auto& [key, font] : fonts) {
            TTF_CloseFont(font);
        }
        if (ready) {
            TTF_Quit();
        }
    }

    TTF_Font* open(const FontFace& face, int size, Script script) {
        if (face.path.empty()) {
            return nullptr;
        }
        auto key = std::make_tuple(face.path, face.index, size, script);
        if (auto it = fonts.find(key); it != fonts.end()) {
            return it->second;
        }
        TTF_Font* font = TTF_OpenFontIndex(face.path.c_str(), size, face.index);
        if (font != nullptr) {
            TTF_SetFontScriptName(font, scriptTag(script));
        }
        fonts.emplace(key, font);
        return font;
    }

    TTF_Font* fontFor(char32_t c, Script script, int size, const TextStyle& style) {
        SystemFonts& system = SystemFonts::shared();
        TTF_Font* primary =
            open(system.faceFor(script, style.language, style.fontName), size, script);
        if (primary != nullptr && TTF_GlyphIsProvided32(primary, c)) {
            return primary;
        }
        TTF_Font* fallback = open(system.faceWith(c), size, script);
        if (fallback != nullptr && TTF_GlyphIsProvided32(fallback, c)) {
            return fallback;
        }
        return primary != nullptr ? primary : fallback;
    }

    std::vector<Cluster> clusters(const std::vector<char32_t>& cps, size_t begin, size_t end,
                                  int size, const TextStyle& style) {
        std::vector<Cluster> out;
        // Spaces and digits take the script of the text around them, the text before first.
        Script current = Script::Latin;
        for (size_t i = begin; i < end; ++i) {
            if (Script s = scriptOf(cps[i]); s != Script::Common) {
                current = s;
                break;
            }
        }
        size_t i = begin;
        while (i < end) {
            size_t j = i + 1;
            while (j < end && (isCombining(cps[j]) ||
                               (cps[j - 1] == kVirama && scriptOf(cps[j]) == Script::Devanagari))) {
                ++j;
            }
            if (Script s = scriptOf(cps[i]); s != Script::Common) {
                current = s;
            }
            Cluster c{i, j, current, fontFor(cps[i], current, size, style),
                      cps[i] == ' ' || cps[i] == '\t' || cps[i] == 0x3000};
            out.push_back(c);
            i = j;
        }
        return out;
    }

    int width(const std::vector<char32_t>& cps, const std::vector<Cluster>& cl, size_t from,
              size_t to) {
        int total = 0;
        size_t run = from;
        for (size_t k = from + 1; k <= to; ++k) {
            if (k == to || cl[k].font != cl[run].font || cl[k].script != cl[run].script) {
                int w = 0;
                if (cl[run].font != nullptr) {
                    std::string text = encodeUtf8(cps, cl[run].begin, cl[k - 1].end);
                    TTF_SizeUTF8(cl[run].font, text.c_str(), &w, nullptr);
                }
                total += w;
                run = k;
            }
        }
        return total;
    }

    static size_t trimSpaces(const std::vector<Cluster>& cl, size_t from, size_t to) {
        while (to > from && cl[to - 1].space) {
            --to;
        }
        return to;
    }

    // Greedy line filling over words: each word (with the spaces after it) is measured once and
    // lines are summed from those widths; only the lines themselves are measured again, exactly.
    std::vector<Line> wrap(const std::vector<char32_t>& cps, const std::vector<Cluster>& cl,
                           int maxWidth) {
        const size_t n = cl.size();
        auto line = [&](size_t from, size_t to) {
            size_t visibleEnd = trimSpaces(cl, from, to);
            return Line{from, visibleEnd, width(cps, cl, from, visibleEnd)};
        };
        if (n == 0 || maxWidth <= 0) {
            return {line(0, n)};
        }
        std::vector<size_t> words{0};  // where words start; a line may begin there
        for (size_t k = 1; k < n; ++k) {
            if (!cl[k].space && (cl[k - 1].space || breaksAnywhere(cl[k].script) ||
                                 breaksAnywhere(cl[k - 1].script))) {
                words.push_back(k);
            }
        }
        words.push_back(n);
        const size_t count = words.size() - 1;
        std::vector<int> full(count), visible(count);
        for (size_t w = 0; w < count; ++w) {
            full[w] = width(cps, cl, words[w], words[w + 1]);
            visible[w] = width(cps, cl, words[w], trimSpaces(cl, words[w], words[w + 1]));
        }

        std::vector<Line> lines;
        size_t start = 0;
        size_t w = 0;  // the word that holds start
        while (start < n) {
            while (words[w + 1] <= start) {
                ++w;
            }
            // A line that starts inside a word (after a cut) measures that word's rest.
            bool whole = start == words[w];
            int headFull = whole ? full[w] : width(cps, cl, start, words[w + 1]);
            int headVisible =
                whole ? visible[w] : width(cps, cl, start, trimSpaces(cl, start, words[w + 1]));
            size_t end;
            if (headVisible > maxWidth) {
                // One word wider than the line: cut it where it stops fitting.
                end = start + 1;
                while (end < words[w + 1] && width(cps, cl, start, end + 1) <= maxWidth) {
                    ++end;
                }
            } else {
                int total = headFull;
                size_t last = w;
                while (last + 1 < count && total + visible[last + 1] <= maxWidth) {
                    total += full[++last];
                }
                end = words[last + 1];
            }
            lines.push_back(line(start, end));
            start = end;
            while (start < n && cl[start].space) {
                ++start;
            }
        }
        return lines;
    }

    void drawLine(SDL_Surface* target, const std::vector<char32_t>& cps,
                  const std::vector<Cluster>& cl, const Line& line, int x, int baseline) {
        size_t run = line.begin;
        for (size_t k = line.begin + 1; k <= line.end; ++k) {
            if (k != line.end && cl[k].font == cl[run].font && cl[k].script == cl[run].script) {
                continue;
            }
            TTF_Font* font = cl[run].font;
            std::string text = encodeUtf8(cps, cl[run].begin, cl[k - 1].end);
            if (font != nullptr && !text.empty()) {
                SDL_Surface* piece =
                    TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
                if (piece != nullptr) {
                    SDL_Rect at{x, baseline - TTF_FontAscent(font), piece->w, piece->h};
                    SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_BLEND);
                    SDL_BlitSurface(piece, nullptr, target, &at);
                    SDL_FreeSurface(piece);
                }
                int w = 0;
                TTF_SizeUTF8(font, text.c_str(), &w, nullptr);
                x += w;
            }
            run = k;
        }
    }
};

TextRenderer& TextRenderer::shared() {
    static TextRenderer renderer;
    return renderer;
}

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {
    impl_->ready = TTF_Init() == 0;
    if (!impl_->ready) {
        std::fprintf(stderr, "text: cannot start the font renderer (%s)\n", TTF_GetError());
    }
}

TextRenderer::~TextRenderer() = default;

Image TextRenderer::render(const std::string& utf8, const TextStyle& style) {
    const int size = std::max(1, static_cast<int>(std::lround(style.fontSize)));
    const int maxWidth = style.width > 0 ? static_cast<int>(std::floor(style.width)) : 0;
    std::vector<char32_t> cps = decodeUtf8(utf8);

    struct Paragraph {
        std::vector<Cluster> clusters;
        std::vector<Line> lines;
    };
    std::vector<Paragraph> paragraphs;
    int ascent = 0, descent = 0, lineSkip = 0, widest = 1;
    auto account = [&](TTF_Font* font) {
        if (font != nullptr) {
            ascent = std::max(ascent, TTF_FontAscent(font));
            descent = std::max(descent, -TTF_FontDescent(font));
            lineSkip = std::max(lineSkip, TTF_FontLineSkip(font));
        }
    };
    account(impl_->ready ? impl_->fontFor('A', Script::Latin, size, style) : nullptr);
    size_t begin = 0;
    while (impl_->ready && begin <= cps.size()) {
        size_t end = std::find(cps.begin() + static_cast<std::ptrdiff_t>(begin), cps.end(), U'\n') -
                     cps.begin();
        Paragraph p;
        p.clusters = impl_->clusters(cps, begin, end, size, style);
        for (const Cluster& c : p.clusters) {
            account(c.font);
        }
        p.lines = impl_->wrap(cps, p.clusters, maxWidth);
        for (const Line& line : p.lines) {
            widest = std::max(widest, line.width);
        }
        paragraphs.push_back(std::move(p));
        begin = end + 1;
    }
    lineSkip = std::max({lineSkip, ascent + descent, 1});

    size_t lineCount = 0;
    for (const Paragraph& p : paragraphs) {
        lineCount += p.lines.size();
    }
    const int imageWidth = maxWidth > 0 ? maxWidth : widest;
    const int imageHeight = lineSkip * static_cast<int>(std::max<size_t>(lineCount, 1));
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, imageWidth, imageHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (target == nullptr) {
        return {};
    }
    SDL_FillRect(target, nullptr, 0);
    int top = 0;
    for (const Paragraph& p : paragraphs) {
        for (const Line& line : p.lines) {
            int x = style.align == TextHAlignment::Left     ? 0
                    : style.align == TextHAlignment::Center ? (imageWidth - line.width) / 2
                                                            : imageWidth - line.width;
            impl_->drawLine(target, cps, p.clusters, line, x,
                            top + (lineSkip - ascent - descent) / 2 + ascent);
            top += lineSkip;
        }
    }

    Image image;
    image.width = imageWidth;
    image.height = imageHeight;
    image.rgba.resize(static_cast<size_t>(imageWidth) * imageHeight * 4);
    SDL_LockSurface(target);
    for (int y = 0; y < imageHeight; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(target->pixels) + static_cast<size_t>(y) * target->pitch;
        uint8_t* out = image.rgba.data() + static_cast<size_t>(y) * imageWidth * 4;
        for (int x = 0; x < imageWidth; ++x) {
            // Blending white onto transparent darkens the edges; the colour is white throughout.
            out[x * 4 + 0] = out[x * 4 + 1] = out[x * 4 + 2] = 255;
            out[x * 4 + 3] = row[x * 4 + 3];
        }
    }
    SDL_UnlockSurface(target);
    SDL_FreeSurface(target);
    return image;
}

}  // namespace engine2d
