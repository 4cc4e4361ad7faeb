// The local player's unit groups: storing, recalling, cleaning and the
// double press of a group key.
#include "battle/input/unit_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/object.h"

namespace {

// These tests drive one cUnitGroups object against the global objectPool and check both sides of
// each change: the member list, kind and count inside the group, and the group number shown on the
// pooled object. SetUp gives every id from 1 the same type and no group, and TearDown repeats that
// because the pool outlives the test. A test that needs a mixed group changes types in the pool
// before it calls assign or remove. The double press test uses no objects, only the memory of the
// last key press.
class UnitGroups : public testing::Test {
protected:
    void SetUp() override {
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            objectPool[id].tipo = 3;
            objectPool[id].group = kNoUnitGroup;
        }
    }
    void TearDown() override { SetUp(); }
    // Copies just the first count entries, so whatever lies in the slots behind them can't affect
    // a comparison.
    std::vector<uint16_t> members(int g) const {
        const tKeyGroup& grp = groups_.group(g);
        return std::vector<uint16_t>(grp.objects, grp.objects + grp.count);
    }
    bool assign(std::vector<uint16_t> ids, uint8_t kind, int g) {
        return groups_.assign(ids.data(), int32_t(ids.size()), kind, g);
    }
    cUnitGroups groups_;
};

TEST_F(UnitGroups, AGroupKeepsItsMembersInOrderWithTheirKindAndNumber) {
    ASSERT_TRUE(assign({7, 3, 9}, SELKIND_MIXED, 2));
    EXPECT_EQ(members(2), (std::vector<uint16_t>{7, 3, 9}));
    EXPECT_EQ(groups_.group(2).kind, SELKIND_MIXED);
    for (uint16_t id : {7, 3, 9}) {
        EXPECT_EQ(objectPool[id].group, 2) << id;
        EXPECT_EQ(groups_.groupOf(id), 2) << id;
        EXPECT_TRUE(objectPool[id].flags & 1u) << "drawn again with its number";
    }
    EXPECT_EQ(groups_.groupOf(8), kNoUnitGroup);
}

TEST_F(UnitGroups, AnObjectInTwoGroupsShowsTheOtherWhenTheLastIsStoredAgain) {
    ASSERT_TRUE(assign({5, 6}, SELKIND_SAME_TYPE, 1));
    // Object 6 is now in groups 1 and 4. Storing {10} over group 4 drops 6 and 8: 6 falls back to
    // group 1, which still lists it, while 8 has no other group to show.
    ASSERT_TRUE(assign({6, 8}, SELKIND_SAME_TYPE, 4));
    EXPECT_EQ(objectPool[6].group, 4) << "the group just stored";
    EXPECT_EQ(members(1), (std::vector<uint16_t>{5, 6})) << "kept in both";
    ASSERT_TRUE(assign({10}, SELKIND_SINGLE, 4));
    EXPECT_EQ(objectPool[6].group, 1) << "the first other group that holds it";
    EXPECT_EQ(objectPool[8].group, kNoUnitGroup);
    EXPECT_EQ(members(4), (std::vector<uint16_t>{10}));
}

TEST_F(UnitGroups, RemovalFillsTheGapWithTheLastMemberAndNarrowsTheKind) {
    // Id 2 is the one odd type in group 0, so removing it leaves 1, 3 and 4, which are all of type
    // 3.
    objectPool[2].tipo = 20;
    ASSERT_TRUE(assign({1, 2, 3, 4}, SELKIND_MIXED, 0));
    ASSERT_TRUE(assign({2, 5}, SELKIND_MIXED, 6));
    groups_.remove(2);
    EXPECT_EQ(members(0), (std::vector<uint16_t>{1, 4, 3})) << "the last member fills the slot";
    EXPECT_EQ(groups_.group(0).kind, SELKIND_SAME_TYPE) << "all that is left is of one type";
    EXPECT_EQ(members(6), (std::vector<uint16_t>{5}));
    EXPECT_EQ(groups_.group(6).kind, SELKIND_SINGLE) << "one member left";
    EXPECT_EQ(objectPool[2].group, kNoUnitGroup) << "a unit that lives on shows no group";
    EXPECT_EQ(groups_.groupOf(2), kNoUnitGroup);
    // Taking out the last member leaves a group with count 0.
    groups_.remove(5);
    EXPECT_EQ(groups_.group(6).count, 0);
    groups_.remove(0);  // no object: nothing happens
    groups_.remove(4096);
    EXPECT_EQ(groups_.group(0).count, 3);
}

TEST_F(UnitGroups, AMixedGroupOfSeveralTypesStaysMixed) {
    // Id 4 keeps type 3 from SetUp. After its removal the types are 1, 2 and 2, still two
    // different ones, so the kind must not narrow.
    objectPool[1].tipo = 1, objectPool[2].tipo = 2, objectPool[3].tipo = 2;
    ASSERT_TRUE(assign({1, 2, 3, 4}, SELKIND_MIXED, 3));
    groups_.remove(4);
    EXPECT_EQ(groups_.group(3).kind, SELKIND_MIXED);
}

// The count is one byte: a full selection of 256 keeps its first 255.
TEST_F(UnitGroups, AGroupHoldsAtMost255Objects) {
    std::vector<uint16_t> ids;
    // Ids 100 to 355 are 256 objects. The 255 that fit end at 354, which is also the member that
    // moves into slot 0 once 100 is removed.
    for (uint16_t id = 100; id < 100 + 256; ++id) ids.push_back(id);
    ASSERT_TRUE(assign(ids, SELKIND_SAME_TYPE, 9));
    EXPECT_EQ(groups_.group(9).count, 255);
    EXPECT_EQ(objectPool[354].group, 9);
    EXPECT_EQ(objectPool[355].group, kNoUnitGroup) << "the 256th is left out";
    groups_.remove(100);
    EXPECT_EQ(groups_.group(9).count, 254);
    EXPECT_EQ(groups_.group(9).objects[0], 354);
}

TEST_F(UnitGroups, RefusesIdsOutsideThePoolAndGroupsOutsideTheKeys) {
    ASSERT_TRUE(assign({11, 12}, SELKIND_SAME_TYPE, 5));
    struct Case {
        std::vector<uint16_t> ids;
        int group;
    };
    // In {13, 0} the valid id comes before the bad one, so the whole list must be checked before
    // anything is stored. Otherwise 13 would already be marked, or the old members 11 and 12 lost,
    // when the call fails.
    const Case cases[] = {{{13, 0}, 5}, {{4096, 13}, 5}, {{65535}, 5}, {{13}, 10}, {{13}, -1}};
    for (const Case& c : cases) {
        EXPECT_FALSE(assign(c.ids, SELKIND_SAME_TYPE, c.group)) << c.group;
        EXPECT_EQ(members(5), (std::vector<uint16_t>{11, 12})) << "nothing changed";
        EXPECT_EQ(objectPool[13].group, kNoUnitGroup);
    }
}

TEST_F(UnitGroups, AnIdGivenTwiceIsHeldOnce) {
    ASSERT_TRUE(assign({4, 4, 6}, SELKIND_SAME_TYPE, 0));
    EXPECT_EQ(members(0), (std::vector<uint16_t>{4, 6}));
    groups_.remove(4);
    EXPECT_EQ(groups_.groupOf(4), kNoUnitGroup) << "no copy left behind";
}

TEST_F(UnitGroups, ADoublePressIsTheSameKeyWithin120Ticks) {
    struct Press {
        int32_t key, now;
        bool twice;
    };
    // Each press is measured from the one before it, even if that one was already a double: 1238 -
    // 1119 = 119 counts, 1358 - 1238 = 120 doesn't. Another key in between breaks the pair, so key
    // 3 at 1361 is a first press although it was last hit at 1358. The rows depend on each other
    // and must stay in order.
    const Press presses[] = {{3, 1000, false}, {3, 1119, true}, {3, 1238, true},  {3, 1358, false},
                             {4, 1360, false}, {3, 1361, false}, {3, 1362, true}};
    for (const Press& p : presses)
        EXPECT_EQ(groups_.isDoublePress(p.key, p.now), p.twice) << p.key << " at " << p.now;
}

}  // namespace
