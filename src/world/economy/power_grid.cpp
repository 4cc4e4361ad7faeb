// Power networks: joining by mutual range, merging and splitting with dense
// ids, supply per building, summaries, alerts and the overlay's state.
#include "world/economy/power_grid.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/empty_hook.h"
#include "base/memory_heap.h"
#include "base/saturate.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/player_table.h"
#include "world/map/hero_records.h"

cPowerGrid* powerGrid = nullptr;
tPowerGridHooks powerGridHooks;

namespace {

// Production and demand are kept per building in 16 bits; the sums must
// subtract exactly what they added, so values are held to that range on entry.
uint16_t clampAmount(int32_t amount) { return uint16_t(std::clamp(amount, 0, 0xFFFF)); }

// Types whose cells do not count for a network's centre, and those that
// count only when nothing else does.
bool isCentreExcluded(uint16_t type) {
    return type == 22 || type == 23 || type == 24 || type == 47 || type == 48;
}
// These still enter the first tally of networkInfo, so a network made up only of them and excluded
// types gets a centre all the same.
bool isCentreWeak(uint16_t type) { return type == 18 || type == 42 || type == 43; }

uint8_t ownerOf(uint16_t id) { return objectPool[id].techOwner; }

}  // namespace

// All zeros is the empty state: group 0 means a building belongs to nothing, an adjacency head of
// 0 is an empty list, and a cached info with count 0 has not been computed.
cPowerGrid::cPowerGrid() {
    std::memset(infoCache_, 0, sizeof infoCache_);
    std::memset(previewList_, 0, sizeof previewList_);
    std::memset(playerGen_, 0, sizeof playerGen_);
    std::memset(playerNeed_, 0, sizeof playerNeed_);
    std::memset(groupGen_, 0, sizeof groupGen_);
    std::memset(groupNeed_, 0, sizeof groupNeed_);
    std::memset(group_, 0, sizeof group_);
    std::memset(visited_, 0, sizeof visited_);
    std::memset(adj_, 0, sizeof adj_);
    std::memset(objGen_, 0, sizeof objGen_);
    std::memset(objNeed_, 0, sizeof objNeed_);
}

bool cPowerGrid::init() {
    release();
    links_ = static_cast<tPowerLink*>(memoryHeap.alloc(int32_t(sizeof(tPowerLink)) * kPowerLinks));
    // Without the node pool connect still joins networks; addLink then only counts what it could
    // not store.
    if (!links_) return false;
    // Node 0 ends lists; nodes 1..4095 start on the free list in order.
    for (int32_t n = 0; n < kPowerLinks; ++n) links_[n] = {0, uint16_t(n + 1 < kPowerLinks && n > 0 ? n + 1 : 0)};
    freeLink_ = 1;
    linkCount_ = 0;
    return true;
}

void cPowerGrid::release() {
    if (links_) memoryHeap.free(links_);
    links_ = nullptr;
    // With no free node and no pool, addLink refuses to store links.
    freeLink_ = 0;
}

// With at most 256 cells a side, a coordinate on the map fits the uint8_t x and y of a network's
// info.
void cPowerGrid::setMapSize(int32_t width, int32_t height) {
    mapWidth_ = std::clamp(width, 0, 256);
    mapHeight_ = std::clamp(height, 0, 256);
}

// Needed whenever membership or ids change, since a cached centre, owner and count belong to an id
// and ids are handed on. A change of amounts alone leaves the cache valid, because it holds none.
void cPowerGrid::clearInfoCache() { std::memset(infoCache_, 0, sizeof infoCache_); }

// --- geometry ---

int32_t cPowerGrid::radiusOf(uint16_t id) const {
    // A hero's own sight replaces that of its type. An object without a type record gets radius 0.
    const tObject& o = objectPool[id];
    if (o.variant != kNoHero) return heroSight(o.variant);
    const tTypeInfo* type = typeInfo(o.tipo);
    return type ? type->sight : 0;
}

// `to`'s anchor cell lies within `from`'s power radius.
bool cPowerGrid::reaches(uint16_t from, uint16_t to) const {
    // One direction only: the radius of `from` decides. Callers get the mutual test by first
    // searching the disc of the other side.
    if (!powerGridHooks.inCircle) {
        reportEmptyHook("powerGrid.inCircle");
        return false;
    }
    const tObject& a = objectPool[from];
    const tObject& b = objectPool[to];
    return powerGridHooks.inCircle(a.xCel, a.yCel, b.xCel, b.yCel, radiusOf(from)) != 0;
}

// Without the hook the count is 0 and `cells` stays unset, so callers must loop by the count and
// not test the pointer.
int32_t cPowerGrid::disc(int32_t radius, const tCellOffset** cells) const {
    if (!powerGridHooks.sightDisc) {
        reportEmptyHook("powerGrid.sightDisc");
        return 0;
    }
    return powerGridHooks.sightDisc(radius, cells);
}

// The linked building anchored on an interior cell, 0 for none.
uint16_t cPowerGrid::linkedBuildingAt(int32_t x, int32_t y) const {
    if (!cellGrid || !interior(x, y)) return 0;
    const uint16_t o = cellGrid->objTer(x, y);
    // Members of the per-owner pools are left out: they have power sums but no place in a network.
    if (o == 0 || group_[o] == 0 || group_[o] >= kFirstPowerPool) return 0;
    // Only the anchor cell answers, so a building that fills several cells is found once in a disc
    // scan.
    return objectPool[o].xCel == x && objectPool[o].yCel == y ? o : 0;
}

// --- membership ---

int32_t cPowerGrid::connect(uint16_t b, int32_t production, int32_t demand) {
    // Returns the network id, or 0 when b is out of range, already belongs somewhere, or needs a
    // new network and no id is left.
    if (!inPool(b) || group_[b] != 0) return 0;
    clearInfoCache();
    const tObject& self = objectPool[b];
    const tCellOffset* cells = nullptr;
    const int32_t count = disc(radiusOf(b), &cells);
    int32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t o = linkedBuildingAt(self.xCel + cells[i].dx, self.yCel + cells[i].dy);
        // The disc covers what b reaches; this asks the reverse. With radius 10 for b, radius 4
        // for o and 6 cells between them, o is found in the disc but does not reach b, so they are
        // not linked.
        if (o == 0 || o == b || !reaches(o, b)) continue;
        // Read anew for each neighbour, because a merge earlier in this loop may have renumbered
        // its network.
        const int32_t g = group_[o];
        if (g == overlayNetwork_) overlayEfficiency_ = 0;
        // The first neighbour's network is adopted; each further, different one is merged into it.
        // The id must be taken from the merge's return value, since the joined network can end up
        // under another number.
        if (result == 0) result = g;
        else if (g != result) result = mergeNetworks(result, g);
        // Stored even when both ends are already in the same network: removal finds the surviving
        // parts by following these links.
        addLink(b, o);
    }
    if (result == 0) {
        // No neighbour was found, so no link has been stored yet and giving up here leaves nothing
        // to undo.
        if (networkCount_ >= kFirstPowerPool) return 0;
        result = networkCount_++;
    }
    group_[b] = uint8_t(result);
    objGen_[b] = clampAmount(production);
    objNeed_[b] = clampAmount(demand);
    // The sums take the clamped stored amounts, not the arguments, so that remove later subtracts
    // exactly what was added.
    groupGen_[result] += objGen_[b];
    groupNeed_[result] += objNeed_[b];
    totalGen_ += objGen_[b];
    totalNeed_ += objNeed_[b];
    const uint8_t owner = ownerOf(b);
    if (validOwner(owner)) {
        playerGen_[owner] += objGen_[b];
        playerNeed_[owner] += objNeed_[b];
    }
    if (overlayNetwork_ == OVERLAY_ALL) overlayEfficiency_ = 0;
    return result;
}

int32_t cPowerGrid::addUnlinked(uint16_t b, int32_t production, int32_t demand) {
    const uint8_t owner = inPool(b) ? ownerOf(b) : 0;
    // The owner must be valid because it selects the pool. A building already in a network or pool
    // is refused, or its amounts would be counted twice.
    if (!inPool(b) || group_[b] != 0 || !validOwner(owner)) return 0;
    const int32_t pool = kFirstPowerPool + owner;
    group_[b] = uint8_t(pool);
    objGen_[b] = clampAmount(production);
    objNeed_[b] = clampAmount(demand);
    // Only the pool's sums change. Totals and player sums cover linked networks alone, and
    // replaceAmounts and remove keep to the same split.
    groupGen_[pool] += objGen_[b];
    groupNeed_[pool] += objNeed_[b];
    return pool;
}

void cPowerGrid::moveMembers(int32_t from, int32_t to) {
    // Walks the whole object table; moving a network onto itself changes nothing, which the
    // renumbering relies on when the id in question is already the highest.
    for (int32_t o = 1; o < kPowerObjects; ++o)
        if (group_[o] == from) group_[o] = uint8_t(to);
}

// Joins network b into a and moves the highest id into b's place, so the ids
// stay dense. Returns the id the joined network carries.
int32_t cPowerGrid::mergeNetworks(int32_t a, int32_t b) {
    const int32_t last = networkCount_ - 1;
    // Order matters: b must be emptied into a before the highest id moves into b, or the members
    // of two separate networks would mix. With ids 1..5, a = 2 and b = 3, members of 3 become 2,
    // then members of 5 become 3, and ids 1..4 remain.
    moveMembers(b, a);
    moveMembers(last, b);
    groupGen_[a] += groupGen_[b];
    groupNeed_[a] += groupNeed_[b];
    groupGen_[b] = groupGen_[last];
    groupNeed_[b] = groupNeed_[last];
    networkCount_ -= 1;
    groupGen_[last] = 0;
    groupNeed_[last] = 0;
    // If a itself was the highest id, it has just been moved to b's number: with ids 1..5, a = 5
    // and b = 3, the joined network is now 3.
    return a == last ? b : a;
}

// g must have no members left, as its sums are overwritten by those of the highest id. With ids
// 1..5, freeing 2 turns network 5 into 2. The vacated top id is left with zero sums, which the
// next network to use it starts from.
void cPowerGrid::freeNetworkId(int32_t g) {
    const int32_t last = networkCount_ - 1;
    moveMembers(last, g);
    groupGen_[g] = groupGen_[last];
    groupNeed_[g] = groupNeed_[last];
    networkCount_ -= 1;
    groupGen_[last] = 0;
    groupNeed_[last] = 0;
}

// Takes the first free node and puts it at the head of the holder's list. The caller must have
// made sure a node is free, because node 0 is the list end and must not be used.
void cPowerGrid::addNode(uint16_t holder, uint16_t named) {
    const int32_t node = freeLink_;
    freeLink_ = links_[node].next;
    links_[node] = {named, adj_[holder]};
    adj_[holder] = uint16_t(node);
    ++linkCount_;
}

// Both nodes or none: a link held by one side only would outlive the other
// building and name whatever later takes its id. Without nodes the networks
// are still joined; only the adjacency is missing, which removal then makes
// up for (resumStragglers).
void cPowerGrid::addLink(uint16_t a, uint16_t b) {
    // The first free node's `next` is the second one, so a zero there means only one node is left,
    // too few for a link.
    if (!links_ || freeLink_ == 0 || links_[freeLink_].next == 0) {
        droppedLinks_ += 2;
        return;
    }
    addNode(a, b);
    addNode(b, a);
}

bool cPowerGrid::replaceAmounts(uint16_t b, int32_t production, int32_t demand) {
    if (!inPool(b) || group_[b] == 0) return false;
    const int32_t g = group_[b];
    // The differences are taken between clamped values and before the stored ones are overwritten.
    // Going from 300 to 70000 stores 65535 and adds 65235 to each sum.
    const int32_t dGen = int32_t(clampAmount(production)) - objGen_[b];
    const int32_t dNeed = int32_t(clampAmount(demand)) - objNeed_[b];
    objGen_[b] = clampAmount(production);
    objNeed_[b] = clampAmount(demand);
    groupGen_[g] += dGen;
    groupNeed_[g] += dNeed;
    if (g < kFirstPowerPool) {
        totalGen_ += dGen;
        totalNeed_ += dNeed;
        const uint8_t owner = ownerOf(b);
        if (validOwner(owner)) {
            playerGen_[owner] += dGen;
            playerNeed_[owner] += dNeed;
        }
        if (overlayNetwork_ == g || overlayNetwork_ == OVERLAY_ALL) overlayEfficiency_ = 0;
    }
    return true;
}

void cPowerGrid::remove(uint16_t b) {
    if (!inPool(b) || group_[b] == 0) return;
    clearInfoCache();
    const int32_t g = group_[b];
    if (g >= kFirstPowerPool) {
        groupGen_[g] -= objGen_[b];
        groupNeed_[g] -= objNeed_[b];
        objGen_[b] = objNeed_[b] = 0;
        group_[b] = 0;
        return;
    }
    // Must come first: the erase finds what to redraw through the group ids and links that the
    // steps below change.
    if (overlayNetwork_ == g || overlayNetwork_ == OVERLAY_ALL) eraseOverlay();
    const uint8_t owner = ownerOf(b);
    if (validOwner(owner)) {
        // Player sums lose only b's share, while the totals below lose the whole network, because
        // the split adds the survivors back to the totals but not to the player sums.
        playerGen_[owner] -= objGen_[b];
        playerNeed_[owner] -= objNeed_[b];
    }
    // Say b produces 100 and two neighbours need 40 and 30. The totals drop by 100 and 70 here,
    // and the split then adds 40 and 30 back to whichever networks the neighbours end in.
    totalGen_ -= groupGen_[g];
    totalNeed_ -= groupNeed_[g];
    groupGen_[g] = groupNeed_[g] = 0;
    objGen_[b] = objNeed_[b] = 0;
    group_[b] = 0;
    // The split starts from b's neighbours, so b's links may be freed only afterwards.
    splitAfterRemoval(b, g);
    freeLinks(b);
    if (networkCount_ == 1 && linkCount_ == 0) {   // nothing left that lacks a link or shares an id
        droppedLinks_ = 0;
        sharedIds_ = false;
    }
}

// Gives each part of g that is still connected through links its own id
// and exact sums; frees g when b was its only member.
void cPowerGrid::splitAfterRemoval(uint16_t b, int32_t g) {
    std::memset(visited_, 0, sizeof visited_);
    // The neighbours' lists still name b; marking it visited stops the flood from crossing it and
    // joining the parts again.
    visited_[b] = 1;
    if (adj_[b] == 0) {
        // No links normally means b was alone and its id can go. If links were dropped or ids
        // shared, other members may still carry g, and then the id must stay and get their sums
        // back.
        bool othersLeft = false;
        if (partsMayShareIds())
            for (int32_t o = 1; o < kPowerObjects && !othersLeft; ++o) othersLeft = group_[o] == g;
        if (othersLeft) resumStragglers(g);
        else freeNetworkId(g);
        return;
    }
    int32_t id = g;
    bool first = true;
    // The first part keeps g and each later one takes a new id. With g = 2, next id 5 and
    // neighbours x, y, z of which x and z are still connected, x's flood keeps 2 and marks z, y
    // gets 5, and z is skipped.
    for (uint16_t node = adj_[b]; node != 0; node = links_[node].next) {
        const uint16_t n = links_[node].object;
        if (visited_[n]) continue;
        if (!first) {
            if (networkCount_ < kFirstPowerPool) id = networkCount_++;
            else sharedIds_ = true;   // this part keeps the id given last
        }
        first = false;
        floodNetwork(n, id);
    }
    if (partsMayShareIds()) resumStragglers(g);
}

// Player sums are left alone here, since remove took only the lost building's share from them.
void cPowerGrid::addSums(uint16_t o, int32_t network) {
    groupGen_[network] += objGen_[o];
    groupNeed_[network] += objNeed_[o];
    totalGen_ += objGen_[o];
    totalNeed_ += objNeed_[o];
}

// Members of g that no link reached stay in g and bring their sums back into
// it: their links were dropped when the pool ran out, or they are another part
// that kept the same id when the ids ran out.
void cPowerGrid::resumStragglers(int32_t g) {
    for (int32_t o = 1; o < kPowerObjects; ++o) {
        // Visited members were already summed by a flood; adding them again would count them
        // twice.
        if (group_[o] != g || visited_[o]) continue;
        visited_[o] = 1;
        addSums(uint16_t(o), g);
    }
}

// Depth first in link-list order, with an explicit stack.
void cPowerGrid::floodNetwork(uint16_t start, int32_t network) {
    // Large enough for every case: an object is marked visited when pushed, so it enters the stack
    // at most once per split. Being static, it is shared by all calls, so the flood must not be
    // entered again while it runs.
    static uint16_t stack[kPowerObjects];
    int32_t top = 0;
    stack[top++] = start;
    visited_[start] = 1;
    while (top > 0) {
        const uint16_t o = stack[--top];
        group_[o] = uint8_t(network);
        // Adds to what the network already holds, so the result is exact only because remove
        // zeroed g's sums and unused ids have zero sums.
        addSums(o, network);
        for (uint16_t node = adj_[o]; node != 0; node = links_[node].next) {
            const uint16_t n = links_[node].object;
            if (visited_[n]) continue;
            visited_[n] = 1;
            stack[top++] = n;
        }
    }
}

void cPowerGrid::freeLinks(uint16_t b) {
    uint16_t node = adj_[b];
    while (node != 0) {
        const uint16_t neighbour = links_[node].object;
        // Must be read before the node goes to the free list, which overwrites its `next`.
        const uint16_t next = links_[node].next;
        // Unlink the node naming b from the neighbour's list.
        for (uint16_t* at = &adj_[neighbour]; *at != 0; at = &links_[*at].next) {
            // `at` points at the index that leads to the node, either the list head or a previous
            // node's `next`, so the first entry is unlinked the same way as a later one.
            if (links_[*at].object != b) continue;
            const uint16_t other = *at;
            *at = links_[other].next;
            links_[other] = {0, uint16_t(freeLink_)};
            freeLink_ = other;
            --linkCount_;
            break;
        }
        links_[node] = {0, uint16_t(freeLink_)};
        freeLink_ = node;
        --linkCount_;
        node = next;
    }
    adj_[b] = 0;
}

// Returns the full number of neighbours even when it exceeds the capacity; only that many are
// written. With capacity 0 it just counts.
int32_t cPowerGrid::neighbours(uint16_t id, uint16_t* out, int32_t capacity) const {
    int32_t count = 0;
    if (!inPool(id) || !links_) return 0;
    for (uint16_t node = adj_[id]; node != 0; node = links_[node].next) {
        if (count < capacity) out[count] = links_[node].object;
        ++count;
    }
    return count;
}

// --- questions ---

void cPowerGrid::query(uint16_t b, int32_t* production, int32_t* demand, int32_t* received) const {
    // Any of the three outputs may be null. Pool members are answered too, with their pool's sums.
    const bool member = inPool(b) && group_[b] != 0;
    if (production) *production = member ? objGen_[b] : 0;
    if (demand) *demand = member ? objNeed_[b] : 0;
    if (!received) return;
    *received = 0;
    if (!member || groupNeed_[group_[b]] <= 0) return;
    // demand x production fits 32 bits only for small networks.
    const int64_t share = int64_t(objNeed_[b]) * groupGen_[group_[b]] / groupNeed_[group_[b]];
    *received = int32_t(std::clamp<int64_t>(share, 0, INT32_MAX));
}

int32_t cPowerGrid::workRate(uint16_t b) const {
    int32_t demand = 0;
    int32_t received = 0;
    query(b, nullptr, &demand, &received);
    // 256 stands for full speed, and whatever needs no power, or belongs to no network, runs at
    // it. Receiving 20 of 40 gives 128; a surplus gives more than 256.
    if (demand == 0) return 256;
    return saturateToInt32(int64_t(received) * 256 / demand);
}

tNetworkInfo cPowerGrid::networkInfo(int32_t network) {
    tNetworkInfo info{};
    if (!validId(network) || network == 0) return info;
    // A count of 0 marks an entry not yet computed, which spares the two scans of the object table
    // below for ids already known.
    if (infoCache_[network].count != 0) return infoCache_[network];
    int32_t perOwner[8] = {};
    int64_t sumX[2] = {}, sumY[2] = {};
    int32_t tally[2] = {};   // [0] every counted member, [1] those that are not weak
    for (int32_t o = 1; o < kPowerObjects; ++o) {
        if (group_[o] != network) continue;
        const tObject& obj = objectPool[o];
        if (validOwner(obj.techOwner)) ++perOwner[obj.techOwner];
        if (isCentreExcluded(obj.tipo)) continue;
        // Weak types go into slot 0 only, others into both slots.
        for (int32_t k = 0; k < (isCentreWeak(obj.tipo) ? 1 : 2); ++k) {
            sumX[k] += obj.xCel;
            sumY[k] += obj.yCel;
            ++tally[k];
        }
    }
    // Members that are not weak decide the centre if there are any. With two of them at x = 10 and
    // 20 and a weak one at 60, the centre is 15, not 30.
    const int32_t k = tally[1] > 0 ? 1 : 0;
    if (tally[k] == 0) return info;   // not valid; computed again next time
    info.count = uint16_t(std::min(tally[k], 0xFFFF));
    info.owner = uint8_t(std::max_element(perOwner, perOwner + 8) - perOwner);   // ties: lower index
    info.x = uint8_t(sumX[k] / tally[k]);
    info.y = uint8_t(sumY[k] / tally[k]);
    int64_t spread = 0;
    for (int32_t o = 1; o < kPowerObjects; ++o) {
        if (group_[o] != network) continue;
        // The distance is the larger of the x and y offsets from the centre.
        spread += std::max(std::abs(objectPool[o].xCel - info.x), std::abs(objectPool[o].yCel - info.y));
    }
    info.spread = uint8_t(std::min<int64_t>(spread / tally[k], 255));
    infoCache_[network] = info;
    return info;
}

void cPowerGrid::lowPowerAlert(int32_t player, int32_t turn) {
    // The next permitted turn moves on only when a message is given, so a check that finds no
    // shortage does not delay a later alert.
    if (turn < nextAlertTurn_ || !players) return;
    const tPlayerInfo* info = players->info(player);
    const int32_t p = players->resolve(player);
    if (!info || !validOwner(p)) return;
    // Side 0 is judged network by network, the other sides by the one pool of their owner.
    if (info->side == 0) {
        bool shown = false;
        for (int32_t g = 1; g < networkCount_; ++g) {
            if (groupGen_[g] >= groupNeed_[g]) continue;
            // Asked only for networks that are short, as an uncached answer scans the object
            // table. A network counts as the player's when he owns more of its members than others
            // do, with ties going to the lower index.
            const tNetworkInfo net = networkInfo(g);
            if (net.count == 0 || net.owner != p) continue;
            if (powerGridHooks.ping) powerGridHooks.ping(net.x, net.y);
            shown = true;
        }
        if (!shown) return;
    } else if (groupGen_[kFirstPowerPool + p] >= groupNeed_[kFirstPowerPool + p]) {
        return;
    }
    if (powerGridHooks.lowPowerMessage) powerGridHooks.lowPowerMessage();
    nextAlertTurn_ = turn + kLowPowerAlertSpacing;
}

int32_t cPowerGrid::previewLinks(int32_t x, int32_t y, int32_t radius) {
    // The old list must be marked before it is cleared, or its links would stay drawn.
    for (int32_t i = 0; i < previewCount_; ++i)
        if (powerGridHooks.markLinkDirty) powerGridHooks.markLinkDirty(previewList_[i], 0);
    previewX_ = x;
    previewY_ = y;
    previewCount_ = 0;
    const tCellOffset* cells = nullptr;
    const int32_t count = disc(radius, &cells);
    // Applies connect's mutual rule to a position with no object yet: the disc gives what the new
    // radius reaches, and each building's own radius must cover (x, y) in return.
    for (int32_t i = 0; i < count && previewCount_ < kPowerPreviewMax; ++i) {
        const uint16_t o = linkedBuildingAt(x + cells[i].dx, y + cells[i].dy);
        if (o == 0 || (powerGridHooks.isHidden && powerGridHooks.isHidden(o))) continue;
        if (!powerGridHooks.inCircle || !powerGridHooks.inCircle(objectPool[o].xCel, objectPool[o].yCel, x, y, radiusOf(o)))
            continue;
        previewList_[previewCount_++] = o;
    }
    return previewCount_;
}

// Returns 1 if a building placed at (x, y) would link to both network a and network b; with b = 0
// only a has to be reached.
int cPowerGrid::wouldLink(int32_t x, int32_t y, int32_t radius, int32_t a, int32_t b) const {
    const tCellOffset* cells = nullptr;
    const int32_t count = disc(radius, &cells);
    bool hasA = false;
    bool hasB = b == 0;
    for (int32_t i = 0, listed = 0; i < count && listed < kPowerPreviewMax; ++i) {
        const uint16_t o = linkedBuildingAt(x + cells[i].dx, y + cells[i].dy);
        if (o == 0 || !powerGridHooks.inCircle ||
            !powerGridHooks.inCircle(objectPool[o].xCel, objectPool[o].yCel, x, y, radiusOf(o)))
            continue;
        ++listed;
        hasA = hasA || group_[o] == a;
        hasB = hasB || group_[o] == b;
        if (hasA && hasB) return 1;
    }
    return 0;
}

// --- overlay ---

bool cPowerGrid::inShownSet(uint16_t o) const {
    const int32_t g = group_[o];
    if (overlayNetwork_ == OVERLAY_ALL) return g >= 1 && g < kFirstPowerPool;
    // The test for a positive id keeps unconnected objects, whose group is 0, from matching.
    return overlayNetwork_ > 0 && g == overlayNetwork_;
}

void cPowerGrid::eraseOverlay() {
    // Call this while overlayNetwork_ still names the old choice, since inShownSet reads it; the
    // callers change it afterwards.
    if (overlayNetwork_ == OVERLAY_NONE) return;
    for (int32_t o = 1; o < kPowerObjects; ++o) {
        if (!inShownSet(uint16_t(o))) continue;
        if (objGen_[o] != 0) objectPool[o].flags |= OBJF_REDRAW;
        if (!links_ || !powerGridHooks.markLinkDirty) continue;
        // Each link is stored at both ends; taking only the neighbour with the higher id marks it
        // once.
        for (uint16_t node = adj_[o]; node != 0; node = links_[node].next)
            if (links_[node].object > o) powerGridHooks.markLinkDirty(uint16_t(o), links_[node].object);
    }
}

void cPowerGrid::showNetworkOf(uint16_t o) {
    const int32_t g = inPool(o) ? group_[o] : 0;
    // Members of a per-owner pool have no network to draw, so choosing one hides the overlay, as
    // does choosing an unconnected object.
    if (g == 0 || g >= kFirstPowerPool) {
        hide();
        return;
    }
    if (overlayNetwork_ == g) return;
    eraseOverlay();
    overlayNetwork_ = g;
    overlayEfficiency_ = 0;
}

void cPowerGrid::showAll() {
    if (overlayNetwork_ == OVERLAY_ALL) return;
    eraseOverlay();
    overlayNetwork_ = OVERLAY_ALL;
}

void cPowerGrid::hide() {
    if (overlayNetwork_ == OVERLAY_NONE) return;
    eraseOverlay();
    overlayNetwork_ = OVERLAY_NONE;
}

int32_t cPowerGrid::markOverlay() {
    // With nothing shown, the last computed value is returned unchanged.
    if (overlayNetwork_ == OVERLAY_NONE) return overlayEfficiency_;
    const bool all = overlayNetwork_ == OVERLAY_ALL;
    const int64_t gen = all ? totalGen_ : groupGen_[overlayNetwork_];
    const int64_t need = all ? totalNeed_ : groupNeed_[overlayNetwork_];
    // A percentage held to 25..100: making 90 of 120 gives 75, 10 of 100 is raised to 25, and 150
    // of 120 is cut to 100. With no demand at all, any production counts as 100 and none as 25,
    // which also avoids dividing by zero.
    int64_t efficiency = need > 0 ? gen * 100 / need : (gen > 0 ? 100 : 25);
    overlayEfficiency_ = int32_t(std::clamp<int64_t>(efficiency, 25, 100));
    return overlayEfficiency_;
}
