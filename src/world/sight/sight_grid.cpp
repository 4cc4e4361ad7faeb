// The local player's sight grid: one byte per cell, 255 never explored, 0
// explored but unseen, n seen by n sources; sources are added and removed as
// discs, as the leading and trailing edges of a one-cell move, as lines, or as
// a player's whole sight when its vision-share count crosses zero.
#include "world/sight/lista.h"

#include "base/empty_hook.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "world/map/cell_grid.h"

namespace {

// Effect types that carry sight.
constexpr uint16_t kMineTypes[] = {79, 205};
constexpr uint16_t kSightFxA = 84, kSightFxB = 136, kBeaconFx = 110, kCarriedFx = 186, kSweepFx = 188;
constexpr uint8_t kBeaconState = 129;
constexpr uint8_t kSweepEdge = 151, kSweepFull = 152, kSweepRest = 153;

bool carriesSight(uint16_t type) {
    return type == kMineTypes[0] || type == kMineTypes[1] || type == kSightFxA || type == kSightFxB ||
           type == kBeaconFx || type == kCarriedFx || type == kSweepFx;
}

}  // namespace

// One source more or less on a cell. A count never wraps: removing from a cell
// that no source sees (0) or that was never explored (255) leaves it, and a
// cell seen by 254 sources stays at 254, so a seen cell never reads as
// never explored.
void cLista::bumpCell(int x, int y, int delta) {
    uint8_t& v = sightGrid[(x << 8) | y];
    if (delta > 0) {
        if (v == kSightNeverExplored) v = 1;
        else if (v < kSightMaxSources) ++v;
    } else if (v != 0 && v != kSightNeverExplored) {
        --v;
    }
}

void cLista::applyShape(int x, int y, int r, int d, int delta) {
    if (r == kWholeMapRadius) return applyWholeMap(delta);
    if (!hasSightShapes()) return;
    r = clampRadius(r);
    if (d < 0 || d > kFullDisc) d = kFullDisc;
    const tShapeCell* s = shape(r, d);
    for (int k = 0; k < shapeCount[r][d]; ++k) {
        const int cx = x + s[k].dx, cy = y + s[k].dy;
        if (battleMapSize.interior(cx, cy)) bumpCell(cx, cy, delta);
    }
}

void cLista::applyWholeMap(int delta) {
    for (int x = 1; x < battleMapSize.width - 1; ++x)
        for (int y = 1; y < battleMapSize.height - 1; ++y) bumpCell(x, y, delta);
}

void cLista::addSight(int x, int y, int r, int d) { applyShape(x, y, r, d, +1); }

void cLista::removeSight(int x, int y, int r, int d) {
    if (d >= 0 && d < kFullDisc) d = (d + 4) % 8;
    applyShape(x, y, r, d, -1);
}

void cLista::applyLines(int x, int y, int delta) {
    if (x > 0 && x < battleMapSize.width - 1)
        for (int cy = 1; cy < battleMapSize.height - 1; ++cy) bumpCell(x, cy, delta);
    if (y > 0 && y < battleMapSize.height - 1)
        for (int cx = 1; cx < battleMapSize.width - 1; ++cx) bumpCell(cx, y, delta);
}

void cLista::addSightLines(int x, int y) { applyLines(x, y, +1); }
void cLista::removeSightLines(int x, int y) { applyLines(x, y, -1); }

void cLista::shareVision(int32_t player) {
    if (player < 0 || player >= kSightPlayers) return;
    if (++visionShare[player] == 1) applyPlayerSight(player, +1);
}

// An unshare without a matching share is refused: the count stays at 0 and
// nothing is removed twice.
void cLista::unshareVision(int32_t player) {
    if (player < 0 || player >= kSightPlayers || visionShare[player] <= 0) return;
    if (--visionShare[player] == 0) applyPlayerSight(player, -1);
}

void cLista::applyPlayerSight(int32_t player, int delta) {
    if (!objectLists) return;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        const tObject& o = objectPool[id];
        if (o.player != player) continue;
        if (objectLists->isUnit(id) && !(o.flags & OBJF_OFF_MAP))
            applyShape(o.xCel, o.yCel, sightRadiusOf(id), kFullDisc, delta);
        else if (objectLists->isFx(id) && carriesSight(o.tipo))
            applyEffectSight(id, delta);
    }
}

void cLista::applyEffectSight(uint16_t fx, int delta) {
    tObject& o = objectPool[fx];
    tEffectSight s;
    if (!listaHooks.effectSight) {
        reportEmptyHook("listaHooks.effectSight");
        return;
    }
    if (!listaHooks.effectSight(fx, s)) return;
    const int radius = sourceRadius(s.radius);
    switch (o.tipo) {
    case 79:
    case 205:
        if (s.radius != 0) applyShape(s.x, s.y, radius, kFullDisc, delta);
        o.flags |= OBJF_REDRAW;
        break;
    case kBeaconFx:
        if (s.state == kBeaconState) applyShape(s.x, s.y, radius, kFullDisc, delta);
        break;
    case kSweepFx:
        applySweep(s, delta);
        break;
    default:  // 84, 136, 186
        applyShape(s.x, s.y, radius, kFullDisc, delta);
        break;
    }
}

// The rows or columns a map sweep has uncovered, by its state and direction.
void cLista::applySweep(const tEffectSight& s, int delta) {
    const int w = battleMapSize.width, h = battleMapSize.height;
    auto rows = [&](int from, int to) {
        for (int y = from; y <= to; ++y) applyLines(0, y, delta);
    };
    auto cols = [&](int from, int to) {
        for (int x = from; x <= to; ++x) applyLines(x, 0, delta);
    };
    if (s.state == kSweepFull) return cols(1, w - 2);
    if (s.state == kSweepEdge) {
        switch (s.sweepDir) {
        case 0: return rows(1, s.sweepY);
        case 1: return rows(s.sweepY, h - 2);
        case 2: return cols(s.sweepX, w - 2);
        case 3: return cols(1, s.sweepX);
        }
    } else if (s.state == kSweepRest) {
        switch (s.sweepDir) {
        case 0: return rows(s.sweepY + 1, h - 2);
        case 1: return rows(1, s.sweepY - 1);
        case 2: return cols(1, s.sweepX - 1);
        case 3: return cols(s.sweepX + 1, w - 2);
        }
    }
}

namespace {

void markForVisibility(tObject& o) { o.resetVisibility(); }

}  // namespace

void cLista::invalidateVisibility(int32_t player) {
    if (!objectLists) return;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        tObject& o = objectPool[id];
        if (objectLists->isUnit(id) && (player == kNeutralPlayer || o.player == player || o.player == kNeutralPlayer))
            markForVisibility(o);
    }
}

void cLista::invalidateVisibilityAround(int x, int y, int r) {
    if (r == kWholeMapRadius) {
        if (!objectLists) return;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            if (objectLists->isUnit(id) && !(objectPool[id].flags & OBJF_OFF_MAP)) markForVisibility(objectPool[id]);
        return;
    }
    forEachDiscCell(x, y, clampRadius(r), [&](int cx, int cy) {
        if (const uint16_t a = cellGrid->objAer(cx, cy)) markForVisibility(objectPool[a]);
        if (const uint16_t g = cellGrid->objTer(cx, cy)) markForVisibility(objectPool[g]);
    });
}

void cLista::markPlayerObjects(int32_t player) {
    if (!objectLists) return;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        tObject& o = objectPool[id];
        if (objectLists->isUnit(id) && o.player == player &&
            ((o.flags & OBJF_HOLOGRAM) || o.tipo == 50 || o.tipo == 51))
            o.flags |= OBJF_REDRAW;
    }
}
