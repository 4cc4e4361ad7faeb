// The movement state machine: heading, turning, claiming, sliding through
// cells by the tables, changing cells, waiting, stopping and giving way.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "move_sandbox.h"
#include "move_section_writer.h"
#include "objects/object.h"
#include "objects/order.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"

namespace {

// One game step of a unit as the rest of the game drives it: the sprite code
// turns it one facing toward the wanted one, then the movement step runs.
int tick(MoveSandbox& box, uint16_t id) {
    tObject& o = objectPool[id];
    const int f = moveunit::facing(o), w = moveunit::wantedFacing(o);
    if (f != w) {
        // (w - f + 16) & 15 is the clockwise distance in sixteenths of a circle. Below 8 the unit
        // turns clockwise, otherwise back: from 1 to 15 the distance is 14, so it goes 1, 0, 15.
        const int way = ((w - f + 16) & 15) < 8 ? 1 : -1;
        // Just the heading bits are replaced, since the same pose word carries others such as
        // POSE_FROZEN. The mask by 15 wraps -1 to 15 and 16 to 0.
        o.parts[0].pose = uint16_t((o.parts[0].pose & ~POSE_HEADING) | ((f + way) & 15));
    }
    return box.grid().step(id);
}

void face(uint16_t id, int facing) { moveunit::setFacing(objectPool[id], facing); }

bool holds(MoveSandbox& box, int x, int y) { return box.cells().reserved(LAYER_GROUND, x, y); }

}  // namespace

TEST(MoveStepTest, StraightAndDiagonalMovesRunEveryStateAndEndAtTheCellCentre) {
    struct Case { int tx, ty, facing; };
    // Facings count sixteenths, two for each of the eight headings: east is heading 2 and facing
    // 4, south-east heading 3 and facing 6.
    for (const Case c : {Case{12, 10, 4}, Case{12, 12, 6}}) {
        MoveSandbox box;
        box.place(1, SANDBOX_GROUND, 10, 10);
        face(1, c.facing);
        box.order(1, c.tx, c.ty);
        std::set<int> states;
        int result = STEP_ON_WAY;
        // The limit of 200 steps turns a unit that never arrives into a failed check instead of a
        // test that hangs. The state is recorded before each step, so states passed through on the
        // way are caught too.
        for (int i = 0; i < 200 && (result == STEP_ON_WAY || result == STEP_ENTERED); ++i) {
            states.insert(moveunit::state(objectPool[1]));
            box.stepOrderAnswer = 2;
            result = tick(box, 1);
        }
        const tObject& o = objectPool[1];
        EXPECT_EQ(result, STEP_NO_HEADING) << "standing on the order cell, nothing more to head for";
        EXPECT_EQ(states, (std::set<int>{MOVE_IDLE, MOVE_TURN, MOVE_WAIT_CELL, MOVE_LEAVE, MOVE_CROSS, MOVE_ARRIVE,
                                         MOVE_ARRIVE_STOP}));
        // At rest the next cell equals the current one, meaning that no further cell is claimed.
        EXPECT_EQ(std::make_tuple(int(o.xCel), int(o.yCel), int(o.xNext), int(o.yNext)),
                  std::make_tuple(c.tx, c.ty, c.tx, c.ty));
        EXPECT_EQ(o.xPix, c.tx * kCellPixelsX) << "two cells of 48 pixels";
        EXPECT_EQ(o.yPix, c.ty * kCellPixelsY) << "and of 24";
        EXPECT_EQ(box.cells().objTer(c.tx, c.ty), 1);
        EXPECT_EQ(box.cells().objTer(10, 10), 0);
        EXPECT_TRUE(holds(box, c.tx, c.ty));
        EXPECT_FALSE(holds(box, 11, c.ty == 10 ? 10 : 11)) << "the cell passed through is let go";
        EXPECT_FALSE(holds(box, 10, 10));
    }
}

TEST(MoveStepTest, AUnitFacingAwayTurnsBeforeItClaimsACell) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    face(1, 0);
    box.order(1, 14, 10);
    // step is called directly, not through tick, so the wanted facing is set but nothing turns the
    // unit toward it.
    EXPECT_EQ(box.grid().step(1), STEP_ON_WAY);
    EXPECT_EQ(moveunit::wantedFacing(objectPool[1]), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.grid().step(1), STEP_ON_WAY) << "the sprite code has not turned it";
        EXPECT_EQ(moveunit::state(objectPool[1]), MOVE_TURN);
    }
    // A cell is claimed after the turn is done. Claiming earlier would keep others out of it while
    // the unit is still turning on the spot.
    EXPECT_FALSE(holds(box, 11, 10));
    for (int i = 0; i < 4; ++i) tick(box, 1);
    EXPECT_EQ(moveunit::state(objectPool[1]), MOVE_WAIT_CELL) << "facing 4 reached on the fourth turn";
    EXPECT_TRUE(holds(box, 11, 10));
    EXPECT_EQ(objectPool[1].xNext, 11);
}

TEST(MoveStepTest, TheSecondUnitHeadingIntoAClaimedCellGoesAroundIt) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    box.place(2, SANDBOX_GROUND, 12, 10);
    face(1, 4);
    face(2, 12);
    box.order(1, 11, 10);
    box.order(2, 11, 10);
    // Unit 1 goes first in each round, so its claim on (11, 10) is in place when unit 2 looks at
    // the same cell.
    for (int i = 0; i < 3; ++i) {
        tick(box, 1);
        tick(box, 2);
    }
    const tObject& b = objectPool[2];
    EXPECT_EQ(objectPool[1].xNext, 11);
    EXPECT_TRUE(holds(box, 11, 10));
    EXPECT_FALSE(b.xNext == 11 && b.yNext == 10) << "the cell test saw the claim";
}

TEST(MoveStepTest, AUnitWaitsUntilTheOccupantOfItsClaimedCellHasCrossedOut) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    box.place(2, SANDBOX_GROUND, 11, 10);
    face(1, 4);
    face(2, 4);
    box.order(2, 15, 10);
    tick(box, 2);
    tick(box, 2);  // claims (12, 10), lets go of (11, 10)
    ASSERT_EQ(objectPool[2].xNext, 12);
    box.order(1, 14, 10);
    tick(box, 1);
    tick(box, 1);  // claims (11, 10) behind it
    ASSERT_EQ(objectPool[1].xNext, 11);
    int waited = 0;
    // Claim and occupancy are separate: unit 2 gave up its reservation of (11, 10) when it claimed
    // (12, 10), but the object grid names it there until it crosses the edge. Unit 1 may hold the
    // claim and still has to stand.
    while (box.cells().objTer(11, 10) == 2 && waited < 100) {
        EXPECT_EQ(tick(box, 1), STEP_ON_WAY);
        EXPECT_TRUE(objectPool[1].parts[0].pose & POSE_FROZEN) << "waiting bit";
        tick(box, 2);
        ++waited;
    }
    // More than 5 steps shows that unit 1 really waited, fewer than 100 that the wait ended by
    // itself and not at the loop's limit.
    EXPECT_GT(waited, 5);
    EXPECT_LT(waited, 100);
    tick(box, 1);
    EXPECT_FALSE(objectPool[1].parts[0].pose & POSE_FROZEN);
    EXPECT_EQ(moveunit::state(objectPool[1]), MOVE_LEAVE);
}

TEST(MoveStepTest, AnOrderThatStopsAtACellEdgeStillArrivesAtTheCentre) {
    for (bool queued : {false, true}) {
        MoveSandbox box;
        box.place(1, SANDBOX_GROUND, 10, 10);
        face(1, 4);
        box.order(1, 20, 10);
        while (moveunit::state(objectPool[1]) != MOVE_CROSS) tick(box, 1);
        // The answer changes just before the unit crosses, so the order ends at the edge of (11,
        // 10). The unit has entered the cell by then and must slide on to its centre, where the
        // result tells a halt from a waiting order.
        box.stepOrderAnswer = 0;
        box.orderWaitsAnswer = queued;
        EXPECT_EQ(tick(box, 1), STEP_ENTERED);
        EXPECT_EQ(objectPool[1].xCel, 11);
        int result = STEP_ON_WAY;
        for (int i = 0; i < 50 && result == STEP_ON_WAY; ++i) result = tick(box, 1);
        EXPECT_EQ(result, queued ? STEP_ORDER_WAITS : STEP_HALTED);
        EXPECT_EQ(objectPool[1].xPix, 11 * kCellPixelsX);
        EXPECT_FALSE(objectPool[1].flags & OBJF_STOP_AT_CENTRE);
    }
}

TEST(MoveStepTest, CrossingACellMovesSightGuardListsOccupancyAndTheSurvey) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 15, 10, 2);
    face(1, 4);
    box.order(1, 16, 10);
    // Placing the unit and giving the order may log calls of their own; from here on the list
    // holds what the move causes.
    box.calls.clear();
    while (moveunit::state(objectPool[1]) != MOVE_CROSS) tick(box, 1);
    tick(box, 1);
    // The order matters as well as the content: the old cell is given up before the new one is
    // taken, for sight and for the guard lists alike.
    EXPECT_EQ(box.calls, (std::vector<std::string>{"unsee 15,10 r5 d2", "see 16,10 r5 d2", "leave 1 15,10",
                                                   "enter 1 16,10", "survey 2,1 p2"}));
    EXPECT_TRUE(box.cells().has(16, 10, CELL_GROUND_ANCHOR));
    EXPECT_FALSE(box.cells().has(15, 10, CELL_GROUND_ANCHOR));

    // A neutral unit with no vision shares still has to move between the guard lists, but the
    // sight and survey calls drop out.
    box.visionShares = 0;
    objectPool[1].player = kNeutralPlayer;
    box.calls.clear();
    box.order(1, 18, 10);
    while (moveunit::state(objectPool[1]) != MOVE_CROSS) tick(box, 1);
    tick(box, 1);
    EXPECT_EQ(box.calls, (std::vector<std::string>{"leave 1 16,10", "enter 1 17,10"}));
}

TEST(MoveStepTest, AMineStopsTheUnitInTheCellItEntered) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    face(1, 4);
    box.cells().set(11, 10, CELL_HAS_MINE);
    box.order(1, 20, 10);
    while (moveunit::state(objectPool[1]) != MOVE_CROSS) tick(box, 1);
    tick(box, 1);
    EXPECT_EQ(moveunit::state(objectPool[1]), MOVE_ARRIVE_STOP);
    EXPECT_EQ(objectPool[1].xCel, 11);
    // The next cell is still 11 although the order leads to column 20, so no claim on (12, 10) was
    // left behind.
    EXPECT_EQ(objectPool[1].xNext, 11);
}

TEST(MoveStepTest, TurnsWithoutATableStopAtTheCentreFirst) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    face(1, 4);
    box.order(1, 12, 10);
    while (moveunit::state(objectPool[1]) != MOVE_CROSS) tick(box, 1);
    // The unit comes in heading east, 2, and now wants west, 6. That is a turn of four headings,
    // while tables exist for turns of at most two, so it has to stop and turn on the spot.
    objectPool[1].order.x = 8;  // straight back: no table for a U-turn
    tick(box, 1);
    EXPECT_EQ(moveunit::state(objectPool[1]), MOVE_ARRIVE_STOP);
}

TEST(MoveStepTest, AGuardWhoseCellCannotBeEnteredTakesItsOwnCell) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    // The walls close the order cell (11, 10) itself and its neighbours to the north, east and
    // south.
    for (auto [x, y] : {std::pair{11, 10}, {11, 9}, {12, 10}, {11, 11}}) box.wall(x, y);
    objectPool[1].order = {ORDEM_GUARD, 11, 10, 0, 0};
    box.grid().detachUnit(1);
    EXPECT_EQ(box.grid().chooseHeading(1), -1);
    // With no heading to be had, -1, the order is rewritten to the guard's own cell (10, 10), so
    // it no longer points at a cell that cannot be entered.
    EXPECT_EQ(objectPool[1].order.x, 10);
    EXPECT_EQ(objectPool[1].order.y, 10);
}

TEST(MoveStepTest, ASpentBudgetPostponesTheSearchOfAStandingUnit) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    // The wall in column 13, rows 5 to 15, stands across the straight way to (20, 10), so the unit
    // needs a path search and not just a free neighbour.
    for (int y = 5; y < 16; ++y) box.wall(13, y);
    face(1, 4);
    box.order(1, 20, 10);
    box.grid().expansions = kExpansionBudget + 1;
    EXPECT_EQ(box.grid().step(1), STEP_POSTPONED);
    // A postponed step must not add to the count, or waiting units would drive the debt up by
    // themselves.
    EXPECT_EQ(box.grid().expansions, kExpansionBudget + 1);
    box.grid().payExpansionDebt();
    // With the debt paid the same step goes through and searches, which shows in the raised count
    // and in the stored path goals.
    EXPECT_EQ(box.grid().step(1), STEP_ON_WAY);
    EXPECT_GT(box.grid().expansions, 1);
    EXPECT_GT(box.grid().goalsInUse(), 0) << "path goals every nine cells";
}

TEST(MoveStepTest, TwoUnitsClaimingEachOthersCellsDoNotWaitForEver) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    box.place(2, SANDBOX_GROUND, 11, 10);
    cMoveGrid& g = box.grid();
    // Both stand at their centres, each holding the other's cell: 1 in
    // (10, 10) claimed (11, 10), 2 in (11, 10) claimed (10, 10).
    for (uint16_t id : {1, 2}) {
        // Both units are detached before either claims; otherwise each would find the other's cell
        // still held by its owner.
        g.detachUnit(id);
        tObject& o = objectPool[id];
        const int h = id == 1 ? 2 : 6;
        face(id, 2 * h);
        g.claimNextCell(id, h);
        g.setMoveTable(id, h, h);
        // Half of the table's length is the cell's centre: the first half slides in from the edge,
        // the second out to the next edge. A unit in MOVE_WAIT_CELL stands exactly there.
        moveunit::setProgress(o, uint16_t(g.tables().speed(moveunit::slot(o), moveunit::level(o)).length / 2));
        moveunit::setState(o, MOVE_WAIT_CELL);
    }
    std::vector<int> first, second;
    for (int i = 0; i < 3; ++i) {
        first.push_back(tick(box, 1));
        second.push_back(tick(box, 2));
    }
    // Index 0 is the first round, in which unit 2 drops its claim. Unit 1 had its turn earlier in
    // that round, so it can react in the second at the soonest, hence first[1].
    EXPECT_EQ(second[0], STEP_NO_HEADING) << "the higher id gives way";
    EXPECT_EQ(first[1], STEP_NO_HEADING) << "then the other sees a unit that stays";
    for (uint16_t id : {1, 2}) {
        const tObject& o = objectPool[id];
        EXPECT_EQ(std::make_pair(o.xNext, o.yNext), std::make_pair(o.xCel, o.yCel)) << id;
        EXPECT_TRUE(holds(box, o.xCel, o.yCel)) << "each holds its own cell again";
        EXPECT_FALSE(o.parts[0].pose & POSE_FROZEN);
    }
}

TEST(MoveStepTest, CrossingACellPicksTheTargetToFireAtOnTheMove) {
    MoveSandbox box;
    box.place(1, SANDBOX_GROUND, 10, 10);
    box.place(7, SANDBOX_GROUND, 30, 30, 1);
    box.place(8, SANDBOX_GROUND, 31, 30, 1);
    // The search offers 7 each time, while the range test accepts 8 alone, so the target shows
    // which of the two ways chose it.
    moveGridHooks.searchTargetAround = [](uint16_t, int, int) -> uint16_t { return 7; };
    moveGridHooks.inRangeRing = [](uint16_t target, int, int, int, int) { return target == 8; };
    face(1, 4);
    box.order(1, 20, 10);
    // Runs until the unit is about to change cells and then one step more, the one in which the
    // target is picked.
    auto cross = [&] {
        while (moveunit::state(objectPool[1]) != MOVE_CROSS) tick(box, 1);
        tick(box, 1);
    };
    cross();
    EXPECT_EQ(objectPool[1].moveTarget, 7);
    // refCont counts the units that hold an object as their target. Each change of target must
    // lower the old count and raise the new one, and dropping the target must lower it too.
    EXPECT_EQ(objectPool[7].refCont, 1);
    objectPool[1].state = ST_ATTACK;
    objectPool[1].order.obj = 8;
    cross();
    EXPECT_EQ(objectPool[1].moveTarget, 8) << "the order's target while it is in reach";
    EXPECT_EQ(objectPool[7].refCont, 0) << "the previous one is let go";
    EXPECT_EQ(objectPool[8].refCont, 1);
    objectPool[1].state = ST_SCOUT;
    cross();
    EXPECT_EQ(objectPool[1].moveTarget, 0) << "scouts do not fire on the move";
    EXPECT_EQ(objectPool[8].refCont, 0);
    // The id must be refused before it is used as an index into the object pool or its count is
    // raised.
    moveGridHooks.searchTargetAround = [](uint16_t, int, int) -> uint16_t { return 5000; };
    objectPool[1].state = 0;
    cross();
    EXPECT_EQ(objectPool[1].moveTarget, 0) << "an id outside the pool is no target";
}
