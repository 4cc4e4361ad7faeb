// Wind, fire spread and smoke: the heading and strength transitions, the
// spread weights, and fire at the map's edge.
#include "damage_fixture.h"

namespace {

using WindFire = DamageFixture;

// The tests set the shared wind record and object pool by hand, run one wind, fire or smoke step
// at a time, and read the outcome back from the same globals. updateWind moves heading and
// strength behind separate countdowns. spreadWeights turns strength and heading into a 3 x 3
// table, and spreadFire deals the same weights out as damage around a burning object. Randomly
// drawn results are checked as ranges, the rest exactly.
TEST_F(WindFire, AHeadingEightStepsFromItsGoalTurnsUpWhenAboveAndDownWhenBelow) {
    struct Case {
        int dir, goal, next;
    };
    // Headings run from 0 to 15 and wrap. A goal eight steps off is equally far both ways, so the
    // side decides: 10 to 2 goes up to 11, while 0 to 8 goes down and wraps to 15. The other pairs
    // take the short way, as 15 to 1 does through 0.
    const Case cases[] = {{10, 2, 11}, {2, 10, 1}, {0, 8, 15}, {5, 3, 4}, {3, 5, 4}, {15, 1, 0}};
    for (const Case& c : cases) {
        wind = tWind{};
        wind.windDir = c.dir;
        wind.windDirGoal = c.goal;
        wind.windStrengthDelay = 3;
        updateWind();
        EXPECT_EQ(wind.windDir, c.next) << c.dir << "->" << c.goal;
        EXPECT_GE(wind.windDirDelay, 10);
        EXPECT_LE(wind.windDirDelay, 49);
        EXPECT_EQ(wind.windStrengthDelay, 2);
    }
}

TEST_F(WindFire, TheHeadingWaitsItsDelayAndTheStrengthFollowsItsGoal) {
    wind = tWind{};
    wind.windDir = 3;
    wind.windDirGoal = 9;
    wind.windDirDelay = 5;
    wind.windStrength = 20;
    wind.windStrengthGoal = 25;
    // Counting draws guards the shared random sequence: one more or one fewer would shift every
    // later result taken from it.
    const int32_t before = random_.draws();
    updateWind();
    EXPECT_EQ(wind.windDir, 3);
    EXPECT_EQ(wind.windDirDelay, 4);
    EXPECT_EQ(wind.windStrength, 21);
    EXPECT_LE(wind.windStrengthDelay, 4);
    EXPECT_EQ(random_.draws() - before, 1);  // only the strength delay
}

TEST_F(WindFire, SpreadWeightsAreCalmUpToNineAndFollowTheHeadingFromTen) {
    const auto& calm = spreadWeights(9, 4);
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(calm[dy][dx], dy == 1 && dx == 1 ? 5 : 2);
    const auto& east = spreadWeights(10, 4);
    for (int dy = 0; dy < 3; ++dy) EXPECT_EQ(east[dy][0], 0);  // nothing to the west
    EXPECT_EQ(east[1][2], 6);
}

TEST_F(WindFire, ABurningTreeHurtsItsNeighboursByTheWeightsAndSkipsTheGridEdge) {
    wind.windStrength = 5;
    const uint16_t tree = unit(T_HARVESTER, 8, 0, 0, 100);  // the corner of the grid
    objectPool[tree].state = ST_TREE_BURNING;
    const uint16_t right = unit(T_HARVESTER, 2, 1, 0);
    const uint16_t below = unit(T_HARVESTER, 2, 1, 1);
    spreadFire(tree);
    // The centre weight falls on the burning tree itself, so it drops from 100 to 95.
    EXPECT_EQ(lost(tree, 100), 5);
    EXPECT_EQ(lost(right), 2);
    EXPECT_EQ(lost(below), 2);
}

TEST_F(WindFire, SmokeRisesInCalmAndDriftsWithStrongWind) {
    const uint16_t fx = effect(131, 10, 10, 0);
    objectPool[fx].xPix = 100;
    objectPool[fx].yPix = 100;
    wind.windStrength = 0;
    driftSmoke(fx);
    EXPECT_GE(+objectPool[fx].yPix, 94);
    EXPECT_LE(+objectPool[fx].yPix, 96);
    // Heading 4 is east, so x grows by 6 to 8 pixels from the 100 set again below.
    wind.windStrength = 60;
    wind.windDir = 4;
    objectPool[fx].xPix = 100;
    driftSmoke(fx);
    EXPECT_GE(+objectPool[fx].xPix, 106);
    EXPECT_LE(+objectPool[fx].xPix, 108);
    EXPECT_TRUE(objectPool[fx].flags & OBJF_REDRAW);
}


TEST_F(WindFire, AWindyFireHurtsEachNeighbourByItsHeadingsWeight) {
    struct Case {
        int dir;
        int weights[3][3];  // rows north to south, columns west to east
    };
    // Two headings make one neighbour step. Even headings give 5, 6, 5 around the neighbour they
    // point at; odd ones give 3, 6, 5, 2, with 6 and 5 on the two neighbours they lie between. The
    // eight neighbours share 16 in each table, the same as 8 x 2 in calm.
    const Case cases[] = {
        {0, {{5, 6, 5}, {0, 5, 0}, {0, 0, 0}}},  {1, {{3, 6, 5}, {0, 5, 2}, {0, 0, 0}}},
        {3, {{0, 2, 5}, {0, 5, 6}, {0, 0, 3}}},  {6, {{0, 0, 0}, {0, 5, 5}, {0, 5, 6}}},
        {7, {{0, 0, 0}, {0, 5, 2}, {3, 6, 5}}},  {10, {{0, 0, 0}, {5, 5, 0}, {6, 5, 0}}},
        {11, {{3, 0, 0}, {6, 5, 0}, {5, 2, 0}}}, {13, {{5, 2, 0}, {6, 5, 0}, {3, 0, 0}}},
        {15, {{5, 6, 3}, {2, 5, 0}, {0, 0, 0}}},
    };
    // Blocks are three cells wide and four apart, so no fire reaches units of an earlier case.
    int cx = 4;
    for (const Case& c : cases) {
        wind.windStrength = 10;
        wind.windDir = c.dir;
        uint16_t ids[3][3];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) ids[dy + 1][dx + 1] = unit(T_HARVESTER, 2, cx + dx, 20 + dy);
        objectPool[ids[1][1]].state = ST_TREE_BURNING;
        spreadFire(ids[1][1]);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(lost(ids[r][k]), c.weights[r][k]) << "heading " << c.dir << " row " << r << " column " << k;
        cx += 4;
    }
}

}  // namespace
