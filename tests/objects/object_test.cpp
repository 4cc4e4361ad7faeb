/*
 * Pins down the object record from several sides: where its fields lie and in what byte order, how
 * it is saved and loaded, how it refers to its type, which ids and indices are accepted from
 * outside, and how its references are counted. The tests build records on the stack, change them
 * through named fields or through get and set at a byte offset, and compare the result with
 * literal numbers. Two tests touch shared state: the type test swaps the global type table and
 * puts it back, and the last one writes to the object pool and clears it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "objects/object.h"
#include "objects/type_info.h"

// gtest takes its arguments by reference, and a reference to a misaligned
// field of a packed record is undefined: multi-byte fields are copied out
// (uint32_t(o.flags)) before they are compared.

namespace {

// The record with a different value in every byte, so that any field that
// moved or any byte that is dropped shows up.
tObject patterned() {
    tObject o;
    // Since 7 is odd, i * 7 + 3 repeats modulo 256 only after 256 steps, which is more than the
    // record's 215 bytes. Byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 wraps to 6.
    for (size_t i = 0; i < kObjectRecordBytes; ++i) o.bytes()[i] = uint8_t(i * 7 + 3);
    return o;
}

}  // namespace

TEST(ObjectRecord, FieldOffsets) {
    struct Field {
        const char* name;
        size_t offset;
        size_t expected;
    };
// #f turns the field's name into the text printed on failure, so one table row gives both the name
// and the measured offset.
#define FIELD(f, at) Field{#f, offsetof(tObject, f), at}
    const Field fields[] = {
        FIELD(parts, 0),           FIELD(drawFlags, 30),      FIELD(reserved32, 32),
        FIELD(infoPtr, 36),        FIELD(flags, 40),          FIELD(statusFlags, 44),
        FIELD(xPix, 45),           FIELD(yPix, 47),           FIELD(xPixOld, 49),
        FIELD(yPixOld, 51),        FIELD(fxAttached, 53),     FIELD(impactFx, 55),
        FIELD(altitude, 63),       FIELD(mainPart, 64),       FIELD(tipo, 65),
        FIELD(player, 67),         FIELD(techOwner, 68),      FIELD(state, 69),
        FIELD(contOrders, 70),     FIELD(stateTimer, 71),     FIELD(orderRefThird, 72),
        FIELD(refCont, 74),        FIELD(lastPartSprite, 75), FIELD(order, 77),
        FIELD(savedOrder, 83),     FIELD(stMoveGuard, 89),    FIELD(hp, 90),
        FIELD(sp, 92),             FIELD(xCel, 96),           FIELD(yCel, 97),
        FIELD(xNext, 98),          FIELD(yNext, 99),          FIELD(xMem, 100),
        FIELD(yMem, 101),          FIELD(reload, 102),        FIELD(orderRefs, 104),
        FIELD(orderRefsKept, 108), FIELD(moveTarget, 109),     FIELD(moveFails, 111),     FIELD(chaseRange, 112),
        FIELD(retreatHp, 113),     FIELD(marketPrice, 115),   FIELD(chasePercent, 117),
        FIELD(retreatPercent, 118), FIELD(xHome, 119),        FIELD(yHome, 120),
        FIELD(homeRoute, 121),     FIELD(barShown, 122),      FIELD(secondBarShown, 123),
        FIELD(holdFx, 124),        FIELD(hitClock, 126),      FIELD(trigGroup, 127),
        FIELD(variant, 128),       FIELD(group, 129),         FIELD(abilityBytes, 130),
        FIELD(freeze, 133),        FIELD(kindArea1, 135),     FIELD(kindArea2, 159),
    };
#undef FIELD
    for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
    // The sizes are literals rather than the record's own constant, so changing the struct and the
    // constant together still fails here. A saved record depends on this exact size.
    EXPECT_EQ(sizeof(tObject), 215u);
    EXPECT_EQ(sizeof(tSpritePart), 6u);
    EXPECT_EQ(sizeof(tOrder), 6u);
    // The second kind area starts at 159 and must run to the very end, which leaves it 56 bytes. A
    // field added behind it would break this sum even if the offsets above still held.
    EXPECT_EQ(offsetof(tObject, kindArea2) + sizeof(tObject::kindArea2), 215u);
}

TEST(ObjectRecord, FieldsAreLittleEndianAtTheirBytes) {
    tObject o{};
    // The low byte comes first: 0x02 at 65 and 0x01 at 66.
    o.tipo = 0x0102;
    // In two's complement -2 is 0xFFFFFFFE, so byte 92 holds 0xFE and bytes 93 to 95 hold 0xFF.
    o.sp = -2;
    // The order starts at 77 and its object id follows the code, x and y bytes, hence 77 + 3 = 80.
    o.order.obj = 0x0ABC;
    // The impact slots start at 55 and take two bytes each, so slot 3 lies at 55 + 3 * 2 = 61.
    o.impactFx[3] = 0x1234;
    const uint8_t* b = o.bytes();
    EXPECT_EQ(b[65], 0x02);
    EXPECT_EQ(b[66], 0x01);
    for (int i = 92; i < 96; ++i) EXPECT_EQ(b[i], i == 92 ? 0xFE : 0xFF) << i;
    EXPECT_EQ(b[80], 0xBC);
    EXPECT_EQ(b[81], 0x0A);
    EXPECT_EQ(b[61], 0x34);
    EXPECT_EQ(b[62], 0x12);
}

TEST(ObjectRecord, KindFieldsReadAndWriteUnalignedAtTheirOffsets) {
    tObject o{};
    // Build progress starts at byte 169, an odd offset, so get and set must not rely on the
    // alignment of an int32_t.
    o.set<int32_t>(OFS_BUILD_PROGRESS, 0x11223344);
    o.set<uint16_t>(OFS_PROD_QUEUE + 2 * 5, 0xBEEF);  // the last of six queue entries
    o.set<int32_t>(OFS_FX_TIMER, -1);
    const uint8_t* b = o.bytes();
    EXPECT_EQ(b[169], 0x44);
    EXPECT_EQ(b[172], 0x11);
    EXPECT_EQ(b[145], 0xEF);
    EXPECT_EQ(b[146], 0xBE);
    EXPECT_EQ(o.get<int32_t>(OFS_BUILD_PROGRESS), 0x11223344);
    EXPECT_EQ(o.get<uint16_t>(OFS_PROD_QUEUE + 10), 0xBEEF);
    // The effect timer shares its bytes with the start of the current order.
    EXPECT_EQ(o.order.order, 0xFF);
    // The four timer bytes run from 77 to 80 and reach only the low byte of the object id. The
    // high byte at 81 lies outside them, hence the mask.
    EXPECT_EQ(o.order.obj & 0xFF, 0xFF);
    EXPECT_EQ(o.get<int32_t>(OFS_FX_TIMER), -1);
    // The last bytes of the record are reachable.
    o.set<int32_t>(OFS_HOLOGRAM_CHARGE, 7);
    // The charge fills bytes 211 to 214, the last four of the 215. The small value 7 sits in the
    // lowest byte and leaves the top one 0.
    EXPECT_EQ(o.bytes()[211], 7);
    EXPECT_EQ(o.bytes()[214], 0);
}

TEST(ObjectRecord, SavedRecordReproducesEveryByteAndRestoresTheTypeReference) {
    tObject o = patterned();
    o.flags |= OBJF_HIDDEN_CACHE | OBJF_UNEXPLORED_CACHE;  // the cached visibility bits survive
    uint8_t saved[kObjectRecordBytes];
    writeObjectRecord(o, saved);
    // Writing copies the type reference as it stands, even though the pattern makes it disagree
    // with the type. Only reading puts it right.
    EXPECT_EQ(0, std::memcmp(saved, o.bytes(), kObjectRecordBytes));

    tObject back{};
    readObjectRecord(saved, back);
    // The reader drops the saved reference and sets it from the type. Here bytes 36 to 39 held
    // 255, 6, 13 and 20, while the type in bytes 65 and 66 is 0xD1CA.
    EXPECT_EQ(uint32_t(back.infoPtr), uint32_t(back.tipo));
    EXPECT_TRUE(back.infoConsistent());
    for (size_t i = 0; i < kObjectRecordBytes; ++i) {
        // These four bytes are rebuilt on reading, so they are the one place where the loaded
        // record may differ from the saved one.
        if (i >= offsetof(tObject, infoPtr) && i < offsetof(tObject, infoPtr) + 4) continue;
        EXPECT_EQ(back.bytes()[i], saved[i]) << "byte " << i;
    }
}

TEST(ObjectRecord, TypeReferenceFollowsTheType) {
    std::vector<tTypeInfo> table(kTypeCount);
    tTypeInfo* const before = typeInfoTable;
    // The global points into a local vector, so it must be put back before the test returns. The
    // checks below are EXPECTs, which carry on after a failure and so still reach that line.
    typeInfoTable = table.data();

    tObject o{};
    o.setType(257);
    EXPECT_TRUE(o.infoConsistent());
    // The record holds a number and not a pointer; info() turns it into an entry of whichever
    // table is installed at the time of the call.
    EXPECT_EQ(o.info(), &table[257]);
    o.tipo = 12;  // a type change that forgot the reference
    EXPECT_FALSE(o.infoConsistent());
    o.setType(kTypeCount);  // outside the table: no record rather than one past it
    EXPECT_EQ(o.info(), nullptr);

    // With no table installed, even an ordinary type such as 1 must give a null pointer and not an
    // address computed from null.
    typeInfoTable = nullptr;
    o.setType(1);
    EXPECT_EQ(o.info(), nullptr);
    typeInfoTable = before;
}

TEST(ObjectRecord, RecordsFromOutsideMustKeepIdsAndIndicesInRange) {
    struct Case {
        const char* what;
        bool effect;
        // The lambdas capture nothing, so they convert to a plain function pointer. Each one
        // breaks a single field of a record that was valid before.
        void (*spoil)(tObject&);
    };
    const Case cases[] = {
        {"type past the table", false, [](tObject& o) { o.tipo = kTypeCount; }},
        {"owner past neutral", false, [](tObject& o) { o.player = 9; }},
        {"tech owner past neutral", true, [](tObject& o) { o.techOwner = 200; }},
        {"main part past five", false, [](tObject& o) { o.mainPart = 5; }},
        {"attached effect past the pool", true, [](tObject& o) { o.fxAttached = kObjectPoolSize; }},
        {"impact slot past the pool", false, [](tObject& o) { o.impactFx[3] = 0xFFFF; }},
        {"held object past the pool", false, [](tObject& o) { o.moveTarget = 5000; }},
        {"ability effect past the pool", false, [](tObject& o) { o.holdFx = 4096; }},
        {"state past the last unit state", false, [](tObject& o) { o.state = kStateCount; }},
        {"state below the effect states", true, [](tObject& o) { o.state = kFirstEffectState - 1; }},
        {"guard sub-state past the last", false, [](tObject& o) { o.stMoveGuard = 5; }},
        {"hero record past the eighth", false, [](tObject& o) { o.variant = 8; }},
        {"trigger group past the eighth", false, [](tObject& o) { o.trigGroup = 14; }},
        {"unit group past the tenth", false, [](tObject& o) { o.group = 10; }},
        {"state past the effect states", true, [](tObject& o) { o.state = kLastEffectState + 1; }},
        {"effect source past the pool", true, [](tObject& o) { o.set<uint16_t>(OFS_FX_SOURCE, 4096); }},
        {"effect target past the pool", true, [](tObject& o) { o.set<uint16_t>(OFS_FX_TARGET, 0xFFFF); }},
    };
    // Several fields sit at the edge of what is allowed, such as effect id 4095 and trigger group
    // 7, or hold their "none" constant. A check that is one too strict therefore fails on this
    // record.
    tObject unit{};
    unit.setType(383);
    unit.player = kNeutralPlayer;
    unit.techOwner = 7;
    unit.mainPart = kNoMainPart;
    unit.fxAttached = 4095;
    unit.impactFx[0] = 1;
    unit.state = ST_DD_INFRA;
    unit.stMoveGuard = ST_GUARD_ATACANDO_INDEFESO;
    unit.variant = kNoHero;
    unit.trigGroup = 7;
    unit.group = kNoUnitGroup;
    // This has to hold first: if the base record were refused, the refusals in the loop below
    // would prove nothing about the spoiled field.
    EXPECT_TRUE(hasValidFixedFields(unit, false));

    // An effect in flight: its line bytes overlay the unit fields from 89 on
    // (the held-object word at 109 among them) and must not be read as them.
    tObject effect{};
    effect.setType(110);
    effect.player = 3;
    effect.state = kLastEffectState;
    effect.set<uint16_t>(OFS_FX_SOURCE, 4095);
    effect.set<uint16_t>(OFS_FX_TARGET, 12);
    effect.set<uint16_t>(OFS_FX_DISTANCE, 1000);
    for (size_t i = 89; i < 110; ++i) effect.bytes()[i] = 0xEE;
    EXPECT_TRUE(hasValidFixedFields(effect, true));
    // Read as a unit, the same bytes are refused. The guard sub-state at byte 89, for one, holds
    // 0xEE, or 238, where 5 is already too high.
    EXPECT_FALSE(hasValidFixedFields(effect, false));

    for (const Case& c : cases) {
        // A fresh copy for each case keeps one spoiled field from hiding the next. The base
        // depends on the kind, because effects and units give different meanings to the same
        // bytes.
        tObject bad = c.effect ? effect : unit;
        c.spoil(bad);
        EXPECT_FALSE(hasValidFixedFields(bad, c.effect)) << c.what;
    }
}

TEST(ObjectRecord, EveryIdOfOrdersAndKindAreasMustNameAnObject) {
    // Type and state together decide how the kind areas are read, so each case names both. The
    // last two cases store the same 4096 in the same place and differ only in the state.
    struct Case {
        const char* what;
        uint16_t type;
        uint8_t state;
        bool valid;
        void (*fill)(tObject&);
    };
    const Case cases[] = {
        {"attack target past the pool", 2, ST_ATTACK, false,
         [](tObject& o) { o.order = tOrder{ORDEM_ATTACK, 1, 2, 4096, PATH_NONE}; }},
        {"attack target at the last id", 2, ST_ATTACK, true,
         [](tObject& o) { o.order = tOrder{ORDEM_ATTACK, 1, 2, 4095, PATH_NONE}; }},
        {"a price is no object", 20, ST_MARKET, true,
         [](tObject& o) { o.order = tOrder{ORDEM_SELL_UNIT, 3, 0, 4500, PATH_NONE}; }},
        {"saved order target past the pool", 2, ST_GUARD, false,
         [](tObject& o) { o.savedOrder = tOrder{ORDEM_GUARD | ORDER_QUEUE_BEHIND, 1, 2, 0xFFFF, PATH_NONE}; }},
        {"transport carrying two", 8, ST_GUARD, true,
         [](tObject& o) {
             o.set<uint8_t>(OFS_CARRIED_COUNT, 2);
             // The first of the two slots holds the highest id and the second stays 0, meaning
             // none. Only slots below the count are checked, so the 0xFFFF in the third does no
             // harm.
             o.set<uint16_t>(OFS_UNIT_KIND, 4095);
             o.set<uint16_t>(OFS_UNIT_KIND + 4, 0xFFFF);  // past the count: not in use
         }},
        {"transport carrying an id past the pool", 32, ST_GUARD, false,
         [](tObject& o) {
             o.set<uint8_t>(OFS_CARRIED_COUNT, 2);
             o.set<uint16_t>(OFS_UNIT_KIND + 2, 4096);
         }},
        {"transport carrying seven", 8, ST_GUARD, false, [](tObject& o) { o.set<uint8_t>(OFS_CARRIED_COUNT, 7); }},
        {"gatherer's carried object past the pool", 1, ST_GUARD, false,
         [](tObject& o) { o.set<uint16_t>(OFS_CARRIED_OBJECT, 4096); }},
        {"gatherer's site past the pool", 31, ST_GATHER, false,
         [](tObject& o) { o.set<uint16_t>(OFS_CARRIED_WEIGHT, 60000); }},
        {"builder's work target past the pool", 25, ST_BUILD, false,
         [](tObject& o) { o.set<uint16_t>(OFS_WORK_TARGET, 4096); }},
        {"factory queue of two types", 36, ST_NONE, true,
         [](tObject& o) {
             o.set<uint8_t>(OFS_PROD_COUNT, 2);
             o.set<uint16_t>(OFS_PROD_QUEUE, 0);
             // Queue entries are type ids, so their limit is the type count and not the pool size,
             // and 0 is a real type here. This is the highest one accepted.
             o.set<uint16_t>(OFS_PROD_QUEUE + 2, kTypeCount - 1);
         }},
        {"factory queue naming no type", 12, ST_NONE, false,
         [](tObject& o) {
             o.set<uint8_t>(OFS_PROD_COUNT, 1);
             o.set<uint16_t>(OFS_PROD_QUEUE, kTypeCount);
         }},
        {"factory's shown queue of seven", 13, ST_NONE, false,
         [](tObject& o) { o.set<uint8_t>(OFS_PROD_SHOWN_COUNT, 7); }},
        {"recycler bay past the pool", 45, ST_RECYCLE, false,
         [](tObject& o) {
             o.set<uint8_t>(OFS_PROD_COUNT, 1);
             // For this type and state, the bytes that hold type ids in a factory hold object ids,
             // so 4096 fails as one past the pool.
             o.set<uint16_t>(OFS_PROD_QUEUE, 4096);
         }},
        {"building's smoke past the pool", 20, ST_NONE, false,
         [](tObject& o) { o.set<uint16_t>(OFS_SMOKE_FX, 4096); }},
        {"building's carried-over effect past the pool", 40, ST_NONE, false,
         [](tObject& o) { o.set<uint16_t>(OFS_BUILDER_FX, 0xFFFF); }},
        {"infrastructure effect past the pool", 300, ST_DD_INFRA, false,
         [](tObject& o) { o.set<uint16_t>(OFS_DD_FX, 4096); }},
        {"the same bytes of a static decoration are no id", 300, ST_DD_STATIC, true,
         [](tObject& o) { o.set<uint16_t>(OFS_DD_FX, 4096); }},
    };
    for (const Case& c : cases) {
        tObject o{};
        o.setType(c.type);
        o.player = 1;
        o.techOwner = 1;
        o.state = c.state;
        o.mainPart = kNoMainPart;
        o.variant = kNoHero;
        o.trigGroup = kNoTrigGroup;
        o.group = kNoUnitGroup;
        // Checking the record before it is filled shows that a later refusal comes from the bytes
        // that fill() wrote and not from the common setup.
        EXPECT_TRUE(hasValidFixedFields(o, false)) << c.what << ": ids 0 mean none";
        c.fill(o);
        EXPECT_EQ(hasValidFixedFields(o, false), c.valid) << c.what;
    }
}

TEST(ObjectRefCont, CountsHoldersAndPinsRatherThanWrap) {
    tObject o{};
    for (int i = 0; i < 254; ++i) o.addRef();
    EXPECT_EQ(o.refCont, 254);
    EXPECT_FALSE(o.isPinned());
    o.releaseRef();
    EXPECT_EQ(o.refCont, 253);

    // Past 8 bits the count would wrap to 0 and the object would be freed while
    // still held; it pins at 255 instead and is never freed.
    for (int i = 0; i < 10; ++i) o.addRef();
    // Starting from 253, the second of the ten adds reaches 255 and the other eight leave it
    // there.
    EXPECT_EQ(o.refCont, kRefContPinned);
    EXPECT_TRUE(o.isPinned());
    // 300 releases are more than the 255 needed to count down to zero, so a pin that gave way
    // would show.
    for (int i = 0; i < 300; ++i) o.releaseRef();
    EXPECT_EQ(o.refCont, kRefContPinned);
    EXPECT_FALSE(o.isFreeable());

    // A release with no holder left does not wrap round to a pin.
    tObject free{};
    free.releaseRef();
    EXPECT_EQ(free.refCont, 0);
    EXPECT_TRUE(free.isFreeable());
    free.addRef();
    EXPECT_FALSE(free.isFreeable());
    free.releaseRef();
    EXPECT_TRUE(free.isFreeable());
}

TEST(ObjectPool, IdsInRangeAndClearing) {
    // Id 0 stands for "no object", so the usable ids run from 1 to 4095 although the pool has 4096
    // slots.
    EXPECT_FALSE(isObjectIdInRange(0));
    EXPECT_TRUE(isObjectIdInRange(1));
    EXPECT_TRUE(isObjectIdInRange(4095));
    EXPECT_FALSE(isObjectIdInRange(4096));
    EXPECT_FALSE(isObjectIdInRange(-1));

    // The first and the last usable slot are dirtied, so clearing that starts too late or stops
    // too early is noticed.
    objectPool[4095].hp = 77;
    objectPool[1].flags = OBJF_HOLOGRAM;
    clearObjectPool();
    EXPECT_EQ(int(objectPool[4095].hp), 0);
    EXPECT_EQ(uint32_t(objectPool[1].flags), 0u);
}
