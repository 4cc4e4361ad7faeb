// Object creation: the common record set-up, the per-kind rules and the
// registrations with the cell grid, sight, guards, movement and power grids.
#include "world/life/object_creation.h"

#include "base/empty_hook.h"

#include <cstring>

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/object_creation_fx.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/movement/cell_search.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/player_table.h"
#include "world/map/hero_records.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

// Turns spawn requests into live records in objectPool and enters them in the shared maps. A
// creator checks its type and place, takes an id, fills the record, registers sight, guard range
// and cells where its kind has them, and ends in finishObject; the answer is the id, or 0 for a
// refusal. The record has to be complete before the registrations, because they read cell, owner
// and variant back from it through the id. The creators reach the modules through global pointers,
// and several steps are skipped when the module is absent. The missile list is the other shared
// state: launchIcbm appends to it and unlistMissileAt removes from it.
tCreationHooks creationHooks;
namespace {
// Stands in while no battle list is installed, so battleMissiles() can return a reference without
// a null case.
tMissileList spareMissiles;
tMissileList* installedMissiles = nullptr;
}  // namespace

tMissileList& battleMissiles() { return installedMissiles ? *installedMissiles : spareMissiles; }
// Keeps only the pointer, so the list must outlive its installation. Null switches back to the
// spare list; entries are not carried over between the two.
void installBattleMissiles(tMissileList* list) { installedMissiles = list; }

// Removes by moving the last entry into the gap, so the order of the list is not kept. With ids 5,
// 6, 7 and slot 0 the result is 7, 6 and count 2. A caller that removes while walking upwards must
// look at the same slot again.
void unlistMissileAt(int slot) {
    tMissileList& list = battleMissiles();
    if (slot < 0 || slot >= list.count) return;
    const int last = --list.count;
    list.ids[slot] = list.ids[last];
    list.values[slot] = list.values[last];
    // Clearing comes after the copy; when the slot is itself the last one, the copy changes
    // nothing and this still empties it.
    list.ids[last] = 0;
    list.values[last] = 0;
}

namespace {

// Builds a mask from bit numbers, so bits({0, 3}) is 9. The numbers must lie in 0..31.
constexpr uint32_t bits(std::initializer_list<int> list) {
    uint32_t v = 0;
    for (int b : list) v |= 1u << b;
    return v;
}
constexpr uint32_t kVisibilityCacheBits = bits({4, 5, 6, 7});

// Without a research tree nothing counts as completed, so the ranges stay at their base values.
bool completed(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}
int32_t effectValue(int32_t research) { return researchTree ? researchTree->effectValue(research) : 0; }

const tHeroInfo* heroOf(int variant) { return heroRecord(variant); }

// Guard range with the research bonuses the weapon range rules add.
int guardRange(const tObject& o, const tTypeInfo& t) {
    // A hero's own range replaces the type's range; the research bonuses below are added to
    // either.
    const tHeroInfo* hero = heroOf(o.variant);
    int r = hero ? hero->range : t.range;
    // Research is looked up for techOwner, not for player; the two start equal in beginObject but
    // are separate fields.
    const int p = o.techOwner;
    auto add = [&](int research) {
        if (completed(research, p)) r += effectValue(research);
    };
    switch (o.tipo) {
    // Bonuses add up: with both researches completed, a base of 6 and effects of 1 and 2 give 9.
    case 4: case 10: add(60); add(61); break;
    case 18: add(46); break;
    case 30: case 33: add(141); break;
    case 42: case 43: add(124); break;
    default: break;
    }
    return r;
}

// Steps 1..4 of every creation but effects: the id and the record.
uint16_t beginObject(int32_t type, int32_t player, int x, int y, int variant) {
    // An unknown type, absent lists or a full pool give 0, and no id is held then. The caller must
    // have checked the cell already, since x and y are cut to 8 bits here without a test.
    const tTypeInfo* t = typeInfo(type);
    if (!t || !objectLists) return 0;
    const uint16_t id = objectLists->allocUnit();
    if (id == 0) return 0;
    tObject& o = objectPool[id];
    // The reset has to come before the assignments, or it would wipe them.
    resetObjectRecord(o);
    o.orderRefsKept = 1;
    o.setType(uint16_t(type));
    o.variant = uint8_t(variant);
    o.trigGroup = kNoTrigGroup;
    o.player = o.techOwner = uint8_t(player);
    o.xCel = o.xNext = uint8_t(x);
    o.yCel = o.yNext = uint8_t(y);
    // A cell is 48 by 24 pixels, and the type's origin is added to the cell's corner: cell 10, 10
    // with origin 5, 3 gives 485, 243. The old position starts equal to the new one, so a fresh
    // object shows no movement.
    o.xPix = o.xPixOld = int16_t(x * 48 + t->originX);
    o.yPix = o.yPixOld = int16_t(y * 24 + t->originY);
    const tHeroInfo* hero = heroOf(variant);
    o.hp = hero ? hero->maxHp : t->maxHp;
    o.mainPart = t->mainPart;
    o.group = kNoUnitGroup;
    o.order.path = 255;
    o.homeRoute = 255;
    return id;
}

// Steps 5 and 6: sight of a non-neutral owner and the guard range.
void registerSightAndGuard(uint16_t id) {
    // Reads cell, player, techOwner and variant from the record, so it must run after the final
    // cell is written. Neutral objects give no sight but can still be entered as guards.
    tObject& o = objectPool[id];
    const tTypeInfo& t = *o.info();
    if (!lista) return;
    if (o.player != kNeutralPlayer && lista->sightCounts(o.player)) {
        const tHeroInfo* hero = heroOf(o.variant);
        lista->addSight(o.xCel, o.yCel, hero ? hero->sight : t.sight, kFullDisc);
    }
    const int range = guardRange(o, t);
    // Range 0 means the object does not guard, so it is not entered at all.
    if (range != 0) lista->addGuard(id, range, t.minRange);
}

// Step 8: empty order queue, visibility caches asking for recomputation.
void finishObject(uint16_t id) {
    tObject& o = objectPool[id];
    if (creationHooks.clearOrders) creationHooks.clearOrders(id);
    else o.contOrders = 0;
    // Bits 8 and 9 are replaced by copies of bits 10 and 11, whatever the creator put there: 0x300
    // becomes 0x0F0, while 0x700 becomes 0x5F0. This line must therefore follow the creator's own
    // assignment of flags.
    o.flags = (o.flags & ~uint32_t(0x300)) | kVisibilityCacheBits | ((o.flags >> 2) & 0x300u);
}

}  // namespace

// spawn is also an output: x and y are overwritten with the cell found, which may differ from the
// one asked for. They can already be changed when a later step still answers 0.
uint16_t createUnit(tUnitSpawn& spawn) {
    const tTypeInfo* t = typeInfo(spawn.type);
    if (!t || !cellGrid || !objectLists) return 0;
    // A full pool refuses before the cell search: a script asking for
    // thousands of units must not search the whole map for each refusal.
    if (!objectLists->hasRoom()) return 0;
    int x = spawn.x, y = spawn.y;
    const int type = spawn.type;
    const bool boxOrFlag = type >= 54 && type <= 62;
    bool placed = true;
    // Type 11 searches the air layer, types 54 to 62 and ground types the ground. Other flying
    // types pass through without a search, because theirs needs an id and follows below.
    if (type == 11) placed = findFreeAirCell(x, y);
    else if (boxOrFlag) placed = findFreeGroundCellNearOpen(x, y);
    else if (t->ground) placed = findFreeGroundCell(x, y);
    // With no free cell left the unit would share a cell with another one,
    // and the grid can name only one of them: no unit then.
    if (!placed) return 0;
    spawn.x = x;
    spawn.y = y;
    const uint16_t id = beginObject(type, spawn.player, x, y, spawn.variant);
    if (id == 0) return 0;
    tObject& o = objectPool[id];
    // findAirDropCell takes the unit's id, so the record is made first with the requested cell. On
    // failure the id has to be given back; on success cell and pixel position are written again,
    // since beginObject used the old cell.
    if (!t->ground && type != 11) {
        if (!findAirDropCell(id, x, y)) {
            objectLists->freeUnit(id);
            return 0;
        }
        spawn.x = x;
        spawn.y = y;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        o.xPix = o.xPixOld = int16_t(x * 48 + t->originX);
        o.yPix = o.yPixOld = int16_t(y * 24 + t->originY);
    }
    const bool ground = t->ground != 0;
    uint32_t flags = bits({0, 4, 5, 6, 7, 8, 9, 13, 14, 15, 20});
    if (ground) {
        o.state = type >= 54 && type <= 61 ? ST_BOX : type == 62 ? ST_FLAG : ST_GUARD;
        o.order = {uint8_t(boxOrFlag ? ORDEM_NONE : ORDEM_GUARD), uint8_t(x), uint8_t(y), 0, 255};
        if (!boxOrFlag) flags |= 1u << 3;
    } else {
        o.state = ST_TAKEOFF;
        o.order = {ORDEM_NONE, uint8_t(x), uint8_t(y), 0, 255};
        o.altitude = 48;
    }
    o.stMoveGuard = ST_GUARD_WAITING;
    o.chasePercent = type == 11 ? 150 : 100;
    o.set<uint8_t>(OFS_MAINT, 100);
    // These types get range and percentage 0 and so do not chase. For the others the range is a
    // share of the base: type 11 gets 150 * 7 / 100 = 10, rounded down, and the rest 100 * 5 / 100
    // = 5.
    const bool noChase = type == 0 || type == 1 || type == 25 || type == 31;
    o.chaseRange = noChase ? 0 : uint8_t(o.chasePercent * (type == 11 ? 7 : 5) / 100);
    if (noChase) o.chasePercent = 0;
    o.flags = flags;
    o.statusFlags = STATUSF_LOOK_CHANGED;
    const int layer = ground ? LAYER_GROUND : LAYER_AIR;
    // Object and bits go in together: the cell names the unit on its layer, and the anchor and
    // reserved bits mark it as taken.
    cellGrid->setObject(layer, x, y, id);
    cellGrid->set(x, y, cCellGrid::anchorBit(layer) | cCellGrid::reservBit(layer));
    // Runs before the pose and animation changes below, which adjust single parts of what it sets
    // up.
    startTypePoses(o, false);
    if (type != 11 && type != 50 && !boxOrFlag) {
        // The condition above decides whether a random number is used up, so changing it shifts
        // the results of later draws.
        const int heading = rnd ? rnd->nextInt(16) : 0;  // draw: unit heading
        const int turning = o.mainPart < kTypeParts ? o.mainPart : 0;
        // The heading goes into both halves of the low byte, so heading 5 gives 0x55; the high
        // byte is kept. A mainPart outside the part table falls back to part 0.
        o.parts[turning].pose = uint16_t((o.parts[turning].pose & ~0xFF) | heading | (heading << 4));
    }
    if (type == 11) {
        o.altitude = 24;
        o.parts[0].anim = uint16_t((o.parts[0].anim & ~0xF) | 6);
        o.parts[0].anim2 = 6;
    }
    if (type == 62 && players && battleMap && battleMap->gameType == 4) players->setFlagObject(id, spawn.player);
    // Replaces the state, order and some flags set above, so it must stay after them. Only neutral
    // units of this type are added to the battle's count.
    if (type == 50) {
        o.state = ST_ABO_BIRTH;
        o.order.order = ORDEM_NONE;
        o.set<uint8_t>(OFS_UNIT_KIND, 8);
        o.flags &= ~(bits({3, 15, 23}));
        if (o.player == kNeutralPlayer && battleMap) ++battleMap->numAbo;
    }
    // From here on the cell is final; sight, cell entry and movement blocking would otherwise be
    // registered at the wrong place.
    registerSightAndGuard(id);
    if (lista) lista->objectEntersCell(id, x, y);
    if (moveGrid) moveGrid->blockFootprint(id);
    finishObject(id);
    return id;
}

namespace {

// Cells of the type's footprint mask: f(cx, cy) for every covered cell.
template <class F>
void forFootprint(const tTypeInfo& t, int x, int y, F&& f) {
    // The mask is anchored at column 3, row 4: for an object at 20, 30 that entry is cell 20, 30,
    // and entry 0, 0 is cell 17, 26. Only the value 1 counts as covered.
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i)
            if (t.footprint[k][i] == 1) f(x + k - 3, y + i - 4);  // access cells (2..4) stay open
}

// Keeps a coordinate off the outermost cells: with size 64 the result lies in 1..62, so 0 gives 1
// and 70 gives 62.
int clampInterior(int v, int size) { return v < 1 ? 1 : v > size - 2 ? size - 2 : v; }

// Footprint into the cell grid and the guard map; the anchor cell last.
void enterFootprint(uint16_t id, const tTypeInfo& t, bool listed) {
    const tObject& o = objectPool[id];
    forFootprint(t, o.xCel, o.yCel, [&](int cx, int cy) {
        cellGrid->setObjTer(cx, cy, id);
        // Takes the anchor bit off each covered cell, the object's own included if the mask covers
        // it. The anchor is therefore set only after the loop; set earlier, it would be lost.
        cellGrid->clearBits(cx, cy, CELL_GROUND_ANCHOR);
        cellGrid->set(cx, cy, CELL_RESERV_TER);
        if (listed && lista) lista->objectEntersCell(id, cx, cy);
    });
    cellGrid->set(o.xCel, o.yCel, CELL_GROUND_ANCHOR);
    if (moveGrid) moveGrid->blockFootprint(id);
}

// The part a building, doodad and site share, up to the footprint.
uint16_t beginFixed(int32_t type, int32_t player, int x, int y) {
    // Leaves the object in ST_MAKING with its cells not yet entered; the caller supplies the final
    // state, registration and footprint. An off-map anchor or a single covered cell outside the
    // map refuses the whole object.
    const tTypeInfo* t = typeInfo(type);
    if (!t || !cellGrid || !cCellGrid::inGrid(x, y)) return 0;
    // A footprint that would leave the grid is refused before an id is taken.
    bool fits = true;
    forFootprint(*t, x, y, [&](int cx, int cy) { fits = fits && battleMapSize.onMap(cx, cy); });
    if (!fits) return 0;
    const uint16_t id = beginObject(type, player, x, y, kNoHero);
    if (id == 0) return 0;
    tObject& o = objectPool[id];
    o.state = ST_MAKING;
    // The exit offset can point past the map edge for a building near the border, so the rally
    // point is pulled back inside.
    o.set<uint8_t>(OFS_RALLY_X, uint8_t(clampInterior(x + t->exitX, battleMapSize.width)));
    o.set<uint8_t>(OFS_RALLY_Y, uint8_t(clampInterior(y + t->exitY, battleMapSize.height)));
    o.set<uint8_t>(OFS_RALLY_ROUTE, 255);
    o.xHome = uint8_t(x + t->exitX);
    o.yHome = uint8_t(y + t->exitY);
    o.chasePercent = 100;
    o.set<int32_t>(OFS_BUILD_PAID, t->price);
    o.set<uint8_t>(OFS_PERCENT_SHOWN, 100);
    o.set<uint16_t>(OFS_BUILDER_HP, typeInfoOrEmpty(25).maxHp);
    o.set<uint8_t>(OFS_BUILD_OWNER, uint8_t(player));
    o.statusFlags = STATUSF_LOOK_CHANGED;
    o.flags = bits({0, 3, 4, 5, 6, 7, 8, 9, 13, 20});
    return id;
}

void setBuildingState(tObject& o, int32_t player, uint16_t id) {
    // The position in this table is the slot in the player's keyBuildings, so the order must match
    // what readers of that array expect. A newer building of the same type overwrites the id in
    // its slot.
    static const int kKeyTypes[kKeyBuildings] = {12, 19, 21, 36, 44, 46};
    switch (o.tipo) {
    case 12: case 15: case 36: case 39:
        o.state = ST_REFINING;
        o.set<uint8_t>(OFS_REFINE_KIND, 255);
        break;
    // Only the pose changes here, to 6 in both halves of the low byte (0x66); the state stays as
    // finishBuilding left it.
    case 18: case 42: case 43: o.parts[0].pose = uint16_t((o.parts[0].pose & ~0xFF) | 6 | (6 << 4)); break;
    case 19: case 44: o.state = ST_RESEARCH; break;
    case 20: o.state = ST_MARKET; break;
    case 21: case 46: o.state = ST_INTELLIGENCE; break;
    case 22: case 23: case 47: case 48: o.state = ST_GENERATING_ENERGY; break;
    case 63:
        o.state = ST_COUNTDOWN;
        o.set<uint16_t>(OFS_COUNTDOWN_A, 0xFFFF);
        o.set<uint16_t>(OFS_COUNTDOWN_B, 0xFFFF);
        if (creationHooks.playSoundAt) creationHooks.playSoundAt(278, o.xCel, o.yCel, id);
        break;
    default: break;
    }
    for (int k = 0; k < kKeyBuildings; ++k)
        if (kKeyTypes[k] == o.tipo && players && players->state(player))
            players->state(player)->keyBuildings[k] = id;
}

// Everything after the footprint that buildings and sites share.
void finishBuilding(uint16_t id, bool joinPower) {
    tObject& o = objectPool[id];
    const tTypeInfo& t = *o.info();
    // Uses the same guardRange as registerSightAndGuard, so an object entered as a guard also gets
    // the guard state, with its own cell as the place to guard.
    if (guardRange(o, t) != 0) {
        o.state = ST_GUARD;
        o.stMoveGuard = ST_GUARD_WAITING;
        o.order = {ORDEM_GUARD, o.xCel, o.yCel, 0, 255};
    }
    if (joinPower && powerGrid) {
        // One rule for the amount (clamped to 0..65535) and the demand, shared
        // with the upkeep's refresh.
        if (t.side == 0) powerGrid->connect(id, powerAmount(id), powerDemandOf(id));
        else powerGrid->addUnlinked(id, powerAmount(id), powerDemandOf(id));
    }
    // Must precede setBuildingState, which overwrites a pose for some types. That call in turn
    // follows the guard block, so a type's special state wins over ST_GUARD.
    startTypePoses(o, true);
    if (t.baseFlags & 1) o.drawFlags |= DRAWF_HAS_BASE;
    setBuildingState(o, o.player, id);
    if (creationHooks.ghostAdd) creationHooks.ghostAdd(id);
    if (o.player != kNeutralPlayer && hookInstalled(creationHooks.addBaseBuilding, "creation.addBaseBuilding"))
        creationHooks.addBaseBuilding(id, o.tipo, o.xCel, o.yCel, o.player);
}

}  // namespace

// The footprint is entered before finishBuilding, so the power grid and the hooks meet a building
// that already occupies its cells.
uint16_t createBuilding(int32_t type, int32_t player, int x, int y, bool joinPower) {
    const uint16_t id = beginFixed(type, player, x, y);
    if (id == 0) return 0;
    const tTypeInfo& t = *objectPool[id].info();
    registerSightAndGuard(id);
    enterFootprint(id, t, true);
    finishBuilding(id, joinPower);
    finishObject(id);
    return id;
}

// Shares beginFixed with buildings but skips finishBuilding, so a doodad joins no power grid,
// takes no key building slot and is not put into ST_GUARD. value is used only for decoration kind
// 3.
uint16_t createDoodad(int32_t type, int32_t player, int x, int y, int32_t value) {
    const uint16_t id = beginFixed(type, player, x, y);
    if (id == 0) return 0;
    tObject& o = objectPool[id];
    const tTypeInfo& t = *o.info();
    o.state = ST_NONE;
    if (isLivingTreeType(type)) o.state = ST_TREE;
    else if (type >= 244 && type <= 254) {
        o.state = ST_DEAD_TREE;
        o.hp = t.deadTreeHp();
    } else {
        switch (t.decorationKind) {
        case 0: case 4: o.state = ST_DD_STATIC; break;
        case 1: o.state = ST_DD_EXPLO; break;
        case 2: o.state = ST_DD_SMOKE; break;
        case 3:
            o.state = ST_DD_INFRA;
            o.set<uint8_t>(OFS_DD_KIND, uint8_t(value));
            o.set<uint16_t>(OFS_DD_FX, 0);
            break;
        default: break;
        }
    }
    // Replaces the flags from beginFixed as a whole; the difference is that bit 20 is not set.
    o.flags = bits({0, 3, 4, 5, 6, 7, 8, 9, 13});
    registerSightAndGuard(id);
    // Neutral doodads occupy their cells in the grid but are not reported to lista cell by cell.
    enterFootprint(id, t, player != kNeutralPlayer);
    startTypePoses(o, true);
    finishObject(id);
    return id;
}

uint16_t createSite(int32_t type, int32_t player, int x, int y, int32_t amount, uint8_t siteKind,
                    uint8_t siteKind2, bool joinPower) {
    const uint16_t id = beginFixed(type, player, x, y);
    if (id == 0) return 0;
    tObject& o = objectPool[id];
    const tTypeInfo& t = *o.info();
    o.set<int32_t>(OFS_SITE_AMOUNT, amount);
    o.set<int32_t>(OFS_SITE_INITIAL, amount);
    o.set<uint8_t>(OFS_SITE_KIND, siteKind);
    // Type 256 keeps only the low two bits, so 7 is stored as 3; other types store the full byte.
    o.set<uint8_t>(OFS_SITE_RICHNESS, type == 256 ? uint8_t(siteKind2 & 3) : siteKind2);
    registerSightAndGuard(id);
    enterFootprint(id, t, true);
    finishBuilding(id, joinPower);
    // Must come after finishBuilding, which may have set ST_GUARD or a building state; the default
    // case clears that as well.
    switch (type) {
    case 16: case 40: o.state = ST_EXTRACTING; break;
    case 17: case 41: o.state = ST_PROCESSING; break;
    case 45: o.state = ST_RECYCLE; break;
    default: o.state = ST_NONE; break;
    }
    if (type == 256) {
        // Hit points follow from the amount: 5000 at 10 per point gives 500. A type with no rate
        // gets 0 instead of a division by zero, and the quotient has to fit in 16 bits.
        const uint32_t perHp = t.depositPerHp();
        o.hp = uint16_t(perHp ? uint32_t(amount) / perHp : 0);
    }
    if (type == 255) {
        // Picks one of four parts to show and hides the others: a nonzero siteKind adds 2, and
        // siteKind2 of 26 or more adds 1. So siteKind 1 with siteKind2 30 shows part 3.
        const int shown = (siteKind ? 2 : 0) + (siteKind2 >= 26 ? 1 : 0);
        for (int n = 0; n < 4; ++n)
            o.parts[n].pose = uint16_t(n == shown ? (o.parts[n].pose | POSE_VISIBLE) : (o.parts[n].pose & ~POSE_VISIBLE));
    }
    // Called after state, hit points and poses are set, so the hook can rely on them.
    if ((type == 16 || type == 17 || type == 40 || type == 41 || type == 45 || type == 256) &&
        hookInstalled(creationHooks.siteVisualState, "creation.siteVisualState"))
        creationHooks.siteVisualState(id);
    finishObject(id);
    return id;
}

// Effects come from allocFx rather than the unit pool and enter no sight, guard or footprint here;
// the placing is left to setUpEffect.
uint16_t createFx(const tFxSpawn& spawn) {
    const tTypeInfo* t = typeInfo(spawn.type);
    if (!t || !objectLists) return 0;
    const uint16_t id = objectLists->allocFx();
    if (id == 0) return 0;
    tObject& o = objectPool[id];
    resetObjectRecord(o);
    o.setType(spawn.type);
    o.mainPart = t->mainPart;
    o.flags = bits({0, 4, 5, 6, 7, 8, 9});
    // The zeroed parts play animation 0 from its first step; the parts the
    // type shows are visible, so they animate and an animation effect ends.
    for (int n = 0; n < t->partCount && n < kTypeParts; ++n)
        if (t->parts[n].flags & PARTF_VISIBLE) o.parts[n].pose |= POSE_VISIBLE;
    const bool hasCell = setUpEffect(id, o, *t, spawn);
    // A marker bound to an object that already has one is freed at once.
    if (!objectLists->isFx(id)) return 0;
    // This function does not set player itself, so the copy has to wait until setUpEffect has run.
    o.techOwner = o.player;
    finishObject(id);
    // A cell with x or y 0 counts as no place and 0xFFFF as no sound; neither uses up a draw.
    // Otherwise a type with first sound 100 and count 3 plays one of 100 to 102.
    if (hasCell && o.xCel != 0 && o.yCel != 0 && t->fxSound != 0xFFFF) {
        // The draw is part of the simulation; the sound itself is not.
        const int32_t sound = t->fxSound + (rnd ? rnd->nextInt(t->fxSoundCount) : 0);  // draw: effect sound
        if (creationHooks.playSoundAt) creationHooks.playSoundAt(sound, o.xCel, o.yCel, id);
    }
    return id;
}

// Changes the type in place, so the tree keeps its id. Types without dead variants are left
// untouched.
void becomeDeadTree(uint16_t id) {
    if (!objectLists || !objectLists->isUnit(id) || !cellGrid) return;
    tObject& o = objectPool[id];
    const tTypeInfo* old = o.info();
    if (!old || old->deadTreeCount() == 0) return;
    forFootprint(*old, o.xCel, o.yCel, [&](int cx, int cy) {
        // Clears only cells that still name this tree, so an object entered there since is not
        // erased.
        if (cellGrid->objTer(cx, cy) == id) cellGrid->setObjTer(cx, cy, 0);
        cellGrid->clearBits(cx, cy, CELL_GROUND_ANCHOR | CELL_RESERV_TER);
    });
    // Has to run before setType: the grid gets only the id, and after the change the record would
    // describe the new footprint.
    if (moveGrid) moveGrid->unblockFootprint(id);
    const uint16_t type = old->deadTreeType(rnd ? rnd->nextInt(old->deadTreeCount()) : 0);  // draw: dead tree
    const tTypeInfo* t = typeInfo(type);
    if (!t) return;
    o.setType(type);
    o.xPix = o.xPixOld = int16_t(o.xCel * 48 + t->originX);
    o.yPix = o.yPixOld = int16_t(o.yCel * 24 + t->originY);
    o.state = ST_DEAD_TREE;
    o.mainPart = t->mainPart;
    // Bit 10 is cleared because finishObject copies it into bit 8.
    o.flags = (o.flags & ~(1u << 10)) | bits({0, 4, 5, 6, 7, 8, 9, 13});
    enterFootprint(id, *t, false);
    finishObject(id);
}

// A live source supplies the missile's data and its owner, overriding the player passed in. With
// no live source, the values come from type 12 and the argument is used.
uint16_t launchIcbm(uint16_t source, int x, int y, int32_t player) {
    const tTypeInfo* from = source && objectLists && objectLists->isLive(source) ? objectPool[source].info() : nullptr;
    if (from) player = objectPool[source].player;
    else from = &typeInfoOrEmpty(12);
    tFxSpawn s;
    s.src = source;
    s.kind = s.type = 110;
    s.paramA = 9;
    s.x = uint8_t(x);
    s.y = uint8_t(y);
    s.damage = from->missileDamage;
    s.area = from->missileArea;
    s.timer = from->missileTime;
    s.player = uint8_t(players ? players->resolve(player) : player);
    const uint16_t id = createFx(s);
    if (id == 0) return 0;
    // The launcher waits for this missile to fall before it charges again.
    if (source && objectLists->isUnit(source) && objectPool[source].tipo == 12)
        objectPool[source].set<uint16_t>(OFS_LAUNCHED_MISSILE, id);
    if (creationHooks.announceMissile) creationHooks.announceMissile(player);
    // A ninth missile in flight still flies; it is not listed rather than
    // written past the list.
    tMissileList& list = battleMissiles();
    if (list.count < kMaxMissiles) {
        list.ids[list.count] = id;
        list.values[list.count] = 0;
        ++list.count;
    }
    // The event goes to all players in the table, the launching one included.
    if (players && hookInstalled(creationHooks.aiEvent, "creation.aiEvent"))
        for (int32_t p = 0; p < players->count(); ++p) creationHooks.aiEvent(p, 16, id);
    return id;
}

// Reads the launcher's id from the missile's record, so it must be called while the missile still
// exists.
void releaseLauncher(uint16_t missile) {
    if (!objectLists || !objectLists->isFx(missile) || objectPool[missile].tipo != 110) return;
    const uint16_t launcher = objectPool[missile].get<uint16_t>(OFS_FX_SOURCE);
    // The launcher may be gone, its id may belong to another unit, or it may hold a different
    // missile. The field is cleared only if it still names this one.
    if (launcher && objectLists->isUnit(launcher) && objectPool[launcher].tipo == 12 &&
        objectPool[launcher].get<uint16_t>(OFS_LAUNCHED_MISSILE) == missile)
        objectPool[launcher].set<uint16_t>(OFS_LAUNCHED_MISSILE, 0);
}
