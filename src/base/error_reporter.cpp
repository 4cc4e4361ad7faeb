#include "base/error_reporter.h"

#include "base/app_state.h"
#include "platform/system.h"
#include "platform/window.h"

cErrorReporter* errorReporter = nullptr;

namespace {
cErrorReporter::ExitHook exitHook = nullptr;

void run(void (*hook)()) {
    if (hook) hook();
}
}  // namespace

void cErrorReporter::setExitHook(ExitHook hook) { exitHook = hook; }

void cErrorReporter::fatal(const char* text) {
    // The devices go first so that the desktop is back before the box shows.
    run(hooks_.closeCommunication);
    run(hooks_.shutdownSound);
    run(hooks_.releaseInput);
    run(hooks_.releaseGraphics);
    run(hooks_.resetTimer);
    plat::showCursor(true);
    systemCursorShown = 1;
    plat::messageBox("", text ? text : "");
    run(hooks_.destroyWindow);
    if (exitHook) exitHook(1);
    plat::exitProcess(1);
}
