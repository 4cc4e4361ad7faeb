// Device buffers behind the input library, filled by the window's event pump.
#include "platform/input_devices.h"

#include <SDL.h>

#include <cstring>

#include "platform/sdl_window.h"

namespace plat {

namespace {

struct ButtonChange {
    int bit = 0;
    bool down = false;
};

struct Devices {
    MouseReading mouse;  // its buttons: as far as the reads have taken the changes
    // Button changes not read yet, oldest first: a click shorter than a frame
    // is read as its press and then its release.
    ButtonChange buttonChanges[kButtonChangeEvents];
    int buttonFirst = 0, buttonCount = 0;
    KeyEvent keys[kKeyBufferEvents];
    int keyFirst = 0, keyCount = 0;
    uint8_t keyState[256] = {};
    bool grabWhileActive = false;
    bool grabbed = false;
};

Devices devices;

void applyGrab(bool grab) {
    SDL_Window* window = sdlWindow();
    if (!window) {
        devices.grabbed = false;
        return;
    }
    // Confined, not relative: in relative mode the system reports only
    // counts, which pointers that jump (tablets, remote desktops, virtual
    // machines) do not give, and the game's cursor would be left behind.
    SDL_SetWindowGrab(window, grab ? SDL_TRUE : SDL_FALSE);
    devices.grabbed = grab;
}

void applyButtonChange(const ButtonChange& change) {
    if (change.down) devices.mouse.buttons |= change.bit;
    else devices.mouse.buttons &= ~change.bit;
}

// Takes the oldest change (and the ones after it, up to a second change of a
// button already taken).
void takeButtonChanges() {
    int taken = 0;
    while (devices.buttonCount > 0) {
        const ButtonChange& change = devices.buttonChanges[devices.buttonFirst];
        if (taken & change.bit) break;
        taken |= change.bit;
        applyButtonChange(change);
        devices.buttonFirst = (devices.buttonFirst + 1) % kButtonChangeEvents;
        --devices.buttonCount;
    }
}

}  // namespace

void readMouse(MouseReading& out) {
    takeButtonChanges();
    out = devices.mouse;
    devices.mouse.dx = devices.mouse.dy = devices.mouse.wheel = 0;
    devices.mouse.placed = false;
}

bool readKeyEvent(KeyEvent& out) {
    if (devices.keyCount == 0) return false;
    out = devices.keys[devices.keyFirst];
    devices.keyFirst = (devices.keyFirst + 1) % kKeyBufferEvents;
    --devices.keyCount;
    return true;
}

void readKeyboardState(uint8_t out[256]) { std::memcpy(out, devices.keyState, 256); }

void resetInputDevices() {
    const bool grab = devices.grabWhileActive, grabbed = devices.grabbed;
    devices = Devices{};
    devices.grabWhileActive = grab;
    devices.grabbed = grabbed;
}

void setMouseGrabWhileActive(bool grab) {
    devices.grabWhileActive = grab;
    if (!grab && devices.grabbed) applyGrab(false);
    SDL_Window* window = sdlWindow();
    if (grab && window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) applyGrab(true);
}

bool mouseGrabWhileActive() { return devices.grabWhileActive; }

bool mouseGrabbed() { return devices.grabbed; }

void putPointerAt(int x, int y) {
    SDL_Window* window = sdlWindow();
    int windowX = 0, windowY = 0;
    if (!devices.grabbed || !window || !frameToWindow(x, y, windowX, windowY)) return;
    SDL_WarpMouseInWindow(window, windowX, windowY);
}

void noteMouseMotion(int dx, int dy) {
    devices.mouse.dx += dx;
    devices.mouse.dy += dy;
}

void noteMousePosition(int x, int y) {
    devices.mouse.placed = true;
    devices.mouse.x = x;
    devices.mouse.y = y;
}

void noteMouseButton(int bit, bool down) {
    // A full queue gives up its oldest change as a separate read, never the
    // change itself, so the buttons still end as the mouse has them.
    if (devices.buttonCount == kButtonChangeEvents) {
        applyButtonChange(devices.buttonChanges[devices.buttonFirst]);
        devices.buttonFirst = (devices.buttonFirst + 1) % kButtonChangeEvents;
        --devices.buttonCount;
    }
    devices.buttonChanges[(devices.buttonFirst + devices.buttonCount) % kButtonChangeEvents] = ButtonChange{bit, down};
    ++devices.buttonCount;
}

void noteMouseWheel(int steps) { devices.mouse.wheel += steps; }

void noteKey(uint8_t scanCode, bool pressed) {
    if (scanCode == 0) return;
    devices.keyState[scanCode] = pressed ? 1 : 0;
    if (devices.keyCount == kKeyBufferEvents) return;
    devices.keys[(devices.keyFirst + devices.keyCount) % kKeyBufferEvents] = KeyEvent{scanCode, pressed};
    ++devices.keyCount;
}

// Keys and buttons let go while another window had the focus never report
// their release, so losing the focus lets them all go.
void noteFocus(bool gained) {
    if (!gained) {
        std::memset(devices.keyState, 0, sizeof devices.keyState);
        devices.mouse.buttons = 0;
        devices.buttonCount = 0;
    }
    if (devices.grabWhileActive) applyGrab(gained);
}

}  // namespace plat
