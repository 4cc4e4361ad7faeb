// The death of an object: it leaves the battlefield (cells, guard map, sight,
// power, selection) the moment its ORDEM_DIE order starts, leaves behind what
// its death produces, and waits in ST_DYING until nothing references it.
#pragma once
#include <cstdint>

// Calls into the layers above the world (computer player, interface, screen,
// remembered buildings) that a death tells. Empty hooks do nothing: none of
// them changes a synchronised result.
struct tRemovalHooks {
    void (*aiEvent)(int32_t player, int32_t event, uint16_t a, uint16_t b) = nullptr;
    void (*dropOrderEffects)(uint16_t id) = nullptr;         // order markers that name the object
    void (*markObjectCells)(uint16_t id) = nullptr;          // the screen redraws under the sprite
    void (*toggleSelection)(uint16_t id) = nullptr;          // select / unselect for the local human
    void (*removePartnerSelection)(uint16_t id) = nullptr;
    void (*addPartnerSelection)(uint16_t id) = nullptr;
    void (*chooseForSelection)() = nullptr;                  // the side panel follows the selection
    void (*removeFromUnitGroups)(uint16_t id) = nullptr;
    void (*ghostRemove)(uint16_t id) = nullptr;              // remembered buildings
    void (*showMessage)(int32_t text, int32_t soundConstant) = nullptr;
    void (*endMission)(uint16_t centre) = nullptr;           // espionage of an intelligence centre
    void (*resetVirusBuild)(uint16_t centre) = nullptr;
    // Sector reconnaissance and base regions of the player table.
    void (*seeCell)(int x, int y, int32_t player) = nullptr;
    void (*removeBaseBuilding)(int x, int y, int32_t player) = nullptr;
};
extern tRemovalHooks removalHooks;

// Computer-player events a death reports.
constexpr int32_t IAEVENT_UNIT_REMOVED = 11;
constexpr int32_t IAEVENT_UNIT_REPLACES = 17;

// A scrap heap of amount a is worth a / kScrapRatio credits.
constexpr uint32_t kScrapRatio = 40;

// Takes the object off the battlefield and puts it in ST_DYING (see above).
// Run only by the start of an ORDEM_DIE order, whose obj is the cause of death.
void removeObject(uint16_t id);

// A carried unit dies inside its transport: its references go back, it counts
// as a death and waits in ST_DYING (the caller clears the carried list).
void killCarriedUnit(uint16_t id);

struct tObject;
// The passengers of a transport die with it (or are lost when it changes
// hands): each counts as a death of its owner and frees its id in time.
void killPassengers(tObject& transport);
// The owner's sight leaves the object's cell; a short-lived marker (effect 84)
// keeps the area seen for a while.
void leaveSightBehind(uint16_t id, int32_t player);
