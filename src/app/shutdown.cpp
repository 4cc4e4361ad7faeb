// Shutdown of the process: every process-wide service is released in one
// fixed order (later services hold pointers to earlier ones), then the heap
// statistics go to the log and the heap is given back.
#include <iterator>

#include "app/application.h"
#include "app/film_recorder.h"
#include "app/configuration.h"
#include "app/load_lib.h"
#include "base/app_state.h"
#include "base/block_list.h"
#include "base/const_table.h"
#include "base/error_reporter.h"
#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/pump_messages.h"
#include "base/random.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/paf_lib.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "engine/tooltip_lib.h"
#include "net/communication_lib.h"
#include "net/cryptography_lib.h"
#include "net/protocol.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"
#include "platform/system.h"
#include "platform/window.h"
#include "save/save_control.h"
#include "world/player_table.h"
#include "world/research_tree.h"

namespace {

void (*releaseObserver)(const char* name) = nullptr;

template <class T, T** slot>
void releaseAndFree() {
    (*slot)->release();
    heapDelete(*slot);
}

template <class T, T** slot>
void freeOnly() {
    heapDelete(*slot);
}

void releaseSoundLib() {
    soundLib->shutdown();
    heapDelete(soundLib);
}

void releaseTimerLib() {
    timerLib->reset();
    heapDelete(timerLib);
}

void releaseBlockList() {
    blockList->freeAll();  // the blocks a battle or the menu left registered
    heapDelete(blockList);
}

// socketLib comes from the ordinary allocator.
void releaseSocketLib() {
    socketLib->cleanup();
    delete socketLib;
    socketLib = nullptr;
}

struct tReleaseStep {
    const char* name;
    bool (*exists)();
    void (*release)();
};

template <class T, T** slot>
bool exists() {
    return *slot != nullptr;
}

#define RELEASE_STEP(global, Type, how) {#global, exists<Type, &global>, how}

// The order matters: a service is released before the services it uses.
// The online client's pointer is cleared with it, so the window procedure no
// longer forwards socket notices to it.
const tReleaseStep kReleaseOrder[] = {
    RELEASE_STEP(configuration, cConfiguration, (releaseAndFree<cConfiguration, &configuration>)),
    RELEASE_STEP(saveControl, cSaveControl, (releaseAndFree<cSaveControl, &saveControl>)),
    RELEASE_STEP(loadLib, cLoadLib, (releaseAndFree<cLoadLib, &loadLib>)),
    RELEASE_STEP(researchTree, cResearchTree, (releaseAndFree<cResearchTree, &researchTree>)),
    RELEASE_STEP(protocol, cProtocol, (releaseAndFree<cProtocol, &protocol>)),
    RELEASE_STEP(pafLib, cPafLib, (releaseAndFree<cPafLib, &pafLib>)),
    RELEASE_STEP(tooltipLib, cTooltipLib, (releaseAndFree<cTooltipLib, &tooltipLib>)),
    RELEASE_STEP(hotspotLib, cHotspotLib, (releaseAndFree<cHotspotLib, &hotspotLib>)),
    RELEASE_STEP(fontLib, cFontLib, (releaseAndFree<cFontLib, &fontLib>)),
    RELEASE_STEP(ravixClientLib, cRavixClientLib, (releaseAndFree<cRavixClientLib, &ravixClientLib>)),
    RELEASE_STEP(communicationLib, cCommunicationLib, (releaseAndFree<cCommunicationLib, &communicationLib>)),
    RELEASE_STEP(socketLib, cSocketLib, releaseSocketLib),
    RELEASE_STEP(cryptographyLib, cCryptographyLib, (releaseAndFree<cCryptographyLib, &cryptographyLib>)),
    RELEASE_STEP(soundManager, cSoundManager, (releaseAndFree<cSoundManager, &soundManager>)),
    RELEASE_STEP(soundLib, cSoundLib, releaseSoundLib),
    RELEASE_STEP(timerLib, cTimerLib, releaseTimerLib),
    RELEASE_STEP(inputLib, cInputLib, (releaseAndFree<cInputLib, &inputLib>)),
    RELEASE_STEP(graphicsLib, cGraphicsLib, (releaseAndFree<cGraphicsLib, &graphicsLib>)),
    RELEASE_STEP(errorReporter, cErrorReporter, (freeOnly<cErrorReporter, &errorReporter>)),
    RELEASE_STEP(players, cPlayerTable, (releaseAndFree<cPlayerTable, &players>)),
    RELEASE_STEP(blockList, cBlockList, releaseBlockList),
    RELEASE_STEP(rnd, cRandom, (freeOnly<cRandom, &rnd>)),
    RELEASE_STEP(strings, cStringTable, (releaseAndFree<cStringTable, &strings>)),
    RELEASE_STEP(constants, cConstTable, (releaseAndFree<cConstTable, &constants>)),
};

#undef RELEASE_STEP

void writeLog(const char* text) {
    if (logFile) logFile->write(text);
}

}  // namespace

void setReleaseObserver(void (*observer)(const char* name)) { releaseObserver = observer; }

void releaseProcessServices() {
    for (const tReleaseStep& step : kReleaseOrder) {
        if (!step.exists()) continue;
        if (releaseObserver) releaseObserver(step.name);
        step.release();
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
