// Scripted input for tests: events enter the same queue as real ones and go
// through the same translation into window messages. Video must be started.
#pragma once
#include <string_view>

namespace plat {

// A key press and release by SDL scancode number (see key_codes.h for the
// game's scan codes). Numbers that are no SDL scancode are ignored.
void injectKey(int sdlScancode);
// Typed text, UTF-8; long text is sent in several events, cut between characters.
// A key going down or up alone, so that tests can hold keys over several frames.
void injectKeyDown(int sdlScancode);
void injectKeyUp(int sdlScancode);
// Relative mouse motion in mouse counts from a device that reports no
// position, the pointer put at frame pixel (x, y) as the system reports an
// absolute pointer, a button (1 left, 2 right, 3 middle, as SDL numbers them)
// going down or up, and wheel steps.
void injectMouseMotion(int dx, int dy);
void injectMousePosition(int x, int y);
// A mouse's motion as the system reports it: the pointer put at frame pixel
// (x, y) by (dx, dy) counts.
void injectPointerMotion(int x, int y, int dx, int dy);
// A mouse moved by (dx, dy) counts as the system moves a pointer held in the
// window: the pointer stops at the window's edges, and what it moved is the
// motion reported, from wherever the pointer stands (a jump the game made
// included). One count is one window pixel.
void injectHeldPointerMotion(int dx, int dy);
void injectMouseButton(int button, bool down);
void injectMouseWheel(int steps);
void injectText(std::string_view utf8);
void injectFocus(bool gained);
// A close request from the window manager.
void injectCloseRequest();
// The display going away for good, as a broken X connection reports it.
[[noreturn]] void simulateDisplayLoss();

}  // namespace plat
