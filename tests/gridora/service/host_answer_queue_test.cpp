#include "gridora/service/host_answer_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace gridora::service {
namespace {

std::vector<std::string> drain(HostAnswerQueue& queue) {
    std::vector<std::string> seen;
    while (queue.pumpOne([&](const std::string& text) { seen.push_back(text); })) {
    }
    return seen;
}

TEST(HostAnswerQueueTest, OneAnswerPerPumpInArrivalOrder) {
    HostAnswerQueue queue;
    EXPECT_FALSE(queue.pumpOne([](const std::string&) { FAIL(); }));
    for (const char* text : {"a", "b", "c"}) {
        queue.push(text);
    }
    std::vector<std::string> seen;
    auto record = [&](const std::string& text) { seen.push_back(text); };
    ASSERT_TRUE(queue.pumpOne(record));
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
    EXPECT_EQ(queue.size(), 2U);
    ASSERT_TRUE(queue.pumpOne(record));
    ASSERT_TRUE(queue.pumpOne(record));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(queue.empty());
}

TEST(HostAnswerQueueTest, IdenticalWaitingAnswersAreDispatchedOnce) {
    const struct {
        std::vector<std::string> pushed;
        std::vector<std::string> dispatched;
    } cases[] = {
        {{"m", "m", "m"}, {"m"}},
        {{"m", "n", "m", "m", "o"}, {"m", "n", "o"}},
        {{"m", "n", "n", "m"}, {"m", "n"}},
        {{"x", "y", "z"}, {"x", "y", "z"}},
    };
    for (const auto& c : cases) {
        HostAnswerQueue queue;
        for (const std::string& text : c.pushed) {
            queue.push(text);
        }
        EXPECT_EQ(queue.size(), c.pushed.size());
        EXPECT_EQ(drain(queue), c.dispatched);
        EXPECT_EQ(queue.size(), 0U);
    }
}

TEST(HostAnswerQueueTest, CopiesPushedDuringDispatchAreDroppedLaterOnesKept) {
    HostAnswerQueue queue;
    queue.push("m");
    queue.push("n");
    ASSERT_TRUE(queue.pumpOne([&](const std::string&) {
        queue.push("m");  // arrives while "m" is being handled: the same answer
        queue.push("o");
    }));
    EXPECT_EQ(queue.size(), 2U);
    queue.push("m");  // arrives after: a new answer
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"n", "o", "m"}));
}

TEST(HostAnswerQueueTest, ClearDuringDispatchIsSafe) {
    HostAnswerQueue queue;
    queue.push("m");
    queue.push("m");
    queue.push("n");
    ASSERT_TRUE(queue.pumpOne([&](const std::string&) { queue.clear(); }));
    EXPECT_TRUE(queue.empty());
    queue.push("m");
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"m"}));
}

// Four host threads push while the engine's thread pumps; runs under ThreadSanitizer in the
// tsan preset.
constexpr int kThreads = 4;
constexpr int kPerThread = 100000;

std::string answerText(int thread, int index) {
    return R"({"command":"onmessage","ret_msg":")" + std::to_string(thread) + ":" +
           std::to_string(index) + "\"}";
}

// Thread and index back from answerText.
std::pair<int, int> decode(const std::string& text) {
    const std::size_t start = text.find("ret_msg\":\"") + 10;
    const std::size_t colon = text.find(':', start);
    return {std::stoi(text.substr(start, colon - start)), std::stoi(text.substr(colon + 1))};
}

TEST(HostAnswerQueueStress, DistinctAnswersEachOnceInPerThreadOrder) {
    HostAnswerQueue queue;
    std::atomic<bool> pushing{true};
    std::vector<int> next(kThreads, 0);
    long dispatched = 0;
    bool ordered = true;
    auto check = [&](const std::string& text) {
        const auto [thread, index] = decode(text);
        ordered = ordered && index == next[thread];
        next[thread] = index + 1;
        ++dispatched;
    };
    std::thread engine([&] {
        while (pushing || !queue.empty()) {
            queue.pumpOne(check);
        }
    });
    std::vector<std::thread> hosts;
    hosts.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([&queue, t] {
            for (int i = 0; i < kPerThread; ++i) {
                queue.push(answerText(t, i));
            }
        });
    }
    for (std::thread& host : hosts) {
        host.join();
    }
    pushing = false;
    engine.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(dispatched, long{kThreads} * kPerThread);
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

// Runs of 1 to 4 copies of each answer. The pump may catch a run while its copies are still
// arriving, so with the pump running a run is dispatched at least once and at most once per copy;
// a run that waits complete before the pump comes is dispatched exactly once.
int runLength(int index) {
    return 1 + index % 4;
}
constexpr int kRuns = 25000;

void pushRuns(HostAnswerQueue& queue) {
    std::vector<std::thread> hosts;
    hosts.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([&queue, t] {
            for (int i = 0; i < kRuns; ++i) {
                for (int copy = 0; copy < runLength(i); ++copy) {
                    queue.push(answerText(t, i));
                }
            }
        });
    }
    for (std::thread& host : hosts) {
        host.join();
    }
}

TEST(HostAnswerQueueStress, RunsThatWaitTogetherAreDispatchedOnce) {
    HostAnswerQueue queue;
    pushRuns(queue);  // the pump is held meanwhile
    std::vector<int> next(kThreads, 0);
    bool exact = true;
    long dispatched = 0;
    while (queue.pumpOne([&](const std::string& text) {
        const auto [thread, index] = decode(text);
        exact = exact && index == next[thread];
        next[thread] = index + 1;
        ++dispatched;
    })) {
    }
    EXPECT_TRUE(exact);
    EXPECT_EQ(dispatched, long{kThreads} * kRuns);
}

TEST(HostAnswerQueueStress, RunsArrivingDuringPumpingKeepOrderAndBounds) {
    HostAnswerQueue queue;
    std::atomic<bool> pushing{true};
    std::vector<int> last(kThreads, -1);
    std::vector<int> copiesOfLast(kThreads, 0);
    bool ordered = true;
    std::thread engine([&] {
        while (pushing || !queue.empty()) {
            queue.pumpOne([&](const std::string& text) {
                const auto [thread, index] = decode(text);
                if (index == last[thread]) {
                    ++copiesOfLast[thread];
                    ordered = ordered && copiesOfLast[thread] <= runLength(index);
                } else {
                    ordered = ordered && index == last[thread] + 1;
                    last[thread] = index;
                    copiesOfLast[thread] = 1;
                }
            });
        }
    });
    pushRuns(queue);
    pushing = false;
    engine.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, std::vector<int>(kThreads, kRuns - 1));
}

}  // namespace
}  // namespace gridora::service
