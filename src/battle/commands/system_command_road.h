// The one road of every system command of this machine (speed, pause, chat,
// tribute, routes, saving and the rest), whichever panel, key or feature
// sends it.
#pragma once
#include <cstdint>

// Into the pending slot, or, when a command of another code waits there,
// behind it for a later pass, where the same filter and limit meet it. False
// when it is refused.
bool placeSystemCommand(const uint8_t* command, int32_t length);
