#include <benchmark/benchmark.h>

#include "engine2d/platform/UserDefault.h"
#include "engine2d/testing/TempFolder.h"

namespace {

// One committed setter: a transaction made durable in the write-ahead log.
void BM_UserDefaultSetInteger(benchmark::State& state) {
    const engine2d::testing::TempFolder dir;
    engine2d::UserDefault store(dir.withSlash() + "settings.sqlite");
    int i = 0;
    for (auto _ : state) {
        store.setIntegerForKey("plcnt", ++i);
    }
}
BENCHMARK(BM_UserDefaultSetInteger)->Unit(benchmark::kMicrosecond);

void BM_UserDefaultGetInteger(benchmark::State& state) {
    const engine2d::testing::TempFolder dir;
    engine2d::UserDefault store(dir.withSlash() + "settings.sqlite");
    store.setIntegerForKey("plcnt", 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getIntegerForKey("plcnt"));
    }
}
BENCHMARK(BM_UserDefaultGetInteger)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
