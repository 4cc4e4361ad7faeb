/*
 * Builds SDL events by hand and pushes them onto SDL's queue, so scripted keys, mouse, text, focus
 * changes and close requests arrive where the program already looks for input. The input functions
 * fill a zeroed event, stamp it with the current ticks and, except for the close request, the game
 * window's number. Pushing an event does not change the keyboard or mouse state SDL keeps itself;
 * only the held-pointer motion also moves SDL's own pointer. Display loss bypasses the queue and
 * goes straight to displayLost.
 */
#include "platform/script_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/display_loss.h"
#include "platform/sdl_window.h"
#include "platform/text.h"

namespace plat {

namespace {

// Gives 0 when there is no window, the number SDL uses for an event that belongs to none.
Uint32 windowId() {
    SDL_Window* window = sdlWindow();
    return window ? SDL_GetWindowID(window) : 0;
}

void pushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event ev{};
    ev.key.type = type;
    ev.key.timestamp = SDL_GetTicks();
    ev.key.windowID = windowId();
    // The state repeats what the type says, so code that reads either field sees the same thing.
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = scancode;
    // The key symbol follows the current keyboard layout, while the scancode names the physical
    // key.
    ev.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    ev.key.keysym.mod = KMOD_NONE;
    SDL_PushEvent(&ev);
}

// The chunk must leave room for the terminator in the event's fixed array: at most 31 bytes, which
// injectText keeps to.
void pushText(std::string_view chunk) {
    SDL_Event ev{};
    ev.text.type = SDL_TEXTINPUT;
    ev.text.timestamp = SDL_GetTicks();
    ev.text.windowID = windowId();
    std::memcpy(ev.text.text, chunk.data(), chunk.size());
    ev.text.text[chunk.size()] = '\0';
    SDL_PushEvent(&ev);
}

}  // namespace

void injectKey(int sdlScancode) {
    // Checked while still an int, before the cast to the enum; both bounds are themselves
    // excluded.
    if (sdlScancode <= SDL_SCANCODE_UNKNOWN || sdlScancode >= SDL_NUM_SCANCODES) return;
    const auto scancode = static_cast<SDL_Scancode>(sdlScancode);
    pushKey(SDL_KEYDOWN, scancode);
    pushKey(SDL_KEYUP, scancode);
}

void injectKeyDown(int sdlScancode) {
    if (sdlScancode <= SDL_SCANCODE_UNKNOWN || sdlScancode >= SDL_NUM_SCANCODES) return;
    pushKey(SDL_KEYDOWN, static_cast<SDL_Scancode>(sdlScancode));
}

void injectKeyUp(int sdlScancode) {
    if (sdlScancode <= SDL_SCANCODE_UNKNOWN || sdlScancode >= SDL_NUM_SCANCODES) return;
    pushKey(SDL_KEYUP, static_cast<SDL_Scancode>(sdlScancode));
}

void injectMouseMotion(int dx, int dy) {
    SDL_Event ev{};
    ev.motion.type = SDL_MOUSEMOTION;
    ev.motion.timestamp = SDL_GetTicks();
    ev.motion.windowID = windowId();
    // Marks the motion as coming from a device without a position; x and y stay 0 and mean nothing
    // here.
    ev.motion.which = kScriptedMouse;
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    SDL_PushEvent(&ev);
}

void injectMousePosition(int x, int y) { injectPointerMotion(x, y, 0, 0); }

void injectPointerMotion(int x, int y, int dx, int dy) {
    // Start as the frame point, so the event has defined coordinates even if frameToWindow sets
    // nothing.
    int windowX = x, windowY = y;
    frameToWindow(x, y, windowX, windowY);
    SDL_Event ev{};
    ev.motion.type = SDL_MOUSEMOTION;
    ev.motion.timestamp = SDL_GetTicks();
    ev.motion.windowID = windowId();
    ev.motion.x = windowX;
    ev.motion.y = windowY;
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    SDL_PushEvent(&ev);
}

// SDL's own mouse holds where the pointer stands (the game's jumps move it
// too): it is moved there, which SDL reports as a place without motion, and
// the motion follows as the system reports it.
void injectHeldPointerMotion(int dx, int dy) {
    SDL_Window* window = sdlWindow();
    if (!window) return;
    int width = 0, height = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_GetMouseState(&x, &y);
    // The last pixel inside is width - 1: in a window 800 wide, a pointer at x 795 moved by 10
    // stops at 799, and the motion reported below is 4, not 10.
    const int toX = std::clamp(x + dx, 0, width - 1), toY = std::clamp(y + dy, 0, height - 1);
    // A pointer already pressed against the edge produces neither a warp nor an event.
    if (toX == x && toY == y) return;
    SDL_WarpMouseInWindow(window, toX, toY);
    SDL_Event ev{};
    ev.motion.type = SDL_MOUSEMOTION;
    ev.motion.timestamp = SDL_GetTicks();
    ev.motion.windowID = windowId();
    ev.motion.x = toX;
    ev.motion.y = toY;
    ev.motion.xrel = toX - x;
    ev.motion.yrel = toY - y;
    SDL_PushEvent(&ev);
}

void injectMouseButton(int button, bool down) {
    SDL_Event ev{};
    ev.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.timestamp = SDL_GetTicks();
    ev.button.windowID = windowId();
    ev.button.button = static_cast<Uint8>(button);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    SDL_PushEvent(&ev);
}

void injectMouseWheel(int steps) {
    SDL_Event ev{};
    ev.wheel.type = SDL_MOUSEWHEEL;
    ev.wheel.timestamp = SDL_GetTicks();
    ev.wheel.windowID = windowId();
    ev.wheel.y = steps;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&ev);
}

// One text event holds 31 bytes; longer text is cut between characters, as
// SDL itself cuts what the keyboard types.
void injectText(std::string_view utf8) {
    constexpr size_t MAX_CHUNK = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = start;
        size_t pos = start;
        while (pos < utf8.size()) {
            size_t next = pos;
            decodeUtf8(utf8, next);
            // Stops before the character that would not fit: after 30 ASCII bytes a two-byte
            // character would make 32, so this event carries 30 bytes and the next one begins with
            // that character.
            if (next - start > MAX_CHUNK) break;
            pos = next;
            end = next;
        }
        pushText(utf8.substr(start, end - start));
        start = end;
    }
}

void injectFocus(bool gained) {
    SDL_Event ev{};
    ev.window.type = SDL_WINDOWEVENT;
    ev.window.timestamp = SDL_GetTicks();
    ev.window.windowID = windowId();
    // Only the notice is sent; the window's real focus stays as it was.
    ev.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&ev);
}

void injectCloseRequest() {
    SDL_Event ev{};
    ev.quit.type = SDL_QUIT;
    ev.quit.timestamp = SDL_GetTicks();
    SDL_PushEvent(&ev);
}

void simulateDisplayLoss() { displayLost("the headless display: its loss was simulated"); }

}  // namespace plat
