#include "gridora/play/p3_omok_ai_thread.h"

#include <gtest/gtest.h>

#include <mutex>

#include "gridora/engines/grd_engine.h"
#include "gridora/util/ztutils.h"

namespace gridora {
namespace {

// Each case restores the real thinking pause for the tests after it.
class P3OmokAiThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ztutils::srand(7);
        P3_OmokAiThread::setThinkDelayScale(0);
    }
    void TearDown() override { P3_OmokAiThread::setThinkDelayScale(1); }

    void start(int code) {
        worker.Close();
        worker._init();
        worker.setEngine(&engine);
        worker.setCode(code);
        worker.setResult(false);
        ASSERT_TRUE(worker.StartThread());
    }

    static int stones(const GrdEngine& board) {
        int count = 0;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                count += board.O_get_point(row, column) != 0 ? 1 : 0;
            }
        }
        return count;
    }

    GrdEngine engine{3, 3, 3};
    P3_OmokAiThread worker;
};

TEST_F(P3OmokAiThreadTest, PlaysOneStoneOfItsCodeAndReportsIt) {
    EXPECT_TRUE(worker.isDone()) << "a worker that never ran has nothing pending";
    engine.O_put_stone(1, 1, 1);
    start(2);
    worker.waitUntilDone();
    EXPECT_TRUE(worker.getResult());
    EXPECT_EQ(stones(engine), 2);
    EXPECT_EQ(engine.O_get_point(engine.O_get_lastY(), engine.O_get_lastX()), 2);
    // Restartable: the next move after the first.
    engine.O_put_stone(0, 1, 1);
    start(2);
    worker.waitUntilDone();
    EXPECT_TRUE(worker.getResult());
    EXPECT_EQ(stones(engine), 4);
}

TEST_F(P3OmokAiThreadTest, FullBoardGivesNoStone) {
    constexpr int kDrawn[3][3] = {{1, 2, 1}, {1, 2, 2}, {2, 1, 1}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            engine.O_put_stone(row, column, kDrawn[row][column]);
        }
    }
    start(2);
    worker.waitUntilDone();
    EXPECT_FALSE(worker.getResult());
}

TEST_F(P3OmokAiThreadTest, StopBeforeTheMoveBeginsSkipsIt) {
    // A pause far longer than the test: the worker is still waiting when it is stopped.
    P3_OmokAiThread::setThinkDelayScale(1e9);
    start(1);
    worker._stop();
    worker.waitUntilDone();
    worker.Close();
    EXPECT_FALSE(worker.getResult());
    EXPECT_EQ(stones(engine), 0);
    EXPECT_FALSE(worker.getRunning());
}

TEST_F(P3OmokAiThreadTest, DestructionEndsAWaitingWorker) {
    P3_OmokAiThread::setThinkDelayScale(1e9);
    {
        P3_OmokAiThread waiting;
        waiting._init();
        waiting.setEngine(&engine);
        waiting.setCode(1);
        ASSERT_TRUE(waiting.StartThread());
    }
    EXPECT_EQ(stones(engine), 0);
}

}  // namespace
}  // namespace gridora
