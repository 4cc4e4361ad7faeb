/*
 * Posts messages to a window and compares the kinds its procedure records with what each
 * pumpMessages() pass returns: 1 once the queue runs empty, 0 when a quit message ends the pass.
 * The record is shared at file scope, so it is cleared before each batch that is compared.
 */
#include "base/pump_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window.h"

namespace {

std::vector<uint32_t> dispatched;

intptr_t recordingProc(const plat::Message& msg) {
    dispatched.push_back(msg.kind);
    // This is what makes the pass after MSG_CLOSE return 0: destroying the window only ends the
    // pump through this quit message.
    if (msg.kind == plat::MSG_DESTROY) plat::postQuitMessage(0);
    return plat::defaultWindowProc(msg);
}

}  // namespace

TEST(PumpMessages, DispatchesInOrderUntilTheQueueIsEmptyOrQuitArrives) {
    ASSERT_TRUE(plat::initVideo());
    ASSERT_TRUE(plat::createWindow("pump", recordingProc));
    EXPECT_EQ(pumpMessages(), 1);  // whatever the window's creation queued
    dispatched.clear();

    plat::postMessage({plat::MSG_USER + 1, 0, 0});
    plat::postMessage({plat::MSG_USER + 2, 0, 0});
    EXPECT_EQ(pumpMessages(), 1) << "an empty queue ends the pass";
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{plat::MSG_USER + 1, plat::MSG_USER + 2}));

    // Closing destroys the window, whose procedure posts the quit message.
    dispatched.clear();
    plat::postMessage({plat::MSG_CLOSE, 0, 0});
    EXPECT_EQ(pumpMessages(), 0);
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{plat::MSG_CLOSE, plat::MSG_DESTROY}));
    EXPECT_FALSE(plat::windowExists());
    EXPECT_EQ(pumpMessages(), 1) << "the quit message was taken";
}
