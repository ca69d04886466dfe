#include "engine2d/time/Scheduler.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace engine2d {

namespace {

// Frame times are floats; without a little slack a timer could slip a frame on rounding alone.
constexpr double kSlack = 1e-6;

}  // namespace

struct Scheduler::Timer {
    const void* target = nullptr;
    SEL_SCHEDULE selector = nullptr;
    std::string key;
    SchedulerFunc callback;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned int repeat = 0;
    unsigned int timesExecuted = 0;
    bool waitingForDelay = false;
    bool paused = false;
    bool removed = false;

    bool matches(const void* t, SEL_SCHEDULE s, const std::string& k) const {
        return !removed && target == t && (s != nullptr ? selector == s : key == k);
    }
    bool repeatsForever() const { return repeat == REPEAT_FOREVER; }
    // Counts a call; true when the timer has made its last one.
    bool countCall() {
        ++timesExecuted;
        return !repeatsForever() && timesExecuted > repeat;
    }
};

struct Scheduler::Update {
    const void* target = nullptr;
    SchedulerFunc callback;
    int priority = 0;
    bool paused = false;
    bool removed = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(SchedulerFunc callback, const void* target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    addOrUpdateTimer(std::move(callback), target, nullptr, key, interval, repeat, delay, paused);
}

void Scheduler::scheduleSelector(SchedulerFunc callback, SEL_SCHEDULE selector, const Ref* target,
                                 float interval, unsigned int repeat, float delay, bool paused) {
    addOrUpdateTimer(std::move(callback), target, selector, {}, interval, repeat, delay, paused);
}

// A target that already has a timer under this key or selector only gets the new interval, as in
// the classic engines.
void Scheduler::addOrUpdateTimer(SchedulerFunc callback, const void* target, SEL_SCHEDULE selector,
                                 const std::string& key, float interval, unsigned int repeat,
                                 float delay, bool paused) {
    if (Timer* existing = findTimer(target, selector, key)) {
        existing->interval = std::max(0.0f, interval);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->selector = selector;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->waitingForDelay = delay > 0;
    timer->paused = paused;
    timers_.push_back(std::move(timer));
}

Scheduler::Timer* Scheduler::findTimer(const void* target, SEL_SCHEDULE selector,
                                       const std::string& key) {
    for (auto& timer : timers_) {
        if (timer->matches(target, selector, key)) {
            return timer.get();
        }
    }
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const void* target, SEL_SCHEDULE selector,
                                             const std::string& key) const {
    for (const auto& timer : timers_) {
        if (timer->matches(target, selector, key)) {
            return timer.get();
        }
    }
    return nullptr;
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* timer = findTimer(target, nullptr, key)) {
        timer->removed = true;
        compact();
    }
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, const Ref* target) {
    if (Timer* timer = findTimer(target, selector, {})) {
        timer->removed = true;
        compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(target, nullptr, key) != nullptr;
}

bool Scheduler::isSelectorScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(target, selector, {}) != nullptr;
}

void Scheduler::scheduleUpdate(SchedulerFunc callback, const void* target, int priority,
                               bool paused) {
    unscheduleUpdate(target);
    auto update = std::make_unique<Update>();
    update->target = target;
    update->callback = std::move(callback);
    update->priority = priority;
    update->paused = paused;
    const auto at =
        std::upper_bound(updates_.begin(), updates_.end(), priority,
                         [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
    updates_.insert(at, std::move(update));
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& update : updates_) {
        if (!update->removed && update->target == target) {
            update->removed = true;
        }
    }
    compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& timer : timers_) {
        if (timer->target == target) {
            timer->removed = true;
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_) {
        timer->removed = true;
    }
    for (auto& update : updates_) {
        update->removed = true;
    }
    compact();
}

void Scheduler::pauseTarget(const void* target) {
    for (auto& timer : timers_) {
        if (timer->target == target) {
            timer->paused = true;
        }
    }
    for (auto& update : updates_) {
        if (update->target == target) {
            update->paused = true;
        }
    }
}

void Scheduler::resumeTarget(const void* target) {
    for (auto& timer : timers_) {
        if (timer->target == target) {
            timer->paused = false;
        }
    }
    for (auto& update : updates_) {
        if (update->target == target) {
            update->paused = false;
        }
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    for (const auto& timer : timers_) {
        if (!timer->removed && timer->target == target) {
            return timer->paused;
        }
    }
    for (const auto& update : updates_) {
        if (!update->removed && update->target == target) {
            return update->paused;
        }
    }
    return false;
}

void Scheduler::advance(Timer& timer, float dt) {
    timer.elapsed += dt;
    if (timer.waitingForDelay) {
        if (timer.elapsed + kSlack < timer.delay) {
            return;
        }
        const double firstDt = timer.interval > 0 ? timer.delay : timer.elapsed;
        timer.elapsed = timer.interval > 0 ? std::max(0.0, timer.elapsed - timer.delay) : 0.0;
        timer.waitingForDelay = false;
        timer.removed = timer.countCall();
        timer.callback(static_cast<float>(firstDt));
        if (timer.interval <= 0) {
            return;
        }
    } else if (timer.interval <= 0) {
        timer.elapsed = 0;
        timer.removed = timer.countCall();
        timer.callback(dt);
        return;
    }
    // Catch up: one call per whole interval that has passed.
    while (!timer.removed && !timer.paused && timer.elapsed + kSlack >= timer.interval) {
        timer.elapsed = std::max(0.0, timer.elapsed - timer.interval);
        timer.removed = timer.countCall();
        timer.callback(static_cast<float>(timer.interval));
    }
}

void Scheduler::update(float dt) {
    updating_ = true;
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        Update& update = *updates_[i];
        if (!update.removed && !update.paused) {
            update.callback(dt);
        }
    }
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer& timer = *timers_[i];
        if (!timer.removed && !timer.paused) {
            advance(timer, dt);
        }
    }
    updating_ = false;
    compact();
}

double Scheduler::getTimeToNextCall() const {
    for (const auto& update : updates_) {
        if (!update->removed && !update->paused) {
            return 0;
        }
    }
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& timer : timers_) {
        if (timer->removed || timer->paused) {
            continue;
        }
        if (!timer->waitingForDelay && timer->interval <= 0) {
            return 0;
        }
        const double due = timer->waitingForDelay ? timer->delay : timer->interval;
        soonest = std::min(soonest, std::max(0.0, due - timer->elapsed));
    }
    return soonest;
}

void Scheduler::compact() {
    if (updating_) {
        return;
    }
    std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->removed; });
    std::erase_if(updates_, [](const std::unique_ptr<Update>& u) { return u->removed; });
}

void Scheduler::runOnMainThread(std::function<void()> fn) {
    std::function<void()> wakeUp;
    {
        const std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(std::move(fn));
        wakeUp = wakeUp_;
    }
    if (wakeUp) {
        wakeUp();
    }
}

void Scheduler::setWakeUp(std::function<void()> wakeUp) {
    const std::lock_guard<std::mutex> lock(queueMutex_);
    wakeUp_ = std::move(wakeUp);
}

bool Scheduler::hasMainThreadWork() const {
    const std::lock_guard<std::mutex> lock(queueMutex_);
    return !queue_.empty();
}

void Scheduler::drainMainThreadQueue() {
    std::vector<std::function<void()>> batch;
    {
        const std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(queue_);
    }
    for (auto& fn : batch) {
        fn();
    }
}

std::size_t Scheduler::timerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(),
                      [](const std::unique_ptr<Timer>& t) { return !t->removed; }));
}

}  // namespace engine2d
