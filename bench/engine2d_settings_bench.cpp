#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine2d/platform/UserDefault.h"

namespace {

// One committed setter: a transaction made durable in the write-ahead log.
void BM_UserDefaultSetInteger(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "e2d-bench-XXXXXX").string();
    std::string dir = ::mkdtemp(pattern.data());
    {
        engine2d::UserDefault store(dir + "/settings.sqlite");
        int i = 0;
        for (auto _ : state) {
            store.setIntegerForKey("plcnt", ++i);
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_UserDefaultSetInteger)->Unit(benchmark::kMicrosecond);

void BM_UserDefaultGetInteger(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "e2d-bench-XXXXXX").string();
    std::string dir = ::mkdtemp(pattern.data());
    {
        engine2d::UserDefault store(dir + "/settings.sqlite");
        store.setIntegerForKey("plcnt", 3);
        for (auto _ : state) {
            benchmark::DoNotOptimize(store.getIntegerForKey("plcnt"));
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_UserDefaultGetInteger)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
