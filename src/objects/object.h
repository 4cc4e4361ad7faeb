// The 215-byte record of every object of a battle (units, buildings, trees,
// decorations, resource sites, boxes, flags and effects) and the pool that
// holds them. Saved games store each live record byte for byte and the sync
// dump prints its fields, so the layout below is a file format: every field
// keeps its offset. Where the record once held an address (the type record,
// a unit's move-table entry) the 4-byte slot now holds an index, so the
// bytes are the same on every machine and can be saved and checksummed.
#pragma once
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/byte_codec.h"
#include "objects/help_census.h"
#include "objects/order.h"
#include "objects/type_info.h"

constexpr int kObjectPoolSize = 4096;  // ids 1..4095; id 0 is "no object"
constexpr size_t kObjectRecordBytes = 215;

// The queue refuses an order for a unit that already holds this many, so the
// 8-bit contOrders never wraps.
constexpr uint8_t kMaxContOrders = 254;
// refCont is 8 bits. A count that reaches this value pins the object: it stays
// there and the object is never freed, because the true number of holders is
// no longer known and freeing it would leave them pointing at a reused id.
constexpr uint8_t kRefContPinned = 255;

// Records that pass through files and messages are little-endian; the
// packed structs below rely on the host being so too.
static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 1)

// One drawable part: three 16-bit words.
struct tSpritePart {
    uint16_t pose;   // 0..3 heading, 4..7 wanted heading, 8..12 turn delay, 13 visible, 14 changed, 15 frozen
    uint16_t anim;   // 0..3 animation (15 none), 4..10 step, 11..14 default draw level
    uint16_t anim2;  // 0..3 draw-level animation, 4..10 step
};

// A record field that the help census reads (helpcensus): it reads as the
// plain number, and each write through it moves the record between the
// census buckets. Copying the field alone is not allowed, so no write can
// pass around the census; whole records are copied as bytes or reset with
// resetObjectRecord.
template <class T, size_t Offset, T Tracked>
struct tCensusField {
    T value;

    operator T() const { return value; }
    // A whole record's copy copies the field with it (bytes, as a record copy).
    tCensusField(const tCensusField&) = default;
    tCensusField() = default;
    tCensusField& operator=(const tCensusField&) = delete;
    // Most writes leave the census bits as they were and stay inline.
    [[gnu::always_inline]] tCensusField& operator=(T v) {
        if (((value ^ v) & Tracked) == 0) value = v;
        else recount(v);
        return *this;
    }
    tCensusField& operator|=(T v) { return *this = T(value | v); }
    tCensusField& operator&=(T v) { return *this = T(value & v); }
    tCensusField& operator^=(T v) { return *this = T(value ^ v); }

private:
    [[gnu::noinline]] void recount(T v);
};

struct tObject;
// The census bucket of a pool record, helpcensus::kNone when it could not
// answer a call for help.
inline int censusSlot(const tObject& o);

struct tObject {
    tSpritePart parts[5];       // 0
    uint16_t drawFlags;         // 30: bit 13 has a base sprite, bit 14 main part changed
    uint8_t reserved32[4];      // 32
    uint32_t infoPtr;           // 36: the type id; info() turns it into the type record
    tCensusField<uint32_t, 40, helpcensus::kTrackedFlags> flags;  // 40: OBJF_*
    uint8_t statusFlags;        // 44: the visual flags: bit 0 fired, 1 recompute look, 2 may be put
                                //     back (removed by a trigger), 3 movement marker (airstrike look)
    int16_t xPix;               // 45: pixel position of the sprite origin
    int16_t yPix;               // 47
    int16_t xPixOld;            // 49: position when last drawn
    int16_t yPixOld;            // 51
    uint16_t fxAttached;        // 53: attachedFx: effect bound to the object (shield, carried marker, smoke)
    uint16_t impactFx[4];       // 55: fireSlots: effects of impacts (burning, marks); slot 0 set = burning
    uint8_t altitude;           // 63: vertical draw offset (48 for a new air unit)
    uint8_t mainPart;           // 64: 255 none
    uint16_t tipo;              // 65: type id
    tCensusField<uint8_t, 67, 0xFF> player;  // 67: owner 0..7, 8 neutral
    uint8_t techOwner;          // 68: player whose research applies
    uint8_t state;              // 69: ST_*, effects 128..159
    uint8_t contOrders;         // 70: orders waiting in the queue
    uint8_t stateTimer;         // 71: the timer of timed states (kDyingTimer when ST_DYING starts)
    uint8_t orderRefThird[2];   // 72: the third id the current order holds a reference on (OFS_ORDER_REF)
    uint8_t refCont;            // 74: holders of a reference on this object
    uint16_t lastPartSprite;    // 75
    tOrder order;               // 77: current order (effects: timer, source, ...)
    tOrder savedOrder;          // 83: order resumed after ORDEM_HELP
    tCensusField<uint8_t, 89, 0xFF> stMoveGuard;  // 89: ST_GUARD_* / ST_MOVE
    uint16_t hp;                // 90
    int32_t sp;                 // 92: ability energy, 16.16
    uint8_t xCel;               // 96: the cell (a building's anchor)
    uint8_t yCel;               // 97
    uint8_t xNext;              // 98: the cell being entered
    uint8_t yNext;              // 99
    uint8_t xMem;               // 100: remembered guard cell, 0 none
    uint8_t yMem;               // 101
    uint8_t reload[2];          // 102: weapon reload countdowns
    uint8_t orderRefs[4];       // 104: two of the ids the current order holds references on (OFS_ORDER_REF)
    uint8_t orderRefsKept;      // 108: 1 when the order's references are recorded (0: a record from before)
    uint16_t moveTarget;        // 109: object held by reference: the target picked up while moving
    uint8_t moveFails;          // 111: blockCount: failed movement attempts of the order
    uint8_t chaseRange;         // 112: pursuitRadius: pursuit beyond weapon range, cells
    uint16_t retreatHp;         // 113
    uint16_t marketPrice;       // 115
    uint8_t chasePercent;       // 117
    uint8_t retreatPercent;     // 118
    uint8_t xHome;              // 119
    uint8_t yHome;              // 120
    uint8_t homeRoute;          // 121: path byte, 254 retreat over, 255 none
    uint8_t barShown;           // 122
    uint8_t secondBarShown;     // 123
    uint16_t holdFx;            // 124: effect bound by an ability
    uint8_t hitClock;           // 126
    uint8_t trigGroup;          // 127: 0..7, 15 none
    uint8_t variant;            // 128: hero record 0..7, 15 none
    uint8_t group;              // 129: unit group 0..9, 255 none
    uint8_t abilityBytes[3];    // 130
    uint16_t freeze;            // 133: freeze countdown in turns
    uint8_t kindArea1[24];      // 135: kind-specific, see the OFS_* offsets
    uint8_t kindArea2[56];      // 159: kind-specific

    // The type record of `tipo`; null for a type id outside the table or while
    // no table is loaded.
    // Inline: target choice and range tests ask for it in their inner loops.
    tTypeInfo* info() const { return isTypeId(tipo) && typeInfoTable ? &typeInfoTable[tipo] : nullptr; }
    // Changes the type and the type reference together, as every change of
    // type (wreck, morph, capture of a critter) must.
    void setType(uint16_t type) {
        rewrite([&] { tipo = type; });
        infoPtr = type;
    }
    // The sync dump's check that the type reference matches the type.
    bool infoConsistent() const { return infoPtr == tipo; }

    // refCont + 1 / - 1. Both stay put on a pinned object (kRefContPinned),
    // and a release at 0 stays at 0 rather than wrapping to a pin.
    void addRef() {
        if (refCont < kRefContPinned) ++refCont;
    }
    void releaseRef() {
        if (refCont != 0 && refCont != kRefContPinned) --refCont;
    }
    bool isPinned() const { return refCont == kRefContPinned; }
    // A dying object may be freed only when nothing holds it.
    bool isFreeable() const { return refCont == 0; }

    // Marks both visibility caches for recomputation; the hidden answer as it
    // was moves to its "previous" copy first (flag bits 4..9).
    void resetVisibility() {
        const uint32_t previous = (flags & (3u << 6)) << 2;
        flags = (flags & ~uint32_t(3u << 8)) | previous | 0xF0u;
    }

    // The kind-specific fields and the effect fields that overlay the order
    // records: typed, unaligned little-endian access by record offset (OFS_*).
    template <class T>
    T get(size_t ofs) const {
        assert(ofs + sizeof(T) <= kObjectRecordBytes);
        return loadLe<T>(bytes() + ofs);
    }
    template <class T>
    void set(size_t ofs, T v) {
        assert(ofs + sizeof(T) <= kObjectRecordBytes);
        if (touchesCensus(ofs, sizeof(T))) rewrite([&] { storeLe<T>(bytes() + ofs, v); });
        else storeLe<T>(bytes() + ofs, v);
    }
    // Runs a write of any bytes of the record and keeps the help census in
    // step with what it changed.
    template <class F>
    void rewrite(F&& change) {
        if (!helpcensus::inPool(this)) return change();
        const int before = censusSlot(*this);
        change();
        helpcensus::moveRecord(helpcensus::idOf(this), before, censusSlot(*this), helpcensus::bucketOf(tipo, player));
    }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }

private:
    // Bytes 40..43 (flags), 65..67 (type, owner) and 89 (guard sub-state).
    static bool touchesCensus(size_t ofs, size_t size) {
        const auto overlaps = [&](size_t first, size_t last) { return ofs <= last && ofs + size > first; };
        return overlaps(40, 43) || overlaps(65, 67) || overlaps(89, 89);
    }
};

#pragma pack(pop)

static_assert(sizeof(tSpritePart) == 6);
static_assert(sizeof(tObject) == kObjectRecordBytes);
static_assert(std::is_trivially_copyable_v<tObject> && std::is_standard_layout_v<tObject>);
static_assert(offsetof(tObject, drawFlags) == 30);
static_assert(offsetof(tObject, infoPtr) == 36);
static_assert(offsetof(tObject, flags) == 40);
static_assert(offsetof(tObject, xPix) == 45);
static_assert(offsetof(tObject, fxAttached) == 53);
static_assert(offsetof(tObject, impactFx) == 55);
static_assert(offsetof(tObject, tipo) == 65);
static_assert(offsetof(tObject, player) == 67);
static_assert(offsetof(tObject, stMoveGuard) == 89);
static_assert(offsetof(tObject, refCont) == 74);
static_assert(offsetof(tObject, order) == 77);
static_assert(offsetof(tObject, savedOrder) == 83);
static_assert(offsetof(tObject, hp) == 90);
static_assert(offsetof(tObject, sp) == 92);
static_assert(offsetof(tObject, xCel) == 96);
static_assert(offsetof(tObject, moveTarget) == 109);
static_assert(offsetof(tObject, holdFx) == 124);
static_assert(offsetof(tObject, freeze) == 133);
static_assert(offsetof(tObject, kindArea1) == 135);
static_assert(offsetof(tObject, kindArea2) == 159);

// Sprite part bits.
enum : uint16_t {
    POSE_HEADING = 0x000F,
    POSE_WANTED = 0x00F0,
    POSE_TURN_DELAY = 0x1F00,
    POSE_VISIBLE = 1u << 13,
    POSE_CHANGED = 1u << 14,
    POSE_FROZEN = 1u << 15,
    ANIM_NONE = 15,
    ANIM_INDEX = 0x000F,
    ANIM_STEP = 0x07F0,
    ANIM_LEVEL = 0x7800,
};

// drawFlags and statusFlags bits.
enum : uint16_t {
    DRAWF_HAS_BASE = 1u << 13,
    DRAWF_MAIN_CHANGED = 1u << 14,
};
enum : uint8_t {
    STATUSF_FIRED = 1u << 0,
    STATUSF_LOOK_CHANGED = 1u << 1,
    STATUSF_MAY_PUT_BACK = 1u << 2,
    STATUSF_MOVE_MARK = 1u << 3,
};

// Values of the byte fields that mean "none".
constexpr uint8_t kNoHero = 15;
constexpr uint8_t kNoTrigGroup = 15;
constexpr uint8_t kNoUnitGroup = 255;
constexpr uint8_t kNoMainPart = 255;
constexpr uint8_t kHomeRouteRetreatOver = 254;
constexpr uint8_t kNeutralPlayer = 8;

// Offsets of the named fields inside the kind-specific areas and of the
// effect fields that overlay the order records. The same bytes mean
// different things for different kinds; read them with tObject::get/set.
enum : uint16_t {
    // units: movement (owned by the movement grid)
    OFS_MOVE_ENTRY = 139,        // uint32: index of the move-table entry of the current step
    OFS_MOVE_PROGRESS = 143,     // uint16: progress of the step, 8.8
    OFS_MOVE_PHASE = 145,        // uint8: moveByte2 (moveState, MOVE_*), movement phase of the step
    OFS_FAR_X = 146,             // uint8 x2: far end of a patrol or harass order
    OFS_FAR_Y = 147,
    OFS_LINE_ERROR = 148,        // int16: straight-line walk
    OFS_LINE_INC_A = 150,        // int16
    OFS_LINE_INC_B = 152,        // int16
    OFS_LINE_DIR_A = 154,        // uint8
    OFS_LINE_DIR_B = 155,        // uint8
    OFS_MAINT = 156,             // uint8: maintenance state in percent
    OFS_MAINT_ACC = 157,         // uint16: regeneration fraction
    // units
    OFS_WAYPOINT = 159,          // uint8: current waypoint of a route
    OFS_UNIT_KIND = 160,         // by type: transports uint16 x 6 carried units, gatherers
                                 // int32 x 3 loads, builders cell + work target, toggles
    OFS_ABILITY_ON = 160,        // uint8: on byte of a toggled ability; the kind byte of
                                 // types 2, 7 and 10 (deployed or hidden)
    OFS_INCUBATOR = 160,         // uint8: type 50, the player that incubated it (8 = wild)
    OFS_CRITTER_MARK = 161,      // uint8: type 50, 1 while provoked (the critter's second byte)
    OFS_INCUBATION_COUNTDOWN = 162,  // uint16: type 50, turns before an incubated critter turns
    OFS_WORK_TARGET = 162,       // uint16: a builder's work target
    OFS_CARRIED_WEIGHT = 172,    // uint16: carried weight or gathering site
    OFS_CARRIED_COUNT = 174,     // uint8 number carried (uint16 flag marker of a flag carrier)
    OFS_CARRIED_OBJECT = 176,    // uint16
    OFS_PICKUP_DELAY = 178,      // uint8
    OFS_STRIKE_COUNT = 179,      // uint8: builder or strike count
    // factory buildings (and the recycler's bays, same places)
    OFS_PROD_QUEUE = 135,        // uint16 x 6: type ids (recycler: units in its bays)
    OFS_PROD_SHOWN = 147,        // uint16 x 6: the panels' copy
    OFS_PROD_COUNT = 159,        // uint8
    OFS_PROD_SHOWN_COUNT = 160,  // uint8
    OFS_PROD_PENDING = 161,      // uint8: commands still in flight
    OFS_RALLY_X = 162,           // uint8 x2
    OFS_RALLY_Y = 163,
    OFS_RALLY_ROUTE = 164,       // uint8, 255 none
    OFS_PROD_PROGRESS = 165,     // int32: hit points built << 8
    // any building
    OFS_BUILD_PROGRESS = 169,    // int32: hit points x 256
    OFS_BUILD_PAID = 173,        // int32
    OFS_PERCENT_SHOWN = 177,     // uint8
    OFS_DEMOLISHERS = 178,       // uint8
    OFS_BUILDERS = 179,          // uint8
    OFS_BUILDER_HP = 180,        // uint16
    OFS_BUILD_OWNER = 182,       // uint8
    OFS_BUILDER_FX = 183,        // uint16
    OFS_DAMAGE_FRAME = 185,      // uint8
    OFS_POWER_STEPS = 186,       // uint8
    OFS_SMOKE_FX = 187,          // uint16
    // research labs (types 19, 44)
    OFS_LAB_RESEARCHING = 189,   // uint8
    OFS_LAB_AUTO = 190,          // uint8
    OFS_LAB_GOAL = 191,          // int32
    OFS_LAB_GOAL_SHOWN = 195,    // int32
    OFS_LAB_STEP = 199,          // int32
    OFS_LAB_STEP_SHOWN = 203,    // int32
    // intelligence centres (types 21, 46)
    OFS_SPY_PHASE = 189,         // uint8
    OFS_SPY_OP = 190,            // uint8
    OFS_SPY_TARGET = 191,        // uint8
    OFS_SPY_SHOWN = 192,         // uint8 x 3
    OFS_SPY_PROGRESS = 195,      // uint16
    OFS_VIRUS_PROGRESS = 197,    // uint16
    OFS_SPY_REMAINING = 201,     // uint16
    OFS_VIRUS_READY = 203,       // uint8
    OFS_VIRUS_QUEUED = 204,      // uint8
    OFS_VIRUS_QUEUED_SHOWN = 205,// uint8
    OFS_VIRUS_PENDING = 206,     // uint8
    // refineries and silos (types 12, 15, 36, 39)
    OFS_STORED = 189,            // int32 x 3
    OFS_REFINE_ACC = 201,        // int32
    OFS_REFINE_KIND = 205,       // uint8, 255 none
    OFS_DOCK_BITS = 206,         // uint8
    OFS_MISSILE_CHARGE = 207,    // int32, 16.16
    OFS_HOLOGRAM_CHARGE = 211,   // int32
    OFS_LAUNCHED_MISSILE = 211,  // uint16: type 12, its missile still in flight
    // resource buildings and sites (16, 17, 40, 41, 45, 255, 256)
    OFS_SITE_AMOUNT = 189,       // int32
    OFS_SITE_ACC = 193,          // int32
    OFS_SITE_INITIAL = 197,      // int32
    OFS_SITE_EXTRACTED = 201,    // int32
    OFS_SITE_KIND = 205,         // uint8
    OFS_SITE_DOCK_BITS = 206,    // uint8
    OFS_SITE_RICHNESS = 207,     // uint8
    // countdown building (type 63)
    OFS_COUNTDOWN_A = 189,       // uint16, 0xFFFF none
    OFS_COUNTDOWN_B = 191,       // uint16
    // decoration ST_DD_INFRA
    OFS_DD_TRIGGERED = 189,      // uint8
    OFS_DD_SWITCH = 190,         // uint8
    OFS_DD_KIND = 191,           // uint8
    OFS_DD_FX = 192,             // uint16
    // effects (over the order records and the fields after them)
    OFS_FX_TIMER = 77,           // int32
    OFS_FX_SOURCE = 81,          // uint16
    OFS_FX_TARGET = 83,          // uint16: target or carried object
    OFS_FX_WORD = 85,            // uint16: turns left, carried cell
    OFS_FX_TARGET_X = 87,        // uint8
    OFS_FX_TARGET_Y = 88,        // uint8
    OFS_FX_PARAM = 89,           // uint8
    OFS_FX_LINE = 90,            // flight line, 90..96
    OFS_FX_STEP = 98,            // heading, step directions, error terms, line length, 98..111
    OFS_FX_AREA = 107,           // uint16
    OFS_FX_DISTANCE = 110,       // uint16: pixels travelled
};

// The pool: the index of a record is the object's id. Valid only while its id
// is on a list of objectLists.
extern tObject objectPool[kObjectPoolSize];

// Zeroes every record (battle set-up, before a map's objects are created).
void clearObjectPool();
// Zeroes one record (a new object, or a test's fixture).
inline void resetObjectRecord(tObject& o) {
    o.rewrite([&] { std::memset(static_cast<void*>(&o), 0, sizeof o); });
}

inline bool helpcensus::inPool(const tObject* o) {
    // Addresses as integers: a record outside the pool is not ordered
    // against it.
    const auto at = reinterpret_cast<uintptr_t>(o);
    const auto first = reinterpret_cast<uintptr_t>(&objectPool[0]);
    return at >= first && at < first + sizeof(objectPool);
}

inline int helpcensus::idOf(const tObject* o) { return int(o - objectPool); }
static_assert(kObjectPoolSize == helpcensus::kRecords);

inline int censusSlot(const tObject& o) {
    if (!helpcensus::couldAnswer(o.flags, o.stMoveGuard)) return helpcensus::kNone;
    return helpcensus::bucketOf(o.tipo, o.player);
}

template <class T, size_t Offset, T Tracked>
void tCensusField<T, Offset, Tracked>::recount(T v) {
    auto* record = reinterpret_cast<tObject*>(reinterpret_cast<uint8_t*>(this) - Offset);
    record->rewrite([&] { value = v; });
}

// 1..4095: an id that may index objectPool. Whether it names a live object is
// cObjectLists' question (isValidObjectId).
constexpr bool isObjectIdInRange(int id) { return id > 0 && id < kObjectPoolSize; }

// The record as the saved game stores it (215 bytes) and back. Reading
// restores the type reference from `tipo`, as a load must.
void writeObjectRecord(const tObject& object, uint8_t out[kObjectRecordBytes]);
void readObjectRecord(const uint8_t in[kObjectRecordBytes], tObject& object);
// The checks a record read from outside must pass before the game indexes
// anything with it: a known type, an owner 0..8, object ids inside the pool,
// and the bytes that index fixed tables (state, hero record, trigger group,
// unit group) inside their ranges. The object ids are every one the record
// holds: the attached and impact effects, the held object, the ability effect,
// the targets of the current and the saved order (for codes whose operand is an
// object), and those of the kind-specific area: a building's carried-over and
// smoke effects, a factory's queued types and the recycler's bays (with their
// lengths), a transport's carried units, a gatherer's site and carried object,
// a builder's work target, an infrastructure decoration's effect. 0 (none) is
// allowed wherever it is. An effect's bytes from 77 on are its own fields
// (timer, source, target, flight line), not the unit's, so the caller says
// which list the id is on.
bool hasValidFixedFields(const tObject& object, bool effect);
// The first of those fields that is refused ("its type", "its player", ...),
// null when all are in range.
const char* fixedFieldFault(const tObject& object, bool effect);
