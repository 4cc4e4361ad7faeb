// Scripted input for tests: events enter the same queue as real ones and go
// through the same translation into window messages. Video must be started.
#pragma once
#include <string_view>

namespace plat {

// A key press and release by SDL scancode number (see key_codes.h for the
// game's scan codes). Numbers that are no SDL scancode are ignored.
void injectKey(int sdlScancode);
// Typed text, UTF-8; long text is sent in several events, cut between characters.
void injectText(std::string_view utf8);
void injectFocus(bool gained);
// A close request from the window manager.
void injectCloseRequest();

}  // namespace plat
