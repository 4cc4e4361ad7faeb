// The per-turn upkeep of every object (freeze countdown, regeneration, the
// power refresh, damage smoke) and the work of producing buildings: unit
// production and the self-construction and self-dismantling of robot-side
// buildings; also the power amount and display name of an object.
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "objects/type_info.h"

// Calls above the world: what the local player is told. Empty hooks show
// nothing; none changes a synchronised result.
struct tUpkeepHooks {
    // A text of the string table (nullptr or "" when there is none).
    const char* (*gameString)(int32_t n) = nullptr;
    // A unit was produced or a building completed for the local player: the
    // message line, the last-event cell, the sound and the side panel.
    void (*unitProduced)(uint16_t factory, uint16_t unit) = nullptr;
    // "%s: %s" with string `text` and the display name. `withSound` tells the
    // self-building road from the worker's; neither line has a message sound
    // (the type's completion sound plays either way).
    void (*buildingCompleted)(uint16_t building, int32_t text, bool withSound) = nullptr;
    // String `text` on the message line in the colour of constant 232.
    void (*showNotice)(int32_t text) = nullptr;
    // A refusal told to the worker's owner: string `text` with the message
    // sound, displaceable.
    void (*tellOwner)(int32_t text) = nullptr;
    // A critter born to another player plays its appearance sound at its cell.
    void (*critterAppears)(uint16_t unit) = nullptr;
};
extern tUpkeepHooks upkeepHooks;


// The power a building produces with wind, high ground and research; never
// below 0.
uint16_t powerAmount(uint16_t id);
// The demand of a building: its power steps and its type's demand.
int32_t powerDemandOf(uint16_t id);
// A building joins the power grid with its amount and demand (side 1: its
// owner's pool).
void joinPower(uint16_t id);
// The name the local player sees for an object.
const char* displayName(uint16_t id);
// A work time of the type with the fast shift applied; never 0.
int32_t workTime(int32_t time, bool fast);

// Per turn, in the order the object pass calls them.
void freezeCountdown(uint16_t id);
void regenerate(uint16_t id);
// regenerate heals no unit at no upkeep, of the robot side or a hologram.
// Inline: the turn pass asks it before the call.
inline bool mayRegenerate(const tObject& o) {
    return o.get<uint8_t>(OFS_MAINT) != 0 && typeInfoOrEmpty(o.tipo).side != 1 && !(o.flags & OBJF_HOLOGRAM);
}
void refreshDemand(uint16_t id);
void damageSmoke(uint16_t id);
int produce(uint16_t id);
void refreshProduction(uint16_t id);
void selfConstruct(uint16_t id);
void selfDismantle(uint16_t id);

struct tObject;
// A new unit of `type` for the building's owner at the building's exit cell;
// 0 when it cannot be placed. Production, cloning and the market place their
// units this way.
uint16_t spawnAtExit(const tObject& building, int32_t type);
// A unit made or bought at a building takes the building's home cell and
// route, its automatic-abilities setting and its chase and retreat settings,
// derives its chase range and retreat threshold from them (workers, harvesters
// and their robot counterparts never chase), and gets the rally order queued.
void equipAsProduced(const tObject& building, uint16_t unit);
