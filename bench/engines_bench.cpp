// Board engines: time per computer move of each five-in-a-row tier, placing a stone, the
// double-three test over a board, the noughts-and-crosses move, and the floor they are measured
// against: one recount of all 4 x 225 window codes. Each figure is the median over a corpus of
// self-play positions of the best time per position. Heap allocations inside the timed calls are
// counted through a replaced operator new.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "apps/omok-cli/selfplay.h"
#include "gridora/engines/grd_engine.h"
#include "gridora/engines/omok_ai.h"
#include "gridora/util/ztutils.h"

namespace {

bool g_counting = false;
long g_allocations = 0;

void* allocate(std::size_t size) {
    if (g_counting) {
        ++g_allocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting) {
        ++g_allocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using gridora::OmokBoard;
using Clock = std::chrono::steady_clock;

struct Position {
    OmokBoard board;
    int code;     // the side to move
    int freeRow;  // an empty cell near the centre, for placing a stone
    int freeCol;
};

constexpr size_t kCorpusSize = 1200;

// Positions before every computer move of seeded games between levels of all three tiers.
const std::vector<Position>& corpus() {
    static const std::vector<Position> positions = [] {
        std::vector<Position> result;
        result.reserve(kCorpusSize);
        static OmokBoard game;
        for (uint32_t seed = 0; result.size() < kCorpusSize; ++seed) {
            const int levels[3] = {1, 4, 7};
            std::vector<std::array<int, 3>> moves;
            gridora::omokcli::playGame(game, levels[seed % 3], levels[(seed / 3) % 3], seed,
                                       [&](int r, int c, int code) {
                                           moves.push_back({r, c, code});
                                       });
            Position p{};
            gridora::O_init_ready(p.board);
            gridora::O_srand48(static_cast<long>(seed), p.board);
            for (size_t i = 0; i < moves.size() && result.size() < kCorpusSize; ++i) {
                if (i >= gridora::omokcli::kOpeningStones) {
                    p.code = moves[i][2];
                    p.freeRow = moves[i][0];
                    p.freeCol = moves[i][1];
                    result.push_back(p);
                }
                gridora::O_put_stone(moves[i][0], moves[i][1], moves[i][2], p.board);
            }
        }
        return result;
    }();
    return positions;
}

// Noughts-and-crosses positions before every computer move of seeded games.
const std::vector<gridora::GrdEngine>& ticTacToeCorpus() {
    static const std::vector<gridora::GrdEngine> positions = [] {
        std::vector<gridora::GrdEngine> result;
        for (uint32_t seed = 0; result.size() < kCorpusSize; ++seed) {
            gridora::ztutils::srand(seed);
            gridora::GrdEngine e(3, 3, 3);
            for (int code = 1; !e.O_is_end() && e.moveCount() < e.cellCount(); code = 3 - code) {
                result.push_back(e);
                e.O_play_ai(0, 0, code);
            }
        }
        return result;
    }();
    return positions;
}

// Best time per position over all visits, and the median of those over the corpus.
class PerPosition {
public:
    explicit PerPosition(size_t count) : m_best(count, std::numeric_limits<double>::infinity()) {}
    void record(size_t index, double ns) { m_best[index] = std::min(m_best[index], ns); }
    double median() const {
        std::vector<double> seen;
        for (const double ns : m_best) {
            if (ns != std::numeric_limits<double>::infinity()) {
                seen.push_back(ns);
            }
        }
        if (seen.empty()) {
            return 0;
        }
        std::nth_element(seen.begin(), seen.begin() + seen.size() / 2, seen.end());
        return seen[seen.size() / 2];
    }

private:
    std::vector<double> m_best;
};

double g_tier2Median = 0;
double g_floorMedian = 0;

// Runs `timed` on a fresh copy (made by `prepare`) of each corpus position in turn; only `timed`
// is measured and counted.
template <class Corpus, class Prepare, class Timed>
double measure(benchmark::State& state, const Corpus& positions, Prepare&& prepare, Timed&& timed) {
    static_assert(std::is_invocable_v<Timed, size_t>);
    PerPosition best(positions.size());
    size_t index = 0;
    for (auto _ : state) {
        prepare(index);
        g_counting = true;
        const auto start = Clock::now();
        timed(index);
        const auto stop = Clock::now();
        g_counting = false;
        const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
        state.SetIterationTime(ns * 1e-9);
        best.record(index, ns);
        index = (index + 1) % positions.size();
    }
    const double median = best.median();
    state.counters["median_ns"] = median;
    state.counters["positions"] = static_cast<double>(positions.size());
    return median;
}

void BM_OmokMove(benchmark::State& state) {
    const int tier = static_cast<int>(state.range(0));
    // Levels 1, 4 and 7: tiers 0, 1 and 2 in the style that draws defence or attack per move.
    const gridora::OmokAiArgs args = gridora::O_level_args(1 + 3 * tier);
    const auto& positions = corpus();
    static OmokBoard work;
    const double median = measure(
        state, positions, [&](size_t i) { work = positions[i].board; },
        [&](size_t i) {
            benchmark::DoNotOptimize(
                gridora::O_play_ai(args.tier, args.style, positions[i].code, work));
        });
    if (tier == 2) {
        g_tier2Median = median;
    }
}
BENCHMARK(BM_OmokMove)->ArgName("tier")->DenseRange(0, 2)->UseManualTime();

// The floor: every window code recounted from its five cells in one tight pass, a direction at a
// time so that the steps are constants; the least work that looks at the whole board's windows.
template <int DR, int DC>
void recountDirection(const OmokBoard& b, int32_t (&codes)[gridora::kOmokSize][gridora::kOmokSize],
                      int firstRow, int lastRow, int firstCol, int lastCol) {
    for (int r = 0; r < gridora::kOmokSize; ++r) {
        for (int c = 0; c < gridora::kOmokSize; ++c) {
            if (r < firstRow || r > lastRow || c < firstCol || c > lastCol) {
                codes[r][c] = gridora::kOmokMixed;
                continue;
            }
            int ones = 0;
            int twos = 0;
            for (int k = -2; k <= 2; ++k) {
                const int v = b.m_xy[r + k * DR][c + k * DC][0];
                ones += v == 1;
                twos += v == 2;
            }
            codes[r][c] = ones && twos ? gridora::kOmokMixed : twos ? twos + 5 : ones;
        }
    }
}

void BM_WindowRecountFloor(benchmark::State& state) {
    const auto& positions = corpus();
    static int32_t codes[4][gridora::kOmokSize][gridora::kOmokSize];
    constexpr int lo = 2;
    constexpr int hi = gridora::kOmokSize - 3;
    g_floorMedian = measure(
        state, positions, [](size_t) {},
        [&](size_t i) {
            const OmokBoard& b = positions[i].board;
            recountDirection<0, 1>(b, codes[0], 0, gridora::kOmokSize - 1, lo, hi);
            recountDirection<1, 0>(b, codes[1], lo, hi, 0, gridora::kOmokSize - 1);
            recountDirection<-1, 1>(b, codes[2], lo, hi, lo, hi);
            recountDirection<1, 1>(b, codes[3], lo, hi, lo, hi);
            benchmark::DoNotOptimize(codes);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_WindowRecountFloor)->UseManualTime();

void BM_OmokPutStone(benchmark::State& state) {
    const auto& positions = corpus();
    static OmokBoard work;
    measure(
        state, positions, [&](size_t i) { work = positions[i].board; },
        [&](size_t i) {
            gridora::O_put_stone(positions[i].freeRow, positions[i].freeCol, positions[i].code,
                                 work);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_OmokPutStone)->UseManualTime();

void BM_OmokDoubleThreeOverBoard(benchmark::State& state) {
    const auto& positions = corpus();
    measure(
        state, positions, [](size_t) {},
        [&](size_t i) {
            const OmokBoard& b = positions[i].board;
            int forbidden = 0;
            for (int r = 0; r < gridora::kOmokSize; ++r) {
                for (int c = 0; c < gridora::kOmokSize; ++c) {
                    if (b.m_xy[r][c][0] == 0) {
                        forbidden += gridora::O_put_check_33(r, c, 1, b);
                    }
                }
            }
            benchmark::DoNotOptimize(forbidden);
        });
}
BENCHMARK(BM_OmokDoubleThreeOverBoard)->UseManualTime();

void BM_GrdEngineMove(benchmark::State& state) {
    const auto& positions = ticTacToeCorpus();
    static gridora::GrdEngine work(3, 3, 3);
    measure(
        state, positions,
        [&](size_t i) {
            work = positions[i];
            gridora::ztutils::srand(static_cast<uint32_t>(i));
        },
        [&](size_t i) {
            benchmark::DoNotOptimize(work.O_play_ai(0, 0, 1 + positions[i].moveCount() % 2));
        });
}
BENCHMARK(BM_GrdEngineMove)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    corpus();
    ticTacToeCorpus();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_tier2Median > 0 && g_floorMedian > 0) {
        std::printf("tier-2 move / window recount floor: %.2f (median %.0f ns / %.0f ns)\n",
                    g_tier2Median / g_floorMedian, g_tier2Median, g_floorMedian);
    } else {
        std::printf("tier-2 move / window recount floor: not measured (run both benchmarks)\n");
    }
    std::printf("heap allocations in timed calls: %ld\n", g_allocations);
    return 0;
}
