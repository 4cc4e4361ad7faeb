// The object records' part of the world checksum: each live record as
// syncView gives it, in id order, each hashed with the running value as its
// seed. The turn's sync check takes it every turn, so the records are hashed
// where they lie: the local-view bytes are masked out of each 8-byte word on
// its way into the hash instead of being cleared in a copy.
#include <array>
#include <cstring>

#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/checksum_xxh3.h"
#include "world/combat/effects.h"
#include "world/mirror_check.h"
#include "world/sync/world_checksum.h"

namespace {

// Flag bits that only the local machine's view sets.
constexpr uint32_t kLocalFlags = OBJF_SELECTED | OBJF_PARTNER_SELECTED | OBJF_UNEXPLORED_CACHE | OBJF_HIDDEN_CACHE |
                                 OBJF_HIDDEN_PREVIOUS | OBJF_HOVER | OBJF_REDRAW;

// The copy of a production list (or of a recycler's bays) that the owner's
// panel shows, and the count of this machine's commands for the building
// still in flight that holds the copy back: only the owner's machine keeps
// them up to date.
constexpr size_t kPanelListBytes = 12;
constexpr size_t kSpyShownBytes = 3;

bool isLabType(uint16_t type) { return type == 19 || type == 44; }
bool isIntelligenceCentreType(uint16_t type) { return type == 21 || type == 46; }
// Mines and freeze fields.
bool isArmableType(uint16_t type) { return type == 79 || type == 205; }
bool isArmedState(uint8_t state) { return state == FXST_MINE || state == FXST_FREEZE_FIELD; }
// The gunship, whose shade shows how the local player sees its owner.
constexpr uint16_t kLocalShadeType = 10;

void clearBuildingPanelCopies(tObject& v) {
    std::memset(v.bytes() + OFS_PROD_SHOWN, 0, kPanelListBytes);
    v.set<uint8_t>(OFS_PROD_SHOWN_COUNT, 0);
    v.set<uint8_t>(OFS_PROD_PENDING, 0);
    if (isLabType(v.tipo)) {
        v.set<int32_t>(OFS_LAB_GOAL_SHOWN, 0);
        v.set<int32_t>(OFS_LAB_STEP_SHOWN, 0);
    } else if (isIntelligenceCentreType(v.tipo)) {
        std::memset(v.bytes() + OFS_SPY_SHOWN, 0, kSpyShownBytes);
        v.set<uint8_t>(OFS_VIRUS_QUEUED_SHOWN, 0);
        v.set<uint8_t>(OFS_VIRUS_PENDING, 0);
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
    if (!isArmedState(v.state) || !isArmableType(v.tipo)) return;
    v.parts[0].anim = 0;
    v.parts[0].pose = uint16_t(v.parts[0].pose & ~POSE_FROZEN);
    v.drawFlags = uint16_t(v.drawFlags & ~DRAWF_MAIN_CHANGED);
}

// ---- The same view as masks over the record's bytes ----
//
// Every clearing above clears bits at fixed offsets chosen by the type's
// kind and number (and, for mines, the state); the group byte is the one set
// to a value. So a record's view is (bytes & common & kind mask & look mask)
// | group byte, a word at a time.

using tMask = std::array<uint8_t, kObjectRecordBytes>;

constexpr tMask keepAllBytes() {
    tMask m{};
    for (uint8_t& b : m) b = 0xFF;
    return m;
}
constexpr void clearMaskBytes(tMask& m, size_t ofs, size_t count) {
    for (size_t i = 0; i < count; ++i) m[ofs + i] = 0;
}
template <class T>
constexpr void clearMaskBits(tMask& m, size_t ofs, T bits) {
    for (size_t i = 0; i < sizeof(T); ++i) m[ofs + i] = uint8_t(m[ofs + i] & ~uint8_t(bits >> (8 * i)));
}

// What every record loses: the local flags, the last drawn position, the
// bars, the group and each part's redraw mark.
constexpr tMask kCommonMask = [] {
    tMask m = keepAllBytes();
    clearMaskBits<uint32_t>(m, offsetof(tObject, flags), kLocalFlags);
    clearMaskBytes(m, offsetof(tObject, xPixOld), 4);
    clearMaskBytes(m, offsetof(tObject, barShown), 2);
    clearMaskBytes(m, offsetof(tObject, group), 1);
    for (size_t part = 0; part < 5; ++part) clearMaskBits<uint16_t>(m, part * sizeof(tSpritePart), POSE_CHANGED);
    return m;
}();
constexpr size_t kGroupOffset = offsetof(tObject, group);

enum eKindClass : uint8_t { KIND_OTHER, KIND_UNIT, KIND_BUILDING, KIND_LAB, KIND_INTELLIGENCE, kKindClasses };
enum eLookClass : uint8_t { LOOK_SHARED, LOOK_SHADE, LOOK_ARMED, kLookClasses };

constexpr std::array<tMask, kKindClasses> kKindMasks = [] {
    std::array<tMask, kKindClasses> all{};
    for (tMask& m : all) m = keepAllBytes();
    for (int c = KIND_UNIT; c < kKindClasses; ++c) clearMaskBytes(all[c], offsetof(tObject, abilityBytes), 3);
    for (int c = KIND_BUILDING; c < kKindClasses; ++c) {
        clearMaskBytes(all[c], OFS_PROD_SHOWN, kPanelListBytes);
        clearMaskBytes(all[c], OFS_PROD_SHOWN_COUNT, 1);
        clearMaskBytes(all[c], OFS_PROD_PENDING, 1);
    }
    clearMaskBytes(all[KIND_LAB], OFS_LAB_GOAL_SHOWN, 4);
    clearMaskBytes(all[KIND_LAB], OFS_LAB_STEP_SHOWN, 4);
    clearMaskBytes(all[KIND_INTELLIGENCE], OFS_SPY_SHOWN, kSpyShownBytes);
    clearMaskBytes(all[KIND_INTELLIGENCE], OFS_VIRUS_QUEUED_SHOWN, 1);
    clearMaskBytes(all[KIND_INTELLIGENCE], OFS_VIRUS_PENDING, 1);
    return all;
}();

constexpr std::array<tMask, kLookClasses> kLookMasks = [] {
    std::array<tMask, kLookClasses> all{};
    for (tMask& m : all) m = keepAllBytes();
    constexpr size_t anim = offsetof(tSpritePart, anim), anim2 = offsetof(tSpritePart, anim2);
    clearMaskBytes(all[LOOK_SHADE], anim2, 2);
    clearMaskBits<uint16_t>(all[LOOK_SHADE], anim, ANIM_LEVEL);
    clearMaskBytes(all[LOOK_ARMED], anim, 2);
    clearMaskBits<uint16_t>(all[LOOK_ARMED], offsetof(tSpritePart, pose), POSE_FROZEN);
    clearMaskBits<uint16_t>(all[LOOK_ARMED], offsetof(tObject, drawFlags), DRAWF_MAIN_CHANGED);
    return all;
}();

uint8_t kindClass(uint16_t type) {
    const uint8_t kind = typeInfoOrEmpty(type).kind;
    if (kind == TYPEKIND_UNIT) return KIND_UNIT;
    if (kind != TYPEKIND_BUILDING) return KIND_OTHER;
    if (isLabType(type)) return KIND_LAB;
    return isIntelligenceCentreType(type) ? KIND_INTELLIGENCE : KIND_BUILDING;
}

// A type's kind class (bits 0..2) and whether its look may be local (bit 3
// the gunship's shade, bit 4 a mine's frame, local while it is armed).
constexpr uint8_t kShadeBit = 1u << 3, kArmableBit = 1u << 4;
uint8_t typeClass(uint16_t type) {
    const uint8_t look = type == kLocalShadeType ? kShadeBit : isArmableType(type) ? kArmableBit : 0;
    return uint8_t(kindClass(type) | look);
}

// Without branches: records of every class follow each other in id order.
uint8_t lookClass(const tObject& o, uint8_t typeBits) {
    const bool shade = (typeBits & kShadeBit) != 0;
    const bool armed = ((typeBits & kArmableBit) != 0) & isArmedState(o.state);
    return uint8_t(uint8_t(shade) | uint8_t(armed) << 1);
}

template <size_t N>
constexpr uint64_t wordOf(const std::array<uint8_t, N>& bytes, size_t ofs) {
    uint64_t w = 0;
    for (size_t i = 0; i < 8; ++i) w |= uint64_t(bytes[ofs + i]) << (8 * i);
    return w;
}
template <size_t Classes>
constexpr bool anyClassMasks(const std::array<tMask, Classes>& masks, size_t ofs) {
    for (const tMask& m : masks)
        if (wordOf(m, ofs) != ~uint64_t{0}) return true;
    return false;
}

uint64_t loadWord(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The record's 8 bytes at `Ofs` as its view has them. The masks the word
// does not meet are left out when it is built.
template <size_t Ofs>
[[gnu::always_inline]] inline uint64_t viewWord(const uint8_t* record, const uint8_t* kindMask,
                                                const uint8_t* lookMask) {
    constexpr uint64_t common = wordOf(kCommonMask, Ofs);
    constexpr bool holdsGroup = Ofs <= kGroupOffset && kGroupOffset < Ofs + 8;
    uint64_t w = loadWord(record + Ofs);
    if constexpr (common != ~uint64_t{0}) w &= common;
    if constexpr (anyClassMasks(kKindMasks, Ofs)) w &= loadWord(kindMask + Ofs);
    if constexpr (anyClassMasks(kLookMasks, Ofs)) w &= loadWord(lookMask + Ofs);
    if constexpr (holdsGroup) w |= uint64_t{kNoUnitGroup} << (8 * (kGroupOffset - Ofs));
    return w;
}

// XXH3's mix of one 16-byte block, over the view's words.
template <size_t Ofs, size_t SecretOfs>
[[gnu::always_inline]] inline uint64_t mixBlock(const uint8_t* record, const uint8_t* kindMask,
                                                const uint8_t* lookMask, uint64_t seed) {
    const uint64_t lo = viewWord<Ofs>(record, kindMask, lookMask);
    const uint64_t hi = viewWord<Ofs + 8>(record, kindMask, lookMask);
    return XXH3_mul128_fold64(lo ^ (XXH_readLE64(XXH3_kSecret + SecretOfs) + seed),
                              hi ^ (XXH_readLE64(XXH3_kSecret + SecretOfs + 8) - seed));
}

// XXH3_64bits_withSeed(view, 215, seed), step for step as its 129..240-byte
// path takes it: eight blocks, an avalanche, the blocks after 128 with the
// secret shifted, the last 16 bytes, an avalanche.
static_assert(kObjectRecordBytes > 128 && kObjectRecordBytes <= XXH3_MIDSIZE_MAX && kObjectRecordBytes / 16 == 13);
[[gnu::always_inline]] inline uint64_t viewHash(const uint8_t* r, const uint8_t* k, const uint8_t* l, uint64_t seed) {
    constexpr size_t kLast = XXH3_SECRET_SIZE_MIN - XXH3_MIDSIZE_LASTOFFSET;
    constexpr size_t kMore = XXH3_MIDSIZE_STARTOFFSET;
    uint64_t acc = kObjectRecordBytes * XXH_PRIME64_1;
    acc += mixBlock<0, 0>(r, k, l, seed);
    acc += mixBlock<16, 16>(r, k, l, seed);
    acc += mixBlock<32, 32>(r, k, l, seed);
    acc += mixBlock<48, 48>(r, k, l, seed);
    acc += mixBlock<64, 64>(r, k, l, seed);
    acc += mixBlock<80, 80>(r, k, l, seed);
    acc += mixBlock<96, 96>(r, k, l, seed);
    acc += mixBlock<112, 112>(r, k, l, seed);
    acc = XXH3_avalanche(acc);
    acc += mixBlock<128, kMore>(r, k, l, seed);
    acc += mixBlock<144, 16 + kMore>(r, k, l, seed);
    acc += mixBlock<160, 32 + kMore>(r, k, l, seed);
    acc += mixBlock<176, 48 + kMore>(r, k, l, seed);
    acc += mixBlock<192, 64 + kMore>(r, k, l, seed);
    acc += mixBlock<kObjectRecordBytes - 16, kLast>(r, k, l, seed);
    return XXH3_avalanche(acc);
}

[[gnu::always_inline]] inline uint64_t recordHash(uint64_t h, const tObject& o, uint8_t typeBits) {
    return viewHash(o.bytes(), kKindMasks[typeBits & 7].data(), kLookMasks[lookClass(o, typeBits)].data(), h);
}

}  // namespace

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

uint64_t recordChecksum(uint64_t h, const tObject& object) { return recordHash(h, object, typeClass(object.tipo)); }

uint64_t liveRecordsChecksum(uint64_t h) {
    if (!objectLists) return h;
    // The class of every type once, and the live ids without a branch per
    // id: the chain of records then runs without mispredictions.
    std::array<uint8_t, kTypeCount + 1> classes;
    for (int32_t type = 0; type <= kTypeCount; ++type) classes[size_t(type)] = typeClass(uint16_t(type));
    uint16_t live[kObjectPoolSize];
    size_t count = 0;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        live[count] = id;
        count += objectLists->isLive(id);
    }
    for (size_t i = 0; i < count; ++i) {
        const tObject& o = objectPool[live[i]];
        const uint8_t typeBits = classes[o.tipo < kTypeCount ? o.tipo : kTypeCount];
        VESKARN_MIRROR_CHECK(recordHash(h, o, typeBits) == [&] {
            const tObject v = syncView(o);
            return checksumBytes(h, &v, sizeof v);
        }(), "a record's in-place hash against the hash of its view");
        h = recordHash(h, o, typeBits);
    }
    return h;
}
