// Turns a broken X connection into the game's own fatal error. SDL loads the
// X library itself, so its error hook is reached through the loaded library
// rather than linked.
#include "platform/display_loss.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system.h"

namespace plat {

namespace {

std::atomic<DisplayLostHandler> lostHandler{nullptr};
std::atomic<bool> reported{false};

// Xlib's XIOErrorHandler and XSetIOErrorHandler, with the Display left opaque.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// The head of Xlib's XErrorEvent, as far as the report reads it.
struct XErrorHead {
    int type;
    void* display;
    unsigned long resourceId;
    unsigned long serial;
    unsigned char errorCode;
    unsigned char requestCode;
    unsigned char minorCode;
};
using ErrorHandler = int (*)(void* display, XErrorHead* event);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// A request refused by the X server (the window destroyed from outside, say),
// waiting for the main loop: the handler runs inside an X call and must not
// make requests of its own, so the game ends from its next message pass.
std::atomic<bool> protocolFailed{false};
std::atomic<bool> connectionBroken{false};
std::atomic<int> failedError{0}, failedRequest{0};

std::string xDisplayName() {
    const char* name = std::getenv("DISPLAY");
    return std::string("the X display ") + (name && *name ? name : "(unnamed)");
}

// The X library calls this once the connection is unusable, and exits on its
// own when it returns: it never returns.
int onXConnectionBroken(void*) {
    connectionBroken.store(true);
    displayLost((xDisplayName() + ": its connection broke").c_str());
}

// Xlib's own handler prints the error and exits the process, whose static
// destructors then run under the live game (a crash, the lock left behind).
// Later errors of the same loss are only counted.
int onXProtocolError(void*, XErrorHead* event) {
    if (!protocolFailed.exchange(true) && event) {
        failedError.store(event->errorCode);
        failedRequest.store(event->requestCode);
    }
    return 0;
}

}  // namespace

void checkDisplayConnection() {
    if (!protocolFailed.load()) return;
    displayLost((xDisplayName() + ": it refused request " + std::to_string(failedRequest.load()) + " with error " +
                 std::to_string(failedError.load()) + " (the window may have been destroyed from outside)")
                    .c_str());
}

bool displayWasLost() { return reported.load(); }

bool displayConnectionBroken() { return connectionBroken.load(); }

void setDisplayLostHandler(DisplayLostHandler handler) { lostHandler.store(handler); }

void watchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // Already loaded by SDL; the handle is kept for the life of the process.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(onXConnectionBroken);
    // SDL puts its own handler in place around some calls and restores this one.
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"))) set(onXProtocolError);
}

void displayLost(const char* what) {
    // The fatal road may touch the display again and come back here: the
    // second time ends at once.
    const DisplayLostHandler handler = lostHandler.load();
    if (!reported.exchange(true) && handler) handler(what);
    std::fprintf(stderr, "The display was lost: %s\n", what ? what : "");
    exitProcess(1);
}

}  // namespace plat
