// The visual state: construction and damage frames, per-type looks, frozen
// buildings and the countdown building.
#include <gtest/gtest.h>

#include "behaviour_fixture.h"
#include "world/visual_state.h"

namespace {

// Sets an object's fields by hand, calls updateVisualState with a clock flag and a phase, and
// reads back the damage frame and the animation of its parts. The helper building() takes progress
// and health in percent, for a maximum of 200 hp, and sets the first five parts to no animation,
// so an animation found later was started by the call under test. A test that needs another
// maximum changes the type after that helper has run, since it writes maxHp each time. The last
// test calls playPart directly.
class VisualState : public BehaviourFixture {
protected:
    uint16_t building(uint16_t type, int percent, int hpPercent) {
        types_[type].kind = TYPEKIND_BUILDING;
        types_[type].maxHp = 200;
        const uint16_t id = place(type, 0, 20, 20);
        tObject& o = objectPool[id];
        o.set<uint8_t>(OFS_PERCENT_SHOWN, uint8_t(percent));
        o.set<uint8_t>(OFS_DAMAGE_FRAME, 7);
        o.hp = uint16_t(200 * hpPercent / 100);
        for (int n = 0; n < 5; ++n) o.parts[n].anim = ANIM_NONE;
        return id;
    }
    int frame(uint16_t id) const { return objectPool[id].get<uint8_t>(OFS_DAMAGE_FRAME); }
};

TEST_F(VisualState, FramesFollowConstructionProgressAndThenDamage) {
    struct Case { int percent, hpPercent, frame; bool partsShown; };
    for (const Case c : {Case{37, 100, 1, false}, {0, 100, 0, false}, {99, 100, 6, false}, {100, 100, 7, true},
                         {100, 40, 8, true}, {100, 10, 9, true}, {100, 150, 7, true}}) {
        const uint16_t id = building(23, c.percent, c.hpPercent);
        objectPool[id].parts[0].pose |= POSE_VISIBLE;
        updateVisualState(id, false, 0);
        EXPECT_EQ(frame(id), c.frame) << c.percent << "% " << c.hpPercent << "%";
        // partsShown alone is not the expected result: below 75% health the part is hidden too, so
        // the rows at 40% and 10% expect it hidden although construction is complete.
        EXPECT_EQ(partShown(objectPool[id], 0), c.partsShown && c.hpPercent >= 75) << c.percent;
    }
}

TEST_F(VisualState, AMaximumOfZeroCountsAsTheWorstDamage) {
    const uint16_t id = building(23, 100, 100);
    types_[23].maxHp = 0;
    updateVisualState(id, false, 0);
    EXPECT_EQ(frame(id), 9);
}

TEST_F(VisualState, TypeTwentyFourIdlesAtThePhaseOfItsId) {
    std::vector<uint16_t> ids;
    // Forty buildings are placed so that the ids a + 1 and a + 16 used below belong to buildings
    // as well. Ids 16 apart share the low four bits and so the phase.
    for (int k = 0; k < 40; ++k) ids.push_back(building(24, 100, 100));
    auto restarted = [&](uint16_t id, int phase) {
        objectPool[id].parts[0].anim = 3;
        updateVisualState(id, true, phase);
        return partAnimation(objectPool[id], 0) == 0;
    };
    const uint16_t a = ids[0], b = uint16_t(a + 16), c = uint16_t(a + 1);
    EXPECT_TRUE(restarted(a, a & 15));
    EXPECT_TRUE(restarted(b, a & 15));
    EXPECT_FALSE(restarted(c, a & 15));
    objectPool[a].parts[0].anim = 3;
    updateVisualState(a, false, a & 15);  // the clock did not advance
    EXPECT_EQ(partAnimation(objectPool[a], 0), 3);
    EXPECT_NE(objectPool[a].statusFlags & STATUSF_LOOK_CHANGED, 0);
}

TEST_F(VisualState, AFrozenBuildingStopsEveryAnimation) {
    const uint16_t id = building(48, 100, 100);
    updateVisualState(id, false, 0);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(partAnimation(objectPool[id], n), n);
    objectPool[id].freeze = 5;
    updateVisualState(id, false, 0);
    updateVisualState(id, false, 0);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(partAnimation(objectPool[id], n), ANIM_NONE);
}

TEST_F(VisualState, TheCountdownBuildingSpeedsUpAsItsTurnsRunOut) {
    struct Case { int left, anim; };
    // The values sit on both sides of each limit: 20 and 11 play animation 0, 10 and 6 play 1, 5
    // and 0 play 2.
    for (const Case c : {Case{20, 0}, {11, 0}, {10, 1}, {6, 1}, {5, 2}, {0, 2}}) {
        const uint16_t id = building(63, 100, 100);
        objectPool[id].set<uint16_t>(OFS_COUNTDOWN_A, uint16_t(c.left));
        updateVisualState(id, false, 0);
        EXPECT_EQ(partAnimation(objectPool[id], 0), c.anim) << c.left;
    }
}

TEST_F(VisualState, ASwitchIndexBeyondTheTableKeepsTheDecorationAnimating) {
    types_[340].kind = TYPEKIND_OTHER;
    const uint16_t id = place(340, kNeutralPlayer, 20, 20);
    objectPool[id].parts[0].anim = ANIM_NONE;
    objectPool[id].set<uint8_t>(OFS_DD_TRIGGERED, 1);
    objectPool[id].set<uint8_t>(OFS_DD_SWITCH, 255);
    updateVisualState(id, false, 0);
    EXPECT_EQ(partAnimation(objectPool[id], 0), 0);
}

TEST_F(VisualState, PlayingTheSameAnimationAgainChangesNothing) {
    const uint16_t id = building(23, 100, 100);
    tObject& o = objectPool[id];
    playPart(o, 0, 2);
    EXPECT_NE(o.parts[0].pose & POSE_CHANGED, 0);
    o.parts[0].pose &= uint16_t(~POSE_CHANGED);
    // The low four bits hold the animation, here 2, and 5 goes into the bits above: 2 | 5 << 4 =
    // 82. A second call that started the animation afresh would lose the 5 or set POSE_CHANGED
    // again.
    o.parts[0].anim = uint16_t(o.parts[0].anim | (5 << 4));
    playPart(o, 0, 2);
    EXPECT_EQ(o.parts[0].pose & POSE_CHANGED, 0);
    EXPECT_EQ((o.parts[0].anim >> 4) & 0x7F, 5);
}

}  // namespace
