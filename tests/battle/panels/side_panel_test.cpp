// The side panel: the page for a selection, the command list built from the
// types' pages (intersections, several objects, holograms, toggles), the
// other pages, and the buttons it enables, disables and greys.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "battle/input/interface_modes.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle_world.h"
#include "data_file_writer.h"
#include "engine/hotspot_lib.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "objects/type_info.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "world/economy/research_tree.h"

namespace {

// Type numbers: they index typeInfoTable and, times 4, make up the keys of the pages map.
constexpr uint16_t T_GUNNER = 3, T_SCOUTER = 4, T_WORKER_0 = 0, T_LAB = 19, T_MARKET = 20, T_SPY = 21;
// The bit in an object's flags that marks it as a hologram. It is unsigned because a signed 1
// shifted by 31 does not fit a positive int32_t.
constexpr uint32_t kHologram = 1u << 31;

std::map<int32_t, std::vector<uint16_t>> pages;  // type x 4 + page
// The page last passed to the labCommands hook, or -1 while the hook has not been called.
int32_t labPageAsked = -1;

// Takes the place of the types' page data behind sidePanelHooks.commandPage. It writes the whole
// page to out and returns its length; a page the map does not have counts as empty and leaves out
// untouched.
int32_t pageOf(int32_t type, int32_t page, uint16_t* out) {
    const auto it = pages.find(type * 4 + page);
    if (it == pages.end()) return 0;
    std::copy(it->second.begin(), it->second.end(), out);
    return int32_t(it->second.size());
}

// A side panel over a battle of three players, with its own type table and hooks. Tests select
// objects, ask for a page, and then either build the command list alone or call update, which also
// sets the buttons.
struct PanelFixture : ::testing::Test {
    BattleWorld world;
    InterfaceView screen;
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    // The initialisers of this and savedHooks run when the fixture is constructed, before SetUp
    // replaces the globals, so they hold what TearDown must put back.
    tTypeInfo* savedTypes = typeInfoTable;
    tSidePanelHooks savedHooks = sidePanelHooks;
    cSidePanel panel;

    void SetUp() override {
        ensureHeap();
        // Zeroed entries leave every type plain; only the three set below become buildings, which
        // have pages of their own.
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        for (uint16_t t : {T_LAB, T_MARKET, T_SPY}) types[t].kind = TYPEKIND_BUILDING;
        typeInfoTable = types.get();
        ASSERT_EQ(world.table.allocate(3), 1);
        world.table.setLocal(0, 0);
        interf->interfaceMode = interf->previousMode = IMODE_UNIT_PANEL;
        // The gunner's and the scouter's pages share 17, 21, 29 and 77 and differ in the rest, so
        // that a mixed selection has something to drop.
        pages = {{T_GUNNER * 4 + 0, {17, 21, 29, 50, 77, 60}},
                 {T_SCOUTER * 4 + 0, {17, 21, 29, 77, 99}},
                 {T_GUNNER * 4 + 1, {18}},
                 {T_WORKER_0 * 4 + 0, {17, 108, 106, 109}}};
        labPageAsked = -1;
        sidePanelHooks = {};
        sidePanelHooks.commandPage = pageOf;
        sidePanelHooks.labCommands = [](uint16_t, int32_t page, uint16_t* out) {
            labPageAsked = page;
            out[0] = 319;
            return int32_t(1);
        };
        sidePanelHooks.labFixedCommands = [](uint16_t, uint16_t* out) {
            out[0] = 327;
            return int32_t(1);
        };
        // The command buttons start disabled, so a button found enabled was enabled by the panel.
        for (int n = 17; n < InterfaceView::kHotspots; ++n) screen.hotspots.hotspot(n).disabled = 1;
    }
    // The type table and the research tree belong to the test, so no global may go on pointing at
    // them.
    void TearDown() override {
        sidePanelHooks = savedHooks;
        typeInfoTable = savedTypes;
        researchTree = nullptr;
    }

    // Puts a new object of the type on the battlefield and returns its id. The owner of its
    // technology starts out equal to its player; the research test sets the two apart.
    uint16_t object(uint16_t type, int player = 0) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        o.player = uint8_t(player);
        o.techOwner = uint8_t(player);
        o.tipo = type;
        o.variant = kNoHero;
        o.xCel = o.yCel = 5;
        return id;
    }
    // Replaces the selection. The order of the ids matters: the first one leads, and a mixed
    // selection's list follows its page order.
    void select(std::vector<uint16_t> ids) {
        clearSelection();
        setSelection(ids.data(), int32_t(ids.size()), false);
    }
    // The built command list, in the order in which the panel holds it.
    std::vector<uint16_t> shown() const {
        std::vector<uint16_t> out;
        for (int32_t i = 0; i < panel.count(); ++i) out.push_back(panel.command(i));
        return out;
    }
    tHotspot& button(int n) { return screen.hotspots.hotspot(n); }
};

using Ids = std::vector<uint16_t>;

// The game's hotspot file gives the command buttons room for the texts the
// battle writes over them (a title and what a greyed one waits for); the
// view's hotspots get that room for `ids`, the others none, as before.
void giveTextRoom(cHotspotLib& lib, std::initializer_list<int> ids) {
    constexpr int32_t kRoom = 96;
    tHotspotSection section;
    // Offset 0 is an empty string that every hotspot without text room shares.
    section.pool.push_back('\0');
    for (int n = 0; n < InterfaceView::kHotspots; ++n) {
        tHotspot h;
        h.x = n, h.y = 100 + n, h.w = 10, h.h = 10;
        // The new section replaces the hotspots that SetUp prepared, so the command buttons have
        // to start disabled here too.
        h.disabled = n >= 17 ? 1 : 0;
        section.hotspots.push_back(h);
        section.textAt.push_back(0);
        section.editAt.push_back(-1);
    }
    for (int id : ids) {
        // The offset is taken before the room is appended, so it points at the first of the 96
        // bytes. Offsets stay valid when the pool grows, which pointers would not.
        section.textAt[size_t(id)] = int32_t(section.pool.size());
        section.hotspots[size_t(id)].textCapacity = kRoom;
        section.pool.insert(section.pool.end(), size_t(kRoom), '\0');
    }
    section.pool.push_back('\0');
    lib.loadSection(std::move(section));
}

// For gunner and scouter the common part is 17, 21, 29 and 77. With more than one object 21 turns
// into 22 and 77 is dropped, which leaves 17, 22, 29.
TEST_F(PanelFixture, TheListIsTheTypesPageNarrowedBySeveralObjectsAndMixedTypes) {
    const uint16_t a = object(T_GUNNER), a2 = object(T_GUNNER), b = object(T_SCOUTER);
    const struct {
        const char* what;
        Ids selection;
        int32_t page;
        Ids expected;
    } cases[] = {
        {"one object: its page", {a}, 0, {17, 21, 29, 50, 77, 60}},
        {"two of a type: 21 becomes 22, 77 goes", {a, a2}, 0, {17, 22, 29, 50, 60}},
        {"two types: the commands common to both", {a, b}, 0, {17, 22, 29}},
        {"the other order: the first type's order", {b, a2, a}, 0, {17, 22, 29}},
        {"the waiting-order page", {a}, 1, {18}},
    };
    for (const auto& c : cases) {
        select(c.selection);
        panel.request(c.page);
        panel.buildCommandList();
        EXPECT_EQ(shown(), c.expected) << c.what;
    }
}

// The gunner's page 17, 21, 29, 50, 77, 60 is translated only while every selected object is a
// hologram. The rules for several objects still hold: 21 becomes 22 and 77 goes.
TEST_F(PanelFixture, HologramsShowTheirOwnCommandsAndNeverTheRemovedOnes) {
    const uint16_t a = object(T_GUNNER), a2 = object(T_GUNNER);
    objectPool[a].flags |= kHologram;
    objectPool[a2].flags |= kHologram;
    select({a, a2});
    panel.buildCommandList();
    EXPECT_EQ(shown(), (Ids{17, 22, 24, 25, 26})) << "29 attacks as 24, 60 moves as 25, 50 goes, 26 comes";
    // The first object is still a hologram, so this shows that a single real one is enough to
    // bring the normal list back.
    objectPool[a2].flags &= ~kHologram;
    panel.buildCommandList();
    EXPECT_EQ(shown(), (Ids{17, 22, 29, 50, 60})) << "one real object: the real commands";
}

// The first byte decides by majority for 50 or 51 and 108 or 98. The second byte, for 106 or 107
// and 109 or 110, is read from the leading object only.
TEST_F(PanelFixture, TogglePairsFollowTheMajorityOfTheRealObjects) {
    const uint16_t w1 = object(T_WORKER_0), w2 = object(T_WORKER_0), w3 = object(T_WORKER_0);
    // The fixture's page has no 50, so it is replaced to have both commands that depend on the
    // first byte.
    pages[T_WORKER_0 * 4] = {50, 108, 106, 109};
    const struct {
        uint8_t first[3], second[3];
        bool hologram3;
        Ids expected;
    } cases[] = {
        {{1, 1, 0}, {0, 0, 0}, false, {51, 98, 106, 109}},   // two of three: on
        {{1, 0, 0}, {1, 1, 0}, false, {50, 108, 107, 110}},  // one of three: off; the lead's second byte
        {{0, 1, 1}, {0, 0, 1}, true, {50, 108, 106, 109}},   // a hologram counts for nothing: 1 of 2 is no majority
    };
    for (const auto& c : cases) {
        const uint16_t ids[3] = {w1, w2, w3};
        for (int i = 0; i < 3; ++i) {
            objectPool[ids[i]].abilityBytes[1] = c.first[i];
            objectPool[ids[i]].abilityBytes[2] = c.second[i];
            // The same three objects serve every case, so a hologram flag must not last into the
            // next one.
            objectPool[ids[i]].flags &= ~kHologram;
        }
        if (c.hologram3) objectPool[w3].flags |= kHologram;
        select({w1, w2, w3});
        panel.request(0);
        panel.buildCommandList();
        EXPECT_EQ(shown(), c.expected) << int(c.first[0]) << int(c.first[1]) << int(c.first[2]);
    }
}

// Each case checks two steps. chosen is the page chooseForSelection picks; then pageBefore is
// requested, and built is the page left after buildCommandList. An idle lab keeps a requested 11
// but turns 0 into 8, while a researching lab goes to 15 even when 11 was open.
TEST_F(PanelFixture, ASingleBuildingPicksItsPageAndLabsKeepAnOpenListPage) {
    const uint16_t lab = object(T_LAB), market = object(T_MARKET), spy = object(T_SPY), unit = object(T_GUNNER);
    const struct {
        const char* what;
        uint16_t id;
        int32_t goal, phase, pageBefore, chosen, built;
    } cases[] = {
        {"an idle lab", lab, 0, 0, 0, 8, 8},
        {"an idle lab showing list page 11 keeps it", lab, 0, 0, 11, 8, 11},
        {"a researching lab", lab, 40, 0, 11, 15, 15},
        {"a market", market, 0, 0, 0, 16, 0},  // no power: no page at all
        {"a centre at work", spy, 0, 1, 0, 21, 21},
        {"a centre with research to steal", spy, 0, 3, 0, 22, 22},
        {"an idle centre", spy, 0, 0, 5, 0, 0},
        {"a unit", unit, 0, 0, 2, 0, 2},
    };
    for (const auto& c : cases) {
        // Both buildings are set in every case, so no goal or phase is left over from an earlier
        // one.
        objectPool[lab].set<int32_t>(OFS_LAB_GOAL_SHOWN, c.goal);
        objectPool[spy].set<uint8_t>(OFS_SPY_SHOWN, uint8_t(c.phase));
        select({c.id});
        panel.chooseForSelection();
        EXPECT_EQ(panel.page(), c.chosen) << c.what;
        panel.request(c.pageBefore);
        panel.buildCommandList();
        EXPECT_EQ(panel.page(), c.built) << c.what;
    }
    // The goal is cleared so that the lab is idle and keeps its list page. The 319 comes from
    // labCommands; 327 would mean that the fixed commands had been asked instead.
    objectPool[lab].set<int32_t>(OFS_LAB_GOAL_SHOWN, 0);
    select({lab});
    panel.request(12);
    panel.buildCommandList();
    EXPECT_EQ(labPageAsked, 12);
    EXPECT_EQ(shown(), (Ids{319}));
}

// Both refusals end alike: an empty list, page 0 and no waiting order, even though the market page
// was asked for.
TEST_F(PanelFixture, AMarketWithoutPowerOrAnotherPlayersObjectShowsNoCommands) {
    const uint16_t market = object(T_MARKET), foe = object(T_GUNNER, 1), own = object(T_GUNNER);
    for (uint16_t id : {market, foe}) {
        // A filled list comes first, so that the count of 0 below shows the old commands being
        // removed.
        select({own});
        panel.buildCommandList();
        ASSERT_GT(panel.count(), 0);
        // The order is set after the first build, so only the refused selection can have cleared
        // it; 0xFFFF stands for no order.
        interf->orderMode = 17;
        select({id});
        panel.request(SIDEPAGE_MARKET);
        panel.buildCommandList();
        EXPECT_EQ(panel.count(), 0) << id;
        EXPECT_EQ(panel.page(), 0) << id;
        EXPECT_EQ(interf->orderMode, 0xFFFF) << "a waiting order is given up";
    }
}

// update changes only the buttons that enter or leave the list since the last one shown. After the
// hotspots are loaded again that memory is out of date, and forgetShown must be called for the
// listed buttons to be enabled.
TEST_F(PanelFixture, ButtonsEnterAndLeaveWithTheListAndComeBackAfterForgetShown) {
    const uint16_t a = object(T_GUNNER), b = object(T_SCOUTER);
    select({a});
    panel.update();
    for (int n : {17, 21, 29, 50, 77, 60}) EXPECT_EQ(button(n).disabled, 0) << n;
    select({b});
    panel.update();
    EXPECT_EQ(button(99).disabled, 0);
    // Only these two are checked because 17, 21, 29 and 77 are on the scouter's page as well.
    for (int n : {50, 60}) EXPECT_EQ(button(n).disabled, 1) << n << " left the list";
    button(17).disabled = 1;  // the interface sections were loaded anew
    panel.update();
    EXPECT_EQ(button(17).disabled, 1) << "a button still listed is left alone";
    panel.forgetShown();
    panel.update();
    EXPECT_EQ(button(17).disabled, 0) << "after forgetShown every listed button is enabled again";
}

// The first update makes targeting the shown page, so the second one sees the panel leave it. That
// drops the order and allows box selection again.
TEST_F(PanelFixture, LeavingTheTargetingPageGivesUpTheWaitingOrder) {
    const uint16_t a = object(T_GUNNER);
    select({a});
    panel.request(SIDEPAGE_TARGETING);
    panel.update();
    interf->orderMode = 17;
    interf->boxSelectEnabled = 0;
    panel.request(0);
    panel.update();
    EXPECT_EQ(interf->orderMode, 0xFFFF);
    EXPECT_EQ(interf->boxSelectEnabled, 1);
}

// Research is looked up by each selected object's techOwner, and one owner who has it is enough.
// The second half follows the reason text that a greyed button gets and loses.
TEST_F(PanelFixture, AButtonIsGreyedUnlessASelectedPlayerHasItsResearch) {
    giveTextRoom(screen.hotspots, {345, 346, 347});
    testsupport::TempDir dir;
    ResearchSectionWriter w;
    // Ids 0 to 3 are needed because button 60 waits for research 3. The other buttons have no
    // entry, so 29 stays normal throughout.
    for (int id = 0; id < 4; ++id) {
        tResearchDef d;
        d.name = "R" + std::to_string(id);
        d.price = 10;
        d.duration = 5;
        d.defaultState = RSF_ALLOWED;
        w.add(d);
    }
    std::vector<std::vector<int32_t>> buttons(400);
    buttons[60] = {3};
    DataFileWriter data;
    data.addSection("[RESEARCH]", w.build());
    data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection(buttons));
    ASSERT_TRUE(data.write(dir.file("panel.dat")));
    cResearchTree tree;
    ASSERT_EQ(tree.load(dir.file("panel.dat")), 1);
    tree.resetForBattle(1, 3, nullptr);
    // Only player 1 completes research 3; the local player 0 still lacks it.
    tree.completeResearch(3, 1);
    researchTree = &tree;
    const uint16_t mine = object(T_GUNNER), allied = object(T_GUNNER);
    // Only the technology's owner changes. The object still belongs to player 0, so the selection
    // keeps its commands.
    objectPool[allied].techOwner = 1;
    select({mine});
    panel.update();
    EXPECT_EQ(button(60).state, HOT_UNAVAILABLE) << "the local player lacks research 3";
    EXPECT_EQ(button(29).state, HOT_NORMAL);
    select({mine, allied});
    panel.update();
    EXPECT_EQ(button(60).state, HOT_NORMAL) << "a selected object's owner has it";
    // The greyed pursuit buttons say why after their titles: pointed at, in
    // help mode and on a click; a soldier selected, they say nothing more.
    std::vector<std::string> texts(610, "");
    texts[606] = "workers do not pursue";
    DataFileWriter stringData;
    stringData.addSection("[STRING]", buildStringSection(texts));
    ASSERT_TRUE(stringData.write(dir.file("strings.dat")));
    cStringTable table;
    ASSERT_EQ(table.load(dir.file("strings.dat"), "[STRING]"), 1);
    // Puts both globals back when the test ends, also when an ASSERT leaves it early. It is
    // declared after the string table and so is destroyed first, which means strings never points
    // at a dead table.
    struct Use {
        cStringTable* savedStrings;
        cSidePanel* savedPanel;
        ~Use() { strings = savedStrings, sidePanel = savedPanel; }
    } use{strings, sidePanel};
    strings = &table, sidePanel = &panel;
    // The titles must be there first, because the panel adds the reason after the text a button
    // already has.
    for (int id : {345, 346, 347}) screen.hotspots.setText(id, ("Pursuit " + std::to_string(id)).c_str());
    pages[T_WORKER_0 * 4] = {};
    const uint16_t worker = object(T_WORKER_0);
    select({worker});
    panel.request(SIDEPAGE_SETTINGS);
    panel.update();
    EXPECT_EQ(button(345).state, HOT_UNAVAILABLE) << "workers alone have no use for 345..347";
    EXPECT_EQ(button(344).state, HOT_NORMAL);
    for (int id : {345, 346, 347}) {
        EXPECT_STREQ(greyedCommandReason(id), "workers do not pursue") << id;
        // Byte 2 separates the title from the reason. The escape ends before the w, which is not a
        // hex digit.
        EXPECT_STREQ(button(id).text, ("Pursuit " + std::to_string(id) + "\x02workers do not pursue").c_str());
    }
    EXPECT_EQ(greyedCommandReason(344), nullptr) << "not greyed";
    // With a soldier selected the grey goes, and the text must be cut back to the bare title;
    // otherwise the old reason would stay on a usable button.
    select({mine});
    panel.request(SIDEPAGE_SETTINGS);
    panel.update();
    EXPECT_EQ(button(345).state, HOT_NORMAL);
    EXPECT_EQ(greyedCommandReason(345), nullptr) << "a soldier pursues";
    EXPECT_STREQ(button(345).text, "Pursuit 345") << "the reason goes with the grey";
}

}  // namespace
