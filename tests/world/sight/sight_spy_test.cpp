// Timed sight grants: sharing with the local view, expiry, stance changes and
// the refusals that keep the table and the share counts sound.
#include "world/sight/sight_spy.h"

#include <cstdio>
#include <string>
#include <vector>

#include "spatial_fixture.h"
#include "test_support.h"

namespace {

// Player 0 is local, 2 its ally, 1 the enemy whose units stand at (30, 30).
class SightSpyTest : public SpatialFixture {
protected:
    // The base set-up comes first because it prepares the grid that the shares go into. The hooks
    // are global, so they are saved before one is replaced. The replacement captures nothing and
    // can only record into a static list, which outlives a test and therefore has to be emptied
    // here.
    void SetUp() override {
        SpatialFixture::SetUp();
        lista->shareVision(0);
        lista->shareVision(2);
        spawn(T_TANK, 1, 30, 30);
        savedHooks_ = sightSpyHooks;
        forgotten.clear();
        sightSpyHooks.forgetGhostBuildings = [](int32_t p) { forgotten.push_back(p); };
    }
    void TearDown() override {
        sightSpyHooks = savedHooks_;
        SpatialFixture::TearDown();
    }
    // A cell can be unseen in two ways, never explored or explored with count 0, and both must
    // read as not seen.
    bool enemySeen() const { return lista->sightAt(30, 30) != kSightNeverExplored && lista->sightAt(30, 30) != 0; }
    cSightSpy spy;
    tSightSpyHooks savedHooks_;
    // Players whose remembered buildings were dropped, in order.
    static inline std::vector<int32_t> forgotten;
};

// The grant names the spy, the target and the number of turns. Three turns count down 3, 2, 1, 0,
// so the third tick removes the entry and gives back its share.
TEST_F(SightSpyTest, AnAlliedSpysGrantShowsTheTargetUntilItsLastTurn) {
    ASSERT_EQ(spy.grant(2, 1, 3), 1);
    EXPECT_TRUE(enemySeen());
    EXPECT_EQ(forgotten, std::vector<int32_t>{1}) << "the target's buildings are seen now, not remembered";
    EXPECT_EQ(spy.has(2, 1), 1);
    spy.tick();
    spy.tick();
    EXPECT_TRUE(enemySeen());
    spy.tick();
    EXPECT_FALSE(enemySeen());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(lista->visionShare[1], 0);
}

// The table accepts the grant whatever the stance, but the target is shared, and its remembered
// buildings dropped, only while the spy is allied with the local player. Reapplying comes after
// the stance is set to allied; revoking must still work when the stance has already changed back.
TEST_F(SightSpyTest, AGrantOfAnUnalliedSpyShowsOnlyOnceItBecomesAllied) {
    stance(0, 2, STATUS_NEUTRAL);
    ASSERT_EQ(spy.grant(2, 1, 5), 1);
    EXPECT_FALSE(enemySeen());
    EXPECT_TRUE(forgotten.empty());
    stance(0, 2, STATUS_ALLY);
    spy.reapply(2);
    EXPECT_TRUE(enemySeen());
    EXPECT_EQ(forgotten, std::vector<int32_t>{1});
    stance(0, 2, STATUS_NEUTRAL);
    spy.revoke(2);
    EXPECT_FALSE(enemySeen());
    EXPECT_EQ(lista->visionShare[1], 0);
}

// Each grant holds its own share, so the target's count is 2. The first tick ends one grant and
// leaves 1, which keeps the sight.
TEST_F(SightSpyTest, TwoGrantsOnOneTargetKeepItSharedUntilBothExpire) {
    spy.grant(0, 1, 1);
    spy.grant(2, 1, 2);
    EXPECT_EQ(lista->visionShare[1], 2);
    spy.tick();
    EXPECT_TRUE(enemySeen());
    spy.tick();
    EXPECT_FALSE(enemySeen());
}

// The entries start with 5, 1 and 4 turns. The second expires, the last moves into its slot, and
// that slot is visited again in the same pass, giving 4 and 3. Stepping on would leave the moved
// entry at 4, one turn too long.
TEST_F(SightSpyTest, AnExpiringMiddleEntryTakesTheLastWhichCountsDownInTheSamePass) {
    spy.grant(0, 1, 5);
    spy.grant(0, 2, 1);
    spy.grant(2, 1, 4);
    spy.tick();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.entry(0).cont, 4);
    EXPECT_EQ(spy.entry(1).src, 2);
    EXPECT_EQ(spy.entry(1).cont, 3);
}

TEST_F(SightSpyTest, ASeventeenthGrantAndAGrantOfNoTurnsAreRefused) {
    // Repeated grants for the same pair are not merged: each takes a slot and a share, so the
    // share count equals the table size and the refused grant must not raise it.
    for (int i = 0; i < kSightSpyEntries; ++i) ASSERT_EQ(spy.grant(0, 1, 10 + i), 1);
    EXPECT_EQ(spy.grant(0, 1, 50), 0);
    EXPECT_EQ(spy.count(), kSightSpyEntries);
    EXPECT_EQ(lista->visionShare[1], kSightSpyEntries);
    cSightSpy other;
    EXPECT_EQ(other.grant(0, 1, 0), 0);
    EXPECT_EQ(other.grant(0, 9, 3), 0);
    EXPECT_EQ(other.count(), 0);
    EXPECT_EQ(other.refusedGrants(), 2);
}

TEST_F(SightSpyTest, TheTableSavesRestoresAndDumpsItsEntries) {
    spy.grant(2, 1, 7);
    spy.grant(0, 2, 3);
    const auto bytes = spy.save();
    cSightSpy restored;
    ASSERT_EQ(restored.restore(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(restored.save(), bytes);
    EXPECT_EQ(restored.has(0, 2), 1);
    std::FILE* f = std::tmpfile();
    restored.dump(f);
    std::rewind(f);
    char text[200] = {};
    EXPECT_GT(std::fread(text, 1, sizeof text - 1, f), 0u);
    std::fclose(f);
    EXPECT_STREQ(text, "Sight Spy\nvetSpy[ 0]       2       1       7\nvetSpy[ 1]       0       2       3\n");
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } bad[] = {{"a count above 16", 64, 17}, {"a spy outside 0..7", 0, 8}, {"an entry without turns", 6, 0}};
    for (const auto& c : bad) {
        auto spoiled = bytes;
        spoiled[c.offset] = c.value;
        // The turns span two bytes, so both must be zero for the entry to have none.
        if (c.offset == 6) spoiled[7] = 0;
        EXPECT_EQ(restored.restore(spoiled.data(), spoiled.size()), 0) << c.what;
        // A refused restore must leave the earlier table whole, not half overwritten.
        EXPECT_EQ(restored.save(), bytes) << c.what;
    }
}

TEST_F(SightSpyTest, AGrantThatWouldDropRememberedBuildingsWithoutTheHookReportsIt) {
    sightSpyHooks.forgetGhostBuildings = nullptr;
    const auto reached = testsupport::emptyHooksReachedBy([&] { spy.grant(2, 1, 3); });
    EXPECT_EQ(reached, std::vector<std::string>{"sightSpy.forgetGhostBuildings"});
    EXPECT_TRUE(enemySeen()) << "the sight is shared all the same";
}

}  // namespace
