#include "tests/assets/asset_check.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace gridora::assetcheck {

namespace {

constexpr double kDesignW = 480;
constexpr double kDesignH = 800;

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t littleEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view p : parts) {
        out += p;
    }
    return out;
}

std::string artPath(const std::string& folder, const std::string& rel) {
    return "gfx/game/" + folder + "/" + rel;
}

}  // namespace

Manifest parseManifest(std::istream& in) {
    Manifest m;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) {
            continue;
        }
        std::string a;
        std::string b;
        words >> a;
        if (a.empty()) {
            m.errors.push_back("line " + std::to_string(number) + ": no path after " + kind);
        } else if (kind == "neutral") {
            m.neutral.push_back(a);
        } else if (kind == "worded") {
            m.worded.push_back(a);
        } else if (kind == "file") {
            m.files.push_back(a);
        } else if (kind == "table") {
            m.tables.push_back(a);
        } else if (kind == "key") {
            m.keys.push_back(a);
        } else if (kind == "sounds") {
            m.soundTables.push_back(a);
        } else if (kind == "particles") {
            m.particles.push_back(a);
        } else if (kind == "font" && (words >> b)) {
            m.fonts.push_back({a, b});
        } else if (KeyRange r{a, "", 0, -1};
                   kind == "keys" && (words >> r.format >> r.first >> r.last)) {
            m.keyRanges.push_back(r);
        } else {
            m.errors.push_back("line " + std::to_string(number) + ": cannot read '" + line + "'");
        }
    }
    return m;
}

std::optional<Size> imageSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 32> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) {
        return std::nullopt;
    }
    static constexpr std::array<unsigned char, 8> kPng = {0x89, 'P',  'N',  'G',
                                                          '\r', '\n', 0x1a, '\n'};
    if (std::equal(kPng.begin(), kPng.end(), h.begin()) && std::string(&h[12], &h[16]) == "IHDR") {
        return Size{static_cast<int>(bigEndian32(&h[16])), static_cast<int>(bigEndian32(&h[20]))};
    }
    if (std::string(&h[0], &h[4]) != "RIFF" || std::string(&h[8], &h[12]) != "WEBP") {
        return std::nullopt;
    }
    const std::string chunk(&h[12], &h[16]);
    if (chunk == "VP8L" && h[20] == 0x2f) {
        const uint32_t bits = littleEndian(&h[21], 4);
        return Size{static_cast<int>((bits & 0x3fff) + 1),
                    static_cast<int>(((bits >> 14) & 0x3fff) + 1)};
    }
    if (chunk == "VP8X") {
        return Size{static_cast<int>(littleEndian(&h[24], 3) + 1),
                    static_cast<int>(littleEndian(&h[27], 3) + 1)};
    }
    if (chunk == "VP8 ") {
        return Size{static_cast<int>(littleEndian(&h[26], 2) & 0x3fff),
                    static_cast<int>(littleEndian(&h[28], 2) & 0x3fff)};
    }
    return std::nullopt;
}

std::optional<std::map<std::string, std::string>> readPlistDict(const fs::path& file) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) {
        return std::nullopt;
    }
    const pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        return std::nullopt;
    }
    std::map<std::string, std::string> out;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node value = key.next_sibling();
        out[key.child_value()] = value.child_value();
    }
    return out;
}

fs::path resolveArt(const fs::path& root, const std::string& lang, const std::string& rel) {
    const fs::path small = root / artPath("small", rel);
    return isFile(small) ? small : root / artPath(lang, rel);
}

std::vector<std::string> checkPictures(const Manifest& m, const fs::path& root) {
    std::vector<std::string> problems = m.errors;
    for (const auto& rel : m.neutral) {
        if (!imageSize(root / artPath("small", rel))) {
            problems.push_back("missing or unreadable " + artPath("small", rel));
        }
    }
    for (const auto& rel : m.worded) {
        for (const char* lang : kLanguageFolders) {
            if (!imageSize(root / artPath(lang, rel))) {
                problems.push_back("missing or unreadable " + artPath(lang, rel));
            }
        }
        if (isFile(root / artPath("small", rel))) {
            problems.push_back(artPath("small", rel) + " hides the language folders' pictures");
        }
    }
    return problems;
}

std::vector<std::string> checkFiles(const Manifest& m, const fs::path& root) {
    std::vector<std::string> problems;
    for (const auto& rel : m.files) {
        if (!isFile(root / rel)) {
            problems.push_back("missing " + rel);
        }
    }
    return problems;
}

std::vector<std::string> checkTexts(const Manifest& m, const fs::path& root) {
    std::vector<std::string> problems;
    for (const auto& rel : m.tables) {
        const auto dict = readPlistDict(root / rel);
        if (!dict) {
            problems.push_back("missing or unreadable string table " + rel);
            continue;
        }
        for (const auto& key : m.keys) {
            const auto it = dict->find(key);
            if (it == dict->end() || it->second.empty()) {
                problems.push_back(cat({rel, " has no text for \"", key, "\""}));
            }
        }
    }
    for (const auto& range : m.keyRanges) {
        const auto dict = readPlistDict(root / range.path);
        if (!dict) {
            problems.push_back("missing or unreadable " + range.path);
            continue;
        }
        for (int n = range.first; n <= range.last; ++n) {
            std::string key = range.format;
            if (const auto at = key.find("%d"); at != std::string::npos) {
                key.replace(at, 2, std::to_string(n));
            }
            if (const auto it = dict->find(key); it == dict->end() || it->second.empty()) {
                problems.push_back(range.path + " has no text for \"" + key + "\"");
            }
        }
    }
    return problems;
}

std::vector<std::string> checkSounds(const Manifest& m, const fs::path& root) {
    std::vector<std::string> problems;
    for (const auto& rel : m.soundTables) {
        const auto dict = readPlistDict(root / rel);
        if (!dict || dict->empty()) {
            problems.push_back("missing or empty sound table " + rel);
            continue;
        }
        for (const auto& [name, file] : *dict) {
            std::ifstream wav(root / "mfx" / file, std::ios::binary);
            std::array<char, 12> head{};
            if (!wav.read(head.data(), head.size()) || std::string(head.data(), 4) != "RIFF" ||
                std::string(&head[8], 4) != "WAVE") {
                problems.push_back(cat({name, ": mfx/", file, " is missing or not a WAV file"}));
            }
        }
    }
    return problems;
}

std::vector<std::string> checkFonts(const Manifest& m, const fs::path& root) {
    std::vector<std::string> problems;
    for (const auto& font : m.fonts) {
        std::ifstream in(root / font.path);
        if (!in) {
            problems.push_back("missing font " + font.path);
            continue;
        }
        std::set<char32_t> chars;
        int pages = 0;
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("page ", 0) == 0) {
                const auto q = line.find("file=\"");
                const auto end = q == std::string::npos ? q : line.find('"', q + 6);
                const std::string page =
                    end == std::string::npos ? "" : line.substr(q + 6, end - q - 6);
                if (!imageSize((root / font.path).parent_path() / page)) {
                    problems.push_back(font.path + ": page picture '" + page + "' is missing");
                }
                ++pages;
            } else if (line.rfind("char ", 0) == 0) {
                if (const auto id = line.find(" id="); id != std::string::npos) {
                    chars.insert(static_cast<char32_t>(std::stoul(line.substr(id + 4))));
                }
            }
        }
        if (pages == 0) {
            problems.push_back(font.path + " names no page picture");
        }
        for (const char c : font.chars) {
            if (chars.count(static_cast<char32_t>(c)) == 0) {
                problems.push_back(font.path + " lacks the character '" + std::string(1, c) + "'");
            }
        }
    }
    return problems;
}

std::vector<std::string> checkParticles(const Manifest& m, const fs::path& root) {
    std::vector<std::string> problems;
    for (const auto& rel : m.particles) {
        const auto dict = readPlistDict(root / rel);
        if (!dict || dict->count("maxParticles") == 0) {
            problems.push_back("missing or unreadable particle effect " + rel);
            continue;
        }
        const std::string texture =
            dict->count("textureFileName") ? dict->at("textureFileName") : "";
        for (const char* lang : kLanguageFolders) {
            if (texture.empty() || !imageSize(resolveArt(root, lang, texture))) {
                problems.push_back(cat({rel, ": texture '", texture, "' not found for ", lang}));
            }
        }
    }
    return problems;
}

namespace {

struct Rect {
    double x0, y0, x1, y1;
};

struct Placed {
    std::string path;
    double x, y;
    double ax = 0.5;
    double ay = 0.5;
    bool overhangs = false;  // a corner button that stands over its panel's edge on purpose
};

struct Group {
    std::string name;
    Rect bounds;
    std::vector<Placed> items;
};

class Geometry {
public:
    Geometry(fs::path root, std::string lang) : root_(std::move(root)), lang_(std::move(lang)) {}

    Size size(const std::string& rel) {
        const auto s = imageSize(resolveArt(root_, lang_, rel));
        if (!s) {
            fail(rel + " is missing");
        }
        return s.value_or(Size{});
    }

    void fail(const std::string& what) { problems_.push_back(lang_ + ": " + what); }

    void atMost(const std::string& rel, double w, double h) {
        const Size s = size(rel);
        if (s.w > w || s.h > h) {
            fail(rel + " is " + dims(s) + ", more than its " + dims({int(w), int(h)}) + " cell");
        }
    }

    // Every item lies inside the group's bounds and no two items overlap.
    void layout(const Group& g) {
        std::vector<std::pair<std::string, Rect>> rects;
        for (const auto& item : g.items) {
            const Size s = size(item.path);
            const Rect r{item.x - s.w * item.ax, item.y - s.h * item.ay,
                         item.x + s.w * (1 - item.ax), item.y + s.h * (1 - item.ay)};
            constexpr double kSlack = 0.5;
            if (!item.overhangs && (r.x0 < g.bounds.x0 - kSlack || r.y0 < g.bounds.y0 - kSlack ||
                                    r.x1 > g.bounds.x1 + kSlack || r.y1 > g.bounds.y1 + kSlack)) {
                fail(g.name + ": " + item.path + " overflows its area");
            }
            for (const auto& [other, o] : rects) {
                if (r.x0 < o.x1 && o.x0 < r.x1 && r.y0 < o.y1 && o.y0 < r.y1) {
                    fail(g.name + ": " + item.path + " overlaps " + other);
                }
            }
            rects.emplace_back(item.path, r);
        }
    }

    std::vector<std::string> take() { return std::move(problems_); }

private:
    static std::string dims(Size s) { return std::to_string(s.w) + " x " + std::to_string(s.h); }

    fs::path root_;
    std::string lang_;
    std::vector<std::string> problems_;
};

void checkPlay(Geometry& g) {
    // 15 x 15: cells of 32, first centre (17, 16); the last column's centre is 465.
    const Size grid = g.size("game/grid.png");
    if (grid.w < 17 + 32 * 14 + 15 || grid.h < 16 + 32 * 14 + 16 || grid.w > kDesignW) {
        g.fail("game/grid.png does not hold 15 x 15 cells of 32 from (17, 16) on the screen");
    }
    for (const char* kind : {"x", "o"}) {
        g.atMost(std::string("game/") + kind + ".png", 32, 32);
        g.atMost(std::string("game/") + kind + "_line.png", 32, 32);
        for (int i = 0; i < 3; ++i) {
            g.atMost("game/" + std::string(kind) + "_00" + std::to_string(i) + ".png", 32, 32);
        }
    }
    g.atMost("game/not.png", 32, 32);
    for (int i = 0; i < 4; ++i) {
        g.atMost("game/select00" + std::to_string(i) + ".png", 32, 32);
    }
    const Size bar1 = g.size("game/bar_1.png");
    const Size bar2 = g.size("game/bar_2.png");
    if (bar1.w > 32 || bar1.h != grid.h || bar2.h > 32 || bar2.w != grid.w) {
        g.fail("the cross-hair bars do not span the 15 x 15 board one cell wide");
    }
    // 3 x 3: cells of 155 from (9, 9).
    const Size grid3 = g.size("game/grid_2.png");
    if (grid3.w < 9 + 3 * 155 || grid3.h < 9 + 3 * 155 || grid3.w > kDesignW) {
        g.fail("game/grid_2.png does not hold 3 x 3 cells of 155 from (9, 9) on the screen");
    }
    for (const char* kind : {"x", "o"}) {
        for (int i = 0; i < 3; ++i) {
            g.atMost("game/big_" + std::string(kind) + "_00" + std::to_string(i) + ".png", 155,
                     155);
        }
    }
    g.atMost("game/three_cursor.png", 155, 155);
    // Both boards stand 3 units into the bottom panel and must end below the top panel.
    const Size bottom = g.size("game/bot_panel.png");
    const Size top = g.size("game/top_panel.png");
    for (const Size board : {grid, grid3}) {
        if (bottom.h - 3 + board.h > kDesignH - top.h + 2) {
            g.fail("a board runs under the top panel");
        }
    }
    if (bottom.w != kDesignW || top.w != kDesignW) {
        g.fail("the play panels are not 480 wide");
    }
    if (g.size("game/time_gauge.png").w != 146) {
        g.fail("game/time_gauge.png must be 146 wide, the width the clock crops");
    }
    // Controls of the play scenes sit on their panels.
    const Rect topArea{0, kDesignH - top.h, kDesignW, kDesignH};
    g.layout(
        {"top panel", topArea, {{"game/pause_btn.png", 440, 650}, {"game/ping0.png", 199, 707}}});
    g.layout({"bottom panel", {0, 0, kDesignW, double(bottom.h)}, {{"game/ok_btn.png", 240, 53}}});
    const Rect screen{0, 0, kDesignW, kDesignH};
    g.layout({"pause",
              screen,
              {{"game/bar_sound_on.png", 240, 510},
               {"game/bar_menu.png", 240, 430},
               {"game/bar_retry.png", 240, 350},
               {"game/bar_continue.png", 240, 270}}});
    for (const char* sign : {"game/win.png", "game/lose.png", "game/draw.png"}) {
        g.layout({"result",
                  screen,
                  {{sign, 240, 430},
                   {"game/bar_menu.png", 240, 280},
                   {"game/bar_retry.png", 240, 180}}});
    }
    g.layout({"final result",
              screen,
              {{"game/result.png", 240, 510},
               {"game/bar_menu.png", 240, 280},
               {"game/bar_retry.png", 240, 180}}});
}

void coversScreen(Geometry& g, const char* rel) {
    const Size s = g.size(rel);
    if (s.w != kDesignW || s.h != kDesignH) {
        g.fail(std::string(rel) + " does not cover the 480 x 800 screen");
    }
}

void checkTitle(Geometry& g) {
    const Size popup = g.size("common/popup.png");
    if (popup.w <= 27 || popup.h <= 27) {
        g.fail("common/popup.png is too small for its nine-slice insets (21, 21, 6, 6)");
    }
    for (const char* full : {"title/bg.png", "title/ch1.png", "title/ch2.png"}) {
        coversScreen(g, full);
    }
    const Rect screen{0, 0, kDesignW, kDesignH};
    g.layout({"title",
              screen,
              {{"title/title.png", 240, 701},
               {"title/btn_1.png", 160, 556},
               {"title/btn_2.png", 320, 556},
               {"title/main_two.png", 368, 195},
               {"title/btn_3.png", 160, 330},
               {"title/btn_4.png", 320, 330},
               {"title/main_leader.png", 238, 195},
               {"title/main_achieve.png", 114, 195},
               {"title/callhome.png", 240, 115},
               {"common/back_btn.png", 45, 701},
               {"title/main_option_up.png", 437, 701},
               {"title/more_btn.png", 40, 30},
               {"title/main_control.png", 445, 30},
               {"title/main_share.png", 176, 30},
               {"title/facebook_btn.png", 311, 30}}});
    const Size side = g.size("title/sub_bg.png");
    if (131 + side.w > kDesignW || 60 + side.h > kDesignH) {
        g.fail("title/sub_bg.png overflows the screen when open at (131, 60)");
    }
    std::vector<Placed> rows;
    rows.reserve(7);
    const char* names[] = {"sub_multi_ch1", "sub_multi_ch2", "sub_achieve",
                           "sub_leader",    "sub_friends",   "sub_invite"};
    for (int i = 0; i < 6; ++i) {
        rows.push_back({std::string("title/") + names[i] + ".png", 170, 623.0 - 90 * i});
    }
    rows.push_back({"title/sub_signin000.png", 170, 60});
    g.layout({"side panel", {0, 0, double(side.w), double(side.h)}, rows});
    g.layout({"board choice",
              {0, 0, 400, 250},
              {{"title/btn_1.png", 110, 120},
               {"title/btn_2.png", 297, 120},
               {"common/popup_close.png", 374, 224, 0, 0, true}}});
    const Size tip = g.size("title/ch1.png");
    g.layout({"rule tip",
              {0, 0, double(tip.w), double(tip.h)},
              {{"title/ch_close_btn.png", 419, 756}, {"title/ch_play_btn.png", 240, 62}}});
    g.layout({"popup",
              {0, 0, 400, 280},
              {{"common/button_yes.png", 300, 65}, {"common/button_no.png", 100, 65}}});
    g.layout({"quit popup",
              {0, 0, 450, 280},
              {{"common/button_yes.png", 382.5, 65},
               {"common/button_no.png", 67.5, 65},
               {"title/more_quit.png", 225, 65}}});
    g.layout({"sign-in popup", {0, 0, 400, 280}, {{"title/sub_signin000.png", 200, 65}}});
    g.layout({"review popup", {0, 0, 397, 338}, {{"common/button_done.png", 198.5, 65}}});
}

void checkStage(Geometry& g) {
    coversScreen(g, "stage/bg.png");
    const Rect screen{0, 0, kDesignW, kDesignH};
    std::vector<Placed> stage = {{"common/back_btn.png", 46, 701},
                                 {"stage/x_1.png", 146, 186},
                                 {"stage/o_1.png", 335, 186},
                                 {"stage/start_btn.png", 240, 53}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            stage.push_back({"stage/lv_panel.png", 103.0 + 138 * column, 577.0 - 112 * row});
        }
    }
    g.layout({"stage", screen, stage});
}

void checkConsent(Geometry& g) {
    g.layout({"options",
              {0, 0, 400, 450},
              {{"title/bar_soundon.png", 200, 350},
               {"gdpr/bt_option_gdpr.webp", 200, 90},
               {"common/popup_close.png", 374, 424, 0, 0, true}}});
    const Size board = g.size("gdpr/board.webp");
    const Rect onBoard{0, 0, double(board.w), double(board.h)};
    g.layout({"consent",
              onBoard,
              {{"gdpr/bt_close.webp", 410, 412},
               {"gdpr/title_gdpr.webp", 215, 412},
               {"gdpr/content_gdpr.webp", 225, 280},
               {"gdpr/learnmore.webp", 380, 185},
               {"gdpr/bt_agree_a.webp", 225, 88}}});
    g.layout({"consent review",
              onBoard,
              {{"gdpr/bt_close.webp", 410, 412},
               {"gdpr/title_gdpr.webp", 215, 412},
               {"gdpr/content_gdpr.webp", 225, 280},
               {"gdpr/learnmore.webp", 380, 185},
               {"gdpr/bt_agree_b.webp", 115, 88},
               {"gdpr/bt_disagree.webp", 335, 88}}});
    g.layout({"withdrawal notice",
              onBoard,
              {{"gdpr/title_notice.webp", 225, 412},
               {"gdpr/content_notice.webp", 225, 280},
               {"gdpr/learnmore.webp", 380, 185},
               {"gdpr/bt_yes.webp", 115, 88},
               {"gdpr/bt_no.webp", 335, 88}}});
    if (board.w > kDesignW || board.h > kDesignH) {
        g.fail("gdpr/board.webp overflows the screen");
    }
    // The terms scene: a check box in the gap under each 480 x 300 panel (centred at y 650 and
    // 250).
    g.layout({"terms, lower check box",
              {0, 0, kDesignW, 100},
              {{"agree/notice_check_00.png", 240, 50}}});
    g.layout({"terms, upper check box",
              {0, 400, kDesignW, 500},
              {{"agree/notice_check_00.png", 240, 450}}});
}

}  // namespace

std::vector<std::string> checkGeometry(const fs::path& root, const std::string& lang) {
    Geometry g(root, lang);
    checkTitle(g);
    checkPlay(g);
    checkStage(g);
    checkConsent(g);
    return g.take();
}

}  // namespace gridora::assetcheck
