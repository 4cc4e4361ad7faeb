// Mines, freeze fields and trigger barriers: laying them, setting them off,
// and closing a barrier's six cells while its switch is off.
#include "world/combat/mines_barriers.h"

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_timers.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/orders/order_start_parts.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/looks/sprite_parts.h"
#include "world/life/unit_behaviours.h"

namespace {

// Runs mines, freeze fields and trigger barriers, one object and one step per call. An installer
// pays, counts its progress up to installTime and then creates a hazard effect, which countHazard
// enters for its player. The hazard's own step watches its cell for an occupant or for the
// CELL_EXPLODE_MINE mark, and clears sight, counts and cell bits before the effect is removed. A
// barrier follows its trigger and switch: closed, it blocks six cells and kills the ground objects
// in them; open, it releases those cells again.
tObject* liveObject(uint16_t id) { return isValidObjectId(id) ? &objectPool[id] : nullptr; }
const tTypeInfo& typeOf(const tObject& o) { return typeInfoOrEmpty(o.tipo); }
bool onMap(int x, int y) { return battleMapSize.onMap(x, y); }

void tell(int text) {
    if (behaviourHooks.showText) behaviourHooks.showText(text, 232, false);
}

// The installer works only standing still on its order cell.
bool atWork(const tObject& o) {
    return o.xCel == o.order.x && o.yCel == o.order.y && o.stMoveGuard != ST_MOVE;
}

// One more (or one fewer) mine or field of the player, in its sector too.
void countHazard(int32_t player, int x, int y, int delta) {
    tPlayerState* s = players ? players->state(player) : nullptr;
    // An unknown player or a cell off the map changes neither number, so the total and the sector
    // counts move together.
    if (!s || !onMap(x, y)) return;
    s->mines += delta;
    // A sector is 8 x 8 cells: cell (19, 42) counts in sector [2][5]. The masks keep both indices
    // between 0 and 31.
    uint8_t& sector = s->minesPerSector[(x & 0xFF) / 8][(y & 0xFF) / 8];
    sector = uint8_t(sector + delta);
}

// Mines and freeze fields share this number, so mines use up room under kMaxFreezeFields too.
int32_t hazardCount(int32_t player) {
    const tPlayerState* s = players ? players->state(player) : nullptr;
    return s ? s->mines : 0;
}

bool researchedBy(int32_t player, int research) {
    // A player outside 0 to 7 counts as not having the research, and the tree is not asked about
    // him.
    return researchTree && player >= 0 && player < 8 && researchTree->isCompleted(research, player) != 0;
}

int32_t effectValueOf(int research) { return researchTree ? researchTree->effectValue(research) : 0; }

uint16_t createHazard(uint16_t type, int x, int y, uint16_t value, int32_t player) {
    tFxSpawn s;
    s.type = type;
    s.x = uint8_t(x);
    s.y = uint8_t(y);
    // Both pixel pairs start at the middle of the cell: cell (5, 3) gives (264, 84).
    s.xPix = s.dxPix = int16_t(x * 48 + 24);
    s.yPix = s.dyPix = int16_t(y * 24 + 12);
    s.damage = value;
    s.player = uint8_t(player);
    return createFx(s);
}

}  // namespace

int32_t installTime(uint16_t id) {
    const tObject* o = liveObject(id);
    if (!o) return 1;
    int64_t t = typeOf(*o).u16At(615);
    // The research value counts in sixteenths: a value of 12 turns a time of 80 into 60. The upper
    // limit below matches the 16-bit progress field, which could not reach a larger time.
    if (researchDone(*o, 27)) t = t * effectValueOf(27) / 16;
    // A time of 0 would never be reached by a counter that starts at 1.
    return t < 1 ? 1 : t > 0xFFFF ? 0xFFFF : int32_t(t);
}

void stepInstallMine(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || !atWork(*o) || !cellGrid) return;
    const tTypeInfo& t = typeOf(*o);
    uint16_t progress = o->get<uint16_t>(OFS_INSTALL_PROGRESS);
    // Progress 0 means that the next mine is not paid for yet. The cell and the money are checked
    // only now, so the price is taken once per mine and not at each step.
    if (progress == 0) {
        if (cellGrid->has(o->xCel, o->yCel, CELL_HAS_MINE)) return;
        const int32_t cost = t.u16At(613);
        if (!economy || economy->available(o->player) < cost) {
            if (isLocalPlayer(o->player)) tell(361);
            sendToGuard(id);
            return;
        }
        economy->debit(o->player, cost, CRED_BUILD);
    }
    ++progress;
    // Counting starts at 1 in the step that pays: with a time of 3 the mine is laid in the third
    // step, and with a time of 1 in the paying step itself.
    if (progress >= installTime(id)) {
        o->set<uint16_t>(OFS_MINES_LAID, uint16_t(o->get<uint16_t>(OFS_MINES_LAID) + 1));
        progress = 0;
        // The player's count rises only when an effect was really created, since clearHazard takes
        // one off again when the mine goes.
        if (createHazard(79, o->xCel, o->yCel, t.u16At(617), o->player)) countHazard(o->player, o->xCel, o->yCel, 1);
    }
    o->set<uint16_t>(OFS_INSTALL_PROGRESS, progress);
    o->flags |= OBJF_STATUS_DIRTY;
}

namespace {

// The animation runs on part 1, the part animationEnded watches, which is how
// stepInstallFreezeAnim notices the end of a phase.
void nextPhase(tObject& o, uint8_t state, int anim) {
    o.state = state;
    o.flags |= OBJF_REDRAW;
    o.mainPart = kNoMainPart;
    setPartAnim(o, 1, anim);
}

void startFreezeInstall(uint16_t id, tObject& o) {
    // The installer first turns part 0 to heading 6 over as many steps as that takes, and nothing
    // is paid until it faces that way.
    if (partHeading(o, 0) != 6) {
        setPartWantedHeading(o, 0, 6);
        return;
    }
    const int32_t cost = typeOf(o).u16At(613);
    if (!economy || economy->available(o.player) < cost) {
        if (isLocalPlayer(o.player) || id == 0) tell(361);
        sendToGuard(id);
        return;
    }
    // The state changes right after the payment, so startFreezeInstall is not reached again and
    // the price is taken once.
    economy->debit(o.player, cost, CRED_BUILD);
    nextPhase(o, ST_INSTALL_FREEZE_PREP, 2);
}

}  // namespace

// Shares one chain of states with stepInstallFreezeAnim. This function leads from
// ST_INSTALL_FREEZE to PREP and, when the time is up, from WAIT to END; the other leads from PREP
// to WAIT and lays the fields at END, each time once the animation is over.
void stepInstallFreezeTimed(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || !atWork(*o)) return;
    if (o->state == ST_INSTALL_FREEZE) {
        startFreezeInstall(id, *o);
    } else if (o->state == ST_INSTALL_FREEZE_WAIT) {
        const uint16_t progress = uint16_t(o->get<uint16_t>(OFS_INSTALL_PROGRESS) + 1);
        o->set<uint16_t>(OFS_INSTALL_PROGRESS, progress);
        if (progress >= installTime(id)) {
            o->set<uint16_t>(OFS_INSTALL_PROGRESS, 0);
            nextPhase(*o, ST_INSTALL_FREEZE_END, 4);
        }
    }
    if (liveObject(id)) objectPool[id].flags |= OBJF_STATUS_DIRTY;
}

namespace {

// The installer's own cell comes first, then north, east, south and west. The order matters when
// the limit on fields leaves room for only some of them.
constexpr int kFreezeCells[5][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};

bool animationEnded(const tObject& o) { return partAnim(o, 1, PART_FRAME_CHANNEL) == ANIM_NONE; }

bool holdsBuilding(int x, int y) {
    const uint16_t g = cellGrid->objTer(x, y);
    return g != 0 && isValidObjectId(g) && isBuildingKind(objectPool[g]);
}

// The fields are laid once no mine is left in the five cells; a mine there
// goes off first and the installer waits for it.
void layFreezeFields(uint16_t id, tObject& o) {
    for (const auto& d : kFreezeCells) {
        const int x = o.xCel + d[0], y = o.yCel + d[1];
        if (onMap(x, y) && cellGrid->has(x, y, CELL_HAS_MINE)) {
            // One mine is marked per call. The state stays ST_INSTALL_FREEZE_END with its
            // animation over, so the next step looks again and several mines go off one after
            // another.
            cellGrid->set(x, y, CELL_EXPLODE_MINE);
            return;
        }
    }
    for (const auto& d : kFreezeCells) {
        const int x = o.xCel + d[0], y = o.yCel + d[1];
        if (!onMap(x, y) || holdsBuilding(x, y) || cellGrid->terrainBlocks(LAYER_GROUND, x, y)) continue;
        // The limit is tested per cell because the count grows within this loop: with room for
        // two, the first two suitable cells get a field.
        if (cellGrid->has(x, y, CELL_KEEP_CLEAR) || hazardCount(o.player) >= kMaxFreezeFields) continue;
        if (createHazard(205, x, y, 0, o.player)) countHazard(o.player, x, y, 1);
    }
    // The installer is used up even when no cell could take a field. The event is counted before
    // killObject, while the object still exists.
    if (players) players->countEvent(STATEV_REMOVE, id, o.player);
    killObject(id);
}

}  // namespace

void stepInstallFreezeAnim(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || !atWork(*o) || !cellGrid || !animationEnded(*o)) return;
    if (o->state == ST_INSTALL_FREEZE_PREP) {
        // The waiting phase counts up from here, so whatever an earlier installation left in the
        // field must go.
        o->set<uint16_t>(OFS_INSTALL_PROGRESS, 0);
        nextPhase(*o, ST_INSTALL_FREEZE_WAIT, 3);
    } else if (o->state == ST_INSTALL_FREEZE_END) {
        layFreezeFields(id, *o);
    }
}

// --- mines and freeze fields ------------------------------------------------------------

namespace {

bool sightCounts(int32_t player) { return lista && lista->sightCounts(player); }

// The radius the hazard sees with is kept in its area field, and 0 means that it adds no sight.
uint16_t sightRadius(const tObject& fx) { return fx.get<uint16_t>(OFS_FX_AREA); }

// The hazard stops seeing; a reveal disc with its radius stays a while.
void dropSight(uint16_t id, tObject& fx) {
    const uint16_t r = sightRadius(fx);
    if (r == 0) return;
    if (sightCounts(fx.player)) lista->removeSight(fx.xCel, fx.yCel, cLista::sourceRadius(r), kFullDisc);
    // With the field at 0 a second call returns at once, so the same sight is not taken away
    // twice.
    fx.set<uint16_t>(OFS_FX_AREA, 0);
    tFxSpawn s;
    s.type = 84;
    s.src = id;
    s.x = s.paramC = fx.xCel;
    s.y = s.paramD = fx.yCel;
    s.area = r;
    s.player = fx.player;
    createFx(s);
}

// The hazard leaves its cell: sight, counts and cell bits go.
void clearHazard(uint16_t id, tObject& fx) {
    // Reads cell, player and radius from the record, so it has to run before removeEffect.
    dropSight(id, fx);
    countHazard(fx.player, fx.xCel, fx.yCel, -1);
    // The explode mark goes together with the mine bit; left behind, it would set off the next
    // mine laid in this cell.
    if (onMap(fx.xCel, fx.yCel)) cellGrid->clearBits(fx.xCel, fx.yCel, CELL_HAS_MINE | CELL_EXPLODE_MINE);
}

void followUp(const tObject& fx, int which) {
    const uint16_t type = typeOf(fx).fxFollowUp[which];
    // Type 0, kNoneWord and a number that is no effect type all mean that this hazard has no such
    // follow-up.
    if (type == 0 || type == kNoneWord || !isEffectType(type)) return;
    tFxSpawn s;
    s.type = type;
    s.x = fx.xCel;
    s.y = fx.yCel;
    s.xPix = s.dxPix = fx.xPix;
    s.yPix = s.dyPix = fx.yPix;
    s.player = fx.player;
    createFx(s);
}

// Only the ground layer is looked up, so air objects set off neither mines nor freeze fields.
uint16_t groundOccupant(const tObject& fx) {
    if (!cellGrid || !onMap(fx.xCel, fx.yCel)) return 0;
    const uint16_t g = cellGrid->objTer(fx.xCel, fx.yCel);
    return isValidObjectId(g) ? g : 0;
}

// A mine sees as far as research 29 lets its owner.
void updateMineSight(tObject& fx) {
    // The research is looked up for techOwner, while the sight below is given to player.
    const uint16_t r = researchedBy(fx.techOwner, 29) ? uint16_t(effectValueOf(29) & 0xFF) : 0;
    const uint16_t old = sightRadius(fx);
    if (r == old) return;
    if (sightCounts(fx.player)) {
        if (old) lista->removeSight(fx.xCel, fx.yCel, cLista::sourceRadius(old), kFullDisc);
        if (r) lista->addSight(fx.xCel, fx.yCel, cLista::sourceRadius(r), kFullDisc);
    }
    fx.flags |= OBJF_REDRAW;
    // Keeps the radius that was just added, as the next change and dropSight must take away the
    // same one.
    fx.set<uint16_t>(OFS_FX_AREA, r);
}

}  // namespace

void stepMine(uint16_t id) {
    tObject* fx = objectLists && objectLists->isFx(id) ? &objectPool[id] : nullptr;
    if (!fx || !cellGrid) return;
    updateMineSight(*fx);
    const uint16_t occupant = groundOccupant(*fx);
    const bool friendly = occupant && isAllied(id, occupant);
    // An allied building clears the mine away without a blast, even when the cell carries the
    // explode mark.
    if (friendly && isBuildingKind(objectPool[occupant])) {
        clearHazard(id, *fx);
        removeEffect(id);
        return;
    }
    const bool enemy = occupant && !friendly;
    // An enemy on the cell is enough to set the mine off. Over a friend or an empty cell it waits
    // for the mark.
    if (!enemy && !(onMap(fx->xCel, fx->yCel) && cellGrid->has(fx->xCel, fx->yCel, CELL_EXPLODE_MINE))) return;
    // The cell bits go before the strike, so setOffMine finds no mine in this cell to mark again.
    clearHazard(id, *fx);
    // The blast under somebody, friend or foe, is the second follow-up.
    followUp(*fx, occupant ? 1 : 0);
    if (passServices.impact) passServices.impact(id);
    // The strike may already have freed the effect, so it is removed only if it still is one.
    if (objectLists->isFx(id)) removeEffect(id);
}

void stepFreezeField(uint16_t id) {
    tObject* fx = objectLists && objectLists->isFx(id) ? &objectPool[id] : nullptr;
    if (!fx || !cellGrid) return;
    const uint16_t occupant = groundOccupant(*fx);
    // Unlike with mines, a building of either side clears the field, and nobody is frozen.
    if (occupant && isBuildingKind(objectPool[occupant])) {
        clearHazard(id, *fx);
        removeEffect(id);
        return;
    }
    uint16_t victim = 0;
    if (occupant && !isAllied(id, occupant)) {
        const tObject& v = objectPool[occupant];
        const uint8_t phase = v.get<uint8_t>(OFS_MOVE_PHASE);
        // A moving enemy is caught only in phase 0 or 1 of its step; in a later phase the field
        // stays and looks again at its next step.
        if (v.stMoveGuard != ST_MOVE || phase <= 1) victim = occupant;
    }
    if (!victim && !(onMap(fx->xCel, fx->yCel) && cellGrid->has(fx->xCel, fx->yCel, CELL_EXPLODE_MINE))) return;
    clearHazard(id, *fx);
    followUp(*fx, 1);
    // A field set off by the mark alone still shows its follow-up but has nobody to freeze.
    if (victim) {
        tObject& v = objectPool[victim];
        // Flags and boxes use up the field without being frozen.
        if (v.state != ST_FLAG && v.state != ST_BOX) v.freeze = uint16_t(effectValueOf(107));
        if (v.tipo == 50) setCritterHostile(victim, 1);
        if (v.tipo == 51) endDisguise(victim);
        playAt(v, 279);
    }
    removeEffect(id);
}

void stepHazard(uint16_t fx) {
    if (!isValidObjectId(fx)) return;
    if (objectPool[fx].state == 135) stepMine(fx);
    else if (objectPool[fx].state == 159) stepFreezeField(fx);
}

// --- barriers -------------------------------------------------------------------------

namespace {

// Offsets for kind 0, which runs up and to the right; kind 2 mirrors them to the left. From cell
// (10, 10), kind 0 covers (11, 9) to (13, 6) and kind 2 covers (9, 9) to (7, 6).
constexpr int kBarrierCells[6][2] = {{1, -1}, {1, -2}, {2, -2}, {2, -3}, {3, -3}, {3, -4}};

template <class F>
void forBarrierCells(const tObject& o, int kind, F&& f) {
    for (const auto& d : kBarrierCells) {
        const int x = o.xCel + (kind == 0 ? d[0] : -d[0]), y = o.yCel + d[1];
        if (onMap(x, y)) f(x, y);  // cells past the map edge are skipped
    }
}

// Open takes both the trigger and the switch. As long as no switchSet hook is installed, the
// barrier counts as closed.
bool barrierOpen(const tObject& o) {
    if (o.get<uint8_t>(OFS_DD_TRIGGERED) == 0) return false;
    return timerHooks.switchSet && timerHooks.switchSet(o.get<uint8_t>(OFS_DD_SWITCH));
}

// The barrier's effect word is 0 while it is open. Closed without its look
// (no free id, no effect type) it holds the barrier's own id: never an
// effect, within the ids a saved game accepts, and still telling the switch
// that there are cells to open.
void showClosed(uint16_t id, tObject& o, int kind) {
    const uint16_t shown = o.get<uint16_t>(OFS_DD_FX);
    // A word equal to the barrier's own id goes on, so a look that could not be created is tried
    // again at each step.
    if (shown != 0 && shown != id) return;
    o.set<uint16_t>(OFS_DD_FX, id);
    const uint16_t type = typeOf(o).u16At(878);
    if (!isEffectType(type)) return;
    tFxSpawn s;
    s.type = type;
    s.x = o.xCel;
    s.y = o.yCel;
    // The look sits in the middle of the six cells, two cells to the side of the barrier's centre:
    // for column 10, centre 504, that is 600 or 408.
    s.xPix = s.dxPix = int16_t(kind == 0 ? o.xCel * 48 + 120 : o.xCel * 48 - 72);
    s.yPix = s.dyPix = int16_t((o.yCel - 2) * 24);
    s.player = o.player;
    const uint16_t fx = createFx(s);
    if (fx == 0) return;
    for (int part = 0; part < 2; ++part) setPartHeading(objectPool[fx], part, kind == 0 ? 0 : 15);
    o.set<uint16_t>(OFS_DD_FX, fx);
}

// The stored id still names this barrier's look: not the closed-without-look
// mark, and an effect of the barrier's type (an id freed elsewhere and taken
// by another effect is not freed here).
bool ownsBarrierEffect(const tObject& o, uint16_t id, uint16_t fx) {
    return fx != id && objectLists && objectLists->isFx(fx) && objectPool[fx].tipo == typeOf(o).u16At(878);
}

// A ground occupant caught in a closing barrier dies; one already dying is
// left alone, so its death counts once.
void crush(uint16_t victim) {
    tObject& v = objectPool[victim];
    if (v.state == ST_DYING) return;
    // Holograms and unfinished or demolished buildings of side 0 die as well, but their deaths are
    // not counted.
    const bool siteOfSide0 = isBuildingKind(v) && typeSide(v) == 0 &&
                             (v.state == ST_INCOMPLETE || v.state == ST_DEMOLISHED);
    if (players && !(v.flags & OBJF_HOLOGRAM) && !siteOfSide0) players->countEvent(STATEV_DEATH, victim, v.player);
    tOrder die{ORDEM_DIE, 0, 0, 2, PATH_NONE};
    // The current order is left before the death order starts, so its own ending still runs.
    leaveOrder(victim, die);
    startOrder(victim, die);
}

}  // namespace

void stepBarrier(uint16_t id) {
    tObject* o = liveObject(id);
    // Kind 1 stands in for an id that is not valid, and the test below turns it away with the
    // other kinds that have no cells.
    const int kind = o ? o->get<uint8_t>(OFS_DD_KIND) : 1;
    if (!o || !cellGrid || (kind != 0 && kind != 2)) return;
    if (barrierOpen(*o)) {
        const uint16_t fx = o->get<uint16_t>(OFS_DD_FX);
        // The word doubles as the record of blocked cells: at 0 they have been released already,
        // so unblockCell runs once per opening.
        if (fx == 0) return;  // open already
        if (ownsBarrierEffect(*o, id, fx)) removeEffect(fx);
        o->set<uint16_t>(OFS_DD_FX, 0);
        forBarrierCells(*o, kind, [](int x, int y) {
            cellGrid->clearBits(x, y, CELL_RESERV_TER);
            if (moveGrid) moveGrid->unblockCell(x, y, LAYER_GROUND);
        });
        return;
    }
    // Closing is repeated at each step while the barrier is shut, so an object that gets into the
    // cells later is caught too. The word set here is what lets the next opening release them.
    showClosed(id, *o, kind);
    forBarrierCells(*o, kind, [](int x, int y) {
        cellGrid->set(x, y, CELL_RESERV_TER);
        if (moveGrid) moveGrid->blockCell(x, y, LAYER_GROUND);
        const uint16_t g = cellGrid->objTer(x, y);
        if (isValidObjectId(g)) crush(g);
    });
}

// --- the names the passes call --------------------------------------------------------

void installMineStep(uint16_t id) { stepInstallMine(id); }
void installFreezeTurn(uint16_t id) { stepInstallFreezeTimed(id); }
void installFreezeStep(uint16_t id) { stepInstallFreezeAnim(id); }
void infraStep(uint16_t id) { stepBarrier(id); }
