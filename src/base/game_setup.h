// The game set-up that the front end fills and the battle, the lockstep
// session and the saved-game header read. Only the fields that the start-up
// and the battle world already use are here; the menu work completes it.
#pragma once
#include <cstdint>

constexpr int kPlayerSlots = 16;

enum : uint8_t {
    SLOT_KIND_HUMAN = 0,
    SLOT_KIND_COMPUTER = 1,
};

struct tPlayerSlot {
    int32_t networkId;
    char name[32];
    uint8_t mapPlayer;  // index of the map's player record this slot plays
    uint8_t side;
    uint8_t kind;       // SLOT_KIND_*
};

struct tGameSetup {
    char mapFileName[256];
    uint8_t fromSave;
    uint8_t campaignTrack;  // 0 none, 1..3
    uint8_t campaignStart;
    // 0: the map's own objects, locations and triggers; 1..4: the standard
    // start with the built-in trigger set of that number.
    uint8_t gameType;
    uint8_t pauseRule;      // 0..4
    uint8_t aiDifficulty;   // 0..2
    int32_t localId;
    uint8_t slotCount;
    tPlayerSlot slots[kPlayerSlots];
    // The battle seeds rnd from it, so every machine draws the same numbers.
    int32_t seed;
};
