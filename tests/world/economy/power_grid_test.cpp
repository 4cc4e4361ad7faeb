// The power grid: joining by mutual range, merging and splitting with dense
// ids, supply, summaries, alerts, and its invariants over random sequences.
#include "world/economy/power_grid.h"

#include <gtest/gtest.h>

#include "base/empty_hook.h"
#include "battle_players_fixture.h"
#include "power_grid_fixture.h"

using powertest::checkPowerInvariants;
using powertest::Member;
using powertest::PowerSequence;
using powertest::PowerWorld;

namespace {

// Each test gets an empty world and an empty grid. join() places a building and connects it, and
// the tests read the outcome back through group, the network sums and query.
class PowerGridTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(grid_.init()); }
    // A first-side building with radius r at (x, y), entered.
    int32_t join(uint16_t id, int r, int x, int y, int32_t gen, int32_t need, uint8_t owner = 0) {
        // The building has to stand in the world first: connect is given only the id and the two
        // amounts, while links depend on where the building is and how far it reaches.
        world_.placeWithRadius(id, r, owner, x, y);
        return grid_.connect(id, gen, need);
    }
    int32_t received(uint16_t id) {
        // Starts at -1 so that a query which wrote nothing could not pass for an answer of 0.
        int32_t r = -1;
        grid_.query(id, nullptr, nullptr, &r);
        return r;
    }
    PowerWorld world_;
    cPowerGrid grid_;
};

TEST_F(PowerGridTest, ALinkNeedsBothRadiiToReach) {
    EXPECT_EQ(join(1, 6, 10, 10, 0, 0), 1);
    EXPECT_EQ(join(2, 4, 15, 10, 0, 0), 2) << "A reaches B at 5 but B's radius 4 does not reach A";
    EXPECT_EQ(join(3, 5, 10, 15, 0, 0), 1) << "both radii reach: one network";
    // Each link is counted from both ends, so one linked pair makes 2.
    EXPECT_EQ(grid_.linkCount(), 2);
    EXPECT_EQ(join(4, 3, 0, 10, 0, 0), 3) << "a border cell never links";
    EXPECT_EQ(grid_.connect(1, 5, 5), 0) << "a building already in the grid";
}

TEST_F(PowerGridTest, JoiningThreeNetworksKeepsTheIdsDense) {
    join(1, 5, 10, 10, 10, 1);
    join(2, 5, 20, 10, 20, 2);
    join(3, 5, 15, 14, 30, 3);
    join(4, 5, 40, 40, 40, 4);   // network 4, the highest id
    // networkCount includes id 0, which is no network: four networks give 5.
    ASSERT_EQ(grid_.networkCount(), 5);
    const int32_t merged = join(8, 5, 15, 10, 5, 5);   // 5, 5 and 4 cells from the three
    EXPECT_EQ(grid_.networkCount(), 3);
    for (uint16_t id : {1, 2, 3}) EXPECT_EQ(grid_.group(id), merged);
    // 10 + 20 + 30 from the three networks and 5 from the building that joined them.
    EXPECT_EQ(grid_.networkProduction(merged), 65);
    EXPECT_EQ(grid_.networkDemand(merged), 11);
    EXPECT_LT(grid_.group(4), 3) << "the highest id moved into a freed one";
    EXPECT_EQ(grid_.networkProduction(grid_.group(4)), 40) << "and kept its sums";
    EXPECT_EQ(grid_.totalProduction(), 105);
    EXPECT_EQ(grid_.linkCount(), 6);
}

TEST_F(PowerGridTest, RemovingTheMiddleOfAChainSplitsItWithExactSums) {
    // The neighbours stand 4 cells apart and the ends 8, beyond radius 5, so only building 2 holds
    // the chain together.
    join(1, 5, 10, 10, 100, 10);
    join(2, 5, 14, 10, 0, 40);
    join(3, 5, 18, 10, 50, 20);
    ASSERT_EQ(grid_.group(3), 1);
    grid_.remove(2);
    world_.lift(2);
    EXPECT_NE(grid_.group(1), grid_.group(3));
    EXPECT_EQ(grid_.networkCount(), 3);
    EXPECT_EQ(grid_.networkProduction(grid_.group(1)), 100);
    EXPECT_EQ(grid_.networkDemand(grid_.group(3)), 20);
    EXPECT_EQ(grid_.linkCount(), 0);
    EXPECT_EQ(grid_.totalDemand(), 30);
}

TEST_F(PowerGridTest, RemovingAnIsolatedBuildingMovesTheHighestIdIntoItsPlace) {
    join(1, 2, 10, 10, 1, 0);
    join(2, 2, 30, 10, 2, 0);
    join(3, 2, 50, 10, 3, 0);
    grid_.remove(1);
    EXPECT_EQ(grid_.networkCount(), 3);
    // Ids stay dense by moving network 3 into the freed id 1 with its sums; the id it left must
    // read as empty.
    EXPECT_EQ(grid_.group(3), 1);
    EXPECT_EQ(grid_.networkProduction(1), 3);
    EXPECT_EQ(grid_.networkProduction(3), 0);
}

TEST_F(PowerGridTest, SupplyScalesDemandByTheNetworksRatio) {
    join(1, 5, 10, 10, 30, 0);
    join(2, 5, 12, 10, 0, 40);
    join(3, 5, 14, 10, 0, 20);
    EXPECT_EQ(received(2), 20) << "40 x 30 / 60";
    EXPECT_EQ(received(3), 10);
    EXPECT_EQ(received(1), 0) << "a producer without demand receives nothing";
    // Work rates are in 256ths: production 30 for a demand of 60 gives 128, and a building that
    // needs nothing runs at the full 256.
    EXPECT_EQ(grid_.workRate(2), 128);
    EXPECT_EQ(grid_.workRate(1), 256);
    join(4, 5, 40, 40, 500, 0);
    EXPECT_EQ(received(4), 0) << "a network with demand 0 gives 0";
    EXPECT_EQ(received(9), 0) << "not in the grid";
    // demand x production needs 64 bits.
    join(5, 5, 60, 60, 65535, 65535);
    join(6, 5, 62, 60, 65535, 1);
    // Production is 131070 and demand 65536; 65535 x 131070 is about 8.6 billion, past 32 bits,
    // before the division brings it down to 131068.
    EXPECT_EQ(received(5), int32_t(int64_t(65535) * 131070 / 65536));
}

TEST_F(PowerGridTest, PoolsHoldTheSecondSideByOwner) {
    world_.placeWithRadius(1, 3, 2, 10, 10);
    world_.placeWithRadius(2, 3, 2, 80, 80);
    // Pools ignore distance: both buildings land in the pool of owner 2 though they stand 70 cells
    // apart in each direction. Building 1 then gets 40 x 20 / 40 = 20.
    EXPECT_EQ(grid_.addUnlinked(1, 10, 40), kFirstPowerPool + 2);
    EXPECT_EQ(grid_.addUnlinked(2, 10, 0), kFirstPowerPool + 2);
    EXPECT_EQ(received(1), 20);
    EXPECT_EQ(grid_.totalProduction(), 0) << "pools are not linked networks";
    grid_.remove(1);
    EXPECT_EQ(grid_.networkDemand(kFirstPowerPool + 2), 0);
    world_.placeWithRadius(3, 3, PLAYER_NEUTRAL, 20, 20);
    EXPECT_EQ(grid_.addUnlinked(3, 1, 1), 0) << "the neutral owner has no pool";
}

TEST_F(PowerGridTest, NoIdIsLeftAfter239Networks) {
    uint16_t id = 1;
    // Cells 3 apart with radius 1 never link, so each building takes a network id of its own, from
    // 1 up to 239.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 && id < 240; ++x, ++id) ASSERT_EQ(join(id, 1, 2 + x * 3, 2 + y * 3, 1, 1), id);
    EXPECT_EQ(grid_.networkCount(), 240);
    EXPECT_EQ(join(240, 1, 100, 100, 1, 1), 0);
    EXPECT_EQ(grid_.group(240), 0);
    // Preset to 5 so that the 0 below must have been written by the query.
    int32_t r = 5;
    grid_.query(240, nullptr, nullptr, &r);
    EXPECT_EQ(r, 0) << "it has no power";
}

TEST_F(PowerGridTest, NetworkInfoCentresOnCountedMembers) {
    world_.type(100 + 5).sight = 5;
    join(1, 5, 10, 10, 0, 0, 1);
    join(2, 5, 14, 10, 0, 0, 1);
    join(3, 5, 12, 14, 0, 0, 0);
    // The centre is the integer mean: x = 36 / 3 = 12 and y = 34 / 3 = 11. The owner is the one
    // with most members, two of three here, and the spread is the mean distance from the centre, 7
    // / 3 = 2.
    tNetworkInfo info = grid_.networkInfo(1);
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(info.owner, 1);
    EXPECT_EQ(info.x, 12);
    EXPECT_EQ(info.y, 11);
    EXPECT_EQ(info.spread, (2 + 2 + 3) / 3);
    // Only excluded types: not valid.
    for (uint16_t t : {22, 23, 24, 47, 48}) world_.type(t).sight = 5;
    world_.place(10, 22, 0, 60, 60);
    grid_.connect(10, 0, 0);
    world_.place(11, 48, 0, 62, 60);
    grid_.connect(11, 0, 0);
    EXPECT_EQ(grid_.networkInfo(grid_.group(10)).count, 0);
}

TEST_F(PowerGridTest, LowPowerAlertAtMostOncePer900Turns) {
    BattlePlayers players{2};
    int messages = 0;
    // The hook's lambda captures nothing and so reaches the counter through this static pointer.
    static int* counter = nullptr;
    counter = &messages;
    powerGridHooks.lowPowerMessage = [] { ++*counter; };
    join(1, 5, 10, 10, 10, 50, 0);   // short, mostly player 0
    grid_.lowPowerAlert(0, 1);
    grid_.lowPowerAlert(0, 2);
    grid_.lowPowerAlert(0, 900);
    EXPECT_EQ(messages, 1);
    // The last alert was on turn 1 and the calls on turns 2 and 900 did not push it back, so 901
    // is the first turn that is 900 later.
    grid_.lowPowerAlert(0, 901);
    EXPECT_EQ(messages, 2);
    // Player 1's short network belongs mostly to others: no alert.
    grid_.lowPowerAlert(1, 5000);
    EXPECT_EQ(messages, 2);
    // A second-side player: only its pool counts.
    players.table().info(1)->side = 1;
    world_.placeWithRadius(5, 3, 1, 40, 40);
    grid_.addUnlinked(5, 0, 10);
    // The same turn again: the call refused above did not start player 1's waiting time.
    grid_.lowPowerAlert(1, 5000);
    EXPECT_EQ(messages, 3);
}

TEST_F(PowerGridTest, EmptyGeometryHooksAreReported) {
    powerGridHooks.sightDisc = nullptr;
    static std::string reported;
    // The old handler is put back before the check, so a later empty hook is not reported into
    // this test's string.
    const auto saved = setEmptyHookHandler([](const char* name) { reported = name; });
    join(1, 5, 10, 10, 1, 1);
    setEmptyHookHandler(saved);
    EXPECT_EQ(reported, "powerGrid.sightDisc");
}

TEST_F(PowerGridTest, PlacementPreviewListsTheBuildingsThatWouldLink) {
    join(1, 5, 10, 10, 0, 0);
    join(2, 2, 14, 10, 0, 0);    // radius 2: reaches neither building 1 nor (12, 12)
    join(3, 5, 40, 40, 0, 0);
    EXPECT_EQ(grid_.previewLinks(12, 12, 5), 1);
    // The last argument limits the test to one network, and 0 accepts any.
    EXPECT_EQ(grid_.wouldLink(12, 12, 5, 1, 0), 1);
    EXPECT_EQ(grid_.wouldLink(12, 12, 5, 1, 3), 0) << "network 3 is out of reach";
    EXPECT_EQ(grid_.wouldLink(13, 10, 5, 1, 2), 1);
    static uint16_t hiddenId = 1;
    powerGridHooks.isHidden = [](uint16_t id) { return id == hiddenId ? 1 : 0; };
    EXPECT_EQ(grid_.previewLinks(12, 12, 5), 0) << "a building hidden from the local player is not shown";
    EXPECT_EQ(grid_.wouldLink(12, 12, 5, 1, 0), 1) << "the computer player's test sees it";
}

TEST_F(PowerGridTest, OverlayShowsANetworkAndItsEfficiency) {
    join(1, 5, 10, 10, 30, 60);
    join(2, 5, 40, 40, 0, 0);
    world_.placeWithRadius(3, 3, 1, 60, 60);
    grid_.addUnlinked(3, 5, 5);
    grid_.showNetworkOf(1);
    EXPECT_EQ(grid_.overlayNetwork(), 1);
    EXPECT_EQ(grid_.markOverlay(), 50);
    grid_.showNetworkOf(2);
    EXPECT_EQ(grid_.markOverlay(), 25) << "no production and no demand";
    EXPECT_NE(objectPool[1].flags & OBJF_REDRAW, 0u) << "leaving a network redraws its producers";
    grid_.showAll();
    // All linked networks together: 30 / 60 = 50. The pool's 5 and 5 stay out, or the result would
    // be 53.
    EXPECT_EQ(grid_.markOverlay(), 50);
    grid_.showNetworkOf(3);
    EXPECT_EQ(grid_.overlayNetwork(), OVERLAY_NONE) << "pools have no overlay";
}

// The invariants after every step of random sequences: a sparse one in which
// every link fits the pool and ids are left, a dense one that runs the link
// pool out, and a wide one that runs the ids out.
TEST(PowerGridProperty, InvariantsHoldOverRandomJoinsAndRemovals) {
    struct Config { int buildings, mapSize, maxRadius, steps; bool expectDrops, expectIdsRanOut; };
    const Config configs[] = {
        {300, 200, 5, 1500, false, false}, {1000, 64, 12, 2500, true, false}, {1000, 200, 5, 2500, false, true}};
    for (const Config& c : configs) {
        // Fixed seeds make a failing step repeatable from the message alone.
        for (uint32_t seed : {1u, 2u}) {
            PowerWorld world;
            cPowerGrid grid;
            ASSERT_TRUE(grid.init());
            PowerSequence seq(world, grid, c.buildings, c.mapSize, c.maxRadius, seed);
            for (int step = 0; step < c.steps; ++step) {
                // Grow to the full count first, then mix.
                const bool grow = seq.present() < c.buildings / 2 || seq.next() % 2 == 0;
                // While fewer than half the buildings are present the step tries a join; from
                // there on a random number decides. A join that fails is followed by a removal.
                if (!(grow && seq.join())) seq.removeOne();
                const std::string broken = checkPowerInvariants(grid, seq.members(), seq.idsRanOut());
                ASSERT_EQ(broken, "") << "seed " << seed << " step " << step;
            }
            EXPECT_EQ(grid.droppedLinks() > 0, c.expectDrops) << "seed " << seed;
            EXPECT_EQ(seq.idsRanOut(), c.expectIdsRanOut) << "seed " << seed;
            while (seq.present() > 0) seq.removeOne();
            // Only id 0 is left once all buildings are gone.
            EXPECT_EQ(grid.networkCount(), 1);
            EXPECT_EQ(grid.linkCount(), 0);
            EXPECT_EQ(checkPowerInvariants(grid, seq.members(), seq.idsRanOut()), "");
        }
    }
}

}  // namespace
