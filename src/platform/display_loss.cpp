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

std::string xDisplayName() {
    const char* name = std::getenv("DISPLAY");
    return std::string("the X display ") + (name && *name ? name : "(unnamed)");
}

// The X library calls this once the connection is unusable, and exits on its
// own when it returns: it never returns.
int onXConnectionBroken(void*) {
    displayLost((xDisplayName() + ": its connection broke").c_str());
}

}  // namespace

void setDisplayLostHandler(DisplayLostHandler handler) { lostHandler.store(handler); }

void watchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // Already loaded by SDL; the handle is kept for the life of the process.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(onXConnectionBroken);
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
