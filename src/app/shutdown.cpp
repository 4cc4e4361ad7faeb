// Shutdown of the process: every process-wide service is released in the
// order of the services table (later services hold pointers to earlier
// ones), then the heap statistics go to the log and the heap is given back.
#include "app/application.h"
#include "app/film_recorder.h"
#include "app/process_services.h"
#include "base/app_state.h"
#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/pump_messages.h"
#include "engine/graphics_lib.h"
#include "net/ravix_client_lib.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

void (*releaseObserver)(const char* name) = nullptr;

void writeLog(const char* text) {
    if (logFile) logFile->write(text);
}

}  // namespace

void setReleaseObserver(void (*observer)(const char* name)) { releaseObserver = observer; }

void releaseProcessServices() {
    for (const tProcessService& service : processServices()) {
        if (!service.exists()) continue;
        if (releaseObserver) releaseObserver(service.name);
        service.release();
    }
}

void shutdownApplication() {
    if (ravixClientLib && ravixClientLib->isLoggedIn()) ravixClientLib->postLogout();
    if (graphicsLib) {
        graphicsLib->selectScreenTarget();
        graphicsLib->fill(0);
    }
    writeLog("\n[Closing Application]\n");
    writeFilmAtShutdown();

    writeLog("Deallocating memory...\n");
    releaseProcessServices();

    writeLog("Releasing watchdog timer...\n");
    if (watchdogTimerId) {
        plat::killTimer(watchdogTimerId);
        watchdogTimerId = 0;
    }
    plat::setCursorPos(plat::screenWidth() / 2, plat::screenHeight() / 2);

    if (logFile) {
        // Held open so the statistics do not reopen the file for every line.
        logFile->hold();
        logFile->write("\n[Memory Statistics]\n");
        memoryHeap.writeStatistics(writeLog);
        logFile->close();
        delete logFile;
        logFile = nullptr;
    }
    memoryHeap.releaseAll();
    plat::releaseSingleInstance();
}

void closeMainWindow() {
    // The quit road ends here: the window's own messages decide from now on.
    clearQuitRequest();
    allowClose = 1;
    if (!plat::windowExists()) return;
    plat::postMessage(plat::Message{plat::MSG_CLOSE, 0, 0});
    // The window's destruction posts the quit message that ends this loop.
    while (pumpMessages()) {
        if (!plat::windowExists()) {
            pumpMessages();  // takes the quit message if it is still waiting
            break;
        }
    }
}
