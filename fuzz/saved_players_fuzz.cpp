// Fuzzes the check of a saved game's player table. A refused table leaves the
// live one untouched; an accepted one is taken over whole and keeps the
// invariants that the rest of the game indexes by.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/byte_codec.h"
#include "base/memory_heap.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "saved_players_image.h"
#include "world/player_table.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The sound table with the bytes that the input may change.
struct Saved : SavedPlayersImage {
    using SavedPlayersImage::SavedPlayersImage;
    // The bytes the input may change: nodes, then the records.
    uint8_t* byteAt(size_t offset) {
        const size_t nodeBytes = nodes.size() * sizeof(tBaseNode);
        if (offset < nodeBytes) return reinterpret_cast<uint8_t*>(nodes.data()) + offset;
        offset -= nodeBytes;
        const size_t infoBytes = info.size() * sizeof(tPlayerInfo);
        if (offset < infoBytes) return reinterpret_cast<uint8_t*>(info.data()) + offset;
        return reinterpret_cast<uint8_t*>(state.data()) + (offset - infoBytes);
    }
    size_t patchableBytes() const {
        return nodes.size() * sizeof(tBaseNode) + info.size() * (sizeof(tPlayerInfo) + sizeof(tPlayerState));
    }
};

// What the game relies on once a table is taken over.
void checkTakenOver(const cPlayerTable& t) {
    require(t.count() >= 1 && t.count() <= kMaxPlayers);
    require(t.localPlayer() >= 0 && t.localPlayer() < t.count());
    const tBaseNode* nodes = t.nodes();
    for (int32_t p = 0; p < t.count(); ++p) {
        const tPlayerState& s = *t.state(p);
        require(s.numOreList <= kOreSites && s.numBases <= kBases);
        for (const auto& column : s.baseRegion)
            for (uint8_t region : column) require(region == 255 || region < s.numBases);
        for (int32_t k = 0; k < s.numBases; ++k) {
            int32_t steps = 0;
            for (uint16_t n = s.baseList[k].ptConstr; n != 0; n = nodes[n].next) {
                require(n < kBaseNodes && ++steps < kBaseNodes);
                require(nodes[n].id < kObjectPoolSize && isTypeId(nodes[n].type));
            }
            require(steps == s.baseList[k].numConstr);
        }
        for (int32_t k = 0; k < kKeyBuildings; ++k) require(s.keyBuildings[k] < kObjectPoolSize);
        require(s.flagObject < kObjectPoolSize);
    }
}

// The live table as the last input left it: taken again only after a
// restore changed it, and compared where the table lies.
struct tLiveCopy {
    int32_t count = 0, nodeFreeHead = 0, localPlayer = 0;
    std::vector<uint8_t> nodes, info, state;

    void take(const cPlayerTable& t) {
        count = t.count(), nodeFreeHead = t.nodeFreeHead(), localPlayer = t.localPlayer();
        copyOf(nodes, t.nodes(), kBaseNodes);
        copyOf(info, t.info(0), size_t(count));
        copyOf(state, t.state(0), size_t(count));
    }
    bool holds(const cPlayerTable& t) const {
        return t.count() == count && t.nodeFreeHead() == nodeFreeHead && t.localPlayer() == localPlayer &&
               sameAs(nodes, t.nodes()) && sameAs(info, t.info(0)) && sameAs(state, t.state(0));
    }

private:
    template <class T>
    static void copyOf(std::vector<uint8_t>& out, const T* records, size_t n) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(records);
        out.assign(bytes, bytes + sizeof(T) * n);
    }
    static bool sameAs(const std::vector<uint8_t>& copy, const void* records) {
        return std::memcmp(copy.data(), records, copy.size()) == 0;
    }
};

}  // namespace

// Up to three players: every player's record is checked alike, and a larger
// table only makes each run slower.
constexpr int32_t kMostPlayers = 3;

// Input: count byte, local player byte, controller byte, then patches of four
// bytes (a 24-bit offset into the nodes and records, and the byte to put there).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool heap = [] {
        const int32_t sizesKb[1] = {8 * 1024};
        return memoryHeap.init(1, sizesKb) != 0;
    }();
    if (!heap || size < 3) return 0;
    // Each input patches the sound image of its player count in place; the
    // patched bytes are put back from an untouched copy afterwards.
    static std::vector<Saved>* sound = [] {
        auto* tables = new std::vector<Saved>;
        for (int32_t count = 1; count <= kMostPlayers; ++count) tables->emplace_back(count);
        return tables;
    }();
    static std::vector<Saved>* untouched = new std::vector<Saved>(*sound);
    const size_t table = data[0] % kMostPlayers;
    Saved& saved = (*sound)[table];
    Saved& original = (*untouched)[table];
    saved.saved.localPlayer = data[1] % (kMaxPlayers + 1);
    saved.saved.localController = data[2] % 3;
    auto patchAt = [&](size_t at) {
        const size_t offset = loadLe<uint32_t>(data + at) & 0xFFFFFFu;  // the fourth byte is the value
        return offset % saved.patchableBytes();
    };
    for (size_t at = 3; at + 4 <= size; at += 4) *saved.byteAt(patchAt(at)) = data[at + 3];

    static cPlayerTable* live = [] {
        auto* t = new cPlayerTable;
        require(t->allocate(3) == 1);
        return t;
    }();
    static tLiveCopy* before = [] {
        auto* copy = new tLiveCopy;
        copy->take(*live);
        return copy;
    }();
    const bool usable = *savedPlayersFault(saved.saved) == 0;
    const int restored = live->restore(saved.saved);
    require(restored == (usable ? 1 : 0));
    if (restored) {
        checkTakenOver(*live);
        before->take(*live);
    } else {
        require(before->holds(*live));
    }
    for (size_t at = 3; at + 4 <= size; at += 4) *saved.byteAt(patchAt(at)) = *original.byteAt(patchAt(at));
    return 0;
}
