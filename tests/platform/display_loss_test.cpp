// A lost display ends the process with code 1 and the reason, through the
// game's handler once, even when that handler meets the loss again.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/display_loss.h"

namespace {

int handlerRuns = 0;
void reenteringHandler(const char* what) {
    std::fprintf(stderr, "handler %d: %s\n", ++handlerRuns, what);
    plat::displayLost("again");  // the fatal road touched the dead display
}

TEST(DisplayLoss, EndsWithCodeOneAndTheReason) {
    EXPECT_EXIT(
        {
            plat::setDisplayLostHandler(nullptr);
            plat::displayLost("the X display :9");
        },
        testing::ExitedWithCode(1), "The display was lost: the X display :9");
    EXPECT_EXIT(
        {
            plat::setDisplayLostHandler(reenteringHandler);
            plat::displayLost("the X display :9");
        },
        testing::ExitedWithCode(1), "handler 1: the X display :9\nThe display was lost: again");
}

}  // namespace
