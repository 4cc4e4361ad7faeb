// Every test program runs headless: SDL's dummy video and audio drivers, no
// window on screen, no sound card, and message boxes on stderr. An empty hook
// that would change a result fails the test that reached it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::failOnEmptyHooks();
    return RUN_ALL_TESTS();
}
