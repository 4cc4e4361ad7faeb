#include "base/error_reporter.h"

#include "base/app_state.h"
#include "base/log_file.h"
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

void cErrorReporter::fatal(const char* text, const std::string& cause, bool causeInBox) {
    if (!text) text = "";
    // Written before anything is shut down, so the log keeps the error even if
    // a shutdown step goes wrong; a held log is closed so nothing stays buffered.
    logFatalError(text, cause);
    if (logFile) logFile->close();
    // The devices go first so that the desktop is back before the box shows.
    run(hooks_.closeCommunication);
    run(hooks_.shutdownSound);
    run(hooks_.releaseInput);
    run(hooks_.releaseGraphics);
    run(hooks_.resetTimer);
    plat::showCursor(true);
    systemCursorShown = 1;
    plat::messageBox("", text, cause, causeInBox);
    run(hooks_.destroyWindow);
    if (exitHook) exitHook(1);
    // Nothing else is released: no static destructors run, as they would
    // unmap the heap under threads that may still use it.
    plat::exitProcess(1);
}
