#include "base/pump_messages.h"

#include "platform/window.h"

int pumpMessages() {
    plat::Message msg;
    while (plat::peekMessage(msg)) {
        if (!plat::getMessage(msg)) break;
        if (msg.kind == plat::MSG_QUIT) return 0;
        plat::dispatchMessage(msg);
    }
    return 1;
}
