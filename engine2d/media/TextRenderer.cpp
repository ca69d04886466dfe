/*
 * Turns UTF-8 text into wrapped lines of font-matched characters, then either reports them or
 * paints them. Both public calls go through lay(), which decodes the text, splits it into
 * paragraphs, forms clusters with a font each, finds where lines may start and wraps. Three index
 * spaces meet here: UTF-16 offsets inside ICU, codepoints in clusters and cluster numbers in
 * lines. Opened fonts and break iterators are kept between calls, while the list of missing
 * characters starts afresh with each one.
 */
#include "engine2d/media/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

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

// One user-perceived character (a grapheme cluster: a letter with its marks), drawn with one
// font; the smallest piece a line is ever cut into.
struct Cluster {
    size_t begin = 0, end = 0;  // codepoints
    Script script = Script::Latin;
    // Borrowed from Impl::fonts, which closes it; null when no font could be opened.
    TTF_Font* font = nullptr;
    bool space = false;
};

struct Line {
    size_t begin = 0, end = 0;  // clusters, trailing spaces excluded
    int width = 0;
    bool cut = false;
};

struct Paragraph {
    std::vector<Cluster> clusters;
    std::vector<Line> lines;
};

// A paragraph as ICU reads it, with the codepoint that each UTF-16 unit belongs to.
struct IcuText {
    icu::UnicodeString text;
    std::vector<size_t> codepointAt;  // by UTF-16 offset, one past the end included

    IcuText(const std::vector<char32_t>& cps, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const int32_t before = text.length();
            text.append(static_cast<UChar32>(cps[i]));
            // A codepoint above U+FFFF takes two units and is entered twice: "a", U+1F600, "b"
            // from begin 0 give {0, 1, 1, 2}, and the end adds 3.
            codepointAt.insert(codepointAt.end(), static_cast<size_t>(text.length() - before), i);
        }
        codepointAt.push_back(end);
    }

    // The codepoints where the iterator finds boundaries, the paragraph's start and end included.
    std::vector<size_t> boundaries(icu::BreakIterator& iterator) const {
        // The iterator is shared by the texts of a language and reads this string in place, so
        // text must live until the loop is done.
        iterator.setText(text);
        std::vector<size_t> out;
        for (int32_t at = iterator.first(); at != icu::BreakIterator::DONE; at = iterator.next()) {
            out.push_back(codepointAt[static_cast<size_t>(at)]);
        }
        return out;
    }
};

// Lines follow strict kinsoku: no small kana or prolonged sound mark starts a line either.
icu::Locale localeOf(const std::string& language, bool lines) {
    std::string id = language;
    std::replace(id.begin(), id.end(), '-', '_');
    if (lines) {
        id += "@lb=strict";
    }
    return icu::Locale(id.c_str());
}

}  // namespace

struct TextRenderer::Impl {
    bool ready = false;
    // By path, face index, size and script. The script is part of the key because it is set on the
    // handle itself, so two scripts in one file need two handles.
    std::map<std::tuple<std::string, int, int, Script>, TTF_Font*> fonts;
    // ICU's iterators by language: line breaks (dictionaries for Thai, kinsoku for Chinese and
    // Japanese) and grapheme clusters.
    std::map<std::string, std::unique_ptr<icu::BreakIterator>> lineBreaks, characterBreaks;
    std::vector<char32_t> missing;

    ~Impl() {
        // Fonts have to be closed while SDL_ttf is still running, so before TTF_Quit.
        for (auto& [key, font] : fonts) {
            TTF_CloseFont(font);
        }
        if (ready) {
            TTF_Quit();
        }
    }

    // Returns the language's iterator, made on first use and owned by the cache. Line and
    // character iterators need separate maps, since the key is the language alone. A failure is
    // stored as null, so it is reported once per map and language.
    static icu::BreakIterator* iterator(
        std::map<std::string, std::unique_ptr<icu::BreakIterator>>& cache,
        const std::string& language, bool lines) {
        auto it = cache.find(language);
        if (it == cache.end()) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::Locale locale = localeOf(language, lines);
            std::unique_ptr<icu::BreakIterator> created(
                lines ? icu::BreakIterator::createLineInstance(locale, status)
                      : icu::BreakIterator::createCharacterInstance(locale, status));
            if (U_FAILURE(status)) {
                std::fprintf(stderr, "text: no ICU break rules (%s)\n", u_errorName(status));
                created.reset();
            }
            it = cache.emplace(language, std::move(created)).first;
        }
        return it->second.get();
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
        // A null from a failed open is stored too, so the file is not tried again at each
        // character.
        fonts.emplace(key, font);
        return font;
    }

    // Tries the script's font, then one chosen for this codepoint alone. If neither has the glyph,
    // c is noted, once per occurrence, and the script's font is still preferred, so the cluster is
    // measured and drawn with its placeholder glyph.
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
        missing.push_back(c);
        return primary != nullptr ? primary : fallback;
    }

    // Cuts [begin, end) into clusters and gives each a script and font. An empty paragraph has a
    // single boundary and so no clusters.
    std::vector<Cluster> clusters(const std::vector<char32_t>& cps, size_t begin, size_t end,
                                  const IcuText& icuText, int size, const TextStyle& style) {
        std::vector<size_t> bounds;
        if (icu::BreakIterator* characters = iterator(characterBreaks, style.language, false)) {
            bounds = icuText.boundaries(*characters);
        } else {
            for (size_t i = begin; i <= end; ++i) {
                bounds.push_back(i);
            }
        }
        std::vector<Cluster> out;
        // Spaces, digits and punctuation take the script of the text around them, the text
        // before first.
        Script current = Script::Latin;
        // In "3 кг, ok" this scan makes the 3 and the space after it Cyrillic; the comma and
        // second space then keep that script, and "ok" switches to Latin.
        for (size_t i = begin; i < end; ++i) {
            if (Script s = scriptOf(cps[i]); s != Script::Common) {
                current = s;
                break;
            }
        }
        for (size_t k = 0; k + 1 < bounds.size(); ++k) {
            const size_t i = bounds[k];
            if (Script s = scriptOf(cps[i]); s != Script::Common) {
                current = s;
            }
            // The first codepoint picks the font for the whole cluster, so marks are drawn with
            // the font of their letter.
            out.push_back({i, bounds[k + 1], current, fontFor(cps[i], current, size, style),
                           cps[i] == ' ' || cps[i] == '\t' || cps[i] == 0x3000});
        }
        return out;
    }

    // Measures clusters [from, to) as runs of one font and script, each in one call, because
    // shaping and kerning depend on neighbouring letters. An empty range gives 0, and a run
    // without a font adds nothing.
    int width(const std::vector<char32_t>& cps, const std::vector<Cluster>& cl, size_t from,
              size_t to) {
        int total = 0;
        size_t run = from;
        for (size_t k = from + 1; k <= to; ++k) {
            // k == to closes the last run, and is tested first because cl[to] may lie past the
            // end.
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

    // Korean breaks at spaces only ("keep-all", as Korean screens set it); ICU's rules would
    // also break between the syllables of a word.
    static bool keepsKoreanWord(const std::vector<Cluster>& cl, size_t k) {
        // Needs k >= 1. Digits and punctuation that follow Hangul carry its script, so they stay
        // with the word too.
        return !cl[k - 1].space &&
               (cl[k].script == Script::Hangul || cl[k - 1].script == Script::Hangul);
    }

    // The clusters where ICU allows a line to start, the paragraph's end included.
    std::vector<size_t> breakOpportunities(const std::vector<Cluster>& cl, const IcuText& icuText,
                                           const std::string& language) {
        // Consecutive entries bound one piece, so piece w is [starts[w], starts[w + 1]).
        std::vector<size_t> starts{0};
        icu::BreakIterator* lines = iterator(lineBreaks, language, true);
        if (lines == nullptr) {
            starts.push_back(cl.size());
            return starts;
        }
        const std::vector<size_t> bounds = icuText.boundaries(*lines);
        size_t k = 0;
        for (size_t at : bounds) {
            while (k < cl.size() && cl[k].begin < at) {
                ++k;
            }
            // A boundary inside a cluster (never in ICU's rules) moves to the cluster's end.
            if (k > starts.back() && k < cl.size() && !keepsKoreanWord(cl, k)) {
                // For "가 나" ICU's boundaries are 0, 2 and 3: the first is already in the list, 2
                // follows a space and is added, and 3 is left to the push after the loop.
                starts.push_back(k);
            }
        }
        starts.push_back(cl.size());
        return starts;
    }

    // Greedy line filling over the pieces between break opportunities: each piece (with the
    // spaces after it) is measured once and lines are summed from those widths; only the lines
    // themselves are measured again, exactly.
    std::vector<Line> wrap(const std::vector<char32_t>& cps, const std::vector<Cluster>& cl,
                           const std::vector<size_t>& words, int maxWidth) {
        const size_t n = cl.size();
        auto line = [&](size_t from, size_t to, bool cut) {
            size_t visibleEnd = trimSpaces(cl, from, to);
            return Line{from, visibleEnd, width(cps, cl, from, visibleEnd), cut};
        };
        // An empty paragraph still gives one line of width 0, so blank lines take up height; a
        // maxWidth of 0 turns wrapping off.
        if (n == 0 || maxWidth <= 0) {
            return {line(0, n, false)};
        }
        const size_t count = words.size() - 1;
        // visible leaves out the trailing spaces, since the last piece on a line may hang them
        // over the edge; full counts them once another piece follows.
        std::vector<int> full(count), visible(count);
        for (size_t w = 0; w < count; ++w) {
            full[w] = width(cps, cl, words[w], words[w + 1]);
            visible[w] = width(cps, cl, words[w], trimSpaces(cl, words[w], words[w + 1]));
        }

        std::vector<Line> lines;
        size_t start = 0;
        size_t w = 0;  // the piece that holds start
        while (start < n) {
            while (words[w + 1] <= start) {
                ++w;
            }
            // A line that starts inside a piece (after a cut) measures that piece's rest.
            bool whole = start == words[w];
            int headFull = whole ? full[w] : width(cps, cl, start, words[w + 1]);
            int headVisible =
                whole ? visible[w] : width(cps, cl, start, trimSpaces(cl, start, words[w + 1]));
            size_t end;
            bool cut = headVisible > maxWidth;
            if (cut) {
                // One piece wider than the line: cut it where it stops fitting.
                end = start + 1;
                // At least one cluster is taken even if it is too wide, or the outer loop would
                // not advance. Ten letters of width 10 at maxWidth 35 give cut lines of 3, 3 and
                // 3; the last letter then fits, and following pieces may join its line.
                while (end < words[w + 1] && width(cps, cl, start, end + 1) <= maxWidth) {
                    ++end;
                }
            } else {
                int total = headFull;
                size_t last = w;
                // With full {30, 30, 20}, visible {25, 25, 20} and maxWidth 80, the checks are 30
                // + 25 and 60 + 20, so all three share a line; at 79 the third moves down.
                while (last + 1 < count && total + visible[last + 1] <= maxWidth) {
                    total += full[++last];
                }
                end = words[last + 1];
            }
            lines.push_back(line(start, end, cut));
            start = end;
            // Spaces at a break belong to neither line; those that open the paragraph are kept, as
            // start is 0 then.
            while (start < n && cl[start].space) {
                ++start;
            }
        }
        return lines;
    }

    // Splits the line into the same runs as width(), so what is drawn takes up the width that was
    // measured. An empty line has no run and draws nothing.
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
                    // Each font is hung from the shared baseline: at baseline 20, ascents of 15
                    // and 18 give tops of 5 and 2.
                    SDL_Rect at{x, baseline - TTF_FontAscent(font), piece->w, piece->h};
                    SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_BLEND);
                    SDL_BlitSurface(piece, nullptr, target, &at);
                    SDL_FreeSurface(piece);
                }
                // x advances by the measured width, not the surface's, to agree with width(), and
                // does so even when rendering failed.
                int w = 0;
                TTF_SizeUTF8(font, text.c_str(), &w, nullptr);
                x += w;
            }
            run = k;
        }
    }

    // The text broken into paragraphs at "\n" and each paragraph into lines, with the metrics
    // of the fonts it uses.
    struct Laid {
        std::vector<char32_t> cps;
        std::vector<Paragraph> paragraphs;
        int ascent = 0, descent = 0, lineSkip = 0, width = 1, height = 1;
        std::vector<char32_t> missing;
    };

    Laid lay(const std::string& utf8, const TextStyle& style) {
        Laid out;
        const int size = std::max(1, static_cast<int>(std::lround(style.fontSize)));
        const int maxWidth = style.width > 0 ? static_cast<int>(std::floor(style.width)) : 0;
        out.cps = decodeUtf8(utf8);
        missing.clear();
        auto account = [&](TTF_Font* font) {
            if (font != nullptr) {
                out.ascent = std::max(out.ascent, TTF_FontAscent(font));
                // SDL_ttf gives the descent as a negative number, so its sign is turned.
                out.descent = std::max(out.descent, -TTF_FontDescent(font));
                out.lineSkip = std::max(out.lineSkip, TTF_FontLineSkip(font));
            }
        };
        // The Latin font counts even if no character uses it, so empty text gets a normal line
        // height.
        account(ready ? fontFor('A', Script::Latin, size, style) : nullptr);
        int widest = 1;
        size_t begin = 0;
        // The <= lets a final empty paragraph through: "a\n" has size 2, and begin reaches 2 after
        // the first paragraph, which adds a blank line. Empty text gets its one paragraph in the
        // same way.
        while (ready && begin <= out.cps.size()) {
            const std::vector<char32_t>& cps = out.cps;
            size_t end =
                std::find(cps.begin() + static_cast<std::ptrdiff_t>(begin), cps.end(), U'\n') -
                cps.begin();
            const IcuText icuText(cps, begin, end);
            Paragraph p;
            p.clusters = clusters(cps, begin, end, icuText, size, style);
            for (const Cluster& c : p.clusters) {
                account(c.font);
            }
            p.lines = wrap(cps, p.clusters, breakOpportunities(p.clusters, icuText, style.language),
                           maxWidth);
            for (const Line& line : p.lines) {
                widest = std::max(widest, line.width);
            }
            out.paragraphs.push_back(std::move(p));
            begin = end + 1;
        }
        // One line height serves the whole text. Ascent and descent may come from different fonts:
        // 15 + 4 and 12 + 7 need 22, though each font alone needs 19.
        out.lineSkip = std::max({out.lineSkip, out.ascent + out.descent, 1});
        size_t lineCount = 0;
        for (const Paragraph& p : out.paragraphs) {
            lineCount += p.lines.size();
        }
        out.width = maxWidth > 0 ? maxWidth : widest;
        out.height = out.lineSkip * static_cast<int>(std::max<size_t>(lineCount, 1));
        out.missing = missing;
        return out;
    }
};

TextRenderer& TextRenderer::shared() {
    static TextRenderer renderer;
    return renderer;
}

// A failed TTF_Init is only reported; layouts then have no lines, and images are one pixel high
// and transparent.
TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {
    impl_->ready = TTF_Init() == 0;
    if (!impl_->ready) {
        std::fprintf(stderr, "text: cannot start the font renderer (%s)\n", TTF_GetError());
    }
}

TextRenderer::~TextRenderer() = default;

TextLayout TextRenderer::layout(const std::string& utf8, const TextStyle& style) {
    const Impl::Laid laid = impl_->lay(utf8, style);
    TextLayout out;
    for (const Paragraph& p : laid.paragraphs) {
        for (const Line& line : p.lines) {
            const size_t from = line.begin < line.end ? p.clusters[line.begin].begin : 0;
            const size_t to = line.begin < line.end ? p.clusters[line.end - 1].end : 0;
            out.lines.push_back({encodeUtf8(laid.cps, from, to), line.width, line.cut});
        }
    }
    out.lineHeight = laid.lineSkip;
    out.width = laid.width;
    out.height = laid.height;
    out.missing = laid.missing;
    return out;
}

Image TextRenderer::render(const std::string& utf8, const TextStyle& style) {
    const Impl::Laid laid = impl_->lay(utf8, style);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, laid.width, laid.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (target == nullptr) {
        return {};
    }
    SDL_FillRect(target, nullptr, 0);
    int top = 0;
    for (const Paragraph& p : laid.paragraphs) {
        for (const Line& line : p.lines) {
            int x = style.align == TextHAlignment::Left     ? 0
                    : style.align == TextHAlignment::Center ? (laid.width - line.width) / 2
                                                            : laid.width - line.width;
            // Spare height is split above and below the text: a skip of 24 with ascent 15 and
            // descent 5 puts the baseline at 2 + 15 = 17.
            impl_->drawLine(target, laid.cps, p.clusters, line, x,
                            top + (laid.lineSkip - laid.ascent - laid.descent) / 2 + laid.ascent);
            top += laid.lineSkip;
        }
    }

    Image image;
    image.width = laid.width;
    image.height = laid.height;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    SDL_LockSurface(target);
    for (int y = 0; y < image.height; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(target->pixels) + static_cast<size_t>(y) * target->pitch;
        uint8_t* out = image.rgba.data() + static_cast<size_t>(y) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            // Blending white onto transparent darkens the edges; the colour is white throughout.
            out[x * 4 + 0] = out[x * 4 + 1] = out[x * 4 + 2] = 255;
            // RGBA32 fixes the byte order on any machine, so alpha is byte 3.
            out[x * 4 + 3] = row[x * 4 + 3];
        }
    }
    SDL_UnlockSurface(target);
    SDL_FreeSurface(target);
    return image;
}

}  // namespace engine2d
