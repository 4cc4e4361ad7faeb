// Order start and the per-turn start of queued orders: the effect of every
// code, the references audited after every start and leave, one order per unit
// and turn, orders queued behind, and turns while the game is paused.
#include <gtest/gtest.h>

#include <utility>

#include "ai/ia.h"
#include "order_fixture.h"
#include "world/life/object_actions.h"

namespace {

// Starts orders on units in two ways and checks the state, flags, money and reference counts they
// leave. The first cases give an order directly, and a table drives one start for each listed
// code; leaving an order is tested by giving the next one or by calling leaveOrder with it. The
// later cases put orders in the queue and call startQueuedOrders once per turn, which starts at
// most one order for the unit. A reference audit runs after many of these steps, because a start
// takes references that the leave has to give back.
class OrderStartTest : public OrderFixture {};

// Used in the state and stored columns of the table. Order codes are unsigned bytes, so -1 cannot
// be mistaken for one.
constexpr int kUnchanged = -1;

// Where a start leaves the unit's order cell. The unit stands guard at (20, 20)
// and the order names the cell (22, 24).
enum tStartCell {
    C_GUARD_CELL,    // the guard order's cell stays: the order is not stored
    C_OWN,           // the unit's own cell
    C_ORDER,         // the order's cell as given
    C_ZERO,          // (0, 0)
    C_HOME,          // the home cell, (0, 0) in this battle
    C_UP2,           // the order's cell two rows up
    C_TARGET,        // the target's cell
    C_TARGET_UP2,    // the target's cell two rows up
    C_TARGET_DOWN2,  // the target's cell two rows down
    C_ANY,           // a cell searched for on the map
};

// What a start leaves on a unit that stood guard: its state, the code and cell
// of its current order (kUnchanged: the guard goes on), and its guard, assist
// and ready flags (the guard left them 0, 0, 1).
struct tStartRow {
    uint8_t code;
    // The type of unit placed for the row; it has to be one that accepts the code, or the start
    // would be refused.
    uint16_t type;
    // This is an index into the targets array of the test that walks the table. There 6 is the
    // building of type 13, 7 the transport of type 8 and 8 the robot transport of type 32. A new
    // target needs a slot in that array.
    int target;  // 0 none, 1 an enemy tank, 2 an own tank, 3 an own robot unit, 4 the market, 5 the recycler
    int state;
    // The code found in the unit's order afterwards, which can differ from the code given: a move
    // is stored as ORDEM_GUARD with the destination as its cell, and ORDEM_SCATTER_AUTO as
    // ORDEM_SCATTER.
    int stored;
    tStartCell cell;
    // Expected as 0 or 1. A row that leaves the guard untouched reads 0, 0, 1, while one that
    // starts a fresh guard reads 1, 1, 1, as the teleport without energy does.
    int guard, assist, ready;
};

// Turns a row's cell kind into coordinates. The target is read only for the three target kinds, so
// rows without one may pass slot 0. A load order on the own tank at (42, 40) expects (42, 38), and
// a transport order on the transport at (56, 40) expects (56, 42).
std::pair<int, int> expectedCell(tStartCell cell, const tObject& target) {
    switch (cell) {
    // Both kinds give the same numbers, because the unit stands on the cell it guards; they differ
    // only in whether the order was stored.
    case C_GUARD_CELL: case C_OWN: return {20, 20};
    case C_ORDER: return {22, 24};
    case C_ZERO: case C_HOME: return {0, 0};
    case C_UP2: return {22, 22};
    case C_TARGET: return {target.xNext, target.yNext};
    case C_TARGET_UP2: return {target.xNext, target.yNext - 2};
    case C_TARGET_DOWN2: return {target.xNext, target.yNext + 2};
    // C_ANY ends up here. The caller skips the comparison for it, so these coordinates are not
    // compared.
    default: return {-1, -1};
    }
}

// One row per code, in the column order of tStartRow. A row with kUnchanged twice and C_GUARD_CELL
// stands for a code that acts at once, or does nothing here, and lets the guard go on. Adding a
// code means adding a row with a unit type that can carry it out.
const tStartRow kStartRows[] = {
    {ORDEM_NONE, T_TANK, 0, ST_NONE, ORDEM_NONE, C_ZERO, 0, 0, 1},
    {ORDEM_GUARD, T_TANK, 0, ST_GUARD, ORDEM_GUARD, C_OWN, 1, 1, 1},
    {ORDEM_MOVE, T_TANK, 0, ST_GUARD, ORDEM_GUARD, C_ORDER, 0, 1, 0},
    {ORDEM_ATTACK, T_TANK, 1, ST_ATTACK, ORDEM_ATTACK, C_TARGET, 0, 0, 0},
    {ORDEM_MOVE_FORM, T_TANK, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_HELP, T_TANK, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_HOLD_POS, T_TANK, 0, ST_GUARD, ORDEM_HOLD_POS, C_OWN, 0, 0, 1},
    {ORDEM_MAKE, 13, 0, ST_MAKING, ORDEM_MAKE, C_ZERO, 0, 0, 1},
    {ORDEM_CANCEL_MAKE, 13, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_BUILD, 0, 0, ST_INIT_BUILD, ORDEM_BUILD, C_ORDER, 0, 0, 0},
    {ORDEM_REPAIR, 0, 6, ST_INIT_REPAIR, ORDEM_REPAIR, C_ORDER, 0, 0, 0},
    {ORDEM_DEMOLISH, 0, 6, ST_INIT_DEMOLISH, ORDEM_DEMOLISH, C_ORDER, 0, 0, 0},
    {ORDEM_EXIT_POINT, 13, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_GATHER, 1, 0, ST_INIT_GATHER, ORDEM_GATHER, C_ORDER, 0, 0, 0},
    {ORDEM_RETURN, 1, 0, ST_CALC_RETURN, ORDEM_RETURN, C_ZERO, 0, 0, 0},
    {ORDEM_RETREAT, T_TANK, 0, ST_RETREAT, ORDEM_RETREAT, C_HOME, 0, 0, 0},
    {ORDEM_ABOMINABLE, T_TANK, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_ESCORT, T_TANK, 2, ST_ESCORT, ORDEM_ESCORT, C_TARGET, 1, 1, 0},
    {ORDEM_PATROL, T_TANK, 0, ST_PATROL, ORDEM_PATROL, C_ORDER, 1, 1, 0},
    {ORDEM_LOAD, 8, 2, ST_LOAD, ORDEM_LOAD, C_TARGET_UP2, 0, 0, 0},
    {ORDEM_TRANSPORT, T_TANK, 7, ST_WAIT_TRANSPORT, ORDEM_TRANSPORT, C_TARGET_DOWN2, 0, 0, 0},
    {ORDEM_UNLOAD, 8, 0, ST_UNLOAD, ORDEM_UNLOAD, C_UP2, 0, 0, 0},
    {ORDEM_SCOUT, T_TANK, 0, ST_SCOUT, ORDEM_SCOUT, C_OWN, 0, 0, 0},
    {ORDEM_SCATTER, T_TANK, 0, ST_SCATTER, ORDEM_SCATTER, C_OWN, 0, 1, 1},
    {ORDEM_HARASS, T_TANK, 0, ST_HARASS_ATTACK, ORDEM_HARASS, C_ORDER, 0, 0, 0},
    {ORDEM_ADV_SETTINGS, T_TANK, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_AIRSTRIKE, 8, 0, ST_AIRSTRIKE, ORDEM_AIRSTRIKE, C_UP2, 0, 0, 0},
    {ORDEM_NITRO, 2, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_SABOTAGE, 2, 1, ST_SABOTAGE, ORDEM_SABOTAGE, C_TARGET, 0, 0, 0},
    {ORDEM_INSTALL_MINE, 0, 0, ST_INSTALL_MINE, ORDEM_INSTALL_MINE, C_ORDER, 0, 0, 0},
    {ORDEM_FAST_REPEAT, T_TANK, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_INVULNERABILITY, 7, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_RESEARCH, 19, 0, ST_RESEARCH, ORDEM_RESEARCH, C_ZERO, 0, 0, 0},
    {ORDEM_STOP_RESEARCH, 19, 0, ST_RESEARCH, ORDEM_STOP_RESEARCH, C_ZERO, 0, 0, 1},
    {ORDEM_STEALTH, T_AA, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_SELL_UNIT, 20, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_BUY_UNIT, 20, 2, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_GOTO_MARKET, T_TANK, 4, ST_GOTO_MARKET, ORDEM_GOTO_MARKET, C_TARGET, 0, 0, 0},
    {ORDEM_DOMINATION, 3, 1, ST_DOMINATION, ORDEM_DOMINATION, C_TARGET, 0, 0, 0},
    {ORDEM_MORPH_VAMPIRE, 50, 0, ST_MORPH_ABOMINABLE, ORDEM_MORPH_VAMPIRE, C_ANY, 0, 0, 0},
    {ORDEM_INCUBATION, 3, 1, ST_INCUBATION, ORDEM_INCUBATION, C_TARGET, 0, 0, 0},
    {ORDEM_SPY_INFO, 21, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_SPY_LOCK_RB, 46, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_SPY_RESEARCH_STEAL, 21, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_CANCEL_ESPIONAGE, 21, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_MAKE_VIRUS, 46, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_CANCEL_VIRUS, 46, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_INCENDIARY, T_FLYER, 1, ST_INCENDIARY, ORDEM_INCENDIARY, C_TARGET, 0, 0, 0},
    {ORDEM_KAMIKAZE, 11, 1, ST_KAMIKAZE, ORDEM_KAMIKAZE, C_TARGET, 0, 0, 0},
    {ORDEM_ICBM, 12, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_NAPALM, T_FLAMER, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_MORPH, 25, 0, ST_MORPH, ORDEM_MORPH, C_ORDER, 0, 0, 0},
    {ORDEM_DEMOLISH_RB, 42, 0, ST_DEMOLISHED, ORDEM_DEMOLISH_RB, C_ZERO, 0, 0, 1},
    {ORDEM_REPAIR_RB, 42, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_LOAD_RB, 32, 3, ST_LOAD_RB, ORDEM_LOAD_RB, C_TARGET_UP2, 0, 0, 0},
    {ORDEM_TRANSPORT_RB, 33, 8, ST_WAIT_TRANSPORT_RB, ORDEM_TRANSPORT_RB, C_TARGET_DOWN2, 0, 0, 0},
    {ORDEM_UNLOAD_RB, 32, 0, ST_UNLOAD_RB, ORDEM_UNLOAD_RB, C_UP2, 0, 0, 0},
    {ORDEM_RECYCLE_UNIT, 45, 3, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_REPAIR_UNIT, 45, 3, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_GOTO_RECYCLE, 33, 5, ST_GOTO_RECYCLE, ORDEM_GOTO_RECYCLE, C_TARGET, 0, 0, 0},
    {ORDEM_GOTO_REPAIR, 33, 5, ST_GOTO_REPAIR, ORDEM_GOTO_REPAIR, C_TARGET, 0, 0, 0},
    {ORDEM_CANCEL_REPAIR_RB, 45, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_CLONE, 36, 2, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_HOLOGRAM, 36, 2, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_CAMOUFLAGE, 26, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_TELEPORT, 32, 0, kUnchanged, kUnchanged, C_OWN, 1, 1, 1},  // no energy: guards
    {ORDEM_SHIELD, 33, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_QUAD_DAMAGE, 28, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_RADIOACTIVE_FOG, 29, 0, ST_RADIOACTIVE_FOG, ORDEM_RADIOACTIVE_FOG, C_ORDER, 0, 0, 0},
    {ORDEM_NOVA, 27, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_ENERGY_STEAL, 27, 6, ST_INIT_STEAL, ORDEM_ENERGY_STEAL, C_TARGET, 0, 0, 0},
    {ORDEM_INCINERATE, 30, 1, ST_INCINERATE, ORDEM_INCINERATE, C_TARGET, 0, 0, 0},
    {ORDEM_AMPLIFY, 34, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_SCATTER_AUTO, T_TANK, 0, ST_SCATTER, ORDEM_SCATTER, C_OWN, 0, 1, 1},
    {ORDEM_INCENDIARY_AUTO, T_FLYER, 1, ST_INCENDIARY, ORDEM_INCENDIARY_AUTO, C_TARGET, 0, 0, 0},
    {ORDEM_DOMINATION_AUTO, 3, 1, ST_DOMINATION, ORDEM_DOMINATION_AUTO, C_TARGET, 0, 0, 0},
    {ORDEM_INCUBATION_AUTO, 3, 1, ST_INCUBATION, ORDEM_INCUBATION_AUTO, C_TARGET, 0, 0, 0},
    {ORDEM_RADIOACTIVE_FOG_AUTO, 29, 0, ST_RADIOACTIVE_FOG, ORDEM_RADIOACTIVE_FOG_AUTO, C_ORDER, 0, 0, 0},
    {ORDEM_INCINERATE_AUTO, 30, 1, ST_INCINERATE, ORDEM_INCINERATE_AUTO, C_TARGET, 0, 0, 0},
    {ORDEM_RELEASE_FLAG, 1, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_AUTO_RESEARCH, 19, 0, kUnchanged, kUnchanged, C_GUARD_CELL, 0, 0, 1},
    {ORDEM_INSTALL_FREEZE, 25, 0, ST_INSTALL_FREEZE, ORDEM_INSTALL_FREEZE, C_ORDER, 0, 0, 0},
};

TEST_F(OrderStartTest, EveryCodeStartsWithItsEffectAndEveryLeaveGivesItsReferencesBack) {
    // Death has its own road through removal; every other code is here.
    const uint16_t enemy = place(T_TANK, 1, 40, 40);
    // The targets are placed once and shared by all rows, well away from the unit at (20, 20) and
    // the ordered cell (22, 24). A reference that one row failed to return would therefore stay on
    // them for the audits that follow.
    const uint16_t own = place(T_TANK, 0, 42, 40);
    const uint16_t robot = place(33, 0, 44, 40);
    const uint16_t market = place(20, 0, 46, 46);
    const uint16_t recycler = place(45, 0, 50, 50);
    const uint16_t building = place(13, 0, 54, 54);
    const uint16_t transport = place(8, 0, 56, 40);
    const uint16_t robotTransport = place(32, 0, 58, 40);
    // The order of this list gives the target column its meaning. Slot 0 is id 0, used by rows
    // that name no target.
    const uint16_t targets[] = {0, enemy, own, robot, market, recycler, building, transport, robotTransport};
    // The missile launch tells the computer players (none in this battle) through the program's hook.
    creationHooks.aiEvent = forwardCreationEvent;
    for (const tStartRow& r : kStartRows) {
        // A new unit for each row, so no flags, counters or orders carry over from the row before.
        const uint16_t u = place(r.type, 0, 20, 20);
        tObject& o = objectPool[u];
        // The state is written by hand instead of through a guard order, which would set the guard
        // and assist flags to 1 and hide whether the row's own start had set them.
        o.state = ST_GUARD;
        // A cancel needs an entry in production to take away; for other codes the list starts
        // empty.
        o.set<uint8_t>(OFS_PROD_COUNT, r.code == ORDEM_CANCEL_MAKE ? 1 : 0);
        tOrder order{r.code, 22, 24, targets[r.target], PATH_NONE};
        // For a research order, obj holds the number of a research and not an object id, so the
        // target from the table is replaced.
        if (r.code == ORDEM_RESEARCH) order.obj = kResearchCount - 1;  // the open research
        give(u, order);
        const char* name = orderName(r.code);
        EXPECT_EQ(o.state, r.state == kUnchanged ? ST_GUARD : r.state) << name;
        EXPECT_EQ(o.order.order, r.stored == kUnchanged ? ORDEM_GUARD : r.stored) << name;
        // The mark for waiting behind other orders belongs to the queue; it must not remain on the
        // code of a running order.
        EXPECT_FALSE(isQueuedBehind(o.order.order)) << name;
        // Where the cell is searched for on the map, the table cannot name it in advance.
        if (r.cell != C_ANY) {
            EXPECT_EQ(std::make_pair(int(o.order.x), int(o.order.y)), expectedCell(r.cell, objectPool[targets[r.target]]))
                << name;
        }
        // The flag test yields a mask value; going through bool makes it 0 or 1, so it can be
        // compared with the table column.
        EXPECT_EQ(int(bool(o.flags & OBJF_GUARD)), r.guard) << name << ": guard";
        EXPECT_EQ(int(bool(o.flags & OBJF_ASSIST)), r.assist) << name << ": assist";
        EXPECT_EQ(int(bool(o.flags & OBJF_READY)), r.ready) << name << ": ready";
        // Checked straight after the start, so that a wrong count is reported under the code that
        // caused it and not at some later row.
        auditReferences(name);
        // A guard order makes the unit leave what the row started, which is when references taken
        // by that start have to go back.
        give(u, tOrder{ORDEM_GUARD, 0, 0, 0, PATH_NONE});
        auditReferences(name);
        // Units a building sent on their way come back to guard as well.
        for (uint16_t t : targets)
            if (t && objectPool[t].state != ST_GUARD && isUnitKind(objectPool[t]))
                give(t, tOrder{ORDEM_GUARD, 0, 0, 0, PATH_NONE});
        // Run again because the targets may have left orders of their own just now, and those can
        // hold references too.
        auditReferences(name);
        // The assertion stops the whole walk when a unit cannot be freed, since the rows after it
        // would run beside a leftover unit.
        ASSERT_TRUE(lists_->freeUnit(u));
    }
}

// An order started on an effect holds nothing; when the effect ends and its id
// comes back as a unit, leaving the order gives that unit nothing back.
TEST_F(OrderStartTest, AnOrderOnAnEffectWhoseIdComesBackAsAUnitGivesItNothingBack) {
    const uint16_t escort = place(T_TANK, 0, 20, 20);
    objectPool[escort].orderRefsKept = 1;  // as object creation leaves it
    const uint16_t fx = lists_->allocFx();
    // The effect gets its position by hand. The current and the next cell are set alike, so it
    // stands still at (24, 20), four cells from the escort.
    objectPool[fx].xCel = objectPool[fx].xNext = 24;
    objectPool[fx].yCel = objectPool[fx].yNext = 20;
    give(escort, tOrder{ORDEM_ESCORT, 0, 0, fx, PATH_NONE});
    ASSERT_EQ(objectPool[escort].state, ST_ESCORT);
    ASSERT_EQ(uint16_t(objectPool[escort].order.obj), fx);
    // The effect ends and its id comes back as a unit: fresh lists hand the
    // ids out again from the first (the escort's among them).
    lists_ = std::make_unique<cObjectLists>();
    // Assigning the new lists destroyed the old ones, so the global pointer must be set again
    // before anything reaches the lists through it.
    objectLists = lists_.get();
    uint16_t reused = 0;
    // Allocates until the effect's id turns up, with fx tries as the limit. If ids rise by one
    // from 1, an effect with id 5 would come back on the fifth try.
    for (int k = 0; k < fx && reused != fx; ++k) reused = lists_->allocUnit();
    ASSERT_EQ(reused, fx) << "the effect's id comes back";
    // The escort's id has to be a live unit in the new lists as well, because it is given another
    // order below.
    ASSERT_TRUE(lists_->isUnit(escort));
    // Starting from one reference makes a wrong release visible: leaving the escort order would
    // take the count from 1 to 0.
    objectPool[reused].refCont = 1;  // held by someone else
    give(escort, tOrder{ORDEM_GUARD, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(objectPool[reused].refCont, 1);
}

// The tank has no weapon for the air layer, so the attack on the flyer keeps only its destination.
// The stored code is ORDEM_GUARD with the flyer's cell, x 15, and no object, which is why the
// flyer's count stays 0.
TEST_F(OrderStartTest, AnAttackOnATargetTheUnitCannotHitBecomesAnAttackMoveWithoutAReference) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t flyer = place(T_FLYER, 1, 15, 12);
    give(tank, tOrder{ORDEM_ATTACK, 0, 0, flyer, PATH_NONE});
    EXPECT_EQ(objectPool[tank].order.order, ORDEM_GUARD);
    EXPECT_EQ(uint16_t(objectPool[tank].order.obj), 0);
    EXPECT_EQ(objectPool[tank].order.x, 15);
    EXPECT_EQ(objectPool[flyer].refCont, 0);
    // The flag stays clear while the unit is on its way, which holds back orders queued behind
    // this one.
    EXPECT_FALSE(objectPool[tank].flags & OBJF_READY);
    // With no object the attack is aimed at a cell. Here that is the tank's own cell, so there is
    // no way to go and the unit is ready at once.
    give(tank, tOrder{ORDEM_ATTACK, 10, 10, 0, PATH_NONE});
    EXPECT_TRUE(objectPool[tank].flags & OBJF_READY) << "an attack-move onto its own cell is done";
}

// The tower at (20, 20) has its entrance at (20, 19), exactly where the tank stands. Its guard
// order must therefore name a cell beside the entrance, or the tank would block it; the flyer
// above the same cell may stay.
TEST_F(OrderStartTest, AGroundUnitGuardingOnAnAlliedEntranceGuardsBesideIt) {
    types_[T_TOWER].footprint[3][3] = 3;  // the entrance north of the anchor (20, 20)
    place(T_TOWER, 0, 20, 20);
    const uint16_t tank = place(T_TANK, 0, 20, 19);
    const uint16_t flyer = place(T_FLYER, 0, 20, 19);
    give(tank, tOrder{ORDEM_GUARD, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(std::make_pair(int(objectPool[tank].order.x), int(objectPool[tank].order.y)), std::make_pair(19, 18))
        << "the last free neighbour, north-west";
    give(flyer, tOrder{ORDEM_GUARD, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(std::make_pair(int(objectPool[flyer].order.x), int(objectPool[flyer].order.y)), std::make_pair(20, 19))
        << "an air unit blocks no entrance";
}

TEST_F(OrderStartTest, StealthSetsItsFadeCountersWhichTheStepRunsDownWithoutTouchingThePanels) {
    types_[T_AA].setU8At(617, 5);  // the cool-down after stealth
    // The first order switches stealth on with x = 1 and the last one switches it off with x = 0.
    // Both set the two reload counters to the cool-down of 5.
    const uint16_t u = place(T_AA, 0, 10, 10);
    tObject& o = objectPool[u];
    // Set to 1 so that a step which counted these bytes down by mistake would leave 0 and be
    // caught.
    o.abilityBytes[1] = o.abilityBytes[2] = 1;  // what the panels show
    give(u, tOrder{ORDEM_STEALTH, 1, 0, 0, PATH_NONE});
    EXPECT_EQ(o.reload[0], 5);
    EXPECT_EQ(o.reload[1], 5);
    // The phases are global, so the copy is put back after the step to keep this test from
    // shifting the timing of others.
    const tPassPhases phases = passPhases;  // the step advances them; later tests count from theirs
    updateObjectActions();
    passPhases = phases;
    EXPECT_EQ(o.reload[0], 4);
    EXPECT_EQ(o.reload[1], 4);
    EXPECT_EQ(o.abilityBytes[1], 1) << "the panels' toggles are no counters";
    EXPECT_EQ(o.abilityBytes[2], 1);
    // The counters stand at 4 by now, so reading 5 again proves that switching off sets them
    // afresh.
    give(u, tOrder{ORDEM_STEALTH, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(o.reload[0], 5) << "switching off sets them again";
}

// Eight orders are given and six fit. Exactly 6 * 250 = 1500 is paid, so the last two are neither
// added nor charged. One cancel then takes an entry away and returns its 250, leaving 1250 spent.
TEST_F(OrderStartTest, MakeAppendsAndPaysEvenAtTheLimitButNeverPastTheSixthPlace) {
    const uint16_t f = place(13, 0, 30, 30);
    types_[4].price = 250;
    const int32_t before = economy_->available(0);
    for (int i = 0; i < 8; ++i) give(f, tOrder{ORDEM_MAKE, 0, 0, T_TANK, PATH_NONE});
    EXPECT_EQ(objectPool[f].get<uint8_t>(OFS_PROD_COUNT), 6);
    EXPECT_EQ(economy_->available(0), before - 6 * 250);
    give(f, tOrder{ORDEM_CANCEL_MAKE, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(objectPool[f].get<uint8_t>(OFS_PROD_COUNT), 5);
    EXPECT_EQ(economy_->available(0), before - 5 * 250);
}

// The site is prepared by hand as if its price had been paid in advance and 100 of it used, with
// one builder at work. The 200 that comes back is the part not yet used.
TEST_F(OrderStartTest, LeavingABuildSiteAsItsLastBuilderRefundsTheUnspentPriceOnce) {
    const uint16_t site = place(13, 0, 30, 30);
    const uint16_t builder = place(0, 0, 28, 30);
    tObject& b = objectPool[site];
    b.flags |= OBJF_PREPAID;
    b.set<int32_t>(OFS_BUILD_PAID, 100);
    b.set<uint8_t>(OFS_BUILDERS, 1);
    tObject& u = objectPool[builder];
    u.state = ST_BUILD;
    u.set<uint16_t>(OFS_WORK_TARGET, site);
    // The builder's work target counts as a reference on the site, so it is taken here; leaving
    // the work gives it back and the count ends at 0.
    b.addRef();
    const int32_t before = economy_->available(0);
    give(builder, tOrder{ORDEM_GUARD, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(economy_->available(0), before + 200);
    // Clearing the flag is what keeps the refund to one time: a later leave no longer finds a
    // prepaid site.
    EXPECT_FALSE(b.flags & OBJF_PREPAID);
    EXPECT_EQ(b.get<uint8_t>(OFS_BUILDERS), 0);
    EXPECT_EQ(b.refCont, 0);
}

// leaveOrder decides by the order that comes next. With ORDEM_DIE the mine's price is kept; with
// ORDEM_GUARD the full 75 comes back, although 5 of the 40 units of work were already done.
TEST_F(OrderStartTest, LeavingAMineForDeathRefundsNothing) {
    const uint16_t layer = place(0, 0, 28, 30);
    types_[0].setU16At(585, 40);   // work to install
    types_[0].setU16At(587, 75);   // the mine's price
    give(layer, tOrder{ORDEM_INSTALL_MINE, 20, 20, 0, PATH_NONE});
    objectPool[layer].set<uint16_t>(OFS_WORK_PROGRESS, 5);
    // Read after the order has started, so anything the start itself charged is outside the
    // comparison.
    const int32_t before = economy_->available(0);
    leaveOrder(layer, tOrder{ORDEM_DIE, 0, 0, 1, PATH_NONE});
    EXPECT_EQ(economy_->available(0), before);
    // The same unit can be used for the second case because leaving for death did not use up the
    // refund.
    leaveOrder(layer, tOrder{ORDEM_GUARD, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(economy_->available(0), before + 75);
}

// An instant order acts beside the current one, so the help order and its reference stay. Holding
// the position replaces it: the saved order returns first and the enemy's count falls from 1 to 0.
TEST_F(OrderStartTest, AnInstantOrderLeavesEvenAHelpOrderRunning) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t enemy = place(T_TANK, 1, 12, 10);
    tObject& o = objectPool[tank];
    o.savedOrder = o.order;
    o.order = {ORDEM_HELP, 12, 10, enemy, PATH_NONE};
    objectPool[enemy].addRef();
    leaveOrder(tank, tOrder{ORDEM_FAST_REPEAT, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(o.order.order, ORDEM_HELP);
    EXPECT_EQ(objectPool[enemy].refCont, 1);
    leaveOrder(tank, tOrder{ORDEM_HOLD_POS, 0, 0, 0, PATH_NONE});
    EXPECT_EQ(o.order.order, ORDEM_GUARD) << "the saved order is back";
    EXPECT_EQ(objectPool[enemy].refCont, 0);
}

// --- the per-turn start ---------------------------------------------------------------------

TEST_F(OrderStartTest, OneQueuedOrderStartsPerUnitAndTurnAndOrdersBehindWaitForReady) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const tOrder hold{uint8_t(ORDEM_HOLD_POS | ORDER_QUEUE_BEHIND), 0, 0, 0, PATH_NONE};
    // Holding a position keeps the unit ready, so each of these can start on the very next turn:
    // the count goes from 3 to 2, 1 and 0.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue_->queueOrder(tank, hold));
    EXPECT_EQ(objectPool[tank].contOrders, 3);
    for (int turn = 1; turn <= 3; ++turn) {
        startQueuedOrders();
        EXPECT_EQ(objectPool[tank].contOrders, 3 - turn) << "turn " << turn;
        EXPECT_EQ(objectPool[tank].order.order, ORDEM_HOLD_POS);
    }
    // A move clears READY: what waits behind it holds back until it is over.
    ASSERT_TRUE(queue_->queueOrder(tank, tOrder{ORDEM_MOVE, 30, 30, 0, PATH_NONE}));
    ASSERT_TRUE(queue_->queueOrder(tank, hold));
    startQueuedOrders();
    // The first call starts the move, and this one finds the unit not ready. The hold order stays
    // queued, so the count remains 1.
    startQueuedOrders();
    EXPECT_EQ(objectPool[tank].contOrders, 1);
    // Stands for the end of the move, without having to drive the tank to (30, 30).
    objectPool[tank].flags |= OBJF_READY;
    startQueuedOrders();
    EXPECT_EQ(objectPool[tank].contOrders, 0);
    EXPECT_EQ(objectPool[tank].order.order, ORDEM_HOLD_POS);
}

// The refused build order uses up the turn: the count drops from 2 to 1 while the guard goes on.
// The scout order behind it starts only with the second call, as the refusal left the unit ready.
TEST_F(OrderStartTest, ARefusedOrderIsDroppedAndTheNextStartsOnTheNextTurn) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    ASSERT_TRUE(queue_->queueOrder(tank, tOrder{ORDEM_BUILD, 20, 20, 13, PATH_NONE}));
    ASSERT_TRUE(queue_->queueOrder(tank, tOrder{uint8_t(ORDEM_SCOUT | ORDER_QUEUE_BEHIND), 0, 0, 0, PATH_NONE}));
    startQueuedOrders();
    EXPECT_EQ(objectPool[tank].contOrders, 1);
    EXPECT_EQ(objectPool[tank].order.order, ORDEM_GUARD);
    startQueuedOrders();
    EXPECT_EQ(objectPool[tank].order.order, ORDEM_SCOUT);
}

// A queued attack holds a reference on its target from the moment it is queued. As long as the
// unit takes no orders, both the entry and the reference must stay, so the enemy's count is 1
// before and after the first call.
TEST_F(OrderStartTest, AUnitThatTakesNoOrdersKeepsItsQueueAndItsReferences) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t enemy = place(T_TANK, 1, 14, 10);
    objectPool[tank].flags &= ~OBJF_COMMANDABLE;
    ASSERT_TRUE(queue_->queueOrder(tank, tOrder{ORDEM_ATTACK, 0, 0, enemy, PATH_NONE}));
    startQueuedOrders();
    EXPECT_EQ(objectPool[tank].contOrders, 1);
    EXPECT_EQ(objectPool[enemy].refCont, 1);
    auditReferences("waiting");
    objectPool[tank].flags |= OBJF_COMMANDABLE;
    startQueuedOrders();
    EXPECT_EQ(objectPool[tank].state, ST_ATTACK);
    EXPECT_EQ(objectPool[enemy].refCont, 1) << "the queue's reference went, the order's came";
    auditReferences("started");
}

TEST_F(OrderStartTest, AnOrderGivenWhilePausedStartsButTheUnitDoesNotMove) {
    // A paused turn runs the start of queued orders and nothing else.
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    ASSERT_TRUE(queue_->queueOrder(tank, tOrder{ORDEM_MOVE, 30, 30, 0, PATH_NONE}));
    // Called alone, without any step of the unit, so the new destination is stored while the
    // current and next cell both stay at x 10.
    startQueuedOrders();
    EXPECT_EQ(objectPool[tank].order.x, 30);
    EXPECT_EQ(objectPool[tank].xCel, 10);
    EXPECT_EQ(objectPool[tank].xNext, 10);
}

// The target is not checked again when the order leaves the queue. The start still gives
// ST_ATTACK, and it is the first step that finds the target dying and answers STEP_DONE; the
// references must add up all the same.
TEST_F(OrderStartTest, AnOrderWhoseTargetDiedWhileItWaitedIsJudgedAgainstTheDyingTarget) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t enemy = place(T_TANK, 1, 14, 10);
    ASSERT_TRUE(queue_->queueOrder(tank, tOrder{ORDEM_ATTACK, 0, 0, enemy, PATH_NONE}));
    objectPool[enemy].state = ST_DYING;
    startQueuedOrders();
    EXPECT_EQ(objectPool[tank].state, ST_ATTACK) << "the attack starts and ends at its first step";
    EXPECT_EQ(stepOrder(tank), STEP_DONE);
    auditReferences("dying target");
}

}  // namespace
