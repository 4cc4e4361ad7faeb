// Removal, the per-turn and per-step object passes, the unit order step with
// its guard machine, and the call for help, on the spatial fixture.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "move_section_writer.h"
#include "spatial_fixture.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_removal.h"
#include "world/life/object_timers.h"
#include "world/orders/order_dispatch.h"
#include "world/looks/sprite_parts.h"
#include "world/life/unit_step.h"

namespace {

class ObjectPasses : public SpatialFixture {
protected:
    void SetUp() override {
        SpatialFixture::SetUp();
        savedServices_ = passServices;
        savedPhases_ = passPhases;
        passServices = {};
        passPhases = {};
        passServices.stepOrder = [](uint16_t) { return answer_; };
        passServices.fireAt = [](uint16_t u, uint16_t t, int moving) {
            calls_.push_back("fire " + std::to_string(u) + ">" + std::to_string(t) + (moving ? " moving" : ""));
        };
        passServices.leaveOrder = [](uint16_t u, const tOrder& n) {
            calls_.push_back("leave " + std::to_string(u) + " " + std::to_string(n.order));
        };
        passServices.startOrder = [](uint16_t u, const tOrder& n) {
            objectPool[u].order = n;
            calls_.push_back("start " + std::to_string(u) + " " + std::to_string(n.order));
        };
        calls_.clear();
        answer_ = 0;
    }
    void TearDown() override {
        passServices = savedServices_;
        // The phases are battle state that later tests load maps into.
        passPhases = savedPhases_;
        SpatialFixture::TearDown();
    }
    // Every cell word, guard bucket, in-range list and best choice, by name.
    bool anythingNames(uint16_t id) const {
        for (int x = 0; x < kMapSide; ++x)
            for (int y = 0; y < kMapSide; ++y)
                if (grid_->objTer(x, y) == id || grid_->objAer(x, y) == id) return true;
        for (const uint16_t& head : lista_->mapaGuard)
            if (lista_->listContains(head, id)) return true;
        for (uint16_t g = 1; g < kGuardObjects; ++g)
            if (lista_->guardBest[g] == id || lista_->listContains(lista_->listaGuard[g], id)) return true;
        return false;
    }
    uint16_t armed(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = spawn(type, owner, x, y);
        objectPool[id].flags |= OBJF_COMMANDABLE | OBJF_ASSIST | OBJF_GUARD;
        objectPool[id].state = ST_GUARD;
        objectPool[id].order = tOrder{ORDEM_GUARD, uint8_t(x), uint8_t(y), 0, PATH_NONE};
        return id;
    }

    static inline int answer_ = 0;
    static inline std::vector<std::string> calls_;
    tPassServices savedServices_;
    tPassPhases savedPhases_;
};

TEST_F(ObjectPasses, ARemovedUnitOrBuildingIsNamedByNoCellGuardBucketOrList) {
    const uint16_t tower = spawn(T_TOWER, 0, 20, 20);
    const uint16_t tank = spawn(T_TANK, 1, 23, 20);
    const uint16_t watcher = spawn(T_TANK, 0, 26, 20);
    guard(tower);
    guard(tank);
    guard(watcher);
    ASSERT_TRUE(anythingNames(tower));
    ASSERT_EQ(lista_->guardBest[watcher], tank);
    for (uint16_t id : {tank, tower}) {
        removeObject(id);
        EXPECT_FALSE(anythingNames(id)) << id;
        const tObject& o = objectPool[id];
        EXPECT_EQ(o.state, ST_DYING);
        EXPECT_EQ(o.stateTimer, kDyingTimer);
        EXPECT_EQ(o.order.order, ORDEM_DIE);
        EXPECT_TRUE(o.flags & OBJF_OFF_MAP);
        EXPECT_FALSE(o.flags & (OBJF_COMMANDABLE | OBJF_READY | OBJF_ASSIST));
    }
    EXPECT_EQ(lista_->guardBest[watcher], 0);
}

TEST_F(ObjectPasses, ARemovedObjectGivesBackItsMoveTarget) {
    const uint16_t tank = spawn(T_TANK, 0, 10, 10);
    const uint16_t target = spawn(T_TANK, 1, 14, 10);
    objectPool[tank].moveTarget = target;
    objectPool[target].refCont = 1;
    removeObject(tank);
    EXPECT_EQ(uint16_t(objectPool[tank].moveTarget), 0);
    EXPECT_EQ(objectPool[target].refCont, 0);
}

TEST_F(ObjectPasses, ADyingObjectCountsDownOnlyWhileUnreferencedAndIsFreedAtZero) {
    const uint16_t id = spawn(T_TANK, 0, 10, 10);
    removeObject(id);
    objectPool[id].refCont = 1;
    for (int t = 1; t <= 10; ++t) updateObjectTimers(t);
    EXPECT_EQ(objectPool[id].stateTimer, kDyingTimer);
    objectPool[id].refCont = 0;
    for (int t = 11; t < 11 + kDyingTimer - 1; ++t) updateObjectTimers(t);
    ASSERT_TRUE(lists_->isUnit(id));
    EXPECT_EQ(objectPool[id].stateTimer, 1);
    updateObjectTimers(200);
    EXPECT_FALSE(lists_->isLive(id));
}

// A unit keeps the target it picked up while moving until it moves again, and
// a guard at home may never move again: once that target is dying the
// standing unit gives it back, and the dead object is freed after its timer.
TEST_F(ObjectPasses, AStandingUnitGivesBackADyingMoveTargetSoTheDeadIsFreed) {
    const uint16_t id = armed(T_TANK, 0, 30, 30);
    const uint16_t target = spawn(T_TANK, 1, 33, 30);
    objectPool[id].stMoveGuard = ST_GUARD_WAITING;
    objectPool[id].moveTarget = target;
    objectPool[target].addRef();
    answer_ = 1;
    stepUnitOrder(id, false, 0, 0);
    EXPECT_EQ(uint16_t(objectPool[id].moveTarget), target) << "a live target stays held";
    EXPECT_EQ(objectPool[target].refCont, 1);
    removeObject(target);
    stepUnitOrder(id, false, 0, 0);
    EXPECT_EQ(uint16_t(objectPool[id].moveTarget), 0);
    EXPECT_EQ(objectPool[target].refCont, 0);
    for (int t = 1; t <= kDyingTimer; ++t) updateObjectTimers(t);
    EXPECT_FALSE(lists_->isLive(target)) << "the dead object is freed";
}

TEST_F(ObjectPasses, ADyingObjectWhoseTimerIsZeroIsFreedRatherThanWrapping) {
    const uint16_t id = spawn(T_TANK, 0, 10, 10);
    removeObject(id);
    objectPool[id].stateTimer = 0;
    updateObjectTimers(1);
    EXPECT_FALSE(lists_->isLive(id));
}

TEST_F(ObjectPasses, PassengersKilledWithTheirTransportGiveBackTheirOrderReferences) {
    const uint16_t transport = spawn(T_TANK, 0, 10, 10);
    objectPool[transport].setType(32);
    const uint16_t rider = spawn(T_TANK, 0, 12, 12);
    objectPool[transport].set<uint8_t>(OFS_CARRIED_COUNT, 1);
    objectPool[transport].set<uint16_t>(OFS_UNIT_KIND, rider);
    objectPool[rider].refCont = 1;
    removeObject(transport);
    EXPECT_EQ(objectPool[rider].state, ST_DYING);
    EXPECT_EQ(objectPool[rider].refCont, 0);
    EXPECT_EQ(objectPool[transport].get<uint8_t>(OFS_CARRIED_COUNT), 0);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0], "leave " + std::to_string(rider) + " 4");
}

TEST_F(ObjectPasses, PhaseCountersAdvanceOnTheirPeriodsAndSayWhenTheyWrapped) {
    int wraps32 = 0, wraps2 = 0, wraps4 = 0;
    for (int step = 1; step <= 64; ++step) {
        const tPhaseWraps w = advanceStepPhases(passPhases);
        EXPECT_EQ(w.move32, step % 32 == 0) << step;
        EXPECT_EQ(w.bob2, step % 2 == 0) << step;
        EXPECT_EQ(w.anim4, step % 4 == 0) << step;
        wraps32 += w.move32;
        wraps2 += w.bob2;
        wraps4 += w.anim4;
    }
    EXPECT_EQ(passPhases.stepPhase, 0);
    EXPECT_EQ(passPhases.movePhase, wraps32);
    EXPECT_EQ(passPhases.bobPhase, wraps2 & 15);
    EXPECT_EQ(passPhases.animPhase, wraps4 & 15);
    for (int t = 0; t < 5; ++t) updateObjectTimers(t + 1);
    EXPECT_EQ(passPhases.targetPhase, 5 & 3);
}

TEST_F(ObjectPasses, TheUnitOrderStepTurnsEachOrderAnswerIntoItsResult) {
    struct Case {
        int answer;
        uint8_t moveGuard;
        int result;
        uint8_t after;
    };
    const Case cases[] = {
        {0, ST_GUARD_ATACANDO, 1, ST_GUARD_WAITING},  // goal reached: the state's action runs
        {2, ST_GUARD_WAITING, 0, ST_MOVE},             // starts moving, leaves the guard map
        {1, ST_GUARD_BLOCKED, 0, ST_GUARD_WAITING},    // guard in place
        {3, ST_GUARD_WAITING, 1, ST_GUARD_WAITING},    // over: back to guarding, ready
        {7, ST_GUARD_ATACANDO, 0, ST_GUARD_ATACANDO},  // unknown answer: nothing
    };
    for (const Case& c : cases) {
        const uint16_t id = armed(T_TANK, 0, 30, 30);
        guard(id);
        objectPool[id].stMoveGuard = c.moveGuard;
        answer_ = c.answer;
        calls_.clear();
        EXPECT_EQ(stepUnitOrder(id, false, 0, 0), c.result) << c.answer;
        EXPECT_EQ(objectPool[id].stMoveGuard, c.after) << c.answer;
        if (c.answer == 2) {
            EXPECT_FALSE(lista_->isGuard(id));
        }
        if (c.answer == 3) {
            EXPECT_TRUE(objectPool[id].flags & OBJF_READY);
            EXPECT_EQ(calls_, (std::vector<std::string>{"leave " + std::to_string(id) + " 1",
                                                        "start " + std::to_string(id) + " 1"}));
        }
    }
}

TEST_F(ObjectPasses, AFinishedHelpOrderReturnsToTheSavedOrderWithoutGuarding) {
    const uint16_t id = armed(T_TANK, 0, 30, 30);
    const uint16_t enemy = spawn(T_TANK, 1, 33, 30);
    objectPool[enemy].refCont = 1;
    objectPool[id].savedOrder = tOrder{ORDEM_PATROL, 5, 6, 0, PATH_NONE};
    objectPool[id].order = tOrder{ORDEM_HELP, 33, 30, enemy, PATH_NONE};
    answer_ = 3;
    EXPECT_EQ(stepUnitOrder(id, false, 0, 0), 0);
    EXPECT_EQ(objectPool[id].order.order, ORDEM_PATROL);
    EXPECT_EQ(objectPool[enemy].refCont, 0);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(ObjectPasses, AGuardAttacksItsBestTargetFromTheStepAfterItFindsIt) {
    const uint16_t id = armed(T_TANK, 0, 30, 30);
    const uint16_t harvester = spawn(T_HARVESTER, 1, 33, 30);
    guard(id);
    ASSERT_EQ(lista_->guardBest[id], harvester);
    answer_ = 1;
    stepUnitOrder(id, false, 0, 0);
    EXPECT_EQ(objectPool[id].stMoveGuard, ST_GUARD_ATACANDO_INDEFESO);  // it cannot strike back
    EXPECT_TRUE(calls_.empty());
    stepUnitOrder(id, false, 0, 0);
    EXPECT_EQ(calls_, (std::vector<std::string>{"fire " + std::to_string(id) + ">" + std::to_string(harvester)}));
    lista_->guardBest[id] = 0;
    stepUnitOrder(id, false, 0, 0);
    EXPECT_EQ(objectPool[id].stMoveGuard, ST_GUARD_WAITING);
}

// The step pass leaves out the order step of a unit standing guard with
// nothing to do, and answers a unit on its way to a far guard cell itself.
// Each row gives the standing unit one thing to do; the pass
// reaching the order step through a wrapper takes the whole step always, and
// both must end alike.
TEST_F(ObjectPasses, AStandingGuardSkipsOnlyAnOrderStepThatWouldChangeNothing) {
    cRandom random;
    cRandom* const savedRnd = rnd;
    rnd = &random;
    const uint16_t id = armed(T_TANK, 0, 30, 30);
    const uint16_t enemy = spawn(T_TANK, 1, 40, 30);
    // An enemy shot while the unit walked, dying now: the unit standing still
    // gives it back, whether its order step is skipped or not.
    static uint16_t dyingTarget;
    dyingTarget = spawn(T_TANK, 1, 44, 36);
    objectPool[dyingTarget].state = ST_DYING;
    objectPool[id].flags |= OBJF_READY;
    objectPool[id].stMoveGuard = ST_GUARD_WAITING;
    const tObject standing = objectPool[id];
    struct Row {
        const char* name;
        void (*arrange)(tObject& unit);
        bool bestTarget, lookDue, somethingToDo;
    };
    const Row rows[] = {
        {"standing", [](tObject&) {}, false, false, false},
        {"its idle look due", [](tObject&) {}, false, true, true},
        {"a best target", [](tObject&) {}, true, false, true},
        {"a cell to return to", [](tObject& u) { u.xMem = u.xNext, u.yMem = u.yNext; }, false, false, true},
        {"off its order cell", [](tObject& u) { u.order.x = uint8_t(u.xNext + 3); }, false, false, true},
        {"not ready yet", [](tObject& u) { u.flags &= ~OBJF_READY; }, false, false, true},
        {"scattering", [](tObject& u) { u.state = ST_SCATTER; }, false, false, true},
        {"blocked", [](tObject& u) { u.stMoveGuard = ST_GUARD_BLOCKED; }, false, false, true},
        {"holding a dying move target", [](tObject& u) { u.moveTarget = dyingTarget; }, false, false, true},
        {"holding position off its cell",
         [](tObject& u) { u.order = tOrder{ORDEM_HOLD_POS, uint8_t(u.xNext + 2), u.yNext, 0, PATH_NONE}; }, false,
         false, true},
        // Not its own step of the 32: it waits.
        {"blocked on its way", [](tObject& u) { u.stMoveGuard = ST_GUARD_BLOCKED, u.order.y = uint8_t(u.yNext - 4); },
         false, false, false},
        // One cell short of an order cell another unit holds: it has arrived.
        {"a cell short of a taken order cell",
         [](tObject& u) {
             u.order.x = uint8_t(u.xNext - 1);
             cellGrid->set(u.order.x, u.order.y, CELL_RESERV_TER);
         },
         false, false, true},
    };
    for (const Row& row : rows) {
        tObject arranged, after[2];
        int32_t draws[2];
        for (int whole = 0; whole < 2; ++whole) {
            tObject& u = objectPool[id];
            u.rewrite([&] { std::memcpy(static_cast<void*>(&u), &standing, sizeof u); });
            row.arrange(u);
            std::memcpy(static_cast<void*>(&arranged), &u, sizeof u);
            lista_->guardBest[id] = row.bestTarget ? enemy : 0;
            passServices.stepOrder = whole ? +[](uint16_t unit) { return stepOrder(unit); } : stepOrder;
            // The move phase wraps on this step, onto the unit's look phase or the next one.
            passPhases = {};
            passPhases.moveCount = 31;
            passPhases.movePhase = int32_t((id + (row.lookDue ? 15 : 0)) & 15);
            random.setDraws(0);
            updateObjectActions();
            std::memcpy(static_cast<void*>(&after[whole]), &u, sizeof u);
            draws[whole] = random.draws();
        }
        EXPECT_EQ(std::memcmp(&after[0], &after[1], sizeof after[0]), 0) << row.name;
        EXPECT_EQ(draws[0], draws[1]) << row.name;
        const bool changed = draws[1] != 0 || std::memcmp(&after[1], &arranged, sizeof arranged) != 0;
        EXPECT_EQ(changed, row.somethingToDo) << row.name;
    }
    rnd = savedRnd;
}

// A unit whose parts stood still is stepped again as soon as any word of any
// part, or its type, changes: the same record as when every step steps them.
TEST_F(ObjectPasses, PartsSeenRestingStepAgainOnceAPartWordOrTheTypeChanges) {
    // Five parts each; a held frame 0 stays put under the tank's sequence and
    // runs on under the other type's.
    for (uint16_t type : {T_TANK, T_AA}) {
        types_[type].partCount = 5;
        types_[type].animStart[0] = 0;
        types_[type].animSteps[1] = type == T_TANK ? ANIM_HOLD : 2;
    }
    const uint16_t id = armed(T_TANK, 0, 30, 30);
    tObject& unit = objectPool[id];
    unit.flags |= OBJF_READY;
    unit.stMoveGuard = ST_GUARD_WAITING;
    for (tSpritePart& part : unit.parts) part = tSpritePart{uint16_t(POSE_VISIBLE | 3 | 3 << 4), ANIM_HELD, ANIM_NONE};
    const tObject standing = unit;
    struct Row {
        const char* name;
        void (*arrange)(tObject& u);
        bool steps;
    };
    const Row rows[] = {
        {"unchanged", [](tObject&) {}, false},
        {"only drawFlags", [](tObject& u) { u.drawFlags ^= 0x0101; }, false},
        {"part 0 wants another heading", [](tObject& u) { u.parts[0].pose ^= 0x50; }, true},
        {"part 2's level channel runs", [](tObject& u) { u.parts[2].anim2 = 0; }, true},
        {"part 3's frame channel runs", [](tObject& u) { u.parts[3].anim = 0; }, true},
        {"part 4 wants another heading", [](tObject& u) { u.parts[4].pose ^= 0x50; }, true},
        {"part 4's level channel runs", [](tObject& u) { u.parts[4].anim2 = 0; }, true},
        {"another type", [](tObject& u) { u.setType(T_AA); }, true},
    };
    for (const Row& row : rows) {
        tObject arranged, after[2];
        for (int whole = 0; whole < 2; ++whole) {
            unit.rewrite([&] { std::memcpy(static_cast<void*>(&unit), &standing, sizeof unit); });
            passServices.animateObject = whole ? +[](uint16_t u) { stepObjectParts(u); } : stepObjectParts;
            // Seen standing still, then found the same a step later.
            updateObjectActions();
            updateObjectActions();
            row.arrange(unit);
            std::memcpy(static_cast<void*>(&arranged), &unit, sizeof unit);
            updateObjectActions();
            std::memcpy(static_cast<void*>(&after[whole]), &unit, sizeof unit);
        }
        EXPECT_EQ(std::memcmp(&after[0], &after[1], sizeof after[0]), 0) << row.name;
        EXPECT_EQ(std::memcmp(after[0].parts, arranged.parts, sizeof arranged.parts) != 0, row.steps) << row.name;
    }
}

TEST_F(ObjectPasses, ATargetWhoseOwnerHasLostNeverStrikesBack) {
    const uint16_t id = spawn(T_TANK, 0, 30, 30);
    const uint16_t enemy = spawn(T_TANK, 1, 33, 30);
    EXPECT_TRUE(canStrikeBack(enemy, id));
    table_->state(1)->battleStatus = PLSTATUS_LOST;
    EXPECT_FALSE(canStrikeBack(enemy, id));
}

TEST_F(ObjectPasses, CallForHelpAsksFriendsLeftAndAboveButNotRightOrBelowAtTheSightEdge) {
    const int r = 6;  // the fixture's sight
    const uint16_t caller = armed(T_TANK, 0, 30, 30);
    const uint16_t enemy = spawn(T_TANK, 1, 31, 31);
    const uint16_t left = armed(T_TANK, 0, 30 - r, 30), above = armed(T_TANK, 0, 30, 30 - r);
    const uint16_t right = armed(T_TANK, 0, 30 + r, 32), below = armed(T_TANK, 0, 32, 30 + r);
    const uint16_t foe = armed(T_TANK, 1, 28, 28);
    for (uint16_t m : {left, above, right, below}) objectPool[m].chaseRange = 10;
    objectPool[caller].stMoveGuard = ST_GUARD_ATACANDO;  // busy: it does not answer itself
    helpStats = {};
    callForHelp(caller, enemy);
    EXPECT_EQ(helpStats.calls, 1);
    EXPECT_EQ(helpStats.cells, int64_t(2 * r) * (2 * r));
    for (uint16_t m : {left, above}) {
        EXPECT_EQ(objectPool[m].order.order, ORDEM_HELP) << m;
        EXPECT_EQ(uint16_t(objectPool[m].order.obj), enemy);
        EXPECT_EQ(objectPool[m].savedOrder.order, ORDEM_GUARD);
    }
    for (uint16_t m : {right, below, foe}) EXPECT_EQ(objectPool[m].order.order, ORDEM_GUARD) << m;
    EXPECT_EQ(objectPool[enemy].refCont, 2);
    // Asked again while helping: the first saved order and guard cell stay.
    const tOrder saved = objectPool[left].savedOrder;
    callForHelp(caller, enemy);
    EXPECT_EQ(objectPool[left].savedOrder.order, saved.order);
    EXPECT_EQ(objectPool[enemy].refCont, 2);
}

// A helper fighting an enemy that cannot strike back answers the next call:
// the new enemy takes the old one's place, and the old one's reference is
// given back.
TEST_F(ObjectPasses, AHelperTakingANewEnemyGivesBackTheOldOnesReference) {
    const uint16_t caller = armed(T_TANK, 0, 30, 30);
    const uint16_t first = spawn(T_TANK, 1, 31, 31);
    const uint16_t helper = armed(T_TANK, 0, 27, 30);
    objectPool[helper].chaseRange = 10;
    objectPool[caller].stMoveGuard = ST_GUARD_ATACANDO;  // busy: it does not answer itself
    callForHelp(caller, first);
    ASSERT_EQ(objectPool[helper].order.order, ORDEM_HELP);
    ASSERT_EQ(objectPool[first].refCont, 1);
    objectPool[helper].stMoveGuard = ST_GUARD_ATACANDO_INDEFESO;
    const uint16_t second = armed(T_TANK, 1, 31, 29);
    callForHelp(caller, second);
    ASSERT_EQ(uint16_t(objectPool[helper].order.obj), second);
    EXPECT_EQ(objectPool[helper].savedOrder.order, ORDEM_GUARD) << "the first saved order stays";
    EXPECT_EQ(objectPool[first].refCont, 0);
    EXPECT_EQ(objectPool[second].refCont, 1);
}

TEST_F(ObjectPasses, AGuardPositionIsForgottenBackOnItOrBeyondThePursuitCircle) {
    const uint16_t id = armed(T_TANK, 0, 30, 30);
    tObject& u = objectPool[id];
    u.chaseRange = 3;
    u.xMem = 32;
    u.yMem = 30;
    u.order.x = 5;
    resetGuardPosition(id);
    EXPECT_EQ(u.xMem, 32);  // inside the circle: kept
    u.order.x = 30;
    resetGuardPosition(id);
    EXPECT_EQ(u.xMem, 0);  // guarding in place at its own order cell
    u.xMem = 32;
    u.order.x = 5;
    u.xMem = 40;
    resetGuardPosition(id);
    EXPECT_EQ(u.xMem, 0);  // strayed
    u.xMem = 30;
    u.yMem = 30;
    u.order.order = ORDEM_HELP;
    resetGuardPosition(id);
    EXPECT_EQ(u.xMem, 30);  // helping: kept
    u.order.order = ORDEM_GUARD;
    resetGuardPosition(id);
    EXPECT_EQ(u.xMem, 0);  // standing on it
}


TEST_F(ObjectPasses, CallForHelpLeavesOutEachKindOfFriendThatMayNotAnswer) {
    types_[51] = types_[T_TANK];
    const uint16_t caller = armed(T_TANK, 0, 30, 30);
    objectPool[caller].stMoveGuard = ST_GUARD_ATACANDO;
    const uint16_t enemy = spawn(T_TANK, 1, 33, 30);
    struct Case {
        const char* what;
        uint16_t type;
        int x, y;
        void (*setUp)(tObject&);
        bool answers;
    };
    const Case cases[] = {
        {"an idle guard", T_TANK, 27, 27, [](tObject&) {}, true},
        {"an air friend beside the enemy", T_FLYER, 33, 31, [](tObject&) {}, true},
        {"an air friend over the enemy's cell", T_FLYER, 33, 30, [](tObject&) {}, false},
        {"not assisting", T_TANK, 27, 28, [](tObject& m) { m.flags &= ~OBJF_ASSIST; }, false},
        {"not commandable", T_TANK, 27, 29, [](tObject& m) { m.flags &= ~OBJF_COMMANDABLE; }, false},
        {"not guarding", T_TANK, 27, 31, [](tObject& m) { m.flags &= ~OBJF_GUARD; }, false},
        {"fighting", T_TANK, 27, 32, [](tObject& m) { m.stMoveGuard = ST_GUARD_ATACANDO; }, false},
        {"blocked", T_TANK, 28, 27, [](tObject& m) { m.stMoveGuard = ST_GUARD_BLOCKED; }, true},
        {"hit while unable to hit back",
         T_TANK, 28, 33, [](tObject& m) { m.stMoveGuard = ST_GUARD_ATACANDO_INDEFESO, m.flags &= ~OBJF_GUARD; }, true},
        {"escaping", T_TANK, 29, 27, [](tObject& m) { m.state = ST_ESCAPING; }, false},
        {"type 51", 51, 29, 33, [](tObject&) {}, false},
        {"a building", T_TOWER, 25, 25, [](tObject&) {}, false},
    };
    std::vector<uint16_t> ids;
    for (const Case& c : cases) {
        const uint16_t m = armed(c.type, 0, c.x, c.y);
        objectPool[m].chaseRange = 10;
        c.setUp(objectPool[m]);
        ids.push_back(m);
    }
    callForHelp(caller, enemy);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(objectPool[ids[i]].order.order == ORDEM_HELP, cases[i].answers) << cases[i].what;
}


// A call skips its scan only when no object anywhere could answer it: a
// friend of an allied player, or a critter (whose friendship is asked object
// by object), keeps the scan even when it is far away.
TEST_F(ObjectPasses, CallForHelpSkipsItsScanOnlyWhenNoFriendAnywhereCouldAnswer) {
    types_[50] = types_[T_TANK];
    const auto noChange = [](tObject&) {};
    struct Case {
        const char* what;
        uint16_t type;  // 0: no other object
        uint8_t owner;
        int x, y;
        void (*setUp)(tObject&);
        bool scans, answers;
    };
    const Case cases[] = {
        {"nobody else", 0, 0, 0, 0, noChange, false, false},
        {"an idle guard of the enemy", T_TANK, 1, 27, 27, noChange, false, false},
        {"a friend fighting", T_TANK, 0, 27, 27, [](tObject& m) { m.stMoveGuard = ST_GUARD_ATACANDO; }, false, false},
        {"a friend not assisting", T_TANK, 0, 27, 27, [](tObject& m) { m.flags &= ~OBJF_ASSIST; }, false, false},
        {"an idle friend out of sight", T_TANK, 0, 55, 55, noChange, true, false},
        {"an idle guard of an allied player", T_TANK, 2, 27, 27, noChange, true, true},
        {"a friend hit while unable to hit back", T_TANK, 0, 27, 27,
         [](tObject& m) { m.stMoveGuard = ST_GUARD_ATACANDO_INDEFESO, m.flags &= ~OBJF_GUARD; }, true, true},
        {"a wild critter out of sight", 50, kNeutralPlayer, 55, 55, noChange, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t caller = armed(T_TANK, 0, 30, 30);
        objectPool[caller].stMoveGuard = ST_GUARD_ATACANDO;
        const uint16_t enemy = spawn(T_TANK, 1, 33, 30);
        const uint16_t m = c.type ? armed(c.type, c.owner, c.x, c.y) : 0;
        if (m) {
            objectPool[m].chaseRange = 10;
            c.setUp(objectPool[m]);
        }
        helpStats = {};
        callForHelp(caller, enemy);
        EXPECT_EQ(helpStats.skipped, c.scans ? 0 : 1);
        EXPECT_EQ(helpStats.cells > 0, c.scans);
        if (m) {
            EXPECT_EQ(objectPool[m].order.order == ORDEM_HELP, c.answers);
        }
        for (const uint16_t id : {caller, enemy, m}) {
            if (id == 0) continue;
            grid_->setObjTer(objectPool[id].xCel, objectPool[id].yCel, 0);
            resetObjectRecord(objectPool[id]);
            lists_->freeUnit(id);
        }
    }
}

// The square's pre-scan reads two cell words at a time: a lone friend is
// found in either word of a pair, in the last row of an odd-sized square
// (cut by the map's top edge here: rows 1..9), and in either layer, among
// cells whose words hold flags but no object.
TEST_F(ObjectPasses, CallForHelpFindsALoneFriendInEveryRowAndLayerOfItsSquare) {
    for (int y = 1; y <= 9; ++y)
        for (const bool air : {false, true}) {
            SCOPED_TRACE(std::to_string(y) + (air ? " air" : " ground"));
            const uint16_t caller = armed(T_TANK, 0, 30, 4);
            objectPool[caller].stMoveGuard = ST_GUARD_ATACANDO;
            const uint16_t enemy = spawn(T_TANK, 1, 33, 4);
            const uint16_t m = armed(T_TANK, 0, 25, y);
            objectPool[m].chaseRange = 10;
            if (air) {
                grid_->setObjTer(25, y, 0);
                grid_->setObjAer(25, y, m);
            }
            for (int row = 1; row <= 9; ++row) grid_->cells[grid_->index(26, row)] |= CELL_RESERV_TER;
            callForHelp(caller, enemy);
            EXPECT_EQ(objectPool[m].order.order, ORDEM_HELP);
            for (int row = 1; row <= 9; ++row) grid_->cells[grid_->index(26, row)] &= ~CELL_RESERV_TER;
            grid_->setObjTer(25, y, 0);
            grid_->setObjAer(25, y, 0);
            for (const uint16_t id : {caller, enemy, m}) {
                if (id != m) grid_->setObjTer(objectPool[id].xCel, objectPool[id].yCel, 0);
                resetObjectRecord(objectPool[id]);
                lists_->freeUnit(id);
            }
        }
}

// A call passes by squares whose blocks of cells hold no friend that could
// answer; the blocks follow what changes after an earlier call counted them:
// a friend that walks into the square, one standing in it that comes to rest,
// and one on two cells that comes to rest are all asked by the next call.
TEST_F(ObjectPasses, CallForHelpFindsAFriendThatCameIntoItsSquareSinceTheLastCall) {
    struct Case {
        const char* what;
        int x, y;
        uint8_t moveGuard;  // before the change
        void (*change)(cCellGrid&, uint16_t m);
    };
    const Case cases[] = {
        {"walks in", 55, 55, ST_GUARD_WAITING,
         [](cCellGrid& g, uint16_t m) {
             tObject& o = objectPool[m];
             g.setObjTer(o.xCel, o.yCel, 0);
             o.xCel = o.xNext = 27;
             o.yCel = o.yNext = 27;
             g.setObjTer(27, 27, m);
         }},
        {"comes to rest", 27, 27, ST_GUARD_ATACANDO,
         [](cCellGrid&, uint16_t m) { objectPool[m].stMoveGuard = ST_GUARD_WAITING; }},
        {"comes to rest on two cells", 27, 27, ST_GUARD_ATACANDO,
         [](cCellGrid& g, uint16_t m) {
             g.setObjAer(40, 40, m);
             objectPool[m].stMoveGuard = ST_GUARD_WAITING;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t caller = armed(T_TANK, 0, 30, 30);
        objectPool[caller].stMoveGuard = ST_GUARD_ATACANDO;
        const uint16_t enemy = spawn(T_TANK, 1, 33, 30);
        const uint16_t far = armed(T_TANK, 0, 60, 60);  // keeps the caller's census count above zero
        const uint16_t m = armed(T_TANK, 0, c.x, c.y);
        objectPool[m].chaseRange = 10;
        objectPool[m].stMoveGuard = c.moveGuard;
        callForHelp(caller, enemy);
        ASSERT_NE(objectPool[m].order.order, ORDEM_HELP);
        c.change(*grid_, m);
        callForHelp(caller, enemy);
        EXPECT_EQ(objectPool[m].order.order, ORDEM_HELP);
        EXPECT_NE(objectPool[far].order.order, ORDEM_HELP);
        grid_->setObjAer(40, 40, 0);
        for (const uint16_t id : {caller, enemy, far, m}) {
            grid_->setObjTer(objectPool[id].xCel, objectPool[id].yCel, 0);
            resetObjectRecord(objectPool[id]);
            lists_->freeUnit(id);
        }
    }
}

// Critters fall in the census bucket whose friendship is asked object by
// object: a provoked critter's call still reaches a critter in its square.
TEST_F(ObjectPasses, ACrittersCallReachesACritterInItsSquare) {
    types_[50] = types_[T_TANK];
    const uint16_t caller = armed(50, kNeutralPlayer, 30, 30);
    objectPool[caller].stMoveGuard = ST_GUARD_ATACANDO;
    const uint16_t enemy = spawn(T_TANK, 1, 33, 30);
    const uint16_t near = armed(50, kNeutralPlayer, 27, 27), far = armed(50, kNeutralPlayer, 55, 55);
    for (uint16_t id : {caller, near, far}) {
        objectPool[id].set<uint8_t>(OFS_CRITTER_MARK, 1);
        objectPool[id].chaseRange = 10;
    }
    callForHelp(caller, enemy);
    EXPECT_EQ(objectPool[near].order.order, ORDEM_HELP);
    EXPECT_NE(objectPool[far].order.order, ORDEM_HELP);
}

// A gatherer looking for a drop-off searches on the turn its timer is 0, then
// waits sixteen turns before the next search.
TEST_F(ObjectPasses, AGathererSearchesForADropOffEverySeventeenthTurn) {
    auto grid = std::make_unique<cMoveGrid>();
    grid->setTables(generateMoveTables());
    grid->rebuildBlockMasks(kMapSide, kMapSide);
    cMoveGrid* const savedGrid = moveGrid;
    const tMoveGridHooks savedHooks = moveGridHooks;
    moveGrid = grid.get();
    moveGridHooks.totalOfType = [](int, int) { return 1; };
    moveGridHooks.dropOffWeight = [](int) -> uint32_t { return 32; };
    types_[15].kind = TYPEKIND_BUILDING;
    types_[15].ground = 1;
    types_[15].footprint[3][4] = 1;
    const uint16_t h = armed(T_HARVESTER, 0, 10, 10);
    tObject& o = objectPool[h];
    o.state = ST_CALC_RETURN;
    o.order = tOrder{ORDEM_RETURN, 0, 0, 0, PATH_NONE};
    o.stateTimer = 0;
    updateObjectTimers(1);
    EXPECT_EQ(o.stateTimer, 16) << "nothing found";
    const uint16_t depot = spawn(15, 0, 14, 10);
    for (int turn = 2; turn <= 17; ++turn) updateObjectTimers(turn);
    EXPECT_EQ(o.stateTimer, 0);
    EXPECT_EQ(o.state, ST_CALC_RETURN) << "no search while the timer runs";
    updateObjectTimers(18);
    EXPECT_EQ(o.state, ST_INIT_RETURN);
    EXPECT_EQ(uint16_t(o.order.obj), depot);
    EXPECT_EQ(objectPool[depot].refCont, 1);
    moveGrid = savedGrid;
    moveGridHooks = savedHooks;
}

}  // namespace
