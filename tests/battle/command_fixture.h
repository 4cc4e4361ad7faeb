// A small battle for the command input: three players (0 local, 1 its enemy,
// 2 its ally) on a 64 x 64 map seen everywhere, the types the command rules
// name, credits, a research tree with nothing completed, numbered texts
// ("T<index>") on the message line, the battle's side panel (on a page no
// command asks for), lab panel and order markers, and the selection's
// side-panel choice recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "battle/input/command_orders.h"
#include "battle/panels/command_panel.h"
#include "battle/panels/lab_panel.h"
#include "battle/screen/message_lines.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/order_effects.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle_world.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "guard_mask_writer.h"
#include "interface_fixture.h"
#include "objects/type_info.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"

// Sets up a three-player battle in which a test can select objects, press a panel button or point
// at a map cell, and then read the resulting order, panel page, order mode or refusal text. SetUp
// fills the types and the world before it creates the interface view, then loads texts and
// research and points the globals at the fixture's members; TearDown puts the saved globals back.
// The input helpers write straight into mouseState and the view, which the command code reads.
// Between two checks in one test, forget() clears the traces of the first.
struct CommandFixture : ::testing::Test {
    static constexpr int32_t kNone = 0xFFFF;  // no order mode
    // Indexes into the type table; defineTypes() gives each of them a kind, so an id added here
    // needs an entry there too.
    static constexpr uint16_t T_WORKER = 0, T_GATHERER = 1, T_TANK = 3, T_TRANSPORT = 8, T_AA = 9, T_ROBOT = 26,
                              T_ROBOT_GATHERER = 31, T_REFINERY = 12, T_FACTORY = 13, T_MINE = 16, T_TOWER = 18,
                              T_LAB = 19, T_CENTRE = 21, T_BAY = 45, T_SITE = 255, T_DEPOSIT = 256, T_FLAG = 62;

    BattleWorld world;
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    // The saved pointers are filled by their initialisers while the fixture is constructed, before
    // SetUp replaces the globals, so TearDown can restore them.
    tTypeInfo* savedTypes = typeInfoTable;
    std::unique_ptr<InterfaceView> v;
    cEconomy money;
    cEconomy* savedEconomy = economy;
    testsupport::TempDir dir;
    cStringTable texts;
    cStringTable* savedStrings = strings;
    std::unique_ptr<cMessageLines> lines;
    cMessageLines* savedLines = messageLines;
    std::unique_ptr<cResearchTree> tree;
    cResearchTree* savedTree = researchTree;
    tCommandLinks savedLinks = commandLinks;
    tSelectionHooks savedSelection = selectionHooks;
    // While page() still returns 99, the command under test has not requested a side-panel page.
    static constexpr int32_t kUntouchedPage = 99;
    cSidePanel panel;
    cSidePanel* savedPanel = sidePanel;
    cLabPanel labs;
    cLabPanel* savedLabs = labPanel;
    cOrderEffects effects;
    cOrderEffects* savedEffects = orderEffects;
    // Static because the hook that fills it captures nothing and so cannot reach a member. It
    // outlives a test, which is why SetUp clears it.
    static inline std::vector<int32_t> panels;  // -1 for each "chosen for the selection"

    void SetUp() override {
        ensureHeap();
        defineTypes();
        ASSERT_EQ(world.table.allocate(3), 1);
        world.table.setLocal(0, 0);
        // A stance has a direction, so each relation with player 0 is set both ways. The pairs
        // between players 1 and 2 are not set here.
        for (auto [a, b, s] : {std::tuple{0, 1, STATUS_ENEMY}, {1, 0, STATUS_ENEMY}, {0, 2, STATUS_ALLY}, {2, 0, STATUS_ALLY},
                                 {0, 0, STATUS_ALLY}, {1, 1, STATUS_ALLY}, {2, 2, STATUS_ALLY}})
            world.table.setStance(s, a, b);
        world.map.width = world.map.height = 64;
        std::memset(world.sight.sightGrid, 1, sizeof(world.sight.sightGrid));
        const auto masks = buildGuardMaskSection(makeGuardMasks());
        ASSERT_EQ(world.sight.adoptSightShapes(masks.data(), masks.size()), 1);
        v = std::make_unique<InterfaceView>();
        v->view->interfaceMode = 13;
        v->view->boxSelectEnabled = 1;
        economy = &money;
        // Enough for any single purchase at the prices used here, 300 for a type and 100 for a
        // research item.
        for (int p = 0; p < 3; ++p) world.table.info(p)->credits = 1000;
        loadTexts();
        lines = std::make_unique<cMessageLines>();
        messageLines = lines.get();
        loadTree();
        panels.clear();
        // Emptied so that no link set earlier is called; a test fills in just the ones it wants to
        // observe.
        commandLinks = {};
        sidePanel = &panel;
        panel.request(kUntouchedPage);
        labPanel = &labs;
        orderEffects = &effects;
        selectionHooks = {};
        // Leaves a -1 in the record each time the selection code asks for a panel to be chosen, so
        // a test can count these requests.
        selectionHooks.chooseSidePanel = [] { panels.push_back(-1); };
        mouseState = {};
        // The same idle path value that forget() writes; a path of 0 would not match it.
        v->view->pendingOrder.path = 0xFF;
    }
    void TearDown() override {
        // The mouse state is global, so a click or position left by this test would reach the next
        // one.
        mouseState = {};
        commandLinks = savedLinks;
        sidePanel = savedPanel;
        labPanel = savedLabs;
        orderEffects = savedEffects;
        selectionHooks = savedSelection;
        researchTree = savedTree;
        messageLines = savedLines;
        strings = savedStrings;
        economy = savedEconomy;
        // The view is destroyed while the fixture's type table is still the current one; the table
        // is switched back only afterwards.
        v.reset();
        typeInfoTable = savedTypes;
    }

    void defineTypes() {
        // A type not listed below keeps kind 0, no hit points and no weapon.
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        auto kind = [&](uint16_t id, uint8_t k, uint8_t ground, uint8_t side) {
            tTypeInfo& t = types[id];
            t.kind = k, t.ground = ground, t.side = side, t.maxHp = 200, t.price = 300, t.sight = 6;
        };
        // Ids 25 to 35 belong to side 1, so of these 26, 28, 31, 32 and 33 do, and the rest, such
        // as 10 and 50, to side 0.
        for (uint16_t id : {0, 1, 2, 3, 9, 10, 26, 28, 31, 32, 33, 50, 51}) kind(id, TYPEKIND_UNIT, 1, id >= 25 && id <= 35 ? 1 : 0);
        // The transport is the one type here with ground 0, which sets it apart as the target that
        // is not on the ground.
        kind(T_TRANSPORT, TYPEKIND_UNIT, 0, 0);
        // For buildings the sides split at 36: the factory (13) is on side 0, the bay (45) on side
        // 1.
        for (uint16_t id : {12, 13, 15, 16, 18, 19, 20, 21, 36, 40, 44, 45, 46, 63}) kind(id, TYPEKIND_BUILDING, 1, id >= 36 ? 1 : 0);
        for (uint16_t id : {T_SITE, T_DEPOSIT, T_FLAG}) kind(id, TYPEKIND_OTHER, 1, 0);
        types[T_TANK].weaponMask[0] = TARGET_GROUND | TARGET_BUILDING;
        types[T_TOWER].weaponMask[0] = TARGET_GROUND;
        // The mask sits in the second weapon slot and the first stays 0, so a rule that looks only
        // at slot 0 would take this type for unarmed.
        types[T_AA].weaponMask[1] = TARGET_AIR;
        types[T_ROBOT].weaponMask[0] = TARGET_GROUND | TARGET_AIR | TARGET_BUILDING;
        typeInfoTable = types.get();
    }

    void loadTexts() {
        std::vector<std::string> list(500);
        // Each text names its own index, so a refusal shown as "T120" says that text 120 was asked
        // for.
        for (size_t k = 0; k < list.size(); ++k) list[k] = "T" + std::to_string(k);
        DataFileWriter data;
        data.addSection("[STRING]", buildStringSection(list));
        ASSERT_TRUE(data.write(dir.file("texts.dat")));
        ASSERT_EQ(texts.load(dir.file("texts.dat"), "[STRING]"), 1);
        strings = &texts;
    }

    void loadTree() {
        ResearchSectionWriter w;
        for (int id = 0; id < 140; ++id) {
            tResearchDef d;
            d.name = "R" + std::to_string(id);
            // Item 0 gets state 0 and is not allowed; items 1 to 139 are allowed from the start.
            d.price = 100, d.duration = 10, d.defaultState = id == 0 ? 0 : RSF_ALLOWED;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        ASSERT_TRUE(data.write(dir.file("research.dat")));
        tree = std::make_unique<cResearchTree>();
        ASSERT_EQ(tree->load(dir.file("research.dat")), 1);
        tree->resetForBattle(1, 3, nullptr);
        researchTree = tree.get();
    }

    uint16_t object(int player, uint16_t type, int x = 10, int y = 10) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        o.player = uint8_t(player);
        o.techOwner = uint8_t(player);
        o.tipo = type;
        o.variant = kNoHero;
        // Starts at full health as the type table gives it, 200 for a defined type, so
        // defineTypes() has to run first.
        o.hp = types[type].maxHp;
        // The current and the next cell are the same, so the object stands still rather than being
        // on its way to another cell.
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        return id;
    }
    // Writes the selection into the view directly, with no mouse input involved. The kind comes
    // from selectionKindOf(), so it agrees with the ids; an empty list gives count 0 and single id
    // 0.
    void select(std::vector<uint16_t> ids) {
        tInterf& view = *v->view;
        view.selectionCount = int32_t(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) view.selectionIds[i] = ids[i];
        view.selectionSingle = ids.empty() ? 0 : ids[0];
        view.selectionKind = selectionKindOf(ids.data(), int32_t(ids.size()));
    }
    // A completed click on a button.
    void press(int32_t button) {
        mouseState.clickKind = CLICK_HOTSPOT;
        mouseState.event.hotspot = button;
        handleCommandPanel();
        // The click is wiped after it was handled, so a later call of the input code does not see
        // it again.
        mouseState = {};
    }
    // The cursor over map cell (x, y) of the view.
    void cursorAt(int x, int y) {
        // Turns a map cell into a screen position: cells are 48 by 24 pixels and the 5 lands
        // inside the cell rather than on its edge. With the view's corner at (0, 0), cell (3, 2)
        // gives 149 and 53.
        mouseState.input.x = (x - v->x()) * 48 + 5;
        mouseState.input.y = (y - v->y()) * 24 + 5;
    }
    // The last refusal shown, "" for none.
    std::string shown() const { return lines->count() ? lines->slotText(0) : ""; }
    // A new message object starts empty, so the next refusal lands in slot 0, the one shown()
    // reads. The assignment destroys the old object, so the global must be pointed at the new one
    // straight away. Selection and order mode stay as they are.
    void forget() {
        lines = std::make_unique<cMessageLines>();
        messageLines = lines.get();
        v->view->pendingOrder = tOrder{0, 0, 0, 0, 0xFF};
        v->view->pendingMarkerKind = 0;
        panels.clear();
        panel.request(kUntouchedPage);
    }
    const tOrder& order() const { return v->view->pendingOrder; }
    int32_t page() const { return panel.page(); }
    int32_t mode() const { return v->view->orderMode; }
};
