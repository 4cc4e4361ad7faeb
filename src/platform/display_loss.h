// The end of the game when its display goes away for good (the X server
// stops, its connection breaks): the reason and exit code 1, never the X
// library's own exit, whose static destructors run under a live battle.
#pragma once

namespace plat {

// Told once what was lost; it must not return (the game's fatal error road).
// Without one the loss goes to stderr and the process exits with code 1.
using DisplayLostHandler = void (*)(const char* what);
void setDisplayLostHandler(DisplayLostHandler handler);
// Watches the X connection when SDL drives an X display (initVideo calls it):
// a broken connection ends the game at once, a request the server refused
// (the window destroyed from outside) at the next checkDisplayConnection.
void watchDisplayConnection();
// Ends the game when the X server refused a request; the message pump calls it.
void checkDisplayConnection();
// True once the display was lost: no message box is shown on it.
bool displayWasLost();
// True when the X connection itself broke: nothing may touch the display any
// more (not even to give the devices back), the X library holds it.
bool displayConnectionBroken();
// What a lost display ends in; the watch and the tests' simulation call it.
[[noreturn]] void displayLost(const char* what);

}  // namespace plat
