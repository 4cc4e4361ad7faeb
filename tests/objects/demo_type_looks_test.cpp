// The data kit's animation check and the looks the demo types give their
// parts: turning turrets with delays, walking, firing, a hold and a hide.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "base/memory_heap.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "objects/type_info.h"
#include "test_support.h"
#include "type_section_writer.h"

namespace {

// A record whose animations are the given sequences, back to back.
tTypeInfo withAnims(std::initializer_list<std::vector<uint8_t>> list) {
    // Each start is the running byte offset: two sequences of two bytes start at 0 and 2, and a
    // third at 4. Nothing here checks the sizes, so the list must fit both the start table and the
    // step bytes.
    tTypeInfo t = makeTypeRecord();
    int at = 0, n = 0;
    for (const auto& seq : list) {
        t.animStart[n++] = uint8_t(at);
        for (uint8_t b : seq) t.animSteps[at++] = b;
    }
    return t;
}

TEST(AnimationTableCheck, RefusesWhatTheGameCannotPlayAsWritten) {
    const std::vector<uint8_t> hold = {0, ANIM_HOLD};
    // The second argument is how many animations to check, counted from 0. The eighth starts at
    // byte 14 and closes with ANIM_END; the case after next differs mainly in closing it with a
    // hold, which is refused.
    EXPECT_EQ(animationTableError(withAnims({hold, hold, hold, hold, hold, hold, hold, {1, 2, ANIM_END}}), 8), "");
    EXPECT_EQ(animationTableError(withAnims({{3, ANIM_HIDE_FRAME, ANIM_HOLD}}), 1), "") << "a hidden frame is a frame";
    EXPECT_NE(animationTableError(withAnims({hold, hold, hold, hold, hold, hold, hold, {1, ANIM_HOLD}}), 8), "")
        << "animation 7 cannot be marked held";
    EXPECT_NE(animationTableError(withAnims({{ANIM_LOOP, 1, ANIM_END}}), 1), "") << "a control byte as a frame";
    EXPECT_NE(animationTableError(withAnims({{1, 2, 3}}), 1), "") << "no end, loop or hold";
    tTypeInfo tail = makeTypeRecord();
    // The only frame takes the last byte of the table, leaving no room for a control byte after
    // it.
    tail.animStart[0] = kTypeAnimBytes - 1;
    tail.animSteps[kTypeAnimBytes - 1] = 1;
    EXPECT_NE(animationTableError(tail, 1), "") << "runs off the sequence bytes";
    tTypeInfo longOne = makeTypeRecord();
    // The frames run 0 to 8 over and over and the loop byte follows at index 200, so the sequence
    // is closed and only its length can be refused.
    for (int i = 0; i < 200; ++i) longOne.animSteps[i] = uint8_t(i % 9);
    longOne.animSteps[200] = ANIM_LOOP;
    EXPECT_NE(animationTableError(longOne, 1), "") << "more steps than the step field holds";
}

class DemoTypeLooks : public testing::Test {
protected:
    // The heap is set up before the types are read, and TearDown goes the other way: types first,
    // then the heap.
    void SetUp() override {
        const int32_t sizesKb[1] = {8 * 1024};
        memoryHeap.init(1, sizesKb);
        DataFileWriter data;
        addDemoTypes(data);
        const std::string path = dir_.file("demo.dat");
        ASSERT_TRUE(data.write(path));
        ASSERT_EQ(readTypeInfo(path, "[INFOTIPO]"), 1);
    }
    void TearDown() override {
        releaseTypeInfo();
        memoryHeap.releaseAll();
    }
    // The delay is a five-bit field inside the flags, so it ranges from 0 to 31.
    static int turnDelayOf(const tTypePart& p) { return (p.flags >> PARTF_TURN_DELAY_SHIFT) & 0x1F; }
    // The sequence bytes of animation a up to and including its control byte.
    static std::vector<uint8_t> sequence(const tTypeInfo& t, int a) {
        std::vector<uint8_t> out;
        for (int at = t.animStart[a]; at < kTypeAnimBytes; ++at) {
            out.push_back(t.animSteps[at]);
            if (at > t.animStart[a] && t.animSteps[at] >= ANIM_HOLD) break;
        }
        return out;
    }
    testsupport::TempDir dir_;
};

TEST_F(DemoTypeLooks, EveryDefinedTypeHasPlayableAnimationsForItsIdleAndFireAnimations) {
    int types = 0;
    for (int32_t id = 0; id < kTypeCount; ++id) {
        const tTypeInfo& t = *typeInfo(id);
        // An empty name marks an id the demo does not define.
        if (!t.name[0]) continue;
        ++types;
        // Animation 0 is checked for each named type, even one whose parts name no animation.
        ASSERT_EQ(animationTableError(t, 1), "") << t.name;
        for (int p = 0; p < t.partCount; ++p) {
            for (int a : {int(t.idleAnim[p]), int(t.fireAnim[0][p]), int(t.fireAnim[1][p])}) {
                if (a == kNoAnim) continue;
                // Index 7 has a rule of its own, that it cannot be held, so parts must stay below
                // it.
                ASSERT_LT(a, 7) << t.name;
                // The check takes a count, so a + 1 covers animation a and those before it.
                EXPECT_EQ(animationTableError(t, a + 1), "") << t.name << " part " << p;
            }
        }
    }
    // Without this, a load that left the names empty would pass the loop above with nothing
    // checked.
    EXPECT_GT(types, 40);
}

TEST_F(DemoTypeLooks, TurretsTurnSlowerThanBodiesAndTowersCarryThreeDamageLooks) {
    for (int32_t tank : {6, 29}) {
        const tTypeInfo& t = *typeInfo(tank);
        ASSERT_EQ(t.partCount, 2) << t.name;
        // Part 0 is the body and part 1 the turret, which is also the part that aims. A larger
        // delay means a slower turn.
        EXPECT_GT(turnDelayOf(t.parts[1]), turnDelayOf(t.parts[0])) << t.name;
        EXPECT_EQ(t.aimPart[0], 1) << t.name;
    }
    for (int32_t tower : {18, 42}) {
        const tTypeInfo& t = *typeInfo(tower);
        // A tower has no separate turret here: part 0 both turns and aims.
        EXPECT_NE(t.parts[0].flags & PARTF_TURNS, 0) << t.name;
        EXPECT_GE(turnDelayOf(t.parts[0]), 2) << t.name;
        EXPECT_EQ(t.aimPart[0], 0) << t.name;
        // The next part's pictures start after the wrecked look (offset 90 + 45).
        const tTypeInfo& next = *typeInfo(tower == 18 ? 19 : 44);
        // Three looks of 45 pictures make 135, so a tower starting at picture 1000 needs the next
        // type to start at 1135 or later.
        EXPECT_GE(next.parts[0].firstSprite, t.parts[0].firstSprite + 135) << t.name;
    }
}

TEST_F(DemoTypeLooks, UnitsStandWalkFireAndHide) {
    const tTypeInfo& t = *typeInfo(2);
    EXPECT_EQ(sequence(t, 0), (std::vector<uint8_t>{0, ANIM_HOLD}));
    EXPECT_EQ(sequence(t, 1).back(), ANIM_LOOP);
    EXPECT_EQ(sequence(t, 2).back(), ANIM_END);
    const std::vector<uint8_t> hide = sequence(t, 3);
    EXPECT_EQ(hide.back(), ANIM_HOLD);
    // The hide frame comes right before the hold, so the unit stays hidden once the sequence has
    // run.
    EXPECT_EQ(hide[hide.size() - 2], ANIM_HIDE_FRAME);
    // The first weapon's fire animation is the one found above to close with ANIM_END, so it does
    // not loop or hold.
    EXPECT_EQ(t.fireAnim[0][0], 2);
    // Effects fade out through their level animation.
    EXPECT_EQ(sequence(*typeInfo(85), 1).back(), ANIM_HOLD);
}

}  // namespace
