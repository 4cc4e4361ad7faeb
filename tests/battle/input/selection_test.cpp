// The local selection: pick priority, clicks with modifiers and double clicks,
// categories, the 256 limit, the partner notice and centring the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "battle/commands/bat_info.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/input/unit_groups.h"
#include "battle_world.h"
#include "global_heap.h"
#include "objects/type_info.h"
#include "world/map/map_size.h"

namespace {

// Exercises the local selection on a small battle built in memory: objects in the pool and map
// grid, a zeroed interface that holds the selection, and a view of 13 by 20 cells. Clicks, boxes,
// categories and group keys all end in the same selection fields and object flags, which the tests
// then read back. Derived fixtures add a partner sharing the local side, whose notices arrive as
// encoded orders, and the store of unit groups. Order matters throughout: lists keep their
// sequence, and double clicks and double presses depend on the previous event and its tick.
constexpr uint16_t T_SEL_TANK = 3, T_SCOUT = 4, T_WORKER = 0, T_FLAG = 62, T_FACTORY = 12, T_BOMBER = 9;
constexpr uint32_t kHiddenYes = 1u << 6;  // the hidden cache saying "hidden"

// Owns everything the selection code reaches through globals. The old type table and map size are
// saved when the fixture is constructed, before set-up replaces them, so they can be put back.
struct SelectionFixture : ::testing::Test {
    BattleWorld world;
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    std::unique_ptr<cVideoControl> screen = std::make_unique<cVideoControl>();
    tTypeInfo* savedTypes = typeInfoTable;
    tMapSize savedSize = battleMapSize;

    void SetUp() override {
        ensureHeap();
        // A zeroed type is neither a building nor a ground type, so only the exceptions are set
        // below. The bomber stays an air unit this way.
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        types[T_FACTORY].kind = TYPEKIND_BUILDING;
        for (uint16_t t : {T_SEL_TANK, T_SCOUT, T_WORKER, T_FLAG}) types[t].ground = 1;
        typeInfoTable = types.get();
        ASSERT_EQ(world.table.allocate(3), 1);
        // Player 0 is the local player, so in these tests an object of player 0 is one's own and
        // one of player 1 is foreign.
        world.table.setLocal(0, 0);
        battleMapSize.set(64, 64);
        std::memset(view.get(), 0, sizeof(tInterf));
        interf = view.get();
        screen->cols = 13;
        screen->rows = 20;
        // With the origin at cell (1, 1), the view covers columns 1 to 13 and rows 1 to 20. The
        // tests choose their cells as in view or out of view by these bounds.
        screen->scrollCellX = screen->scrollCellY = 1;
        videoControl = screen.get();
    }
    void TearDown() override {
        // The interface and view belong to this fixture, so the globals let go of them before its
        // members are destroyed.
        interf = nullptr;
        videoControl = nullptr;
        typeInfoTable = savedTypes;
        battleMapSize = savedSize;
    }

    // The default variant 15 is an ordinary unit, while the tests use variants 2 and 3 for heroes.
    // Tests that read the map grid give each object its own cell, and those that pass ids directly
    // may leave several at (5, 5).
    uint16_t object(int player, uint16_t type, int x = 5, int y = 5, uint8_t hero = 15) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        o.player = uint8_t(player);
        o.tipo = type;
        o.variant = hero;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        // The type decides which of the two grid layers holds the id. Searches by box or view find
        // objects through the grid, so one missing there could not be picked up.
        if (types[type].ground) world.grid->setObjTer(x, y, id);
        else world.grid->setObjAer(x, y, id);
        return id;
    }
    std::vector<uint16_t> selected() const {
        // A single object is kept in its own field and not in the id list, so reading only the
        // list would miss it.
        if (view->selectionKind == SELKIND_SINGLE) return {view->selectionSingle};
        return std::vector<uint16_t>(view->selectionIds, view->selectionIds + view->selectionCount);
    }
    std::vector<uint16_t> pick(std::vector<uint16_t> ids) {
        // The list is filtered in place and the result is the number kept, so the vector is cut to
        // that length before it is compared.
        ids.resize(size_t(pickSelectable(ids.data(), int32_t(ids.size()))));
        return ids;
    }
    void select(std::vector<uint16_t> ids) {
        clearSelection();
        setSelection(ids.data(), int32_t(ids.size()), false);
    }
    int click(uint16_t id, tSelectModifiers mods = {}, int32_t now = 1000) {
        // The default tick is the same for every call, so two plain calls on one unit count as a
        // double click unless the test resets the last clicked id.
        return applySelectionClick(&id, 1, false, mods, now);
    }
};

TEST_F(SelectionFixture, AClickedListKeepsOwnUnitsElseOneObjectByPriority) {
    const uint16_t tank = object(0, T_SEL_TANK), scout = object(0, T_SCOUT), flag = object(0, T_FLAG);
    const uint16_t factory = object(0, T_FACTORY), foe = object(1, T_SEL_TANK), foeFactory = object(1, T_FACTORY);
    const uint16_t tree = object(8, 230), carried = object(0, T_SEL_TANK), unseen = object(1, T_SCOUT);
    // The two objects fail for separate reasons: one is the player's own but off the map, the
    // other is on the map but hidden from the player.
    objectPool[carried].flags |= OBJF_OFF_MAP;
    objectPool[unseen].flags |= kHiddenYes;
    const struct {
        std::vector<uint16_t> in, out;
    } cases[] = {
        {{foe, tank, factory, scout}, {tank, scout}},    // every own mobile unit, in list order
        {{flag, foe, factory}, {flag}},                  // else the first own building or flag
        {{foeFactory, tree, foe}, {foe}},                // else another player's unit
        {{tree, foeFactory}, {foeFactory}},              // else another player's building
        {{tree}, {tree}},                                // else a neutral object
        {{carried, unseen}, {}},                         // inside a carrier or hidden: nothing
        {{carried, foe}, {foe}},
    };
    for (const auto& c : cases) EXPECT_EQ(pick(c.in), c.out) << c.in.size();
}

TEST_F(SelectionFixture, KindsFollowTypesAndHeroesAndTheListKeepsItsOrderWhenOneLeaves) {
    const uint16_t a = object(0, T_SEL_TANK), b = object(0, T_SEL_TANK), c = object(0, T_SEL_TANK), hero = object(0, T_SEL_TANK, 5, 5, 2);
    select({a, b, c});
    EXPECT_EQ(view->selectionKind, SELKIND_SAME_TYPE);
    select({a, hero});
    EXPECT_EQ(view->selectionKind, SELKIND_MIXED) << "a hero makes the list mixed";
    select({a, b, c});
    // Removing the middle entry gives {a, c}, with the rest moved up in order. The partner's list
    // behaves otherwise: there the last entry fills the gap.
    toggleSelection(&b, 1, false);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{a, c}));
    EXPECT_EQ(objectPool[b].flags & OBJF_SELECTED, 0u);
    toggleSelection(&a, 1, false);
    EXPECT_EQ(view->selectionKind, SELKIND_SINGLE);
    EXPECT_EQ(view->selectionSingle, c);
    // An order mode is set so that emptying the selection can be seen to end it: with no unit left
    // to take the command, the mode goes back to 0xFFFF and box selection is allowed again.
    view->orderMode = 5;
    toggleSelection(&c, 1, false);
    EXPECT_EQ(view->selectionKind, SELKIND_NONE);
    EXPECT_EQ(view->orderMode, 0xFFFF);
    EXPECT_EQ(view->boxSelectEnabled, 1);
    const uint16_t foe = object(1, T_SEL_TANK);
    toggleSelection(&foe, 1, false);
    EXPECT_EQ(view->selectionKind, SELKIND_NONE) << "another player's unit never enters by toggling";
}

TEST_F(SelectionFixture, ClicksWithModifiersChangeTheSelectionByTheTable) {
    const uint16_t tank = object(0, T_SEL_TANK, 3, 3), tank2 = object(0, T_SEL_TANK, 4, 3), scout = object(0, T_SCOUT, 5, 3);
    const uint16_t factory = object(0, T_FACTORY, 6, 3), foe = object(1, T_SEL_TANK, 7, 3), foe2 = object(1, T_SCOUT, 8, 3);
    const uint16_t farTank = object(0, T_SEL_TANK, 40, 40);
    // The three switches are shift, ctrl and alt, in that order.
    const tSelectModifiers none{}, shift{true, false, false}, ctrl{false, true, false}, both{true, true, false};
    const struct {
        const char* what;
        std::vector<uint16_t> before;
        uint16_t clicked;
        tSelectModifiers mods;
        std::vector<uint16_t> after;
    } cases[] = {
        {"plain click replaces", {tank, scout}, foe, none, {foe}},
        {"shift with nothing selected selects", {}, scout, shift, {scout}},
        {"shift adds to a list", {tank, tank2}, scout, shift, {tank, tank2, scout}},
        {"shift removes a listed unit", {tank, tank2, scout}, tank2, shift, {tank, scout}},
        {"shift puts a single own unit behind the click", {tank}, scout, shift, {scout, tank}},
        {"shift on the single own building deselects it", {factory}, factory, shift, {}},
        {"shift on a single own building takes an own unit", {factory}, tank, shift, {tank}},
        {"shift on a single own building ignores a foe", {factory}, foe, shift, {factory}},
        {"shift on a single foe takes another object", {foe}, tank, shift, {tank}},
        {"shift on the single foe deselects it", {foe}, foe, shift, {}},
        {"ctrl takes the own type in view", {scout}, tank, ctrl, {tank, tank2}},
        {"ctrl on a foe is a plain click", {scout}, foe2, ctrl, {foe2}},
        {"shift and ctrl add the own type", {scout}, tank, both, {tank, tank2, scout}},
    };
    for (const auto& c : cases) {
        select(c.before);
        // All rows click at tick 1000, and two rows running click the scout. Without this reset
        // the second one could be taken as a double click and select by type.
        view->lastClickedId = 0;
        click(c.clicked, c.mods);
        EXPECT_EQ(selected(), c.after) << c.what;
    }
    // The tank at (40, 40) has the clicked type and owner, so only its distance keeps it out of
    // the ctrl selection.
    EXPECT_EQ(objectPool[farTank].flags & OBJF_SELECTED, 0u) << "out of view and far from the click";
}

TEST_F(SelectionFixture, ASecondClickWithinSixtyTicksIsADoubleClickAndAThirdIsPlain) {
    // The view shows cells 1..13 x 1..20; the click is near its right edge.
    const uint16_t tank = object(0, T_SEL_TANK, 12, 10), tank2 = object(0, T_SEL_TANK, 9, 9), scout = object(0, T_SCOUT, 4, 4);
    const uint16_t foeTank = object(1, T_SEL_TANK, 5, 5), nearby = object(0, T_SEL_TANK, 16, 10), away = object(0, T_SEL_TANK, 30, 30);
    (void)scout;
    for (const int32_t gap : {59, 60}) {
        clearSelection();
        view->lastClickedId = 0;
        click(tank, {}, 1000);
        // The timer is moved on before the second click, as the passing frames would do. At a gap
        // of 59 the first click still counts; at 60 it has run out and the click is plain.
        advanceClickTimer(1000 + gap);
        click(tank, {}, 1000 + gap);
        // In the view, row 9 comes before row 10, so tank2 precedes the clicked tank. Column 16
        // lies beyond the view's last column, 13, but only 4 cells from the click at column 12, so
        // that tank follows as a near one.
        const std::vector<uint16_t> all{tank2, tank, nearby};  // the view by rows, then the cells near
        EXPECT_EQ(selected(), gap < 60 ? all : std::vector<uint16_t>{tank}) << gap;
        if (gap < 60) {
            // The double click uses up the first click. Otherwise a quick third click would select
            // the whole type again and not the one tank.
            click(tank, {}, 1000 + gap);
            EXPECT_EQ(selected(), std::vector<uint16_t>{tank}) << "a third click is plain";
        }
    }
    EXPECT_EQ(objectPool[foeTank].flags & OBJF_SELECTED, 0u);
    EXPECT_EQ(objectPool[away].flags & OBJF_SELECTED, 0u);
}

TEST_F(SelectionFixture, CategoriesTakeOnlyTheirOwnCandidates) {
    const uint16_t tank = object(0, T_SEL_TANK, 3, 3), worker = object(0, T_WORKER, 4, 3);
    const uint16_t bomber = object(0, T_BOMBER, 5, 3), factory = object(0, T_FACTORY, 6, 3);
    const uint16_t foe = object(1, T_SEL_TANK, 7, 3), dying = object(0, T_SEL_TANK, 8, 3), farScout = object(0, T_SCOUT, 50, 50);
    const uint16_t flag = object(0, T_FLAG, 9, 3);
    // The dying tank has the right type, owner and place for several categories, so only its state
    // can keep it out of them.
    objectPool[dying].state = ST_DYING;
    (void)factory, (void)foe, (void)flag;
    const struct {
        int32_t category;
        std::vector<uint16_t> out;
    } cases[] = {
        {0, {farScout, bomber, tank}},  // everything but workers and the flag, newest first as the list runs
        {2, {farScout, tank}},          // ground only
        {4, {bomber}},                  // air only
        {6, {worker}},                  // workers
        {8, {tank, worker, bomber}},    // on screen, no flag
    };
    for (const auto& c : cases) {
        clearSelection();
        EXPECT_EQ(selectByCategory(c.category, 0), 1);
        EXPECT_EQ(selected(), c.out) << c.category;
    }
    clearSelection();
    // Category 10 takes its type from the unit passed in. The foe and the dying tank share that
    // type and are in view, yet neither is taken.
    EXPECT_EQ(selectByCategory(10, tank), 1);
    EXPECT_EQ(selected(), std::vector<uint16_t>{tank}) << "no other type, player or building";
    select({worker});
    // Category 5 is category 4 with the adding bit set. The worker was a single selection, so it
    // goes behind the added bomber, as it does with a shift click.
    EXPECT_EQ(selectByCategory(5, 0), 1);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{bomber, worker})) << "odd categories add";
    // 12 is past the last category, so the call reports 0.
    EXPECT_EQ(selectByCategory(12, 0), 0);
}

TEST_F(SelectionFixture, EveryWayIntoTheSelectionStopsAtTwoHundredFiftySix) {
    std::vector<uint16_t> units;
    // The units fill columns 2 to 61 in five rows from row 2, so each one has a cell of its own
    // and the searches over the map can find it.
    for (int i = 0; i < 300; ++i) units.push_back(object(0, T_SEL_TANK, 2 + i % 60, 2 + i / 60));
    select(units);
    EXPECT_EQ(view->selectionCount, kMaxSelection);
    EXPECT_EQ(objectPool[units[256]].flags & OBJF_SELECTED, 0u);
    std::vector<uint16_t> list = units;
    EXPECT_EQ(pickSelectable(list.data(), int32_t(list.size())), kMaxSelection);
    select({units[299]});
    // One place is held for the single object, so only 255 of the listed units fit: indexes 0 to
    // 254 go in, unit 299 takes the last entry and unit 255 stays out.
    toggleSelection(units.data(), int32_t(units.size()), false);
    EXPECT_EQ(view->selectionCount, kMaxSelection);
    EXPECT_EQ(view->selectionIds[255], units[299]) << "the single object keeps its place";
    EXPECT_EQ(objectPool[units[255]].flags & OBJF_SELECTED, 0u);
    clearSelection();
    EXPECT_EQ(selectByCategory(0, 0), 1);
    EXPECT_EQ(view->selectionCount, kMaxSelection);
    // Units 50 to 299 make 250. Row 2 shows columns 2 to 13, which are units 0 to 11, and none of
    // those is selected yet, so 250 + 12 = 262 is cut to 256.
    select(std::vector<uint16_t>(units.begin() + 50, units.end()));
    EXPECT_EQ(selectByCategory(11, units[0]), 1) << "adding twelve more in view to 250";
    EXPECT_EQ(view->selectionCount, kMaxSelection);
}

// Sets up a side shared by two controllers, which the partner functions require before they act.
// The setup gives each slot a network id one above its map player.
struct PartnerFixture : SelectionFixture {
    tGameSetup setup = {};
    tBatInfo info = {};
    cMulti m;
    void SetUp() override {
        SelectionFixture::SetUp();
        world.table.info(0)->shared = 1;
        resetBatInfo(info);
        setup.slotCount = 3;
        for (int s = 0; s < 3; ++s) {
            setup.slots[s].netId = s + 1;
            setup.slots[s].mapPlayer = uint8_t(s);
        }
        // The orders write into the same interface the selection tests read, so an incoming notice
        // shows up directly in the partner fields.
        m.bind(&setup, nullptr, &info, view.get());
    }
    // The partner (controller 1) sends its selection.
    void notice(std::vector<uint16_t> ids) {
        uint8_t msg[kCommandBufferBytes];
        const tOrder o{kPartnerSelectionCode, 0, 0, 1, 255};
        // The notice is encoded and then executed like an order from the network, so both the
        // message format and the receiving code are covered. The sender byte names player 0 and
        // controller 1, the other half of the shared side.
        const int32_t n = encodeOrderMsg(o, senderByteOf(0, 1), ids.data(), int32_t(ids.size()), false, msg);
        m.executeUnitOrder(msg, n, 0);
    }
    std::vector<uint16_t> partner() const { return {view->partnerIds, view->partnerIds + view->partnerCount}; }
};

TEST_F(PartnerFixture, ANoticeKeepsEachLiveVisibleObjectOnce) {
    const uint16_t a = object(0, T_SEL_TANK), b = object(0, T_SCOUT), foe = object(1, T_SEL_TANK), dying = object(0, T_SEL_TANK);
    const uint16_t freed = object(0, T_SEL_TANK);
    objectPool[foe].flags |= kHiddenYes;
    objectPool[dying].state = ST_DYING;
    world.lists.freeUnit(freed);
    notice({a, b});
    EXPECT_EQ(partner(), (std::vector<uint16_t>{a, b}));
    // The second notice replaces the first and does not add to it. Repeated b keeps its first
    // place, so the result is {b, a} and not the order of the earlier list.
    notice({b, b, foe, dying, freed, 4000, a});
    EXPECT_EQ(partner(), (std::vector<uint16_t>{b, a})) << "repeats, hidden, dying, freed and unknown ids are dropped";
    EXPECT_NE(objectPool[a].flags & OBJF_PARTNER_SELECTED, 0u);
    EXPECT_EQ(objectPool[foe].flags & OBJF_PARTNER_SELECTED, 0u);
    // Past the limit: the first 256 live objects.
    std::vector<uint16_t> many;
    for (int i = 0; i < 300; ++i) many.push_back(object(0, T_SEL_TANK));
    // This hands the ids straight to the receiver, without an order message. The first 256 are
    // kept and index 256 is the first one left unmarked.
    receivePartnerSelection(*view, many.data(), int32_t(many.size()));
    EXPECT_EQ(view->partnerCount, kMaxSelection);
    EXPECT_EQ(objectPool[many[256]].flags & OBJF_PARTNER_SELECTED, 0u);
    EXPECT_EQ(objectPool[b].flags & OBJF_PARTNER_SELECTED, 0u) << "the old partner selection is cleared";
}

TEST_F(PartnerFixture, AddAndRemoveActOnlyOnASharedSide) {
    const uint16_t a = object(0, T_SEL_TANK), b = object(0, T_SEL_TANK), c = object(0, T_SEL_TANK);
    // The second b is ignored, so adding an object twice cannot leave an entry behind after one
    // removal.
    for (uint16_t id : {a, b, c, b}) addPartnerSelection(id);
    EXPECT_EQ(partner(), (std::vector<uint16_t>{a, b, c}));
    removePartnerSelection(a);
    EXPECT_EQ(partner(), (std::vector<uint16_t>{c, b})) << "the last entry takes the removed one's place";
    EXPECT_EQ(objectPool[a].flags & OBJF_PARTNER_SELECTED, 0u);
    // Removing an object that is no longer listed changes nothing; the count must stay at 2.
    removePartnerSelection(a);
    EXPECT_EQ(view->partnerCount, 2);
    world.table.info(0)->shared = 0;
    addPartnerSelection(a);
    EXPECT_EQ(view->partnerCount, 2);
    // A new local selection tells the partner through notice 99.
    tellPartnerOfSelection();
    // The side is not shared at this point, so no order is queued and the pending order stays 0.
    EXPECT_EQ(view->pendingOrder.order, 0);
    world.table.info(0)->shared = 1;
    tellPartnerOfSelection();
    EXPECT_EQ(view->pendingOrder.order, kPartnerSelectionCode);
    EXPECT_EQ(view->pendingOrder.path, 255);
}

TEST_F(SelectionFixture, CentringKeepsTheViewOnTheMap) {
    const struct {
        int mapW, mapH, x, y, originX, originY;
    } cases[] = {
        {64, 64, 0, 0, 1, 1},      // the corner
        {64, 64, 30, 30, 24, 20},  // x - 13 / 2, y - 20 / 2
        {64, 64, 63, 63, 50, 43},  // width - 13 - 1, height - 20 - 1
        {10, 10, 5, 5, 1, 1},      // a map smaller than the view
    };
    for (const auto& c : cases) {
        battleMapSize.set(c.mapW, c.mapH);
        // The origin is held between 1 and the map size minus the view size minus 1. On the 10 by
        // 10 map the upper bound is 10 - 13 - 1 = -4, so the lower bound of 1 must win.
        centreViewOn(c.x, c.y);
        EXPECT_EQ(screen->scrollCellX, c.originX) << c.x;
        EXPECT_EQ(screen->scrollCellY, c.originY) << c.y;
    }
}

TEST_F(SelectionFixture, RepeatedCentringCyclesThroughTheSelectionInAscendingIds) {
    const uint16_t a = object(0, T_SEL_TANK, 20, 20), b = object(0, T_SEL_TANK, 30, 30), c = object(0, T_SEL_TANK, 40, 40);
    // The list is deliberately out of id order, to show that the cycle follows ids and not the
    // selection's own order.
    select({c, a, b});
    uint16_t last = 0;
    std::vector<uint16_t> order;
    // Each returned id is passed back as the last one shown. After the highest id the search wraps
    // to the lowest, so the fourth call gives a again.
    for (int i = 0; i < 4; ++i) order.push_back(last = centreOnNextSelected(last));
    EXPECT_EQ(order, (std::vector<uint16_t>{a, b, c, a}));
    EXPECT_EQ(screen->scrollCellX, 20 - 6);
    clearSelection();
    EXPECT_EQ(centreOnNextSelected(a), a) << "nothing selected: nothing happens";
}

TEST_F(SelectionFixture, KindsSortHeroesFirstThenByCountThenByPanelPriority) {
    const uint16_t tank = object(0, T_SEL_TANK), scout = object(0, T_SCOUT), worker = object(0, T_WORKER);
    const uint16_t hero = object(0, 11, 5, 5, 3), scout2 = object(0, T_SCOUT);
    int32_t counts[] = {2, 2, 5, 1};
    uint16_t firsts[] = {tank, scout, worker, hero};
    // The two arrays are parallel and must be reordered together. The hero leads with a count of
    // only 1, the worker follows with 5, and the tie at 2 between scout and tank falls to panel
    // priority.
    sortPanelKinds(counts, firsts, 4);
    EXPECT_EQ(std::vector<uint16_t>(firsts, firsts + 4), (std::vector<uint16_t>{hero, worker, scout, tank}));
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{1, 5, 2, 2}));
    select({tank, scout, scout2, worker});
    EXPECT_EQ(selectionSoundUnit(), scout) << "the most numerous kind speaks";
}

}  // namespace

namespace {

// The sound hook captures nothing, so it reports the speaking unit through this variable.
uint16_t spokenBy = 0;

TEST_F(PartnerFixture, AFrameThatChangesTheSelectionTellsThePartnerAndSpeaksOnce) {
    const uint16_t tank = object(0, T_SEL_TANK, 3, 3), scout = object(0, T_SCOUT, 4, 3), foe = object(1, T_SEL_TANK, 5, 3);
    // The hooks are global, so they are saved here and restored at the end of the test.
    const tSelectionHooks saved = selectionHooks;
    selectionHooks.playSelectionSound = [](uint16_t unit) { spokenBy = unit; };
    spokenBy = 0;
    tSelectionFrame frame;
    frame.clickKind = SELCLICK_HOTSPOT;
    frame.hotspot = 308;  // the units on screen
    EXPECT_EQ(updateSelection(frame), 1);
    // The foe is in view too, but the hotspot takes only the player's own units.
    EXPECT_EQ(selected(), (std::vector<uint16_t>{tank, scout}));
    EXPECT_EQ(view->pendingOrder.order, kPartnerSelectionCode);
    EXPECT_NE(spokenBy, 0);
    // A click while a command waits for its target selects nothing.
    view->pendingOrder = {};
    spokenBy = 0;
    uint16_t list[1] = {foe};
    frame = {};
    frame.clickKind = SELCLICK_OBJECT;
    frame.ids = list;
    frame.n = 1;
    frame.commandWaiting = true;
    // The frame is refused whole: no selection, no notice to the partner and no sound. The same
    // frame works below once only the waiting flag is cleared.
    EXPECT_EQ(updateSelection(frame), 0);
    EXPECT_EQ(view->pendingOrder.order, 0);
    EXPECT_EQ(spokenBy, 0);
    frame.commandWaiting = false;
    EXPECT_EQ(updateSelection(frame), 1);
    EXPECT_EQ(spokenBy, foe);
    selectionHooks = saved;
}

}  // namespace

namespace {

TEST_F(SelectionFixture, AReleasedBoxTakesOwnUnitsOverBuildingsAndForeignUnitsOverForeignBuildings) {
    const uint16_t tank = object(0, T_SEL_TANK, 3, 3), scout = object(0, T_SCOUT, 4, 4), factory = object(0, T_FACTORY, 3, 4);
    const uint16_t foe = object(1, T_SEL_TANK, 10, 10), foeFactory = object(1, T_FACTORY, 11, 10);
    const uint16_t unseen = object(1, T_SCOUT, 4, 3);
    objectPool[unseen].flags |= kHiddenYes;
    (void)factory;
    // The view starts at cell (1, 1): map pixel (48, 24); the box runs from the anchor to the cursor.
    const auto box = [&](int ax, int ay, int cx, int cy) {
        // The anchor is in map pixels but the cursor is in view pixels, so the view's origin of
        // (48, 24) is taken off the cursor. The box is armed each time because releasing it
        // disarms it.
        view->boxArmed = 1;
        view->boxAnchorX = ax;
        view->boxAnchorY = ay;
        std::vector<uint16_t> list(kBoxListLimit + 3);
        const int32_t n = endSelectionBox(cx - 48, cy - 24, list.data(), int32_t(list.size()));
        list.resize(size_t(std::max(n, 0)));
        // A negative result means the drag was too short to be a box. It is turned into a lone
        // 0xFFFF to tell it from a box that found nothing.
        return n < 0 ? std::vector<uint16_t>{0xFFFF} : list;
    };
    EXPECT_EQ(box(3 * 48, 3 * 24, 5 * 48 - 1, 5 * 24 - 1), (std::vector<uint16_t>{tank, factory, scout}))
        << "rows from the top, every owner, no hidden object";
    EXPECT_EQ(view->boxArmed, 0);
    // The corners are swapped, so this drag runs up and to the left. It must cover the same cells
    // 3 to 4 as the first box.
    std::vector<uint16_t> list = box(5 * 48 - 1, 5 * 24 - 1, 3 * 48, 3 * 24);
    // The box only gathers ids; the choice falls here. The third argument marks the list as coming
    // from a box, and the factory is dropped since own mobile units are present.
    EXPECT_EQ(applySelectionClick(list.data(), int32_t(list.size()), true, {}, 0), 1);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{tank, scout}));
    list = box(10 * 48, 10 * 24, 12 * 48, 10 * 24 + 10);
    EXPECT_EQ(applySelectionClick(list.data(), int32_t(list.size()), true, {}, 0), 1);
    EXPECT_EQ(selected(), std::vector<uint16_t>{foe});
    (void)foeFactory;
    EXPECT_EQ(box(100, 100, 103, 103), std::vector<uint16_t>{0xFFFF}) << "3 pixels is a click";
    // The five are the tank, scout, factory, foe and foe factory. The hidden scout is left out
    // here as well.
    EXPECT_EQ(box(0, 0, 100000, 100000).size(), 5u) << "a box past the map's edge reads only the map";
}

}  // namespace

namespace {

// A cloaked unit goes into the box as it does under the cursor: one's own and
// an ally's, never another side's.
TEST_F(SelectionFixture, TheBoxTakesACloakedUnitOnlyOfTheLocalPlayerOrAnAlly) {
    // As battle set-up leaves them: each player allied to itself, 0 and 2 allies.
    for (auto [a, b] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2}, std::pair{0, 2}, std::pair{2, 0}})
        world.table.setStance(STATUS_ALLY, a, b);
    // Alliances are set in each direction separately, so 0 with 2 needs two entries. Player 1 is
    // allied only to itself, which must not make its unit visible to player 0.
    const uint16_t own = object(0, T_BOMBER + 1, 3, 3), ally = object(2, T_BOMBER + 1, 4, 3),
                   foe = object(1, T_BOMBER + 1, 5, 3);
    // This byte marks the three units as cloaked. They are otherwise alike, so only the owner
    // decides which ones the box takes.
    for (uint16_t id : {own, ally, foe}) objectPool[id].kindArea1[0] = 1;
    view->boxArmed = 1;
    view->boxAnchorX = 3 * 48;
    view->boxAnchorY = 3 * 24;
    std::vector<uint16_t> list(8);
    // The box covers columns 3 to 5 of row 3, so the foe at column 5 lies inside it and is left
    // out for its cloak, not its place.
    const int32_t n = endSelectionBox(6 * 48 - 1 - 48, 4 * 24 - 1 - 24, list.data(), int32_t(list.size()));
    list.resize(size_t(std::max(n, 0)));
    EXPECT_EQ(list, (std::vector<uint16_t>{own, ally}));
}

// The members that the group hook hands out, kept at namespace scope because the hook captures
// nothing.
std::vector<uint16_t> groupTwo;

TEST_F(SelectionFixture, AltClickSelectsTheClickedUnitsGroupOrTheUnitAlone) {
    const uint16_t a = object(0, T_SEL_TANK, 3, 3), b = object(0, T_SCOUT, 4, 3), factory = object(0, T_FACTORY, 5, 3);
    const uint16_t loner = object(0, T_SEL_TANK, 6, 3), other = object(0, T_SEL_TANK, 7, 3);
    // The clicked unit's group field selects which group to ask for. The value 255 stands for no
    // group, so the loner is selected alone.
    objectPool[a].group = objectPool[b].group = objectPool[factory].group = 2;
    objectPool[loner].group = 255;
    // The order differs from both id and map order, so the result {b, a} can only have come from
    // the group's list with the factory removed.
    groupTwo = {b, factory, a};
    const tSelectionHooks saved = selectionHooks;
    selectionHooks.groupMembers = [](int32_t group, uint16_t* out, int32_t capacity) {
        if (group != 2) return 0;
        int32_t n = 0;
        for (uint16_t id : groupTwo)
            if (n < capacity) out[n++] = id;
        return n;
    };
    const tSelectModifiers alt{false, false, true};
    select({other});
    click(a, alt);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{b, a})) << "the group's mobile units in the group's order";
    EXPECT_EQ(objectPool[other].flags & OBJF_SELECTED, 0u);
    click(loner, alt);
    EXPECT_EQ(selected(), std::vector<uint16_t>{loner});
    selectionHooks = saved;
}

}  // namespace

namespace {

TEST_F(SelectionFixture, ASingleObjectOutOfSightLeavesTheSelectionOnTheNextFrame) {
    const uint16_t foe = object(1, T_SEL_TANK, 3, 3), flag = object(0, T_FLAG, 6, 6);
    objectPool[flag].state = ST_FLAG;
    // The sight grid is indexed by column in the high byte and row in the low byte. The values
    // used are 1 for in sight, 0 for explored but out of sight, and 255 for never explored.
    const auto sight = [&](int x, int y, uint8_t s) { world.sight.sightGrid[(x << 8) | y] = s; };
    sight(6, 6, 1);
    const auto frameKeeps = [&](uint16_t id, bool fogOff) {
        select({id});
        tSelectionFrame frame;
        frame.fogOff = fogOff;
        // The frame holds no click, so any change to the selection comes from the check made on
        // every frame.
        updateSelection(frame);
        return view->selectionKind == SELKIND_SINGLE;
    };
    EXPECT_TRUE(frameKeeps(foe, false));
    // The foe is judged by its hidden bit, while the flag below is judged by the sight of its
    // cell.
    objectPool[foe].flags |= kHiddenYes;
    EXPECT_FALSE(frameKeeps(foe, false)) << "walked into fog";
    EXPECT_TRUE(frameKeeps(flag, false)) << "a flag in sight";
    sight(6, 6, 0);
    EXPECT_FALSE(frameKeeps(flag, false)) << "a flag in an explored cell out of sight";
    EXPECT_TRUE(frameKeeps(flag, true)) << "unless the fog is off";
    sight(6, 6, 255);
    EXPECT_TRUE(frameKeeps(flag, false)) << "a never explored cell is not fog";
}

}  // namespace

namespace {

// Group keys through the frame: 287..296 store, 297..306 recall.
struct GroupKeyFixture : SelectionFixture {
    cUnitGroups groups;
    void SetUp() override {
        SelectionFixture::SetUp();
        unitGroups = &groups;
        // The zeroed interface would leave order mode 0, which is not the idle value; 0xFFFF means
        // that no command waits for a target.
        view->orderMode = 0xFFFF;
    }
    void TearDown() override {
        unitGroups = nullptr;
        SelectionFixture::TearDown();
    }
    int key(int32_t hotspot, int32_t now, bool shift = false) {
        tSelectionFrame frame;
        frame.clickKind = SELCLICK_HOTSPOT;
        frame.hotspot = hotspot;
        frame.mods.shift = shift;
        frame.now = now;
        // The key passes through the whole frame update, so its result also tells whether the
        // selection changed.
        return updateSelection(frame);
    }
};

TEST_F(GroupKeyFixture, AStoredGroupComesBackOnItsKeyAndADoublePressCentresWithoutReselecting) {
    const uint16_t a = object(0, T_SEL_TANK, 10, 10), b = object(0, T_SEL_TANK, 40, 30);
    const uint16_t other = object(0, T_SCOUT, 20, 20);
    select({a, b});
    key(287 + 1, 0);  // ctrl+1
    EXPECT_EQ(groups.group(1).count, 2);
    EXPECT_EQ(objectPool[a].group, 1);
    select({other});
    // A waiting order mode is set so that the recall can be seen to cancel it.
    view->orderMode = 17;
    EXPECT_EQ(key(297 + 1, 1000), 1);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{a, b}));
    EXPECT_EQ(view->orderMode, 0xFFFF) << "a waiting command ends";
    EXPECT_EQ(view->boxSelectEnabled, 1);
    // A double press leaves the selection as it is (b taken out of it first)
    // and centres on the next selected unit, cycling.
    toggleSelection(&b, 1, false);
    const struct {
        int32_t at;
        std::vector<uint16_t> selectedBefore, selectedAfter;
        int viewX;
    } presses[] = {
        {1119, {a}, {a}, 10 - 6},
        {1239, {other}, {a, b}, 5},  // 120 ticks on: a new press reselects
        {1358, {a, b}, {a, b}, 40 - 6},
        {1477, {a, b}, {a, b}, 10 - 6},
    };
    for (const auto& p : presses) {
        // The view is put back to 5 before each press, which matches none of the centred columns 4
        // and 34. A press that does not centre therefore leaves 5.
        screen->scrollCellX = screen->scrollCellY = 5;
        select(p.selectedBefore);
        // 1119 is 119 ticks after the press at 1000, so it centres; 1239 is 120 after that and
        // selects again. 1358 and 1477 each follow the previous press by 119, so every press
        // restarts the wait. The cycle goes on from a to b even though the group was reselected
        // between.
        key(297 + 1, p.at);
        EXPECT_EQ(selected(), p.selectedAfter) << p.at;
        EXPECT_EQ(screen->scrollCellX, p.viewX) << p.at;
    }
}

TEST_F(GroupKeyFixture, ShiftAddsTheGroupOrReplacesAForeignObjectOrAnOwnBuilding) {
    const uint16_t a = object(0, T_SEL_TANK, 10, 10), b = object(0, T_SEL_TANK, 11, 10);
    const uint16_t scout = object(0, T_SCOUT), factory = object(0, T_FACTORY), foe = object(1, T_SEL_TANK);
    select({a, b});
    key(287 + 4, 0);
    const struct {
        std::vector<uint16_t> before, after;
    } cases[] = {
        {{}, {a, b}},
        {{scout}, {a, b, scout}},  // the single unit goes behind the added list
        {{foe}, {a, b}},
        {{factory}, {a, b}},
    };
    for (const auto& c : cases) {
        select(c.before);
        // All four presses come at tick 5000 on the same key, yet each one still changes the
        // selection: with shift held, a quick repeat is not taken as a request to centre.
        key(297 + 4, 5000, true);
        EXPECT_EQ(selected(), c.after) << (c.before.empty() ? 0 : c.before[0]);
    }
}

TEST_F(GroupKeyFixture, StoringWithNothingSelectedKeepsTheGroupAndAnEmptyGroupChangesNothing) {
    const uint16_t a = object(0, T_SEL_TANK);
    select({a});
    key(287 + 2, 0);
    clearSelection();
    // Storing an empty selection is ignored, so pressing the key by mistake does not wipe the
    // group.
    key(287 + 2, 10);
    EXPECT_EQ(groups.group(2).count, 1);
    // Group 3 was never stored, so recalling it reports no change.
    EXPECT_EQ(key(297 + 3, 20), 0);
    EXPECT_EQ(view->selectionKind, SELKIND_NONE);
}

}  // namespace
