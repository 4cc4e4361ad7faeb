// The unit panel's refresh: kind lines of mixed selections and narrowing by
// them, display names, line hotspot states, and when the panel is rebuilt.
#include <algorithm>
#include <functional>

#include "unit_panel_fixture.h"

namespace {

using RefreshTest = UnitPanelFixture;

// `counts[k]` objects of type 3 + k: the sort puts the biggest kind first.
std::vector<std::vector<uint16_t>> makeKinds(UnitPanelFixture& f, std::vector<int> counts,
                                             std::vector<uint16_t>& all) {
    // The first pass gives each kind as many zeros as it has objects, so that the interleaving
    // pass can write by round number. That pass runs eight rounds, so a count above 8 would leave
    // zeros in the list that belong to no created object.
    std::vector<std::vector<uint16_t>> kinds;
    for (size_t k = 0; k < counts.size(); ++k) {
        kinds.emplace_back();
        for (int i = 0; i < counts[k]; ++i) kinds.back().push_back(0);
    }
    // Interleave the kinds so that selection order and kind order differ.
    for (int round = 0; round < 8; ++round)
        for (size_t k = 0; k < counts.size(); ++k)
            if (round < counts[k]) {
                // With counts {3, 1} the objects come out as type 3, type 4, type 3, type 3. `all`
                // keeps that creation order while `kinds` groups the same ids by kind, so the two
                // lists describe one selection in two ways.
                const uint16_t id = f.object(0, uint16_t(3 + k));
                kinds[k][size_t(round)] = id;
                all.push_back(id);
            }
    return kinds;
}

std::vector<uint16_t> sorted(std::vector<uint16_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Takes the kinds of the half-open range [from, to) and stops at the last kind if `to` reaches
// further. The result is sorted because it is compared with a sorted selection: the tests care
// which objects are kept, not in what order.
std::vector<uint16_t> joined(const std::vector<std::vector<uint16_t>>& kinds, size_t from, size_t to) {
    std::vector<uint16_t> out;
    for (size_t k = from; k < to && k < kinds.size(); ++k) out.insert(out.end(), kinds[k].begin(), kinds[k].end());
    return sorted(out);
}

}  // namespace

// The counts fall from kind to kind, so line k must show type 3 + k with counts[k] objects. With
// seven kinds the last two share the others line, whose count is their sum, 2 + 1 = 3, and only
// five kind lines remain.
TEST_F(RefreshTest, MixedSelectionsOfFiveSixAndSevenKindsShowKindLinesAndNarrowByThem) {
    const struct {
        std::vector<int> counts;
        int kindsShown, others, othersCount;
        std::string lines;
    } cases[] = {
        {{7, 6, 5, 4, 3}, 5, 0, 0, "111110"},
        {{7, 6, 5, 4, 3, 2}, 6, 0, 0, "111111"},  // six kinds: six kind lines, no others line
        {{7, 6, 5, 4, 3, 2, 1}, 5, 1, 3, "111111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts.size());
        world.clear();
        std::vector<uint16_t> all;
        const auto kinds = makeKinds(*this, c.counts, all);
        select(all);
        ASSERT_EQ(view_->selectionKind, SELKIND_MIXED);
        panel.refresh();
        EXPECT_EQ(panel.kindsShown, c.kindsShown);
        EXPECT_EQ(panel.othersLineShown, c.others);
        EXPECT_EQ(panel.othersCount, c.othersCount);
        EXPECT_EQ(enabledLines(), c.lines);
        for (int k = 0; k < c.kindsShown; ++k) {
            EXPECT_EQ(panel.kindLine[k].countShown, c.counts[size_t(k)]) << k;
            EXPECT_EQ(hotText(kHotLineFirst + k), "type" + std::to_string(3 + k)) << k;
        }
        if (c.others) {
            EXPECT_EQ(hotText(kHotOthersLine), "t135");
        }

        // The last line: the others line keeps kinds 6 and 7, else the last kind.
        const int last = int(std::min<size_t>(c.counts.size(), kPanelLines)) - 1;
        // `keptFrom` is the first kind that the last line stands for. Five kinds give last = 4 and
        // keptFrom = 4, so only the fifth kind is kept. With an others line it is the first kind
        // without a line of its own, and all kinds from there on are kept.
        const size_t keptFrom = c.others ? kPanelKindLinesShown : size_t(last);
        panel.selectFromLine(kHotLineFirst + last);
        EXPECT_EQ(sorted(selected()), joined(kinds, keptFrom, c.counts.size()));

        // The click before has narrowed the selection, so the whole of it is selected again and
        // the panel refreshed before the shift click. Shift is down for that one call only,
        // otherwise the next case would start with it held.
        select(all);
        panel.refresh();
        mouseState.input.shift = 1;
        panel.selectFromLine(kHotLineFirst + last);
        mouseState.input.shift = 0;
        EXPECT_EQ(sorted(selected()), joined(kinds, 0, keptFrom)) << "shift keeps everything else";
        EXPECT_EQ(view_->orderMode, 0xFFFF);
        EXPECT_EQ(view_->boxSelectEnabled, 1);
    }
}

TEST_F(RefreshTest, HeroesOfOneTypeAreKindsOfTheirOwnAndNarrowToThemselves) {
    const uint16_t a = object(0, 3), b = object(0, 3), heroA = object(0, 3, 2), heroB = object(0, 3, 4);
    select({a, heroA, b, heroB});
    panel.refresh();
    EXPECT_EQ(panel.kindsShown, 3);
    EXPECT_EQ(panel.kindLine[0].firstId, heroA) << "heroes sort first";
    panel.selectFromLine(kHotLineFirst + 1);
    EXPECT_EQ(selected(), std::vector<uint16_t>{heroB});
}

TEST_F(RefreshTest, DisplayNamesComeFromTheStringTableForAlliedHologramsAndForeignMimics) {
    // The other values expected here are 100 plus the type, such as 104 and 151. Giving type 50
    // the odd value 777 shows that a foreign mimic's health is read from type 50 and not from its
    // own type.
    types_[50].maxHp = 777;
    const uint16_t plain = object(kEnemy, 4), holo = object(kAlly, 4), enemyHolo = object(kEnemy, 4);
    const uint16_t mimic = object(kEnemy, 51), ownMimic = object(kLocal, 51);
    // Both holograms carry the same flag, yet only the allied one is titled as a hologram. The
    // enemy's keeps the plain type name, so the panel does not give it away.
    objectPool[holo].flags |= OBJF_HOLOGRAM;
    objectPool[enemyHolo].flags |= OBJF_HOLOGRAM;
    const struct {
        uint16_t id;
        const char* title;
        int maxHp;
    } cases[] = {
        {plain, "type4", 104}, {holo, "t90", 104}, {enemyHolo, "type4", 104},
        {mimic, "type50", 777},  // a foreign type 51 passes for type 50, health included
        {ownMimic, "type51", 151},
    };
    for (const auto& c : cases) {
        select({c.id});
        panel.refresh();
        EXPECT_STREQ(panel.title, c.title) << c.id;
        EXPECT_EQ(panel.maxHpShown, c.maxHp) << c.id;
    }
    select({holo, object(0, 5), object(0, 5)});
    panel.refresh();
    EXPECT_EQ(hotText(kHotLineFirst), "type5");
    EXPECT_EQ(hotText(kHotLineFirst + 1), "t90") << "a kind line is named by its first object";
}

TEST_F(RefreshTest, SitesAndResourceBuildingsTakeTheirTitleByTheirKindByte) {
    const struct {
        uint16_t type;
        uint8_t byte;
        const char* title;
    } cases[] = {
        {16, 0, "t82"}, {16, 1, "t83"}, {17, 1, "t87"}, {40, 0, "t84"}, {41, 1, "t89"},
        {255, 0, "t80"}, {255, 1, "t81"},
        {255, 7, "t81"},  // a byte above 1 reads as 1
    };
    for (const auto& c : cases) {
        // A new object for every case means that the single selected object changes each time,
        // which is one of the changes that rebuild the panel. The kind byte has to be in the
        // record before the refresh that builds the title.
        const uint16_t id = object(kLocal, c.type);
        objectPool[id].set<uint8_t>(OFS_SITE_KIND, c.byte);
        select({id});
        panel.refresh();
        EXPECT_STREQ(panel.title, c.title) << c.type << " " << int(c.byte);
    }
}

TEST_F(RefreshTest, LineHotspotsFollowTheCountAsItRisesFallsAndStays) {
    std::vector<uint16_t> ids;
    for (uint16_t t : {3, 4, 5, 6}) ids.push_back(object(0, t));
    const struct {
        size_t kinds;
        std::string lines;
    } steps[] = {{3, "111000"}, {4, "111100"}, {2, "110000"}, {2, "110000"}, {1, "100000"}};
    for (const auto& s : steps) {
        // One kind is a one-kind selection: its line stays active too.
        std::vector<uint16_t> pick(ids.begin(), ids.begin() + long(s.kinds));
        // A lone object would be a single selection. The second object of type 3 makes it a
        // selection of one kind with one line.
        if (s.kinds == 1) pick.push_back(object(0, 3));
        select(pick);
        panel.refresh();
        EXPECT_EQ(enabledLines(), s.lines) << s.kinds;
        EXPECT_EQ(panel.lineCount, std::count(s.lines.begin(), s.lines.end(), '1'));
        // The hotspots are checked as well as the count, because a line that comes back after a
        // smaller selection must be in state 0 again. The repeated step of two kinds covers a
        // count that does not change.
        for (int n = 0; n < panel.lineCount; ++n) EXPECT_EQ(hot(kHotLineFirst + n).state, 0) << n;
    }
}

TEST_F(RefreshTest, TheOneKindLineIsActiveWhateverLineWasBuiltThereBefore) {
    const uint16_t unit = object(kLocal, 2);
    select({unit});
    panel.refresh();
    // Both the panel's own flag and the hotspot's state are spoiled by hand. Going from one unit
    // to two of the same type must then restore the line from either leftover.
    panel.lineActive[0] = 0;  // as an unavailable line left it
    hot(kHotLineFirst).state = 3;
    select({unit, object(kLocal, 2)});
    panel.refresh();
    EXPECT_EQ(hot(kHotLineFirst).state, 0);
    EXPECT_EQ(hotText(kHotLineFirst), "type2");
    EXPECT_EQ(panel.kindLine[0].countShown, 2);
}

TEST_F(RefreshTest, ThePanelIsRebuiltOnAChangeOfTheSingleObjectAndNotOnASteadyFrame) {
    const uint16_t unit = object(kLocal, 3), other = object(kLocal, 3), plant = object(kLocal, 22);
    // reset() clears the virus buttons; a unit never sets them, so the
    // sentinel survives exactly the frames without a reset.
    auto rebuilt = [&](auto change, uint16_t id) {
        // The first refresh brings the panel up to date with the selection. The sentinel must be
        // set after it, since that refresh may reset the panel itself, and before the change, so
        // that only the second refresh can clear it.
        select({id});
        panel.refresh();
        panel.virusButtons = 7;
        change();
        panel.refresh();
        return panel.virusButtons != 7;
    };
    // The cases share their objects and run in order, and no change is undone. The relation case
    // needs the unit already handed to kAlly by the owner case, and the countdown case needs the
    // freeze of 10 set just before, so that 9 is a countdown and not a new freeze. Keep the order
    // when adding cases.
    const struct {
        const char* what;
        std::function<void()> change;
        uint16_t id;
        bool reset;
    } cases[] = {
        {"steady", [] {}, unit, false},
        {"hit points", [&] { objectPool[unit].hp = 20; }, unit, false},
        {"state", [&] { objectPool[unit].state = 9; }, unit, true},
        {"owner", [&] { objectPool[unit].player = kAlly; }, unit, true},
        {"relation", [&] { world.table.setStance(STATUS_ENEMY, kLocal, kAlly); }, unit, true},
        {"another object", [&] { select({other}); }, unit, true},
        {"a selection kind", [&] { select({unit, other}); }, unit, true},
        {"freeze", [&] { objectPool[plant].freeze = 10; }, plant, true},
        {"freeze counting down", [&] { objectPool[plant].freeze = 9; }, plant, false},
    };
    for (const auto& c : cases) EXPECT_EQ(rebuilt(c.change, c.id), c.reset) << c.what;
}

TEST_F(RefreshTest, NothingSelectedListsTheObjectivesThatHaveAStatusInOrder) {
    world.table.setObjectiveText("first", 0, kLocal);
    world.table.setObjectiveText("second", 1, kLocal);
    // The status comes first and the objective's number second. Objective 0 has a text but gets no
    // status, so it is skipped and objective 1 moves up to slot 0 with its status 2.
    world.table.setObjectiveStatus(2, 1, kLocal);
    world.table.setObjectiveText(std::string(200, 'x').c_str(), 2, kLocal);
    world.table.setObjectiveStatus(1, 2, kLocal);
    clearSelection();
    panel.refresh();
    EXPECT_STREQ(panel.objectiveText[0], "second");
    EXPECT_EQ(panel.objectiveStatus[0], 2);
    // The exact length of a slot is left open: the text must be non-empty and hold nothing but the
    // x's it was made of, so a missing end or stray bytes would show.
    const std::string cut = panel.objectiveText[1];
    EXPECT_FALSE(cut.empty());
    EXPECT_EQ(cut.find_first_not_of('x'), std::string::npos) << "a long text is cut to its slot";
    EXPECT_EQ(panel.objectiveStatus[2], 0);
    EXPECT_EQ(panel.lineCount, 0);
    EXPECT_TRUE(hot(kHotListControl).disabled);
}

TEST_F(RefreshTest, TheStatusBarShowsByTypeStateAndOwner) {
    const struct {
        int owner;
        uint16_t type;
        uint8_t state;
        bool shown;
    } cases[] = {
        {kLocal, 3, 0, true},   {kLocal, 11, 0, false}, {kLocal, 49, 0, false}, {kLocal, 50, 0, false},
        {kLocal, 54, 0, false}, {kLocal, 63, 0, false}, {kLocal, 64, 0, true},  {kLocal, 224, 0, false},
        {kLocal, 22, 0, false}, {kLocal, 22, 12, true}, {kLocal, 48, 17, true}, {kLocal, 24, 16, false},
        {kAlly, 51, 0, true},   {kEnemy, 51, 0, false},
    };
    // The question is put by object id, so nothing needs to be selected or refreshed. Types 22 and
    // 24 show that the state can decide, and type 51 that the owner can: the enemy's gets the same
    // answer as type 50, for which it passes.
    for (const auto& c : cases) {
        const uint16_t id = object(c.owner, c.type);
        objectPool[id].state = c.state;
        EXPECT_EQ(panel.showsStatusBar(id), c.shown) << c.type << " in state " << int(c.state);
    }
}
