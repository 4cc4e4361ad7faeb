/*
 * Drives the laboratory panel over a small research tree and checks what it lists, offers, times,
 * prices and draws. The fixture writes research, button, constant and text sections to a temporary
 * data file, loads them and points the game's globals at its own tables before a test runs. Tests
 * of scrolling, rows and drawing first build a research list, because the panel keeps one for each
 * kind of laboratory and works from it. They then complete, forbid or advance researches in the
 * tree and ask again. Expected numbers rest on the order of the researches in that tree.
 */
#include "battle/panels/lab_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/const_table.h"
#include "base/memory_heap.h"
#include "base/string_table.h"
#include "battle/panels/lab_panel_draw.h"
#include "data_file_writer.h"
#include "engine/hotspot_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "widget_section_writer.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

using testsupport::TempDir;

namespace {

// A finished research keeps its allowed bit; open means allowed and not completed. A state of 0
// leaves the research out of the battle.
constexpr uint8_t kDone = RSF_ALLOWED | RSF_COMPLETED;
constexpr uint8_t kOpen = RSF_ALLOWED;
constexpr uint16_t kHumanLab = 10, kRobotLab = 11;
constexpr int kBarHeight = 100, kThumbHeight = 20;  // the thumb runs over 80 pixels
constexpr int32_t kTied50 = 25;                     // the research that type 50 is tied to

// 0 none   1 Base (done, type 6)   2 Armour <- 1 (type 6)   3 Plating <- 2
// 4 Hounds (type 50)   5..8 open   9 robot research   10 forbidden
// 11..26 robot placeholders, 25 the one type 50 is tied to.
std::vector<tResearchDef> tree() {
    // Builds one research with the same price and duration throughout, so times and credits depend
    // only on the chain. The list text differs from the name, which lets a test see which of the
    // two the panel used.
    auto def = [](const char* name, uint8_t state, uint8_t kind = 0, std::vector<uint8_t> prereqs = {},
                  std::vector<uint16_t> types = {}) {
        tResearchDef d;
        d.name = name;
        d.listText = std::string(name) + " (list)";
        d.price = 1000;
        d.duration = 100;
        d.prerequisites = std::move(prereqs);
        d.labKind = kind;
        d.defaultState = state;
        d.unitTypes = std::move(types);
        return d;
    };
    // A research's place in this vector is its id, and prerequisites refer to it, so inserting an
    // entry would shift every number the tests expect.
    std::vector<tResearchDef> t = {def("None", 0),         def("Base", kDone, 0, {}, {6}),
                                   def("Armour", kOpen, 0, {1}, {6}), def("Plating", kOpen, 0, {2}),
                                   def("Hounds", kOpen, 0, {}, {50}), def("Five", kOpen),
                                   def("Six", kOpen),       def("Seven", kOpen),
                                   def("Eight", kOpen),     def("Robot", kOpen, 1),
                                   def("Forbidden", 0)};
    // Fills ids 11 to 26 so that 25 exists. It alone is open; the others have state 0 and stay out
    // of the lists.
    for (int id = 11; id <= 26; ++id) t.push_back(def("Robot placeholder", id == kTied50 ? kOpen : 0, 1));
    return t;
}

// Hotspots with room for texts, the scroll bar 100 pixels high.
std::vector<uint8_t> hotspotSection() {
    // 509 entries reach hotspot 508, so the commands and rows the tests read all have a hotspot.
    // The capacity of 64 gives the panel room to write its row texts.
    std::vector<HotspotSpec> specs(509);
    for (HotspotSpec& s : specs) s.textCapacity = 64, s.w = s.h = 10;
    specs[kLabScrollBar].h = kBarHeight;
    return buildHotspotSection(specs, {});
}

class LabPanelTest : public testing::Test {
protected:
    void SetUp() override {
        const int32_t sizesKb[1] = {8 * 1024};
        // The heap comes first, before the tables are loaded; its single block is 8 MB.
        memoryHeap.init(1, sizesKb);
        // The values are assigned by position, so their order must match the members of saved_.
        saved_ = {players, researchTree, objectLists, hotspotLib, constants, strings};
        objectLists = nullptr;
        researchTreeHooks = {};
        // The hooks stand in for the world: the owner comes from the object pool, and the power
        // rate is fixed so that remaining times do not vary with power.
        researchTreeHooks.objectPlayer = [](uint16_t id) { return int32_t(objectPool[id].player); };
        researchTreeHooks.labPowerRate = [](uint16_t) { return 256; };

        std::vector<int32_t> c(200, 0);
        // Two 16-bit constants share one 32-bit word, and 2 x 157 + 1 = 315 is the high half,
        // hence the shift by 16.
        c[157] = kThumbHeight << 16;  // 16-bit constant 315: the high half of 157
        std::vector<std::string> texts(610);
        // Text n reads "t" and its number, so an expected "t363" states directly which entry the
        // panel took.
        for (int i = 0; i < 610; ++i) texts[size_t(i)] = "t" + std::to_string(i);
        DataFileWriter data;
        data.addSection("[RESEARCH]", researchSection());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection(buttons()));
        data.addSection("[CONST]", buildConstSection(c));
        data.addSection("[STRING]", buildStringSection(texts));
        const std::string path = dir_.file("lab.dat");
        ASSERT_TRUE(data.write(path));
        ASSERT_EQ(tree_.load(path), 1);
        ASSERT_EQ(table_.load(path, "[CONST]"), 1);
        ASSERT_EQ(texts_.load(path, "[STRING]"), 1);
        tHotspotSection section;
        std::string why;
        const std::vector<uint8_t> hot = hotspotSection();
        // The hotspots are parsed from memory and are not part of the data file written above.
        ASSERT_TRUE(parseHotspotSection(hot.data(), hot.size(), section, why)) << why;
        hotspots_.loadSection(std::move(section));
        ASSERT_EQ(players_.allocate(2), 1);
        ASSERT_EQ(players_.setLocal(0, 0), 1);
        // The research level sets how fast credits are worked off; at 0 nothing progresses, as the
        // row test shows later.
        players_.state(0)->res = 100;
        clearObjectPool();
        players = &players_, researchTree = &tree_, hotspotLib = &hotspots_, constants = &table_, strings = &texts_;
        tree_.resetForBattle(1, 2, nullptr);
        // Types 19 and 44 make the two laboratories: 19 works on researches of kind 0 and 44 on
        // those of kind 1. The pool was cleared above, so no other laboratory exists.
        placeLab(kHumanLab, 19);
        placeLab(kRobotLab, 44);
    }
    void TearDown() override {
        clearObjectPool();
        players = saved_.players, researchTree = saved_.tree, objectLists = saved_.lists;
        hotspotLib = saved_.hotspots, constants = saved_.constants, strings = saved_.strings;
        researchTreeHooks = {};
        // One test points this at a vector of its own, which is gone by now, so the pointer is
        // dropped.
        typeInfoTable = nullptr;
        players_.release();
        tree_.release();
        // The heap goes last, after the players and the tree have released what they hold.
        memoryHeap.releaseAll();
    }

    static std::vector<uint8_t> researchSection() {
        ResearchSectionWriter w;
        for (const tResearchDef& d : tree()) w.add(d);
        return w.build();
    }
    // Command 35 needs research 3; 434 needs nothing.
    static std::vector<std::vector<int32_t>> buttons() {
        std::vector<std::vector<int32_t>> b(500);
        // The index is the command number and the entry lists the researches it needs. Commands
        // with an empty list need none.
        b[35] = {3};
        b[33] = {3};  // the mine, a command of its own title
        return b;
    }
    static void placeLab(uint16_t id, uint16_t type) {
        tObject& o = objectPool[id];
        o.setType(type);
        o.player = 0;
        // The panel draws nothing for a laboratory in another state, so each one is placed already
        // researching.
        o.state = ST_RESEARCH;
    }
    std::vector<int32_t> list(int32_t kind) const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < panel_.listCount(kind); ++i) out.push_back(panel_.entry(kind, i));
        return out;
    }
    // Wraps the panel's array interface. The buffer must hold kLabCommandsMax entries, and the
    // return value says how many were filled.
    std::vector<int> commands(uint16_t lab, int32_t mode) const {
        uint16_t out[kLabCommandsMax];
        const int n = panel_.getLabCommands(lab, mode, out);
        return std::vector<int>(out, out + n);
    }
    std::string hotText(int n) { return hotspots_.hotspot(n).text; }

    struct {
        cPlayerTable* players;
        cResearchTree* tree;
        cObjectLists* lists;
        cHotspotLib* hotspots;
        cConstTable* constants;
        cStringTable* strings;
    } saved_{};
    TempDir dir_;
    cResearchTree tree_;
    cPlayerTable players_;
    cHotspotLib hotspots_;
    cConstTable table_;
    cStringTable texts_;
    cLabPanel panel_;
};

}  // namespace

TEST(LabPanelFormat, TimesAndCreditsReadAsTheListShowsThem) {
    // Five turns make a second, and the rest is cut off: 4 turns show 00:00 and 305 show 61
    // seconds, 01:01. The hours appear only from 18000 turns, or 3600 seconds, on.
    const struct {
        int32_t turns;
        const char* shown;
    } times[] = {{0, "00:00"}, {4, "00:00"}, {5, "00:01"}, {305, "01:01"}, {17999, "59:59"},
                 {18000, "1:00:00"}, {18000 * 2 + 300 * 3 + 5 * 4, "2:03:04"}};
    for (const auto& t : times) EXPECT_EQ(formatResearchTime(t.turns), t.shown) << t.turns;
    // Only the last three digits are set apart, filled with zeros: 1005 gives "1 005", and a
    // million gives "1000 000" with a single space.
    const struct {
        int32_t credits;
        const char* shown;
    } credits[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {1005, "1 005"}, {12345, "12 345"}, {1000000, "1000 000"}};
    for (const auto& c : credits) EXPECT_EQ(formatResearchCredits(c.credits), c.shown) << c.credits;
}

TEST_F(LabPanelTest, ListsHoldTheKindsOpenResearchOrEveryResearchOfAUnitType) {
    // Left out are Base, already completed, the forbidden research 10 and the robot side's.
    // Plating is listed although Armour, which it needs, is not done.
    panel_.buildResearchList(kEveryUnitType, 0);
    EXPECT_EQ(list(0), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8})) << "open, allowed, kind 0, in id order";
    EXPECT_EQ(hotText(319), "Armour (list)");
    // Rows start at hotspot 319, so 323 is the fifth and last visible row and shows the fifth
    // entry, research 6.
    EXPECT_EQ(hotText(323), "Six (list)");
    panel_.buildResearchList(6, 0);
    EXPECT_EQ(list(0), (std::vector<int32_t>{1, 2})) << "the unit type's, completed ones included";
    panel_.buildResearchList(kEveryUnitType, 1);
    EXPECT_EQ(list(1), (std::vector<int32_t>{9, kTied50}));
    EXPECT_EQ(list(0), (std::vector<int32_t>{1, 2})) << "each kind keeps its own list";
}

TEST_F(LabPanelTest, ScrollingMovesOneRowAtATimeAndPlacesTheThumb) {
    // Five rows are visible, so seven entries leave 7 - 5 = 2 steps to scroll.
    panel_.buildResearchList(kEveryUnitType, 0);  // 7 entries: positions 0..2
    enum { DOWN, UP, DRAG };
    const struct {
        int op, percent, cursor;
        int32_t scroll, thumb;
        const char* firstRow;
    } steps[] = {
        {DOWN, 0, 0, 1, 40, "Plating (list)"},  // 1 x 100 / 2 x 80 / 100
        {DOWN, 0, 0, 2, 80, "Hounds (list)"},   // the bottom: the whole range
        {DOWN, 0, 0, 2, 80, "Hounds (list)"},   // no further
        {UP, 0, 0, 1, 40, "Plating (list)"},
        {UP, 0, 0, 0, 0, "Armour (list)"},
        {UP, 0, 0, 0, 0, "Armour (list)"},
        {DRAG, 100, 95, 2, 80, "Hounds (list)"},  // the cursor's offset less half the thumb, kept in range
        {DRAG, 50, 30, 1, 20, "Plating (list)"},
        {DRAG, 0, 5, 0, 0, "Armour (list)"},
    };
    for (const auto& s : steps) {
        if (s.op == DOWN) panel_.scrollListDown(0);
        if (s.op == UP) panel_.scrollListUp(0);
        // The percentage picks the row and the cursor places the thumb. At 50 and 30 the list
        // moves to 50% of 2 = 1, and the thumb to 30 less half its 20 pixels = 20. At 95 the
        // result of 85 is held to 80, and at 5 it is held to 0.
        if (s.op == DRAG) panel_.dragListThumb(0, s.percent, s.cursor);
        EXPECT_EQ(panel_.listScroll(0), s.scroll) << &s - steps;
        EXPECT_EQ(panel_.thumbPos(0), s.thumb) << &s - steps;
        EXPECT_EQ(hotText(319), s.firstRow) << &s - steps;
    }
    // Completing two researches leaves five entries for five rows, so neither the button nor the
    // thumb can move the list.
    tree_.completeResearch(7, 0);
    tree_.completeResearch(8, 0);
    panel_.buildResearchList(kEveryUnitType, 0);  // exactly five
    panel_.scrollListDown(0);
    panel_.dragListThumb(0, 100, 90);
    EXPECT_EQ(panel_.listScroll(0), 0);
    EXPECT_EQ(panel_.thumbPos(0), 0);
}

TEST_F(LabPanelTest, CommandsFollowTheModeAndTheSide) {
    // Both lists must be built first: modes 13 and 14 offer one command for each visible row.
    panel_.buildResearchList(kEveryUnitType, 0);  // 7 entries
    panel_.buildResearchList(kEveryUnitType, 1);  // 2 entries
    objectPool[kRobotLab].abilityBytes[1] = 1;    // automatic research shown on
    using V = std::vector<int>;
    // Seven entries give the five rows 319 to 323 and three commands more for scrolling, while the
    // robot side's two entries give just 319 and 320. Modes 7 and 15 lie outside the range and
    // offer nothing for the human laboratory.
    const struct {
        uint16_t lab;
        int32_t mode;
        V expected;
    } cases[] = {
        {kHumanLab, 8, {432, 433, 434, 435, 440, 491}},
        {kRobotLab, 8, {436, 437, 438, 439, 440, 494, 109, 111}},
        {kHumanLab, 9, {441, 445, 446, 447, 448, 449, 450, 495}},
        {kHumanLab, 11, {462, 495}},           // type 50, tied to research 25
        {kRobotLab, 12, {109, 111, 495}},
        {kHumanLab, 13, {319, 320, 321, 322, 323, 324, 325, 326}},
        {kRobotLab, 14, {319, 320}},
        {kHumanLab, 7, {}},
        {kHumanLab, 15, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(commands(c.lab, c.mode), c.expected) << c.lab << " mode " << c.mode;
    // With its research forbidden, command 446 disappears and the rest of the page stays in order.
    tree_.setResearchState(6, RSTATE_FORBID, 0);  // tied to type 14, command 446
    EXPECT_EQ(commands(kHumanLab, 9), (V{441, 445, 447, 448, 449, 450, 495}));

    uint16_t out[kLabCommandsMax];
    ASSERT_EQ(panel_.getLabFixedCommands(kHumanLab, out), 2);
    EXPECT_EQ((V{out[0], out[1]}), (V{327, 491}));
    // This byte turns command 109 into 110: the rows above, where it is 0, have 109 beside 111.
    objectPool[kRobotLab].abilityBytes[2] = 1;
    ASSERT_EQ(panel_.getLabFixedCommands(kRobotLab, out), 4);
    EXPECT_EQ((V{out[0], out[1], out[2], out[3]}), (V{110, 111, 327, 494}));

    // Nothing open on the robot side: only its two fixed commands, whatever the mode.
    tree_.completeResearch(9, 0);
    // With 9 and 25 completed, no open research of kind 1 is left, and even an unknown mode such
    // as 3 gives the same pair.
    tree_.completeResearch(kTied50, 0);
    EXPECT_EQ(commands(kRobotLab, 8), (V{110, 111}));
    EXPECT_EQ(commands(kRobotLab, 3), (V{110, 111}));
    // Object 12 was cleared with the pool and never placed.
    EXPECT_EQ(commands(12, 8), V{}) << "no laboratory";
}

// Type 50 lies past the unit kinds' table: it is tied through the production
// table, on the upgrade page (462) and in the upgrade flags (434, 462) alike.
TEST_F(LabPanelTest, TypeFiftyIsTiedThroughTheProductionTable) {
    // The flags are computed from the tree, so they are brought up to date before the first look
    // at them.
    tree_.refreshUpgradeFlags();
    EXPECT_EQ(tree_.upgradeDone(434), 0);
    EXPECT_EQ(tree_.upgradeDone(462), 0);
    tree_.setResearchState(kTied50, RSTATE_FORBID, 0);
    // A flag of 1 means that nothing is left open, not that something was researched: forbidding
    // the only tied research is enough. It changes without another refresh.
    EXPECT_EQ(tree_.upgradeDone(434), 1);
    EXPECT_EQ(tree_.upgradeDone(462), 1);
    EXPECT_EQ(commands(kHumanLab, 11), std::vector<int>{495});
    EXPECT_EQ(cLabPanel::commandUnitKind(462), 50);
    EXPECT_EQ(cLabPanel::commandUnitKind(440), kEveryUnitType);
    EXPECT_EQ(cLabPanel::commandUnitKind(441), 12);
    EXPECT_EQ(cLabPanel::commandUnitKind(490), 35);
    EXPECT_EQ(cLabPanel::commandUnitKind(491), 0);
    // A type without a tie gives 0, the number of the empty research "None".
    EXPECT_EQ(researchTiedToUnitType(383), 0);
}

TEST_F(LabPanelTest, RowsShowTheTimeAndCreditsOfTheWholeChain) {
    panel_.buildResearchList(kEveryUnitType, 0);  // Armour, Plating <- Armour, ...
    // 1000 credits at 10 a turn: 100 turns, 20 seconds; Plating waits for Armour.
    panel_.refreshRemainingTimes(kHumanLab);
    EXPECT_EQ(panel_.rowTime(0), "00:20");
    EXPECT_EQ(panel_.rowTime(1), "00:40");
    int32_t n = 0;
    // Adds up the research and its unfinished prerequisites: Armour and Plating at 1000 each give
    // 2000, and n receives their number, 2. Base is already done and does not count.
    EXPECT_EQ(panel_.remainingCreditsWithPrerequisites(3, kHumanLab, &n), 2000);
    EXPECT_EQ(n, 2);
    // Progress is kept in credits with 16 fraction bits, so 300 << 16 is 300 credits: 2000 - 300 =
    // 1700.
    tree_.setProgress(2, 300 << 16, 0);
    EXPECT_EQ(panel_.remainingCreditsWithPrerequisites(3, kHumanLab, &n), 1700);
    tree_.completeResearch(2, 0);
    EXPECT_EQ(panel_.remainingCreditsWithPrerequisites(3, kHumanLab, &n), 1000);
    EXPECT_EQ(n, 1) << "a completed prerequisite is not counted";
    players_.state(0)->res = 0;
    panel_.refreshRemainingTimes(kHumanLab);
    EXPECT_EQ(panel_.rowTime(1), "t218") << "no research level: nothing progresses";
}

TEST_F(LabPanelTest, ButtonTextsNamePricesOrTheMissingResearch) {
    // The global keeps a bare pointer into this vector, so it must not be resized; TearDown drops
    // the pointer.
    std::vector<tTypeInfo> types(kTypeCount);
    // Command 35 takes its price from type 15, which is the $750 expected once research 3 is done.
    types[15].price = 750;
    typeInfoTable = types.data();
    // One flag for each of eight players. The two arrays differ only in entry 0, the local
    // player's.
    const uint8_t localOnly[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t nobody[8] = {};
    // Byte 2 separates the title from the second part. The given title is kept, and what followed
    // it, "old", is replaced.
    EXPECT_EQ(panel_.buttonText(35, "Depot\x02old", localOnly), "Depot\x02t363: Plating")
        << "research 3 is open: the text names it";
    tree_.setResearchState(3, RSTATE_FORBID, 0);
    EXPECT_EQ(panel_.buttonText(35, "Depot\x02old", localOnly), "Depot\x02t604")
        << "research 3 is left out of the battle: the text says so, not where to research it";
    tree_.setResearchState(3, RSTATE_ALLOW, 0);
    EXPECT_EQ(panel_.buttonText(33, "x", localOnly), "t485\x02t363: Plating")
        << "a command with a title of its own names the research too";
    EXPECT_EQ(panel_.buttonText(84, "Assembly", nobody), "Assembly\x02t532");
    EXPECT_EQ(panel_.buttonText(49, "x", nobody), "t489\x02t363");
    EXPECT_EQ(panel_.buttonText(20, "Attack", nobody), "Attack") << "other commands keep their text";
    tree_.completeResearch(3, 0);
    EXPECT_EQ(panel_.buttonText(35, "Depot\x02old", localOnly), "Depot\x02$750");
    EXPECT_EQ(panel_.buttonText(49, "x", localOnly), "t488");
    // The price reads $0 because only type 15 was given one; the other types in the vector are
    // zero.
    EXPECT_EQ(panel_.buttonText(33, "x", localOnly), "t483$0 t484") << "its price text once the research is done";
    tree_.setResearchState(kTied50, RSTATE_FORBID, 0);  // nothing open for commands 434, 462
    EXPECT_EQ(panel_.buttonText(434, "Infantry", localOnly), "Infantry\x02t535");
    EXPECT_EQ(panel_.buttonText(440, "All", localOnly), "All") << "440 never says nothing is left";
}

TEST_F(LabPanelTest, ThePanelDrawsWhatItsStateAsks) {
    // The plan asks this test whether a rectangle needs redrawing. Answering true to all gives the
    // complete plan, independent of any screen state.
    const tLabDirtyTest everything = [](const tRect&) { return true; };
    auto texts = [&](uint16_t lab, int32_t mode) {
        // Keeps only the text steps, in drawing order, so the expected lists also fix the order in
        // which the panel draws them.
        std::vector<std::string> out;
        for (const tLabDrawStep& s : planLabPanel(panel_, lab, mode, 0, everything))
            if (s.kind == LABDRAW_TEXT) out.push_back(s.text);
        return out;
    };
    auto count = [&](uint16_t lab, int32_t mode, LabDrawKind kind, int32_t id) {
        int n = 0;
        for (const tLabDrawStep& s : planLabPanel(panel_, lab, mode, 0, everything)) n += s.kind == kind && s.id == id;
        return n;
    };
    // Completed Base and open Armour together show both kinds of row: Base has text 557 where
    // Armour has its price.
    panel_.buildResearchList(6, 0);  // Base (done), Armour <- Base
    EXPECT_EQ(texts(kHumanLab, 13),
              (std::vector<std::string>{"t215", "t216", "t217", "Base", "t557", "Armour", "1 000", ""}));
    EXPECT_EQ(count(kHumanLab, 13, LABDRAW_BUTTON, kLabScrollBar), 0) << "no bar for two rows";
    EXPECT_TRUE(texts(kHumanLab, 8).empty()) << "the list shows only in modes 13 and 14";
    panel_.buildResearchList(kEveryUnitType, 0);
    EXPECT_EQ(count(kHumanLab, 13, LABDRAW_BUTTON, kLabScrollBar), 1);
    // Three headings come first, then Armour with its two columns, so index 6 is the name in the
    // second row. The number in brackets counts the open prerequisites.
    EXPECT_EQ(texts(kHumanLab, 13)[6], "Plating (1)") << "one open prerequisite";

    // The laboratory works on step 2 on the way to goal 3. The panel names the goal, Plating, and
    // the list gives way to it.
    objectPool[kHumanLab].set<int32_t>(OFS_LAB_STEP_SHOWN, 2);
    objectPool[kHumanLab].set<int32_t>(OFS_LAB_GOAL_SHOWN, 3);
    EXPECT_EQ(texts(kHumanLab, 13), (std::vector<std::string>{"t556", "Plating"})) << "researching: the target";
    EXPECT_EQ(count(kHumanLab, 13, LABDRAW_PROGRESS, kHumanLab), 1);

    objectPool[kHumanLab].set<int32_t>(OFS_LAB_STEP_SHOWN, 0);
    objectPool[kHumanLab].player = 1;
    EXPECT_TRUE(texts(kHumanLab, 13).empty()) << "another player's laboratory";
    objectPool[kHumanLab].player = 0;
    // Another owner only removes the texts, but leaving the research state empties the whole plan.
    objectPool[kHumanLab].state = 0;
    EXPECT_TRUE(planLabPanel(panel_, kHumanLab, 13, 0, everything).empty()) << "not researching";
    objectPool[kHumanLab].state = ST_RESEARCH;
    // The list is not rebuilt after this. The panel looks at what is still open, so the two
    // notices replace rows that the stored list still holds.
    for (int32_t r = 2; r <= 8; ++r) tree_.completeResearch(r, 0);
    EXPECT_EQ(texts(kHumanLab, 13), (std::vector<std::string>{"t355", "t356"})) << "nothing open";
    const tLabDirtyTest nothing = [](const tRect&) { return false; };
    EXPECT_EQ(planLabPanel(panel_, kHumanLab, 13, 0, nothing).size(), 2u) << "texts not tied to a rectangle";
}
