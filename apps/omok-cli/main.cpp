// omok-cli: the five-in-a-row computer player on the command line.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/omok-cli/gomocup.h"
#include "apps/omok-cli/selfplay.h"

namespace {

using namespace gridora::omokcli;

constexpr const char* kUsage =
    "usage:\n"
    "  omok-cli selfplay --levels A,B [--games N] [--seed S]   one match, A against B\n"
    "  omok-cli selfplay --matrix [--games N] [--seed S]       win rates of all 9 x 9 levels\n"
    "  omok-cli signature                                      hash of a fixed set of games\n"
    "  omok-cli gomocup [--level L] [--seed S]                 tournament protocol on stdin\n"
    "levels are 0 (weakest) to 8 (strongest); games default to 100, seed to 1, level to 8\n";

int usage(const std::string& problem) {
    std::cerr << "omok-cli: " << problem << '\n' << kUsage;
    return 2;
}

template <class Int>
bool parseInt(std::string_view text, Int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool isLevel(int level) {
    return level >= 0 && level < kLevels;
}

struct Options {
    std::optional<std::pair<int, int>> levels;
    bool matrix = false;
    int games = 100;
    uint32_t seed = 1;
    bool seedGiven = false;
    int level = 8;
};

// Reads the flags after the subcommand; an empty text on success, else the problem.
std::string parseOptions(const std::vector<std::string_view>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        if (flag == "--matrix") {
            o.matrix = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            return "missing value after " + std::string(flag);
        }
        const std::string_view value = args[++i];
        if (flag == "--levels") {
            const size_t comma = value.find(',');
            int a = -1;
            int b = -1;
            if (comma == std::string_view::npos || !parseInt(value.substr(0, comma), a) ||
                !parseInt(value.substr(comma + 1), b) || !isLevel(a) || !isLevel(b)) {
                return "--levels takes two levels from 0 to 8, as A,B";
            }
            o.levels = {a, b};
        } else if (flag == "--games") {
            if (!parseInt(value, o.games) || o.games < 1 || o.games > 1000000) {
                return "--games takes a count from 1 to 1000000";
            }
        } else if (flag == "--seed") {
            if (!parseInt(value, o.seed)) {
                return "--seed takes an unsigned 32-bit number";
            }
            o.seedGiven = true;
        } else if (flag == "--level") {
            if (!parseInt(value, o.level) || !isLevel(o.level)) {
                return "--level takes a level from 0 to 8";
            }
        } else {
            return "unknown option " + std::string(flag);
        }
    }
    return {};
}

int selfplay(const Options& o) {
    if (o.matrix == o.levels.has_value()) {
        return usage("selfplay needs either --levels A,B or --matrix");
    }
    if (o.levels) {
        const auto [a, b] = *o.levels;
        const MatchResult r = playMatch(a, b, o.games, o.seed);
        std::printf("level %d against level %d, %d games from seed %u\n", a, b, o.games, o.seed);
        std::printf("wins %d losses %d draws %d\n", r.wins, r.losses, r.draws);
        return 0;
    }
    const WinRateTable table = winRateMatrix(o.games, o.seed);
    std::printf(
        "win rate in %% of the row level against the column level "
        "(%d games a pair from seed %u, draws count half)\n",
        o.games, o.seed);
    std::printf("     ");
    for (int b = 0; b < kLevels; ++b) {
        std::printf("%6d", b);
    }
    std::printf("\n");
    for (int a = 0; a < kLevels; ++a) {
        std::printf("%5d", a);
        for (int b = 0; b < kLevels; ++b) {
            std::printf("%6.1f", table[a][b]);
        }
        std::printf("\n");
    }
    return 0;
}

int gomocup(const Options& o) {
    GomocupBrain brain(o.level, o.seedGiven ? std::optional<long>(o.seed) : std::nullopt);
    // The protocol runs on the streams alone; unsynced, std::cin reads in blocks.
    std::ios::sync_with_stdio(false);
    serve(brain, std::cin, std::cout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage("no command given");
    }
    const std::string_view command = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    Options options;
    const std::string problem = parseOptions(args, options);
    if (!problem.empty()) {
        return usage(problem);
    }
    if (command == "selfplay") {
        return selfplay(options);
    }
    if (command == "signature") {
        if (!args.empty()) {
            return usage("signature takes no options");
        }
        const Signature s = behaviourSignature();
        std::printf("games: %d\nmoves: %d\nsignature: %016llx\n", s.games, s.moves,
                    static_cast<unsigned long long>(s.hash));
        return 0;
    }
    if (command == "gomocup") {
        return gomocup(options);
    }
    return usage("unknown command " + std::string(command));
}
