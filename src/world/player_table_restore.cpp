// The player table of a saved game: checked as a whole before it is taken over.
#include "world/player_table.h"

#include <cstring>
#include <vector>

#include "base/log_file.h"
#include "objects/object.h"
#include "objects/type_info.h"

namespace {

// No base index can collide with this value, since a player's base count is held to 100.
constexpr uint8_t kNoBaseRegion = 255;

bool isSiteType(uint16_t type) { return type == 16 || type == 17 || type == 40 || type == 41 || type == 255; }

const char* oreListFault(const tPlayerState& s) {
    // The count is a byte and can reach 255, so it is bounded before it drives the loop over the
    // 48 entries.
    if (s.numOreList > kOreSites) return "ore list count past its 48 entries";
    for (int32_t k = 0; k < s.numOreList; ++k) {
        const tOreSite& site = s.oreList[k];
        if (site.owner > PLAYER_NEUTRAL) return "ore site owner past the neutral player";
        if (!isSiteType(site.type)) return "ore site of a type that is no site";
    }
    return "";
}

const char* basesFault(const tPlayerState& s) {
    if (s.numBases > kBases) return "base count past its 100 entries";
    // Head 0 passes as an empty list; 1023 is the highest node index accepted.
    for (int32_t k = 0; k < s.numBases; ++k)
        if (s.baseList[k].ptConstr >= kBaseNodes) return "base list head outside the node pool";
    // The whole grid is checked, as each entry is an index into the bases in use. With numBases 3,
    // the values 0, 1, 2 and 255 pass and 3 is refused.
    for (const auto& column : s.baseRegion)
        for (uint8_t region : column)
            if (region != kNoBaseRegion && region >= s.numBases) return "base region names no base";
    return "";
}

const char* stateFault(const tPlayerState& s) {
    if (const char* fault = oreListFault(s); *fault) return fault;
    if (const char* fault = basesFault(s); *fault) return fault;
    // The cursor may stand one past the grid: a new player's first scan starts over.
    if (s.xRecon > kSectorsPerSide || s.yRecon > kSectorsPerSide) return "sector scan cursor outside the grid";
    // The limit is 32 * 32 = 1024, and a fully explored grid of exactly 1024 passes.
    if (s.numRecon > kSectorsPerSide * kSectorsPerSide) return "more explored sectors than the grid holds";
    // Indexed, not walked by reference: the record is packed.
    for (int32_t k = 0; k < kKeyBuildings; ++k)
        if (s.keyBuildings[k] >= kObjectPoolSize) return "key building id outside the object pool";
    if (s.flagObject >= kObjectPoolSize) return "flag id outside the object pool";
    return "";
}

// Walks one list of the node pool from `head`, marking its nodes; "" when the
// list stays inside the pool, ends, and meets no node already marked.
const char* walkNodes(const tBaseNode* nodes, uint16_t head, std::vector<uint8_t>& used, int32_t& length) {
    length = 0;
    // The walk ends even on damaged links: each step marks a new node or returns, so at most 1023
    // nodes are passed.
    for (uint16_t n = head; n != 0; n = nodes[n].next) {
        // This test must come before used[n], which has only kBaseNodes entries, while a stored
        // link can be as high as 65535.
        if (n >= kBaseNodes) return "node link outside the node pool";
        if (used[n]) return "node pool lists run into each other or in a circle";
        used[n] = 1;
        ++length;
    }
    return "";
}

// One set of marks serves the free list and the base lists of all players, so a node that is both
// free and in use, or in two players' lists, is met a second time and refused.
const char* nodePoolFault(const tSavedPlayers& saved) {
    std::vector<uint8_t> used(kBaseNodes, 0);  // a byte a node: read once a node for every save checked
    int32_t length = 0;
    if (const char* fault = walkNodes(saved.nodes, saved.nodeFreeHead, used, length); *fault) return fault;
    for (int32_t p = 0; p < saved.count; ++p) {
        const tPlayerState& s = saved.state[p];
        for (int32_t k = 0; k < s.numBases; ++k) {
            const tBase& base = s.baseList[k];
            if (const char* fault = walkNodes(saved.nodes, base.ptConstr, used, length); *fault) return fault;
            // A head of 5 with links 5 -> 9 -> 0 gives length 2, so numConstr must be 2; a head of
            // 0 requires numConstr 0.
            if (length != base.numConstr) return "base building count differs from its list";
        }
    }
    // Starts at 1 because index 0 is the end mark. Free nodes were marked too, so their id and
    // type must pass as well; nodes in no list are skipped.
    for (int32_t n = 1; n < kBaseNodes; ++n) {
        if (!used[n]) continue;
        const tBaseNode& node = saved.nodes[n];
        if (node.id >= kObjectPoolSize || !isTypeId(node.type)) return "base node names no object or type";
    }
    return "";
}

}  // namespace

// The order matters: the count and pointers are checked before any record is read, and each state
// passes stateFault before nodePoolFault uses its numBases to index baseList.
const char* savedPlayersFault(const tSavedPlayers& saved) {
    if (saved.count < 1 || saved.count > kMaxPlayers) return "player count outside 1..8";
    if (!saved.nodes || !saved.info || !saved.state) return "records missing";
    if (saved.localPlayer < 0 || saved.localPlayer >= saved.count) return "local player without a row";
    if (saved.localController != 0 && saved.localController != 1) return "local controller not 0 or 1";
    for (int32_t p = 0; p < saved.count; ++p) {
        if (!playerRecordUsable(saved.info[p]) || !playerSeatUsable(saved.info[p]))
            return "player record outside what the game can use";
        if (const char* fault = stateFault(saved.state[p]); *fault) return fault;
    }
    return nodePoolFault(saved);
}

int cPlayerTable::restore(const tSavedPlayers& saved) {
    if (const char* fault = savedPlayersFault(saved); *fault) {
        logLine("Player table: refused saved players: %s\n", fault);
        return 0;
    }
    // Records of the same count are overwritten in place; only a different count allocates. Past
    // this line count_ equals saved.count, which sizes the copies below.
    if (saved.count != count_ && !allocate(saved.count)) return 0;
    std::memcpy(static_cast<void*>(info_), saved.info, sizeof(tPlayerInfo) * size_t(count_));
    std::memcpy(static_cast<void*>(state_), saved.state, sizeof(tPlayerState) * size_t(count_));
    std::memcpy(nodes_, saved.nodes, sizeof(nodes_));
    nodeFree_ = saved.nodeFreeHead;
    localPlayer_ = saved.localPlayer;
    localController_ = saved.localController;
    for (int32_t p = 0; p < count_; ++p) {
        // The texts arrive as raw bytes and may fill their fields without a NUL, so they are cut
        // in the table's copy; the caller's records stay const.
        terminatePlayerTexts(info_[p]);
        if (info_[p].kind == PLKIND_NONE) state_[p].battleStatus = PLSTATUS_LOST;
    }
    return 1;
}
