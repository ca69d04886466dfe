/*
 * Turns a push into one line of text and back. The first word is the kind's letter, and hasSession
 * and hasMatch decide for both directions which fields follow, so writer and reader cannot
 * disagree about them. Reading takes the words off the front, checks the ids, then writes the
 * result again and compares it with the input. A change to the format must therefore be made in
 * both functions, or parsePush refuses what pushText makes.
 */
#include "apps/gateway/store/pushes.h"

#include <array>
#include <utility>

#include "apps/gateway/store/service_keys.h"

namespace gridora::gateway {

namespace {

// Serves both directions, so each letter must stand for one kind only. A kind without an entry
// would be written as 'n' and read back as a notice.
constexpr std::array<std::pair<Push::Kind, char>, 5> kLetters = {{
    {Push::Kind::Relay, 'm'},
    {Push::Kind::Out, 'o'},
    {Push::Kind::Notice, 'n'},
    {Push::Kind::Invitation, 'i'},
    {Push::Kind::TakenOver, 't'},
}};

// The next word of text up to a space (or the end), removed with its space.
std::string_view takeWord(std::string_view& text) {
    const auto space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // "a b" yields "a" and leaves "b". Two spaces in a row make the next word empty, which then
    // fails its id check.
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    return word;
}

bool hasSession(Push::Kind kind) {
    return kind != Push::Kind::Invitation;
}

bool hasMatch(Push::Kind kind) {
    return kind == Push::Kind::Relay || kind == Push::Kind::Out;
}

}  // namespace

std::string pushText(const Push& push) {
    std::string text(1, 'n');
    for (const auto& [kind, letter] : kLetters) {
        if (kind == push.kind) {
            text[0] = letter;
        }
    }
    text += ' ' + push.player;
    if (hasSession(push.kind)) {
        text += ' ' + push.session;
    }
    if (hasMatch(push.kind)) {
        text += ' ' + push.matchId;
    }
    // A relay keeps the space before its body even when the body is empty, and parsePush insists
    // on it. An empty notice body drops its space instead.
    if (push.kind == Push::Kind::Relay) {
        text += ' ' + push.entry + ' ' + push.body;
    } else if (push.kind == Push::Kind::Notice && !push.body.empty()) {
        text += ' ' + push.body;
    }
    return text;
}

std::optional<Push> parsePush(std::string_view whole) {
    std::string_view text = whole;
    const std::string_view letter = takeWord(text);
    Push push;
    bool known = false;
    for (const auto& [kind, mark] : kLetters) {
        if (letter.size() == 1 && letter[0] == mark) {
            push.kind = kind;
            known = true;
        }
    }
    if (!known) {
        return std::nullopt;
    }
    // A text that ends too soon gives empty words here rather than an error; the checks below
    // refuse them.
    push.player = std::string(takeWord(text));
    if (hasSession(push.kind)) {
        push.session = std::string(takeWord(text));
    }
    if (hasMatch(push.kind)) {
        push.matchId = std::string(takeWord(text));
    }
    if (push.kind == Push::Kind::Relay) {
        // The body follows the entry after a space, and may hold spaces of its own.
        const auto space = text.find(' ');
        if (space == std::string_view::npos) {
            return std::nullopt;
        }
        push.entry = std::string(text.substr(0, space));
        push.body = std::string(text.substr(space + 1));
        text = {};
    } else if (push.kind == Push::Kind::Notice) {
        // The rest may hold spaces of its own. "n PLAYER SESSION " with a trailing space gives an
        // empty body, is written again without that space, and so is refused by the comparison.
        push.body = std::string(text);
        text = {};
    }
    // Words left over after the last field of a kind without a body make the push invalid.
    const bool valid = text.empty() && keys::isToken(push.player) &&
                       (!hasSession(push.kind) || keys::isToken(push.session)) &&
                       (!hasMatch(push.kind) || keys::isMatchId(push.matchId)) &&
                       (push.kind != Push::Kind::Relay || keys::isEntryId(push.entry));
    // Only the one spelling of a push: no spaces more or fewer than its fields have.
    if (!valid || pushText(push) != whole) {
        return std::nullopt;
    }
    return push;
}

}  // namespace gridora::gateway
