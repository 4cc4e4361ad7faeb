// The repair and recycle tag: its refusals, the repair cost with either
// repair research, the refund, and when the box is built again.
#include "battle/input/recycle_tag.h"

#include <gtest/gtest.h>

#include <string>

#include "command_fixture.h"
#include "engine/widget_fixture.h"
#include "objects/order.h"

namespace {

// Checks the mouse tag for repairing and recycling units in two parts: its text lines, and where
// its box lands. The text tests give a pooled object an owner, hit points and a state, then either
// build the lines directly or go through the mouse globals and the view's order mode, as a frame
// does. The placement tests set a clip and a cursor position before building, since the box is
// worked out from both. The tag, research and mouse state are globals, so each fixture points them
// at its own data and tears them down again.
constexpr int kRepairRate = 24, kFastRepairRate = 12;

class RecycleTagTest : public CommandFixture {
protected:
    // The base set-up runs first because the later steps change what it prepared. The tag gets no
    // library or fonts, which is enough here: these tests read lines and never draw a visible box.
    void SetUp() override {
        CommandFixture::SetUp();
        loadRatedTree();
        loadLongerTexts();
        std::strcpy(types[T_ROBOT].name, "Crawler");
        tag.init(nullptr, nullptr);
        recycleTag = &tag;
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it is cleared before the fixture and
        // its tag go away.
        recycleTag = nullptr;
        CommandFixture::TearDown();
    }
    // The tag's texts lie past the fixture's 500.
    void loadLongerTexts() {
        std::vector<std::string> list(600);
        // Text k reads "T" followed by k, so an expected "T553" proves that the tag looked up text
        // 553 and not a neighbour. The 600 entries cover the highest index used, 555.
        for (size_t k = 0; k < list.size(); ++k) list[k] = "T" + std::to_string(k);
        DataFileWriter data;
        data.addSection("[STRING]", buildStringSection(list));
        ASSERT_TRUE(data.write(dir.file("tag_texts.dat")));
        ASSERT_EQ(longerTexts.load(dir.file("tag_texts.dat"), "[STRING]"), 1);
        strings = &longerTexts;
    }
    // Research 84 and 121 give the repair rates.
    void loadRatedTree() {
        ResearchSectionWriter w;
        for (int id = 0; id < 140; ++id) {
            tResearchDef d;
            d.name = "R" + std::to_string(id);
            d.price = 100, d.duration = 10, d.defaultState = id == 0 ? 0 : RSF_ALLOWED;
            // Only 84 and 121 carry an effect, 24 and 12, so a price worked out from any other
            // research would come out as 0. The tests get rate 24 with nothing completed by them,
            // and rate 12 once 121 is complete for the unit's owner.
            d.effect = id == 84 ? kRepairRate : id == 121 ? kFastRepairRate : 0;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        ASSERT_TRUE(data.write(dir.file("rated.dat")));
        tree = std::make_unique<cResearchTree>();
        ASSERT_EQ(tree->load(dir.file("rated.dat")), 1);
        tree->resetForBattle(1, 3, nullptr);
        researchTree = tree.get();
    }
    std::vector<std::string> lines(uint16_t id, int32_t mode) {
        // Building replaces the tag's lines, so they are copied into strings before the caller
        // builds again.
        tag.buildLines(id, mode);
        std::vector<std::string> out;
        for (int i = 0; i < tag.lineCount(); ++i) out.emplace_back(tag.line(i));
        return out;
    }
    uint16_t robot(int player, int hp) {
        const uint16_t id = object(player, T_ROBOT);
        // Hit points are stored in 16 bits, so values up to 65535 survive the cast.
        objectPool[id].hp = uint16_t(hp);
        return id;
    }
    // A frame of the mouse road over `id` in order mode `mode`.
    void hover(int32_t mode, int32_t hitKind, uint16_t id) {
        // The order mode and the hit are written before the update, because the tag takes both
        // from these globals and not from arguments.
        v->view->orderMode = mode;
        mouseState.hitKind = hitKind;
        mouseState.hitObject = id;
        tag.update();
    }
    cStringTable longerTexts;
    cRecycleTag tag;
};

using Lines = std::vector<std::string>;

TEST_F(RecycleTagTest, ADamagedRobotShowsItsNameRepairCostAndPrice) {
    // 24 x 300 = 7200, shifted right by 4 gives 450, and 450 x 150 / 200 = 337.5, cut to 337. The
    // shift comes before the share of missing hit points, so each step drops its own fraction.
    const uint16_t id = robot(0, 50);  // 150 of 200 missing
    // ((24 x 300) >> 4) x 150 / 200
    EXPECT_EQ(lines(id, kRepairUnitMode), (Lines{"\3Crawler\3", "T553 $337", "T555 $300"}));
    tree->completeResearch(121, 1);
    EXPECT_EQ(lines(id, kRepairUnitMode)[1], "T553 $337") << "another player's research";
    tree->completeResearch(121, 0);
    // ((12 x 300) >> 4) x 150 / 200
    EXPECT_EQ(lines(id, kRepairUnitMode)[1], "T553 $168");
}

TEST_F(RecycleTagTest, RecyclingRefundsThePriceShareOfTheHitPointsLeft) {
    EXPECT_EQ(lines(robot(0, 100), kRecycleUnitMode), (Lines{"\3Crawler\3", "T554 $150", "T555 $300"}));
    // 300 x 199 / 200 = 298.5, so the player gets 298: the half is dropped, not rounded up.
    EXPECT_EQ(lines(robot(0, 199), kRecycleUnitMode)[1], "T554 $298") << "rounded down";
    // Owner and technology owner both: a unit changed hands either way shows why not.
    const uint16_t theirs = robot(1, 100), takenOver = robot(0, 100);
    // Each of the two units has just one of its owners set to player 1, so a check that looked at
    // only one field would let one of them through.
    objectPool[theirs].techOwner = 0;
    objectPool[takenOver].techOwner = 1;
    EXPECT_EQ(lines(theirs, kRecycleUnitMode), Lines{"T384"});
    EXPECT_EQ(lines(takenOver, kRecycleUnitMode), Lines{"T384"});
}

// Price, rate and missing hit points multiply past 32 bits.
TEST_F(RecycleTagTest, TheRepairCostIsReckonedIn64Bits) {
    types[T_ROBOT].price = 60000;
    types[T_ROBOT].maxHp = 60000;
    const uint16_t id = robot(0, 1);
    // (24 x 60000) >> 4 = 90000, and 90000 x 59999 = 5399910000, above the 32-bit limit of
    // 4294967295. Dividing by 60000 then gives 89998.
    EXPECT_EQ(unitRepairCost(id), ((int64_t(kRepairRate) * 60000) >> 4) * 59999 / 60000);
    types[T_ROBOT].maxHp = 0;
    EXPECT_EQ(unitRepairCost(id), 0) << "no maximum: nothing to divide by";
    EXPECT_EQ(unitRecycleRefund(id), 0);
}

TEST_F(RecycleTagTest, UnitsThatCannotBeTheTargetShowWhy) {
    const uint16_t full = robot(0, 200), enemy = robot(1, 50), tank = object(0, T_TANK), flag = object(0, T_FLAG);
    const uint16_t hologram = robot(0, 50), going = robot(0, 50), hero = robot(0, 50), factory = object(0, T_FACTORY);
    // With only 10 hit points the tank counts as damaged, so its refusal comes from its type and
    // not from being in full repair.
    objectPool[tank].hp = 10;
    objectPool[hologram].flags |= OBJF_HOLOGRAM;
    objectPool[hero].variant = 3;
    struct Case {
        uint16_t id;
        int32_t mode;
        int32_t state;
        const char* shown;
    };
    const Case cases[] = {
        {0, kRepairUnitMode, 0, "T440"},          {flag, kRecycleUnitMode, 0, "T440"},
        {full, kRepairUnitMode, 0, "T385"},       {enemy, kRepairUnitMode, 0, "T383"},
        {tank, kRepairUnitMode, 0, "T383"},       {factory, kRepairUnitMode, 0, "T383"},
        {hologram, kRepairUnitMode, 0, "T381"},   {going, kRepairUnitMode, ST_GOTO_REPAIR, "T351"},
        {enemy, kRecycleUnitMode, 0, "T384"},     {tank, kRecycleUnitMode, 0, "T384"},
        {hero, kRecycleUnitMode, 0, "T386"},      {hologram, kRecycleUnitMode, 0, "T382"},
        {going, kRecycleUnitMode, ST_GOTO_RECYCLE, "T352"},
    };
    for (const Case& c : cases) {
        // The state is written for every row, so one object can serve both modes: the same robot
        // is on its way to repair in one row and to recycling in another. Id 0 means no unit, and
        // its pool slot is left alone.
        if (c.id) objectPool[c.id].state = uint8_t(c.state);
        EXPECT_EQ(lines(c.id, c.mode), Lines{c.shown}) << c.id << " in mode " << c.mode;
    }
}

TEST_F(RecycleTagTest, TheBoxFollowsTheUnitsHitPointsAndLeavesWithTheMode) {
    const uint16_t id = robot(0, 100);
    hover(kRepairUnitMode, HIT_FRIEND, id);
    ASSERT_TRUE(tag.shown());
    EXPECT_EQ(std::string(tag.line(1)), "T553 $225");
    // The cursor stays on the same unit in the same mode, so only the hit points tell the tag to
    // rebuild. The cost falls from 450 x 100 / 200 = 225 to 450 x 50 / 200 = 112.
    objectPool[id].hp = 150;
    hover(kRepairUnitMode, HIT_FRIEND, id);
    EXPECT_EQ(std::string(tag.line(1)), "T553 $112") << "built again for the new hit points";
    mouseState.hitGhost.cellX = 5, mouseState.hitGhost.cellY = 6;
    hover(kRecycleUnitMode, HIT_GHOST, 0);
    EXPECT_TRUE(tag.shown());
    EXPECT_EQ(std::string(tag.line(0)), "T440") << "a remembered building";
    hover(kRecycleUnitMode, HIT_GROUND, 0);
    EXPECT_FALSE(tag.shown());
    hover(kRecycleUnitMode, HIT_FRIEND, id);
    EXPECT_EQ(std::string(tag.line(1)), "T554 $225");
    hover(0xFFFF, HIT_FRIEND, id);
    EXPECT_FALSE(tag.shown()) << "the order mode ended";
    // A hidden tag returns 0 from drawing before it needs a surface or font, so null arguments are
    // accepted here.
    EXPECT_EQ(tag.draw(0, 0, nullptr, nullptr), 0);
}

// Above the cursor by a line more than it holds and 12 pixels; below it
// near the top; pushed in at the clip's edges.
class RecycleTagPlacement : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        tag.init(&lib, &fonts);
        // The clip is given as left, top, width and height, and its far edges are inclusive: 8 +
        // 624 - 1 = 631 is the last column a box may reach.
        tag.setClip(8, 0, 624, 480);
    }
    void TearDown() override {
        // The cursor position is global, so it is reset to keep it from leaking into later tests.
        mouseState = {};
        WidgetFixture::TearDown();
    }
    cRecycleTag tag;
};

TEST_F(RecycleTagPlacement, TheBoxSitsAboveTheCursorOrWhereTheViewLeavesRoom) {
    struct Case {
        int x, y, left, top, right, bottom;
    };
    // One line of no width: the box is 6 wide, (10 + 2) + 4 high.
    const Case cases[] = {
        {300, 200, 297, 164, 303, 180},  // 200 - 12 x 2 - 12
        {300, 10, 297, 34, 303, 50},     // 10 + 12 + 12
        {636, 200, 625, 164, 631, 180},  // the clip's right edge
        {2, 200, 8, 164, 14, 180},       // the clip's left edge
        {300, 476, 297, 440, 303, 456},
    };
    for (const Case& c : cases) {
        mouseState.input.x = c.x, mouseState.input.y = c.y;
        // The box is placed while the lines are built, so the cursor must be set first. In the
        // third row it would span 633 to 639 around x 636, and is pushed left to end at 631.
        tag.buildLines(0, kRecycleUnitMode);
        ASSERT_EQ(tag.lineCount(), 1);
        const cRecycleTag::tBox& b = tag.box();
        EXPECT_EQ(b.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(b.top, c.top) << c.x << "," << c.y;
        EXPECT_EQ(b.right, c.right) << c.x << "," << c.y;
        EXPECT_EQ(b.bottom, c.bottom) << c.x << "," << c.y;
    }
    tag.setClip(8, 0, 624, 40);
    mouseState.input.x = 300, mouseState.input.y = 20;
    tag.buildLines(0, kRecycleUnitMode);
    // Above the cursor the top would be 20 - 36 = -16, so the box goes below, from 44 to 60. The
    // clip's last row is 39, so it is pushed up to 23 to 39 and may cover the cursor.
    EXPECT_EQ(tag.box().bottom, 39) << "below the cursor would leave the clip";
    EXPECT_EQ(tag.box().top, 39 - 12 - 4);
}

}  // namespace
