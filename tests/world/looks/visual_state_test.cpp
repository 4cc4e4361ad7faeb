// The visual state: construction and damage frames, per-type looks, frozen
// buildings and the countdown building.
#include <gtest/gtest.h>

#include "behaviour_fixture.h"
#include "world/works/gathering_bays.h"
#include "world/looks/visual_state.h"
#include "world/sync/world_checksum.h"

namespace {

// Each test puts objects into objectPool, sets the fields a look depends on, calls
// updateVisualState and reads back the frame, the part animations or the flags. Types are patched
// through types_ for the test at hand.
class VisualState : public BehaviourFixture {
protected:
    // The maximum of 200 turns a percentage into whole points: 40 gives 80 hp, and 150 gives 300,
    // above the maximum. The parts start on ANIM_NONE, so an animation seen after an update was
    // started by it.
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
    // While construction is below 100 the frame follows progress, from 0 at 0% to 6 at 99%. From
    // 100 on it follows hit points: 7 when healthy, 8 at 40%, 9 at 10%. Hit points above the
    // maximum still count as healthy.
    for (const Case c : {Case{37, 100, 1, false}, {0, 100, 0, false}, {99, 100, 6, false}, {100, 100, 7, true},
                         {100, 40, 8, true}, {100, 10, 9, true}, {100, 150, 7, true}}) {
        const uint16_t id = building(23, c.percent, c.hpPercent);
        objectPool[id].parts[0].pose |= POSE_VISIBLE;
        updateVisualState(id, false, 0);
        EXPECT_EQ(frame(id), c.frame) << c.percent << "% " << c.hpPercent << "%";
        // The partsShown column speaks of construction only, and the hit point limit is added
        // here. The 40% and 10% rows therefore expect part 0 hidden although their column says
        // true.
        EXPECT_EQ(partShown(objectPool[id], 0), c.partsShown && c.hpPercent >= 75) << c.percent;
    }
}

TEST_F(VisualState, AMaximumOfZeroCountsAsTheWorstDamage) {
    const uint16_t id = building(23, 100, 100);
    // The maximum is cleared after building(), which sets it to 200. The object keeps its 200 hp,
    // so the update has to pick frame 9 without dividing by the maximum.
    types_[23].maxHp = 0;
    updateVisualState(id, false, 0);
    EXPECT_EQ(frame(id), 9);
}

TEST_F(VisualState, TypeTwentyFourIdlesAtThePhaseOfItsId) {
    std::vector<uint16_t> ids;
    // Forty buildings make ids a + 16 and a + 1 belong to this type too, provided place hands out
    // ids in sequence.
    for (int k = 0; k < 40; ++k) ids.push_back(building(24, 100, 100));
    // Part 0 is put on animation 3 first, so finding 0 afterwards proves that this very update
    // restarted it. The true argument says that the clock advanced.
    auto restarted = [&](uint16_t id, int phase) {
        objectPool[id].parts[0].anim = 3;
        updateVisualState(id, true, phase);
        return partAnimation(objectPool[id], 0) == 0;
    };
    // The low four bits of the id are matched with the phase. With a = 5, both 5 and 21 give 5 and
    // restart together, while 6 gives 6 and keeps its animation.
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
    // Part n of this type plays animation n, so all three are known to run before the freeze.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(partAnimation(objectPool[id], n), n);
    objectPool[id].freeze = 5;
    updateVisualState(id, false, 0);
    // The second update makes sure that a building which stays frozen does not start its parts
    // again.
    updateVisualState(id, false, 0);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(partAnimation(objectPool[id], n), ANIM_NONE);
}

TEST_F(VisualState, TheCountdownBuildingSpeedsUpAsItsTurnsRunOut) {
    struct Case { int left, anim; };
    // The rows sit on both sides of each step: 11 still plays 0, 10 down to 6 play 1, and 5 down
    // to 0 play 2.
    for (const Case c : {Case{20, 0}, {11, 0}, {10, 1}, {6, 1}, {5, 2}, {0, 2}}) {
        const uint16_t id = building(63, 100, 100);
        objectPool[id].set<uint16_t>(OFS_COUNTDOWN_A, uint16_t(c.left));
        updateVisualState(id, false, 0);
        EXPECT_EQ(partAnimation(objectPool[id], 0), c.anim) << c.left;
    }
}

// The barrier's post stands still only while it is triggered and its switch
// is set.
TEST_F(VisualState, TheBarrierPostStandsStillWhileTriggeredAndItsSwitchIsSet) {
    // The hooks are global, so they are put back at the end for the tests that follow.
    const auto savedHooks = visualStateHooks;
    // Only switch 3 reads as set here; 4 and 255 read as clear.
    visualStateHooks.triggerSwitch = [](int n) { return n == 3 ? 1 : 0; };
    types_[340].kind = TYPEKIND_OTHER;
    const uint16_t id = place(340, kNeutralPlayer, 20, 20);
    struct Case { uint8_t triggered, sw; int anim; };
    for (const Case c : {Case{1, 3, ANIM_NONE}, {1, 4, 0}, {0, 3, 0}, {1, 255, 0}}) {
        // Each row starts from the opposite of what it expects, so the update has to change the
        // animation to pass. Without this a row could pass on what the previous one left.
        objectPool[id].parts[0].anim = c.anim == 0 ? ANIM_NONE : 0;
        objectPool[id].set<uint8_t>(OFS_DD_TRIGGERED, c.triggered);
        objectPool[id].set<uint8_t>(OFS_DD_SWITCH, c.sw);
        updateVisualState(id, false, 0);
        EXPECT_EQ(partAnimation(objectPool[id], 0), c.anim) << int(c.triggered) << " " << int(c.sw);
    }
    visualStateHooks = savedHooks;
}

TEST_F(VisualState, PlayingTheSameAnimationAgainChangesNothing) {
    const uint16_t id = building(23, 100, 100);
    tObject& o = objectPool[id];
    playPart(o, 0, 2);
    EXPECT_NE(o.parts[0].pose & POSE_CHANGED, 0);
    // The mark from the first call is cleared so that a second one would show.
    o.parts[0].pose &= uint16_t(~POSE_CHANGED);
    // The seven bits above the animation's four hold a running value. It is set to 5, and playing
    // animation 2 again must neither reset it nor mark the part.
    o.parts[0].anim = uint16_t(o.parts[0].anim | (5 << 4));
    playPart(o, 0, 2);
    EXPECT_EQ(o.parts[0].pose & POSE_CHANGED, 0);
    EXPECT_EQ((o.parts[0].anim >> 4) & 0x7F, 5);
}

TEST_F(VisualState, UnitsTwoSevenAndTenLookByTheOnByteOfTheirToggle) {
    types_[2].setU8At(465, 4);  // the trooper's moving animation
    const uint16_t trooper = place(2, 0, 20, 20);
    tObject& t = objectPool[trooper];
    t.stMoveGuard = ST_MOVE;
    struct Case { int on, playing, after; };
    // Switched off, the moving trooper goes to animation 4 from none or from 0, but a playing 5 is
    // left alone. Switched on, it goes to 2 from either 4 or 5.
    for (const Case c : {Case{0, ANIM_NONE, 4}, {0, 5, 5}, {0, 0, 4}, {1, 4, 2}, {1, 5, 2}}) {
        t.parts[0].anim = uint16_t(c.playing);
        t.set<uint8_t>(OFS_ABILITY_ON, uint8_t(c.on));
        updateVisualState(trooper, false, 0);
        EXPECT_EQ(partAnimation(t, 0), c.after) << "on " << c.on << ", playing " << c.playing;
        // The same trooper serves every row and the loop does not clear its flags, so the rows
        // with the toggle off have to come first.
        EXPECT_EQ((t.statusFlags & STATUSF_LOOK_CHANGED) != 0, c.on != 0);
    }
    const uint16_t guard = place(7, 0, 24, 20);
    objectPool[guard].set<uint8_t>(OFS_ABILITY_ON, 1);
    objectPool[guard].parts[0].anim = 3;
    objectPool[guard].parts[0].pose |= POSE_VISIBLE;
    updateVisualState(guard, false, 0);
    EXPECT_TRUE(partShown(objectPool[guard], 1));
    EXPECT_EQ(partAnimation(objectPool[guard], 1), 3) << "part 1 copies part 0";
    // The gunship's shade: idle 3 / 4, stealthed 1 / 2, by how the local player sees its owner.
    const auto savedHooks = visualStateHooks;
    const uint16_t gunship = place(10, 1, 28, 20);
    for (const bool friendly : {true, false}) {
        // The unary plus turns each lambda into a plain function pointer, which gives both
        // branches of the conditional one type.
        visualStateHooks.friendlyToLocal = friendly ? +[](int32_t) { return true; } : +[](int32_t) { return false; };
        for (const int on : {0, 1}) {
            objectPool[gunship].set<uint8_t>(OFS_ABILITY_ON, uint8_t(on));
            updateVisualState(gunship, false, 0);
            // Being switched on lowers the shade by two: 3 becomes 1 for a friendly owner and 4
            // becomes 2 for the others. The mask leaves the remaining bits of anim2 out of the
            // comparison.
            EXPECT_EQ(objectPool[gunship].parts[0].anim2 & ANIM_INDEX, (friendly ? 3 : 4) - 2 * on);
        }
    }
    visualStateHooks = savedHooks;
}

TEST_F(VisualState, TheRecyclerWorksWhileItHoldsACreditsWorthOfMaterialOrUnitsInItsBay) {
    struct Case { int32_t stock; int bay; bool works; };
    // One unit short of a credit leaves both parts still, and exactly one credit starts them. A
    // single unit in the bay is enough even with no stock.
    for (const Case c : {Case{0, 0, false}, {kMaterialUnitsPerCredit - 1, 0, false}, {kMaterialUnitsPerCredit, 0, true},
                         {0, 1, true}}) {
        const uint16_t id = building(45, 100, 100);
        objectPool[id].set<int32_t>(OFS_RECYCLE_STOCK, c.stock);
        objectPool[id].set<uint8_t>(OFS_PROD_COUNT, uint8_t(c.bay));
        updateVisualState(id, false, 0);
        EXPECT_EQ(partAnimation(objectPool[id], 0), c.works ? 0 : ANIM_NONE) << c.stock << " " << c.bay;
        EXPECT_EQ(partAnimation(objectPool[id], 1), c.works ? 1 : ANIM_NONE) << c.stock << " " << c.bay;
    }
}

TEST_F(VisualState, TheGunshipsShadeIsEachMachinesOwnAndStaysOutOfTheChecksum) {
    const auto savedHooks = visualStateHooks;
    // The whole synced copy is compared byte by byte, so a difference in any field shows, not just
    // in anim2.
    auto syncBytes = [](uint16_t id) {
        const tObject v = syncView(objectPool[id]);
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        return std::vector<uint8_t>(b, b + sizeof v);
    };
    const uint16_t gunship = place(10, 1, 28, 20);
    const uint16_t trooper = place(2, 1, 30, 20);
    // The first index is friendly as 0 or 1, the second is 0 for the gunship and 1 for the
    // trooper.
    std::vector<uint8_t> seen[2][2];
    for (const bool friendly : {true, false}) {
        visualStateHooks.friendlyToLocal = friendly ? +[](int32_t) { return true; } : +[](int32_t) { return false; };
        updateVisualState(gunship, false, 0);
        seen[friendly][0] = syncBytes(gunship);
        objectPool[trooper].parts[0].anim2 = friendly ? 3 : 4;  // a shade no machine-local rule set
        seen[friendly][1] = syncBytes(trooper);
    }
    EXPECT_EQ(seen[0][0], seen[1][0]);
    // The trooper is the counterpart: its anim2 was written directly, and the difference must
    // reach the synced bytes. Dropping anim2 for every unit would hide a real divergence.
    EXPECT_NE(seen[0][1], seen[1][1]);
    visualStateHooks = savedHooks;
}


// The world marks a part whose pose changed; each machine's redraw pass
// clears the mark on the parts it drew, and two screens draw different
// objects. The checksum must not see the mark, on any part.
TEST_F(VisualState, APartsRedrawMarkIsEachMachinesOwnAndStaysOutOfTheChecksum) {
    const uint16_t trooper = place(2, 1, 30, 20);
    auto syncBytes = [&] {
        const tObject v = syncView(objectPool[trooper]);
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        return std::vector<uint8_t>(b, b + sizeof v);
    };
    // All five parts start with the mark and heading 0x23, the state that the later copies are
    // compared with.
    for (int n = 0; n < 5; ++n) objectPool[trooper].parts[n].pose = uint16_t(POSE_CHANGED | 0x23);
    const std::vector<uint8_t> marked = syncBytes();
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        // Only the mark goes and the heading stays, so the synced bytes must equal the marked
        // ones.
        objectPool[trooper].parts[n].pose = 0x23;
        EXPECT_EQ(syncBytes(), marked) << "drawn on one machine only";
        objectPool[trooper].parts[n].pose = uint16_t(POSE_CHANGED | 0x24);
        EXPECT_NE(syncBytes(), marked) << "the heading itself counts";
        // Part n is put back before the next turn, so each comparison differs from the reference
        // in one part only.
        objectPool[trooper].parts[n].pose = uint16_t(POSE_CHANGED | 0x23);
    }
}

TEST_F(VisualState, EachActivityBitOfTypeFortyAnimatesItsOwnPart) {
    struct Case {
        int bit, part;
    };
    // Bits and parts are numbered differently: bits 0, 1, 2 and 3 drive parts 1, 3, 0 and 2. Each
    // row sets a single bit, so the other three parts must stay on ANIM_NONE.
    for (const Case c : {Case{2, 0}, Case{0, 1}, Case{3, 2}, Case{1, 3}}) {
        const uint16_t id = building(40, 100, 100);
        tObject& o = objectPool[id];
        o.set<int32_t>(OFS_SITE_INITIAL, 100);
        o.set<int32_t>(OFS_SITE_AMOUNT, 50);  // half full: the stock animation 1
        o.set<uint8_t>(OFS_ACTIVITY_BITS, uint8_t(1 << c.bit));
        updateVisualState(id, false, 0);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(partAnimation(o, n), n == c.part ? 1 : ANIM_NONE) << "bit " << c.bit << " part " << n;
    }
}

}  // namespace
