// Base regions: joining, merging neighbours, splitting when the link goes,
// and the refusals when regions or nodes run out.
#include "world/economy/base_regions.h"

#include <cstring>

#include "spatial_fixture.h"

namespace {

class BaseRegionTest : public SpatialFixture {
protected:
    tPlayerState& s() { return *players->state(0); }
    const tBase& base(int r) { return players->state(0)->baseList[r]; }
    uint8_t region(int sx, int sy) { return players->state(0)->baseRegion[sx][sy]; }
    // Nodes on the free list plus nodes on every region's list: always 1,023.
    int nodesAccounted() {
        const tBaseNode* n = players->nodes();
        int count = 0;
        for (uint16_t i = players->nodeFreeHead(); i; i = n[i].next) ++count;
        for (int r = 0; r < s().numBases; ++r)
            for (uint16_t i = s().baseList[r].ptConstr; i; i = n[i].next) ++count;
        return count;
    }
};

TEST_F(BaseRegionTest, NeighbouringBasesMergeIntoTheLowerRegionAndSplitAgain) {
    addBaseBuilding(1, 12, 4, 4, 0);    // sector (0, 0): region 0
    addBaseBuilding(2, 13, 20, 4, 0);   // sector (2, 0): region 1
    addBaseBuilding(3, 13, 22, 6, 0);
    ASSERT_EQ(+s().numBases, 2);
    addBaseBuilding(4, 19, 12, 4, 0);   // sector (1, 0) joins both
    EXPECT_EQ(+s().numBases, 1);
    EXPECT_EQ(+base(0).numConstr, 4);
    EXPECT_EQ(+base(0).xSum, 4 + 20 + 22 + 12);
    EXPECT_EQ(+base(0).xMed, (4 + 20 + 22 + 12) / 4);
    EXPECT_EQ(+base(0).yMed, (4 + 4 + 6 + 4) / 4);
    EXPECT_EQ(+region(2, 0), 0);
    EXPECT_EQ(nodesAccounted(), 1023);

    removeBaseBuilding(12, 4, 0);       // the link goes: two parts again
    EXPECT_EQ(+s().numBases, 2);
    EXPECT_EQ(+region(1, 0), REGION_NONE);
    EXPECT_EQ(+region(0, 0), 0);
    EXPECT_EQ(+region(2, 0), 1);
    EXPECT_EQ(+base(0).numConstr, 1);
    EXPECT_EQ(+base(0).xMed, 4);
    EXPECT_EQ(+base(1).numConstr, 2);
    EXPECT_EQ(+base(1).xSum, 42);
    EXPECT_EQ(+base(1).yMed, 5);
    EXPECT_EQ(nodesAccounted(), 1023);

    removeBaseBuilding(20, 4, 0);       // the sector keeps a building: means only
    EXPECT_EQ(+base(1).xMed, 22);
    removeBaseBuilding(22, 6, 0);       // the last slot empties and goes
    EXPECT_EQ(+s().numBases, 1);
    EXPECT_EQ(+region(2, 0), REGION_NONE);
    EXPECT_EQ(nodesAccounted(), 1023);
}

TEST_F(BaseRegionTest, RemovingWhatNoRegionHoldsChangesNothing) {
    addBaseBuilding(1, 12, 4, 4, 0);
    std::vector<uint8_t> before(sizeof(tPlayerState));
    std::memcpy(before.data(), &s(), before.size());
    removeBaseBuilding(40, 40, 0);      // no region there
    removeBaseBuilding(5, 5, 0);        // a region, but no node at that cell
    removeBaseBuilding(4, 4, kNeutralPlayer);
    EXPECT_EQ(std::memcmp(before.data(), &s(), before.size()), 0);
}

TEST_F(BaseRegionTest, AHundredAndFirstRegionAndAnEmptyPoolAreRefusedAlike) {
    // 100 regions on sectors two apart (a 256-cell grid has 16 x 16 of them).
    for (int k = 0; k < 100; ++k) addBaseBuilding(uint16_t(k + 1), 12, (k % 16) * 16, (k / 16) * 16, 0);
    ASSERT_EQ(+s().numBases, 100);
    const uint16_t freeHead = players->nodeFreeHead();
    addBaseBuilding(200, 12, 8 * 31, 8 * 31, 0);
    EXPECT_EQ(+s().numBases, 100);
    EXPECT_EQ(+region(31, 31), REGION_NONE);
    EXPECT_EQ(players->nodeFreeHead(), freeHead);
    addBaseBuilding(201, 12, 1, 1, 0);  // an existing region still takes buildings
    EXPECT_EQ(+base(0).numConstr, 2);

    players->setNodeFreeHead(0);        // the pool is empty
    addBaseBuilding(202, 12, 2, 2, 0);
    EXPECT_EQ(+base(0).numConstr, 2);
}

}  // namespace
