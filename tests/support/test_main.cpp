#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Test programs never open a real window or sound device, also when run by hand outside CTest:
// SDL's dummy drivers, unless the caller chose others.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
