#pragma once

namespace engine2d {

// While it lives, what is written to the process's stderr goes nowhere: the system libraries
// that SDL starts (its audio and video probes, ALSA, PulseAudio, Wayland, Mesa) write their own
// diagnostics there, and a game prints its own messages only. Lines of other threads are lost
// meanwhile too, so it is kept around the calls that chatter and no longer.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;  // the real stderr, -1 when it could not be set aside
};

}  // namespace engine2d
