// Timed effects: debris waiting on a cell, damage attached to a host, reveal
// discs, the map sweep and ambient creatures, and the routines the object
// passes call per state group.
#include "world/combat/effects.h"

#include "base/empty_hook.h"
#include "base/random.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/damage.h"
#include "world/combat/effects_internal.h"
#include "world/economy/maintenance.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/map/directions.h"
#include "world/map/map_size.h"
#include "world/sight/lista.h"

namespace {

bool liveUnit(uint16_t id) { return id != 0 && objectLists && objectLists->isUnit(id); }
bool sightCountsFor(int32_t player) { return lista && player != kNeutralPlayer && lista->sightCounts(player); }
// Yields 0 when no generator is installed, and a negative bound counts as 0, so callers may pass a
// difference that can go below zero.
int32_t draw(int32_t n) { return rnd ? rnd->nextInt(n < 0 ? 0 : n) : 0; }

// Gives 0 unless the player has completed the research, so the results can be summed without
// further checks.
int32_t researchBonus(int32_t research, int32_t player) {
    if (!researchTree || !researchTree->isCompleted(research, player)) return 0;
    return researchTree->effectValue(research);
}

// The burn value of a host: its type's value plus the fire research of its
// tech owner, scaled by maintenance for a unit.
int32_t burnValue(const tObject& h) {
    const tTypeInfo& t = typeInfoOrEmpty(h.tipo);
    int32_t b = t.impactValues[0];
    const int p = h.techOwner;
    // Types 6 and 7 add two researches, as do 29 and 30, so with both completed the bonuses stack
    // on the type's own value.
    switch (h.tipo) {
    case 0: case 3: case 5: case 9: case 10: b += researchBonus(53, p); break;
    case 4: b += researchBonus(54, p); break;
    case 6: case 7: b += researchBonus(54, p) + researchBonus(55, p); break;
    case 27: case 28: b += researchBonus(134, p); break;
    case 29: case 30: b += researchBonus(134, p) + researchBonus(135, p); break;
    default: break;
    }
    // Scaling comes after the research sum, so the maintenance level scales the bonus as well; for
    // other kinds the sum stays as it is.
    if (t.kind == TYPEKIND_UNIT) b = levelScaled(b, h.get<uint8_t>(OFS_MAINT));
    return b;
}

// Searches the host's four effect slots; -1 means the effect is in none of them, which callers
// must test before indexing.
int hostSlot(const tObject& h, uint16_t fx) {
    for (int s = 0; s < 4; ++s)
        if (h.impactFx[s] == fx) return s;
    return -1;
}

// Leaves early when the flag already agrees, so cells are marked only when the visibility really
// changes.
void setShown(uint16_t fx, bool shown) {
    tObject& o = objectPool[fx];
    if (shown == !(o.flags & OBJF_OFF_MAP)) return;
    if (effectHooks.markObjectCells) effectHooks.markObjectCells(fx);
    o.flags = shown ? o.flags & ~OBJF_OFF_MAP : o.flags | OBJF_OFF_MAP;
}

}  // namespace

// Counts down while the cell is free. With 3 turns the first two calls return 1 and the third
// starts the fade. An object on the cell starts the fade at once with the counter untouched; a
// cell off the map counts as free. The 0 returned means the wait is over, not that the effect is
// gone: its id stays in use in state FXST_FADE.
int stepCellWait(uint16_t fx) {
    tObject& o = objectPool[fx];
    const bool occupied = cellGrid && battleMapSize.onMap(o.xCel, o.yCel) && cellGrid->objTer(o.xCel, o.yCel) != 0;
    if (!occupied) {
        const uint16_t turns = o.get<uint16_t>(OFS_FX_TURNS);
        o.set<uint16_t>(OFS_FX_TURNS, uint16_t(turns ? turns - 1 : 0));
        if (turns > 1) return 1;
    }
    o.state = FXST_FADE;
    o.parts[0].anim = uint16_t((o.parts[0].anim & ~(ANIM_INDEX | ANIM_STEP)) | 1);
    o.parts[0].pose |= POSE_CHANGED;
    return 0;
}

// A return of 0 ends the effect, but its id is not freed here. If the host is no longer a live
// unit, nothing on it is touched, neither its reference count nor its slots.
int stepAttachedDamage(uint16_t fx) {
    tObject& o = objectPool[fx];
    const uint16_t host = o.get<uint16_t>(OFS_FX_SOURCE);
    if (!liveUnit(host)) return 0;
    tObject& h = objectPool[host];
    const uint16_t turns = o.get<uint16_t>(OFS_FX_TURNS);
    // The counter is tested before it is lowered, so it cannot wrap below 0: with 2 turns, two
    // calls do damage and the third lets the host go.
    if ((h.flags & OBJF_OFF_MAP) || turns == 0 || h.state == ST_TREE_BURNING) {
        h.releaseRef();
        const int slot = hostSlot(h, fx);
        if (slot >= 0) h.impactFx[slot] = 0;
        // The host is let go once: a caller that steps the ended effect again
        // finds no host and cannot release it a second time.
        o.set<uint16_t>(OFS_FX_SOURCE, 0);
        return 0;
    }
    o.set<uint16_t>(OFS_FX_TURNS, uint16_t(turns - 1));
    const uint16_t damage = o.get<uint16_t>(OFS_FX_DAMAGE);
    // A damage field of 0 switches off the whole burn, including the host type's value and its
    // research; otherwise both parts are added together.
    if (damage != 0) damageObject(host, burnValue(h) + damage, 0);
    if (typeInfoOrEmpty(h.tipo).kind == TYPEKIND_BUILDING && !(o.flags & OBJF_OFF_MAP)) {
        tFxSpawn smoke;
        smoke.type = uint16_t(98 + draw(3));  // draw: smoke of a burning building
        smoke.player = kNeutralPlayer;
        smoke.dxPix = int16_t(o.xPix - typeInfoOrEmpty(o.tipo).originX);
        smoke.dyPix = o.yPix;
        createFx(smoke);  // smoke that cannot be created is skipped
    }
    return 1;
}

// On a host that is not a building the effect is moved to the fire point, altitude included, and
// copies the host's visibility. On a building it keeps its position and is only shown or hidden.
void followHost(uint16_t fx) {
    tObject& o = objectPool[fx];
    const uint16_t host = o.get<uint16_t>(OFS_FX_SOURCE);
    if (!liveUnit(host)) return;
    const tObject& h = objectPool[host];
    const tTypeInfo& ht = typeInfoOrEmpty(h.tipo);
    if (ht.kind != TYPEKIND_BUILDING) {
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        const int16_t x = int16_t(h.xPix + int16_t(ht.firePointX) + t.originX);
        const int16_t y = int16_t(h.yPix + int16_t(ht.firePointY) + t.originY + h.altitude);
        if (x != o.xPix || y != o.yPix) o.flags |= OBJF_REDRAW;
        o.xPix = x;
        o.yPix = y;
        setShown(fx, !(h.flags & OBJF_OFF_MAP));
        return;
    }
    const int slot = hostSlot(h, fx);
    if (slot < 0) return;
    const bool complete = h.get<uint8_t>(OFS_PERCENT_SHOWN) >= 100;
    // The integer division sets the limit at three quarters: with maxHp 400, 300 hp gives 3 and
    // passes, 299 gives 2 and fails. A maxHp of 0 fails without dividing.
    const bool sound = ht.maxHp != 0 && 4 * uint32_t(h.hp) / ht.maxHp >= 3;
    if (complete && sound) setShown(fx, true);
    else if (!slotAlwaysShown(ht, slot)) setShown(fx, false);
}

// Each time the timer runs out the disc shrinks by one. From radius 2 the first expiry swaps it
// for 1, the second for 0, and the third removes the last disc and the effect. The disc taken off
// must be the one last added, so cell and radius must not be changed in between.
void stepReveal(uint16_t fx) {
    tObject& o = objectPool[fx];
    const int32_t timer = o.get<int32_t>(OFS_FX_TIMER) - 1;
    o.set<int32_t>(OFS_FX_TIMER, timer);
    if (timer > 0) return;
    o.set<int32_t>(OFS_FX_TIMER, fxPeriod(typeInfoOrEmpty(o.tipo)));
    const int x = o.get<uint8_t>(OFS_FX_CELL_X), y = o.get<uint8_t>(OFS_FX_CELL_Y);
    const int r = o.get<uint8_t>(OFS_FX_RADIUS);
    if (sightCountsFor(o.player)) lista->removeSight(x, y, r, kFullDisc);
    if (r == 0 || r == 255) {
        removeEffect(fx);
        return;
    }
    o.set<uint8_t>(OFS_FX_RADIUS, uint8_t(r - 1));
    if (sightCountsFor(o.player)) lista->addSight(x, y, r - 1, kFullDisc);
}

namespace {

struct tSweepLine {
    bool rows;
    int start, end, step;
};

// The lines run from 1 to size - 2, leaving out the outermost rows and columns: at height 48,
// direction 0 goes from row 1 to 46 and direction 1 from 46 back to 1. Both ends are included.
tSweepLine sweepLine(int dir) {
    const int w = battleMapSize.width, h = battleMapSize.height;
    switch (dir & 3) {
    case 0: return {true, 1, h - 2, 1};
    case 1: return {true, h - 2, 1, -1};
    case 2: return {false, w - 2, 1, -1};
    default: return {false, 1, w - 2, 1};
    }
}

void sweepSight(const tObject& o, const tSweepLine& line, int pos, bool add) {
    if (!sightCountsFor(o.player)) return;
    const int x = line.rows ? 0 : pos, y = line.rows ? pos : 0;
    if (add) lista->addSightLines(x, y);
    else lista->removeSightLines(x, y);
}

}  // namespace

int sweepStartLine(int dir) { return sweepLine(dir).start; }

// Uncovers line by line, holds, then clears in the same order. With height 48, direction 0 and
// period 2, a row is added every 2 calls up to 46, the hold lasts 96 calls, and clearing restarts
// at row 1. Only lines moved onto are added here, yet clearing takes off the start line too, so
// its sight must already be counted when the sweep begins.
void stepSweep(uint16_t fx) {
    tObject& o = objectPool[fx];
    const tSweepLine line = sweepLine(o.get<uint8_t>(OFS_FX_HEADING));
    const uint16_t posOfs = line.rows ? OFS_FX_CELL_Y : OFS_FX_CELL_X;
    const int period = fxPeriod(typeInfoOrEmpty(o.tipo));
    const int32_t timer = o.get<int32_t>(OFS_FX_TIMER) - 1;
    o.set<int32_t>(OFS_FX_TIMER, timer);
    // "<= 0": a timer that starts at 0 ends at once instead of running down
    // through every negative value.
    if (timer > 0) return;
    const int pos = o.get<uint8_t>(posOfs);
    if (o.state == FXST_SWEEP_HOLD) {
        o.state = FXST_SWEEP_CLEAR;
        return;
    }
    // Comes before the end test so that the last line also loses its sight before the effect is
    // removed.
    if (o.state == FXST_SWEEP_CLEAR) sweepSight(o, line, pos, false);
    if (pos == line.end) {
        if (o.state == FXST_SWEEP_CLEAR) {
            removeEffect(fx);
            return;
        }
        o.state = FXST_SWEEP_HOLD;
        o.set<int32_t>(OFS_FX_TIMER, period * (line.rows ? battleMapSize.height : battleMapSize.width));
        o.set<uint8_t>(posOfs, uint8_t(line.start));
        return;
    }
    o.set<uint8_t>(posOfs, uint8_t(pos + line.step));
    o.set<int32_t>(OFS_FX_TIMER, period);
    if (o.state == FXST_SWEEP) sweepSight(o, line, pos + line.step, true);
}

namespace {

// The three cells an ambient creature looks at before it moves one cell.
bool waterAhead(int x, int y, int dir) {
    for (int k = 1; k <= 3; ++k) {
        const int cx = x + k * kDirX[dir], cy = y + k * kDirY[dir];
        // The interior test comes first so the grid is not asked about cells outside it. cellGrid
        // itself is not tested here; the caller has to do that.
        if (!battleMapSize.interior(cx, cy) || cellGrid->terrainClass(cx, cy) != 1) return false;
    }
    return true;
}

}  // namespace

void stepAmbient(uint16_t fx) {
    tObject& o = objectPool[fx];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int32_t timer = o.get<int32_t>(OFS_FX_TIMER) - 1;
    o.set<int32_t>(OFS_FX_TIMER, timer);
    const int x = o.get<uint8_t>(OFS_FX_CELL_X), y = o.get<uint8_t>(OFS_FX_CELL_Y);
    if (timer <= 0) {
        o.state = FXST_AMBIENT_ANIM;
        // Keeps the sprite inside a box 104 pixels wide that starts 4 left of the cell: for cell
        // 10 and a width of 40, x starts at 476 and stays below 540. A wider sprite gets offset 0.
        o.xPix = int16_t(x * 48 - 4 + draw(104 - t.picWidth));  // draw: ambient x
        o.yPix = int16_t(y * 24 - 4 + draw(56 - t.picHeight));  // draw: ambient y
        o.parts[0].anim = uint16_t(o.parts[0].anim & ~(ANIM_INDEX | ANIM_STEP));
        o.parts[0].pose = uint16_t((o.parts[0].pose & ~0xFF) | POSE_CHANGED);
        o.flags |= OBJF_REDRAW;
        // Drawn even when the type has no sound, so the number of random draws does not depend on
        // it.
        const int32_t sound = t.fxSound + draw(t.fxSoundCount);  // draw: ambient sound
        if (t.fxSound != kNoneWord) effectSound(sound, x, y, fx);
        return;
    }
    // Bit 8 makes the creature move in bursts: it may move while the timer is 31 to 24, rests from
    // 23 to 16, and moves again from 15 to 8.
    if (!(timer & 8) || !cellGrid) return;
    int dirs[8];
    int count = 0;
    for (int d = 0; d < 8; ++d)
        if (waterAhead(x, y, d)) dirs[count++] = d;
    if (count == 0) return;
    const int d = dirs[draw(count)];  // draw: ambient direction
    o.set<uint8_t>(OFS_FX_CELL_X, uint8_t(x + kDirX[d]));
    o.set<uint8_t>(OFS_FX_CELL_Y, uint8_t(y + kDirY[d]));
}

// --- the routines of the object passes ---

int effectLivesOn(uint16_t fx) { return stepAttachedDamage(fx); }

namespace {
bool stillLive(uint16_t fx) { return objectLists && objectLists->isFx(fx); }
}  // namespace

// The handlers' own results are dropped, because a finished cell wait lives on as a fade. The
// object lists are asked afterwards whether the id is still an effect.
int effectTurnStep(uint16_t fx) {
    switch (objectPool[fx].state) {
    case FXST_REVEAL: stepReveal(fx); break;
    case FXST_SWEEP: case FXST_SWEEP_HOLD: case FXST_SWEEP_CLEAR: stepSweep(fx); break;
    case FXST_CELL_WAIT: stepCellWait(fx); break;
    case FXST_AMBIENT: stepAmbient(fx); break;
    default: break;
    }
    return stillLive(fx) ? 1 : 0;
}

int effectStep(uint16_t fx) {
    switch (objectPool[fx].state) {
    case FXST_HOMING: homeOnTarget(fx); break;
    case FXST_DOMINATION: return stepDomination(fx);
    case FXST_SHIELD: stepShield(fx); break;
    case FXST_CARRIED: return stepCarried(fx);
    case FXST_MINE: case FXST_FREEZE_FIELD: break;  // mines and freeze fields come with their own rules
    default: break;
    }
    return stillLive(fx) ? 1 : 0;
}

// A homing effect flies the line that homeOnTarget set up in effectStep, so that should run first
// for a fresh aim. Only straight lines have a missing speed replaced here, since flyStep handles
// its own. Other states never report arrival.
int flightStep(uint16_t fx, int speed) {
    switch (objectPool[fx].state) {
    case FXST_FLIGHT: case FXST_HOMING: return flyStep(fx, speed);
    case FXST_SHARD: case FXST_LINE: return lineStep(fx, lineSpeed(fx, speed));
    case FXST_GUIDED: return steerGuided(fx, speed);
    default: return 0;
    }
}

void followStep(uint16_t fx) {
    switch (objectPool[fx].state) {
    case FXST_ATTACHED: followHost(fx); break;
    case FXST_DOMINATION: followVictim(fx); break;
    case FXST_SHIELD: followShielded(fx); break;
    case FXST_CARRIED: followCarrier(fx); break;
    default: break;
    }
}
