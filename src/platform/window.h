// The game's one window and its message queue, over SDL2.
//
// The game is written against a window procedure: SDL events, messages posted
// by the game and due window timers all become Message records that the game
// takes one at a time and hands to its procedure. Without a display (tests,
// CI) SDL's dummy video driver stands in, so the same code runs headless.
#pragma once
#include <cstdint>

namespace plat {

enum MessageKind : uint32_t {
    MSG_NONE = 0,
    MSG_DESTROY,       // the window was destroyed
    MSG_PAINT,
    MSG_CLOSE,         // a request to close (window manager, Alt+F4)
    MSG_ERASEBKGND,
    MSG_ACTIVATEAPP,   // wParam 1 = activated, 0 = deactivated
    MSG_KEYDOWN,       // wParam virtual key (VK_*), lParam bits 16..23 scan code
    MSG_CHAR,          // wParam one Latin-1 character
    MSG_SYSCOMMAND,    // wParam SC_* command
    MSG_TIMER,         // wParam timer id
    MSG_QUIT,          // ends the message loop; wParam exit code
    MSG_USER = 1024,   // first message number free for the game
};

constexpr uint32_t SC_SCREENSAVE = 0xF140;

struct Message {
    uint32_t kind = MSG_NONE;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using WindowProc = intptr_t (*)(const Message&);

// Starts SDL's video and event subsystems. Falls back to the dummy video
// driver when no display can be opened. False only when SDL cannot start.
bool initVideo();
// True while the dummy (headless) video driver is in use.
bool isHeadless();
void quitVideo();

// Creates the single full-screen window; the screen saver is disabled while it
// exists. False when the window cannot be created.
bool createWindow(const char* title, WindowProc proc);
// Destroys the window; MSG_DESTROY then reaches the procedure.
void destroyWindow();
bool windowExists();
void setFocus();
int screenWidth();
int screenHeight();

// Message queue. peekMessage looks without removing; getMessage removes the
// first waiting message (false when none waits). Messages come in order:
// posted messages, translated SDL events, then due timers.
bool peekMessage(Message& out);
bool getMessage(Message& out);
// Hands a message to the window procedure and returns its result.
intptr_t dispatchMessage(const Message& msg);
void postMessage(const Message& msg);
void postQuitMessage(int code);
// The default handling of a message: MSG_CLOSE destroys the window, every
// other message is ignored (0).
intptr_t defaultWindowProc(const Message& msg);

// Window timers: MSG_TIMER with the id every period, measured on tickCount().
// Returns the id, 0 when no window exists.
uint32_t setTimer(uint32_t id, uint32_t periodMs);
void killTimer(uint32_t id);

// The system cursor.
void showCursor(bool shown);
void getCursorPos(int& x, int& y);
void setCursorPos(int x, int y);

}  // namespace plat
