// The map body reader: terrain, objects by type, markers, locations and
// triggers, scenery, and the refusal of malformed maps.
#include "map_fixture.h"

#include <cstdio>

#include "base/log_file.h"
#include "test_support.h"
#include "world/intel/reconnaissance.h"
#include "world/setup/battle_map_reader.h"

namespace {

// Width 7 and height 5 differ on purpose: a reader that swapped the axes or used the wrong row
// length would still pass on a square map. The plane stores whole columns one after another, so
// cell (3, 2) sits at index 3 * 5 + 2 = 17 and holds 3 * 16 + 2 = 50, a value no other cell
// shares.
TEST_F(MapFixture, TerrainRowsLandInTheXMajorPlaneOfANonSquareMap) {
    MapFileParts m = mapParts({}, 7, 5);
    m.terrain.resize(7 * 5);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 5; ++y) m.terrain[size_t(x) * 5 + size_t(y)] = uint16_t(x * 16 + y);
    ASSERT_TRUE(load(buildMapFile(m))) << error_;
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 5; ++y) EXPECT_EQ(grid_->terrain(x, y), x * 16 + y) << x << "," << y;
    EXPECT_EQ(map_.width, 7);
    EXPECT_EQ(map_.height, 5);
}

// One record for each way an object can go: placed with group and hero, skipped, turned into a
// site, given stores, or set up as a tree. Five records therefore leave four units, the absent
// player's tank being the one that vanishes.
TEST_F(MapFixture, ScenarioObjectsArePlacedByTypeAndAbsentPlayersLeaveNeutralSites) {
    // Must come before the load, because the reader looks at the player's kind when it decides
    // what becomes of that player's records.
    table_->info(2)->kind = PLKIND_NONE;
    MapBody body;
    body.objects = {rec(0, T_TANK, 10, 10, 0, 0, 0x31),  // group 1, hero 3
                    rec(2, T_TANK, 12, 10),              // absent player: skipped
                    rec(2, T_EXTRACTOR, 14, 10, 26, 1),  // absent: a bare neutral site
                    rec(1, T_REFINERY, 20, 10, 900, 2),  // store slot 2 holds 900
                    rec(1, T_TREE, 18, 10)};
    // The record's own hp has to come through: the hero record's maximum of 300 must not replace
    // the 50.
    body.objects[0].hp = 50;
    body.heroes[3].maxHp = 300;
    ASSERT_TRUE(load(buildMapFile(mapParts(body)))) << error_;
    const uint16_t tank = grid_->objTer(10, 10);
    ASSERT_NE(tank, 0);
    EXPECT_EQ(+objectPool[tank].tipo, T_TANK);
    EXPECT_EQ(+objectPool[tank].hp, 50);
    EXPECT_EQ(objectPool[tank].trigGroup, 1);
    EXPECT_EQ(triggers_.groups[1].count, 1);
    EXPECT_EQ(+triggers_.heroes[3].unitId, tank);
    EXPECT_EQ(grid_->objTer(12, 10), 0);
    // The extractor of the absent player is not lost like its tank. Its cell gets a plain site
    // owned by the neutral player, and the record's last value, 1, lives on as the site's kind.
    const uint16_t site = grid_->objTer(14, 10);
    ASSERT_NE(site, 0);
    EXPECT_EQ(+objectPool[site].tipo, T_SITE);
    EXPECT_EQ(objectPool[site].player, kNeutralPlayer);
    EXPECT_EQ(objectPool[site].get<uint8_t>(OFS_SITE_KIND), 1);
    const uint16_t refinery = grid_->objTer(20, 10);
    // Stores are 4-byte amounts side by side, so slot 2 lies 8 bytes after the first.
    EXPECT_EQ(objectPool[refinery].get<int32_t>(OFS_STORED + 8), 900);
    EXPECT_EQ(objectPool[grid_->objTer(18, 10)].state, ST_TREE);
    EXPECT_EQ(lists_->units(), 4);
}

// Each marker type has its own effect: 137 moves the player's start, a mine marks its cell and is
// counted for its owner, and a reveal is queued on the map. The second reveal belongs to an enemy
// and must leave no trace in the queue.
TEST_F(MapFixture, MarkersSetStartsLayMinesAndRevealOnlyOnce) {
    MapBody body;
    body.markers = {rec(1, 137, 30, 31), rec(1, T_MINE, 12, 41), rec(2, T_MARK, 40, 40, 3, 1),
                    rec(1, T_MARK, 50, 20, 3, 1)};  // an enemy's reveal shows us nothing
    ASSERT_TRUE(load(buildMapFile(mapParts(body)))) << error_;
    EXPECT_EQ(table_->info(1)->startX, 30);
    EXPECT_EQ(table_->info(1)->startY, 31);
    EXPECT_TRUE(grid_->has(12, 41, CELL_HAS_MINE));
    EXPECT_EQ(int32_t{table_->state(1)->mines}, 1);
    // Cell (12, 41) falls in sector (1, 5), which fits sectors of eight cells: 12 / 8 = 1 and 41 /
    // 8 = 5. With the indices swapped the count would turn up at [5][1].
    EXPECT_EQ(table_->state(1)->minesPerSector[1][5], 1) << "sector x first, then y";
    // The ally's reveal is kept for the screen, which remembers what it showed.
    ASSERT_EQ(map_.loadReveals.size(), 1u);
    EXPECT_EQ(map_.loadReveals[0].x, 40);
    EXPECT_EQ(map_.loadReveals[0].radius, 3);
    // Of the four markers only the mine becomes an object in the pool.
    EXPECT_EQ(lists_->effects(), 1);
}

// The message is held back after its first appearance, and loading a map has to lift that again.
// Two refusals in each of two battles make four in all, yet two lines are expected: one line would
// mean the load did not re-arm the message, four that it was never held back.
TEST_F(MapFixture, AFullSiteListIsLoggedOncePerBattle) {
    testsupport::TempDir dir;
    cLogFile log;
    log.open(dir.file("Veskarn.log"));
    cLogFile* const savedLog = logFile;
    logFile = &log;
    tPlayerState& s = *table_->state(0);
    // Fills player 0's list by its count alone. The entries all name cell (0, 0), so none of them
    // is the new site in row 30, and both calls to rememberSite meet a full list.
    auto refuseASite = [&] {
        s.numOreList = kOreSites;
        for (int k = 0; k < kOreSites; ++k) s.oreList[k].x = s.oreList[k].y = 0;
        const uint16_t site = createSite(T_SITE, 8, 30 + lists_->units(), 30, 0, 0, 0, false);
        rememberSite(site, 0);
        rememberSite(site, 0);
    };
    const std::vector<uint8_t> bytes = buildMapFile(mapParts({}));
    for (int battle = 0; battle < 2; ++battle) {
        ASSERT_TRUE(load(bytes)) << error_;
        refuseASite();
    }
    logFile = savedLog;
    log.close();
    const std::string text = testsupport::readFile(dir.file("Veskarn.log"));
    size_t lines = 0;
    // Counts occurrences of the phrase, moving on one character after each hit; this equals the
    // number of lines as long as the message holds the phrase once.
    for (size_t at = text.find("site list is full"); at != std::string::npos; at = text.find("site list is full", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << "once in each battle";
}

// A unit and a mine are both in the map so that both counters, units and effects, have something
// to stay at zero for. The load itself must still succeed.
TEST_F(MapFixture, ASavedGameReadsTheMapButCreatesNoObject) {
    MapBody body;
    body.objects = {rec(0, T_TANK, 10, 10)};
    body.markers = {rec(0, T_MINE, 20, 20)};
    // Set before the load, since the reader consults it while it goes through the records.
    map_.fromSave = true;
    ASSERT_TRUE(load(buildMapFile(mapParts(body)))) << error_;
    EXPECT_EQ(lists_->units(), 0);
    EXPECT_EQ(lists_->effects(), 0);
}

// Location numbers are not positions in the file: 5 is listed before 2, and each must be found
// under its own number while 3 stays unused. The second trigger is empty and still counts, and the
// three items are one condition and two actions.
TEST_F(MapFixture, ScenarioLocationsAndTriggersLoadInFileOrder) {
    MapBody body;
    body.scenario = true;
    body.locations = {{5, {2, 3, 10, 12}}, {2, {0, 0, 4, 4}}};
    MapTrigger t;
    t.players = 0x0003;
    MapTriggerItem cond, act;
    cond.kind = 3;
    act.kind = 0x80 | 7;
    act.text = "Hold the bridge";
    t.conditions = {cond};
    t.actions = {act, act};
    body.triggers = {t, MapTrigger{}};
    ASSERT_TRUE(load(buildMapFile(mapParts(body)))) << error_;
    EXPECT_EQ(locations_.locationCount, 2);
    EXPECT_TRUE(locations_.exists(5));
    EXPECT_TRUE(locations_.exists(2));
    EXPECT_FALSE(locations_.exists(3));
    EXPECT_EQ(locations_.rect(5, 64, 64).right, 10);
    EXPECT_EQ(triggers_.triggerCount, 2);
    EXPECT_EQ(triggers_.itemCount, 3);
    // Reached through firstTrigger and not index 0, because the pool keeps a record 0 ahead of the
    // map's own triggers. The items are likewise found through firstAction.
    const tTrigger& first = triggers_.triggerPool[triggers_.firstTrigger];
    EXPECT_EQ(+first.players, 0x0003);
    EXPECT_EQ(first.conditionCount, 1);
    EXPECT_EQ(first.actionCount, 2);
    const tTriggerItem& a = triggers_.itemPool[first.firstAction];
    // The kind byte is kept whole, high bit included: 0x80 | 7 = 0x87.
    EXPECT_EQ(a.body[0], 0x87);
    EXPECT_STREQ(triggers_.textBlob.data() + a.textOffset, "Hold the bridge");
}

// A side of 20 cells cuts into two blocks of 16, the second only 4 cells wide, so the map has 2 *
// 2 = 4 blocks. All ground is of class 1, which leaves the block rule and the edge rule as the
// only limits on scenery.
TEST_F(MapFixture, SceneryComesOncePerBlockAndNeverOnTheLastRowOrColumn) {
    MapFileParts m = mapParts({}, 20, 20);
    m.terrain.assign(20 * 20, uint16_t(1 << TERRAIN_CLASS_SHIFT));
    ASSERT_TRUE(load(buildMapFile(m))) << error_;
    // Blocks (0,0), (16,0), (0,16) and (16,16); each takes its first cell.
    EXPECT_EQ(lists_->effects(), 4);
    // Ids start at 1, as 0 in the grid means that no object is there.
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (lists_->isFx(id)) {
            EXPECT_LT(+objectPool[id].xCel, 19);
            EXPECT_LT(+objectPool[id].yCel, 19);
        }
}

// Every malformed map is refused and leaves the world as it was.
TEST_F(MapFixture, MalformedMapsAreRefusedAndLeaveTheWorldUntouched) {
    MapBody body;
    body.scenario = true;
    body.objects = {rec(0, T_TANK, 10, 10), rec(1, T_REFINERY, 16, 10, 5, 1)};
    body.markers = {rec(1, 137, 30, 31), rec(1, T_MARK, 40, 40, 3, 1)};
    body.locations = {{1, {2, 3, 10, 12}}};
    MapTrigger t;
    MapTriggerItem item;
    item.text = "x";
    t.conditions = {item};
    body.triggers = {t};
    const MapFileParts good = mapParts(body);
    const std::vector<uint8_t> bytes = buildMapFile(good);
    const size_t objects = size_t(mapObjectsOffset(good.header));
    // Two objects and two markers make four records of 18 bytes, stored objects first. Record 1 is
    // therefore the refinery and record 3 the reveal marker. Adding a record to the body shifts
    // these offsets and the cases below that use them.
    const size_t locationsAt = objects + 4 * kMapObjectBytes;
    // Holds for exactly one location: the head has a fixed size and one entry follows for each
    // location in the map.
    const size_t triggersAt = locationsAt + kLocationHeadBytes + kLocationEntryBytes;
    auto poke32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) { storeLe<int32_t>(b.data() + at, v); };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> mutate;
    };
    // Every case damages one thing in a copy of the good file. In a record, offset 0 is the
    // player, 1 the type, 9 and 13 the two values, and 17 the group and hero byte. Location links
    // start 16 bytes into their head, 4 bytes each, so writing 1 to link 1 makes location 1 follow
    // itself. The text length poked in the trigger part lies past a 12-byte head and one 139-byte
    // trigger.
    const std::vector<Case> cases = {
        {"ends in the header", [](auto& b) { b.resize(100); }},
        {"ends in the terrain", [&](auto& b) { b.resize(size_t(mapTerrainOffset(good.header)) + 10); }},
        {"ends in the hero block", [&](auto& b) { b.resize(objects - 10); }},
        {"ends in the objects", [&](auto& b) { b.resize(objects + 20); }},
        {"ends in the locations", [&](auto& b) { b.resize(locationsAt + 100); }},
        {"ends in the triggers", [&](auto& b) { b.resize(b.size() - 1); }},
        {"object count beyond the file", [&](auto& b) { poke32(b, 32, 1000000); }},
        {"marker count beyond the file", [&](auto& b) { poke32(b, 36, 0x7FFFFFFF); }},
        {"player byte beyond the count", [&](auto& b) { b[objects] = 5; }},
        {"type id 384", [&](auto& b) { storeLe<uint16_t>(b.data() + objects + 1, 384); }},
        {"store slot beyond its array", [&](auto& b) { poke32(b, objects + 18 + 13, 3); }},
        {"hero record beyond the records", [&](auto& b) { b[objects + 17] = 0x9F; }},
        {"spawn rate beyond its table", [&](auto& b) { poke32(b, 3652, 7); }},
        {"revolt rate beyond its table", [&](auto& b) { poke32(b, 3656, -1); }},
        {"reveal radius beyond the shapes", [&](auto& b) { poke32(b, objects + 3 * 18 + 9, 16); }},
        {"decoration switch beyond the table", [&](auto& b) {
             storeLe<uint16_t>(b.data() + objects + 1, 300);
             poke32(b, objects + 9, 1);
             poke32(b, objects + 13, 256);
         }},
        {"video name with a folder", [&](auto& b) { std::memcpy(b.data() + 80, "../x.paf", 9); }},
        {"voice name with a folder", [&](auto& b) { std::memcpy(b.data() + 3520, "a/b.wav", 8); }},
        {"footprint off the map edge", [&](auto& b) { b[objects + 18 + 3] = 0; }},
        {"voice table outside the file", [&](auto& b) { poke32(b, 54, int32_t(b.size() + 10)); }},
        {"location count beyond the pool", [&](auto& b) { poke32(b, locationsAt + 4, 200); }},
        {"location link out of the pool", [&](auto& b) { poke32(b, locationsAt + 16 + 4 * 7, 500); }},
        {"location rectangle off the map", [&](auto& b) { poke32(b, locationsAt + 528 + 12, 100 * 48); }},
        {"location list in a loop", [&](auto& b) { poke32(b, locationsAt + 16 + 4, 1); }},
        {"trigger count beyond the file", [&](auto& b) { poke32(b, triggersAt, 70000); }},
        {"item text longer than the file", [&](auto& b) { poke32(b, triggersAt + 12 + 139 + 29, 1 << 30); }},
        {"item text beyond the text size", [&](auto& b) { poke32(b, triggersAt + 8, 0); }},
    };
    // The unchanged file has to load first, or a refusal below could come from the base map and
    // not from the damage. The world is then emptied, so anything found after a refusal was put
    // there by the refused load.
    ASSERT_TRUE(load(bytes)) << error_;
    lists_->reset();
    grid_->clear();
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = bytes;
        c.mutate(bad);
        EXPECT_FALSE(load(bad)) << c.name;
        EXPECT_FALSE(error_.empty()) << c.name;
        EXPECT_EQ(lists_->units() + lists_->effects(), 0) << c.name;
        // Cell (10, 10) is where the good map puts its tank, so a reader that placed objects
        // before finishing its checks would show here.
        EXPECT_EQ(grid_->word(10, 10), 0u) << c.name;
    }
}

// The object pool holds 4,094 objects. A map whose records place more is
// refused naming both counts; one whose records fit but whose scenery does
// not is refused after placing; one that fills the pool exactly plays.
TEST_F(MapFixture, MapsWhoseObjectsOverflowThePoolAreRefusedNamingTheCountAndThePool) {
    const int capacity = cObjectLists::kCapacity;
    ASSERT_EQ(capacity, 4094);
    table_->info(2)->kind = PLKIND_NONE;
    // Records of an absent player count: with every player seated they would all be placed.
    auto absentTanks = [&](int tanks, int mines) {
        MapBody body;
        body.objects.assign(size_t(tanks), rec(2, T_TANK, 10, 10));
        for (int k = 0; k < mines; ++k) body.markers.push_back(rec(1, T_MINE, uint8_t(k), 20));
        body.markers.push_back(rec(1, 137, 30, 31));  // a start marker places nothing
        return buildMapFile(mapParts(body));
    };
    struct Row {
        int tanks, mines;
        bool loads;
    };
    for (const Row& r : {Row{capacity, 0, true}, Row{capacity + 1, 0, false}, Row{capacity - 2, 2, true},
                         Row{capacity - 2, 3, false}, Row{5250, 0, false}}) {
        // Taken anew for each row, because a row that loads may leave objects behind, such as the
        // two mines of the third.
        const int32_t before = lists_->units() + lists_->effects();
        const bool loaded = load(absentTanks(r.tanks, r.mines));
        EXPECT_EQ(loaded, r.loads) << r.tanks << " + " << r.mines << ": " << error_;
        if (r.loads) continue;
        const std::string count = std::to_string(r.tanks + r.mines) + " objects";
        EXPECT_NE(error_.find(count), std::string::npos) << error_;
        EXPECT_NE(error_.find("the 4094 the object pool holds"), std::string::npos) << error_;
        EXPECT_EQ(lists_->units() + lists_->effects(), before) << "a refused map is not placed";
    }

    // Sixteen blocks of scenery on top of the mines: 4,078 mines fill the pool exactly, 4,079 overflow it.
    auto minesAndScenery = [&](int mines) {
        MapBody body;
        for (int k = 0; k < mines; ++k) body.markers.push_back(rec(1, T_MINE, uint8_t(k % kMapSide), uint8_t(k / kMapSide)));
        MapFileParts m = mapParts(body);
        m.terrain.assign(size_t(kMapSide) * kMapSide, uint16_t(1 << TERRAIN_CLASS_SHIFT));
        return buildMapFile(m);
    };
    ASSERT_TRUE(load(minesAndScenery(capacity - 16))) << error_;
    EXPECT_EQ(lists_->effects(), capacity);
    // 4,079 records fit the pool by themselves, so the check before placing lets them pass; only
    // the 16 pieces of scenery bring the total to 4,095.
    EXPECT_FALSE(load(minesAndScenery(capacity - 15)));
    EXPECT_NE(error_.find(std::to_string(capacity + 1) + " objects, more than the 4094"), std::string::npos) << error_;
}

}  // namespace

namespace {

// Goes through the path-taking load instead of a buffer. The failing files come first, so that
// zero units afterwards shows neither of them placed its tank.
TEST_F(MapFixture, TheBattlesReadOfAMapFileIsCheckedAndAShortFileFails) {
    testsupport::TempDir dir;
    MapBody body;
    body.objects = {rec(0, T_TANK, 10, 10)};
    const std::vector<uint8_t> bytes = buildMapFile(mapParts(body));
    const std::string whole = dir.file("whole.MAP"), cut = dir.file("cut.MAP");
    for (const auto& [path, size] : {std::pair{whole, bytes.size()}, std::pair{cut, bytes.size() - 7}}) {
        // Binary mode matters: a text stream on Windows would expand newline bytes and change the
        // file's length.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, size, f);
        std::fclose(f);
    }
    EXPECT_FALSE(cBattleMapReader(map_).load(dir.file("missing.MAP"), error_));
    EXPECT_FALSE(cBattleMapReader(map_).load(cut, error_));
    EXPECT_NE(error_.find("cut.MAP"), std::string::npos) << error_;
    EXPECT_EQ(lists_->units(), 0);
    EXPECT_TRUE(cBattleMapReader(map_).load(whole, error_)) << error_;
    EXPECT_EQ(lists_->units(), 1);
}

}  // namespace

namespace {

// Both types get the same cost and the same energy in their records, so the research type 2
// depends on is what separates the results. Type 6 keeps its energy, held with 16 fraction bits: 5
// << 16 = 327680.
TEST_F(MapFixture, AbilityEnergyWaitsForItsResearchWhereTheTypeNeedsOne) {
    for (uint16_t t : {2, 6}) {
        types_[t].kind = TYPEKIND_UNIT;
        types_[t].ground = 1;
        types_[t].abilityCost = 10;
    }
    MapBody body;
    body.objects = {rec(0, 2, 10, 10), rec(0, 6, 12, 10)};
    body.objects[0].energy = body.objects[1].energy = 5;
    ASSERT_TRUE(load(buildMapFile(mapParts(body)))) << error_;
    EXPECT_EQ(int32_t{objectPool[grid_->objTer(10, 10)].sp}, 0);  // research 30 not done
    EXPECT_EQ(int32_t{objectPool[grid_->objTer(12, 10)].sp}, 5 << 16);
}

}  // namespace
