// The power grid's saved-game block and its share of the world checksum.
// Each member's adjacency list is written in list order and rebuilt in the
// same order; node numbers and the free list are never taken from the file.
#include <cstring>
#include <string>
#include <vector>

#include "world/economy/power_grid.h"
#include "world/checksum_hash.h"

namespace {
constexpr size_t kTablesBytes = 4 * (2 * kPowerNetworkIds + 2 * 8);
constexpr size_t kMemberBytes = 2 + 1 + 1 + 2 + 2 + 4;
constexpr size_t kTailBytes = 6 * 4;
// addLink wants two free nodes, so the lists can hold at most this many.
constexpr int32_t kMaxLinkNodes = kPowerLinks - 2;
}  // namespace

bool cPowerGrid::saveBlock(cSaveBody& out) const {
    int32_t members = 0;
    for (int32_t o = 1; o < kPowerObjects; ++o) members += group_[o] != 0;
    if (!out.reserve(kTablesBytes + kMemberBytes * size_t(members) + 2 * size_t(linkCount_) + kTailBytes))
        return false;
    ByteBuffer& b = out.bytes;
    for (int32_t v : groupGen_) b.i32(v);
    for (int32_t v : groupNeed_) b.i32(v);
    for (int32_t v : playerGen_) b.i32(v);
    for (int32_t v : playerNeed_) b.i32(v);
    b.i32(members);
    uint16_t around[kPowerLinks];
    for (int32_t o = 1; o < kPowerObjects; ++o) {
        if (group_[o] == 0) continue;
        b.u16(uint16_t(o)), b.u8(group_[o]), b.u8(0), b.u16(objGen_[o]), b.u16(objNeed_[o]);
        const int32_t k = neighbours(uint16_t(o), around, kPowerLinks);
        b.i32(k);
        for (int32_t i = 0; i < k; ++i) b.u16(around[i]);
    }
    const int32_t tail[6] = {networkCount_, nextAlertTurn_, totalGen_, totalNeed_, droppedLinks_, sharedIds_ ? 1 : 0};
    for (int32_t v : tail) b.i32(v);
    return true;
}

bool cPowerGrid::checkBlock(tSaveCursor& in) const {
    if (!links_) return in.refuse("the power grid has no link table");
    if (!in.skip(kTablesBytes)) return in.refuse("the power grid's tables are cut short");
    const int32_t members = in.i32();
    if (!in.ok()) return in.refuse("the power grid's member count is cut short");
    if (members < 0 || members >= kPowerObjects) return in.refuseOutside("members", members, 0, kPowerObjects - 1);
    const size_t first = in.at;
    int32_t previous = 0, nodes = 0;
    std::vector<uint8_t> member(kPowerObjects, 0);
    for (int32_t m = 0; m < members; ++m) {
        const uint16_t id = in.u16();
        const uint8_t network = in.u8();
        in.skip(5);
        const int32_t k = in.i32();
        // Ids rise, so none comes twice; every member has a network.
        const std::string what = "power member " + std::to_string(m);
        if (!in.ok()) return in.refuse(what + " is cut short");
        if (id <= previous || id >= kPowerObjects)
            return in.refuse(what + ": its id " + std::to_string(id) + " does not rise past " + std::to_string(previous) +
                             " below " + std::to_string(kPowerObjects));
        if (network == 0) return in.refuse(what + ": its field network is 0, no network");
        if (k < 0 || k > kMaxLinkNodes - nodes)
            return in.refuse(what + ": its neighbour count " + std::to_string(k) + " passes the link table");
        if (!in.skip(2 * size_t(k))) return in.refuse(what + "'s neighbours are cut short");
        member[id] = network;
        previous = id;
        nodes += k;
    }
    const int32_t networks = in.i32();
    in.skip(4 * 3);
    const int32_t dropped = in.i32(), shared = in.i32();
    if (!in.ok()) return in.refuse("the power grid's counts are cut short");
    if (networks < 1 || networks > kFirstPowerPool) return in.refuseOutside("networks", networks, 1, kFirstPowerPool);
    if (dropped < 0) return in.refuse("its field dropped " + std::to_string(dropped) + " lies below 0");
    if (shared != 0 && shared != 1) return in.refuseOutside("shared", shared, 0, 1);
    // A neighbour is another member; a member's network
    // is in use, or one of the players' unlinked pools.
    tSaveCursor again = in;
    again.at = first;
    for (int32_t m = 0; m < members; ++m) {
        const uint16_t id = again.u16();
        const uint8_t network = again.u8();
        again.skip(5);
        const int32_t k = again.i32();
        if (network >= networks && (network < kFirstPowerPool || network >= kFirstPowerPool + 8))
            return in.refuse("power member " + std::to_string(m) + ": its field network " + std::to_string(network) +
                             " is neither in use nor a player's pool");
        for (int32_t i = 0; i < k; ++i) {
            const uint16_t n = again.u16();
            if (n >= kPowerObjects || n == id || member[n] == 0)
                return in.refuse("power member " + std::to_string(m) + ": its neighbour " + std::to_string(n) +
                                 " is not another member");
        }
    }
    return true;
}

bool cPowerGrid::loadBlock(tSaveCursor& in) {
    // Everything but the map size starts empty; init gives a fresh node pool.
    std::memset(infoCache_, 0, sizeof infoCache_);
    std::memset(group_, 0, sizeof group_);
    std::memset(visited_, 0, sizeof visited_);
    std::memset(adj_, 0, sizeof adj_);
    std::memset(objGen_, 0, sizeof objGen_);
    std::memset(objNeed_, 0, sizeof objNeed_);
    previewCount_ = 0;
    overlayNetwork_ = OVERLAY_NONE;
    overlayEfficiency_ = 0;
    if (!init()) return false;
    for (int32_t& v : groupGen_) v = in.i32();
    for (int32_t& v : groupNeed_) v = in.i32();
    for (int32_t& v : playerGen_) v = in.i32();
    for (int32_t& v : playerNeed_) v = in.i32();
    const int32_t members = in.i32();
    std::vector<uint16_t> around;
    for (int32_t m = 0; m < members; ++m) {
        const uint16_t id = in.u16();
        group_[id] = in.u8();
        in.u8();
        objGen_[id] = in.u16();
        objNeed_[id] = in.u16();
        around.resize(size_t(in.i32()));
        for (uint16_t& n : around) n = in.u16();
        // Nodes go in at the head, so the last is pushed first.
        for (size_t i = around.size(); i-- > 0;) addNode(id, around[i]);
    }
    networkCount_ = in.i32();
    nextAlertTurn_ = in.i32();
    totalGen_ = in.i32();
    totalNeed_ = in.i32();
    droppedLinks_ = in.i32();
    sharedIds_ = in.i32() != 0;
    return in.ok();
}

// The overlay, the link preview, the network summaries and the turn of the
// next low-power alert (raised for the local player only) are the screen's.
uint64_t cPowerGrid::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, groupGen_, sizeof groupGen_);
    h = checksumBytes(h, groupNeed_, sizeof groupNeed_);
    h = checksumBytes(h, playerGen_, sizeof playerGen_);
    h = checksumBytes(h, playerNeed_, sizeof playerNeed_);
    // Members only: a removed building's amounts may linger where no one reads them.
    for (int32_t o = 1; o < kPowerObjects; ++o) {
        if (group_[o] == 0) continue;
        const uint16_t member[4] = {uint16_t(o), group_[o], objGen_[o], objNeed_[o]};
        h = checksumBytes(h, member, sizeof member);
        for (uint16_t node = adj_[o]; links_ && node != 0; node = links_[node].next)
            h = checksumBytes(h, &links_[node].object, sizeof links_[node].object);
    }
    const int32_t tail[6] = {networkCount_, totalGen_, totalNeed_, droppedLinks_, sharedIds_ ? 1 : 0, linkCount_};
    return checksumBytes(h, tail, sizeof tail);
}
