// Scripted input for tests: events enter the same queue as real ones.
#pragma once
#include <string_view>

namespace plat {

// A key press and release by SDL scancode number.
void injectKey(int sdlScancode);
// Typed text, UTF-8.
void injectText(std::string_view utf8);
void injectFocus(bool gained);
// A close request from the window manager.
void injectCloseRequest();

}  // namespace plat
