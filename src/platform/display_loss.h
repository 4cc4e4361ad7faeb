// The end of the game when its display goes away for good (the X server
// stops, its connection breaks): the reason and exit code 1, never the X
// library's own exit, whose static destructors run under a live battle.
#pragma once

namespace plat {

// Told once what was lost; it must not return (the game's fatal error road).
// Without one the loss goes to stderr and the process exits with code 1.
using DisplayLostHandler = void (*)(const char* what);
void setDisplayLostHandler(DisplayLostHandler handler);
// Watches the X connection when SDL drives an X display (initVideo calls it).
void watchDisplayConnection();
// What a lost display ends in; the watch and the tests' simulation call it.
[[noreturn]] void displayLost(const char* what);

}  // namespace plat
