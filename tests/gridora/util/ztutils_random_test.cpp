#include <gtest/gtest.h>

#include "gridora/util/ztutils.h"

namespace zt = gridora::ztutils;

TEST(ZtutilsRandom, SequenceAfterSeedZero) {
    zt::srand(0);
    EXPECT_EQ(zt::rand(), 1231121986u);
    EXPECT_EQ(zt::rand(), 3399545116u);
    EXPECT_EQ(zt::rand(), 3129986647u);
}

TEST(ZtutilsRandom, ReseedingRestartsTheSequence) {
    zt::srand(12345);
    const uint32_t first = zt::rand();
    zt::rand();
    zt::srand(12345);
    EXPECT_EQ(zt::rand(), first);
}
