// Mines, freeze fields and barriers: laying on an already mined cell, a
// freeze installer next to a mine, the hazard limit, freeze phases, and a
// barrier that kills once and skips cells past the map edge.
#include "weapons_fixture.h"

#include <vector>

#include "world/combat/ability_handlers.h"
#include "world/combat/effects.h"
#include "world/combat/impact.h"
#include "world/combat/mines_barriers.h"
#include "world/life/object_actions.h"
#include "world/life/object_timers.h"

namespace {

// T_BARRIER is the object that opens and closes, T_BARRIER_FX the effect that shows it while
// closed. SetUp links the two through offset 878 of the barrier's record.
enum : uint16_t { T_LAYER = 0, T_INSTALLER = 25, T_FREEZE = 205, T_BARRIER = 300, T_BARRIER_FX = 200, T_CRITTER = 50 };

// Adds an economy, a finished freeze research and three makers of test objects to the weapons
// battle. The makers put objects straight into the state a step function expects, so each test can
// call that step by hand and look at the result after a known number of turns.
class MinesBarriersTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        economy_ = std::make_unique<cEconomy>();
        // The game code reaches the economy through this global pointer, so it has to be set
        // before the credits below and before any install step.
        economy = economy_.get();
        for (int p = 0; p < 3; ++p) economy_->credit(p, 1000, CRED_NONE);
        // Tests replace switchSet with their own answer. The copy lets TearDown put the old hooks
        // back, so that no later test sees a switch of this one.
        savedTimerHooks_ = timerHooks;
        for (uint16_t id : {uint16_t(T_LAYER), uint16_t(T_INSTALLER), uint16_t(T_CRITTER)}) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_UNIT;
            t.ground = 1;
            t.maxHp = 100;
            // A mine costs 50 and takes two turns: the first step pays and the second lays it. The
            // value 9 becomes the mine's damage.
            t.setU16At(613, 50);  // cost
            t.setU16At(615, 2);   // turns
            t.setU16At(617, 9);   // mine value
            noAiming(t);
        }
        for (uint16_t fx : {uint16_t(T_MINE), uint16_t(T_FREEZE), uint16_t(T_BARRIER_FX)}) {
            types_[fx].kind = TYPEKIND_OTHER;
            types_[fx].fxSound = 0xFFFF;
            types_[fx].fxDuration = 1;
        }
        types_[T_BARRIER].kind = TYPEKIND_OTHER;
        types_[T_BARRIER].setU16At(878, T_BARRIER_FX);
        // Research 107 carries the freeze strength. Its 12 is the number a caught walker shows in
        // its freeze field below.
        useResearch({{107, 12}});
        complete(107);
    }
    void TearDown() override {
        timerHooks = savedTimerHooks_;
        WeaponsFixture::TearDown();
    }
    // Makes a worker that has already arrived: its order names the cell it stands on, there is no
    // path, and the move guard is waiting. The install steps can then run without any movement
    // first.
    uint16_t worker(uint16_t type, int x, int y, uint8_t state) {
        const uint16_t id = unit(type, 0, x, y);
        objectPool[id].state = state;
        objectPool[id].order = {ORDEM_INSTALL_MINE, uint8_t(x), uint8_t(y), 0, PATH_NONE};
        objectPool[id].stMoveGuard = ST_GUARD_WAITING;
        return id;
    }
    // Creates a mine or freeze field directly, without a worker, payment or install time. An
    // answer of 0 means that no effect could be made.
    uint16_t hazard(uint16_t type, int x, int y, uint8_t player) {
        tFxSpawn s;
        s.type = type;
        s.x = uint8_t(x);
        s.y = uint8_t(y);
        s.player = player;
        return createFx(s);
    }
    // Sets up a barrier by hand, owned by the neutral player and in the state stepBarrier works
    // on. The kind selects which cells around (x, y) it closes; these tests see cells closed for
    // kinds 0 and 2.
    uint16_t barrier(int x, int y, uint8_t kind) {
        const uint16_t id = lists_->allocUnit();
        tObject& o = objectPool[id];
        o.setType(T_BARRIER);
        o.player = kNeutralPlayer;
        o.state = ST_DD_INFRA;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        o.set<uint8_t>(OFS_DD_KIND, kind);
        return id;
    }

    // Owns the economy that the global pointer names while a test runs.
    std::unique_ptr<cEconomy> economy_;
    tTimerHooks savedTimerHooks_;
};

TEST_F(MinesBarriersTest, AMineLayerOnAMinedCellSpendsNothingAndLaysNothing) {
    const uint16_t layer = worker(T_LAYER, 10, 10, ST_INSTALL_MINE);
    // The mark alone makes the cell count as mined; there is no mine object behind it. The step
    // has to notice this before it pays, or credits would go into a mine that cannot be laid.
    cellGrid->set(10, 10, CELL_HAS_MINE);
    stepInstallMine(layer);
    EXPECT_EQ(economy->available(0), 1000);
    EXPECT_EQ(objectPool[layer].get<uint16_t>(OFS_INSTALL_PROGRESS), 0);

    cellGrid->clearBits(10, 10, CELL_HAS_MINE);
    // With the mark gone the same worker starts afresh: this step takes the 50 credits, leaving
    // 950, and the next one lays the mine. Cell (10, 10) belongs to sector (1, 1), since 10 / 8 =
    // 1.
    stepInstallMine(layer);
    EXPECT_EQ(economy->available(0), 950);
    stepInstallMine(layer);
    EXPECT_EQ(countEffects(T_MINE), 1);
    EXPECT_EQ(objectPool[layer].get<uint16_t>(OFS_MINES_LAID), 1);
    EXPECT_EQ(+players->state(0)->mines, 1);
    EXPECT_EQ(+players->state(0)->minesPerSector[1][1], 1);
}

TEST_F(MinesBarriersTest, AnInstallTimeOfZeroStillLaysAMineEachTurn) {
    // With zero turns the progress has nothing to wait for, so paying and laying fall into a
    // single step instead of the usual two.
    types_[T_LAYER].setU16At(615, 0);
    const uint16_t layer = worker(T_LAYER, 12, 10, ST_INSTALL_MINE);
    stepInstallMine(layer);
    EXPECT_EQ(countEffects(T_MINE), 1) << "the mine is paid and laid";
}

// The mine keeps the layer's value as its damage and its cell as the struck
// cell, so the enemy that steps on it is hurt by that value; a friendly
// walker is not.
TEST_F(MinesBarriersTest, ALaidMineHurtsTheEnemyThatStepsOnItByTheLayersValue) {
    const auto savedImpact = passServices.impact;
    // The mine strikes through this service. The real impactEffect is connected here so that the
    // blow reaches the hit points, and the saved one is put back at the end.
    passServices.impact = impactEffect;
    const uint16_t layer = worker(T_LAYER, 14, 12, ST_INSTALL_MINE);
    stepInstallMine(layer);
    stepInstallMine(layer);
    ASSERT_EQ(countEffects(T_MINE), 1);
    uint16_t mine = 0;
    // The install step does not hand back the mine's id, so the pool is searched. Exactly one mine
    // exists at this point, which makes the first match the right one.
    for (uint16_t id = 1; id < kObjectPoolSize && !mine; ++id)
        if (lists_->isFx(id) && objectPool[id].tipo == T_MINE) mine = id;
    objectPool[layer].order = {ORDEM_MOVE, 14, 11, 0, PATH_NONE};
    // The layer still stands on its mine. The cell is emptied before the unit is freed; otherwise
    // the cell would go on naming a freed id and the next walker could not be told from it.
    cellGrid->setObjTer(14, 12, 0);
    lists_->freeUnit(layer);

    const uint16_t friendly = unit(T_TARGET, 0, 14, 12);
    stepMine(mine);
    EXPECT_TRUE(lists_->isFx(mine)) << "the owner's own unit walks over it";
    cellGrid->setObjTer(14, 12, 0);
    lists_->freeUnit(friendly);

    // Same cell and same mine as for the friendly walker, but owner 1. The mine goes off: it
    // leaves the effect list, its cell mark is cleared, and the walker drops from 200 to 191.
    const uint16_t enemy = unit(T_TARGET, 1, 14, 12);
    stepMine(mine);
    EXPECT_FALSE(lists_->isFx(mine));
    EXPECT_EQ(+objectPool[enemy].hp, 200 - 9) << "the layer's mine value (9) is the damage";
    EXPECT_FALSE(cellGrid->has(14, 12, CELL_HAS_MINE));
    passServices.impact = savedImpact;
}

// Record byte 368 names the blast of a mine that goes off on an empty cell,
// 370 the blast of one that goes off under somebody, friend or foe.
TEST_F(MinesBarriersTest, AMineSetOffUnderAnyOccupantMakesTheOccupiedBlast) {
    enum : uint16_t { T_EMPTY_BLAST = 65, T_OCCUPIED_BLAST = 139 };
    for (uint16_t fx : {uint16_t(T_EMPTY_BLAST), uint16_t(T_OCCUPIED_BLAST)}) {
        types_[fx].kind = TYPEKIND_OTHER;
        types_[fx].fxSound = 0xFFFF;
    }
    // Follow-up 0 is the blast for an empty cell, follow-up 1 the one for an occupied cell.
    types_[T_MINE].fxFollowUp[0] = T_EMPTY_BLAST;
    types_[T_MINE].fxFollowUp[1] = T_OCCUPIED_BLAST;
    const struct {
        const char* what;
        int occupant;  // -1 none, else its owner
        uint16_t blast;
    } cases[] = {{"an empty cell", -1, T_EMPTY_BLAST}, {"under an ally", 0, T_OCCUPIED_BLAST}, {"under an enemy", 1, T_OCCUPIED_BLAST}};
    int x = 20;
    for (const auto& c : cases) {
        const uint16_t mine = hazard(T_MINE, x, 20, 0);
        if (c.occupant >= 0) unit(T_TARGET, uint8_t(c.occupant), x, 20);
        // The mark sets the mine off whoever stands there. That is why the ally's case ends in a
        // blast as well, although an ally walking over an unmarked mine does not trigger it.
        cellGrid->set(x, 20, CELL_EXPLODE_MINE);
        // Blasts of earlier cases are still alive, so the checks compare the growth in each count
        // and not the count itself.
        const int empty = countEffects(T_EMPTY_BLAST), occupied = countEffects(T_OCCUPIED_BLAST);
        stepMine(mine);
        EXPECT_EQ(countEffects(T_EMPTY_BLAST) - empty, c.blast == T_EMPTY_BLAST ? 1 : 0) << c.what;
        EXPECT_EQ(countEffects(T_OCCUPIED_BLAST) - occupied, c.blast == T_OCCUPIED_BLAST ? 1 : 0) << c.what;
        x += 4;
    }
}

TEST_F(MinesBarriersTest, AFreezeInstallerNextToAMineSetsItOffAndWaits) {
    const uint16_t installer = worker(T_INSTALLER, 20, 20, ST_INSTALL_FREEZE_END);
    // The step waits for this animation to finish before it lays anything. Without this line the
    // test could pass merely because the installer was still busy.
    objectPool[installer].parts[1].anim = ANIM_NONE;  // its animation has ended
    // The mine lies in the cell to the right, not under the installer. The step marks that cell,
    // lays no field and keeps its state, so it can try again on a later turn.
    hazard(T_MINE, 21, 20, 1);
    stepInstallFreezeAnim(installer);
    EXPECT_TRUE(cellGrid->has(21, 20, CELL_EXPLODE_MINE));
    EXPECT_EQ(countEffects(T_FREEZE), 0);
    EXPECT_EQ(objectPool[installer].state, ST_INSTALL_FREEZE_END) << "the installer stays";
}

TEST_F(MinesBarriersTest, WithNinetyEightHazardsTheInstallerLaysOnlyTwoFields) {
    // Mines and freeze fields share one counter for each player, and 100 is the limit. From 98
    // there is room for two more, so the limit has to be checked for each field and not once for
    // the whole group.
    players->state(0)->mines = 98;
    const uint16_t installer = worker(T_INSTALLER, 30, 30, ST_INSTALL_FREEZE_END);
    objectPool[installer].parts[1].anim = ANIM_NONE;
    stepInstallFreezeAnim(installer);
    EXPECT_EQ(countEffects(T_FREEZE), 2);
    EXPECT_EQ(+players->state(0)->mines, 100);
}

// A walker is caught while its move phase is 0 or 1. Catching uses up the field, so the field's
// absence and the freeze of 12 go together; in phase 2 the walker goes free and the field remains.
TEST_F(MinesBarriersTest, AFreezeFieldCatchesAWalkerOnlyInMovementPhasesZeroAndOne) {
    struct Case {
        uint8_t phase;
        bool caught;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        const uint16_t field = hazard(T_FREEZE, 40, 40, 0);
        ASSERT_NE(field, 0);
        const uint16_t walker = unit(T_GUNNER, 1, 40, 40);
        objectPool[walker].stMoveGuard = ST_MOVE;
        objectPool[walker].set<uint8_t>(OFS_MOVE_PHASE, c.phase);
        stepFreezeField(field);
        EXPECT_EQ(+objectPool[walker].freeze, c.caught ? 12 : 0) << "phase " << int(c.phase);
        EXPECT_NE(lists_->isFx(field), c.caught) << "phase " << int(c.phase) << ": a field that caught is gone";
        // Each case reuses cell (40, 40). The field, the mine mark, the walker and the cell's
        // occupant all have to go, or the next case would start on an occupied or mined cell.
        if (lists_->isFx(field)) removeEffect(field);
        cellGrid->clearBits(40, 40, CELL_HAS_MINE);
        lists_->freeUnit(walker);
        cellGrid->setObjTer(40, 40, 0);
    }
}

// A field sees with the radius research gives it; once it goes off and its
// reveal ring fades, every count is back where it was, whether the radius was
// small, past the shapes or the whole map.
TEST_F(MinesBarriersTest, AFreezeFieldThatGoesOffTakesAwayExactlyTheSightItAdded) {
    // Viewing the whole map once and taking it back leaves the cells explored with nobody looking.
    // An unexplored cell would not return to its earlier value after being seen.
    lista_->setVisionShareCount(0, 1);
    lista_->addSight(0, 0, kWholeMapRadius, kFullDisc);  // every cell explored, so counts can go back
    lista_->removeSight(0, 0, kWholeMapRadius, kFullDisc);
    for (const int radius : {3, 20, 255}) {
        useResearch({{107, 12}, {29, radius}});
        const std::vector<int> before = sightCounts();
        const uint16_t field = hazard(T_FREEZE, 40, 40, 0);
        ASSERT_NE(field, 0);
        // Picks a cell in row 40 that the field should just see: radius 3 gives column 37, radius
        // 20 is cut to 15 and gives 25, and 255 covers the whole map, so column 10 will do. The
        // list of counts is indexed by column first, then row.
        const int edge = 40 - (radius == 255 ? 30 : std::min(radius, 15));
        EXPECT_EQ(lista_->sightAt(edge, 40), before[edge * kMapSide + 40] + 1) << radius;
        cellGrid->set(40, 40, CELL_EXPLODE_MINE);
        stepFreezeField(field);
        ASSERT_FALSE(lists_->isFx(field)) << radius;
        // The field leaves an effect of type 84 that goes on seeing for a while, so the counts
        // settle after it has ended. The bound of 5000 steps turns a ring that does not end into a
        // failed check instead of an endless loop.
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            for (int step = 0; step < 5000 && lists_->isFx(id) && objectPool[id].tipo == 84; ++step) stepReveal(id);
        EXPECT_EQ(sightCounts(), before) << "radius " << radius;
    }
}

TEST_F(MinesBarriersTest, AClosedBarrierKillsItsOccupantOnceAndBlocksItsCells) {
    const uint16_t b = barrier(20, 20, 0);
    // For a barrier of kind 0, (21, 19) lies at offset (1, -1), one of the cells it closes. (23,
    // 16), checked below, is another, at offset (3, -4).
    const uint16_t victim = unit(T_GUNNER, 1, 21, 19);
    stepBarrier(b);
    EXPECT_NE(objectPool[b].get<uint16_t>(OFS_DD_FX), 0);
    EXPECT_TRUE(cellGrid->has(23, 16, CELL_RESERV_TER));
    EXPECT_EQ(objectPool[victim].state, ST_DYING);
    // Read after the first step, so it already contains this death. The barrier is still closed on
    // the second step and meets the same dying unit, which must not be counted or killed again.
    const uint16_t deaths = players->statistic(STAT_DEATH, T_GUNNER, 1);
    stepBarrier(b);
    EXPECT_EQ(players->statistic(STAT_DEATH, T_GUNNER, 1), deaths) << "a dying occupant is not killed again";
    EXPECT_EQ(countEffects(T_BARRIER_FX), 1);

    // The switch opens it: effect gone, cells free.
    objectPool[b].set<uint8_t>(OFS_DD_TRIGGERED, 1);
    // The barrier carries the number of the switch it listens to. The hook answers yes for 255
    // alone, so another number passed by the step would leave the barrier closed.
    objectPool[b].set<uint8_t>(OFS_DD_SWITCH, 255);
    timerHooks.switchSet = [](int32_t n) { return n == 255; };
    stepBarrier(b);
    EXPECT_EQ(objectPool[b].get<uint16_t>(OFS_DD_FX), 0);
    EXPECT_FALSE(cellGrid->has(23, 16, CELL_RESERV_TER));
}

// With every id in use the barrier closes without its look; the switch must
// still open its cells, and the look comes once an id is free.
TEST_F(MinesBarriersTest, ABarrierClosedWithoutItsEffectStillOpens) {
    const uint16_t b = barrier(20, 20, 0);
    std::vector<uint16_t> filler;
    // Takes ids until allocUnit answers 0. The barrier got its own id first, so the effect is the
    // one thing left without a slot.
    for (uint16_t id = lists_->allocUnit(); id != 0; id = lists_->allocUnit()) filler.push_back(id);
    stepBarrier(b);
    EXPECT_TRUE(cellGrid->has(23, 16, CELL_RESERV_TER));
    EXPECT_EQ(countEffects(T_BARRIER_FX), 0);
    objectPool[b].set<uint8_t>(OFS_DD_TRIGGERED, 1);
    objectPool[b].set<uint8_t>(OFS_DD_SWITCH, 7);
    // The lambda can use this variable without a capture because it is static. The test flips it
    // to close and reopen the barrier, and leaves it true at the end so that a repeated run starts
    // the same way.
    static bool open = true;
    timerHooks.switchSet = [](int32_t n) { return open && n == 7; };
    stepBarrier(b);
    // OFS_DD_FX is 0 while the barrier is closed here. Whether there are cells to free therefore
    // cannot be judged from the effect id.
    EXPECT_FALSE(cellGrid->has(23, 16, CELL_RESERV_TER)) << "the switch opened it";
    EXPECT_FALSE(cellGrid->has(21, 19, CELL_RESERV_TER));
    EXPECT_EQ(objectPool[b].get<uint16_t>(OFS_DD_FX), 0);
    // Closed again after an id came free: now it shows.
    lists_->freeUnit(filler.back());
    open = false;
    stepBarrier(b);
    EXPECT_EQ(countEffects(T_BARRIER_FX), 1);
    EXPECT_TRUE(cellGrid->has(23, 16, CELL_RESERV_TER));
    open = true;
    // Stops one short of the end, because the last id was freed above to make room for the effect.
    for (size_t k = 0; k + 1 < filler.size(); ++k) lists_->freeUnit(filler[k]);
}

// An unknown kind must stop before it picks a cell list, and 255 would reach far past one. For
// valid kinds each cell is tested by itself: of the barrier at column 62, the cell (63, 1) is
// still closed although others fall off the map.
TEST_F(MinesBarriersTest, BarrierKindsOutOfRangeDoNothingAndCellsPastTheEdgeAreSkipped) {
    for (uint8_t kind : {1, 3, 4, 255}) {
        const uint16_t b = barrier(20, 30, kind);
        stepBarrier(b);
        EXPECT_EQ(objectPool[b].get<uint16_t>(OFS_DD_FX), 0) << int(kind);
    }
    const uint16_t edge = barrier(kMapSide - 2, 2, 0);  // cells reach x 64..65 and y -2
    stepBarrier(edge);
    EXPECT_TRUE(cellGrid->has(kMapSide - 1, 1, CELL_RESERV_TER));
    const uint16_t left = barrier(1, 1, 2);
    stepBarrier(left);
    EXPECT_TRUE(cellGrid->has(0, 0, CELL_RESERV_TER));
}


// A sector is 8 x 8 cells, so (17, 42) and (23, 40) both give (2, 5), while column 24 starts
// sector 3. Column and row differ in each case, so swapped indices would put the mines in other
// sectors.
TEST_F(MinesBarriersTest, AMineCountsInTheSectorOfItsColumnThenRow) {
    struct Case {
        int x, y;
        int sx, sy;
    };
    for (const Case c : {Case{17, 42, 2, 5}, Case{23, 40, 2, 5}, Case{24, 47, 3, 5}, Case{47, 8, 5, 1}}) {
        const uint16_t layer = worker(T_LAYER, c.x, c.y, ST_INSTALL_MINE);
        stepInstallMine(layer);
        stepInstallMine(layer);
        ASSERT_EQ(objectPool[layer].get<uint16_t>(OFS_MINES_LAID), 1) << c.x << "," << c.y;
    }
    const tPlayerState& s = *players->state(0);
    EXPECT_EQ(int32_t(s.mines), 4);
    // Goes through all 64 sectors, so a mine counted in a second sector shows up as well as one
    // that is absent from its own.
    for (int sx = 0; sx < 8; ++sx)
        for (int sy = 0; sy < 8; ++sy) {
            const int expected = sx == 2 && sy == 5 ? 2 : (sx == 3 && sy == 5) || (sx == 5 && sy == 1) ? 1 : 0;
            EXPECT_EQ(+s.minesPerSector[sx][sy], expected) << sx << "," << sy;
        }
}

}  // namespace
