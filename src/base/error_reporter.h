// The one orderly exit of the game after a failed start-up or loading step:
// shut the engine libraries down, tell the player why, exit with code 1.
#pragma once
#include <string>

// The libraries that must be shut down before the message box shows; the
// start-up binds the ones that exist. Each hook may be null.
struct tFatalHooks {
    void (*closeCommunication)() = nullptr;
    void (*shutdownSound)() = nullptr;
    void (*releaseInput)() = nullptr;
    void (*releaseGraphics)() = nullptr;
    void (*resetTimer)() = nullptr;
    void (*destroyWindow)() = nullptr;
};

class cErrorReporter {
public:
    void bind(const tFatalHooks& hooks) { hooks_ = hooks; }
    tFatalHooks& hooks() { return hooks_; }
    // The box shows `text`; the log and stderr also get `cause`, which names
    // what failed (a file, a section, a folder) when the caller knows it.
    // `causeInBox` shows the cause in the box too, for texts that would
    // otherwise blame the wrong thing.
    [[noreturn]] void fatal(const char* text, const std::string& cause = std::string(), bool causeInBox = false);

    // Tests replace the process exit; the hook must not return.
    using ExitHook = void (*)(int code);
    static void setExitHook(ExitHook hook);

private:
    tFatalHooks hooks_;
};

extern cErrorReporter* errorReporter;
