// Fuzz target: the game set-up and the map's player records read under it.
// Input: the 1,068-byte tGameSetup, one byte with the header's player count,
// then the player records (2,188 bytes each).
// A refused set-up or record leaves the player table empty; an accepted one
// seats every slot and keeps every value the game indexes with in range.
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "fuzz_support.h"
#include "world/player_table.h"

namespace {

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

void checkAccepted(const cPlayerTable& table, const tGameSetup& setup, int32_t headerCount) {
    FUZZ_CHECK(table.count() == headerCount);
    FUZZ_CHECK(table.localPlayer() >= 0 && table.localPlayer() < table.count());
    FUZZ_CHECK(table.localController() == 0 || table.localController() == 1);
    FUZZ_CHECK(setup.gameType <= 4 && setup.pauseRule <= 4 && setup.slotCount <= kPlayerSlots);
    for (int32_t p = 0; p < table.count(); ++p) {
        const tPlayerInfo& i = *table.info(p);
        FUZZ_CHECK(i.kind >= PLKIND_HUMAN && i.kind <= PLKIND_NONE);
        FUZZ_CHECK(i.colour >= 0 && i.colour < kMaxPlayers);
        for (int32_t q = 0; q < kMaxPlayers; ++q) FUZZ_CHECK(table.stance(q, p) <= STATUS_ALLY);
        // Every player that takes part has a side and a start on the map.
        if (i.kind != PLKIND_NONE) {
            FUZZ_CHECK(i.side == 0 || i.side == 1);
            FUZZ_CHECK(i.startX >= 0 && i.startX <= 255 && i.startY >= 0 && i.startY <= 255);
        }
        FUZZ_CHECK(terminated(i.name) && terminated(i.secondName) && terminated(i.briefingText));
        FUZZ_CHECK(table.pauseTicksLeft(p) >= 0);
        // What the table holds is a record the map reader would take again.
        uint8_t bytes[kPlayerInfoSize];
        tPlayerInfo again;
        encodePlayerInfo(i, bytes);
        FUZZ_CHECK(decodePlayerInfo(bytes, again) == 1);
    }
    // Each slot seats its map player with the slot's kind (a later slot on
    // the same player wins).
    for (int32_t k = 0; k < setup.slotCount; ++k) {
        const tPlayerSlot& slot = setup.slots[k];
        FUZZ_CHECK(slot.mapPlayer < table.count() && slot.kind <= PLKIND_COMPUTER && slot.side <= 1);
        bool later = false;
        for (int32_t j = k + 1; j < setup.slotCount; ++j) later = later || setup.slots[j].mapPlayer == slot.mapPlayer;
        if (!later) FUZZ_CHECK(table.kind(slot.mapPlayer) == slot.kind);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(tGameSetup) + 1) return 0;
    fuzzStartHeap();
    static const FuzzFile mapFile("players.map");
    static cPlayerTable* table = new cPlayerTable;  // never freed: no static destructor
    std::memcpy(&appState.gameSetup, data, sizeof(tGameSetup));
    const int32_t headerCount = int8_t(data[sizeof(tGameSetup)]);
    mapFile.write(data + sizeof(tGameSetup) + 1, size - sizeof(tGameSetup) - 1);

    std::FILE* file = std::fopen(mapFile.path().c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    const int accepted = table->readPlayerRecords(file, headerCount);
    std::fclose(file);
    // The set-up is read, never written.
    FUZZ_CHECK(std::memcmp(&appState.gameSetup, data, sizeof(tGameSetup)) == 0);
    if (!accepted) {
        FUZZ_CHECK(table->count() == 0 && table->info(0) == nullptr && table->localPlayer() == 0);
        return 0;
    }
    checkAccepted(*table, appState.gameSetup, headerCount);
    return 0;
}
