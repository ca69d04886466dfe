#include "gridora/play/computer_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gridora/engines/computer_player.h"
#include "gridora/engines/omok_computer.h"
#include "gridora/play/omok_ai_thread.h"
#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/util/ztutils.h"

namespace gridora {
namespace {

// A player that answers as told and, when gated, holds its move until the test opens the gate.
class FakePlayer : public ComputerPlayer {
public:
    bool playMove(int32_t code) override {
        std::unique_lock<std::mutex> lock(mutex_);
        lastCode_ = code;
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !gated_; });
        ++moves_;
        return answer_;
    }

    void setAnswer(bool answer) { answer_ = answer; }
    void closeGate() {
        const std::lock_guard<std::mutex> lock(mutex_);
        gated_ = true;
    }
    void openGate() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            gated_ = false;
        }
        changed_.notify_all();
    }
    void waitUntilEntered() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    int moves() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return moves_;
    }
    int32_t lastCode() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return lastCode_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool gated_ = false;
    bool entered_ = false;
    bool answer_ = true;
    int moves_ = 0;
    int32_t lastCode_ = 0;
};

struct WorkerKind {
    std::string name;
    std::function<std::unique_ptr<ComputerWorker>()> make;
    float deadline;
};

void PrintTo(const WorkerKind& kind, std::ostream* out) {
    *out << kind.name;
}

// Both scenes' workers behave alike; only their pause and deadline differ.
class ComputerWorkerTest : public testing::TestWithParam<WorkerKind> {
protected:
    void SetUp() override {
        ztutils::srand(7);
        ComputerWorker::setThinkDelayScale(0);
        worker = GetParam().make();
        worker->setPlayer(&player);
    }
    void TearDown() override {
        worker.reset();
        ComputerWorker::setThinkDelayScale(1);
    }

    // What the scene does to start a move.
    void start(int32_t code) {
        worker->Close();
        worker->_init();
        worker->setCode(code);
        worker->setResult(false);
        worker->setHandled(false);
        ASSERT_TRUE(worker->StartThread());
    }

    FakePlayer player;
    std::unique_ptr<ComputerWorker> worker;
};

TEST_P(ComputerWorkerTest, PlaysOneMoveOfItsCodeAndReportsIt) {
    EXPECT_TRUE(worker->isDone()) << "a worker that never ran has nothing pending";
    EXPECT_EQ(worker->deadline(), GetParam().deadline);
    worker->_init();
    EXPECT_FALSE(worker->isDone()) << "the poll waits from the start on";
    worker->_stop();
    start(2);
    worker->waitUntilDone();
    EXPECT_TRUE(worker->getResult());
    EXPECT_FALSE(worker->isNoMove());
    EXPECT_EQ(player.lastCode(), 2);
    start(1);
    worker->waitUntilDone();
    EXPECT_EQ(player.moves(), 2) << "restartable";
    EXPECT_EQ(player.lastCode(), 1);
}

TEST_P(ComputerWorkerTest, APlayerWithoutRoomIsANoMoveUntilTheNextStart) {
    player.setAnswer(false);
    start(1);
    worker->waitUntilDone();
    EXPECT_FALSE(worker->getResult());
    EXPECT_TRUE(worker->isNoMove());
    worker->Close();
    worker->_init();
    EXPECT_FALSE(worker->isNoMove());
}

// The deadline's stop, before the move began: nothing is played, and it is not a no-move.
TEST_P(ComputerWorkerTest, StopBeforeTheMoveBeganPlaysNothing) {
    ComputerWorker::setThinkDelayScale(1e9);
    start(1);
    worker->_stop();
    worker->waitUntilDone();
    worker->Close();
    EXPECT_EQ(player.moves(), 0);
    EXPECT_FALSE(worker->getResult());
    EXPECT_FALSE(worker->isNoMove());
    EXPECT_FALSE(worker->getRunning());
}

// The deadline's stop, while the move is under way: it waits, and the stone counts.
TEST_P(ComputerWorkerTest, StopDuringTheMoveWaitsForIt) {
    player.closeGate();
    start(2);
    player.waitUntilEntered();
    std::atomic<bool> stopping{false};
    std::thread opener([&] {
        while (!stopping.load()) {
            std::this_thread::yield();
        }
        player.openGate();
    });
    stopping.store(true);
    worker->_stop();
    EXPECT_EQ(player.moves(), 1) << "the stop returned before the move had ended";
    opener.join();
    EXPECT_TRUE(worker->isDone());
    EXPECT_TRUE(worker->getResult());
}

TEST_P(ComputerWorkerTest, DestructionEndsAWaitingWorker) {
    ComputerWorker::setThinkDelayScale(1e9);
    start(1);
    worker.reset();
    EXPECT_EQ(player.moves(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothBoards, ComputerWorkerTest,
    testing::Values(
        WorkerKind{"NoughtsAndCrosses", [] { return std::make_unique<P3_OmokAiThread>(); }, 15.0F},
        WorkerKind{"FiveInARow", [] { return std::make_unique<OmokAiThread>(); }, 40.0F}),
    [](const testing::TestParamInfo<WorkerKind>& info) { return info.param.name; });

// The five-in-a-row worker over the real computer player on a board of its own.
TEST(OmokAiThreadTest, PlaysTheLevelsMoveAndReportsAFullBoard) {
    ComputerWorker::setThinkDelayScale(0);
    OmokBoard board{};
    O_init_ready(board);
    O_put_stone(7, 7, 1, board);
    OmokComputerPlayer player(board);
    player.setLevel(5);
    OmokAiThread worker;
    worker.setPlayer(&player);
    worker._init();
    worker.setCode(2);
    ASSERT_TRUE(worker.StartThread());
    worker.waitUntilDone();
    EXPECT_TRUE(worker.getResult());
    EXPECT_EQ(O_get_point(O_get_lastY(board), O_get_lastX(board), board), 2);

    for (int row = 0; row < kOmokSize; ++row) {
        for (int column = 0; column < kOmokSize; ++column) {
            // Codes in pairs along every line: the board fills up without a five.
            O_put_stone(row, column, 1 + (column + row / 2) % 2, board);
        }
    }
    ASSERT_FALSE(O_is_end(board));
    worker.Close();
    worker._init();
    worker.setCode(1);
    ASSERT_TRUE(worker.StartThread());
    worker.waitUntilDone();
    EXPECT_FALSE(worker.getResult());
    EXPECT_TRUE(worker.isNoMove());
    EXPECT_TRUE(O_is_end(board));
    ComputerWorker::setThinkDelayScale(1);
}

}  // namespace
}  // namespace gridora
