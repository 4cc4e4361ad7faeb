// Sharing a player's vision while its sight-giving effects are alive: the
// share adds what each effect holds, and the effect's own course and the
// unshare take it back without leaving a cell seen.
#include "world/combat/effect_sight.h"

#include "intelligence_fixture.h"
#include "world/combat/effects.h"

namespace {

class EffectSightTest : public IntelligenceFixture {
protected:
    void SetUp() override {
        IntelligenceFixture::SetUp();
        listaHooks.effectSight = effectSightOf;
        sightSpy = &spy_;
        lista->shareVision(0);
        lista->shareVision(2);
    }
    bool seen(int x, int y) const { return lista->sightAt(x, y) != 0 && lista->sightAt(x, y) != kSightNeverExplored; }
    uint16_t reveal(uint8_t owner, int x, int y, int radius, int32_t timer = 50) {
        tFxSpawn s;
        s.type = 84;
        s.player = owner;
        s.paramC = uint8_t(x);
        s.paramD = uint8_t(y);
        s.area = uint16_t(radius);
        s.timer = timer;
        return createFx(s);
    }
    uint16_t sweep(uint8_t owner, int dir) {
        tFxSpawn s;
        s.type = 188;
        s.player = owner;
        s.paramB = uint8_t(dir);
        return createFx(s);
    }
    // Interior cells seen by an odd number of sources.
    int oddCells() const {
        int odd = 0;
        for (int x = 1; x < kMapSide - 1; ++x)
            for (int y = 1; y < kMapSide - 1; ++y) {
                const uint8_t v = lista->sightAt(x, y);
                if (v != kSightNeverExplored && (v & 1)) ++odd;
            }
        return odd;
    }
    int seenCells() const {
        int n = 0;
        for (int x = 1; x < kMapSide - 1; ++x)
            for (int y = 1; y < kMapSide - 1; ++y) n += seen(x, y) ? 1 : 0;
        return n;
    }
    cSightSpy spy_;
};

TEST_F(EffectSightTest, ASightMissionShowsTheTargetsRevealMarkerAndLandedMissileUntilItExpires) {
    types_[12].setU8At(kTypeRecordSize - 1, 2);
    const uint16_t marker = reveal(1, 40, 40, 3);
    const uint16_t missile = missileOf(1, 20, 45);
    ASSERT_NE(marker, 0);
    ASSERT_NE(missile, 0);
    objectPool[missile].state = FXST_FLIGHT;  // out of hiding, falling on (20, 45)
    ASSERT_FALSE(seen(40, 40));
    const uint16_t c = centre(0, 10, 10);
    nextCard(0, 0);
    spies_->startCreditMission(c, ORDEM_SPY_SIGHT, 1, 0, 0);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    ASSERT_EQ(spy_.has(0, 1), 1);
    EXPECT_TRUE(seen(40, 40));
    EXPECT_TRUE(seen(43, 40)) << "the marker's whole disc";
    EXPECT_TRUE(seen(20, 45));
    EXPECT_TRUE(seen(22, 45)) << "the missile sees as far as its launcher type says";
    for (int turn = 0; turn < testTuning().sightTicks; ++turn) spy_.tick();
    EXPECT_EQ(spy_.count(), 0);
    EXPECT_FALSE(seen(40, 40));
    EXPECT_FALSE(seen(20, 45));
    EXPECT_EQ(lista->sightAt(40, 40), 0) << "seen once, so explored";
}

// Twin effects: one of the ally (shared all along), one of the enemy, advanced
// together. Once the enemy is shared every cell must be seen by both or by
// neither; a share that adds a line or ring too many or too few leaves odd
// counts, and so does one that the effect's own later removal does not match.
TEST_F(EffectSightTest, SharingMidwayAddsExactlyWhatEachEffectHolds) {
    struct Case {
        const char* what;
        int dir;    // a sweep's direction, or -1 for a reveal marker
        int steps;  // turns run before the share
    };
    const Case cases[] = {
        {"rows sweeping down", 0, 5},   {"rows sweeping up", 1, 5},      {"columns sweeping left", 2, 5},
        {"columns sweeping right", 3, 5}, {"a sweep holding", 0, 62},    {"rows cleared from the top", 0, 70},
        {"rows cleared from the bottom", 1, 70}, {"columns cleared from the right", 2, 70},
        {"columns cleared from the left", 3, 70}, {"a shrinking reveal marker", -1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const uint16_t a = k.dir < 0 ? reveal(2, 30, 30, 5, 1) : sweep(2, k.dir);
        const uint16_t b = k.dir < 0 ? reveal(1, 30, 30, 5, 1) : sweep(1, k.dir);
        ASSERT_TRUE(a != 0 && b != 0);
        auto step = [&](uint16_t fx) { k.dir < 0 ? stepReveal(fx) : stepSweep(fx); };
        for (int i = 0; i < k.steps; ++i) {
            step(a);
            step(b);
        }
        lista->shareVision(1);
        EXPECT_EQ(oddCells(), 0) << "after the share";
        for (int i = 0; i < 200 && objectLists->isFx(a); ++i) {
            step(a);
            step(b);
        }
        EXPECT_EQ(oddCells(), 0) << "after the effects ended";
        lista->unshareVision(1);
        EXPECT_EQ(oddCells(), 0);
        EXPECT_FALSE(objectLists->isFx(b));
    }
}

// The carried flag's marker moves and drops its carrier's sight, so a share
// must add that sight and not the carried object's own (here the wider one).
TEST_F(EffectSightTest, ACarriedFlagIsSharedWithItsCarriersSightSoItsDropLeavesNothingSeen) {
    const tEffectHooks savedEffects = effectHooks;
    effectHooks.putOnMap = [](uint16_t, int, int) {};
    types_[T_SPECIAL].sight = 9;
    const uint16_t carrier = spawn(T_HARVESTER, 1, 30, 30);
    const uint16_t flag = spawn(T_SPECIAL, kNeutralPlayer, 32, 30);
    tFxSpawn s;
    s.type = 186;
    s.target = carrier;
    s.src = flag;
    s.player = 1;
    const uint16_t marker = createFx(s);
    ASSERT_NE(marker, 0);
    lista->shareVision(1);
    EXPECT_EQ(lista->sightAt(30, 30), 2) << "the carrier and its marker";
    EXPECT_FALSE(seen(38, 30)) << "not the flag's wider sight";
    dropCarriedObject(marker, true);
    lista->unshareVision(1);
    EXPECT_EQ(seenCells(), 0);
    effectHooks = savedEffects;
}

}  // namespace
