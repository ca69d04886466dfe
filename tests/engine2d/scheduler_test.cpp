#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine2d/time/Scheduler.h"

namespace {

using engine2d::Ref;
using engine2d::Scheduler;

constexpr float kFrame = 1.0f / 60.0f;

// A target with selector callbacks that count their calls and the dt they saw.
class Target : public Ref {
public:
    void tick(float dt) {
        ++ticks;
        seen += dt;
    }
    void once(float /*dt*/) { ++onceCalls; }
    void stopAfterTwo(float /*dt*/) {
        if (++ticks == 2) {
            scheduler->unschedule(&Target::stopAfterTwo, this);
        }
    }
    void update(float dt) { updates.push_back(dt); }

    Scheduler* scheduler = nullptr;
    int ticks = 0;
    int onceCalls = 0;
    double seen = 0;
    std::vector<float> updates;
};

void runFrames(Scheduler& s, int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) {
        s.update(dt);
    }
}

TEST(SchedulerTimers, RepeatingTimerFiresOncePerIntervalAtFrameRate) {
    struct Case {
        float interval;
        int frames;
        int expected;
    };
    for (const Case c : {Case{0.1f, 60, 10}, Case{0.02f, 60, 50}, Case{0.0f, 60, 60},
                         Case{1.0f / 60, 120, 120}, Case{1.8f, 108, 1}}) {
        Scheduler s;
        Target t;
        s.schedule(&Target::tick, &t, c.interval, Scheduler::REPEAT_FOREVER, 0, false);
        runFrames(s, c.frames);
        EXPECT_EQ(t.ticks, c.expected) << "interval " << c.interval;
    }
}

TEST(SchedulerTimers, OneLongFrameCatchesUpAndTheDtsAddUpToTheElapsedTime) {
    Scheduler s;
    Target t;
    s.schedule(&Target::tick, &t, 0.1f, Scheduler::REPEAT_FOREVER, 0, false);
    s.update(1.05f);
    EXPECT_EQ(t.ticks, 10);
    EXPECT_NEAR(t.seen, 1.0, 1e-5);
    s.update(0.05f);  // the 0.05 s kept from the long frame completes the eleventh interval
    EXPECT_EQ(t.ticks, 11);
}

TEST(SchedulerTimers, CallCountsDoNotDependOnHowTimeIsCutIntoFrames) {
    const std::vector<std::vector<float>> patterns = {
        std::vector<float>(600, kFrame), {0.05f, 3.0f, 0.001f, 6.949f}, {10.0f}};
    for (const auto& frames : patterns) {
        Scheduler s;
        Target poll, once, limited;
        s.schedule(&Target::tick, &poll, 0.1f, Scheduler::REPEAT_FOREVER, 0, false);
        s.schedule(&Target::once, &once, 0, 0, 1.8f, false);
        s.schedule(&Target::tick, &limited, 0.5f, 4, 1.0f, false);
        for (const float dt : frames) {
            s.update(dt);
        }
        EXPECT_EQ(poll.ticks, 100) << frames.size() << " frames";
        EXPECT_NEAR(poll.seen, 10.0, 1e-4);
        EXPECT_EQ(once.onceCalls, 1);
        EXPECT_EQ(limited.ticks, 5);
    }
}

TEST(SchedulerTimers, UnschedulingInsideTheCallbackStopsTheCatchUp) {
    Scheduler s;
    Target t;
    t.scheduler = &s;
    s.schedule(&Target::stopAfterTwo, &t, 0.1f, Scheduler::REPEAT_FOREVER, 0, false);
    s.update(2.0f);
    EXPECT_EQ(t.ticks, 2);
    EXPECT_FALSE(s.isScheduled(&Target::stopAfterTwo, &t));
    s.update(2.0f);
    EXPECT_EQ(t.ticks, 2);
}

TEST(SchedulerTimers, OneShotFiresOnceAfterItsDelayEvenInALongFrame) {
    Scheduler s;
    Target t;
    s.schedule(&Target::once, &t, 0, 0, 1.8f, false);
    runFrames(s, 107);
    EXPECT_EQ(t.onceCalls, 0);
    runFrames(s, 1);
    EXPECT_EQ(t.onceCalls, 1);
    EXPECT_FALSE(s.isScheduled(&Target::once, &t));
    Scheduler late;
    late.schedule(&Target::once, &t, 0, 0, 0.01f, false);
    late.update(5.0f);
    EXPECT_EQ(t.onceCalls, 2);
}

TEST(SchedulerTimers, RepeatCountGivesThatManyCallsAfterTheFirst) {
    Scheduler s;
    Target t;
    s.schedule(&Target::tick, &t, 0.5f, 3, 0.25f, false);
    s.update(10.0f);
    EXPECT_EQ(t.ticks, 4);
    EXPECT_EQ(s.timerCount(), 0u);
}

TEST(SchedulerTimers, ACallbackMayRescheduleItsOwnKeyAndTheNewTimerStartsNextFrame) {
    Scheduler s;
    Target t;
    int calls = 0;
    std::function<void(float)> again = [&](float) {
        ++calls;
        s.schedule(again, &t, 0, 0, 0.0f, false, "again");
    };
    s.schedule(again, &t, 0, 0, 0.0f, false, "again");
    runFrames(s, 3);
    EXPECT_EQ(calls, 3) << "one call per frame, not an endless loop inside one";
}

TEST(SchedulerTimers, SchedulingAnExistingKeyOnlyChangesTheInterval) {
    Scheduler s;
    Target t;
    s.schedule(&Target::tick, &t, 1.0f, Scheduler::REPEAT_FOREVER, 0, false);
    s.update(0.5f);
    s.schedule(&Target::tick, &t, 0.25f, Scheduler::REPEAT_FOREVER, 0, false);
    EXPECT_EQ(s.timerCount(), 1u);
    s.update(0.0f);
    EXPECT_EQ(t.ticks, 2) << "0.5 s already elapsed holds two of the new 0.25 s intervals";
}

TEST(SchedulerTimers, TextKeysAndSelectorsOfOneTargetAreIndependent) {
    Scheduler s;
    Target a, b;
    int keyed = 0;
    s.schedule([&](float) { ++keyed; }, &a, 0.1f, false, "k");
    s.schedule([&](float) { ++keyed; }, &b, 0.1f, false, "k");
    s.schedule(&Target::tick, &a, 0.1f, Scheduler::REPEAT_FOREVER, 0, false);
    s.unschedule("k", &a);
    s.update(0.1f);
    EXPECT_EQ(keyed, 1);
    EXPECT_EQ(a.ticks, 1);
}

TEST(SchedulerPause, APausedTargetKeepsItsProgressAndOthersRunOn) {
    Scheduler s;
    Target a, b;
    s.schedule(&Target::tick, &a, 0.1f, Scheduler::REPEAT_FOREVER, 0, false);
    s.schedule(&Target::tick, &b, 0.1f, Scheduler::REPEAT_FOREVER, 0, false);
    s.scheduleUpdate(&a, 0, false);
    s.update(0.05f);
    s.pauseTarget(&a);
    EXPECT_TRUE(s.isTargetPaused(&a));
    s.update(10.0f);
    EXPECT_EQ(a.ticks, 0);
    EXPECT_EQ(a.updates.size(), 1u);
    EXPECT_EQ(b.ticks, 100);
    s.resumeTarget(&a);
    s.update(0.05f);
    EXPECT_EQ(a.ticks, 1) << "the 0.05 s before the pause still counts";
}

TEST(SchedulerPause, PausingFromInsideACatchUpStopsIt) {
    Scheduler s;
    Target t;
    int calls = 0;
    s.schedule(
        [&](float) {
            if (++calls == 3) {
                s.pauseTarget(&t);
            }
        },
        &t, 0.1f, false, "p");
    s.update(1.0f);
    EXPECT_EQ(calls, 3);
}

TEST(SchedulerUpdates, RunInPriorityOrderBeforeTimersWithTheFrameDt) {
    Scheduler s;
    std::vector<std::string> order;
    int x = 0, y = 0, z = 0;
    s.schedule([&](float) { order.emplace_back("timer"); }, &x, 0, false, "t");
    s.scheduleUpdate([&](float) { order.emplace_back("late"); }, &x, 5, false);
    s.scheduleUpdate([&](float) { order.emplace_back("early"); }, &y, -5, false);
    s.scheduleUpdate([&](float) { order.emplace_back("normal"); }, &z, 0, false);
    s.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "normal", "late", "timer"}));
}

TEST(SchedulerUpdates, UnschedulingAnotherTargetMidFrameSkipsIt) {
    Scheduler s;
    int a = 0, b = 0;
    int bCalls = 0;
    s.scheduleUpdate([&](float) { s.unscheduleAllForTarget(&b); }, &a, 0, false);
    s.scheduleUpdate([&](float) { ++bCalls; }, &b, 1, false);
    s.schedule([&](float) { ++bCalls; }, &b, 0, false, "t");
    s.update(kFrame);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(s.timerCount(), 0u);
}

TEST(SchedulerQueue, WorkFromOtherThreadsRunsOnDrainInOrderPerThread) {
    Scheduler s;
    std::vector<int> seen;
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&s, &seen, t] {
            for (int i = 0; i < 100; ++i) {
                s.runOnMainThread([&seen, t, i] { seen.push_back(t * 1000 + i); });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(seen.empty());
    s.drainMainThreadQueue();
    ASSERT_EQ(seen.size(), 400u);
    std::vector<int> last(4, -1);
    for (int v : seen) {
        EXPECT_GT(v % 1000, last[static_cast<std::size_t>(v / 1000)]);
        last[static_cast<std::size_t>(v / 1000)] = v % 1000;
    }
}

TEST(SchedulerQueue, WorkQueuedWhileDrainingWaitsForTheNextDrain) {
    Scheduler s;
    int calls = 0;
    s.runOnMainThread([&] {
        ++calls;
        s.runOnMainThread([&] { ++calls; });
    });
    s.drainMainThreadQueue();
    EXPECT_EQ(calls, 1);
    s.drainMainThreadQueue();
    EXPECT_EQ(calls, 2);
}

}  // namespace
