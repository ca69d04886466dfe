#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "gridora/util/umutex.h"
#include "gridora/util/uthread.h"

using gridora::UMutex;
using gridora::UThread;

namespace {

// A worker like the computer players: owned by its scene, not self-deleting, looping until
// Close clears running.
class LoopingWorker : public UThread {
public:
    LoopingWorker() { setAutoDelete(false); }
    ~LoopingWorker() override { Close(); }

    bool start() {
        setRunning(true);
        started = std::promise<void>();
        return StartThread();
    }
    std::promise<void> started;
    std::atomic<int> runs{0};

protected:
    void _Run() override {
        ++runs;
        started.set_value();
        while (getRunning()) {
            std::this_thread::yield();
        }
    }
};

class SelfDeleting : public UThread {
public:
    explicit SelfDeleting(std::promise<void>& deleted) : deleted_(deleted) {}
    ~SelfDeleting() override { deleted_.set_value(); }

private:
    std::promise<void>& deleted_;
};

}  // namespace

TEST(UThread, CloseStopsTheRunAndTheThreadCanStartAgain) {
    LoopingWorker worker;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(worker.start());
        worker.started.get_future().wait();
        EXPECT_FALSE(worker.StartThread()) << "still started";
        worker.Close();
        EXPECT_FALSE(worker.getRunning());
        EXPECT_EQ(worker.runs.load(), round);
    }
    worker.Close();  // nothing started: does nothing
}

TEST(UThread, AutoDeleteObjectDeletesItselfAfterItsRun) {
    std::promise<void> deleted;
    auto future = deleted.get_future();
    auto* thread = new SelfDeleting(deleted);
    EXPECT_TRUE(thread->getAutoDelete());
    ASSERT_TRUE(thread->StartThread());
    future.wait();
}

TEST(UThread, StaticStartRunsTheFunctionWithItsArgument) {
    std::promise<int> result;
    auto future = result.get_future();
    ASSERT_TRUE(UThread::StartThread(
        [](void* argument) { static_cast<std::promise<int>*>(argument)->set_value(42); }, &result));
    EXPECT_EQ(future.get(), 42);
}

TEST(UMutex, GuardsSharedCounter) {
    UMutex mutex;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            const std::lock_guard lock(mutex);
            ++counter;
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(counter, 20000);
}
