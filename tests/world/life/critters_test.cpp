// Critter spawning, the airstrike approach cell, critter behaviour and the
// incubated critter's morph.
#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "behaviour_fixture.h"
#include "world/life/critters.h"
#include "world/life/object_removal.h"
#include "world/map/battle_map.h"
#include "world/looks/sprite_parts.h"
#include "world/life/unit_behaviours.h"

namespace {

// Runs critters one step at a time on a map and generator that the tests control, and reads the
// results from the object pool, the unit list and the map's count. setArea prepares the spawning
// tests, and critter() places a wandering neutral unit for the behaviour tests. Several tests copy
// the generator before a call and replay its draws, so the number and order of draws are part of
// what is checked. The set-up lends its own map to the global pointer, and TearDown gives the old
// one back before the base class cleans up.
class Critters : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        savedMap_ = battleMap;
        battleMap = &map_;
        savedHooks_ = critterHooks;
        critterHooks.tellLocal = [](int32_t text) { told.push_back(text); };
        types_[50].sight = 4;
        types_[11].maxHp = 200;
    }
    void TearDown() override {
        battleMap = savedMap_;
        critterHooks = savedHooks_;
        BehaviourFixture::TearDown();
    }
    // Places a type 50 unit whose order points at its own cell, so it starts with nowhere to go.
    uint16_t critter(int x, int y, uint16_t hp = 200) {
        const uint16_t c = place(50, kNeutralPlayer, x, y);
        tObject& o = objectPool[c];
        o.hp = hp;
        o.state = ST_CRITTER;
        o.order = {ORDEM_ABOMINABLE, uint8_t(x), uint8_t(y), 0, PATH_NONE};
        // The neutral owner stands for no incubator. A zero would mean player 0.
        o.set<uint8_t>(OFS_INCUBATOR, kNeutralPlayer);
        return c;
    }
    int countOf(uint16_t type, int player) const {
        int n = 0;
        // Id 0 ends the list. Dying units are still linked in it and are left out of the count.
        for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id))
            if (objectPool[id].tipo == type && objectPool[id].player == player && objectPool[id].state != ST_DYING) ++n;
        return n;
    }
    // A chance of 1000000 spawns without fail, since it is compared with a draw below 1000000; 0
    // never does. The running count starts again from zero.
    void setArea(int x, int y, int w, int h, int32_t chance, int32_t maximum) {
        map_.xAbo = x;
        map_.yAbo = y;
        map_.wAbo = w;
        map_.hAbo = h;
        map_.perAbo = chance;
        map_.maxAbo = maximum;
        map_.numAbo = 0;
    }
    cBattleMap map_;
    cBattleMap* savedMap_ = nullptr;
    tCritterHooks savedHooks_;
};

TEST_F(Critters, SpawningDrawsOnceWithChanceZeroAndNotAtAllAtTheMaximum) {
    setArea(10, 10, 5, 5, 0, 3);
    // Draws are counted because other code uses the same generator: one draw more or less would
    // shift all that follow.
    const int32_t before = random_.draws();
    spawnCritter();
    EXPECT_EQ(random_.draws(), before + 1);
    EXPECT_EQ(countOf(50, kNeutralPlayer), 0);
    // At the maximum even a certain chance must not reach the generator, so the draw count stays
    // at the one from the first call.
    map_.numAbo = 3;
    map_.perAbo = 1000000;
    spawnCritter();
    EXPECT_EQ(random_.draws(), before + 1);
    EXPECT_EQ(countOf(50, kNeutralPlayer), 0);
}

TEST_F(Critters, ASpawnDrawsChanceThenXThenYAndStaysInsideTheBorderRing) {
    // The area reaches past the right and bottom edges of the 64 x 64 map.
    setArea(60, 60, 40, 40, 1000000, 5);
    // The copy replays the draws without touching the real generator.
    cRandom expected = random_;
    expected.nextInt(1000000);
    // The two variables are initialised from left to right, so x takes the second draw and y the
    // third. Swapping them would change both values.
    const int x = 60 + expected.nextInt(40), y = 60 + expected.nextInt(40);
    spawnCritter();
    // Equal seeds show that the spawn used these three draws and no more.
    EXPECT_EQ(random_.seed(), expected.seed());
    ASSERT_EQ(countOf(50, kNeutralPlayer), 1);
    const tObject& c = objectPool[objectLists->topoAllocUnit()];
    EXPECT_GE(int(c.xCel), 1);
    EXPECT_LE(int(c.xCel), kMapSide - 2);
    EXPECT_LE(int(c.yCel), kMapSide - 2);
    // Makes sure that this seed tests the limit at all: x can be anything from 60 to 99, and a
    // value below 63 would say nothing about the right edge.
    EXPECT_GE(x, kMapSide - 1);  // the drawn cell was outside the map indeed
    (void)y;
}

// An area whose corner lies near the largest int (a damaged save) gives a
// cell at the far border, not a sum past the int's range.
TEST_F(Critters, AnAreaCornerNearTheLargestIntSpawnsAtTheFarBorder) {
    // The corner is 2147483644, so adding a draw of 4 or more would pass the largest int. The
    // result has to be held at 62 without forming that sum.
    setArea(2147483647 - 3, 2147483647 - 3, 40, 40, 1000000, 5);
    spawnCritter();
    ASSERT_EQ(countOf(50, kNeutralPlayer), 1);
    const tObject& c = objectPool[objectLists->topoAllocUnit()];
    EXPECT_EQ(int(c.xCel), kMapSide - 2);
    EXPECT_EQ(int(c.yCel), kMapSide - 2);
}

// A critter the count never took in (one of the map's own, or one that
// changed hands) leaves the count at zero when it dies, not below it.
TEST_F(Critters, TheCritterCountNeverDropsBelowZero) {
    setArea(10, 10, 5, 5, 0, 3);
    const uint16_t counted = critter(20, 20), uncounted = critter(24, 24);
    // Two critters stand on the map but the count knows of one. The first removal takes it from 1
    // to 0, and the second must leave it there.
    map_.numAbo = 1;
    removeObject(counted);
    EXPECT_EQ(map_.numAbo, 0);
    removeObject(uncounted);
    EXPECT_EQ(map_.numAbo, 0);
}

TEST_F(Critters, TheAirstrikeApproachCellLiesTwoRowsNorthWithinTheMap) {
    struct Case { int row, expected; };
    // The first element names the type so that the compiler can work out the list; the others may
    // then be plain braces. Rows 0 to 2 would give -2 to 0 and are lifted to 1, row 4 gives 2 and
    // row 63 gives 61.
    for (const Case c : {Case{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {kMapSide - 1, kMapSide - 3}}) {
        tOrder o{ORDEM_AIRSTRIKE, 7, uint8_t(c.row), 0, PATH_NONE};
        airstrikeCell(o);
        EXPECT_EQ(int(o.y), c.expected) << "row " << c.row;
        EXPECT_EQ(int(o.x), 7);
    }
    // With a target in the order, the unit's cell (30, 40) replaces the order's own (7, 7) before
    // the two rows are taken off.
    const uint16_t target = place(2, 1, 30, 40);
    tOrder o{ORDEM_AIRSTRIKE, 7, 7, target, PATH_NONE};
    airstrikeCell(o);
    EXPECT_EQ(std::pair(int(o.x), int(o.y)), std::pair(30, 38));
}

TEST_F(Critters, WanderingDecisionsFollowTheSeededSequenceAndStayInsideTheMap) {
    // Starts close to the corner, so that many of the drawn goals would fall outside the border
    // ring if they weren't held back.
    const uint16_t c = critter(2, 2);
    std::vector<int> log;
    for (int k = 0; k < 4000; ++k) {
        tObject& o = objectPool[c];
        // Read before the step, which changes it. A timer of 0 means that this step makes a new
        // decision; the other steps are skipped below.
        const uint8_t timer = o.stateTimer;
        stepCritter(c);
        if (timer != 0) continue;
        ASSERT_TRUE(o.stateTimer == 128 || (o.stateTimer >= 64 && o.stateTimer <= 127)) << int(o.stateTimer);
        ASSERT_GE(int(o.order.x), 1);
        ASSERT_LE(int(o.order.x), kMapSide - 2);
        ASSERT_GE(int(o.order.y), 1);
        ASSERT_LE(int(o.order.y), kMapSide - 2);
        // Grows by three numbers a decision and stops at twelve, which is four decisions. The
        // range checks above go on for the whole run.
        if (log.size() < 12) log.insert(log.end(), {o.stateTimer, o.order.x, o.order.y});
    }
    // Timer, x and y of the first four decisions from cell (2, 2).
    EXPECT_EQ(log, (std::vector<int>{68, 1, 4, 105, 5, 1, 97, 1, 4, 108, 5, 1}));
}

TEST_F(Critters, ACritterFleesOnlyBelowAQuarterOfItsHitPoints) {
    const uint16_t calm = critter(20, 20, 50);     // exactly a quarter of 200
    const uint16_t hurt = critter(30, 30, 49);
    // A running timer keeps both critters from making a wandering decision in this step, so a
    // change of state comes from their hit points.
    objectPool[calm].stateTimer = objectPool[hurt].stateTimer = 5;
    // Set beforehand to show that fleeing clears them; otherwise the check below would pass
    // without proving anything.
    objectPool[hurt].flags |= OBJF_GUARD | OBJF_ASSIST;
    stepCritter(calm);
    stepCritter(hurt);
    EXPECT_EQ(int(objectPool[calm].state), ST_CRITTER);
    EXPECT_EQ(int(objectPool[hurt].state), ST_ESCAPING);
    EXPECT_EQ(int(objectPool[hurt].get<uint8_t>(OFS_CRITTER_MARK)), 1);
    EXPECT_EQ(objectPool[hurt].flags & (OBJF_GUARD | OBJF_ASSIST), 0u);
    // Just over half of 200. The flight ends well above the quarter where it began, and the mark
    // goes with it.
    objectPool[hurt].hp = 101;
    stepCritter(hurt);
    EXPECT_EQ(int(objectPool[hurt].state), ST_CRITTER);
    EXPECT_EQ(int(objectPool[hurt].get<uint8_t>(OFS_CRITTER_MARK)), 0);
}

TEST_F(Critters, TheNearestCritterPrefersAnyAbominableOverCloserCritters) {
    const uint16_t c = critter(20, 20);
    // A critter doesn't find itself, and 0 means that there is no other.
    EXPECT_EQ(nearestCritter(c), 0);
    const uint16_t near50 = critter(21, 20);
    critter(22, 22);
    EXPECT_EQ(nearestCritter(c), near50);
    const uint16_t far51 = place(51, kNeutralPlayer, 23, 21);
    // Two rows away, nearer than the other type 51 at three columns and one row. It also wins over
    // the type 50 right next to the critter, so type comes before distance.
    const uint16_t near51 = place(51, kNeutralPlayer, 20, 22);
    (void)far51;
    EXPECT_EQ(nearestCritter(c), near51);
}

TEST_F(Critters, AnIncubatedCritterOffTheMapWaitsAtZeroUntilItIsBack) {
    const uint16_t c = critter(20, 20);
    tObject& o = objectPool[c];
    o.flags |= OBJF_INCUBATED | OBJF_OFF_MAP;
    // The first step takes the countdown to 0. The second must leave it there, because an unsigned
    // 16-bit value would wrap to 65535 and the wait would start over.
    o.set<uint16_t>(OFS_INCUBATION_COUNTDOWN, 1);
    stepIncubated(c);
    stepIncubated(c);
    EXPECT_EQ(o.get<uint16_t>(OFS_INCUBATION_COUNTDOWN), 0);
    EXPECT_NE(int(o.order.order), ORDEM_MORPH_VAMPIRE);
    // Back on the map, the countdown already stands at 0, so the very next step gives the morph
    // order.
    o.flags &= ~OBJF_OFF_MAP;
    stepIncubated(c);
    EXPECT_EQ(int(o.order.order), ORDEM_MORPH_VAMPIRE);
}

TEST_F(Critters, TheMorphMakesATypeElevenUnitForTheIncubatorTwoRowsUp) {
    const uint16_t c = critter(20, 20);
    objectPool[c].set<uint8_t>(OFS_INCUBATOR, 1);
    objectPool[c].state = ST_MORPH_ABOMINABLE;
    stepMorphAbominable(c);
    EXPECT_EQ(countOf(11, 1), 1);
    // The critter isn't removed by the step itself. It gets the order to die and stays in the pool
    // for now.
    EXPECT_EQ(int(objectPool[c].order.order), ORDEM_DIE);
}

TEST_F(Critters, TheMorphRefusesBadIncubatorsAndFullPopulations) {
    // Player 1 at 150 units of the human side: text for the local player only
    // when it is the incubator; the critter dies either way.
    countLiving(0, 1, 150);
    countLiving(0, 0, 150);
    // With both populations full, a neutral critter makes nothing, and the text appears for
    // incubator 0 alone. A critter that already belongs to its incubator still morphs. Incubators
    // 8 and 200 are no players of this battle, so they make nothing and say nothing.
    struct Case { uint8_t incubator, owner; int made; bool told; };
    for (const Case k : {Case{1, kNeutralPlayer, 0, false}, {0, kNeutralPlayer, 0, true}, {0, 0, 1, false},
                         {8, kNeutralPlayer, 0, false}, {200, kNeutralPlayer, 0, false}}) {
        told.clear();
        // Units made by an earlier case stay on the map, so the difference is what counts.
        // Incubators from 3 up aren't counted.
        const int before = k.incubator < 3 ? countOf(11, k.incubator) : 0;
        const uint16_t c = critter(20, 20);
        objectPool[c].player = k.owner;
        objectPool[c].set<uint8_t>(OFS_INCUBATOR, k.incubator);
        stepMorphAbominable(c);
        if (k.incubator < 3) {
            EXPECT_EQ(countOf(11, k.incubator) - before, k.made) << int(k.incubator);
        }
        EXPECT_EQ(told == std::vector<int32_t>{441}, k.told) << int(k.incubator);
        EXPECT_EQ(int(objectPool[c].order.order), ORDEM_DIE);
        // Frees the unit and clears its cell, because the next case places its critter on the same
        // spot.
        objectLists->freeUnit(c);
        cellGrid->setObjTer(20, 20, 0);
    }
}

TEST_F(Critters, BirthEndsOnTheHoldMarkIntoWanderingOrGuarding) {
    const uint16_t wild = critter(20, 20);
    const uint16_t owned = critter(30, 30);
    objectPool[owned].player = 1;
    for (uint16_t c : {wild, owned}) {
        objectPool[c].state = ST_ABO_BIRTH;
        // Without the hold mark the birth animation is still running, so the state must not
        // change. Adding the mark to the same animation ends the birth.
        objectPool[c].parts[1].anim = 2;
        stepBirth(c);
        EXPECT_EQ(int(objectPool[c].state), ST_ABO_BIRTH);
        objectPool[c].parts[1].anim = 2 | ANIM_HELD;
        stepBirth(c);
    }
    // A neutral critter starts to wander with a timer of 64, while one with an owner stands guard.
    EXPECT_EQ(int(objectPool[wild].state), ST_CRITTER);
    EXPECT_EQ(int(objectPool[wild].order.order), ORDEM_ABOMINABLE);
    EXPECT_EQ(int(objectPool[wild].stateTimer), 64);
    EXPECT_EQ(int(objectPool[owned].state), ST_GUARD);
    EXPECT_EQ(int(objectPool[owned].order.order), ORDEM_GUARD);
}

TEST_F(Critters, ProvocationEndsWhenTheFightIsOverButNotWhileMoving) {
    const uint16_t c = critter(20, 20);
    provokeCritter(c, 1);
    // The fight is over, but a critter that is still moving keeps its mark. The same check clears
    // it once the movement state is 0.
    objectPool[c].stMoveGuard = ST_MOVE;
    checkProvoked(c);
    EXPECT_EQ(int(objectPool[c].get<uint8_t>(OFS_CRITTER_MARK)), 1);
    objectPool[c].stMoveGuard = 0;
    checkProvoked(c);
    EXPECT_EQ(int(objectPool[c].get<uint8_t>(OFS_CRITTER_MARK)), 0);
}


// Each heading with the draws the seeded generator will give: mostly the
// unit turns to the diagonal of its quarter, and once it faces it an idle
// animation plays on part 2 for headings 2 and 14 and on part 1 otherwise.
TEST_F(Critters, AnIdleCritterTurnsToItsQuartersDiagonalThenPlaysOnThePartOfThatHeading) {
    // Parts 1 and 2 both have to exist, since the idle animation may play on either.
    types_[50].partCount = 3;
    int turned = 0, played = 0;
    for (int round = 0; round < 4; ++round)
        for (int h = 0; h < 16; ++h) {
            // The cells lie three apart, from 4 to 49 across and 4 to 13 down, so the 64 critters
            // don't share a cell and stay inside the map.
            const uint16_t c = critter(4 + 3 * h, 4 + 3 * round);
            tObject& o = objectPool[c];
            setPartHeading(o, 0, h);
            cRandom probe = random_;
            // One draw in five leads to a second draw for a free heading. Otherwise the low two
            // bits are replaced by 2, which is the middle of the quarter: heading 7 gives 6, and
            // heading 13 gives 14.
            const int wanted = probe.nextInt(5) == 0 ? probe.nextInt(16) : (h & ~3) | 2;
            critterIdle(c, false);
            SCOPED_TRACE(testing::Message() << "heading " << h << " round " << round);
            if (wanted != h) {
                ++turned;
                // The heading sits in the upper four bits of the pose.
                EXPECT_EQ((o.parts[0].pose >> 4) & 15, wanted);
                continue;
            }
            ++played;
            const int part = h == 2 || h == 14 ? 2 : 1;
            // The probe goes on from where the heading draws left it, so this is the very next
            // draw and picks animation 3, 4 or 5.
            EXPECT_EQ(partAnim(o, part, PART_FRAME_CHANNEL), 3 + probe.nextInt(3));
            // 3 - part is the other one of parts 1 and 2, which must not play the same animation.
            EXPECT_NE(partAnim(o, 3 - part, PART_FRAME_CHANNEL), partAnim(o, part, PART_FRAME_CHANNEL));
        }
    EXPECT_GT(turned, 0);
    // Four diagonals in four rounds make 16 chances to play. The limit of 12 leaves room for those
    // that draw a free heading and turn away.
    EXPECT_GE(played, 12) << "each diagonal faced in every round";
}

}  // namespace
