#include "apps/omok-cli/selfplay.h"

#include <random>

#include "gridora/engines/grd_engine.h"
#include "gridora/engines/omok_ai.h"
#include "gridora/util/ztutils.h"

namespace gridora::omokcli {

namespace {

void placeOpening(OmokBoard& board, uint32_t seed, const MoveSink& sink) {
    // mt19937's output is fixed by the standard, so openings are the same everywhere.
    std::mt19937 random(seed);
    int placed = 0;
    while (placed < kOpeningStones) {
        const int r = 4 + static_cast<int>(random() % 7);
        const int c = 4 + static_cast<int>(random() % 7);
        if (O_get_point(r, c, board) != 0) {
            continue;
        }
        const int code = 1 + placed % 2;
        O_put_stone(r, c, code, board);
        if (sink) {
            sink(r, c, code);
        }
        ++placed;
    }
}

// FNV-1a, 64 bits.
class Hash {
public:
    void add(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_value = (m_value ^ ((value >> (8 * i)) & 0xFFu)) * 0x100000001B3ull;
        }
    }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 0xCBF29CE484222325ull;
};

}  // namespace

int playGame(OmokBoard& board, int firstLevel, int secondLevel, uint32_t seed,
             const MoveSink& sink) {
    O_init_ready(board);
    O_srand48(static_cast<long>(seed), board);
    placeOpening(board, seed, sink);
    for (int code = 1;; code = 3 - code) {
        const OmokAiArgs args = O_level_args(code == 1 ? firstLevel : secondLevel);
        if (O_play_ai(args.tier, args.style, code, board) == 0) {
            return 0;
        }
        if (sink) {
            sink(O_get_lastY(board), O_get_lastX(board), code);
        }
        if (O_is_end(board)) {
            return code;
        }
    }
}

MatchResult playMatch(int a, int b, int games, uint32_t seed) {
    static OmokBoard board;
    MatchResult result;
    for (int game = 0; game < games; ++game) {
        const bool aFirst = game % 2 == 0;
        const uint32_t gameSeed = seed + static_cast<uint32_t>(game / 2);
        const int winner =
            aFirst ? playGame(board, a, b, gameSeed) : playGame(board, b, a, gameSeed);
        if (winner == 0) {
            ++result.draws;
        } else if ((winner == 1) == aFirst) {
            ++result.wins;
        } else {
            ++result.losses;
        }
    }
    return result;
}

WinRateTable winRateMatrix(int games, uint32_t seed) {
    WinRateTable table{};
    for (int a = 0; a < kLevels; ++a) {
        for (int b = 0; b < kLevels; ++b) {
            const MatchResult r = playMatch(a, b, games, seed);
            table[a][b] = games > 0 ? 100.0 * (r.wins + 0.5 * r.draws) / games : 0.0;
        }
    }
    return table;
}

Signature behaviourSignature() {
    static OmokBoard board;
    Hash hash;
    Signature signature;
    auto record = [&](int row, int column, int code) {
        hash.add(static_cast<uint32_t>(row * 256 + column) * 4 + static_cast<uint32_t>(code));
        ++signature.moves;
    };
    for (int a = 0; a < kLevels; ++a) {
        for (int b = 0; b < kLevels; ++b) {
            for (uint32_t seed = 0; seed < 2; ++seed) {
                hash.add(static_cast<uint32_t>(playGame(board, a, b, seed, record)));
                ++signature.games;
            }
        }
    }
    GrdEngine ticTacToe(3, 3, 3);
    for (uint32_t seed = 0; seed < 200; ++seed) {
        ztutils::srand(seed);
        ticTacToe.O_init_ready();
        for (int code = 1 + static_cast<int>(seed % 2); ticTacToe.O_play_ai(0, 0, code) == 1;
             code = 3 - code) {
            record(ticTacToe.O_get_lastY(), ticTacToe.O_get_lastX(), code);
            if (ticTacToe.O_is_end()) {
                break;
            }
        }
        hash.add(static_cast<uint32_t>(ticTacToe.winner()));
        ++signature.games;
    }
    signature.hash = hash.value();
    return signature;
}

}  // namespace gridora::omokcli
