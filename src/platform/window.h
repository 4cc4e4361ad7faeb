// The game's one window and its message queue, over SDL2.
//
// The game is written against a window procedure: SDL events, messages posted
// by the game and due window timers all become Message records that the game
// takes one at a time and hands to its procedure. Without a display (tests,
// CI) SDL's dummy video driver stands in, so the same code runs headless.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

enum MessageKind : uint32_t {
    MSG_NONE = 0,
    MSG_DESTROY,       // the window was destroyed
    MSG_PAINT,
    MSG_CLOSE,         // a request to close (window manager, Alt+F4)
    MSG_ERASEBKGND,
    MSG_ACTIVATEAPP,   // wParam 1 = activated, 0 = deactivated
    MSG_KEYDOWN,       // wParam virtual key (VK_*), lParam key data (see KEYDATA_*)
    MSG_CHAR,          // wParam one Latin-1 character
    MSG_SYSCOMMAND,    // wParam SC_* command
    MSG_TIMER,         // wParam timer id
    MSG_QUIT,          // ends the message loop; wParam exit code
    MSG_ENDSESSION,    // the system ends the game (SIGINT, SIGTERM): no question is asked
    MSG_USER = 1024,   // first message number free for the game
};

constexpr uint32_t SC_SCREENSAVE = 0xF140;

// Virtual key codes of MSG_KEYDOWN, numbered as the system the game was
// written for numbers them. Letters and digits are their upper-case ASCII
// codes ('A'..'Z', '0'..'9').
enum VirtualKey : uint32_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,  // Alt
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,  // Page Up
    VK_NEXT = 0x22,   // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,  // Print Screen
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,  // .. VK_NUMPAD9 = 0x69
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,  // .. VK_F12 = 0x7B
    VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,       // ;
    VK_OEM_PLUS = 0xBB,    // =
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,       // /
    VK_OEM_3 = 0xC0,       // `
    VK_OEM_4 = 0xDB,       // [
    VK_OEM_5 = 0xDC,       // backslash
    VK_OEM_6 = 0xDD,       // ]
    VK_OEM_7 = 0xDE,       // '
    VK_OEM_102 = 0xE2,     // the extra key left of Z on international keyboards
};

// MSG_KEYDOWN's lParam, laid out as the system's: repeat count 1 in bits 0..15,
// the scan code (DIK_*, see key_codes.h) in bits 16..23, bit 24 for the keys
// whose scan code has bit 7 set (the extended keys), bit 30 when the key was
// already down (auto-repeat).
constexpr intptr_t KEYDATA_EXTENDED = intptr_t(1) << 24;
constexpr intptr_t KEYDATA_REPEAT = intptr_t(1) << 30;
inline uint8_t scanCodeOf(intptr_t keyData) { return static_cast<uint8_t>((keyData >> 16) & 0xFF); }

struct Message {
    uint32_t kind = MSG_NONE;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using WindowProc = intptr_t (*)(const Message&);

// The headless backend is used only when asked for: SDL_VIDEODRIVER set to
// "dummy" (or "offscreen"). Tests, CI and scripts/test ask for it.
bool headlessRequested();
// Starts SDL's video and event subsystems. False when no display can be
// opened: with neither DISPLAY nor WAYLAND_DISPLAY set and no headless
// request, or when SDL cannot start the driver; videoProblem() says why.
// SDL's signal handlers stay off; the game catches SIGINT and SIGTERM itself
// (catchStopSignals).
bool initVideo();
// From now on SIGINT and SIGTERM become MSG_ENDSESSION once a window exists
// (one message for any number of signals that arrive before it is read);
// they never end the process on their own. The program calls it first thing,
// so that a signal during the start-up waits for the window too.
void catchStopSignals();
// Why the last initVideo failed, "" after a success.
const std::string& videoProblem();
// True while the dummy (headless) video driver is in use.
bool isHeadless();
void quitVideo();

// Creates the single full-screen window (a plain 640x480 one when headless);
// the screen saver is disabled while it exists. MSG_ACTIVATEAPP 1 follows once
// the window has the focus (at once when headless). False when the window
// cannot be created or one exists already.
bool createWindow(const char* title, WindowProc proc);
// Sets the window's icon from RGB565 pixels (`pitchPixels` per row); the
// colour key `transparent` becomes see-through. False without a window.
bool setWindowIcon(const uint16_t* pixels, int width, int height, int pitchPixels, uint16_t transparent);
// The size of the icon last set on the window (0 x 0 when none).
void windowIconSize(int& width, int& height);
// Destroys the window; MSG_DESTROY then reaches the procedure.
void destroyWindow();
bool windowExists();
void setFocus();
// Minimises the window (another program takes the screen); the game goes
// inactive until the player brings it back. The count of minimisations
// asked for tells headless runs what happened.
void minimiseWindow();
int minimiseCount();
int screenWidth();
int screenHeight();
// The refresh rate of the display the window is on, in Hz; 0 when headless
// or when the display does not say.
int refreshRate();

// Message queue: one FIFO of posted messages, translated SDL events and due
// timers, in the order they arrived. peekMessage first translates the SDL
// events that wait and queues the timers that are due (getMessage does so only
// when nothing waits), then looks without removing; getMessage removes the
// first waiting message (false when none waits; MSG_QUIT is returned like any
// other message). postMessage may be called from any thread.
// Translation: focus gained/lost -> MSG_ACTIVATEAPP, window close and SDL_QUIT
// -> MSG_CLOSE, SIGINT and SIGTERM -> MSG_ENDSESSION, exposure -> MSG_PAINT, key down -> MSG_KEYDOWN (keys without a
// game code are dropped), and, as the system's key translation does, Enter,
// Backspace, Escape and Tab also -> MSG_CHAR 13, 8, 27, 9. Typed text -> one
// MSG_CHAR per character; characters beyond Latin-1 are dropped. Nothing is
// translated while no window exists.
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
// At most one MSG_TIMER of a timer waits in the queue at a time. Setting an id
// again restarts it. Returns the id; 0 when no window exists or the id is 0.
// Destroying the window ends its timers.
uint32_t setTimer(uint32_t id, uint32_t periodMs);
void killTimer(uint32_t id);

// The system cursor, in screen coordinates. Headless runs have no mouse: the
// position is a virtual one that getCursorPos gives back as setCursorPos left it.
void showCursor(bool shown);
void getCursorPos(int& x, int& y);
void setCursorPos(int x, int y);

}  // namespace plat
