#include "platform/window.h"

#include <SDL.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/display_loss.h"
#include "platform/key_codes.h"
#include "platform/input_devices.h"
#include "platform/sdl_window.h"
#include "platform/text.h"

namespace plat {

namespace {

constexpr int HEADLESS_WIDTH = 640;
constexpr int HEADLESS_HEIGHT = 480;

struct WindowTimer {
    uint32_t id = 0;
    uint32_t period = 0;
    uint32_t last = 0;      // tick of the last firing (or of the set-up)
    bool pending = false;   // a MSG_TIMER of it waits in the queue
};

struct WindowState {
    bool videoUp = false;
    bool headless = false;
    int minimised = 0;
    SDL_Window* window = nullptr;
    WindowProc proc = nullptr;
    std::vector<WindowTimer> timers;
    int virtualCursorX = 0;  // the cursor of headless runs, which have no mouse
    int virtualCursorY = 0;
    int iconWidth = 0;
    int iconHeight = 0;
};

std::string lastVideoProblem;

WindowState state;

// The queue is shared with other threads that post (the online client's
// socket notices); everything else here runs on the main thread.
std::mutex queueMutex;
std::deque<Message> queue;

void enqueue(uint32_t kind, uintptr_t wParam = 0, intptr_t lParam = 0) {
    std::lock_guard<std::mutex> guard(queueMutex);
    queue.push_back(Message{kind, wParam, lParam});
}

bool isHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// The characters that the system's key translation makes of these keys; SDL
// gives them no text event.
int controlCharOf(uint32_t vk) {
    switch (vk) {
        case VK_RETURN: return 13;
        case VK_BACK: return 8;
        case VK_ESCAPE: return 27;
        case VK_TAB: return 9;
        default: return -1;
    }
}

void translateKeyDown(const SDL_KeyboardEvent& key) {
    const uint32_t vk = vkFromSdlScancode(key.keysym.scancode);
    const uint8_t dik = dikFromSdlScancode(key.keysym.scancode);
    if (vk == 0) return;  // a key the game has no code for
    intptr_t keyData = 1 | (intptr_t(dik) << 16);
    if (dik & 0x80) keyData |= KEYDATA_EXTENDED;
    if (key.repeat) keyData |= KEYDATA_REPEAT;
    enqueue(MSG_KEYDOWN, vk, keyData);
    if (const int ch = controlCharOf(vk); ch >= 0) enqueue(MSG_CHAR, static_cast<uintptr_t>(ch));
}

// The game's texts are Latin-1; characters it cannot hold are not typed at all.
void translateText(const char* utf8) {
    const std::string_view text(utf8, strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE));
    size_t pos = 0;
    while (pos < text.size()) {
        const uint32_t cp = decodeUtf8(text, pos);
        if (cp <= 0xFF) enqueue(MSG_CHAR, cp);
    }
}

void translateMouseButton(const SDL_MouseButtonEvent& ev) {
    const int bit = ev.button == SDL_BUTTON_LEFT    ? MOUSE_LEFT
                    : ev.button == SDL_BUTTON_RIGHT ? MOUSE_RIGHT
                    : ev.button == SDL_BUTTON_MIDDLE ? MOUSE_MIDDLE
                                                     : 0;
    if (bit) noteMouseButton(bit, ev.state == SDL_PRESSED);
}

void translateWindowEvent(const SDL_WindowEvent& ev) {
    if (ev.windowID != SDL_GetWindowID(state.window)) return;
    switch (ev.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: noteFocus(true); enqueue(MSG_ACTIVATEAPP, 1); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: noteFocus(false); enqueue(MSG_ACTIVATEAPP, 0); break;
        case SDL_WINDOWEVENT_CLOSE: enqueue(MSG_CLOSE); break;
        case SDL_WINDOWEVENT_EXPOSED:
            repaintWindow();
            enqueue(MSG_PAINT);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: repaintWindow(); break;
        default: break;
    }
}

void translate(const SDL_Event& ev) {
    if (!state.window) return;  // nothing is addressed to a window that is gone
    switch (ev.type) {
        case SDL_QUIT: enqueue(MSG_CLOSE); break;
        case SDL_WINDOWEVENT: translateWindowEvent(ev.window); break;
        case SDL_KEYDOWN:
            if (!ev.key.repeat) noteKey(dikFromSdlScancode(ev.key.keysym.scancode), true);
            translateKeyDown(ev.key);
            break;
        case SDL_KEYUP: noteKey(dikFromSdlScancode(ev.key.keysym.scancode), false); break;
        case SDL_TEXTINPUT: translateText(ev.text.text); break;
        case SDL_MOUSEMOTION:
            noteMouseMotion(ev.motion.xrel, ev.motion.yrel);
            // The renderer's logical size has already turned the position
            // into frame pixels.
            if (ev.motion.which != kScriptedMouse) noteMousePosition(ev.motion.x, ev.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: translateMouseButton(ev.button); break;
        case SDL_MOUSEWHEEL:
            noteMouseWheel(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
            break;
        default: break;
    }
}

// At most one MSG_TIMER per timer waits at a time, so a stalled loop does not
// come back to a burst of them: a firing that finds the last one still
// waiting is skipped, and the period starts anew from it.
void queueDueTimers() {
    const uint32_t now = tickCount();
    for (WindowTimer& timer : state.timers) {
        if (now - timer.last < timer.period) continue;
        timer.last = now;
        if (timer.pending) continue;
        timer.pending = true;
        enqueue(MSG_TIMER, timer.id);
    }
}

// SIGINT and SIGTERM become MSG_ENDSESSION: the game ends by its own road
// (results kept, log closed, lock removed) on every screen. The catch stays
// armed: a second signal while the first is on its way changes nothing, where
// the default action would end the process without its clean-up.
std::atomic<bool> stopSignalled{false};

extern "C" void onStopSignal(int) { stopSignalled.store(true); }

void pump() {
    if (!state.videoUp) return;
    checkDisplayConnection();
    if (state.window && stopSignalled.exchange(false)) enqueue(MSG_ENDSESSION);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) translate(ev);
    queueDueTimers();
}

void dropQueuedTimers(uint32_t id, bool all) {
    std::lock_guard<std::mutex> guard(queueMutex);
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [&](const Message& m) {
                                   return m.kind == MSG_TIMER && (all || m.wParam == id);
                               }),
                queue.end());
}

}  // namespace

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

SDL_Window* sdlWindow() { return state.window; }

bool headlessRequested() { return isHeadlessDriver(std::getenv("SDL_VIDEODRIVER")); }

namespace {
// An empty variable says as little as a missing one.
bool envSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

const std::string& videoProblem() { return lastVideoProblem; }

bool initVideo() {
    if (state.videoUp) return true;
    lastVideoProblem.clear();
    // Without a display the game would run invisibly for ever; headless runs
    // must say so. An explicitly chosen driver is left to SDL to judge.
    if (!envSet("SDL_VIDEODRIVER") && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
        lastVideoProblem =
            "no display: neither DISPLAY nor WAYLAND_DISPLAY is set; "
            "set SDL_VIDEODRIVER=dummy to run without one";
        return false;
    }
    // Close requests arrive as window events; SIGINT and SIGTERM are caught
    // by the game itself (catchStopSignals).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        lastVideoProblem = std::string("the display cannot be opened: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return false;
    }
    state.videoUp = true;
    state.headless = isHeadlessDriver(SDL_GetCurrentVideoDriver());
    watchDisplayConnection();
    catchStopSignals();
    return true;
}

bool isHeadless() { return state.videoUp && state.headless; }

void quitVideo() {
    if (!state.videoUp) return;
    destroyWindow();
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        queue.clear();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    state = WindowState{};
}

bool createWindow(const char* title, WindowProc proc) {
    if (!state.videoUp || state.window) return false;
    const std::string utf8Title = latin1ToUtf8(title ? title : "");
    const Uint32 flags = state.headless ? SDL_WINDOW_SHOWN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    state.window = SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                    SDL_WINDOWPOS_UNDEFINED, screenWidth(), screenHeight(), flags);
    if (!state.window) return false;
    state.proc = proc;
    SDL_DisableScreenSaver();
    SDL_StartTextInput();
    // A shown window is the active one; the dummy driver has no focus to
    // report, so say it here (a real display reports it as a focus event).
    if (state.headless) enqueue(MSG_ACTIVATEAPP, 1);
    return true;
}

bool setWindowIcon(const uint16_t* pixels, int width, int height, int pitchPixels, uint16_t transparent) {
    if (!state.window || !pixels || width <= 0 || height <= 0 || pitchPixels < width) return false;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return false;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < width; ++x) {
            const uint16_t c = pixels[y * pitchPixels + x];
            const uint32_t r = ((c >> 11) & 0x1F) * 255 / 31;
            const uint32_t g = ((c >> 5) & 0x3F) * 255 / 63;
            const uint32_t b = (c & 0x1F) * 255 / 31;
            row[x] = c == transparent ? 0 : 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    SDL_SetWindowIcon(state.window, icon);
    SDL_FreeSurface(icon);
    state.iconWidth = width;
    state.iconHeight = height;
    return true;
}

void windowIconSize(int& width, int& height) {
    width = state.iconWidth;
    height = state.iconHeight;
}

void destroyWindow() {
    if (!state.window) return;
    state.iconWidth = 0;
    state.iconHeight = 0;
    // The renderer must go before the window it draws to.
    restoreDisplay();
    SDL_StopTextInput();
    if (mouseGrabbed()) {
        SDL_SetWindowGrab(state.window, SDL_FALSE);
    }
    resetInputDevices();
    SDL_DestroyWindow(state.window);
    state.window = nullptr;
    SDL_EnableScreenSaver();
    // Timers belong to the window.
    state.timers.clear();
    dropQueuedTimers(0, true);
    enqueue(MSG_DESTROY);
}

bool windowExists() { return state.window != nullptr; }

void setFocus() {
    if (state.window) SDL_RaiseWindow(state.window);
}

void minimiseWindow() {
    if (!state.window) return;
    ++state.minimised;
    // A headless window never comes back from a minimise: only count it.
    if (!state.headless) SDL_MinimizeWindow(state.window);
}

int minimiseCount() { return state.minimised; }

int screenWidth() {
    SDL_DisplayMode mode;
    if (state.headless || !state.videoUp || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return HEADLESS_WIDTH;
    }
    return mode.w;
}

int screenHeight() {
    SDL_DisplayMode mode;
    if (state.headless || !state.videoUp || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return HEADLESS_HEIGHT;
    }
    return mode.h;
}

int refreshRate() {
    SDL_DisplayMode mode;
    if (state.headless || !state.videoUp || !state.window) return 0;
    const int display = SDL_GetWindowDisplayIndex(state.window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

bool peekMessage(Message& out) {
    pump();
    std::lock_guard<std::mutex> guard(queueMutex);
    if (queue.empty()) return false;
    out = queue.front();
    return true;
}

bool getMessage(Message& out) {
    bool empty = false;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        empty = queue.empty();
    }
    if (empty) pump();
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        if (queue.empty()) return false;
        out = queue.front();
        queue.pop_front();
    }
    if (out.kind == MSG_TIMER) {
        for (WindowTimer& timer : state.timers) {
            if (timer.id == out.wParam) timer.pending = false;
        }
    }
    return true;
}

intptr_t dispatchMessage(const Message& msg) {
    return state.proc ? state.proc(msg) : 0;
}

void postMessage(const Message& msg) {
    std::lock_guard<std::mutex> guard(queueMutex);
    queue.push_back(msg);
}

void postQuitMessage(int code) {
    enqueue(MSG_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(code)));
}

intptr_t defaultWindowProc(const Message& msg) {
    if (msg.kind == MSG_CLOSE) destroyWindow();
    return 0;
}

uint32_t setTimer(uint32_t id, uint32_t periodMs) {
    if (!state.window || id == 0) return 0;
    const WindowTimer fresh{id, periodMs, tickCount(), false};
    for (WindowTimer& timer : state.timers) {
        if (timer.id == id) {
            // Setting an existing timer again starts its period anew.
            timer.period = fresh.period;
            timer.last = fresh.last;
            return id;
        }
    }
    state.timers.push_back(fresh);
    return id;
}

void killTimer(uint32_t id) {
    state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                      [&](const WindowTimer& t) { return t.id == id; }),
                       state.timers.end());
    dropQueuedTimers(id, false);
}

void showCursor(bool shown) {
    if (state.videoUp) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void getCursorPos(int& x, int& y) {
    if (!state.videoUp || state.headless) {
        x = state.virtualCursorX;
        y = state.virtualCursorY;
        return;
    }
    SDL_GetGlobalMouseState(&x, &y);
}

void setCursorPos(int x, int y) {
    if (!state.videoUp || state.headless) {
        state.virtualCursorX = x;
        state.virtualCursorY = y;
        return;
    }
    if (state.window) {
        // Screen coordinates, as the game gives them; the window need not sit at 0,0.
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(state.window, &wx, &wy);
        SDL_WarpMouseInWindow(state.window, x - wx, y - wy);
    } else {
        SDL_WarpMouseGlobal(x, y);
    }
}

}  // namespace plat
