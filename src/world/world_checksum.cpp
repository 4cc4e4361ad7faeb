// The checksum of a battle world's synchronised records.
#include "world/world_checksum.h"

#include <cstring>

// Inlined: most pieces are a few bytes, where a call would cost more than the hash.
#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef VESKARN_XXHASH_DISPATCH
// The long pieces go to the library's copy, which picks the widest vector
// unit this processor has; the inlined copy is held to the baseline one.
// Declared here: its header would make it inline and static beside
// XXH_INLINE_ALL.
extern "C" XXH64_hash_t XXH3_64bits_withSeed_dispatch(const void* input, size_t len, XXH64_hash_t seed);
#else
#define XXH3_64bits_withSeed_dispatch XXH3_64bits_withSeed
#endif

#include "base/random.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/effects.h"
#include "world/map/cell_grid.h"
#include "world/object_actions.h"

namespace {

// Flag bits that only the local machine's view sets.
constexpr uint32_t kLocalFlags = OBJF_SELECTED | OBJF_PARTNER_SELECTED | OBJF_UNEXPLORED_CACHE | OBJF_HIDDEN_CACHE |
                                 OBJF_HIDDEN_PREVIOUS | OBJF_HOVER | OBJF_REDRAW;

// The copy of a production list (or of a recycler's bays) that the owner's
// panel shows, and the count of this machine's commands for the building
// still in flight that holds the copy back: only the owner's machine keeps
// them up to date.
constexpr size_t kPanelListBytes = 12;

void clearBuildingPanelCopies(tObject& v) {
    std::memset(v.bytes() + OFS_PROD_SHOWN, 0, kPanelListBytes);
    v.set<uint8_t>(OFS_PROD_SHOWN_COUNT, 0);
    v.set<uint8_t>(OFS_PROD_PENDING, 0);
    switch (v.tipo) {
    case 19: case 44:  // laboratories
        v.set<int32_t>(OFS_LAB_GOAL_SHOWN, 0);
        v.set<int32_t>(OFS_LAB_STEP_SHOWN, 0);
        break;
    case 21: case 46:  // intelligence centres
        std::memset(v.bytes() + OFS_SPY_SHOWN, 0, 3);
        v.set<uint8_t>(OFS_VIRUS_QUEUED_SHOWN, 0);
        v.set<uint8_t>(OFS_VIRUS_PENDING, 0);
        break;
    default: break;
    }
}

void clearPanelCopies(tObject& v) {
    const uint8_t kind = typeInfoOrEmpty(v.tipo).kind;
    if (kind != TYPEKIND_UNIT && kind != TYPEKIND_BUILDING) return;
    // The toggle the panels show and the toggle commands still in flight.
    std::memset(v.abilityBytes, 0, sizeof v.abilityBytes);
    if (kind == TYPEKIND_BUILDING) clearBuildingPanelCopies(v);
}

// A mine or freeze field shows whether it is armed only to the players whose
// sight counts on this machine: its frame, and the redraw marks the frame
// change leaves, are each machine's own.
void clearArmedLook(tObject& v) {
    if (v.state != FXST_MINE && v.state != FXST_FREEZE_FIELD) return;
    if (v.tipo != 79 && v.tipo != 205) return;
    v.parts[0].anim = 0;
    v.parts[0].pose = uint16_t(v.parts[0].pose & ~POSE_FROZEN);
    v.drawFlags = uint16_t(v.drawFlags & ~DRAWF_MAIN_CHANGED);
}

constexpr uint16_t kLocalShadeType = 10;

}  // namespace

// Each piece is hashed with the running value as its seed. XXH3 takes
// eight bytes at a time where the byte-wise hash it replaced took one, and
// its output is fixed across versions, machines and vector units, as a
// checksum that machines compare must be.
uint64_t checksumBytes(uint64_t h, const void* data, size_t size) {
    // Up to 240 bytes XXH3 uses no vectors, and a call would cost more than it saves.
    constexpr size_t kVectorBytes = 240;
    if (size > kVectorBytes) return XXH3_64bits_withSeed_dispatch(data, size, h);
    return XXH3_64bits_withSeed(data, size, h);
}

template <size_t N>
uint64_t checksumFixed(uint64_t h, const void* data) {
    static_assert(N <= 16, "the short pieces only");
    return XXH3_64bits_withSeed(data, N, h);
}
template uint64_t checksumFixed<4>(uint64_t h, const void* data);
template uint64_t checksumFixed<8>(uint64_t h, const void* data);

tObject syncView(const tObject& object) {
    tObject v = object;
    v.flags &= ~kLocalFlags;
    v.xPixOld = v.yPixOld = 0;
    v.barShown = v.secondBarShown = 0;
    v.group = kNoUnitGroup;
    clearPanelCopies(v);
    clearArmedLook(v);
    // The world marks a part whose pose changed; the redraw pass clears the
    // mark on the parts this machine's screen drew, and no two screens draw
    // the same objects.
    for (tSpritePart& part : v.parts) part.pose = uint16_t(part.pose & ~POSE_CHANGED);
    // The gunship's shade shows how the local player sees its owner (friend
    // or not), so each machine has its own.
    if (v.tipo == kLocalShadeType) {
        v.parts[0].anim2 = 0;
        v.parts[0].anim = uint16_t(v.parts[0].anim & ~ANIM_LEVEL);
    }
    return v;
}

uint64_t worldChecksum() {
    uint64_t h = kChecksumSeed;
    if (cellGrid) h = checksumBytes(h, cellGrid, sizeof *cellGrid);
    if (objectLists) {
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            if (!objectLists->isLive(id)) continue;
            const tObject v = syncView(objectPool[id]);
            h = checksumBytes(h, &v, sizeof v);
        }
        uint8_t saved[cObjectLists::kSavedBytes];
        objectLists->save(saved);
        h = checksumBytes(h, saved, sizeof saved);
    }
    if (rnd) {
        const int64_t draws[2] = {rnd->seed(), rnd->draws()};
        h = checksumBytes(h, draws, sizeof draws);
    }
    h = sharedStateChecksum(h);
    return checksumBytes(h, &passPhases, sizeof passPhases);
}
