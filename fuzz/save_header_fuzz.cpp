// Fuzz target: the fixed header of a saved game, and a multiplayer save's
// set-up adapted for single play.
// Input: the header's bytes (6,953 and whatever follows).
// A refused header leaves the destination untouched; an accepted one is the
// input's bytes unchanged, and adapting it seats at most one slot per record
// and finds the player wherever it seats a human.
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "frontend/saved_games.h"
#include "fuzz_support.h"
#include "save/save_header.h"

namespace {

void checkAdapted(const tSaveHeader& header) {
    std::memset(&appState, 0, sizeof appState);
    std::snprintf(appState.playerName, sizeof appState.playerName, "Player");
    appState.gameSetup = header.gameSetup;
    appState.gameSetup.packedMapFlag = 1;  // no map folder to search
    const int found = adaptSaveToSinglePlayer();
    const tGameSetup& s = appState.gameSetup;
    FUZZ_CHECK(s.singlePlayer == 1 && s.fromSave == 1 && s.hostId == 0 && s.localId == 0);
    FUZZ_CHECK(s.slotCount <= kMapInfoSlots);
    bool local = false;
    for (int i = 0; i < s.slotCount; ++i) {
        const tPlayerSlot slot = s.slots[i];
        FUZZ_CHECK(slot.mapPlayer < kMapInfoSlots);
        if (i > 0) FUZZ_CHECK(s.slots[i - 1].mapPlayer < slot.mapPlayer);
        local = local || slot.kind == PLKIND_HUMAN;
        if (slot.kind == PLKIND_HUMAN) FUZZ_CHECK(slot.netId == 0);
    }
    // A seated human is the player found; a save seated by its map alone (no
    // slot) is taken as it was saved.
    FUZZ_CHECK(!local || found == 1);
    if (header.gameSetup.slotCount == 0) FUZZ_CHECK(found == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tSaveHeader header;
    std::memset(&header, 0xA5, sizeof header);
    tSaveHeader before = header;
    if (!decodeSaveHeader(data, size, header)) {
        FUZZ_CHECK(std::memcmp(&header, &before, sizeof header) == 0);
        return 0;
    }
    FUZZ_CHECK(size >= size_t(kSaveHeaderSize) && std::memcmp(&header, data, kSaveHeaderSize) == 0);
    FUZZ_CHECK(header.headerSize == kSaveHeaderSize && header.gameSetup.slotCount <= kPlayerSlots);
    checkAdapted(header);
    return 0;
}
