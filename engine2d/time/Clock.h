#pragma once

namespace engine2d {

// The time source of the frame loop, in seconds from an arbitrary start, never going back.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class RealClock : public Clock {
public:
    double now() const override;
};

// Time that moves only when told: tests step frames of any length in no time at all.
class VirtualClock : public Clock {
public:
    double now() const override { return now_; }
    // Negative steps are ignored.
    void advance(double seconds) {
        if (seconds > 0) {
            now_ += seconds;
        }
    }

private:
    double now_ = 0;
};

}  // namespace engine2d
