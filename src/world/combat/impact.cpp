// The cells and objects each effect type hits, and fire on objects.
#include "world/combat/impact.h"

#include <array>
#include <bitset>
#include <cstdlib>
#include <vector>

#include "base/random.h"
#include "base/saturate.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/combat/impact_tables.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/life/unit_step.h"

// Turns the strike of an effect into damage, fire, marked mines and new effects. impactEffect
// wraps the effect's id in a tFx view, strike picks a pattern by the effect's type, and the
// pattern walks cells, looks up their objects in cellGrid and hands them to damageObject or
// ignite. The result of strike decides the end: false lets freeEffect give back the references and
// remove the effect, true leaves it in the pool. Mines are not blown up here but marked in their
// cell, and stepMine acts on that mark in its own step. The cluster, burning area, large blast and
// fires add effects through createFx.
tImpactHooks impactHooks;

namespace {

// --- effect fields ---------------------------------------------------------------

struct tFx {
    uint16_t id;
    // The view refers to the pool record and copies nothing but the id, so an accessor reads the
    // field as it stands at the moment of the call.
    tObject& o;
    explicit tFx(uint16_t fx) : id(fx), o(objectPool[fx]) {}
    uint16_t source() const { return o.get<uint16_t>(FXOFS_SOURCE); }
    uint16_t target() const { return o.get<uint16_t>(FXOFS_TARGET); }
    int damage() const { return o.get<uint16_t>(FXOFS_DAMAGE); }
    // The cell bytes are widened to int, so a negative pattern offset near the edge gives a
    // negative coordinate for inside to test instead of wrapping to 255.
    int x() const { return o.get<uint8_t>(FXOFS_CELL_X); }
    int y() const { return o.get<uint8_t>(FXOFS_CELL_Y); }
    bool air() const { return o.get<uint8_t>(FXOFS_LAYER) == kFxLayerAir; }
    int heading() const { return o.get<uint8_t>(FXOFS_HEADING); }
    int radius() const { return o.get<uint16_t>(FXOFS_RADIUS); }
    int spread() const { return o.get<uint16_t>(FXOFS_SPREAD); }
};

// Id 0 stands for no object, and nothing counts as live before objectLists exists, so a raw source
// or target field can be passed in.
bool live(uint16_t id) { return id != 0 && objectLists && objectLists->isLive(id); }
bool isHologram(uint16_t id) { return live(id) && (objectPool[id].flags & OBJF_HOLOGRAM) != 0; }
// The patterns test their cells with interior, while damageCell and terrainHasClass use onMap.
bool inside(int x, int y) { return battleMapSize.interior(x, y); }
// Both ends belong to the range. Type 255, which strike treats as the resource site of effect 171,
// lies just outside it and so can be hit.
bool isBorderDecoration(uint16_t id) { return objectPool[id].tipo >= 244 && objectPool[id].tipo <= 254; }

// Every object hit by one impact, sized to the pool so that no count of
// objects can overflow it and each object is hit once where the table says so.
struct tHitSet {
    // One bit per pool id. A set lasts for one strike, so a lingering effect can hit the same
    // objects again the next time it strikes.
    std::bitset<kObjectPoolSize> seen;
    // True the first time an id is offered.
    bool once(uint16_t id) {
        if (seen.test(id)) return false;
        seen.set(id);
        return true;
    }
};

void setOffMine(int x, int y) {
    // This only leaves a mark: the mine sees CELL_EXPLODE_MINE in its next step and clears both
    // bits as it goes off. A cell without CELL_HAS_MINE gets no mark, so none is left waiting for
    // a mine laid later.
    if (cellGrid->word(x, y) & CELL_HAS_MINE) cellGrid->set(x, y, CELL_EXPLODE_MINE);
}

// "Mines unless hologram": a hologram's shot sets off nothing.
bool setsOffMines(const tFx& fx) { return !(fx.source() && isHologram(fx.source())); }

// True means the object is hit. The chosen target and neutral objects are hit even where canAttack
// refuses them.
bool filtered(const tFx& fx, uint16_t id) {
    return canAttack(fx.id, id) || id == fx.target() || objectPool[id].player == kNeutralPlayer;
}

// The full-disc shape of a radius index, refused (nothing) outside the shapes.
template <class F>
void forCircle(const tFx& fx, int radius, F&& visit) {
    if (!lista || !lista->hasSightShapes() || radius < 0 || radius >= kMaskRadii) return;
    const tShapeCell* s = lista->shape(radius, kFullDisc);
    const int n = lista->shapeCount[radius][kFullDisc];
    for (int k = 0; k < n; ++k) {
        const int cx = fx.x() + s[k].dx, cy = fx.y() + s[k].dy;
        // Cells outside the interior are dropped here, so the callbacks read cellGrid without a
        // check of their own.
        if (inside(cx, cy)) visit(cx, cy);
    }
}

// The flag handed to visit marks the centre and rests on kNeighbourOrder listing the centre first.
// Reordering that table would give the centre's full damage to another cell.
template <class F>
void forNeighbours(const tFx& fx, F&& visit) {
    for (int k = 0; k < 9; ++k) {
        const int cx = fx.x() + kNeighbourOrder[k].dx, cy = fx.y() + kNeighbourOrder[k].dy;
        if (inside(cx, cy)) visit(cx, cy, k == 0);
    }
}

// --- the end of an effect ---------------------------------------------------------

void freeEffect(const tFx& fx) {
    // The effect holds one reference on its source and one on its target. Both are given back
    // before removeEffect, while the ids can still be read from the record; an id no longer live
    // is passed over.
    if (live(fx.source())) objectPool[fx.source()].releaseRef();
    if (live(fx.target())) objectPool[fx.target()].releaseRef();
    removeEffect(fx.id);
}

// --- patterns ---------------------------------------------------------------------

// 72, 108: every covered cell hits its ground object anew.
void blast3x3(const tFx& fx, bool halfOutside) {
    const bool mines = setsOffMines(fx);
    forNeighbours(fx, [&](int cx, int cy, bool centre) {
        const uint16_t o = cellGrid->objTer(cx, cy);
        // No hit set is used, so a large object pays for each cell it covers. With 100 damage and
        // halfOutside, a building over the centre and three outer cells takes 100 + 3 * 50 = 250.
        if (o) damageObject(o, centre || !halfOutside ? fx.damage() : fx.damage() / 2, fx.id);
        else if (mines) setOffMine(cx, cy);
    });
}

// 78, 81: each ground object once; 81 only filtered ones, a quarter outside the centre.
void blast3x3Once(const tFx& fx, bool filter) {
    const bool mines = setsOffMines(fx);
    tHitSet hits;
    forNeighbours(fx, [&](int cx, int cy, bool centre) {
        const uint16_t o = cellGrid->objTer(cx, cy);
        if (!o) {
            if (mines) setOffMine(cx, cy);
            return;
        }
        if (filter && !filtered(fx, o)) return;
        if (!hits.once(o)) return;
        // The centre is visited first, so an object lying on it and on outer cells is entered at
        // full damage. With the filter and 100 damage it takes 100, while an object on outer cells
        // alone takes 25 once.
        damageObject(o, filter && !centre ? fx.damage() / 4 : fx.damage(), fx.id);
    });
}

// 153, 155, 157: the struck cell, filtered.
void subMunition(const tFx& fx) {
    if (!inside(fx.x(), fx.y())) return;
    const uint16_t o = cellGrid->objTer(fx.x(), fx.y());
    if (o) {
        // An object refused by the filter takes no damage, yet it still shields a mine in its
        // cell, because mines are marked in cells without a ground object.
        if (filtered(fx, o)) damageObject(o, fx.damage(), fx.id);
    } else if (setsOffMines(fx)) {
        setOffMine(fx.x(), fx.y());
    }
}

// 93: the lingering cloud; air objects (not type 11) before ground ones.
void cloud(const tFx& fx) {
    // One set serves both layers. Cells without objects are passed over, so the cloud marks no
    // mines.
    tHitSet hits;
    forNeighbours(fx, [&](int cx, int cy, bool) {
        const uint16_t a = cellGrid->objAer(cx, cy);
        if (a && objectPool[a].tipo != 11 && hits.once(a)) damageObject(a, fx.damage(), fx.id);
        const uint16_t g = cellGrid->objTer(cx, cy);
        if (g && !isBorderDecoration(g) && hits.once(g)) damageObject(g, fx.damage(), fx.id);
    });
}

// A value scaled by the object's size (buildings count 3000): both factors
// come from the data and their product can pass a signed int.
int sizeScaled(uint16_t id, int value) { return saturateToInt32(int64_t(objectSize(id)) * value / 3000); }

// 162, 171, 172, 189 and step 4 of the large blast: circles of fxRadius.
enum { CIRCLE_AIR = 1, CIRCLE_SKIP_DECOR = 2, CIRCLE_SCALE_SIZE = 4, CIRCLE_MINES = 8 };
// The hit set belongs to the caller, so an id entered beforehand is spared; type 171 protects its
// source this way. The mode bits add air objects, leave out decoration, scale by size and mark
// mines.
void circle(const tFx& fx, int radius, int mode, tHitSet& hits) {
    forCircle(fx, radius, [&](int cx, int cy) {
        if (mode & CIRCLE_AIR) {
            const uint16_t a = cellGrid->objAer(cx, cy);
            // Air objects take the plain damage even under CIRCLE_SCALE_SIZE, which applies to
            // ground objects alone.
            if (a && hits.once(a)) damageObject(a, fx.damage(), fx.id);
        }
        const uint16_t g = cellGrid->objTer(cx, cy);
        if (!g) {
            if (mode & CIRCLE_MINES) setOffMine(cx, cy);
            return;
        }
        if ((mode & CIRCLE_SKIP_DECOR) && isBorderDecoration(g)) return;
        if (!hits.once(g)) return;
        // With 200 damage a building, size 3000, takes the full 200, and an object of size 600
        // takes 600 * 200 / 3000 = 40.
        const int d = (mode & CIRCLE_SCALE_SIZE) ? sizeScaled(g, fx.damage()) : fx.damage();
        damageObject(g, d, fx.id);
    });
}

// 112: the flame thrower's short cone.
void shortCone(const tFx& fx) {
    const uint16_t src = fx.source();
    tHitSet hits;
    // The mask keeps the table index within the 16 headings whatever the heading byte holds.
    for (const tConeCell& c : kShortCone[fx.heading() & 15]) {
        const int cx = fx.x() + c.dx, cy = fx.y() + c.dy;
        if (c.weight == 0 || !inside(cx, cy)) continue;
        const uint16_t o = cellGrid->objTer(cx, cy);
        if (!o) continue;
        if (!(canAttack(o, src) || o == fx.target() || objectPool[o].player == kNeutralPlayer)) continue;
        // An object lying on several cone cells is hit with the weight of the first one listed for
        // this heading, not with the highest or the sum.
        if (!hits.once(o)) continue;
        // Weights count in halves: with 30 damage, weight 1 gives 15 and weight 2 gives 30.
        damageObject(o, c.weight * fx.damage() / 2, fx.id);
        // The source's record is read only while it is live. ignite tests the struck object
        // itself, so an object that did not survive the damage is not set on fire.
        if (live(src) && objectPool[src].get<uint8_t>(OFS_ABILITY_ON) != 0) {
            const tTypeInfo& st = typeInfoOrEmpty(objectPool[src].tipo);
            ignite(o, sizeScaled(o, st.fireDamage()), st.fireStrength());
        }
    }
}

// 169, 170: an object covered by cells of several weights ends up with the
// damage of the highest, handed out as the weight rises.
void coneBlast(const tFx& fx) {
    const bool mines = setsOffMines(fx);
    // Two neighbouring heading values share a mask: 8 and 9 both give direction 4, which opens
    // east.
    const tConeMask& mask = coneBlastMask((fx.heading() / 2) & 15);
    // Holds, per object id, the highest weight paid out so far in this strike.
    std::vector<uint8_t> weight(kObjectPoolSize, 0);
    for (int j = 0; j < kConeSide; ++j)
        for (int i = 0; i < kConeSide; ++i) {
            const int w = mask[j][i];
            // Subtracting 5 puts the middle of the 11 x 11 mask on the effect's cell.
            const int cx = fx.x() + i - 5, cy = fx.y() + j - 5;
            if (w == 0 || !inside(cx, cy)) continue;
            const uint16_t o = cellGrid->objTer(cx, cy);
            if (!o) {
                if (mines) setOffMine(cx, cy);
                continue;
            }
            if (!filtered(fx, o) || w <= weight[o]) continue;
            // Only the difference to the share already paid is added. With 100 damage, weight 3
            // pays 37 and a later weight 8 pays 100 - 37 = 63. Dividing both terms separately
            // makes the parts add up to exactly the highest weight's share, without rounding loss.
            const int d = w * fx.damage() / 8 - weight[o] * fx.damage() / 8;
            weight[o] = uint8_t(w);
            damageObject(o, d, fx.id);
        }
}

// 190..192: one ring while the wave spreads.
void expandingRing(const tFx& fx) {
    // With another heading this strike does no damage, but strike still reports the effect as
    // living on.
    if (fx.heading() != 0) return;
    // Spread 96 gives ring 1 and 240 gives ring 4. Below 48 the result is -1 and is raised to 0,
    // while values past the last ring stay at 4, so kRingCells is indexed within its bounds.
    int k = fx.spread() / 48 - 1;
    k = k < 0 ? 0 : k > kRings - 1 ? kRings - 1 : k;
    const tRing& ring = kRingCells[k];
    for (int n = 0; n < ring.count; ++n) {
        const int cx = fx.x() + ring.cells[n].dx, cy = fx.y() + ring.cells[n].dy;
        if (!inside(cx, cy)) continue;
        const uint16_t o = cellGrid->objTer(cx, cy);
        // The factor falls from 6 on the innermost ring to 2 on the outermost. There is no hit
        // set, so an object over several cells of the ring is struck for each of them.
        if (o && filtered(fx, o)) damageObject(o, (6 - k) * fx.damage(), fx.id);
    }
}

// 108: the incendiary blast sets its cells' ground objects on fire.
void incendiary(const tFx& fx) {
    const uint16_t src = fx.source();
    // Without a live source the strength is 0: new fires can still be lit, but ignite then raises
    // none that already burn.
    const uint16_t fire = live(src) ? typeInfoOrEmpty(objectPool[src].tipo).fireDamage() : 0;
    forNeighbours(fx, [&](int cx, int cy, bool) {
        const uint16_t o = cellGrid->objTer(cx, cy);
        if (!o) {
            setOffMine(cx, cy);
            return;
        }
        // An object over several cells arrives here several times. Once its first fire stands in
        // impactFx[0], the later calls can only raise strength and add no second set of fires.
        ignite(o, sizeScaled(o, fx.damage()), fire);
        if (live(src) && canAttack(o, src)) callForHelp(o, src);
    });
}

// Fills type, kind, cell and player only; damage, pixels and parameters keep the defaults of
// tFxSpawn until the caller sets them.
tFxSpawn spawnAt(const tFx& fx, uint16_t type, uint8_t player) {
    tFxSpawn s;
    s.type = s.kind = type;
    s.x = uint8_t(fx.x());
    s.y = uint8_t(fx.y());
    s.player = player;
    return s;
}

// 160: leaves a burning area (162) for the source's owner.
void burningArea(const tFx& fx) {
    const uint16_t src = fx.source();
    // Damage, area and timer come from the source's type and not from this effect, so a source
    // that is gone leaves no burning area.
    if (!live(src)) return;
    const tTypeInfo& st = typeInfoOrEmpty(objectPool[src].tipo);
    tFxSpawn s = spawnAt(fx, 162, objectPool[src].player);
    s.damage = st.areaDamage();
    s.area = st.fireDamage();
    s.timer = st.fireStrength();
    createFx(s);
}

// 91: incubation of the target.
void incubation(const tFx& fx) {
    const uint16_t t = fx.target();
    if (!live(t)) return;
    tObject& o = objectPool[t];
    if (o.flags & OBJF_HOLOGRAM) {
        // The hook runs before killObject, while the hologram's record can still be read.
        if (damageHooks.spawnDeathEffect) damageHooks.spawnDeathEffect(t);
        killObject(t);
    } else if (o.tipo == 51) {
        if (damageHooks.unmaskCritter) damageHooks.unmaskCritter(t);
    } else if (!(o.flags & OBJF_INCUBATED)) {
        // The flag protects a running incubation: a second hit neither restarts the countdown nor
        // changes the player entered as incubator.
        o.flags |= OBJF_INCUBATED;
        o.set<uint16_t>(OFS_INCUBATION_COUNTDOWN, typeInfoOrEmpty(o.tipo).incubationTime());
        o.set<uint8_t>(OFS_INCUBATOR, fx.o.player);
    }
}

// The next cluster entry not used yet and not the centre, from i on; -1 when
// every entry is used (a type asking for more sub-munitions than its circle holds).
int nextFreeEntry(const tShapeCell* list, int n, std::vector<uint8_t>& used, int i) {
    // Searches in a circle and looks at no entry twice: with n = 5 and i = 3 the order is 3, 4, 0,
    // 1, 2.
    for (int step = 0; step < n; ++step, i = (i + 1) % n)
        if (!used[i] && (list[i].dx != 0 || list[i].dy != 0)) return i;
    return -1;
}

// 151: the cluster bomb scatters sub-munitions over its circle.
void cluster(const tFx& fx) {
    damageCell(fx.x(), fx.y(), fx.damage(), fx.id);
    const uint8_t packed = typeInfoOrEmpty(fx.o.tipo).clusterByte();
    // The upper three bits are the radius index and the lower five the count: 74 = 2 * 32 + 10
    // means radius 2 and ten sub-munitions.
    const int radius = packed / 32, count = packed % 32;
    if (!rnd || !lista || !lista->hasSightShapes() || radius >= kMaskRadii) return;
    const tShapeCell* list = lista->shape(radius, kFullDisc);
    const int n = lista->shapeCount[radius][kFullDisc];
    if (n == 0) return;
    std::vector<uint8_t> used(size_t(n), 0);
    for (int m = 0; m < count; ++m) {
        // The draw is where the search starts, so a used entry costs no further draw. Type and
        // pixel are drawn only for cells inside the map, and changing this order would change what
        // later draws return.
        const int e = nextFreeEntry(list, n, used, rnd->nextInt(n));  // draw: cluster entry
        if (e < 0) return;
        used[size_t(e)] = 1;
        const int cx = fx.x() + list[e].dx, cy = fx.y() + list[e].dy;
        // The entry stays used, so a sub-munition falling outside the interior is lost and not
        // replaced by another cell.
        if (!inside(cx, cy)) continue;
        const int t = rnd->nextInt(3);   // draw: sub-munition type
        const int a = rnd->nextInt(24);  // draw: sub-munition x
        const int b = rnd->nextInt(12);  // draw: sub-munition y
        tFxSpawn s = spawnAt(fx, uint16_t(153 + 2 * t), fx.o.player);
        s.x = uint8_t(cx);
        s.y = uint8_t(cy);
        s.src = fx.source();
        s.target = fx.target();
        s.damage = uint16_t(fx.damage() / 2);
        s.paramA = 4;
        // The sub-munition's flight starts at the offset pixel and ends at
        // the spawn pixel: from the bomb to its scatter point.
        s.dxPix = fx.o.xPix;
        s.dyPix = fx.o.yPix;
        // The pixel falls in the middle half of the 48 x 24 cell: 12 to 35 across and 6 to 17
        // down. paramB below needs both pixel pairs set.
        s.xPix = int16_t(cx * 48 + 12 + a);
        s.yPix = int16_t(cy * 24 + 6 + b);
        s.paramB = uint8_t(directionOf(s.dxPix, s.dyPix, s.xPix, s.yPix));
        createFx(s);
    }
}

// Step 5 of the large blast: the outer circle burns.
void outerBlast(const tFx& fx, bool mines) {
    // Radius and fire values come from the entry of type 12, whatever the type of the striking
    // effect.
    const tTypeInfo& t12 = typeInfoOrEmpty(12);
    forCircle(fx, t12.blastOuterRadius(), [&](int cx, int cy) {
        const uint16_t a = cellGrid->objAer(cx, cy);
        // Air objects take direct damage for each cell they cover, while ground objects in this
        // circle are only set on fire.
        if (a) damageObject(a, fx.damage(), fx.id);
        const uint16_t g = cellGrid->objTer(cx, cy);
        if (g) ignite(g, t12.blastFireDamage(), t12.blastFireStrength());
        else if (mines) setOffMine(cx, cy);
    });
}

bool terrainHasClass(int x, int y) {
    for (int k = 0; k < 9; ++k) {
        const int cx = x + kNeighbourOrder[k].dx, cy = y + kNeighbourOrder[k].dy;
        // One cell with class bits among the nine is enough, and largeBlast then leaves no crater.
        if (battleMapSize.onMap(cx, cy) && (cellGrid->terrain(cx, cy) & TERRAIN_CLASS_MASK)) return true;
    }
    return false;
}

// 110: the missile's large blast, steps 1..7.
void largeBlast(const tFx& fx) {
    const uint8_t owner = fx.o.player;
    // This radius sets the sight taken away and the ring effect, and outerBlast reads the same
    // value again for its circle.
    const int outer = typeInfoOrEmpty(12).blastOuterRadius();
    // Takes away the sight the missile added when it came out of hiding.
    if (owner != kNeutralPlayer && lista && lista->sightCounts(owner))
        lista->removeSight(fx.x(), fx.y(), cLista::sourceRadius(outer), kFullDisc);
    tFxSpawn ring = spawnAt(fx, 84, owner);
    ring.paramA = uint8_t(outer);
    ring.paramB = 25;
    createFx(ring);
    if (!terrainHasClass(fx.x(), fx.y())) {
        tFxSpawn crater = spawnAt(fx, 134, kNeutralPlayer);
        // The crater is centred in its cell: cell (10, 10) gives pixel (504, 252).
        crater.dxPix = int16_t(fx.x() * 48 + 24);
        crater.dyPix = int16_t(fx.y() * 24 + 12);
        createFx(crater);
    }
    tHitSet hits;
    // Mode 0 hits ground objects alone, once each, and leaves air objects and mines to outerBlast.
    circle(fx, fx.radius(), 0, hits);
    outerBlast(fx, true);
    if (owner != kNeutralPlayer && impactHooks.seeCell) impactHooks.seeCell(fx.x(), fx.y(), owner);
    if (damageHooks.aiEvent) damageHooks.aiEvent(owner, 20, fx.id, fx.x(), fx.y());
}

// Returns true when the effect lives on (a lingering effect).
bool strike(const tFx& fx) {
    const int type = fx.o.tipo;
    tHitSet hits;
    switch (type) {
    case 64: case 66: case 68: case 74: case 76: case 79: case 83: case 104: case 106: case 114:
    case 126: case 128: case 132: case 138: case 140: case 148: case 149: case 163: case 202: case 203:
        damageCell(fx.x(), fx.y(), fx.damage(), fx.id);
        return false;
    case 70: {
        const uint16_t t = fx.target();
        // The target's size sets the share, but the damage goes to whatever the cell holds. No
        // live target counts as small, so 90 damage becomes 45.
        const bool big = live(t) && objectSize(t) >= typeInfoOrEmpty(6).size();
        damageCell(fx.x(), fx.y(), big ? fx.damage() : fx.damage() / 2, fx.id);
        return false;
    }
    case 130: case 174: case 176:
        // The test is for an id, not for a live one: a target that has died since uses up the
        // strike and the cell is spared.
        if (fx.target()) {
            if (live(fx.target())) damageObject(fx.target(), fx.damage(), fx.id);
        } else {
            damageCell(fx.x(), fx.y(), fx.damage(), fx.id);
        }
        return false;
    case 165: case 166: case 168:
        if (live(fx.target())) damageObject(fx.target(), fx.damage(), fx.id);
        // Type 165 stays after its strike, while 166 and 168 are freed.
        return type == 165;
    case 72: blast3x3(fx, true); return false;
    case 78: blast3x3Once(fx, false); return false;
    case 81: blast3x3Once(fx, true); return false;
    case 153: case 155: case 157: subMunition(fx); return false;
    case 93: cloud(fx); return true;
    case 162: circle(fx, fx.radius(), CIRCLE_SKIP_DECOR | CIRCLE_SCALE_SIZE | CIRCLE_MINES, hits); return true;
    case 171:
        // The resource site that fires this never hits itself.
        if (live(fx.source()) && objectPool[fx.source()].tipo == 255) hits.once(fx.source());
        circle(fx, fx.radius(), CIRCLE_AIR | CIRCLE_SKIP_DECOR | CIRCLE_MINES, hits);
        return true;
    case 172: case 189: circle(fx, fx.radius(), CIRCLE_MINES, hits); return true;
    case 112: shortCone(fx); return true;
    case 169: case 170: coneBlast(fx); return false;
    case 190: case 191: case 192: expandingRing(fx); return true;
    case 108: incendiary(fx); return false;
    case 110: largeBlast(fx); return false;
    case 208: circle(fx, fx.radius(), 0, hits); outerBlast(fx, false); return true;
    case 151: cluster(fx); return false;
    case 160: burningArea(fx); return false;
    case 91: incubation(fx); return false;
    default: return false;
    }
}

// ignite, step 2: a building burns at its type's fire points.
void igniteBuilding(uint16_t id, tObject& o, const tTypeInfo& t, int damage, int strength) {
    const int points = t.firePointCount() < 4 ? t.firePointCount() : 4;
    const uint16_t maxHp = t.maxHp ? t.maxHp : 1;
    // Besides unfinished and demolished buildings, those below three quarters of their health
    // count as weak: with maxHp 400, 299 gives 2 and is weak, 300 gives 3 and is not. A weak
    // building burns only at the points marked as always.
    const bool weak = o.state == ST_INCOMPLETE || o.state == ST_DEMOLISHED || o.hp * 4 / maxHp < 3;
    for (int p = 0; p < points; ++p) {
        if (t.firePointAlways(p) == 0 && weak) continue;
        tFxSpawn s;
        s.type = s.kind = t.firePointFx(p);
        s.player = kNeutralPlayer;
        s.target = id;
        s.dxPix = int16_t(o.xPix + t.firePointDx(p));
        s.dyPix = int16_t(o.yPix + t.firePointDy(p));
        // The first point alone carries the damage, so the number of fire points does not multiply
        // it.
        s.damage = uint16_t(p == 0 ? damage : 0);
        s.area = uint16_t(strength);
        o.impactFx[p] = createFx(s);
    }
}

}  // namespace

int32_t objectSize(uint16_t id) {
    // Size 0 for a dead id makes sizeScaled return 0 damage.
    if (!live(id)) return 0;
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    if (t.kind == TYPEKIND_BUILDING) return 3000;
    if (o.tipo == 49) return typeInfoOrEmpty(0).size();
    return t.size();
}

int directionOf(int x0, int y0, int x1, int y1) {
    // A cell is twice as wide as high in pixels, so dy is doubled to measure the angle in cells.
    const int dx = x1 - x0, dy = 2 * (y1 - y0);
    if (dx == 0 && dy == 0) return 0;
    const int ax = std::abs(dx), ay = std::abs(dy);
    const int r = 256 * (ax < ay ? ax : ay) / (ax > ay ? ax : ay);
    // The three bits name the octant: to the east, to the south, and flatter than the diagonal. A
    // table row runs from the axis to the diagonal, and r picks the column. From (0, 0) to (96,
    // 24), dy is 48, r is 128 and k is 7, which gives heading 5.
    const int k = 4 * (dx > 0) + 2 * (dy > 0) + (ax > ay);
    static constexpr uint8_t kHeading[8][3] = {{0, 15, 14}, {12, 13, 14}, {8, 9, 10}, {12, 11, 10},
                                               {0, 1, 2},   {4, 3, 2},    {8, 7, 6},  {4, 5, 6}};
    return kHeading[k][r <= 51 ? 0 : r <= 171 ? 1 : 2];
}

void damageCell(int x, int y, int damage, uint16_t fx) {
    if (!cellGrid || !battleMapSize.onMap(x, y) || !objectLists || !objectLists->isFx(fx)) return;
    const tFx f(fx);
    const uint16_t o = f.air() ? cellGrid->objAer(x, y) : cellGrid->objTer(x, y);
    if (o) {
        damageObject(o, damage, fx);
        return;
    }
    // A hologram's shot leaves the mine alone, and so does an effect on the air layer. A source
    // that is gone does not count as a hologram.
    if (isHologram(f.source())) return;
    if (!f.air()) setOffMine(x, y);
}

void impactEffect(uint16_t fx) {
    if (!cellGrid || !objectLists || !objectLists->isFx(fx)) return;
    const tFx f(fx);
    // The strike may already have removed the effect, so it is looked up again; freeing it twice
    // would release its references twice.
    if (!strike(f) && objectLists->isFx(fx)) freeEffect(f);
}

void ignite(uint16_t id, int damage, int strength) {
    if (!live(id)) return;
    tObject& o = objectPool[id];
    // An object that already burns gets no new fires, and the damage argument is not used on this
    // path. With strength 60 a stored 40 rises to 60 and a stored 80 stays.
    if (o.impactFx[0] != 0) {
        for (int p = 0; p < 4; ++p) {
            const uint16_t slot = o.impactFx[p];
            if (slot && objectLists->isFx(slot) && objectPool[slot].get<uint16_t>(FXOFS_DAMAGE) < strength)
                objectPool[slot].set<uint16_t>(FXOFS_DAMAGE, uint16_t(strength));
        }
        return;
    }
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    if (t.kind == TYPEKIND_BUILDING) {
        igniteBuilding(id, o, t, damage, strength);
        return;
    }
    // Flags and boxes do not burn. The generator is needed only from here on, as buildings take
    // their fires from their type.
    if (o.state == ST_FLAG || o.state == ST_BOX || !rnd) return;
    tFxSpawn s;
    // Size 1500 and above draws effect 94 or 95, smaller objects 96 or 97.
    s.type = s.kind = uint16_t(objectSize(id) >= 1500 ? 94 + rnd->nextInt(2) : 96 + rnd->nextInt(2));  // draw: fire
    s.player = kNeutralPlayer;
    s.target = id;
    s.dxPix = int16_t(o.xPix + t.spriteFireX());
    s.dyPix = int16_t(o.yPix + t.spriteFireY() + o.altitude);
    s.damage = uint16_t(damage);
    s.area = uint16_t(strength);
    o.impactFx[0] = createFx(s);
}
