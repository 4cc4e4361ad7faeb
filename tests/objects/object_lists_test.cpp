/*
 * Tests the id lists that share one pool of objects among units, effects and free ids. Allocation
 * takes the head of the free list and puts the id at the head of its own list; freeing unlinks it
 * and appends it to the free list's tail. A walk keeps its cursor inside the lists object, already
 * on the next id, so frees and nested walks must keep that cursor on the list. Many tests compare
 * the saved bytes, which hold the links, heads, cursors and counts, to show that a refused call
 * changed nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/byte_codec.h"
#include "objects/object_lists.h"

namespace {

// The visitor runs after nextUnit has moved the cursor on, so it may free the id it is given. Id 0
// is never handed out and ends the walk.
std::vector<uint16_t> walkUnits(cObjectLists& lists,
                                const std::function<void(uint16_t)>& visit = nullptr) {
    std::vector<uint16_t> seen;
    lists.beginUnitWalk();
    for (uint16_t id = lists.nextUnit(); id != 0; id = lists.nextUnit()) {
        seen.push_back(id);
        if (visit) visit(id);
    }
    return seen;
}

// The unit list 9 -> 5 -> 2: ids 1..9 taken, all others given back.
std::unique_ptr<cObjectLists> listNineFiveTwo() {
    // New ids go to the head, so nine allocations give 9 down to 1, and the frees leave 9, 5, 2.
    // The free list then runs 10 to 4095, followed by 1, 3, 4, 6, 7, 8 in the order they were
    // freed.
    auto lists = std::make_unique<cObjectLists>();
    for (int i = 1; i <= 9; ++i) lists->allocUnit();
    for (int id : {1, 3, 4, 6, 7, 8}) lists->freeUnit(id);
    return lists;
}

// Equal bytes mean equal links, heads, cursors and counts, so tests use this to compare whole
// states.
std::vector<uint8_t> saved(const cObjectLists& lists) {
    std::vector<uint8_t> bytes(cObjectLists::kSavedBytes);
    lists.save(bytes.data());
    return bytes;
}

}  // namespace

TEST(ObjectLists, HandsOut4094IdsInOrderThenRefuses) {
    auto lists = std::make_unique<cObjectLists>();
    // The pool has 4096 slots, but 0 means no object and one id must stay on the free list, which
    // leaves 4094.
    for (int expected = 1; expected <= 4094; ++expected) ASSERT_EQ(lists->allocUnit(), expected);
    EXPECT_EQ(lists->allocUnit(), 0);
    EXPECT_EQ(lists->allocFx(), 0);
    EXPECT_EQ(lists->units(), 4094);
    EXPECT_EQ(lists->effects(), 0);
    EXPECT_FALSE(lists->isLive(4095));  // the one id that always stays free
    // Head and tail name the same id: the free list is down to its last entry.
    EXPECT_EQ(lists->topoFree(), 4095);
    EXPECT_EQ(lists->lastFree(), 4095);
}

TEST(ObjectLists, UnitsAndEffectsShareTheIds) {
    auto lists = std::make_unique<cObjectLists>();
    for (int i = 0; i < 4000; ++i) ASSERT_NE(lists->allocFx(), 0);
    int units = 0;
    while (lists->allocUnit() != 0) ++units;
    // 4000 effects and 94 units make up the 4094 ids that can be in use at once.
    EXPECT_EQ(units, 94);
    EXPECT_EQ(lists->effects(), 4000);
    EXPECT_EQ(lists->units(), 94);
    EXPECT_TRUE(lists->isFx(1));
    EXPECT_TRUE(lists->isUnit(4001));
}

TEST(ObjectLists, FreedIdsComeBackOldestFirst) {
    auto lists = std::make_unique<cObjectLists>();
    // Empties the free list down to 4095, so the order of the ids freed next is easy to see.
    while (lists->allocUnit() != 0) {
    }
    ASSERT_TRUE(lists->freeUnit(7));
    ASSERT_TRUE(lists->freeUnit(3));
    // The free list runs 4095 (never used), 7, 3; the last id always stays.
    EXPECT_EQ(lists->allocFx(), 4095);
    EXPECT_EQ(lists->allocUnit(), 7);
    // Id 3 is free but is now the last on the free list, so it is not given out.
    EXPECT_EQ(lists->allocUnit(), 0);
    EXPECT_FALSE(lists->isLive(3));
}

TEST(ObjectLists, NewObjectsGoAtTheHeadOfTheirOwnList) {
    auto lists = std::make_unique<cObjectLists>();
    lists->allocUnit();  // 1
    lists->allocFx();    // 2
    lists->allocUnit();  // 3
    lists->allocFx();    // 4
    lists->allocUnit();  // 5
    // Units and effects were made in turn, yet each walk sees only its own ids, newest first.
    EXPECT_EQ(walkUnits(*lists), (std::vector<uint16_t>{5, 3, 1}));
    std::vector<uint16_t> fx;
    lists->beginFxWalk();
    for (uint16_t id = lists->nextFx(); id != 0; id = lists->nextFx()) fx.push_back(id);
    EXPECT_EQ(fx, (std::vector<uint16_t>{4, 2}));
    EXPECT_EQ(lists->topoAllocUnit(), 5);
    EXPECT_EQ(lists->topoAllocFx(), 4);
}

TEST(ObjectLists, FreeingDuringAWalk) {
    struct Case {
        const char* what;
        uint16_t whenVisiting;
        std::vector<int> toFree;
        std::vector<uint16_t> visited;
        std::vector<uint16_t> left;
    };
    // At 9 the cursor waits at 5. Freeing 9 leaves it there, while freeing 5 must move it on to 2.
    // In the third case both happen, so the walk visits 9 and 2 and only 2 is left. Freeing the
    // tail 2 from 5 moves the cursor to 0 and ends the walk.
    const Case cases[] = {
        {"the visited object", 9, {9}, {9, 5, 2}, {5, 2}},
        {"the next object", 9, {5}, {9, 2}, {9, 2}},
        {"the visited and the next", 9, {9, 5}, {9, 2}, {2}},
        {"the tail from the middle", 5, {2}, {9, 5}, {9, 5}},
        {"the last object", 2, {2}, {9, 5, 2}, {9, 5}},
        {"an object already visited", 5, {9}, {9, 5, 2}, {5, 2}},
    };
    for (const Case& c : cases) {
        auto lists = listNineFiveTwo();
        const auto visited = walkUnits(*lists, [&](uint16_t id) {
            if (id != c.whenVisiting) return;
            for (int f : c.toFree) EXPECT_TRUE(lists->freeUnit(f)) << c.what;
        });
        EXPECT_EQ(visited, c.visited) << c.what;
        // A second walk checks the links themselves, as the first could have ended properly on a
        // broken list.
        EXPECT_EQ(walkUnits(*lists), c.left) << c.what;
        EXPECT_EQ(lists->units(), int(c.left.size())) << c.what;
        // A walk that has run to its end leaves the cursor at 0.
        EXPECT_EQ(lists->unitAtual(), 0) << c.what;
    }
}

TEST(ObjectLists, ObjectCreatedDuringAWalkWaitsForTheNextPass) {
    auto lists = listNineFiveTwo();
    uint16_t created = 0;
    const auto visited = walkUnits(*lists, [&](uint16_t id) {
        // The new unit, id 10, goes in front of 9 while the cursor already waits at 2, so this
        // pass cannot reach it.
        if (id == 5) created = lists->allocUnit();
    });
    ASSERT_NE(created, 0);
    EXPECT_EQ(visited, (std::vector<uint16_t>{9, 5, 2}));
    EXPECT_EQ(walkUnits(*lists).front(), created);
}

TEST(ObjectLists, NestedWalkRestoresTheOuterCursor) {
    auto lists = listNineFiveTwo();
    std::vector<uint16_t> inner;
    const auto outer = walkUnits(*lists, [&](uint16_t id) {
        if (id != 9) return;
        // Starting the nested walk puts the outer cursor, here 5, aside and goes back to the head.
        // The matching end must run before the outer walk goes on, or it would find the inner
        // cursor at 0 and stop.
        ASSERT_TRUE(lists->beginNestedUnitWalk());
        for (uint16_t i = lists->nextUnit(); i != 0; i = lists->nextUnit()) inner.push_back(i);
        lists->endNestedUnitWalk();
    });
    EXPECT_EQ(inner, (std::vector<uint16_t>{9, 5, 2}));
    EXPECT_EQ(outer, (std::vector<uint16_t>{9, 5, 2}));
}

TEST(ObjectLists, NestedWalkThatFreesTheOuterNextLeavesTheOuterWalkOnTheList) {
    auto lists = listNineFiveTwo();
    const auto outer = walkUnits(*lists, [&](uint16_t id) {
        if (id != 9) return;
        ASSERT_TRUE(lists->beginNestedUnitWalk());
        for (uint16_t i = lists->nextUnit(); i != 0; i = lists->nextUnit()) {
            // By now the inner cursor is at 2, but the outer one put aside still names 5. The free
            // has to move that one on to 2 as well.
            if (i == 5) lists->freeUnit(5);
        }
        lists->endNestedUnitWalk();
    });
    // Resuming at the freed 5 would walk on into the free list.
    EXPECT_EQ(outer, (std::vector<uint16_t>{9, 2}));
}

TEST(ObjectLists, NestingTooDeepIsRefused) {
    auto lists = listNineFiveTwo();
    lists->beginUnitWalk();
    lists->nextUnit();  // the outer walk now waits at 5
    // Each begin puts one more cursor aside, until there is no room left.
    for (int i = 0; i < cObjectLists::kMaxNestedWalks; ++i) ASSERT_TRUE(lists->beginNestedUnitWalk());
    EXPECT_FALSE(lists->beginNestedUnitWalk());
    // The refused begin put nothing aside, so it gets no matching end: as many ends as accepted
    // begins bring the outer cursor back to 5.
    for (int i = 0; i < cObjectLists::kMaxNestedWalks; ++i) lists->endNestedUnitWalk();
    EXPECT_EQ(lists->unitAtual(), 5);
    lists->endNestedUnitWalk();  // unbalanced: nothing to restore, nothing changes
    EXPECT_EQ(lists->unitAtual(), 5);
}

TEST(ObjectLists, FreeingAnIdNotOnThatListChangesNothing) {
    auto lists = listNineFiveTwo();
    const uint16_t fx = lists->allocFx();
    const auto before = saved(*lists);
    // The ids are outside the pool, already freed (1), never used (4095) or on the effect list.
    // Each must be refused before a link is touched.
    for (int id : {0, -1, 4096, 70000, 1, 4095, int(fx)}) EXPECT_FALSE(lists->freeUnit(id)) << id;
    for (int id : {0, 9, 5, 2, 4096}) EXPECT_FALSE(lists->freeFx(id)) << id;
    // Also covers what the return values cannot show: links, cursors and counts are as before.
    EXPECT_EQ(saved(*lists), before);
    EXPECT_TRUE(lists->freeFx(fx));
    EXPECT_FALSE(lists->freeFx(fx));  // a second free of the same id
}

TEST(ObjectLists, ResetStartsAfresh) {
    auto lists = listNineFiveTwo();
    lists->allocFx();
    lists->beginUnitWalk();
    lists->nextUnit();
    // The reset comes in mid-walk, so the waiting cursor must be cleared with the lists.
    lists->reset();
    EXPECT_EQ(lists->units(), 0);
    EXPECT_EQ(lists->effects(), 0);
    EXPECT_EQ(lists->unitAtual(), 0);
    EXPECT_EQ(lists->topoAllocUnit(), 0);
    EXPECT_FALSE(lists->isLive(9));
    // Nothing of the earlier use may remain in the state, the order of the free list included.
    EXPECT_EQ(saved(*lists), saved(cObjectLists()));
    EXPECT_EQ(lists->allocUnit(), 1);
}

TEST(ObjectLists, SavedStateLoadsBackAndGoesOnTheSame) {
    auto lists = listNineFiveTwo();
    lists->allocFx();
    // Puts 5 at the tail of the free list, so the saved free list is out of numeric order and must
    // come back in that order.
    lists->freeUnit(5);
    lists->beginUnitWalk();
    lists->nextUnit();  // a cursor mid-walk is part of the state
    const auto bytes = saved(*lists);

    auto loaded = std::make_unique<cObjectLists>();
    ASSERT_TRUE(loaded->load(bytes.data(), bytes.size()));
    EXPECT_EQ(saved(*loaded), bytes);
    EXPECT_EQ(loaded->unitAtual(), lists->unitAtual());
    EXPECT_TRUE(loaded->isUnit(9));
    EXPECT_FALSE(loaded->isLive(5));
    // Both hand out 11 to 30, showing that the free list was loaded as well as the lists in use.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(loaded->allocUnit(), lists->allocUnit());
    EXPECT_TRUE(loaded->freeUnit(9));  // the rebuilt links unlink as the originals
    EXPECT_TRUE(lists->freeUnit(9));
    // After the same calls on both, equal bytes show that the two have not drifted apart.
    EXPECT_EQ(saved(*loaded), saved(*lists));
}

TEST(ObjectLists, SavedLayoutIsTheFieldsInOrder) {
    auto lists = listNineFiveTwo();
    lists->allocFx();   // 10
    lists->beginUnitWalk();
    lists->nextUnit();  // the unit cursor waits at 5
    const auto bytes = saved(*lists);
    // 4096 links of 2 bytes make 8192, six 16-bit fields add 12 and two 32-bit counts add 8.
    ASSERT_EQ(bytes.size(), 8212u);
    auto u16 = [&](size_t at) { return ByteReader(bytes).u16(at); };
    EXPECT_EQ(u16(2 * 9), 5);  // next[9]
    EXPECT_EQ(u16(2 * 4095), 1);  // the never-used ids, then the freed ones oldest first
    // The fields start right after the links, at byte 8192.
    const size_t f = 2 * kObjectPoolSize;
    // topoAllocUnit, topoAllocFx, topoFree, lastFree, unitAtual, fxAtual
    const int fields[] = {9, 10, 11, 8, 5, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(u16(f + 2 * i), fields[i]) << i;
    // numUnits, numFxs as int32
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + f + 12, bytes.end()),
              (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(ObjectLists, InconsistentSavedStateIsRefused) {
    auto source = listNineFiveTwo();
    source->allocFx();  // id 10
    const auto good = saved(*source);
    auto setU16 = [](std::vector<uint8_t>& b, size_t at, uint16_t v) { ByteWriter(b).u16(at, v); };
    // From here the tail of the free list is at +6, the unit cursor at +8, the effect cursor at
    // +10 and the unit count at +12.
    const size_t fieldsAt = 2 * kObjectPoolSize;  // heads, free list, cursors, counts
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each case breaks one value of a good state with units 9, 5, 2, effect 10 and free ids from
    // 11 to 8. Setting the link of 2 to 9 closes a ring, the link of 10 to 2 runs the effects into
    // the units, and the link of 5 to 0 leaves 2 on no list. The count becomes 4 against three
    // units.
    const Case cases[] = {
        {"a cycle in the unit list", [&](auto& b) { setU16(b, 2 * 2, 9); }},
        {"an id on two lists", [&](auto& b) { setU16(b, 2 * 10, 2); }},
        {"a link outside the pool", [&](auto& b) { setU16(b, 2 * 5, 4096); }},
        {"an id on no list", [&](auto& b) { setU16(b, 2 * 5, 0); }},
        {"a unit count that does not match", [&](auto& b) { b[fieldsAt + 12] = 4; }},
        {"the free list's tail misnamed", [&](auto& b) { setU16(b, fieldsAt + 6, 11); }},
        {"a cursor on the other list", [&](auto& b) { setU16(b, fieldsAt + 8, 10); }},
        {"a cursor on a free id", [&](auto& b) { setU16(b, fieldsAt + 10, 11); }},
        {"link 0 not 0", [&](auto& b) { setU16(b, 0, 1); }},
    };
    // The target's units are 5 and 2, unlike the saved state, so a load that stored something
    // before refusing would show.
    auto target = listNineFiveTwo();
    target->freeUnit(9);
    const auto before = saved(*target);
    for (const Case& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        EXPECT_FALSE(target->load(bytes.data(), bytes.size())) << c.what;
        // A load must check everything before it replaces the current lists.
        EXPECT_EQ(saved(*target), before) << c.what;
    }
    // One byte short is refused like no data at all. The same target then takes the good bytes, so
    // the refusals came from the data.
    EXPECT_FALSE(target->load(good.data(), good.size() - 1));
    EXPECT_FALSE(target->load(nullptr, good.size()));
    EXPECT_TRUE(target->load(good.data(), good.size()));
}

TEST(ObjectLists, OutsideIdsAreCheckedAgainstTheLiveObjects) {
    // The lists in use are a global pointer, kept here and put back at the end so that other tests
    // find what they had.
    cObjectLists* const before = objectLists;
    objectLists = nullptr;
    // With no lists in place, no id is valid and a lookup gives null.
    EXPECT_FALSE(isValidObjectId(1));
    EXPECT_EQ(findObject(1), nullptr);

    auto lists = listNineFiveTwo();
    objectLists = lists.get();
    // Besides the ids outside the pool, this takes freed ones (1 and 3) and one never used (4095):
    // being inside the pool is not enough.
    for (int id : {0, -5, 1, 3, 4095, 4096, 65535}) {
        EXPECT_FALSE(isValidObjectId(id)) << id;
        EXPECT_EQ(findObject(id), nullptr) << id;
    }
    EXPECT_TRUE(isValidObjectId(5));
    // An id is the index of its record in the object pool.
    EXPECT_EQ(findObject(5), &objectPool[5]);
    // Must come before the local lists are destroyed at the end of the test, or the global would
    // point at freed memory.
    objectLists = before;
}
