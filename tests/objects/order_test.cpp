/*
 * Checks orders as bytes and as codes: the six-byte layout, the fields packed into the code and
 * path bytes, the predicates that sort codes into groups, the name tables, and the ageing of the
 * per-turn object flags. Expected values are mostly written as plain numbers, so a renumbered
 * constant fails here instead of quietly changing saved or sent data. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "objects/order.h"

namespace {

// Tries each value the seven bits below the queue bit can hold, so a code wrongly accepted shows
// up as well as one wrongly left out.
std::set<int> codesWhere(bool (*predicate)(int)) {
    std::set<int> codes;
    for (int c = 0; c < 128; ++c) {
        if (predicate(c)) codes.insert(c);
    }
    return codes;
}

}  // namespace

TEST(OrderRecord, BytesAreTheWireLayoutAndRoundTrip) {
    struct Case {
        tOrder order;
        uint8_t bytes[kOrderBytes];
    };
    // In the second case attack is code 3 and the queue bit 0x80 makes it 0x83, while object
    // 0x0ABC is stored as 0xBC, 0x0A. In the third, the low half of path byte 0xFB is route 11,
    // and version 7 and the reversed bit fill the upper half.
    const Case cases[] = {
        {{ORDEM_NONE, 0, 0, 0, PATH_NONE}, {0, 0, 0, 0, 0, 255}},
        {{uint8_t(ORDEM_ATTACK | ORDER_QUEUE_BEHIND), 17, 200, 0x0ABC, 3},
         {0x83, 17, 200, 0xBC, 0x0A, 3}},
        {{ORDEM_INSTALL_FREEZE, 255, 255, 0xFFFF, makePath(11, 7, true)},
         {92, 255, 255, 0xFF, 0xFF, 0xFB}},
    };
    for (const Case& c : cases) {
        uint8_t written[kOrderBytes];
        writeOrder(c.order, written);
        EXPECT_EQ(0, std::memcmp(written, c.bytes, kOrderBytes)) << int(c.order.order);
        // The packed record in memory is the same six bytes, so a queue record
        // or a message may carry it as it is.
        EXPECT_EQ(0, std::memcmp(&c.order, c.bytes, kOrderBytes)) << int(c.order.order);

        // Reads the literal bytes and not the ones just written, so a mistake shared by writer and
        // reader cannot cancel out.
        const tOrder back = readOrder(c.bytes);
        EXPECT_EQ(back.order, c.order.order);
        EXPECT_EQ(back.x, c.order.x);
        EXPECT_EQ(back.y, c.order.y);
        EXPECT_EQ(uint16_t(back.obj), uint16_t(c.order.obj));
        EXPECT_EQ(back.path, c.order.path);
    }
}

TEST(OrderRecord, CodeByteAndPathByteFields) {
    const uint8_t queued = ORDEM_GOTO_REPAIR | ORDER_QUEUE_BEHIND;
    EXPECT_TRUE(isQueuedBehind(queued));
    EXPECT_EQ(orderCode(queued), ORDEM_GOTO_REPAIR);
    EXPECT_FALSE(isQueuedBehind(ORDEM_GOTO_REPAIR));

    const uint8_t path = makePath(11, 5, true);
    EXPECT_EQ(pathRoute(path), 11);
    EXPECT_EQ(pathVersion(path), 5);
    EXPECT_TRUE(pathReversed(path));
    // A path byte of 0 is a real path, route 0 and version 0 going forward, which is why "no path"
    // is 255.
    EXPECT_EQ(makePath(0, 0, false), 0);
    EXPECT_FALSE(pathReversed(makePath(3, 7, false)));
}

TEST(OrderPredicates, InstantCodesAreExactlyTheListed) {
    const std::set<int> expected = {26, 28, 31, 32, 35, 60, 61, 64, 73, 74, 75, 77, 78, 80, 83, 90, 91};
    EXPECT_EQ(codesWhere(isInstantOrder), expected);
}

TEST(OrderPredicates, InternalCodesAreExactlyTheListed) {
    const std::set<int> expected = {0, 4, 5, 6, 17, 40};
    EXPECT_EQ(codesWhere(isInternalOrder), expected);
}

TEST(OrderPredicates, ReferenceHoldingCodesAreAllButTheOperandCodes) {
    std::set<int> expected;
    for (int c = 0; c <= 92; ++c) expected.insert(c);
    // For these codes and for 42 to 54 the object field carries something else, such as a type id
    // or a price, and counting it would touch an unrelated object. That leaves 93 - 9 - 13 = 71
    // codes.
    for (int c : {4, 8, 9, 25, 26, 33, 36, 72, 91}) expected.erase(c);
    for (int c = 42; c <= 54; ++c) expected.erase(c);
    EXPECT_EQ(codesWhere(orderHoldsReference), expected);
}

TEST(OrderPredicates, QueueBitIsIgnoredAndUnknownCodesMatchNothing) {
    for (int c = 0; c < 128; ++c) {
        // The predicates must mask off the queue bit themselves, since callers may pass the code
        // byte as it is stored.
        const int queued = c | ORDER_QUEUE_BEHIND;
        EXPECT_EQ(isInstantOrder(queued), isInstantOrder(c)) << c;
        EXPECT_EQ(isInternalOrder(queued), isInternalOrder(c)) << c;
        EXPECT_EQ(orderHoldsReference(queued), orderHoldsReference(c)) << c;
        EXPECT_EQ(isKnownOrder(c), c <= 92) << c;
        if (c > 92) {
            EXPECT_FALSE(isInstantOrder(c) || isInternalOrder(c) || orderHoldsReference(c)) << c;
        }
    }
}

TEST(NameTables, EveryValueNamedOnceAndNothingBeyond) {
    struct Table {
        const char* (*lookup)(int);
        int count;
        const char* prefix;
    };
    for (const Table& t : {Table{orderName, 93, "ORDEM_"}, Table{unitStateName, 88, "ST_"},
                           Table{guardStateName, 5, "ST_"}}) {
        // A set keeps equal names once, so a name used for two values makes it smaller than the
        // table.
        std::set<std::string> names;
        for (int i = 0; i < t.count; ++i) {
            const char* name = t.lookup(i);
            // This is an ASSERT because building a std::string from a null pointer below would be
            // undefined.
            ASSERT_NE(name, nullptr) << t.prefix << i;
            // rfind with position 0 can match only at the very start, so a result of 0 means that
            // the name begins with the prefix.
            EXPECT_EQ(std::string(name).rfind(t.prefix, 0), 0u) << name;
            names.insert(name);
        }
        EXPECT_EQ(int(names.size()), t.count) << t.prefix;
        EXPECT_EQ(t.lookup(t.count), nullptr);
        EXPECT_EQ(t.lookup(-1), nullptr);
        EXPECT_EQ(t.lookup(255), nullptr);
    }
}

TEST(NameTables, NamesSitAtTheirValues) {
    struct Entry {
        const char* (*lookup)(int);
        int value;
        const char* name;
    };
    // Two swapped names would still pass the uniqueness test, so samples from the start, middle
    // and end of the tables are tied to their constants.
    const Entry entries[] = {
        {orderName, ORDEM_NONE, "ORDEM_NONE"},
        {orderName, ORDEM_HOLD_POS, "ORDEM_HOLD_POS"},
        {orderName, ORDEM_SPYFOG, "ORDEM_SPYFOG"},
        {orderName, ORDEM_SPY_FOG_RB, "ORDEM_SPY_FOG_RB"},
        {orderName, ORDEM_SPY_RESEARCH_STEAL, "ORDEM_SPY_RESEARCH_STEAL"},
        {orderName, ORDEM_CANCEL_REPAIR_RB, "ORDEM_CANCEL_REPAIR_RB"},
        {orderName, ORDEM_INCINERATE_AUTO, "ORDEM_INCINERATE_AUTO"},
        {orderName, ORDEM_INSTALL_FREEZE, "ORDEM_INSTALL_FREEZE"},
        {unitStateName, ST_DYING, "ST_DYING"},
        {unitStateName, ST_TAKEOFF, "ST_TAKEOFF"},
        {unitStateName, ST_INTELLIGENCE, "ST_INTELLIGENCE"},
        {unitStateName, ST_DD_EXPLO, "ST_DD_EXPLO"},
        {unitStateName, ST_DD_INFRA, "ST_DD_INFRA"},
        {guardStateName, ST_MOVE, "ST_MOVE"},
        {guardStateName, ST_GUARD_ATACANDO_INDEFESO, "ST_GUARD_ATACANDO_INDEFESO"},
    };
    for (const Entry& e : entries) EXPECT_STREQ(e.lookup(e.value), e.name);
    // Effect states have no names.
    EXPECT_EQ(unitStateName(kFirstEffectState), nullptr);
}

TEST(ObjectFlags, TurnLatchesOutliveTheirSourceByOneTurn) {
    struct Case {
        uint32_t before;
        uint32_t after;
    };
    // Flags that are no latches must pass through unchanged, alone or next to a latch.
    const uint32_t other = OBJF_REDRAW | OBJF_READY | OBJF_HOLOGRAM | OBJF_STATUS_DIRTY;
    const Case cases[] = {
        {OBJF_CLOAKED_SET, OBJF_CLOAKED_NOW},
        {OBJF_CLOAKED_NOW, 0},
        {OBJF_CLOAKED, OBJF_CLOAKED_NOW},
        {OBJF_UNTARGETABLE_SET, OBJF_UNTARGETABLE_NOW},
        {OBJF_UNTARGETABLE_NOW | OBJF_CLOAKED_SET, OBJF_CLOAKED_NOW},
        {other | OBJF_UNTARGETABLE, other | OBJF_UNTARGETABLE_NOW},
        {other, other},
    };
    // One call is one turn: a SET bit becomes the NOW bit, and a second call clears that unless
    // the source was set again. The two latches age independently, so one can run out in the same
    // call in which the other moves on.
    for (const Case& c : cases) EXPECT_EQ(ageTurnLatches(c.before), c.after) << std::hex << c.before;
}
