// The local sight grid: counts and explored state, edge shapes over walks,
// saturation, lines, the whole map, and vision shares counted in pairs.
#include <cstring>
#include <vector>

#include "spatial_fixture.h"

namespace {

using SightGridTest = SpatialFixture;

// Each cell holds a count of the sources that see it, plus a separate value for never explored.
// Radius 3 at (20, 20) reaches x 17 to 23 on that row and the second source reaches 19 to 25, so
// (21, 20) counts 2. Once the first source leaves, (17, 20) drops to 0, which means explored but
// unseen and must not fall back to never explored.
TEST_F(SightGridTest, AFirstSightingExploresACellAndLeavingKeepsItExplored) {
    EXPECT_EQ(lista->sightAt(20, 20), kSightNeverExplored);
    lista->addSight(20, 20, 3, kFullDisc);
    EXPECT_EQ(lista->sightAt(20, 20), 1);
    EXPECT_EQ(lista->sightAt(23, 20), 1);
    EXPECT_EQ(lista->sightAt(24, 20), kSightNeverExplored);
    lista->addSight(22, 20, 3, kFullDisc);  // a second source
    EXPECT_EQ(lista->sightAt(21, 20), 2);
    lista->removeSight(20, 20, 3, kFullDisc);
    EXPECT_EQ(lista->sightAt(21, 20), 1);
    EXPECT_EQ(lista->sightAt(17, 20), 0);
}

// A moving source updates just the edges of its disc, and this must give the same grid as taking
// out the whole disc and putting it back one cell further. Every radius is walked 20 steps in each
// of the 8 directions on fresh grids. The walk starts at 128 on a 256 map, so it stays between 108
// and 148 and the border never cuts a disc.
TEST_F(SightGridTest, EdgeShapesOverWalksEqualRemovingAndReAddingTheFullDisc) {
    battleMapSize.set(256, 256);
    for (int r = 0; r < kMaskRadii; ++r) {
        for (int d = 0; d < 8; ++d) {
            cLista incremental, whole;
            const auto section = buildGuardMaskSection(makeGuardMasks());
            ASSERT_EQ(incremental.adoptSightShapes(section.data(), section.size()), 1);
            ASSERT_EQ(whole.adoptSightShapes(section.data(), section.size()), 1);
            int x = 128, y = 128;
            incremental.addSight(x, y, r, kFullDisc);
            whole.addSight(x, y, r, kFullDisc);
            for (int s = 0; s < 20; ++s) {
                const int nx = x + kDirX[d], ny = y + kDirY[d];
                // Both calls take the direction of the step, the removal at the old centre and the
                // addition at the new one. Mixing up centres or directions would leave stray
                // counts that pile up over the 20 steps.
                incremental.removeSight(x, y, r, d);
                incremental.addSight(nx, ny, r, d);
                whole.removeSight(x, y, r, kFullDisc);
                whole.addSight(nx, ny, r, kFullDisc);
                x = nx, y = ny;
            }
            // Comparing the raw grids covers explored marks as well as counts, so a trail cell
            // left at never explored instead of 0 also fails.
            ASSERT_EQ(std::memcmp(incremental.sightGrid, whole.sightGrid, sizeof whole.sightGrid), 0)
                << "radius " << r << " direction " << d;
        }
    }
}

TEST_F(SightGridTest, CountsSaturateInsteadOfWrapping) {
    lista->removeSight(10, 10, 0, kFullDisc);  // never explored: stays so
    EXPECT_EQ(lista->sightAt(10, 10), kSightNeverExplored);
    lista->addSight(10, 10, 0, kFullDisc);
    lista->removeSight(10, 10, 0, kFullDisc);
    lista->removeSight(10, 10, 0, kFullDisc);  // at 0: stays 0
    EXPECT_EQ(lista->sightAt(10, 10), 0);
    // The cell starts at 0 here, and 300 additions go past the ceiling. Additions above it are not
    // remembered, so a single removal afterwards gives the ceiling less one.
    for (int i = 0; i < 300; ++i) lista->addSight(10, 10, 0, kFullDisc);
    EXPECT_EQ(lista->sightAt(10, 10), kSightMaxSources);  // seen, never "never explored"
    lista->removeSight(10, 10, 0, kFullDisc);
    EXPECT_EQ(lista->sightAt(10, 10), kSightMaxSources - 1);
}

// The reference grid gets the values the odd arguments must clamp to: 200 becomes radius 15, -4
// becomes radius 0, and direction 12 falls back to the full disc. Equal grids prove all three at
// once.
TEST_F(SightGridTest, RadiiAndDirectionsOutsideTheShapesAreClamped) {
    cLista reference;
    const auto section = buildGuardMaskSection(makeGuardMasks());
    ASSERT_EQ(reference.adoptSightShapes(section.data(), section.size()), 1);
    reference.addSight(30, 30, 15, kFullDisc);
    reference.addSight(30, 30, 0, kFullDisc);
    lista->addSight(30, 30, 200, kFullDisc);  // a radius from a record, above 15
    lista->addSight(30, 30, -4, 12);          // a negative radius and no such direction
    EXPECT_EQ(std::memcmp(reference.sightGrid, lista->sightGrid, sizeof reference.sightGrid), 0);
}

TEST_F(SightGridTest, TheWholeMapAndLinesTouchOnlyInteriorCells) {
    lista->addSight(5, 5, kWholeMapRadius, kFullDisc);
    // Adding and then removing the whole map leaves each interior cell explored with count 0,
    // which is the starting state for the line checks below.
    lista->removeSight(5, 5, kWholeMapRadius, kFullDisc);
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y) {
            const bool border = x == 0 || y == 0 || x == kMapSide - 1 || y == kMapSide - 1;
            ASSERT_EQ(lista->sightAt(x, y), border ? kSightNeverExplored : 0) << x << "," << y;
        }
    // The lines are column 7 and row 9, each running through the interior from 1 to 62. Their
    // crossing is counted once per line, so removal has to take it off twice to get back to 0.
    lista->addSightLines(7, 9);
    EXPECT_EQ(lista->sightAt(7, 1), 1);
    EXPECT_EQ(lista->sightAt(7, 9), 2);  // on both lines
    EXPECT_EQ(lista->sightAt(62, 9), 1);
    EXPECT_EQ(lista->sightAt(63, 9), kSightNeverExplored);
    EXPECT_EQ(lista->sightAt(8, 8), 0);
    lista->removeSightLines(7, 9);
    EXPECT_EQ(lista->sightAt(7, 9), 0);
    // A disc at the border stays off the border.
    lista->addSight(0, 0, 5, kFullDisc);
    EXPECT_EQ(lista->sightAt(0, 3), kSightNeverExplored);
    EXPECT_EQ(lista->sightAt(1, 1), 1);
}

// Shares are counted per player, but the sight of that player's units enters the grid on the first
// share and leaves with the last unshare. The count here goes 1, 2, 1, 0 while the cell under the
// tank stays at 1 until the final step. Units flagged off the map add nothing.
TEST_F(SightGridTest, ASharedPlayersSightIsAddedOnceAndRemovedWithTheLastUnshare) {
    const uint16_t unit = spawn(T_TANK, 1, 30, 30);
    const uint16_t inside = spawn(T_TANK, 1, 40, 40);
    objectPool[inside].flags |= OBJF_OFF_MAP;
    lista->shareVision(1);
    EXPECT_EQ(lista->sightAt(30, 30), 1);
    EXPECT_EQ(lista->sightAt(40, 40), kSightNeverExplored);
    lista->shareVision(1);
    EXPECT_EQ(lista->sightAt(30, 30), 1);
    lista->unshareVision(1);
    EXPECT_EQ(lista->sightAt(30, 30), 1);
    lista->unshareVision(1);
    EXPECT_EQ(lista->sightAt(30, 30), 0);
    EXPECT_EQ(lista->visionShare[1], 0);
    lista->unshareVision(1);  // without a share: refused
    EXPECT_EQ(lista->visionShare[1], 0);
    // The unit moved while unshared; sharing again sees it where it is now.
    objectPool[unit].xCel = 50;
    // Nothing of this player is in the grid while its count is 0, so a move made then needs no
    // grid update. The new share reads current positions and lights x 50, not x 30.
    lista->shareVision(1);
    EXPECT_EQ(lista->sightAt(50, 30), 1);
    EXPECT_EQ(lista->sightAt(30, 30), 0);
    lista->shareVision(kNeutralPlayer);  // the neutral owner never counts
    EXPECT_FALSE(lista->sightCounts(kNeutralPlayer));
}

TEST_F(SightGridTest, SharedEffectsAddTheirSightByType) {
    // The hook answers the same for an effect at sharing and at unsharing. That matters because
    // the removal must take off exactly the cells the addition counted.
    listaHooks.effectSight = [](uint16_t fx, tEffectSight& s) {
        s.x = objectPool[fx].xCel;
        s.y = objectPool[fx].yCel;
        s.radius = 2;
        s.state = 151;
        s.sweepDir = 0;
        s.sweepY = 3;
        return 1;
    };
    auto effect = [&](uint16_t type, int x, int y) {
        const uint16_t id = lists_->allocFx();
        objectPool[id].setType(type);
        objectPool[id].player = 1;
        objectPool[id].xCel = uint8_t(x);
        objectPool[id].yCel = uint8_t(y);
        return id;
    };
    const uint16_t mine = effect(79, 20, 20);
    effect(84, 40, 20);
    effect(188, 0, 0);  // sweep north: rows 1..3
    lista->shareVision(1);
    EXPECT_EQ(lista->sightAt(22, 20), 1);
    EXPECT_TRUE(objectPool[mine].flags & OBJF_REDRAW);
    EXPECT_EQ(lista->sightAt(40, 22), 1);
    // The sweeping effect stands at x 0 yet lights x 30, since a sweep covers rows across the map
    // and not a disc around the effect.
    EXPECT_EQ(lista->sightAt(30, 3), 1);
    EXPECT_EQ(lista->sightAt(30, 4), kSightNeverExplored);
    lista->unshareVision(1);
    EXPECT_EQ(lista->sightAt(22, 20), 0);
    EXPECT_EQ(lista->sightAt(30, 3), 0);
}

TEST_F(SightGridTest, VisibilityMarksKeepThePreviousHiddenCache) {
    const uint16_t unit = spawn(T_TANK, 1, 30, 30);
    objectPool[unit].flags = 0x40;  // hidden cache 1
    lista->invalidateVisibilityAround(30, 31, 3);
    // The old hidden bit 0x40 reappears as 0x100 and the four bits 0xF0 are all set, which
    // together make 0x1F0.
    EXPECT_EQ(objectPool[unit].flags & 0x3F0u, 0x1F0u);
    objectPool[unit].flags = 0;
    // The unit belongs to player 1, so a call for player 0 leaves its flags alone and the call for
    // player 1 sets 0xF0. With no hidden bit set before, nothing appears above those four.
    lista->invalidateVisibility(0);
    EXPECT_EQ(uint32_t(objectPool[unit].flags), 0u);
    lista->invalidateVisibility(1);
    EXPECT_EQ(uint32_t(objectPool[unit].flags), 0xF0u);
}

}  // namespace
