// Creation of every object of a battle (units, buildings, trees and
// decorations, resource sites, effects, the missile) and its entry into the
// battle world: the cell grid, sight and guard lists, movement and power grids.
// Creation lives in the world library because it registers with all of them.
#pragma once
#include <cstdint>

// A unit to create. The cell is rewritten to the free cell actually used.
struct tUnitSpawn {
    int32_t type = 0;
    int32_t player = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t variant = 15;  // hero record 0..7, 15 none
};

// An effect to create; each effect type reads the fields it needs.
struct tFxSpawn {
    uint16_t src = 0;
    uint16_t kind = 0;
    uint8_t x = 0, y = 0;
    uint8_t paramA = 0;
    uint16_t damage = 0;
    uint8_t paramB = 0;
    uint16_t target = 0;
    int16_t xPix = 0, yPix = 0;
    int16_t dxPix = 0, dyPix = 0;
    uint16_t type = 0;
    uint8_t paramC = 0, paramD = 0;
    uint16_t area = 0;
    uint8_t player = 8;
    uint16_t timer = 0;
    uint8_t paramE = 0;
};

// Calls into layers above the creation of objects. The sound call gets its
// sound number with the rnd draw already made, so a headless run draws the
// same numbers as one with sound.
struct tCreationHooks {
    void (*playSoundAt)(int32_t sound, int x, int y, uint16_t id) = nullptr;
    void (*clearOrders)(uint16_t id) = nullptr;            // the order queue of the object
    void (*ghostAdd)(uint16_t id) = nullptr;               // remembered buildings
    void (*addBaseBuilding)(uint16_t id, int32_t type, int x, int y, int32_t player) = nullptr;
    void (*siteVisualState)(uint16_t id) = nullptr;        // look of resource buildings
    void (*announceMissile)(int32_t player) = nullptr;     // message line and interface sound
    void (*aiEvent)(int32_t player, int32_t event, int32_t a) = nullptr;
    int32_t (*windValue)() = nullptr;                      // the battle's wind, 0..100
};
extern tCreationHooks creationHooks;

uint16_t createUnit(tUnitSpawn& spawn);
uint16_t createBuilding(int32_t type, int32_t player, int x, int y, bool joinPower);
uint16_t createDoodad(int32_t type, int32_t player, int x, int y, int32_t value);
uint16_t createSite(int32_t type, int32_t player, int x, int y, int32_t amount, uint8_t siteKind,
                    uint8_t siteKind2, bool joinPower);
uint16_t createFx(const tFxSpawn& spawn);
void becomeDeadTree(uint16_t id);
uint16_t launchIcbm(uint16_t source, int x, int y, int32_t player);
// A missile that ends (lands or is destroyed) frees its launcher's link to it.
void releaseLauncher(uint16_t missile);

// Missiles in flight (the battle's list): at most kMaxMissiles; a launch
// beyond that still flies but is not listed. `values` marks a missile taken
// over by espionage.
constexpr int kMaxMissiles = 8;
struct tMissileList {
    int32_t count = 0;
    uint16_t ids[kMaxMissiles] = {};
    int32_t values[kMaxMissiles] = {};
};
// The running battle's list: synchronised state, emptied when a battle is
// set up, stored in and taken from a saved game, covered by the world
// checksum. The battle installs its own list; without a battle (tools, tests
// of the world alone) a spare list stands in.
static_assert(sizeof(tMissileList) == 52, "no padding: the world checksum takes the list whole");
tMissileList& battleMissiles();
void installBattleMissiles(tMissileList* list);
// Takes the entry at `slot` off the list: the last entry moves into its place.
void unlistMissileAt(int slot);

