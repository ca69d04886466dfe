/*
 * Builds the plain texts shown to the player from names and stored rows. The functions keep no
 * state and reach no server: the caller reads the boards or achievements first and passes them in.
 * Lines are joined with newlines that come before each entry, so a text never ends in an empty
 * line.
 */
#include "apps/gateway/server/service_texts.h"

#include <array>

namespace gridora::gateway::texts {

namespace {

constexpr std::array<std::string_view, kLeaderboards> kBoardTitles = {
    "Five in a row: points", "Online: wins x 3 + draws", "Noughts and crosses: best run"};

constexpr std::string_view kAchievementPrefix = "achievement_";
constexpr std::string_view kProgressSuffix = "_progress";

std::string row(const LeaderboardRow& entry) {
    return std::to_string(entry.rank) + ". " + entry.name + "  " + std::to_string(entry.score);
}

// "achievement_multi_win_10" reads "multi win 10".
std::string readable(std::string_view key) {
    // A key without the prefix is kept whole; its underscores still become spaces.
    if (key.starts_with(kAchievementPrefix)) {
        key.remove_prefix(kAchievementPrefix.size());
    }
    std::string text(key);
    for (char& c : text) {
        c = c == '_' ? ' ' : c;
    }
    return text;
}

}  // namespace

std::string nobodyToInvite(std::string_view inviteName) {
    if (!inviteName.empty()) {
        return "Nobody named " + std::string(inviteName) + " has signed in to the game service.";
    }
    return "Nobody to invite yet: play an online match first, or start the game with --invite "
           "NAME.";
}

std::string invitationSent(std::string_view name) {
    return "Invitation sent to " + std::string(name) + ".";
}

std::string invitationFrom(std::string_view name) {
    return std::string(name) + " invites you to a match.";
}

std::string leaderboards(const std::vector<Leaderboard>& boards) {
    std::string text = "Leaderboards";
    // The place in the vector picks the title, so the boards must come in order from board 1;
    // boards beyond the titles are left out.
    for (std::size_t board = 0; board < boards.size() && board < kBoardTitles.size(); ++board) {
        text += "\n\n";
        text += kBoardTitles[board];
        const Leaderboard& shown = boards[board];
        if (shown.top.empty()) {
            text += "\nNo scores yet";
        }
        for (const LeaderboardRow& entry : shown.top) {
            text += "\n" + row(entry);
        }
        // The player's own line is added only when its rank lies below the rows shown: with 3
        // rows, rank 7 and score 12 add "You: 7. with 12", while rank 2 adds nothing.
        if (shown.mine && shown.mine->rank > static_cast<int64_t>(shown.top.size())) {
            text += "\nYou: " + std::to_string(shown.mine->rank) + ". with " +
                    std::to_string(shown.mine->score);
        }
    }
    return text;
}

std::string achievements(const std::vector<Achievement>& stored) {
    std::string unlocked;
    std::string progress;
    for (const Achievement& achievement : stored) {
        // A progress key loses its suffix and gains its count: "achievement_multi_win_10_progress"
        // with count 4 reads "multi win 10: 4". Unlocked ones are gathered apart, so they come
        // first whatever the stored order.
        if (achievement.key.ends_with(kProgressSuffix)) {
            const std::string_view key = achievement.key;
            progress += "\n" + readable(key.substr(0, key.size() - kProgressSuffix.size())) + ": " +
                        std::to_string(achievement.count);
        } else {
            unlocked += "\n" + readable(achievement.key);
        }
    }
    if (unlocked.empty() && progress.empty()) {
        return "Achievements\nNone yet";
    }
    return "Achievements" + unlocked + progress;
}

}  // namespace gridora::gateway::texts
