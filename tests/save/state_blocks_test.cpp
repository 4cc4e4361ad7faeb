// The battle-state blocks: each one saved, its state changed, then loaded
// gives back the world checksum, what the player sees and the very bytes; the
// checksum notices a change to any synchronised block; every block refuses
// its bad inputs without changing anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "save/save_blocks_state.h"
#include "state_blocks_fixture.h"

namespace {

using statetest::StateWorld;
using statetest::cursorOver;
using statetest::saved;

std::string marketView() { return market->dump(); }

// The views put part of an object's state into text, so that two moments can be compared as
// strings. This one samples every 97th card of the deck instead of printing them all.
std::string intelligenceView() {
    std::ostringstream s;
    for (int p = 0; p < kSpyPlayers; ++p)
        s << intelligence->deckPos(p) << ' ' << intelligence->lastOutcome(p) << ' ' << intelligence->streakOdds(p) << ' '
          << intelligence->stats(p).success << ' ' << intelligence->stealCount(p, 0) << ';';
    for (int i = 0; i < kDeckSize; i += 97) s << int(intelligence->deckCard(i)) << ',';
    return s.str();
}

std::string researchView() {
    std::ostringstream s;
    for (int p = 0; p < 2; ++p) {
        // The table holds kMaxResearch slots for each player in turn, so this is the player's
        // research 0. For player 0 the fixture's slot prints as 60/1.
        const tResearchSlot* slot = researchTree->slotTable() + p * kMaxResearch;
        s << int(slot->percent) << '/' << int(slot->flags) << ' ';
    }
    return s.str();
}

std::string ghostView() {
    std::ostringstream s;
    s << ghostBuildings->count() << ':';
    // Walking the rows from 0 to 255 prints the buildings through the row lookup, so a load that
    // restored the records but not their row order would show here.
    for (int y = 0; y < 256; ++y)
        ghostBuildings->forEachInRow(y, [&](const tGhost& g) { s << int(g.xCel) << ',' << int(g.yCel) << ' '; });
    // Cell 3, 9 is that of the fixture's first building. The mark is asked for separately, because
    // it has to return together with the record.
    s << ghostBuildings->footprintMarked(3, 9);
    return s.str();
}

std::string groupView() {
    std::ostringstream s;
    for (int g = 0; g < kUnitGroupCount; ++g) {
        const tKeyGroup& k = unitGroups->group(g);
        s << g << ':' << int(k.kind) << '/' << int(k.count);
        for (int i = 0; i < k.count; ++i) s << ',' << k.objects[i];
        s << ' ';
    }
    // The lookup from unit to group is printed beside the member lists, so a load must bring back
    // both directions. Unit 41 is the one the block's change removes.
    s << "in " << int(unitGroups->groupOf(41));
    return s.str();
}

// Prints the totals and then each member's network and neighbours. The change removes 301, which
// touches its work rate, its network and the links of the others, so all of these must be restored
// together.
std::string powerView() {
    std::ostringstream s;
    s << powerGrid->networkCount() << ' ' << powerGrid->totalProduction() << ' ' << powerGrid->totalDemand() << ' '
      << powerGrid->linkCount() << ' ' << powerGrid->playerDemand(0) << ' ' << powerGrid->workRate(301) << ';';
    for (uint16_t id = 300; id <= 303; ++id) {
        // The array's size is passed along as the limit, and the returned count bounds the loop
        // below.
        uint16_t around[8];
        const int32_t k = powerGrid->neighbours(id, around, 8);
        s << int(powerGrid->group(id)) << '[';
        for (int32_t i = 0; i < k; ++i) s << around[i] << ',';
        s << ']';
    }
    return s.str();
}

std::string economyView() {
    std::ostringstream s;
    for (int p = 0; p < 2; ++p) s << economy->pendingCredits(p) << ' ' << economy->incomeWindow(p, kCurrentWindow) << ' ';
    s << economy->windowTicks();
    return s.str();
}

std::string maintenanceView() {
    std::ostringstream s;
    for (int p = 0; p < 2; ++p) s << maintenance->accumulated(p) << ' ' << maintenance->paidLevel(p) << ' ';
    s << maintenance->stepsUp() << maintenance->stepsDown();
    return s.str();
}

std::string sightSpyView() {
    std::ostringstream s;
    for (int i = 0; i < sightSpy->count(); ++i)
        s << int(sightSpy->entry(i).src) << '>' << int(sightSpy->entry(i).alvo) << ':' << sightSpy->entry(i).cont << ' ';
    return s.str();
}

// The version is part of the text, so a load has to bring back the saved number and may not count
// itself as one more edit of the route.
std::string routeView() {
    std::ostringstream s;
    s << routeTable.length(1, 3) << ' ' << routeTable.kind(1, 3) << ' ' << routeTable.version(1, 3);
    tRoutePoint p{};
    // The loop has no count of its own: it ends when point() returns false, past the last point of
    // the route.
    for (int i = 0; routeTable.point(1, 3, i, p); ++i) s << ' ' << int(p.x) << ',' << int(p.y);
    return s.str();
}

// The lists are read through the global lista while the change goes through world.sight, so the
// two must be the same object for the change to show.
std::string guardView() {
    std::ostringstream s;
    for (uint16_t id : lista->listIds(lista->listaGuard[300])) s << id << ',';
    s << '|';
    for (uint16_t id : lista->listIds(lista->mapaGuard[17])) s << id << ',';
    s << '|' << lista->guardBest[300] << ' ' << lista->nodeCount;
    return s.str();
}

std::string moveView() {
    std::ostringstream s;
    s << moveGrid->goalsInUse() << ' ' << int(moveGrid->mask(0, 5, 6)) << ' ' << int(moveGrid->danger(1, 6, 5)) << ' '
      << moveGrid->expansions;
    for (uint16_t id : {41, 44}) {
        s << " unit " << id << ':';
        // Follows the unit's chain from its head through next until index 0, which ends it. Node 0
        // can therefore hold no goal, and the order of the goals is compared as well as their
        // number.
        for (uint16_t n = moveGrid->goalHead[id]; n != 0; n = moveGrid->goalNodes[n].next)
            s << ' ' << int(moveGrid->goalNodes[n].x) << ',' << int(moveGrid->goalNodes[n].y);
    }
    return s.str();
}

std::string triggerView() {
    std::ostringstream s;
    // Starts at 1, as the fixture's triggers do: index 0 of the pool is not used for one.
    for (size_t t = 1; t < triggers->triggerPool.size(); ++t) s << int(triggers->triggerPool[t].isExec) << ',';
    s << int(triggers->sw[9]) << ' ' << triggers->counter[2] << ' ' << triggers->cdTimer[4] << ' '
      << triggers->groups[3].count;
    return s.str();
}

std::string locationView() {
    std::ostringstream s;
    // The fixture adds two locations, so the range 1 to 3 also covers an id that does not exist,
    // and a load that created one too many would show.
    for (int id = 1; id < 4; ++id) {
        const tLocationRect r = locations->rect(id, 64, 64);
        s << locations->exists(id) << ':' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ' ';
    }
    s << locations->locationCount;
    return s.str();
}

// One block under test: how to save, check and load it, how to disturb its state, and how to look
// at that state. change works on the fixture while view reads the globals, so both rely on
// StateWorld having installed its own objects.
struct tBlockCase {
    const tSaveBlockEntry* entry;
    bool synchronised;        // the world checksum covers it
    void (*change)(StateWorld& w);
    std::string (*view)();
};

// Each change must alter something its view prints; the market's stock, for instance, goes from 4
// to -3. The order of the rows is also the order in which the joint test saves and reads the
// blocks. Remembered buildings and unit groups are the two rows the checksum does not cover.
const tBlockCase kCases[] = {
    {&kMarketSaveBlock, true, [](StateWorld& w) { w.trade.setStock(1, -3); }, marketView},
    {&kIntelligenceSaveBlock, true, [](StateWorld& w) { w.spies->setStreak(3, 0, 0.25f); }, intelligenceView},
    {&kResearchSaveBlock, true,
     [](StateWorld& w) {
         // An all-zero table takes player 0's first slot from 60/1 to 0/0.
         std::vector<uint8_t> slots(kResearchSlotTableSize, 0);
         w.research.restoreSlots(slots.data(), kResearchSlotTableSize);
     },
     researchView},
    {&kGhostBuildingsSaveBlock, false,
     [](StateWorld& w) {
         // Loading a single building at 5, 5 replaces the fixture's three, so the count drops to 1
         // and cell 3, 9 should lose its mark.
         const std::vector<uint8_t> one = statetest::ghostForm({{5, 5}});
         w.ghosts->load(one.data(), one.size());
     },
     ghostView},
    {&kUnitGroupsSaveBlock, false, [](StateWorld& w) { w.groups.remove(41); }, groupView},
    {&kPowerGridSaveBlock, true, [](StateWorld& w) { w.power.remove(301); }, powerView},
    {&kEconomySaveBlock, true, [](StateWorld& w) { w.money.tickHistory(); }, economyView},
    {&kMaintenanceSaveBlock, true,
     [](StateWorld& w) {
         int32_t words[cMaintenance::kWords] = {};
         w.upkeep.loadWords(words);
     },
     maintenanceView},
    {&kSightSpySaveBlock, true, [](StateWorld& w) { w.spy.tick(); }, sightSpyView},
    {&kRouteSaveBlock, true, [](StateWorld&) { routeTable.removeLast(1, 3); }, routeView},
    {&kGuardSightSaveBlock, true,
     [](StateWorld& w) { w.world.sight.listRemove(w.world.sight.listaGuard[300], 44); }, guardView},
    {&kMovementSaveBlock, true, [](StateWorld& w) { w.move->clearGoals(41); }, moveView},
    {&kTriggerSaveBlock, true, [](StateWorld& w) { w.world.trig.triggerPool[w.firstTrigger].isExec = 0x80; },
     triggerView},
    {&kLocationSaveBlock, true, [](StateWorld& w) { w.world.locs.moveTo(1, 30, 30); }, locationView},
};

std::string nameOf(const tBlockCase& c) { return std::to_string(c.entry->number) + " " + c.entry->name; }

TEST(StateBlocks, EachBlockComesBackWithItsChecksumItsLookAndItsBytes) {
    for (const tBlockCase& c : kCases) {
        SCOPED_TRACE(nameOf(c));
        // A fresh world for each block keeps one row's change from reaching the next.
        StateWorld w;
        const std::vector<uint8_t> bytes = saved(c.entry->save);
        ASSERT_FALSE(bytes.empty());
        const uint64_t hash = worldChecksum();
        const std::string look = c.view();

        c.change(w);
        // The checksum sees every change to synchronised state, and none to
        // this machine's own view.
        EXPECT_EQ(worldChecksum() != hash, c.synchronised);
        // If the change did not show, the comparison after the load would pass even for a load
        // that did nothing.
        EXPECT_NE(c.view(), look);

        // Check and load each get their own cursor, as both move it forward. Each must stop
        // exactly at the end of the bytes, or the block that follows in a real body would be read
        // from the wrong place.
        tSaveCursor check = cursorOver(bytes);
        ASSERT_TRUE(c.entry->check(check));
        EXPECT_EQ(check.at, bytes.size());
        tSaveCursor in = cursorOver(bytes);
        ASSERT_TRUE(c.entry->load(in));
        EXPECT_EQ(in.at, bytes.size());
        EXPECT_EQ(worldChecksum(), hash);
        EXPECT_EQ(c.view(), look);
        // Saving again covers whatever the view leaves out. This matters most for the
        // unsynchronised blocks, where an equal checksum says nothing about the block.
        EXPECT_EQ(saved(c.entry->save), bytes);
    }
}

// One cursor runs through all the blocks in turn, so a block that reads a byte too many or too few
// upsets the next one. Every block is checked before the first is loaded, and all are changed
// beforehand, so the checksum returns only if each load does its part.
TEST(StateBlocks, BlocksFollowEachOtherInOneBody) {
    StateWorld w;
    cSaveBody body;
    for (const tBlockCase& c : kCases) ASSERT_TRUE(c.entry->save(body)) << nameOf(c);
    const std::vector<uint8_t> bytes = body.bytes.data();
    const uint64_t hash = worldChecksum();
    for (const tBlockCase& c : kCases) c.change(w);
    tSaveCursor check = cursorOver(bytes);
    for (const tBlockCase& c : kCases) ASSERT_TRUE(c.entry->check(check)) << nameOf(c);
    EXPECT_EQ(check.at, bytes.size());
    tSaveCursor in = cursorOver(bytes);
    for (const tBlockCase& c : kCases) ASSERT_TRUE(c.entry->load(in)) << nameOf(c);
    EXPECT_EQ(worldChecksum(), hash);
}

TEST(StateBlocks, ABlockWithoutItsObjectIsRefused) {
    StateWorld w;
    // Saved while the market still exists, so the bytes are good and the refusals below can only
    // come from the missing object.
    const std::vector<uint8_t> bytes = saved(kMarketSaveBlock.save);
    market = nullptr;
    cSaveBody body;
    EXPECT_FALSE(kMarketSaveBlock.save(body));
    tSaveCursor in = cursorOver(bytes);
    EXPECT_FALSE(kMarketSaveBlock.check(in));
    EXPECT_FALSE(kMarketSaveBlock.load(in));
}

// Stands outside the test because the hook is a lambda without captures and can only reach a
// variable of static lifetime. It sums the steps, so 0 means the hotspots are back where they
// began.
int32_t panelMovedBy = 0;

// The panel opened halfway when the load comes: it goes back to rest with its
// hotspots, and its sliders show the levels the player table holds.
TEST(StateBlocks, AnEconomyPanelCaughtSlidingGoesBackToRestAndItsSlidersFollowThePlayersLevels) {
    StateWorld w;
    tEconomyPanelLayout layout;
    layout.closedY = 400, layout.openY = 300, layout.slideSpeed = 10;
    w.money.setLayout(layout);
    // The reset comes after the layout is set, so the panel rests at closedY, 400, when the block
    // is saved.
    w.money.resetPanel();
    const std::vector<uint8_t> bytes = saved(kEconomySaveBlock.save);
    // The hooks are global; the last line of the test puts the old ones back for the tests that
    // follow.
    const tEconomyPanelHooks savedHooks = economyPanelHooks;
    economyPanelHooks.panelMoved = [](int32_t dy) { panelMovedBy += dy; };
    panelMovedBy = 0;
    tSystemCommand pending;
    const tPanelClick open{HS_ECO_OPEN, 0};
    w.money.panelTick(0, &open, 1, pending);
    w.money.panelTick(0, nullptr, 1, pending);
    // At a speed of 10, a time of 4 moves the panel by 40, from 400 up to 360. The reported
    // movement is -40, and with openY at 300 the panel is still on its way.
    w.money.panelTick(4, nullptr, 1, pending);
    ASSERT_EQ(w.money.panelState(), PANEL_SLIDING_OPEN);
    ASSERT_EQ(panelMovedBy, -40);
    // Set after the save, so the levels 40 and 70 cannot come from the saved bytes; the sliders
    // must take them from the player table during the load.
    w.world.table.state(0)->maint = 40;
    w.world.table.state(0)->res = 70;

    tSaveCursor in = cursorOver(bytes);
    ASSERT_TRUE(kEconomySaveBlock.load(in));
    EXPECT_EQ(w.money.panelState(), PANEL_CLOSED);
    EXPECT_EQ(w.money.panelY(), 400);
    // The load has to report the way back through the hook too: -40 from the opening and +40 from
    // the return make 0. Setting panelY alone would leave the hotspots 40 too high.
    EXPECT_EQ(panelMovedBy, 0);
    EXPECT_EQ(w.money.maintSlider(), 40);
    EXPECT_EQ(w.money.resSlider(), 70);
    // Moving the sliders to the table's levels must not count as a choice by the player that still
    // waits to be sent.
    EXPECT_FALSE(w.money.maintPending());
    EXPECT_FALSE(w.money.resPending());
    economyPanelHooks = savedHooks;
}

// A change to the saved bytes of one block: an int, a u16 or a byte at an offset.
struct tBadInput {
    const char* what;
    const tSaveBlockEntry* entry;
    // Edits a good save in place and keeps its length, so the refusal comes from the field and not
    // from missing bytes.
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* why;  // what the refusal says: the record and the field
};

void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) { ByteWriter(b.data(), b.size()).i32(at, v); }
void putU16(std::vector<uint8_t>& b, size_t at, uint16_t v) { ByteWriter(b.data(), b.size()).u16(at, v); }

// Offsets inside the blocks as the fixture's world writes them.
constexpr size_t kPowerMembers = 4 * (2 * kPowerNetworkIds + 16);
// Width and height take 8 bytes, then two layers of two byte-sized grids take 4 x 65536 = 262144,
// which puts the goal count at 262152. The first chain's unit follows 8 bytes after that.
constexpr size_t kMoveGoals = 8 + 2 * 2 * 256 * 256;  // the fixture's map is 256 x 256

TEST(StateBlocks, BadInputIsRefusedAndChangesNothing) {
    // The offsets follow the saved layout, so a change to a block's format has to be carried over
    // here. A trigger group is 128 two-byte ids and a four-byte count, 260 bytes in all, so group
    // 0's count lies at 256 and the timers start at 8 x 260 + 544 = 2624. The trigger entries at
    // the end take 3 bytes each: size - 3 is the second entry's index and size - 6 the first's. A
    // location takes four ints, so loc[1] starts at 16 and its right edge at 24.
    const tBadInput cases[] = {
        {"market pool count 129", &kMarketSaveBlock, [](auto& b) { putI32(b, 512, 129); },
         "its field poolCount 129 lies outside 0 .. 128"},
        {"market offer of good 11", &kMarketSaveBlock, [](auto& b) { putI32(b, 532, 11); },
         "its field tipoVenda[0] 11 lies outside -1 .. 10"},
        {"market level 1 of one", &kMarketSaveBlock, [](auto& b) { putI32(b, 740, 1); },
         "its field marketLevel 1 lies outside 0 .. 0"},
        {"deck position 1000", &kIntelligenceSaveBlock, [](auto& b) { putI32(b, 128 + 4096 + 64 + 1000, 1000); },
         "its field deckPos[0] 1000 lies outside 0 .. 999"},
        {"stolen list of 257", &kIntelligenceSaveBlock, [](auto& b) { putI32(b, 128 + 4096, 257); },
         "its field stealCount[0] 257 lies outside 0 .. 256"},
        {"streak odds not a number", &kIntelligenceSaveBlock,
         [](auto& b) { putI32(b, 128 + 4096 + 64 + 1000 + 64, 0x7FC00000); },
         "its field streakOdds[0] is not a number of 0 or more"},
        {"research progress beyond its price", &kResearchSaveBlock, [](auto& b) { putI32(b, 0, 1); },
         "player 0's research 0: its field progress lies outside 0 .. the research's price"},
        {"ghosts beyond the pool", &kGhostBuildingsSaveBlock, [](auto& b) { putI32(b, 0, kGhostCapacity); },
         "its field count 3072 lies outside 0 .. 3071"},
        {"ghost count negative", &kGhostBuildingsSaveBlock, [](auto& b) { putI32(b, 0, -1); },
         "its field count -1 lies outside 0 .. 3071"},
        {"ghosts out of row order", &kGhostBuildingsSaveBlock,
         [](auto& b) { b[4 + 158] = 30; }, "remembered building 1: its cell 7, 9 breaks the row order"},
        {"unit group member 0", &kUnitGroupsSaveBlock, [](auto& b) { putU16(b, 4, 0); },
         "unit group 2: its field objects[0] 0 is no object id"},
        {"unit group member 4096", &kUnitGroupsSaveBlock, [](auto& b) { putU16(b, 4, 4096); },
         "unit group 2: its field objects[0] 4096 is no object id"},
        {"power members 4096", &kPowerGridSaveBlock, [](auto& b) { putI32(b, kPowerMembers, 4096); },
         "its field members 4096 lies outside 0 .. 4095"},
        {"power member without a network", &kPowerGridSaveBlock, [](auto& b) { b[kPowerMembers + 4 + 2] = 0; },
         "power member 0: its field network is 0, no network"},
        {"power neighbour 4096", &kPowerGridSaveBlock, [](auto& b) { putU16(b, kPowerMembers + 4 + 12, 4096); },
         "power member 0: its neighbour 4096 is not another member"},
        {"power neighbour not a member", &kPowerGridSaveBlock,
         [](auto& b) { putU16(b, kPowerMembers + 4 + 12, 77); },
         "power member 0: its neighbour 77 is not another member"},
        {"power networks 0", &kPowerGridSaveBlock, [](auto& b) { putI32(b, b.size() - 24, 0); },
         "its field networks 0 lies outside 1 .. 240"},
        {"upkeep level 101", &kMaintenanceSaveBlock, [](auto& b) { putI32(b, 32, 101); },
         "player 0: its field manutencaoReal 101 lies outside 0 .. 100"},
        {"upkeep owed negative", &kMaintenanceSaveBlock, [](auto& b) { putI32(b, 0, -1); },
         "player 0: its field accManutencao -1 lies below 0"},
        {"sight grants 17", &kSightSpySaveBlock, [](auto& b) { putI32(b, 64, 17); }, "its field count 17 lies outside 0 .. 16"},
        {"sight grant of player 8", &kSightSpySaveBlock, [](auto& b) { b[0] = 8; }, "sight grant 0: its field src 8 is no player"},
        {"a 100-step route", &kRouteSaveBlock,
         [](auto& b) { b[(1 * kRoutesPerPlayer + 3) * sizeof(tRoute) + offsetof(tRoute, passos)] = 100; },
         "player 1's route 3: its field passos 100 lies above 99"},
        {"route kind 3", &kRouteSaveBlock, [](auto& b) { b[offsetof(tRoute, tipo)] = 3; },
         "player 0's route 0: its field tipo 3 lies outside 0 .. 2"},
        {"guard entries 49152", &kGuardSightSaveBlock,
         [](auto& b) { putI32(b, kGuardNodes * 8 + kMaskRadii * kMaskBytes + 2 * kGuardSquares + 4 * kGuardObjects + 2,
                              kGuardNodes); },
         "its field nodeCount 49152 differs from the 2 nodes in use"},
        {"guard choice 4096", &kGuardSightSaveBlock,
         [](auto& b) { putU16(b, kGuardNodes * 8 + kMaskRadii * kMaskBytes + 2 * kGuardSquares + 2 * kGuardObjects + 600,
                              4096); },
         "its field guardBest[300] 4096 lies at 4096 or above"},
        {"map width 0", &kMovementSaveBlock, [](auto& b) { putI32(b, 0, 0); },
         "its field width 0 lies outside 1 .. 256"},
        {"map height 257", &kMovementSaveBlock, [](auto& b) { putI32(b, 4, 257); },
         "its field height 257 lies outside 1 .. 256"},
        {"danger cost 0", &kMovementSaveBlock, [](auto& b) { b[8 + 256 + 5] = 0; },
         "its field dangerCost of layer 0 at 0, 5 (0) lies outside 1 .. 250"},
        {"goals 8192", &kMovementSaveBlock, [](auto& b) { putI32(b, kMoveGoals, 8192); },
         "its field goalCount 8192 lies outside 0 .. 8191"},
        {"goal chains short of the count", &kMovementSaveBlock, [](auto& b) { putI32(b, kMoveGoals, 4); },
         "its field goalCount 4 differs from the 3 goals of its chains"},
        {"goal of unit 4096", &kMovementSaveBlock, [](auto& b) { putU16(b, kMoveGoals + 8, 4096); },
         "goal chain 0: its unit 4096 does not rise past 0 below 4096"},
        {"an unknown trigger index", &kTriggerSaveBlock, [](auto& b) { putU16(b, b.size() - 3, 4); },
         "trigger entry 1: its index 4 is no trigger of the map"},
        {"a trigger named twice", &kTriggerSaveBlock, [](auto& b) { putU16(b, b.size() - 3, b[b.size() - 6]); },
         "trigger entry 1: its index 1 comes twice"},
        {"trigger group of 129", &kTriggerSaveBlock, [](auto& b) { putI32(b, 256, 129); },
         "trigger group 0: its field count 129 lies outside 0 .. 128"},
        {"trigger timer below -1", &kTriggerSaveBlock, [](auto& b) { putI32(b, 8 * 260 + 544, -2); },
         "its field cdTimer[0] -2 lies below -1"},
        {"location list that loops", &kLocationSaveBlock, [](auto& b) { putI32(b, 2048 + 4 * 2, 1); },
         "its list from firstLocation loops or leaves the pool"},
        {"location count beyond the list", &kLocationSaveBlock, [](auto& b) { putI32(b, 2048 + 512 + 8, 3); },
         "its field locationCount 3 differs from the 2 locations of its list"},
        {"location right of the map", &kLocationSaveBlock, [](auto& b) { putI32(b, 16 + 8, 257); },
         "its field loc[1]: left and right lie outside 0 .. 256 or apart"},
    };
    for (const tBadInput& c : cases) {
        SCOPED_TRACE(c.what);
        StateWorld w;
        const std::vector<uint8_t> original = saved(c.entry->save);
        const uint64_t hash = worldChecksum();
        std::vector<uint8_t> bytes = original;
        c.spoil(bytes);
        // Guards the table itself: a spoiler that writes the value already there would test
        // nothing.
        ASSERT_NE(bytes, original);
        tSaveCursor in = cursorOver(bytes);
        EXPECT_FALSE(c.entry->check(in));
        // Has to stop the test on failure, as the next line builds a string from this pointer.
        ASSERT_NE(in.refusedWhy, nullptr) << "a refusal names the record and the field";
        EXPECT_NE(std::string(in.refusedWhy).find(c.why), std::string::npos) << in.refusedWhy;
        // Only check ran, so the world must be as it was. The checksum covers the synchronised
        // state, and the second save covers the block's own bytes, including those of blocks
        // outside the checksum.
        EXPECT_EQ(worldChecksum(), hash);
        EXPECT_EQ(saved(c.entry->save), original);
    }
}

TEST(StateBlocks, EveryBlockCutShortIsRefused) {
    for (const tBlockCase& c : kCases) {
        SCOPED_TRACE(nameOf(c));
        StateWorld w;
        std::vector<uint8_t> bytes = saved(c.entry->save);
        // The cuts leave nothing, half, or all but the last byte. The last is the strictest, since
        // only the block's final field is incomplete and everything before it reads well.
        for (size_t cut : {size_t(0), bytes.size() / 2, bytes.size() - 1}) {
            const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
            tSaveCursor in = cursorOver(shorter);
            EXPECT_FALSE(c.entry->check(in)) << cut;
        }
    }
}

}  // namespace
