#include "gridora/util/ztutils.h"

#include <ctime>

namespace gridora::ztutils {

namespace {
uint32_t g_s = 0;
uint32_t g_t = 0x49616E42u;
}  // namespace

void srand(uint32_t seed) {
    g_s = seed;
    g_t = seed ^ 0x49616E42u;
}

void srand() {
    srand(static_cast<uint32_t>(std::time(nullptr)));
}

uint32_t rand() {
    const uint32_t r = (g_s >> 2) + (g_s << 2) + g_t;
    g_s = r;
    g_t = r + g_t;
    return r;
}

}  // namespace gridora::ztutils
