// The computer player's start: levels by player kind, the request pool's free
// chain, the module records, and the unit lists taken from the map's objects.
#include "ai_fixture.h"

namespace {

using IaLifecycleTest = AiFixture;

// Checks what a computer player holds after construction and after startAi() has prepared a
// battle. The start gives levels to the computer slots, links the request records into a free
// chain, resets the module records and builds the unit lists from the objects already on the map.
// Units therefore have to be placed before startAi() is called. In the chains index 0 means the
// end, and a unit entry with lastUp -1 is in no list.
TEST_F(IaLifecycleTest, ConstructionLeavesEveryUnitEntryOutOfTheLists) {
    for (const tIaObjEntry& e : ai().objList) ASSERT_EQ(e.lastUp, -1);
    EXPECT_EQ(ai().curIa, 0);
    EXPECT_EQ(ai().totalReq, 0);
    EXPECT_EQ(ai().reqFreeHead, 0);
}

TEST_F(IaLifecycleTest, OnlyComputerSlotsBelowThePlayerCountGetALevel) {
    startAi({1, 2}, 1);
    const uint8_t want[IA_PLAYERS] = {0, IALEVEL_AGGRESSIVE_EXP, IALEVEL_AGGRESSIVE_EXP, 0, 0, 0, 0, 0};
    for (int p = 0; p < IA_PLAYERS; ++p) EXPECT_EQ(ai().dataIA[p].agLev, want[p]) << "slot " << p;
    EXPECT_EQ(ai().numIa, 2);
    EXPECT_EQ(ai().difficulty, 1);
    EXPECT_EQ(ai().curIa, 7);  // the first tick serves slot 0
}

// Index 0 ends the chain, so record 0 can't be handed out and one record fewer than IA_REQUESTS is
// free.
TEST_F(IaLifecycleTest, InitChainsEveryRequestButRecordZeroOntoTheFreeChain) {
    startAi({1});
    EXPECT_EQ(ai().reqFreeHead, 1);
    EXPECT_EQ(ai().reqList[0].next, 0);
    int32_t chained = 0;
    for (uint16_t r = ai().reqFreeHead; r != 0; r = ai().reqList[r].next) {
        // Stops the test if the chain runs in a circle, where the loop would never meet 0.
        ASSERT_LT(chained, IA_REQUESTS);
        ++chained;
    }
    EXPECT_EQ(chained, IA_REQUESTS - 1);
}

TEST_F(IaLifecycleTest, InitSwitchesOnlyTheScriptModuleOn) {
    ai().dataIA[1].mod[4].st = 11;  // leftovers of an earlier battle
    ai().dataIA[1].mod[4].hist = 2.5f;
    startAi({1});
    for (const tDataIA& d : ai().dataIA)
        for (int k = 0; k < IA_MODULES; ++k) {
            const tIaModule& m = d.mod[k];
            EXPECT_EQ(m.st, k == IAMOD_SCRIPT ? 1 : 0);
            EXPECT_EQ(m.period, 1);
            EXPECT_EQ(m.hist, 0.0f);
            EXPECT_EQ(m.intelMod.tipo, IA_NO_INTEL_WISH);
        }
}

TEST_F(IaLifecycleTest, UnitListsTakeTheOwnersUnitsInReverseListOrderAndMarkHeroes) {
    const uint16_t first = place(0, 1, 10, 10);
    const uint16_t second = place(0, 1, 12, 10);
    const uint16_t hero = place(2, 1, 14, 10);
    // A variant of 3 makes this unit a hero; its make and alloc become -1, where an ordinary
    // unit's make is 0.
    objectPool[hero].variant = 3;
    const uint16_t foreign = place(0, 2, 16, 10);
    // Type 60 gets no entry though player 1 owns it, so numObj is 3: first, second and hero.
    const uint16_t big = place(60, 1, 18, 10);
    // A walk of the object list under way keeps its cursor.
    objectLists->beginUnitWalk();
    objectLists->nextUnit();
    const uint16_t cursor = objectLists->unitAtual();
    setTurn(77);
    startAi({1});
    EXPECT_EQ(objectLists->unitAtual(), cursor);
    const tDataIA& d = ai().dataIA[1];
    // The unit placed first heads its type's list, the second follows, and 0 ends it.
    EXPECT_EQ(d.objType[0], first);
    EXPECT_EQ(ai().objList[first].next, second);
    EXPECT_EQ(ai().objList[second].next, 0);
    EXPECT_EQ(d.objType[2], hero);
    EXPECT_EQ(ai().objList[hero].make, -1);
    EXPECT_EQ(ai().objList[hero].alloc, -1);
    EXPECT_EQ(ai().objList[first].make, 0);
    EXPECT_EQ(ai().objList[first].lastUp, 77);
    EXPECT_EQ(ai().objList[foreign].lastUp, -1);
    EXPECT_EQ(ai().objList[big].lastUp, -1);
    EXPECT_EQ(d.numObj, 3);
}

}  // namespace
