// The auxiliary defence module: the garrison mix and its fallback types, the
// garrison's requests behind the economy gate, the posts of the units let
// go, and the module's own pass over its requests and block rests.
#include "ia_defence_world.h"

namespace {

// Each test follows the same path: it writes the inputs straight into the AI block, the sector
// table or the research tree, calls one step of the module or its whole pass, then reads the
// outcome from the module's request list, the recorded orders and the state behind aux(). The
// module is started in SetUp, after the sectors are cleared, so no test inherits a block with fire
// in it.
class IaDefenceAux : public IaDefenceWorld {
protected:
    void SetUp() override {
        IaDefenceWorld::SetUp();
        clearSectors();
        startModule(IAMOD_DEF_AUX);
    }
    // The enemies' strength as the reconnaissance module left it.
    void strength(int32_t p, int32_t hT, int32_t hA, int32_t dT, int32_t dA) {
        // The figures go directly into the stored reconnaissance result, so no reconnaissance pass
        // has to run first. A second call for the same player replaces the first, which lets the
        // loops below reuse one rival.
        tIaReconData& r = block().recon;
        r.hpTer[p] = hT;
        r.hpAer[p] = hA;
        r.damTer[p] = dT;
        r.damAer[p] = dA;
    }
    struct Mix {
        int32_t types[3];
        int32_t wanted[3];
    };
    Mix mix() {
        // Zeroed before the call, so a slot that the mix leaves empty reads as type 0, wanted 0.
        Mix m{};
        ai().auxTroopMix(m.types, m.wanted);
        return m;
    }
    void oneBase(int x, int y) {
        tPlayerState& s = *table_->state(kAi);
        // Base 0 is a decoy one cell further east. For a builder at (40, 20) it is 19 away and the
        // real base 20, so choosing by distance alone would take the decoy and shift the expected
        // target cell by one.
        s.numBases = 2;
        s.baseList[0].numConstr = 0;  // an empty base is never a destination
        s.baseList[0].xMed = uint8_t(x + 1);
        s.baseList[0].yMed = uint8_t(y);
        s.baseList[1].numConstr = 3;
        s.baseList[1].xMed = uint8_t(x);
        s.baseList[1].yMed = uint8_t(y);
    }
    std::vector<tIaStep> auxMoves() {
        std::vector<tIaStep> out;
        for (const tIaStep& r : requestsOf(IAMOD_DEF_AUX))
            if (r.request == IAREQ_MOVE_UNIT) out.push_back(r);
        return out;
    }
};

TEST_F(IaDefenceAux, TheMixRowFollowsTheEnemiesHitPointsAndFirepower) {
    struct Case {
        int32_t side, hT, hA, dT, dA;
        Mix want;
    };
    // The row is 9 for side 1, plus the hit point class (0, 3 or 6), plus the firepower class (0,
    // 1 or 2). In the last case, side 1 with hit points 0 against 10 and firepower 0 against 10
    // gives 9 + 6 + 2 = 17.
    const Case cases[] = {
        {0, 5000, 1000, 100, 0, {{9, 10, 7}, {3, 1, 1}}},     // row 0
        {0, 4000, 1000, 100, 200, {{7, 9, 4}, {2, 2, 2}}},    // 4 x air is not above: class 3; 2 x ground = air: class 1
        {0, 1000, 1001, 100, 201, {{4, 10, 3}, {3, 2, 1}}},   // row 8
        {0, 1000, 1000, 0, 0, {{7, 9, 4}, {2, 2, 2}}},        // nothing known: row 4
        {1, 5000, 0, 300, 100, {{34, 35, 33}, {2, 1, 1}}},    // row 9
        {1, 1000, 1000, 100, 100, {{28, 30, 34}, {2, 1, 1}}}, // row 13
        {1, 0, 10, 0, 10, {{28, 33, 27}, {3, 2, 1}}},         // row 17
    };
    for (const Case& c : cases) {
        setSide(kAi, c.side);
        strength(kRival, c.hT, c.hA, c.dT, c.dA);
        // The ally's forces and the player's own never count.
        strength(kFriend, 0, 90000, 0, 90000);
        // These amounts are large enough to change the class if they leaked in. The first case has
        // 5000 ground against 1000 air; adding this 90000 air would turn class 0 into class 6 and
        // pick another row.
        strength(kAi, 0, 90000, 90000, 0);
        const Mix m = mix();
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(m.types[j], c.want.types[j]) << "side " << c.side << " hT " << c.hT << " slot " << j;
            EXPECT_EQ(m.wanted[j], c.want.wanted[j]) << "side " << c.side << " hT " << c.hT << " slot " << j;
        }
    }
}

// Every row of the mix table, reached through its classes: a wrong type or
// count in any row shows.
TEST_F(IaDefenceAux, EveryRowOfTheMixTableGivesItsTypesAndCounts) {
    const Mix rows[18] = {
        {{9, 10, 7}, {3, 1, 1}},   {{7, 9, 4}, {3, 1, 1}},    {{7, 3, 4}, {3, 1, 1}},
        {{9, 10, 3}, {3, 2, 1}},   {{7, 9, 4}, {2, 2, 2}},    {{7, 4, 3}, {3, 3, 1}},
        {{10, 4, 9}, {3, 2, 1}},   {{4, 10, 3}, {3, 3, 1}},   {{4, 10, 3}, {3, 2, 1}},
        {{34, 35, 33}, {2, 1, 1}}, {{30, 34, 28}, {2, 2, 1}}, {{29, 30, 28}, {2, 2, 1}},
        {{34, 33, 27}, {3, 3, 1}}, {{28, 30, 34}, {2, 1, 1}}, {{28, 30, 29}, {2, 1, 1}},
        {{33, 28, 27}, {3, 2, 1}}, {{28, 33, 27}, {3, 3, 1}}, {{28, 33, 27}, {3, 2, 1}},
    };
    // Hit points (ground, air) for the classes 0, 3, 6; firepower (ground,
    // air) for the classes 0, 1, 2.
    const int32_t hp[3][2] = {{5000, 1000}, {1000, 1000}, {1000, 1001}};
    // The last pair is one above the bound of twice the ground value: 201 against 2 x 100. The
    // 1001 in the hit points is likewise one above equality.
    const int32_t dam[3][2] = {{100, 0}, {100, 100}, {100, 201}};
    for (int row = 0; row < 18; ++row) {
        // Splits the row number back into its classes. Row 14 gives side 1, h = 5 / 3 = 1 and d =
        // 2, so hit points 1000 and 1000 with firepower 100 and 201 must yield types 28, 30, 29.
        // The rows above must therefore stay in table order.
        const int side = row / 9, h = row % 9 / 3, d = row % 3;
        setSide(kAi, side);
        strength(kRival, hp[h][0], hp[h][1], dam[d][0], dam[d][1]);
        const Mix m = mix();
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(m.types[j], rows[row].types[j]) << "row " << row << " slot " << j;
            EXPECT_EQ(m.wanted[j], rows[row].wanted[j]) << "row " << row << " slot " << j;
        }
    }
}

TEST_F(IaDefenceAux, MissingResearchFallsBackAlongEachLine) {
    struct Case {
        int32_t type;
        std::vector<int32_t> open;
        int32_t want;
    };
    // The middle list holds the researches that are not completed. Type 10 shows the walk growing
    // longer: with only 23 open it stops at 4, with 20 and 18 open as well it ends at 2.
    const Case cases[] = {
        {7, {}, 7},
        {7, {24, 22, 19}, 3},
        {7, {24, 22, 19, 18}, 2},       // 3's fallback is final
        {9, {21}, 8},
        {10, {23}, 4},
        {10, {23, 20, 18}, 2},
        {35, {104, 102}, 29},
        {33, {100, 99}, 28},            // final: 99 is not asked
        {30, {103, 101, 99}, 27},
        {1, {1}, 1},                    // not a line
    };
    for (const Case& c : cases) {
        // The tree is set for each case, so a research left open by one case cannot lengthen the
        // walk of the next.
        treeWith(c.open, {});
        EXPECT_EQ(ai().availableVariant(c.type), c.want) << c.type << " with " << c.open.size() << " open";
    }
}

TEST_F(IaDefenceAux, EntriesFallingBackToTheSameTypeShareOneSlot) {
    // Row 2 (7, 3, 4 wanted 3, 1, 1): without 24, 22 and 19, type 7 falls back to 3.
    treeWith({24, 22, 19}, {});
    // Ground hit points of 5000 against no air give class 0, and air firepower of 100 against no
    // ground gives class 2, hence row 2.
    strength(kRival, 5000, 0, 0, 100);
    const Mix m = mix();
    EXPECT_EQ(m.types[0], 3);
    // The 3 wanted of type 7 and the 1 wanted of type 3 add up in the first slot. The second slot
    // is left empty and the third does not move up, so a loop over the mix cannot stop at the
    // first empty slot.
    EXPECT_EQ(m.wanted[0], 4);
    EXPECT_EQ(m.types[1], 0);
    EXPECT_EQ(m.wanted[1], 0);
    EXPECT_EQ(m.types[2], 4);
    EXPECT_EQ(m.wanted[2], 1);
}

TEST_F(IaDefenceAux, TheGarrisonIsAskedForOnlyAboveTheEconomyGate) {
    // Row 0: 9, 10, 7 wanted 3, 1, 1.
    struct Gate {
        int32_t income, credits;
        bool asks;
    };
    // Both bounds are inclusive and both must hold: 999 income fails despite 5000 credits, and
    // 1999 credits fail although the income is just enough.
    const Gate gates[] = {{999, 5000, false}, {1000, 1999, false}, {1000, 2000, true}};
    for (const Gate& g : gates) {
        // The AI is started again for each gate so that requests from the previous round are not
        // counted. The current player, the module and the enemy strength have to be set again
        // after it.
        startAi({kAi}, 2);
        ai().curIa = kAi;
        block().mod[IAMOD_SCRIPT].st = 0;
        startModule(IAMOD_DEF_AUX);
        strength(kRival, 5000, 1000, 100, 0);
        economyOf(g.credits, g.income);
        // Planted before the call, with a type outside row 0. It has to disappear when the gate is
        // closed as well as when it is open, so dropping unwanted types must not depend on the
        // gate.
        const uint16_t stale = ai().addRequest(kAi, IAMOD_DEF_AUX, requestOf(IAREQ_UNIT, 2, 5));
        ai().auxTroops();
        const std::vector<tIaStep> r = requestsOf(IAMOD_DEF_AUX);
        for (const tIaStep& q : r) EXPECT_NE(q.tipo, 5) << "an unwanted type is dropped in any case";
        (void)stale;
        if (!g.asks) {
            EXPECT_TRUE(r.empty()) << g.income << " " << g.credits;
            continue;
        }
        // One request stands for one set of two units, so 3 + 1 + 1 wanted sets make five requests
        // and ten units, not three requests with larger counts.
        ASSERT_EQ(r.size(), 5u);
        int32_t per[3] = {};
        for (const tIaStep& q : r) {
            EXPECT_EQ(q.request, IAREQ_UNIT);
            EXPECT_EQ(q.num, 2);
            EXPECT_EQ(q.flag, 1);
            ASSERT_TRUE(q.tipo == 9 || q.tipo == 10 || q.tipo == 7) << q.tipo;
            ++per[q.tipo == 9 ? 0 : q.tipo == 10 ? 1 : 2];
        }
        EXPECT_EQ(per[0], 3);
        EXPECT_EQ(per[1], 1);
        EXPECT_EQ(per[2], 1);
    }
    // A balance below 400 closes the gate too.
    startAi({kAi}, 2);
    ai().curIa = kAi;
    startModule(IAMOD_DEF_AUX);
    // 1000 in and 601 out leave a balance of 399, one below the bound, while the income alone
    // still passes. The two asserts below confirm that only the balance can close the gate.
    economy_->credit(kAi, 4 * 1000, CRED_INCOME);
    economy_->debit(kAi, 4 * 601, CRED_MAINT);
    for (int32_t t = 0; t < 4 * kHistoryWindowTurns; ++t) economy_->tickHistory();
    ASSERT_LT(economy_->averageBalance(kAi), 400);
    ASSERT_GE(economy_->averageIncome(kAi), 1000);
    // Set after the bookings, so that the credits are well above 2000 and cannot be the reason for
    // the empty list.
    setCredits(5000);
    ai().auxTroops();
    EXPECT_TRUE(requestsOf(IAMOD_DEF_AUX).empty());
}

TEST_F(IaDefenceAux, DeliveredSetsNoLongerCountAndOpenRequestsDo) {
    strength(kRival, 5000, 1000, 100, 0);  // 9, 10, 7 wanted 3, 1, 1
    economyOf(5000, 2000);
    ai().auxTroops();
    ASSERT_EQ(requestsOf(IAMOD_DEF_AUX).size(), 5u);
    // One whole set delivered: a new set is asked for.
    for (uint16_t r = mod(IAMOD_DEF_AUX).ptReq; r != 0; r = req(r).next) req(r).status = IAREQST_GRANTED;
    // With all five requests granted nothing counts as open, so the full 3, 1, 1 is asked for
    // again. The granted ones stay in the list, which makes ten.
    ai().auxTroops();
    EXPECT_EQ(requestsOf(IAMOD_DEF_AUX).size(), 10u);
    // Failed ones go and are asked for again; open ones count.
    uint16_t first = mod(IAMOD_DEF_AUX).ptReq;
    while (req(first).status == IAREQST_GRANTED) first = req(first).next;
    // Read before the next call, because that call removes the failed request and its entry can no
    // longer be relied on.
    const uint16_t type = req(first).tipo;
    req(first).status = IAREQST_FAILED;
    ai().auxTroops();
    EXPECT_EQ(requestsOf(IAMOD_DEF_AUX).size(), 10u);
    // The total of ten alone would not show which type was replaced. Counting the waiting requests
    // of the failed type proves that its own number is full again, whichever type came first in
    // the list.
    int32_t open = 0;
    for (const tIaStep& q : requestsOf(IAMOD_DEF_AUX)) open += q.tipo == type && q.status == IAREQST_WAITING;
    EXPECT_EQ(open, type == 9 ? 3 : 1);
}

TEST_F(IaDefenceAux, BuildersWalkBackToTheNearestBaseUnlessAlreadyNear) {
    oneBase(20, 20);
    // Distances add both axes: 7 + 1 = 8 here, 20 + 0 = 20 for the next unit and 30 + 4 = 34 for
    // the last.
    const uint16_t nearBy = unit(0, kAi, 27, 21);    // 8 away: stays
    const uint16_t midway = unit(0, kAi, 40, 20);    // 20 away: ordered directly
    const uint16_t distant = unit(1, kAi, 50, 24);   // 34 away, free: a move request
    for (uint16_t u : {nearBy, midway, distant}) ai().releaseUnit(u);
    ASSERT_EQ(aux().numQueueUnit, 3);
    EXPECT_EQ(objectPool[midway].refCont, 1);
    random_.setSeed(4242);
    ai().placeQueuedUnits();
    EXPECT_EQ(aux().numQueueUnit, 0);
    for (uint16_t u : {nearBy, midway}) EXPECT_EQ(objectPool[u].refCont, 0) << "the queue's reference is given back";
    EXPECT_TRUE(recorder.of(nearBy).empty());
    // The same seed replays the draws of the placement. This fixes their order: x before y, units
    // in queue order, and no draw for the unit that stays. An extra draw anywhere in the placement
    // would break the expected cells.
    random_.setSeed(4242);
    // Each offset lies between -4 and 4, so targets fall within 16 to 24 on both axes. Separate
    // declarators are evaluated left to right; as arguments of one call the two draws could swap.
    const int32_t x1 = 20 + random_.nextInt(9) - 4, y1 = 20 + random_.nextInt(9) - 4;
    const int32_t x2 = 20 + random_.nextInt(9) - 4, y2 = 20 + random_.nextInt(9) - 4;
    const std::vector<tOrder> orders = recorder.of(midway);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].order, ORDEM_MOVE);
    EXPECT_EQ(orders[0].x, x1);
    EXPECT_EQ(orders[0].y, y1);
    const std::vector<tIaStep> moves = auxMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].transp[0], distant);
    EXPECT_EQ(moves[0].num, 1);
    EXPECT_EQ(moves[0].x, x2);
    EXPECT_EQ(moves[0].y, y2);
    EXPECT_EQ(objectPool[distant].refCont, 1) << "held by its move request";
}

TEST_F(IaDefenceAux, FightersGoToTheWeakestRingBlockAndRestThatBlock) {
    place(kHall, kAi, 20, 20);
    // Must follow the placing of the hall, since it derives the base distances and the ring blocks
    // from the buildings standing at that moment.
    ai().computeBaseArea(4);
    for (auto [bx, by] : {std::pair{2, 2}, {2, 3}, {3, 2}, {3, 3}}) ASSERT_GT(quad(bx, by).ring, 0);
    // From block (4, 3): (3, 3) is nearest but guarded (1 + 10 x 5); (2, 3)
    // and (3, 2) tie at 2 and the earlier block wins.
    sector(kAi, 3, 3).friendlyFireGround = 10;
    // Cell (33, 26) divided by 8 gives block (4, 3), the starting point of the costs above.
    const uint16_t tank = unit(T_TANK, kAi, 33, 26);
    ai().releaseUnit(tank);
    ai().placeQueuedUnits();
    std::vector<tOrder> orders = recorder.of(tank);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].order, ORDEM_ATTACK);
    EXPECT_EQ(orders[0].x / 8, 2);
    EXPECT_EQ(orders[0].y / 8, 3);
    EXPECT_NE(ai().baseDist[orders[0].x * 256 + orders[0].y], 255) << "a cell of the base area";
    // Index 0 is the rest for ground fighters and index 1 the one for air. The module pass takes
    // one off per run, so the block is skipped for ten passes unless something else changes it.
    EXPECT_EQ(aux().quadTimeOut[2][3][0], 10);
    EXPECT_EQ(aux().quadTimeOut[2][3][1], 0) << "the tank does not engage air";
    // The next ground fighter skips the resting block; hostile fire closes
    // (3, 3) even without its guards.
    recorder.clear();
    sector(kAi, 3, 3).friendlyFireGround = 0;
    sector(kAi, 3, 3).hostileFireGround = 1;
    // Cell (33, 25) is again in block (4, 3), so the tie would fall to (2, 3) once more if that
    // block were not resting.
    const uint16_t second = unit(T_TANK, kAi, 33, 25);
    ai().releaseUnit(second);
    ai().placeQueuedUnits();
    orders = recorder.of(second);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].x / 8, 3);
    EXPECT_EQ(orders[0].y / 8, 2);
    EXPECT_EQ(orders[0].x, 24) << "block (3, 2) holds the base only in its first column";
}

TEST_F(IaDefenceAux, UnitsInTheirBestBlockDeadOrLostStayWithoutARest) {
    place(kHall, kAi, 20, 20);
    ai().computeBaseArea(4);
    const uint16_t home = unit(T_TANK, kAi, 25, 17);  // block (3, 2): its own best block
    const uint16_t dying = unit(T_TANK, kAi, 40, 40);
    const uint16_t given = unit(T_TANK, kAi, 41, 40);
    for (uint16_t u : {home, dying, given}) ai().releaseUnit(u);
    // Changed only after the release, so both units are already queued. The placement has to check
    // state and owner when it takes a unit out, not rely on what held when it went in.
    objectPool[dying].state = ST_DYING;
    objectPool[given].player = kRival;
    // Counts from here on. A unit that gets no order must not use up a random number, or every
    // later draw of the game would shift.
    RndDrawCounter draws;
    ai().placeQueuedUnits();
    EXPECT_TRUE(recorder.orders().empty());
    EXPECT_EQ(draws.count(), 0);
    // The reference taken on queueing is given back on every way out of the queue, including for
    // units that are skipped.
    for (uint16_t u : {home, dying, given}) EXPECT_EQ(objectPool[u].refCont, 0);
    for (int bx = 0; bx < 8; ++bx)
        for (int by = 0; by < 8; ++by) EXPECT_EQ(aux().quadTimeOut[bx][by][0], 0);
}

TEST_F(IaDefenceAux, TheModulePassRaisesItsPriorityForWaitingMovesAndAgesTheRests) {
    aux().quadTimeOut[7][7][0] = 3;
    aux().quadTimeOut[7][7][1] = 1;
    // A 64-cell map has 8 blocks per side, so index 8 is the first one outside. Ageing must stop
    // at the map's edge, which is why this value is still 3 after the pass.
    aux().quadTimeOut[8][0][0] = 3;  // beyond the 64-cell map
    const uint16_t tank = unit(T_TANK, kAi, 40, 40);
    tIaStep move = requestOf(IAREQ_MOVE_UNIT, 1, 0, 20, 20);
    move.transp[0] = tank;
    move.numTransp = 1;
    // A move still waiting at the time of the pass lifts the priority to 100; once none is left,
    // the second pass below sets it back to 30.
    const uint16_t waiting = ai().addRequest(kAi, IAMOD_DEF_AUX, move);
    run(IAMOD_DEF_AUX);
    EXPECT_EQ(mod(IAMOD_DEF_AUX).prior, 100);
    EXPECT_EQ(aux().quadTimeOut[7][7][0], 2);
    EXPECT_EQ(aux().quadTimeOut[7][7][1], 0);
    EXPECT_EQ(aux().quadTimeOut[8][0][0], 3);
    // Delivered: removed without letting the unit go again.
    req(waiting).status = IAREQST_GRANTED;
    // Ties the tank to the request as its holder. Were the unit released along with the request,
    // it would enter the queue again or receive an order, which the last two checks rule out.
    ai().objList[tank].alloc = int16_t(waiting);
    run(IAMOD_DEF_AUX);
    EXPECT_TRUE(auxMoves().empty());
    EXPECT_EQ(mod(IAMOD_DEF_AUX).prior, 30);
    EXPECT_TRUE(recorder.of(tank).empty());
    EXPECT_EQ(aux().numQueueUnit, 0);
}

TEST_F(IaDefenceAux, TheDefencePassPostsTheQueueOnlyWhileTheAuxiliaryModuleRuns) {
    oneBase(20, 20);
    const uint16_t builder = unit(0, kAi, 40, 20);
    ai().releaseUnit(builder);
    startModule(IAMOD_DEF);
    // Only the defence module's pass is run in this test. It looks at whether the auxiliary module
    // is active before posting the queue, so a unit released meanwhile waits with its place kept.
    mod(IAMOD_DEF_AUX).st = 0;
    run(IAMOD_DEF);
    EXPECT_EQ(aux().numQueueUnit, 1) << "the queue stays full while the module is off";
    mod(IAMOD_DEF_AUX).st = 13;
    run(IAMOD_DEF);
    EXPECT_EQ(aux().numQueueUnit, 0);
    // Exactly one order after two defence passes: the first pass gave none, and the builder, 20
    // cells away, is ordered directly instead of through a move request.
    EXPECT_EQ(recorder.of(builder).size(), 1u);
}

}  // namespace
