/*
 * Drains the window queue and merges two reasons to stop, a quit message and a flag that stays set
 * until cleared, into one zero answer.
 */
#include "base/pump_messages.h"

#include "platform/window.h"

namespace {
bool quitAsked = false;  // the main thread's alone
}  // namespace

void requestQuit() { quitAsked = true; }
bool quitRequested() { return quitAsked; }
void clearQuitRequest() { quitAsked = false; }

int pumpMessages() {
    plat::Message msg;
    while (plat::peekMessage(msg)) {
        if (!plat::getMessage(msg)) break;
        if (msg.kind == plat::MSG_QUIT) return 0;
        plat::dispatchMessage(msg);
    }
    return quitAsked ? 0 : 1;
}
