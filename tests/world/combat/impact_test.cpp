// Impacts: headings, the patterns of the effect families, the cluster's draws
// and the safe ends of the hit list and the cluster marks.
#include "damage_fixture.h"

#include <cstdlib>
#include <set>

#include "world/combat/effects.h"
#include "world/combat/impact_tables.h"
#include "world/life/object_creation.h"

namespace {

// Sixteen headings run clockwise: 0 is up, 4 right, 8 down and 12 left. Because y counts twice,
// (10, 5) is a true diagonal and gives 6. The edges compare the smaller side times 256 with the
// larger: (512, 51) doubles to 102, ratio 51, heading 4, while (512, 52) has ratio 52 and heading
// 5. Ratios 171 and 172 mark the next edge the same way. No offset at all answers 0.
TEST(DirectionOf, HeadingsFollowTheTableWithItsRatioEdges) {
    struct Case {
        int dx, dy, heading;
    };
    // dy is in cells of half height, so y steps count twice.
    const Case cases[] = {
        {0, 0, 0},    {0, -10, 0},  {10, 0, 4},    {0, 10, 8},    {-10, 0, 12},
        {512, 51, 4}, {512, 52, 5}, {512, 171, 5}, {512, 172, 6}, {10, 5, 6},
        {-512, -51, 12}, {-512, -52, 13}, {-512, -172, 14}, {51, -128, 0}, {52, -128, 1},
        {-10, 5, 10}, {10, -5, 2}, {-10, -5, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directionOf(100, 100, 100 + c.dx, 100 + c.dy), c.heading) << c.dx << "," << c.dy;
}

// Masks are read as [row][column] with the centre at index 5, and with sixteen directions a
// quarter turn is four steps. Comparing directions 0 to 3 with 4 to 7 cell by cell shows a wrong
// entry in either table as a mismatch with its turned partner.
TEST(ImpactTables, ConeMasksTurnByQuarterTurns) {
    // Direction 0 opens north: its strongest row lies above the centre.
    EXPECT_EQ(coneBlastMask(0)[0][4], 8);
    EXPECT_EQ(coneBlastMask(0)[10][4], 0);
    for (int d = 0; d < 4; ++d)
        for (int j = 0; j < kConeSide; ++j)
            for (int i = 0; i < kConeSide; ++i) {
                // The turn goes around index 5. The strong cell [0][4] is the offset (-1, -5),
                // which turns to (5, -1) and so lands at row 4, column 10, the cell read once more
                // after the loops.
                const int dx = i - 5, dy = j - 5;
                // A quarter turn clockwise takes (dx, dy) to (-dy, dx).
                EXPECT_EQ(coneBlastMask(d + 4)[dx + 5][-dy + 5], coneBlastMask(d)[j][i]);
            }
    EXPECT_EQ(coneBlastMask(4)[4][10], 8);  // east
}

TEST(ImpactTables, RingsHaveTheirCellCounts) {
    const int counts[kRings] = {8, 12, 16, 24, 40};
    for (int k = 0; k < kRings; ++k) {
        EXPECT_EQ(kRingCells[k].count, counts[k]);
        // The set drops duplicates, so its size reaches the expected count only if the ring lists
        // no cell twice. The count field alone would still look right with a repeated cell.
        std::set<std::pair<int, int>> cells;
        for (int n = 0; n < kRingCells[k].count; ++n) cells.insert({kRingCells[k].cells[n].dx, kRingCells[k].cells[n].dy});
        EXPECT_EQ(int(cells.size()), counts[k]) << "ring " << k << " repeats a cell";
    }
}

using Impact = DamageFixture;

// The two effects treat an object on several cells differently: 72 adds a hit for each covered
// cell, here 40 + 5 x 20 = 140, while 78 strikes the same shape a single time for 40. The 1000 hit
// points leave room for the whole sum.
TEST_F(Impact, ABuildingIsHitOncePerCellByABlastAndOnceInAllByTheOnceBlast) {
    const uint16_t a = spawn(T_BLOCK, 2, 20, 20, 1000);  // covers (19..21, 20..21)
    impactEffect(effect(72, 20, 20, 40));
    // The centre cell full, five other covered cells half.
    EXPECT_EQ(lost(a), 40 + 5 * 20);
    const uint16_t b = spawn(T_BLOCK, 2, 40, 20, 1000);
    impactEffect(effect(78, 40, 20, 40));
    EXPECT_EQ(lost(b), 40);
}

// The block covers rows 18 and 19, so six weighted cells with a sum of 1 + 8 + 1 + 6 + 8 + 6 = 30,
// where 8 stands for the full damage. Adding 80 x weight / 8 for each cell would take 300; the
// loss has to stop at 80.
TEST_F(Impact, ConeBlastWeightsAddUpToTheFullDamage) {
    // Direction 0 (heading 0): the row above the centre holds weights 1, 8, 1
    // and the row above that 6, 8, 6; the block covers weights below 8 too.
    const uint16_t a = spawn(T_BLOCK, 2, 20, 18, 1000);
    impactEffect(effect(169, 20, 20, 80));
    EXPECT_EQ(lost(a), 80);
}

// The cone blast opens the way its shooter faces: a unit one cell ahead takes
// the full damage, one behind nothing, for facings on every side (a facing of
// 8 or more once came out turned half a circle).
TEST_F(Impact, AConeBlastStrikesTheWayItsShooterFaces) {
    struct Case {
        uint8_t facing;
        int dx, dy;  // the cell ahead
    };
    const Case cases[] = {{0, 0, -1}, {4, 1, 0}, {6, 1, 1}, {8, 0, 1}, {10, -1, 1}, {12, -1, 0}, {14, -1, -1}};
    // Units of earlier cases stay on the map. The cone mask reaches five cells from its centre, so
    // eight rows between cases keep one blast off the next case's units.
    int y = 6;
    for (const Case& c : cases) {
        const uint16_t shooter = unit(T_TANK, 1, 30, y);
        const uint16_t ahead = unit(T_HARVESTER, 2, 30 + c.dx, y + c.dy);
        const uint16_t behind = unit(T_HARVESTER, 2, 30 - c.dx, y - c.dy);
        // The spawn record is filled in here because this case depends on the shooter, the target
        // and the facing in paramB, which decides where the cone opens.
        tFxSpawn s;
        s.type = 169;
        s.src = shooter;
        s.target = ahead;
        s.player = 1;
        s.damage = 80;
        s.paramB = c.facing;
        s.xPix = objectPool[ahead].xPix;
        s.yPix = objectPool[ahead].yPix;
        const uint16_t fx = createFx(s);
        ASSERT_NE(fx, 0);
        impactEffect(fx);
        EXPECT_EQ(lost(ahead), 80) << "facing " << int(c.facing);
        EXPECT_EQ(lost(behind), 0) << "facing " << int(c.facing);
        y += 8;
    }
}

// The spread selects a single ring and the ring sets the weight. In these cases the weight is 7
// minus the distance: spread 0 strikes one cell out for 6 x 10 = 60, spread 500 five cells out for
// 2 x 10 = 20.
TEST_F(Impact, ExpandingRingsHitTheRingOfTheirSpreadWithItsWeight) {
    struct Case {
        int spread, dx, weight;
    };
    const Case cases[] = {{0, 1, 6}, {100, 2, 5}, {150, 3, 4}, {500, 5, 2}};
    int y = 10;
    for (const Case& c : cases) {
        const uint16_t near = unit(T_HARVESTER, 2, 30 + c.dx, y);
        // One cell further out than the struck ring. It has to stay unhurt, since the effect hits
        // a ring and not a filled disc.
        const uint16_t other = unit(T_HARVESTER, 2, 30 + c.dx + 1, y);
        const uint16_t fx = effect(190, 30, y, 10);
        objectPool[fx].set<uint16_t>(FXOFS_SPREAD, uint16_t(c.spread));
        impactEffect(fx);
        EXPECT_EQ(lost(near), c.weight * 10) << c.spread;
        EXPECT_EQ(lost(other), 0) << c.spread;
        y += 12;
    }
    // This unit stands one cell from the centre, where an effect with spread 0 would strike it, so
    // its zero loss comes from the heading value set below.
    const uint16_t still = unit(T_HARVESTER, 2, 31, 60);
    const uint16_t fx = effect(191, 30, 60, 10);
    objectPool[fx].set<uint8_t>(FXOFS_HEADING, 3);  // no longer spreading
    impactEffect(fx);
    EXPECT_EQ(lost(still), 0);
}

TEST_F(Impact, APatternNextToTheBorderSkipsTheBorderCells) {
    // The border unit is written straight into the grid cell. It lies as far from the blast centre
    // as the unit at (2, 1), which takes half of 40, so distance cannot explain why it loses
    // nothing.
    const uint16_t edge = lists_->allocUnit();
    objectPool[edge].setType(T_HARVESTER);
    objectPool[edge].hp = 1000;
    objectPool[edge].player = 2;
    grid_->setObjTer(0, 1, edge);
    const uint16_t in = unit(T_HARVESTER, 2, 2, 1);
    impactEffect(effect(72, 1, 1, 40));
    EXPECT_EQ(lost(edge), 0);
    EXPECT_EQ(lost(in), 20);
}

TEST_F(Impact, SeventyUnitsInOneCircleAreEachHitOnce) {
    int placed = 0;
    std::vector<uint16_t> ids;
    // The callback keeps counting after the seventieth unit but places no more. The check below
    // stops the test if the disc had fewer than seventy cells.
    lista_->forEachDiscCell(30, 30, 6, [&](int x, int y) {
        if (placed < 70) ids.push_back(unit(T_HARVESTER, 2, x, y));
        ++placed;
    });
    ASSERT_EQ(ids.size(), 70u);
    // The effect's radius equals that of the disc walked above, so all placed units lie inside it.
    // The damage is flat: 7 at the centre and 7 at the rim.
    const uint16_t fx = effect(172, 30, 30, 7);
    objectPool[fx].set<uint16_t>(FXOFS_RADIUS, 6);
    impactEffect(fx);
    for (uint16_t id : ids) EXPECT_EQ(lost(id), 7);
    EXPECT_TRUE(lists_->isFx(fx));  // lingers
}

// The largest size and damage the data can hold multiply past a signed int:
// the scaled damage is size x damage / 3000 all the same.
TEST_F(Impact, ASizeScaledBlastOfTheLargestValuesStillHurts) {
    // Offset 375 holds the size. 65535 x 65535 = 4294836225 still fits in 32 unsigned bits; as a
    // signed int it would wrap to -131071 and the blast would do no harm. Divided by 3000 it gives
    // 1431612, so the hit points have to end at exactly 0 and not wrap below it.
    types_[T_HARVESTER].setU16At(375, 65535);
    types_[T_HARVESTER].maxHp = 65535;
    const uint16_t a = unit(T_HARVESTER, 2, 30, 30, 65535);
    const uint16_t fx = effect(162, 30, 30, 65535);
    objectPool[fx].set<uint16_t>(FXOFS_RADIUS, 0);
    impactEffect(fx);
    EXPECT_EQ(+objectPool[a].hp, 0) << "65535 x 65535 / 3000 hit points are far more than it has";
}

TEST_F(Impact, ARadiusOutsideTheShapesHitsNothing) {
    const uint16_t a = unit(T_HARVESTER, 2, 30, 30);
    const uint16_t fx = effect(172, 30, 30, 7);
    // The unit stands on the struck cell itself, so even a fallback to a smaller radius would hurt
    // it. A radius without a shape has to be refused before it is used as an index.
    objectPool[fx].set<uint16_t>(FXOFS_RADIUS, 400);
    impactEffect(fx);
    EXPECT_EQ(lost(a), 0);
}

// The impact does not blow up the mine. It sets CELL_EXPLODE_MINE on the cell, and stepMine acts
// on that mark when the mine takes its own step.
TEST_F(Impact, AnEmptyStruckCellSetsOffItsMineUnlessAHologramFired) {
    grid_->set(10, 10, CELL_HAS_MINE);
    impactEffect(effect(64, 10, 10, 5));
    EXPECT_TRUE(grid_->word(10, 10) & CELL_EXPLODE_MINE);
    // The hologram is passed as the effect's source. The cell and the damage match the first half,
    // so the flag on the source is what keeps the mark away.
    const uint16_t holo = unit(T_TANK, 1, 30, 30);
    objectPool[holo].flags |= OBJF_HOLOGRAM;
    grid_->set(12, 10, CELL_HAS_MINE);
    impactEffect(effect(64, 12, 10, 5, holo));
    EXPECT_FALSE(grid_->word(12, 10) & CELL_EXPLODE_MINE);
}

TEST_F(Impact, TheClusterDrawsInItsOrderAndSpawnsOnFreeEntries) {
    // The byte packs two values: the radius index in the top three bits and the count in the low
    // five, so 2 x 32 + 4 = 68 means radius 2 and four pieces.
    types_[151].setU8At(377, uint8_t(2 * 32 + 4));  // radius index 2, four sub-munitions
    const uint16_t fx = effect(151, 30, 30, 40);
    // A copy of the generator repeats the expected calls without touching the real one. It has to
    // be taken before the impact, so that both start from the same seed. Each piece takes four
    // draws, first an entry of the disc and then limits 3, 24 and 12, which makes 16 for four
    // pieces.
    cRandom expected = random_;
    const int n = lista_->shapeCount[2][kFullDisc];
    std::vector<int> wanted;
    for (int m = 0; m < 4; ++m) {
        wanted.push_back(expected.nextInt(n));
        for (int k : {3, 24, 12}) wanted.push_back(expected.nextInt(k));
    }
    const int32_t before = random_.draws();
    const int32_t effectsBefore = lists_->effects();
    impactEffect(fx);
    EXPECT_EQ(random_.draws() - before, 16);
    EXPECT_EQ(random_.seed(), expected.seed());
    EXPECT_EQ(lists_->effects() - effectsBefore, 4 - 1);  // four spawned, the cluster itself ended
}

TEST_F(Impact, ClusterSubMunitionsFlyFromTheBombToTheirScatterCells) {
    types_[151].setU8At(377, uint8_t(2 * 32 + 4));
    const uint16_t bomb = effect(151, 30, 30, 40);
    // The bomb is moved off the middle of its cell, to pixel (1460, 730). A start point worked out
    // from the cell alone would then differ from the bomb's own position.
    objectPool[bomb].xPix = 30 * 48 + 20;
    objectPool[bomb].yPix = 30 * 24 + 10;
    impactEffect(bomb);
    int subs = 0;
    // Id 0 means no object, so the scan starts at 1. The type range 153 to 157 picks out the
    // pieces among the live effects.
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!lists_->isFx(id) || objectPool[id].tipo < 153 || objectPool[id].tipo > 157) continue;
        ++subs;
        const tObject& s = objectPool[id];
        EXPECT_EQ(s.get<int16_t>(OFS_FX_START_X), 30 * 48 + 20);
        EXPECT_EQ(s.get<int16_t>(OFS_FX_START_Y), 30 * 24 + 10);
        const int ex = s.get<int16_t>(OFS_FX_END_X), ey = s.get<int16_t>(OFS_FX_END_Y);
        const int cx = ex / 48, cy = ey / 24;
        EXPECT_TRUE(cx != 30 || cy != 30) << "a scatter point on the centre cell";
        // Radius 2 allows at most two cells along each axis, hence a sum of 4. Inside its cell the
        // point is 12 plus a draw below 24 across and 6 plus a draw below 12 down, which keeps it
        // in the middle half of the 48 x 24 cell.
        EXPECT_LE(std::abs(cx - 30) + std::abs(cy - 30), 4);
        EXPECT_GE(ex % 48, 12);
        EXPECT_LT(ex % 48, 12 + 24);
        EXPECT_GE(ey % 24, 6);
        EXPECT_LT(ey % 24, 6 + 12);
        EXPECT_EQ(s.get<uint8_t>(OFS_FX_HEADING), directionOf(30 * 48 + 20, 30 * 24 + 10, ex, ey));
    }
    EXPECT_EQ(subs, 4);
}

TEST_F(Impact, AClusterWithMoreSubMunitionsThanEntriesStops) {
    // Radius index 0 with 31 pieces. A piece may not use the centre, so there is no free entry at
    // all, and a search that drew until it found one would not end.
    types_[151].setU8At(377, uint8_t(0 * 32 + 31));  // radius 0: only the centre entry
    const uint16_t fx = effect(151, 30, 30, 40);
    const int32_t effectsBefore = lists_->effects();
    impactEffect(fx);  // must return
    EXPECT_EQ(lists_->effects(), effectsBefore - 1);  // only the cluster itself ended
}

TEST_F(Impact, IgnitingSpawnsAFireOnceAndThenRaisesItsStrength) {
    types_[T_HARVESTER].setU16At(375, 500);
    const uint16_t a = unit(T_HARVESTER, 2, 30, 30);
    ignite(a, 3, 4);
    const uint16_t fire = objectPool[a].impactFx[0];
    ASSERT_NE(fire, 0);
    // The value is lowered by hand to stand for a fire that has lost strength. The second call has
    // to find it through the slot and write 9 into it; a new fire would change the id in the slot.
    objectPool[fire].set<uint16_t>(FXOFS_DAMAGE, 2);
    ignite(a, 3, 9);
    EXPECT_EQ(+objectPool[a].impactFx[0], fire);
    EXPECT_EQ(objectPool[fire].get<uint16_t>(FXOFS_DAMAGE), 9);
}

TEST_F(Impact, ABuildingBurnsAtNoMoreThanFourFirePoints) {
    // The count at 390 says nine, but impactFx has four slots. Fire points are records of seven
    // bytes from offset 395, and just the first four are filled in.
    types_[T_BLOCK].setU8At(390, 9);  // more points than slots
    for (int p = 0; p < 4; ++p) {
        types_[T_BLOCK].setU8At(395 + 7 * p, 1);
        types_[T_BLOCK].setU16At(396 + 7 * p, 98);
    }
    const uint16_t b = spawn(T_BLOCK, 2, 20, 20, 1000);
    // A fifth fire would write its id over these bytes. They are copied before the call and
    // compared afterwards, because the four slots would look right either way.
    uint8_t guard[4];
    std::memcpy(guard, objectPool[b].bytes() + 63, 4);  // the field after the slots
    ignite(b, 5, 5);
    for (int p = 0; p < 4; ++p) EXPECT_NE(+objectPool[b].impactFx[p], 0);
    EXPECT_EQ(std::memcmp(guard, objectPool[b].bytes() + 63, 4), 0);
}

}  // namespace

namespace {

// Weight 2 is the full damage in this cone, so both units lose all 10 although one stands further
// out. Fire comes on top because the source has its ability switched on.
TEST_F(Impact, TheShortConeHitsItsCellsByWeightAndSetsThemOnFireWhenTheSourceBurns) {
    types_[T_HARVESTER].setU16At(375, 3000);
    types_[T_FLAMER].setU16At(380, 6);  // fire damage
    types_[T_FLAMER].setU16At(382, 4);  // fire strength
    const uint16_t src = unit(T_FLAMER, 1, 30, 34);
    objectPool[src].set<uint8_t>(OFS_ABILITY_ON, 1);
    const uint16_t far = unit(T_HARVESTER, 2, 32, 28);   // heading 2: (2,-2) weight 2
    const uint16_t near = unit(T_HARVESTER, 2, 31, 29);  // (1,-1) weight 2
    const uint16_t fx = effect(112, 30, 30, 10, src);
    objectPool[fx].set<uint8_t>(FXOFS_HEADING, 2);
    impactEffect(fx);
    EXPECT_EQ(lost(far), 10);
    EXPECT_EQ(lost(near), 10);
    EXPECT_NE(+objectPool[far].impactFx[0], 0);
    EXPECT_TRUE(lists_->isFx(fx));  // lingers
}

TEST_F(Impact, TheFilteredBlastSparesFriendsAndHitsTheRimByAQuarter) {
    const uint16_t centre = unit(T_HARVESTER, 2, 30, 30);
    const uint16_t rim = unit(T_HARVESTER, 2, 31, 30);
    // It stands as far from the centre as the rim unit, so its owner, the same player 1 who fired,
    // is what spares it.
    const uint16_t friendOfShooter = unit(T_HARVESTER, 1, 29, 30);
    impactEffect(effect(81, 30, 30, 40, 0, 1));
    EXPECT_EQ(lost(centre), 40);
    EXPECT_EQ(lost(rim), 10);
    EXPECT_EQ(lost(friendOfShooter), 0);
}

// The impact does no damage. It sets the flag, copies the countdown of 77 from the target's type
// and stores the effect's player as the incubator.
TEST_F(Impact, IncubationMarksItsTargetOnceWithTheOwner) {
    types_[T_HARVESTER].setU16At(384, 77);
    const uint16_t t = unit(T_HARVESTER, 2, 30, 30);
    const uint16_t fx = effect(91, 30, 30, 0, 0, 1);
    objectPool[fx].set<uint16_t>(FXOFS_TARGET, t);
    impactEffect(fx);
    EXPECT_TRUE(objectPool[t].flags & OBJF_INCUBATED);
    EXPECT_EQ(objectPool[t].get<uint16_t>(OFS_INCUBATION_COUNTDOWN), 77);
    EXPECT_EQ(objectPool[t].get<uint8_t>(OFS_INCUBATOR), 1);
}

TEST_F(Impact, TheLargeBlastHitsItsCircleBurnsTheOuterOneAndTellsTheComputerPlayer) {
    // A static counter lets the hook's lambda work without a capture. It is set to 0 again because
    // a static keeps its value if the test runs twice in one process.
    static int events = 0;
    events = 0;
    damageHooks.aiEvent = [](int32_t, int32_t event, uint16_t, int, int) { events += event == 20; };
    // The outer radius comes from the record of type 12, the inner one from the effect itself.
    // With 4 and 1, the unit three cells away is past the blow but inside the fire.
    types_[12].setU8At(906, 4);  // outer radius
    types_[12].setU16At(902, 3);
    types_[12].setU16At(904, 5);
    const uint16_t inner = unit(T_HARVESTER, 2, 31, 30);
    const uint16_t outer = unit(T_HARVESTER, 2, 33, 30);
    const uint16_t fx = effect(110, 30, 30, 50, 0, 1);
    objectPool[fx].set<uint16_t>(FXOFS_RADIUS, 1);
    impactEffect(fx);
    EXPECT_EQ(lost(inner), 50);
    EXPECT_EQ(lost(outer), 0);
    EXPECT_NE(+objectPool[outer].impactFx[0], 0);  // burning
    EXPECT_EQ(events, 1);
}


// Full damage needs both conditions: the target named in the effect, and a size of at least type
// 6's 500. Size 499 fails the second and an unaimed hit on size 900 fails the first; each gets
// half of 40.
TEST_F(Impact, TheRocketHitsFullOnlyATargetAtLeastAsBigAsTypeSix) {
    types_[6].setU16At(375, 500);
    struct Case {
        uint16_t size;
        bool aimed;
        int lost;
    };
    int x = 10;
    for (const Case c : {Case{500, true, 40}, Case{499, true, 20}, Case{900, false, 20}}) {
        // The size belongs to the type, so this changes the tanks of earlier cases too. They have
        // been struck and checked by then.
        types_[T_TANK].setU16At(375, c.size);
        const uint16_t t = unit(T_TANK, 2, x, 30);
        const uint16_t fx = effect(70, x, 30, 40);
        if (c.aimed) objectPool[fx].set<uint16_t>(FXOFS_TARGET, t);
        impactEffect(fx);
        EXPECT_EQ(lost(t), c.lost) << c.size << (c.aimed ? " aimed" : " unaimed");
        x += 3;
    }
}

}  // namespace
