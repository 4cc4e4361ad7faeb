// Cloning and holograms of the cloning building, and the research lab's turn.
#include "world/works/building_work.h"

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/life/map_presence.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/player_table.h"
#include "world/life/unit_behaviours.h"

tBuildingWorkHooks buildingWorkHooks;

namespace {

constexpr int32_t IAEVENT_UNIT_GIVEN = 19;
constexpr uint16_t FX_CLONE = 121;
constexpr uint16_t FX_HOLOGRAM = 122;

// Takes 100 whole units in 16.16 without testing the balance, so a caller that needs enough charge
// has to test it beforehand.
void takeCharge(tObject& building, uint16_t offset) {
    building.set<int32_t>(offset, building.get<int32_t>(offset) - kCopyCharge);
}

// The flash at the centre of an object's picture, for the building's owner.
void flashAt(uint16_t kind, int32_t player, const tObject& at) {
    const tTypeInfo& t = typeInfoOrEmpty(at.tipo);
    tFxSpawn s;
    s.type = kind;
    s.xPix = s.dxPix = int16_t(at.xPix - t.originX + 24);
    s.yPix = s.dyPix = int16_t(at.yPix - t.originY + 12 + at.altitude);
    s.x = at.xCel;
    s.y = at.yCel;
    s.player = uint8_t(player);
    createFx(s);
}

// Shared by clones and holograms. It takes no charge itself, so when no unit could be spawned the
// callers return 0 with the charge untouched.
uint16_t makeCopy(uint16_t building, uint16_t unit, int32_t type, uint16_t fx) {
    const tObject& b = objectPool[building];
    const uint16_t copy = spawnAtExit(b, type);
    if (copy == 0) return 0;
    // The copy takes the building's settings and goes to its rally point, as a produced unit does.
    equipAsProduced(b, copy);
    flashAt(fx, b.player, objectPool[copy]);
    // A clone flashes at the original too, a hologram only at the copy.
    if (fx == FX_CLONE) flashAt(fx, b.player, objectPool[unit]);
    return copy;
}

}  // namespace

// Only a real unit is copied. A hologram is destroyed and a disguised critter of a non-ally is
// unmasked instead; both cost a full charge although the result is 0, so 0 does not mean that
// nothing was spent.
uint16_t cloneUnit(uint16_t building, uint16_t unit) {
    tObject* b = findObject(building);
    tObject* u = findObject(unit);
    if (!b || !u) return 0;
    if (u->flags & OBJF_HOLOGRAM) {
        deathEffects(unit);
        killObject(unit);
        takeCharge(*b, OFS_MISSILE_CHARGE);
        return 0;
    }
    // Without a player table no alliance can be shown, and the disguise ends. An ally's disguised
    // critter goes on to be copied, still as type 51.
    if (u->tipo == 51 && !(players && players->relation(u->player, b->player) == STATUS_ALLY)) {
        endDisguise(unit);
        takeCharge(*b, OFS_MISSILE_CHARGE);
        return 0;
    }
    const uint16_t copy = makeCopy(building, unit, u->tipo, FX_CLONE);
    if (copy == 0) return 0;
    takeCharge(*b, OFS_MISSILE_CHARGE);
    if (players) players->countEvent(STATEV_MAKE, copy, PLAYER_LOCAL);
    if (removalHooks.aiEvent) removalHooks.aiEvent(b->player, IAEVENT_UNIT_GIVEN, copy, building);
    return copy;
}

// Draws on its own charge, apart from the one for clones, and reports neither a made unit nor an
// AI event. A disguised critter is copied as the plain critter, type 50.
uint16_t makeHologram(uint16_t building, uint16_t unit) {
    tObject* b = findObject(building);
    const tObject* u = findObject(unit);
    if (!b || !u) return 0;
    const uint16_t copy = makeCopy(building, unit, u->tipo == 51 ? 50 : u->tipo, FX_HOLOGRAM);
    if (copy == 0) return 0;
    takeCharge(*b, OFS_HOLOGRAM_CHARGE);
    // This mark is what makes cloneUnit destroy the copy instead of cloning it.
    objectPool[copy].flags |= OBJF_HOLOGRAM;
    return copy;
}

// --- the research lab -------------------------------------------------------------------

namespace {

// The panel's copies follow only while no command of the lab is in flight.
void refreshShown(tObject& lab) {
    if (lab.get<uint8_t>(OFS_PROD_PENDING) != 0 || lab.contOrders != 0) return;
    lab.set<int32_t>(OFS_LAB_GOAL_SHOWN, lab.get<int32_t>(OFS_LAB_GOAL));
    lab.set<int32_t>(OFS_LAB_STEP_SHOWN, lab.get<int32_t>(OFS_LAB_STEP));
}

void stopLab(uint16_t id, tObject& lab, int32_t research, bool searched) {
    // Called before the fields are cleared, so the hook can still read the lab's old goal and
    // step.
    if (isLocalPlayer(lab.player) && buildingWorkHooks.labStopped) buildingWorkHooks.labStopped(id, research);
    lab.set<uint8_t>(OFS_LAB_RESEARCHING, 0);
    lab.set<uint8_t>(OFS_LAB_AUTO, 0);
    lab.set<int32_t>(OFS_LAB_STEP, 0);
    lab.set<int32_t>(OFS_LAB_GOAL, 0);
    lab.statusFlags |= STATUSF_LOOK_CHANGED;
    lab.flags |= OBJF_READY;
    // After a failed automatic search the flag is left to researchTurn, which sets it at the end
    // of the same turn.
    if (!searched) lab.flags |= OBJF_STATUS_DIRTY;
}

// The step after a completed one: toward the goal, or (automatic) toward a
// new goal; false when the lab stopped.
bool moveOn(uint16_t id, tObject& lab, int32_t done) {
    const int32_t owner = lab.player;
    int32_t next = researchTree->nextStepToward(lab.get<int32_t>(OFS_LAB_GOAL), owner);
    const bool automatic = lab.get<uint8_t>(OFS_LAB_AUTO) != 0;
    // A step of 0 means nothing is left toward the goal. Only an automatic lab then looks for a
    // new goal, and it stops as well if there is none or the new goal has no open step.
    if (next == 0 && automatic) {
        const int32_t goal = bestResearch(owner, typeInfoOrEmpty(lab.tipo).side);
        lab.set<int32_t>(OFS_LAB_GOAL, goal);
        if (goal != 0) next = researchTree->nextStepToward(goal, owner);
    }
    if (next == 0) {
        stopLab(id, lab, done, automatic);
        return false;
    }
    lab.set<int32_t>(OFS_LAB_STEP, next);
    return true;
}

int32_t labRate(uint16_t id) { return researchTreeHooks.labPowerRate ? researchTreeHooks.labPowerRate(id) : 256; }

}  // namespace

void researchTurn(uint16_t id) {
    tObject* o = findObject(id);
    if (!o || !researchTree) return;
    tObject& lab = *o;
    refreshShown(lab);
    // Follows the automatic flag under a similar rule to refreshShown: not while a command is
    // waiting.
    if (lab.abilityBytes[0] == 0 && lab.contOrders == 0) lab.abilityBytes[1] = lab.get<uint8_t>(OFS_LAB_AUTO);
    if (lab.get<uint8_t>(OFS_LAB_RESEARCHING) == 0) return;
    // Kept in a local because moveOn overwrites the lab's step, and the hook below must name the
    // completed one.
    const int32_t step = lab.get<int32_t>(OFS_LAB_STEP);
    if (researchTree->isCompleted(step, lab.player)) {
        // Finished meanwhile (another lab): go on without paying again.
        moveOn(id, lab, step);
    } else if (researchTree->advanceResearch(step, lab.player, labRate(id)) == 2) {
        // A result of 2 means this turn completed the step. moveOn runs first because the hook
        // needs its answer; if the lab stops, the local player gets labStopped and then
        // researchCompleted with goesOn false.
        const bool goesOn = moveOn(id, lab, step);
        if (isLocalPlayer(lab.player) && buildingWorkHooks.researchCompleted)
            buildingWorkHooks.researchCompleted(id, step, goesOn);
    }
    // Repeated after the work so that a new step or goal shows in the same turn.
    refreshShown(lab);
    lab.flags |= OBJF_STATUS_DIRTY;
}

void researchStep(uint16_t id) { researchTurn(id); }
