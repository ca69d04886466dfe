#include "engine2d/time/Clock.h"

#include <chrono>

namespace engine2d {

double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine2d
