// The mouse and keyboard as devices the input library reads once a frame:
// the pointer's position and motion and the buttons, a 16-event keyboard
// buffer of scan codes and the keyboard's immediate state. The window's event
// pump fills them (real and scripted events alike); the pointer is kept in
// the window while it is active when the game asks for it.
#pragma once
#include <cstdint>

namespace plat {

constexpr int kKeyBufferEvents = 16, kButtonChangeEvents = 16;
constexpr int MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 4;

struct MouseReading {
    int dx = 0, dy = 0;  // motion since the last read, in mouse counts
    int wheel = 0;       // wheel steps since the last read (positive: away from the user)
    int buttons = 0;     // MOUSE_* bits down after the button changes this read took
    // Where the platform last put the pointer, in frame pixels, when it
    // reported a position since the last read. A tablet, a remote desktop or
    // a virtual machine moves the pointer by jumps that no motion count
    // tells; the position does.
    bool placed = false;
    int x = 0, y = 0;
};

struct KeyEvent {
    uint8_t scanCode = 0;  // DIK_* (key_codes.h)
    bool pressed = false;
};

// Takes the motion and wheel gathered since the last read, and the button
// changes in order: each read takes the next ones up to a second change of
// the same button, so a press and release within one frame are two reads.
void readMouse(MouseReading& out);
// The oldest buffered key event; false when none waits. Events beyond 16
// unread ones are lost, as a full device buffer loses them.
bool readKeyEvent(KeyEvent& out);
// 256 bytes, one per scan code: 1 down, 0 up.
void readKeyboardState(uint8_t out[256]);
// Forgets gathered motion, buffered keys and held keys and buttons (focus loss, tests).
void resetInputDevices();

// While set, the window keeps the pointer inside it whenever it has the
// focus; the full-screen game sets it.
void setMouseGrabWhileActive(bool grab);
bool mouseGrabWhileActive();
bool mouseGrabbed();

// Puts the system pointer on frame pixel (x, y) while the mouse is grabbed.
// A cursor that moves at another speed than the pointer keeps the pointer
// under it so: a pointer confined to the window that stopped at its edge
// reports no more motion, and the cursor would never reach that edge. SDL
// reports the jump as a place without motion.
void putPointerAt(int x, int y);

// Called by the window's event pump only.
void noteMouseMotion(int dx, int dy);
void noteMousePosition(int x, int y);
void noteMouseButton(int bit, bool down);
void noteMouseWheel(int steps);
void noteKey(uint8_t scanCode, bool pressed);
void noteFocus(bool gained);

}  // namespace plat
