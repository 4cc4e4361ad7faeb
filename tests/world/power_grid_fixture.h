// A small battle world for the power grid (type table, cell grid, a round
// sight disc), random join/remove sequences over it, and the grid's
// invariants. Shared by the tests and the benchmarks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../global_heap.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/power_grid.h"
#include "world/map/cell_grid.h"

namespace powertest {

// A round disc: offsets with dx^2 + dy^2 <= r^2, row by row.
inline int32_t roundDisc(int32_t radius, const tCellOffset** cells) {
    // Each radius gets its list on first request, and the list is never changed afterwards, so the
    // pointer handed out stays valid. Radius 0 yields the single offset (0, 0), radius 1 yields
    // five. The upper bound of 127 keeps every offset within int8_t. For a radius out of range the
    // result is 0 and *cells is left untouched.
    static std::vector<tCellOffset> discs[128];
    if (radius < 0 || radius >= 128) return 0;
    std::vector<tCellOffset>& d = discs[radius];
    if (d.empty())
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius) d.push_back({int8_t(dx), int8_t(dy)});
    *cells = d.data();
    return int32_t(d.size());
}
// Must use the same inequality as roundDisc, so that listing cells and testing one agree on the
// rim: with radius 5, an offset of (3, 4) gives 25 <= 25 and is inside.
inline int inRoundDisc(int32_t centreX, int32_t centreY, int32_t x, int32_t y, int32_t radius) {
    return (x - centreX) * (x - centreX) + (y - centreY) * (y - centreY) <= radius * radius;
}

// Types 100 + r have power radius r.
constexpr uint16_t kRadiusType = 100;

// Swaps the global type table, cell grid and power hooks for its own while it lives. The object
// pool is not swapped, only cleaned up afterwards. Worlds that overlap must be destroyed in
// reverse order of creation, or the globals end up pointing into a dead world.
class PowerWorld {
public:
    PowerWorld() {
        ensureHeap();
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        // Only these 64 types get a sight and a kind; the other entries stay zeroed.
        for (int r = 0; r < 64; ++r) {
            types_[kRadiusType + r].sight = uint8_t(r);
            types_[kRadiusType + r].kind = TYPEKIND_BUILDING;
        }
        grid_ = std::make_unique<cCellGrid>();
        grid_->clear();
        // The old globals have to be saved before the assignments below overwrite them.
        savedTypes_ = typeInfoTable;
        savedGrid_ = cellGrid;
        savedHooks_ = powerGridHooks;
        typeInfoTable = types_.get();
        cellGrid = grid_.get();
        powerGridHooks.sightDisc = roundDisc;
        powerGridHooks.inCircle = inRoundDisc;
    }
    ~PowerWorld() {
        // Resets each slot ever placed, lifted ones included. Id 0 is skipped because a 0 in a
        // cell means that it is empty.
        for (int id = 1; id < kObjectPoolSize; ++id)
            if (used_[id]) resetObjectRecord(objectPool[id]);
        typeInfoTable = savedTypes_;
        cellGrid = savedGrid_;
        powerGridHooks = savedHooks_;
    }
    PowerWorld(const PowerWorld&) = delete;
    PowerWorld& operator=(const PowerWorld&) = delete;

    tTypeInfo& type(uint16_t id) { return types_[id]; }
    // Places building `id` anchored at (x, y).
    void place(uint16_t id, uint16_t tipo, uint8_t owner, int x, int y) {
        // The reset clears what an earlier building left in a reused slot. Only the anchor cell is
        // written, and the power grid is not told: the caller connects the building itself.
        // Coordinates must fit in uint8_t.
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(tipo);
        o.player = owner;
        o.techOwner = owner;
        o.xCel = uint8_t(x);
        o.yCel = uint8_t(y);
        o.variant = kNoHero;
        grid_->setObjTer(x, y, id);
        used_[id] = true;
    }
    // The radius must be 0 to 63 to land on a type the constructor filled in.
    void placeWithRadius(uint16_t id, int radius, uint8_t owner, int x, int y) {
        place(id, uint16_t(kRadiusType + radius), owner, x, y);
    }
    // Clears the cell but leaves the object record alone, since its coordinates are what finds the
    // cell.
    void lift(uint16_t id) {
        grid_->setObjTer(objectPool[id].xCel, objectPool[id].yCel, 0);
    }
    cCellGrid& grid() { return *grid_; }

private:
    std::unique_ptr<tTypeInfo[]> types_;
    std::unique_ptr<cCellGrid> grid_;
    tTypeInfo* savedTypes_ = nullptr;
    cCellGrid* savedGrid_ = nullptr;
    tPowerGridHooks savedHooks_;
    bool used_[kObjectPoolSize] = {};
};

// What the sequence knows of a building it placed.
struct Member {
    // False before the first join and again after a removal; the other fields then hold stale
    // values until the id is reused.
    bool present = false;
    bool pooled = false;
    int32_t production = 0;
    int32_t demand = 0;
};

// Random joins and removals of up to `buildings` buildings on a map of
// `mapSize` cells a side, radii in 1..maxRadius; one in eight joins a pool.
class PowerSequence {
public:
    // The extra element lets building ids index members_ directly, with 0 unused. The map size
    // must be at least 3 and maxRadius at least 1, since join() takes remainders by mapSize - 2
    // and by maxRadius.
    PowerSequence(PowerWorld& world, cPowerGrid& grid, int buildings, int mapSize, int maxRadius, uint32_t seed)
        : world_(world), grid_(grid), members_(buildings + 1), mapSize_(mapSize), maxRadius_(maxRadius),
          state_(seed) {
        grid_.setMapSize(mapSize, mapSize);
    }
    uint32_t next() {
        // The state wraps modulo 2^32. The low bits of such a generator repeat after very few
        // steps, so they are shifted out before callers take small remainders.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int present() const { return presentCount_; }
    // Once every id was taken, a split may leave two parts under one id.
    bool idsRanOut() const { return idsRanOut_; }
    const std::vector<Member>& members() const { return members_; }
    // Joins a new building at a free interior cell; false when none is left.
    bool join() {
        // The lowest absent id is taken, so removed ids soon come back into use.
        for (uint16_t id = 1; id < members_.size(); ++id) {
            if (members_[id].present) continue;
            int x = 0, y = 0;
            // On a map of 10 the draws fall in 1..8, leaving the border free. That also lets x ==
            // 0 mean that all 64 tries hit occupied cells.
            for (int tries = 0; tries < 64; ++tries) {
                x = 1 + int(next() % uint32_t(mapSize_ - 2));
                y = 1 + int(next() % uint32_t(mapSize_ - 2));
                if (world_.grid().objTer(x, y) == 0) break;
                x = 0;
            }
            if (x == 0) return false;
            Member& m = members_[id];
            m.pooled = next() % 8 == 0;
            m.production = int32_t(next() % 300);
            m.demand = int32_t(next() % 200);
            // Placed before joining, because the grid is handed only the id and two amounts, not a
            // position, radius or owner.
            world_.placeWithRadius(id, 1 + int(next() % uint32_t(maxRadius_)), uint8_t(next() % 3), x, y);
            const int32_t network = m.pooled ? grid_.addUnlinked(id, m.production, m.demand)
                                             : grid_.connect(id, m.production, m.demand);
            // Network 0 means the grid refused the building. It is lifted off again, yet the
            // result is still true, so compare present() to learn whether one was added.
            m.present = network != 0;
            noteIds();
            if (!m.present) world_.lift(id);
            else ++presentCount_;
            return true;
        }
        return false;
    }
    // Removes a random present building.
    uint16_t removeOne() {
        if (presentCount_ == 0) return 0;
        int skip = int(next() % uint32_t(presentCount_));
        for (uint16_t id = 1; id < members_.size(); ++id) {
            // The test order matters: absent ids do not use up skip. With ids 2, 5 and 9 present
            // and skip 1, id 2 is passed over and id 5 is removed.
            if (!members_[id].present || skip-- > 0) continue;
            // The grid lets go of the building while it still stands in its cell, the reverse of
            // the order in join().
            grid_.remove(id);
            world_.lift(id);
            members_[id].present = false;
            --presentCount_;
            // A removal can raise the network count too, by splitting a network.
            noteIds();
            return id;
        }
        return 0;
    }

private:
    // Latched: it stays true even if the count falls later, since parts that came to share an id
    // may persist.
    void noteIds() { idsRanOut_ = idsRanOut_ || grid_.networkCount() >= kFirstPowerPool; }

    PowerWorld& world_;
    cPowerGrid& grid_;
    std::vector<Member> members_;
    int mapSize_;
    int maxRadius_;
    uint32_t state_;
    int presentCount_ = 0;
    bool idsRanOut_ = false;
};

// Same network <=> connected through mutual reach.
inline void checkComponents(const cPowerGrid& grid, const std::vector<Member>& members, std::ostringstream& err) {
    // Component 0 means not reached. The flood fill works from positions and radii alone, so it
    // does not depend on the links the grid stores.
    std::vector<int> component(members.size(), 0);
    int next = 0;
    for (uint16_t s = 1; s < members.size(); ++s) {
        if (!members[s].present || members[s].pooled || component[s]) continue;
        std::vector<uint16_t> todo{s};
        component[s] = ++next;
        while (!todo.empty()) {
            const uint16_t a = todo.back();
            todo.pop_back();
            const tObject& oa = objectPool[a];
            const int ra = typeInfo(oa.tipo)->sight;
            const tCellOffset* cells = nullptr;
            const int32_t n = roundDisc(ra, &cells);
            for (int32_t i = 0; i < n; ++i) {
                const int x = oa.xCel + cells[i].dx, y = oa.yCel + cells[i].dy;
                if (!cCellGrid::inGrid(x, y)) continue;
                const uint16_t b = cellGrid->objTer(x, y);
                // The component test also skips the building itself, found at offset (0, 0), and
                // those already queued.
                if (b == 0 || b >= members.size() || !members[b].present || members[b].pooled || component[b])
                    continue;
                const tObject& ob = objectPool[b];
                // The disc scan proved only that a reaches b; this is the other half. With radii 5
                // and 2 at a distance of 3, 9 <= 25 holds but 9 <= 4 fails, so there is no link.
                if (!inRoundDisc(oa.xCel, oa.yCel, ob.xCel, ob.yCel, typeInfo(ob.tipo)->sight)) continue;
                component[b] = component[s];
                todo.push_back(b);
            }
        }
    }
    // Both directions are needed: networkOf catches a component spread over two networks,
    // componentOf a network covering two components.
    std::vector<int> networkOf(next + 1, -1);
    std::vector<int> componentOf(kPowerNetworkIds, -1);
    for (uint16_t id = 1; id < members.size(); ++id) {
        if (!component[id]) continue;
        const int g = grid.group(id);
        if (networkOf[component[id]] == -1) networkOf[component[id]] = g;
        if (componentOf[g] == -1) componentOf[g] = component[id];
        if (networkOf[component[id]] != g || componentOf[g] != component[id])
            err << id << " is not in its component's own network; ";
    }
}

// The grid's invariants against what the sequence placed; "" when they hold.
// While no link was dropped and no id ran out, every network is exactly one
// component of the mutual-reach graph.
inline std::string checkPowerInvariants(const cPowerGrid& grid, const std::vector<Member>& members,
                                        bool idsRanOut) {
    std::ostringstream err;
    const int32_t count = grid.networkCount();
    std::vector<int64_t> gen(kPowerNetworkIds), need(kPowerNetworkIds), pGen(8), pNeed(8);
    std::vector<int> size(kPowerNetworkIds);
    int64_t totalGen = 0, totalNeed = 0;
    std::vector<uint16_t> around(kPowerObjects), back(kPowerObjects);
    for (uint16_t id = 1; id < members.size(); ++id) {
        const Member& m = members[id];
        const int32_t g = grid.group(id);
        if (!m.present) {
            if (g != 0) err << "removed " << id << " still in " << g << "; ";
            continue;
        }
        const bool pooled = g >= kFirstPowerPool;
        // Ordinary networks have ids from 1 to count - 1, pools from kFirstPowerPool up.
        if (g == 0 || (!pooled && g >= count) || pooled != m.pooled) err << id << " has id " << g << "; ";
        gen[g] += m.production;
        need[g] += m.demand;
        ++size[g];
        // A pooled building counts in its pool's sums only, not in the totals, the player sums or
        // the link checks.
        if (pooled) continue;
        totalGen += m.production;
        totalNeed += m.demand;
        pGen[objectPool[id].techOwner] += m.production;
        pNeed[objectPool[id].techOwner] += m.demand;
        const int32_t n = grid.neighbours(id, around.data(), kPowerObjects);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = grid.neighbours(around[i], back.data(), kPowerObjects);
            // Every link must be listed from both ends.
            if (std::find(back.begin(), back.begin() + k, id) == back.begin() + k) err << "link " << id << "-" << around[i] << " one-way; ";
            if (grid.group(around[i]) != g) err << "link " << id << "-" << around[i] << " across networks; ";
        }
    }
    // Runs past count on purpose: unused ids must report zero sums.
    for (int32_t g = 1; g < kPowerNetworkIds; ++g) {
        if (g < count && size[g] == 0) err << "network " << g << " empty; ";
        if (grid.networkProduction(g) != gen[g] || grid.networkDemand(g) != need[g]) err << "sums of " << g << "; ";
    }
    if (grid.totalProduction() != totalGen || grid.totalDemand() != totalNeed) err << "totals; ";
    for (int32_t p = 0; p < 8; ++p)
        if (grid.playerProduction(p) != pGen[p] || grid.playerDemand(p) != pNeed[p]) err << "player " << p << "; ";
    if (grid.droppedLinks() == 0 && !idsRanOut) checkComponents(grid, members, err);
    return err.str();
}

}  // namespace powertest
