#pragma once

#include <cstdint>

namespace gridora::ztutils {

// The game's own pseudo-random generator: two process-wide words, no lock. Every srand restarts
// the sequence; callers must not draw from two threads at once.
void srand(uint32_t seed);
// Seeds from the current time in seconds.
void srand();
uint32_t rand();

}  // namespace gridora::ztutils
