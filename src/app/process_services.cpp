// The table of process-wide services: how each is created and released, and
// the one order in which the shutdown releases them.
#include "app/process_services.h"

#include <iterator>
#include <new>

#include "app/configuration.h"
#include "app/load_lib.h"
#include "base/block_list.h"
#include "base/const_table.h"
#include "base/error_reporter.h"
#include "base/memory_heap.h"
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
#include "save/save_control.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

// The global pointer's address is a template argument, so each service gets its own plain
// function, which fits the table's function pointers without any captured state.
template <class T, T** slot>
bool exists() {
    return *slot != nullptr;
}

template <class T, T** slot>
void createOnHeap() {
    *slot = heapNew<T>();
}

// The object's own release() runs first, while its memory is still valid.
template <class T, T** slot>
void releaseAndFree() {
    (*slot)->release();
    heapDelete(*slot);
}

// For services whose release has no step before the memory is freed, here errorReporter and rnd.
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
void createSocketLib() { socketLib = new (std::nothrow) cSocketLib; }

// Plain new must be paired with plain delete, not heapDelete. Since delete leaves the pointer as
// it was, it is cleared by hand; exists() would otherwise still report the service.
void releaseSocketLib() {
    socketLib->cleanup();
    delete socketLib;
    socketLib = nullptr;
}

#define SERVICE(global, Type, rank, release) \
    {#global, exists<Type, &global>, rank, createOnHeap<Type, &global>, release}
// The parentheses around the release function keep the comma between its template arguments from
// splitting it into two macro arguments.
#define HEAP_SERVICE(global, Type, rank) SERVICE(global, Type, rank, (releaseAndFree<Type, &global>))

// The online client's pointer is cleared with it, so the window procedure no
// longer forwards socket notices to it.
constexpr tProcessService kServices[] = {
    HEAP_SERVICE(configuration, cConfiguration, 0),
    HEAP_SERVICE(saveControl, cSaveControl, 0),
    HEAP_SERVICE(loadLib, cLoadLib, 0),
    HEAP_SERVICE(researchTree, cResearchTree, 0),
    HEAP_SERVICE(protocol, cProtocol, 11),
    HEAP_SERVICE(pafLib, cPafLib, 9),
    HEAP_SERVICE(tooltipLib, cTooltipLib, 8),
    HEAP_SERVICE(hotspotLib, cHotspotLib, 6),
    HEAP_SERVICE(fontLib, cFontLib, 5),
    HEAP_SERVICE(ravixClientLib, cRavixClientLib, 13),
    HEAP_SERVICE(communicationLib, cCommunicationLib, 10),
    {"socketLib", exists<cSocketLib, &socketLib>, 18, createSocketLib, releaseSocketLib},
    HEAP_SERVICE(cryptographyLib, cCryptographyLib, 12),
    HEAP_SERVICE(soundManager, cSoundManager, 4),
    SERVICE(soundLib, cSoundLib, 3, releaseSoundLib),
    SERVICE(timerLib, cTimerLib, 7, releaseTimerLib),
    HEAP_SERVICE(inputLib, cInputLib, 2),
    HEAP_SERVICE(graphicsLib, cGraphicsLib, 1),
    SERVICE(errorReporter, cErrorReporter, 20, (freeOnly<cErrorReporter, &errorReporter>)),
    HEAP_SERVICE(players, cPlayerTable, 14),
    SERVICE(blockList, cBlockList, 15, releaseBlockList),
    SERVICE(rnd, cRandom, 16, (freeOnly<cRandom, &rnd>)),
    HEAP_SERVICE(strings, cStringTable, 19),
    HEAP_SERVICE(constants, cConstTable, 17),
};

#undef HEAP_SERVICE
#undef SERVICE

// The table has 24 rows, four of them with rank 0, which leaves 20. A new ranked service must
// raise this number too, or the assertion below stops the build.
constexpr int kCreatedAtOnce = 20;

// Every rank 1..kCreatedAtOnce names exactly one service.
constexpr bool ranksAreOneToN() {
    for (int rank = 1; rank <= kCreatedAtOnce; ++rank) {
        int holders = 0;
        // Each match adds 1, so a gap in the ranks gives 0 holders and a shared rank gives 2; both
        // fail.
        for (const tProcessService& service : kServices) holders += service.createRank == rank;
        if (holders != 1) return false;
    }
    // The first loop looks only at ranks 1 to 20, so a stray -1 or 21 has to be caught here.
    for (const tProcessService& service : kServices)
        if (service.createRank < 0 || service.createRank > kCreatedAtOnce) return false;
    return true;
}
static_assert(ranksAreOneToN());

}  // namespace

// Row order is release order and is independent of createRank: graphicsLib has rank 1 and is
// created first, yet stands behind loadLib, whose release() still calls
// graphicsLib->releasePictures().
std::span<const tProcessService> processServices() { return kServices; }

void createProcessServices() {
    // The table is sorted for release, so it is searched once per rank; rank 0 is never reached.
    // create() overwrites the pointer without looking at it, so this must run while the services
    // do not exist.
    for (int rank = 1; rank <= kCreatedAtOnce; ++rank) {
        for (const tProcessService& service : kServices)
            if (service.createRank == rank) service.create();
    }
}

// Creation reports no failure itself, so this is the check to make after createProcessServices()
// and before the services are used. Rank 0 services may still be null.
bool processServicesCreated() {
    for (const tProcessService& service : kServices)
        if (service.createRank > 0 && !service.exists()) return false;
    return true;
}
