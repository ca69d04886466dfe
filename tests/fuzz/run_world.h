#pragma once
// The test world of a whole fuzzing run. It is never destroyed: the engine's per-thread
// autorelease pool is gone before static objects would be, so only its folder is removed at exit.

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "gridora/testing/test_world.h"

namespace fuzzing {

// Made once per run: a fuzzer keeps the pointer in a static of its own.
inline gridora::testing::TestWorld* runWorld(gridora::testing::TestWorld::Options options) {
    static gridora::testing::TestWorld* made = nullptr;
    made = new gridora::testing::TestWorld(std::move(options));
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made->root(), ignored);
    });
    return made;
}

}  // namespace fuzzing
