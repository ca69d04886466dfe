#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "engine2d/base/Ref.h"
#include "engine2d/base/RefPtr.h"

namespace engine2d {

using SEL_SCHEDULE = void (Ref::*)(float);
using SchedulerFunc = std::function<void(float)>;

// Main-thread timers, keyed by target and callback (a member function or a text key), paused and
// resumed per target.
//
// Each update runs the per-frame updates in ascending priority, then the timers in the order they
// were scheduled.
//
// Long frames: a repeating timer fires as many times in one update as its interval fits into the
// time that has passed, each call receiving the interval as its dt, and keeps the rest for the
// next frame (timers of interval 0 fire once per frame with the frame's dt). The dts a timer sees
// therefore add up to the real elapsed time, so clocks built on timers stay exact however irregular
// the frames are; a callback that unschedules its timer stops the remaining catch-up calls. Timers
// and updates added during an update first run in the next.
class Scheduler {
public:
    static constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Fires after `delay`, then every `interval` (every frame when 0), `repeat` more times
    // (REPEAT_FOREVER: until unscheduled). Scheduling a key the target already has changes the
    // interval of the existing timer and keeps its progress.
    void schedule(SchedulerFunc callback, const void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(SchedulerFunc callback, const void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    template <class T>
    void schedule(void (T::*selector)(float), T* target, float interval, unsigned int repeat,
                  float delay, bool paused) {
        // Called through the class's own member pointer; the Ref form is only the key. The target
        // stays alive while its callback runs, even if the callback drops its last owner.
        scheduleSelector(
            [target, selector](float dt) {
                const RefPtr<T> keep(target);
                (target->*selector)(dt);
            },
            static_cast<SEL_SCHEDULE>(selector), static_cast<Ref*>(target), interval, repeat, delay,
            paused);
    }

    void unschedule(const std::string& key, const void* target);
    template <class T>
    void unschedule(void (T::*selector)(float), T* target) {
        unscheduleSelector(static_cast<SEL_SCHEDULE>(selector), static_cast<Ref*>(target));
    }
    bool isScheduled(const std::string& key, const void* target) const;
    template <class T>
    bool isScheduled(void (T::*selector)(float), T* target) const {
        return isSelectorScheduled(static_cast<SEL_SCHEDULE>(selector), static_cast<Ref*>(target));
    }

    // A callback every frame with the frame's dt. One per target; scheduling again replaces it.
    void scheduleUpdate(SchedulerFunc callback, const void* target, int priority, bool paused);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate([target](float dt) { target->update(dt); }, targetKey(target), priority,
                       paused);
    }
    void unscheduleUpdate(const void* target);

    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs the updates, then the timers, for a frame of `dt` seconds.
    void update(float dt);
    // Seconds until the next call is due, counted in the dts of coming updates: 0 while a
    // per-frame update or timer runs, infinity while nothing but paused callbacks is scheduled.
    double getTimeToNextCall() const;

    // Any thread: `fn` runs on the main thread in the next drainMainThreadQueue, in call order;
    // then the wake-up, if one is set, is called on this thread.
    void runOnMainThread(std::function<void()> fn);
    void setWakeUp(std::function<void()> wakeUp);
    // Main thread: runs what other threads queued so far. Work queued while it runs waits for the
    // next drain.
    void drainMainThreadQueue();
    bool hasMainThreadWork() const;

    std::size_t timerCount() const;

    // The identity of a target: Ref-derived objects are keyed by their Ref part, so a pointer to
    // any of their bases finds the same timers.
    template <class T>
    static const void* targetKey(T* target) {
        if constexpr (std::is_base_of_v<Ref, T>) {
            return static_cast<const Ref*>(target);
        } else {
            return target;
        }
    }

private:
    struct Timer;
    struct Update;

    void scheduleSelector(SchedulerFunc callback, SEL_SCHEDULE selector, const Ref* target,
                          float interval, unsigned int repeat, float delay, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, const Ref* target);
    bool isSelectorScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    void addOrUpdateTimer(SchedulerFunc callback, const void* target, SEL_SCHEDULE selector,
                          const std::string& key, float interval, unsigned int repeat, float delay,
                          bool paused);
    Timer* findTimer(const void* target, SEL_SCHEDULE selector, const std::string& key);
    const Timer* findTimer(const void* target, SEL_SCHEDULE selector, const std::string& key) const;
    static void advance(Timer& timer, float dt);
    void compact();

    // Held by pointer so that a running callback stays put while others are added.
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> updates_;
    bool updating_ = false;

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::function<void()> wakeUp_;
};

}  // namespace engine2d
