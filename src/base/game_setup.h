// The game set-up: what a battle plays. The front end fills it, the battle,
// the lockstep session and the computer player read it, and it travels byte
// for byte in the saved-game header and the game room's start message, so its
// layout is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kPlayerSlots = 16;

// Kinds of a player, in a slot and in the map's player records.
constexpr int32_t PLKIND_HUMAN = 0;
constexpr int32_t PLKIND_COMPUTER = 1;

#pragma pack(push, 1)
struct tPlayerSlot {
    int32_t netId;      // session id of the player; 0 for a computer and in single player
    char name[32];
    uint8_t mapPlayer;  // index of the map's player record this slot plays
    uint8_t side;       // 0 or 1
    uint8_t kind;       // PLKIND_*
};

struct tGameSetup {
    char saveName[96];   // the saved game to load when fromSave is 1
    char mapFile[256];
    uint8_t fromSave;
    uint8_t singlePlayer;
    uint8_t campaignTrack;  // 0 none, 1..3
    uint8_t packedMapFlag;  // 1: mapFile names an entry of the map index
    // 0: the map's own objects, locations and triggers; 1..4: the standard
    // start with the built-in rule set of that number.
    uint8_t gameType;
    uint8_t pauseRule;      // 0..4
    int32_t randomSeed;
    int32_t savedTick;
    int32_t hostId;
    int32_t localId;
    uint8_t aiDifficulty;   // 0..2
    int32_t peerCount;
    int32_t peerIds[16];
    uint8_t slotCount;
    tPlayerSlot slots[kPlayerSlots];
};
#pragma pack(pop)

static_assert(sizeof(tPlayerSlot) == 39);
static_assert(sizeof(tGameSetup) == 1068);
static_assert(offsetof(tGameSetup, fromSave) == 352);
static_assert(offsetof(tGameSetup, randomSeed) == 358);
static_assert(offsetof(tGameSetup, localId) == 370);
static_assert(offsetof(tGameSetup, aiDifficulty) == 374);
static_assert(offsetof(tGameSetup, peerIds) == 379);
static_assert(offsetof(tGameSetup, slotCount) == 443);
static_assert(offsetof(tGameSetup, slots) == 444);
