// The standard start of skirmish games: every present player's start moves to
// its nearest resource site, gets an extractor, a depot, a main building, two
// annexes, gatherers and a builder; what cannot be placed is paid in credits.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/setup/standard_start.h"

#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/movement/cell_search.h"
#include "world/movement/move_grid.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/sight/lista.h"

namespace {

// One player's working state while the start is laid out. best is the distance in cell steps of
// the site won so far and site its object id, 0 meaning none. siteX and siteY centre the building
// searches; exitX and exitY are where builders appear.
struct tStart {
    bool present = false;
    int side = 0;
    int best = INT_MAX;
    uint16_t site = 0;
    int siteX = 0, siteY = 0, exitX = 0, exitY = 0;
};

// Type pairs: side 0, side 1.
constexpr int kExtractor[2] = {16, 40}, kDepot[2] = {15, 39}, kMain[2] = {12, 36}, kAnnex[2] = {22, 47};
constexpr int kGatherer[2] = {1, 31}, kBuilder[2] = {0, 25};

int price(int type) { return typeInfoOrEmpty(type).price; }

void credit(int32_t p, int32_t amount) {
    if (tPlayerInfo* info = players->info(p)) info->credits += amount;
}

// A failed creation is not paid back here: id 0 goes on to bookCreatedObject, which ignores it.
uint16_t unitAt(int type, int32_t p, int x, int y) {
    tUnitSpawn s{type, p, x, y, kNoHero};
    const uint16_t id = createUnit(s);
    bookCreatedObject(id, p);
    return id;
}

// The cell travels in two byte parameters, so both coordinates must lie within 0 to 255.
void keepClearAt(int x, int y, int32_t p) {
    tFxSpawn s;
    s.type = s.kind = 187;
    s.paramC = uint8_t(x);
    s.paramD = uint8_t(y);
    s.player = uint8_t(p);
    createFx(s);
}

// Takes a bare site off the map so that a building can stand in its place.
void removeSite(uint16_t id) {
    // o refers into the pool itself, so the slot has to stay valid until the footprint walk is
    // over; that is why freeUnit comes last.
    const tObject& o = objectPool[id];
    const tTypeInfo& t = *o.info();
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i)
            if (t.footprint[k][i]) {
                // Column 3, row 4 of the footprint is the object's own cell, so k = 2, i = 4 means
                // the cell to its left.
                const int cx = o.xCel + k - 3, cy = o.yCel + i - 4;
                // The cell is emptied only while it still names this site, so another object's
                // entry survives.
                if (cellGrid->objTer(cx, cy) == id) cellGrid->setObjTer(cx, cy, 0);
                cellGrid->clearBits(cx, cy, CELL_GROUND_ANCHOR | CELL_RESERV_TER);
                if (lista) lista->objectLeavesCell(id, cx, cy);
            }
    if (moveGrid) moveGrid->unblockFootprint(id);
    objectLists->freeUnit(id);
}


// Step 3: in game type 4 each start moves to the open cell around its site
// that lies nearest the map's middle, and is kept clear.
void moveStartsForType4(const cStandardStart& start, tStart* s, int32_t count) {
    static const int kAround[8][2] = {{0, -5}, {4, -4}, {5, 0}, {4, 4}, {0, 5}, {-4, 4}, {-5, 0}, {-4, -4}};
    for (int32_t p = 0; p < count; ++p) {
        if (!s[p].present) continue;
        tPlayerInfo& info = *players->info(p);
        // Distance is counted in steps along both axes. On a 64 by 64 map with the site at (10,
        // 10), cell (14, 14) gives 18 + 18 = 36 and beats (15, 10) with 17 + 22 = 39. The strict
        // comparison lets the earlier entry win a tie, and when none of the eight is clear the
        // start stays where it was.
        int best = INT_MAX;
        for (const auto& d : kAround) {
            const int x = s[p].siteX + d[0], y = s[p].siteY + d[1];
            if (!start.isStartAreaClear(x, y)) continue;
            const int e = std::abs(y - start.map().height / 2) + std::abs(x - start.map().width / 2);
            if (e < best) best = e, info.startX = x, info.startY = y;
        }
        keepClearAt(info.startX, info.startY, p);
    }
}

// One building for every present player, or for none: each player's place
// is found first; a miss anywhere pays everyone the price instead.
template <class Place>
bool placeForAll(tStart* s, int32_t count, const int (&types)[2], Place place, int (&x)[kMaxPlayers],
                 int (&y)[kMaxPlayers]) {
    // Places are found for the players before anything is built, since one miss must cancel the
    // building for everyone. After a miss the && skips the remaining searches, so x and y are
    // complete only when the result is true. Each search begins at the player's site again, not at
    // the building placed before.
    bool all = true;
    for (int32_t p = 0; p < count; ++p) {
        if (!s[p].present) continue;
        x[p] = s[p].siteX;
        y[p] = s[p].siteY;
        all = all && place(x[p], y[p]);
    }
    for (int32_t p = 0; p < count; ++p) {
        if (!s[p].present) continue;
        if (all) bookCreatedObject(createBuilding(types[s[p].side], p, x[p], y[p], true), p);
        else credit(p, price(types[s[p].side]));
    }
    return all;
}

// The order matters: starts are settled first, then extractors replace the bare sites, then depot,
// main building and annexes look for room, and units come last because builders need the exit
// found with the main building.
void buildBases(const cStandardStart& start, tStart* s, int32_t count) {
    if (start.map().gameType == 4) moveStartsForType4(start, s, count);
    else
        for (int32_t p = 0; p < count; ++p)
            if (s[p].present) {
                players->info(p)->startX = s[p].siteX;
                players->info(p)->startY = s[p].siteY;
            }
    for (int32_t p = 0; p < count; ++p) {
        if (!s[p].present || s[p].site == 0) continue;
        // This is a copy, not a reference: removeSite frees the pool slot, yet the amount, kind
        // and richness are still needed for the extractor or for putting the site back.
        const tObject site = objectPool[s[p].site];
        removeSite(s[p].site);
        const uint16_t id = createSite(kExtractor[s[p].side], p, s[p].siteX, s[p].siteY,
                                       site.get<int32_t>(OFS_SITE_AMOUNT), site.get<uint8_t>(OFS_SITE_KIND),
                                       site.get<uint8_t>(OFS_SITE_RICHNESS), true);
        if (id == 0) {
            // The extractor could not be made: the site goes back rather than being lost.
            createSite(255, kNeutralPlayer, s[p].siteX, s[p].siteY, site.get<int32_t>(OFS_SITE_AMOUNT),
                       site.get<uint8_t>(OFS_SITE_KIND), site.get<uint8_t>(OFS_SITE_RICHNESS), false);
            continue;
        }
        bookCreatedObject(id, p);
    }
    int x[kMaxPlayers] = {}, y[kMaxPlayers] = {};
    // Counts building rounds that were paid out instead of built, from 0 to 4: depot, main
    // building and two annex rounds. Only the side 1 bonus below uses it.
    int failures = 0;
    if (!placeForAll(s, count, kDepot, [&](int& px, int& py) { return start.placeDepot(px, py) != 0; }, x, y)) failures = 1;
    if (placeForAll(s, count, kMain, [&](int& px, int& py) { return start.placeMainBuilding(px, py) != 0; }, x, y)) {
        for (int32_t p = 0; p < count; ++p)
            if (s[p].present) {
                // The type's exit is an offset from the building's cell, so it is added to the
                // place just found, which placeForAll left in x and y.
                const tTypeInfo& t = typeInfoOrEmpty(kMain[s[p].side]);
                s[p].exitX = x[p] + t.exitX;
                s[p].exitY = y[p] + t.exitY;
            }
    } else {
        ++failures;
        for (int32_t p = 0; p < count; ++p) {
            // With no main building the builders appear at the start cell, which in game type 4
            // may already have moved away from the site.
            s[p].exitX = players->info(p)->startX;
            s[p].exitY = players->info(p)->startY;
        }
    }
    for (int pass = 0; pass < 2; ++pass)
        if (!placeForAll(s, count, kAnnex, [&](int& px, int& py) { return start.placeAnnex(px, py) != 0; }, x, y))
            ++failures;
    for (int32_t p = 0; p < count; ++p) {
        if (!s[p].present) continue;
        const int side = s[p].side;
        for (int k = 0; k < 4; ++k) unitAt(kGatherer[side], p, s[p].siteX, s[p].siteY);
        unitAt(kBuilder[side], p, s[p].exitX, s[p].exitY);
        // Side 1 gets a second builder for the first failed round and the price of one more for
        // each further round. Three failures give one extra builder and 2 * price(25), on top of
        // the building prices placeForAll has already credited.
        if (side == 1 && failures >= 1) {
            unitAt(kBuilder[side], p, s[p].exitX, s[p].exitY);
            credit(p, (failures - 1) * price(25));
        }
    }
}

}  // namespace

// Callers pass creation results straight in, so id 0, a failed creation, has to be accepted and
// dropped here.
void bookCreatedObject(uint16_t id, int32_t player) {
    if (id == 0 || !players) return;
    // It stands for the side, but the side neither made nor paid for it: the
    // results (made, spent, score) tell what each player did in the battle.
    players->countEvent(STATEV_GIVEN, id, player);
}

bool cStandardStart::isStartAreaClear(int x, int y) const {
    // The margin keeps the 3 by 3 block below inside the map and off its border cells. With a
    // width of 64, x may run from 2 to 61, so the block reaches columns 1 to 62 at most.
    if (x < 2 || x > map_.width - 3 || y < 2 || y > map_.height - 3) return false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (cellGrid->has(x + dx, y + dy, CELL_RESERV_TER | CELL_KEEP_CLEAR) || cellGrid->terrainClass(x + dx, y + dy) != 0)
                return false;
    return true;
}

// Takes the site's cell in x and y and overwrites it only on success. The groups are tried in
// order of preference: the first one with a clear cell decides, even if a later group holds a
// better score.
int cStandardStart::placeDepot(int& x, int& y) const {
    static const int kGroups[8][8][2] = {
        {{0, -4}, {4, 0}, {0, 4}, {-4, 0}},
        {{2, -3}, {3, -2}, {3, 2}, {2, 3}, {-2, 3}, {-3, 2}, {-3, -2}, {-2, -3}},
        {{1, -4}, {4, -1}, {4, 1}, {1, 4}, {-1, 4}, {-4, 1}, {-4, -1}, {-1, -4}},
        {{3, -3}, {3, 3}, {-3, 3}, {-3, -3}},
        {{0, -5}, {5, 0}, {0, 5}, {-5, 0}},
        {{2, -4}, {4, -2}, {4, 2}, {2, 4}, {-2, 4}, {-4, 2}, {-4, -2}, {-2, -4}},
        {{1, -5}, {5, -1}, {5, 1}, {1, 5}, {-1, 5}, {-5, 1}, {-5, -1}, {-1, -5}},
        {{3, -4}, {4, -3}, {4, 3}, {3, 4}, {-3, 4}, {-4, 3}, {-4, -3}, {-3, -4}},
    };
    // The four-entry groups are padded with zero offsets; without these lengths the loop would
    // also test the site's own cell as a candidate.
    static const int kSizes[8] = {4, 8, 8, 4, 4, 8, 8, 8};
    for (int g = 0; g < 8; ++g) {
        int bestE = INT_MAX, bx = 0, by = 0;
        for (int k = 0; k < kSizes[g]; ++k) {
            const int cx = x + kGroups[g][k][0], cy = y + kGroups[g][k][1];
            if (!battleMapSize.interior(cx, cy) || !isAreaClear(1, cx, cy)) continue;
            // dx and dy are distances to the nearer map edge, and the smaller one counts twice, so
            // cells close to an edge or corner win. On a 64 by 64 map, (10, 20) scores 10 + 20 +
            // 10 = 40 and (50, 20) scores 13 + 20 + 13 = 46.
            const int dx = cx < map_.width / 2 ? cx : map_.width - cx - 1;
            const int dy = cy < map_.height / 2 ? cy : map_.height - cy - 1;
            const int e = dx + dy + (dx < dy ? dx : dy);
            if (e < bestE) bestE = e, bx = cx, by = cy;
        }
        if (bestE != INT_MAX) {
            x = bx;
            y = by;
            return 1;
        }
    }
    return 0;
}

int cStandardStart::placeMainBuilding(int& x, int& y) const {
    // The targets are fixed from the incoming cell before x and y are overwritten. A candidate's
    // score sums its larger axis distance to each of them: offset (0, 3) gives 1 + 5 + 1 = 7,
    // while (3, 0) gives 2 + 2 + 4 = 8, so the former is preferred.
    const int targets[3][2] = {{x + 1, y + 2}, {x + 1, y - 2}, {x - 1, y + 2}};
    int best = INT_MAX, bx = 0, by = 0;
    for (int r = 3; r <= 7; ++r) {
        int cx = x - r, cy = y - r;
        const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        // Walks the square ring at distance r from its top left corner, 2 * r steps per side,
        // which visits its 8 * r cells once. The step sits in the loop header so that continue
        // still advances it. Rings 3 to 7 are all compared, and a tie keeps the earlier, inner
        // cell.
        for (int side = 0; side < 4; ++side)
            for (int k = 0; k < 2 * r; ++k, cx += steps[side][0], cy += steps[side][1]) {
                if (!(cx > 0 && cx < map_.width - 1 && cy > 0 && cy < map_.height - 1) || !isAreaClear(2, cx, cy)) continue;
                int score = 0;
                for (const auto& t : targets) score += std::max(std::abs(cx - t[0]), std::abs(cy - t[1]));
                if (score < best) best = score, bx = cx, by = cy;
            }
    }
    if (best == INT_MAX) return 0;
    x = bx;
    y = by;
    return 1;
}

int cStandardStart::placeAnnex(int& x, int& y) const { return findClearArea(1, x, y, 6); }

// Matches sites to players, then either builds the bases or, if a matched site is too far off,
// pays for them. The player table, object lists and cell services must be ready, and info must
// exist even for absent players below count, as it is read before the presence test.
void cStandardStart::run() {
    tStart s[kMaxPlayers];
    const int32_t count = std::min(players->count(), kMaxPlayers);
    for (int32_t p = 0; p < count; ++p) {
        s[p].present = players->kind(p) != PLKIND_NONE;
        // The mask keeps side at 0 or 1, the only valid indexes into the type pairs.
        s[p].side = players->info(p)->side & 1;
        // A player without a site keeps its start cell and gets no extractor.
        s[p].siteX = s[p].exitX = players->info(p)->startX;
        s[p].siteY = s[p].exitY = players->info(p)->startY;
    }
    objectLists->beginUnitWalk();
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit()) {
        const tObject& o = objectPool[id];
        if (o.tipo != 255) continue;
        // A site is offered only to its nearest present player, who keeps the closest one offered,
        // so two players never share a site. With starts at (10, 10) and (20, 10) and sites at
        // (12, 10) and (14, 10), both go to the first player, who keeps (12, 10); the second gets
        // none. Equal distances favour the lower player number.
        int nearest = -1, nearestD = INT_MAX;
        for (int32_t p = 0; p < count; ++p) {
            if (!s[p].present) continue;
            const int d = std::abs(players->info(p)->startX - o.xCel) + std::abs(players->info(p)->startY - o.yCel);
            if (d < nearestD) nearestD = d, nearest = p;
        }
        if (nearest >= 0 && nearestD < s[nearest].best) {
            s[nearest].best = nearestD;
            s[nearest].site = id;
            s[nearest].siteX = s[nearest].exitX = o.xCel;
            s[nearest].siteY = s[nearest].exitY = o.yCel;
        }
    }
    // One distant site is enough to deny bases to everyone, which keeps the players on equal
    // terms. Players without a site do not count towards this.
    bool far = false;
    for (int32_t p = 0; p < count; ++p)
        if (s[p].present && s[p].site &&
            !lista->inCircle(players->info(p)->startX, players->info(p)->startY, s[p].siteX, s[p].siteY, 12))
            far = true;
    if (far) {
        for (int32_t p = 0; p < count; ++p) {
            if (!s[p].present) continue;
            const tPlayerInfo& info = *players->info(p);
            if (map_.gameType == 4) keepClearAt(info.startX, info.startY, p);
            for (int k = 0; k < (s[p].side ? 2 : 1); ++k) unitAt(kBuilder[s[p].side], p, info.startX, info.startY);
            // Pays for what buildBases would have placed: four gatherers, two annexes, extractor,
            // depot and main building. Side 1 also gets the price of four builders besides the two
            // just created.
            credit(p, s[p].side == 0
                          ? 4 * price(1) + 2 * price(22) + price(16) + price(15) + price(12)
                          : 4 * price(31) + 4 * price(25) + 2 * price(47) + price(40) + price(39) + price(36));
        }
        // Leaving here keeps the starts unmoved and the bare sites on the map.
        return;
    }
    buildBases(*this, s, count);
}
