// The symbol table: what its reader takes and refuses, which record stands
// for a type or a button, the button of the selection's common order, and
// the pixels the symbol draws leave on a surface (which sprite, which colours).
#include "battle/panels/symbol_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/const_table.h"
#include "battle/panels/lab_panel.h"
#include "battle/panels/side_panel.h"
#include "engine/graphics_fixture.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "symbol_section_writer.h"
#include "world/battle_players_fixture.h"
#include "world/rules/trigger_data.h"

namespace {

constexpr int32_t kNone = kNoHighlight;

tSymbolRecord rec(int32_t unitSprite, uint16_t type, int32_t buttonSprite, int32_t hotspot, int32_t small = -1,
                  uint8_t own = 0) {
    return {own, unitSprite, type, buttonSprite, hotspot, small};
}

class SymbolTable : public ::testing::Test {
protected:
    void SetUp() override { ensureHeap(); }
    int loadBytes(const std::vector<uint8_t>& section) {
        DataFileWriter data;
        data.addSection("[SIMBOLO_HUM_640]", section);
        const std::string path = dir.file("symbols.dat");
        EXPECT_TRUE(data.write(path));
        return table.load(path, "[SIMBOLO_HUM_640]");
    }
    testsupport::TempDir dir;
    cSymbolLib table;
};

TEST_F(SymbolTable, TagsFollowSideThenMode) {
    EXPECT_STREQ(symbolSectionTag(0, 0), "[SIMBOLO_HUM_640]");
    EXPECT_STREQ(symbolSectionTag(0, 2), "[SIMBOLO_HUM_1024]");
    EXPECT_STREQ(symbolSectionTag(1, 1), "[SIMBOLO_ROB_800]");
    EXPECT_EQ(symbolSectionTag(2, 0), nullptr);
    EXPECT_EQ(symbolSectionTag(0, 3), nullptr);
}

// Unlisted types and buttons fall back to record 0; a record without the
// sprite claims nothing; of two records the later wins.
TEST_F(SymbolTable, RoundTripMapsTypesAndButtonsToTheirLastRecord) {
    const std::vector<tSymbolRecord> records = {
        rec(100, 0, 200, 0),      // 0: the fallback
        rec(101, 5, 201, 40),     // 1
        rec(-1, 7, -1, 41),       // 2: neither sprite: claims neither
        rec(103, 5, 203, 42),     // 3: type 5 again: wins
        rec(104, 383, 204, 40),   // 4: button 40 again: wins; the last type and
        rec(105, 9, 205, 511),    // 5: the last hotspot fit
    };
    ASSERT_EQ(loadBytes(buildSymbolSection(records)), 1);
    ASSERT_EQ(table.recordCount(), 6);
    const struct { int32_t type, record; } types[] = {{5, 3}, {7, 0}, {383, 4}, {9, 5}, {6, 0}, {384, 0}, {-1, 0}};
    for (const auto& c : types) EXPECT_EQ(table.recordForType(c.type), c.record) << "type " << c.type;
    const struct { int32_t hotspot, record; } buttons[] = {{40, 4}, {41, 0}, {42, 3}, {511, 5}, {43, 0}, {512, 0}};
    for (const auto& c : buttons) EXPECT_EQ(table.recordForHotspot(c.hotspot), c.record) << "hotspot " << c.hotspot;
    EXPECT_EQ(table.typeForHotspot(40), 383);
    EXPECT_EQ(table.typeForHotspot(42), 5);
    EXPECT_EQ(table.typeForHotspot(99), 0) << "an unlisted button is record 0's type";
    EXPECT_EQ(table.record(3).smallSprite, -1);
    EXPECT_EQ(table.highlighted(), kNone);
    table.release();
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.recordForType(5), 0);
}

// A table that would index past its lookups, or that is shorter than its
// count, is refused whole and leaves nothing loaded.
TEST_F(SymbolTable, RefusesRecordsOutOfRangeAndShortSections) {
    const std::vector<uint8_t> good = buildSymbolSection({rec(1, 2, 3, 4), rec(5, 6, 7, 8)});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto with = [&](tSymbolRecord bad) { return buildSymbolSection({rec(1, 2, 3, 4), bad}); };
    std::vector<uint8_t> countPastEnd = good;
    countPastEnd[0] = 3;
    std::vector<uint8_t> negative = good;
    std::memset(negative.data(), 0xFF, 4);
    const Case cases[] = {
        {"unit type 384", with(rec(1, 384, 3, 4))},
        {"unit type 65535 without a portrait", with(rec(-1, 65535, 3, 4))},
        {"hotspot 512", with(rec(1, 2, 3, 512))},
        {"hotspot -1", with(rec(1, 2, 3, -1))},
        {"count past the end", countPastEnd},
        {"cut inside a record", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"negative count", negative},
        {"no count", {1, 0}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(loadBytes(good), 1) << c.what;
        ASSERT_EQ(table.recordCount(), 2);
        testing::internal::CaptureStderr();
        EXPECT_EQ(loadBytes(c.bytes), 0) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(table.recordCount(), 0) << c.what;
        EXPECT_EQ(table.recordForHotspot(4), 0) << c.what;
        EXPECT_EQ(table.loadFromBytes(c.bytes.data(), c.bytes.size()), 0) << c.what;
    }
    EXPECT_EQ(loadBytes(buildSymbolSection({})), 1) << "an empty table is a table";
    EXPECT_EQ(table.record(0).unitSprite, -1) << "and record 0 draws nothing";
}

// --- orders and the highlighted button ---

class SymbolOrders : public ::testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        clearObjectPool();
        typeInfoTable = types.get();
        types[25].side = 1;
        types[31].side = 1;
        sidePanel = &panel;
    }
    void TearDown() override {
        typeInfoTable = savedTypes;
        sidePanel = nullptr;
        clearObjectPool();
    }
    uint16_t unit(uint16_t id, uint16_t type, uint8_t order, uint16_t obj = 0) {
        tObject& o = objectPool[id];
        o.tipo = type;
        o.order.order = order;
        o.order.obj = obj;
        o.xCel = 10, o.yCel = 10, o.order.x = 12, o.order.y = 10;
        o.stMoveGuard = ST_GUARD_WAITING;
        return id;
    }
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    tTypeInfo* savedTypes = typeInfoTable;
    cSidePanel panel;
    InterfaceView view;
};

TEST_F(SymbolOrders, EachOrderNamesTheButtonThatGaveIt) {
    struct Case {
        const char* what;
        uint16_t type;
        uint8_t order;
        uint16_t obj;
        int32_t page;
        int32_t hotspot;
    };
    const Case cases[] = {
        {"attack", 3, ORDEM_ATTACK, 0, 0, 20},
        {"attack queued behind", 3, ORDEM_ATTACK | ORDER_QUEUE_BEHIND, 0, 0, 20},
        {"hold", 3, ORDEM_HOLD_POS, 0, 0, 19},
        {"repair", 0, ORDEM_REPAIR, 0, 0, 29},
        {"gather, side 0", 1, ORDEM_GATHER, 0, 0, 47},
        {"gather, side 1", 31, ORDEM_GATHER, 0, 0, 101},
        {"return, side 1", 25, ORDEM_RETURN, 0, 0, 102},
        {"recycle trip", 3, 70, 0, 0, 17},
        {"domination (automatic)", 3, ORDEM_DOMINATION_AUTO, 0, 0, 52},
        {"incinerate (second code)", 3, 89, 0, 0, 100},
        {"freeze mine", 3, ORDEM_INSTALL_FREEZE, 0, 0, 156},
        {"kamikaze", 3, ORDEM_KAMIKAZE, 0, 0, 137},
        {"build a factory, no page open", 0, ORDEM_BUILD, 13, 0, 31},
        {"build a mine, no page open", 0, ORDEM_BUILD, 16, 0, 32},
        {"build type 42, no page open", 25, ORDEM_BUILD, 42, 0, 77},
        {"morph to type 47, no page open", 25, ORDEM_MORPH, 47, 0, 78},
        {"build type 48, no page open", 25, ORDEM_BUILD, 48, 0, 78},
        {"build a factory, page 2 open", 0, ORDEM_BUILD, 13, 2, 38},
        {"build type 43, page 3 open", 25, ORDEM_BUILD, 43, 3, 96},
        {"build an unlisted type", 0, ORDEM_BUILD, 60, 0, kNone},
        {"an order without a button", 3, 2, 0, 0, kNone},
    };
    for (const Case& c : cases) {
        panel.request(c.page);
        EXPECT_EQ(cSymbolLib::commandHotspotForObject(unit(5, c.type, c.order, c.obj)), c.hotspot) << c.what;
    }
}

// Guarding shows "stand here" on its own target cell at rest, else guard
// mode or plain guarding by the flag.
TEST_F(SymbolOrders, GuardingDependsOnTheCellTheFlagAndMovement) {
    tObject& o = objectPool[unit(5, 3, ORDEM_GUARD)];
    EXPECT_EQ(cSymbolLib::commandHotspotForObject(5), 17);
    o.flags |= OBJF_GUARD;
    EXPECT_EQ(cSymbolLib::commandHotspotForObject(5), 20);
    o.xCel = 12;
    EXPECT_EQ(cSymbolLib::commandHotspotForObject(5), 18);
    o.stMoveGuard = ST_MOVE;
    EXPECT_EQ(cSymbolLib::commandHotspotForObject(5), 20) << "moving onto it is not standing on it";
    o.order.order = ORDEM_HELP, o.stMoveGuard = ST_GUARD_WAITING;
    EXPECT_EQ(cSymbolLib::commandHotspotForObject(5), 18);
    EXPECT_EQ(cSymbolLib::commandHotspotForObject(kObjectPoolSize), kNone);
}

TEST_F(SymbolOrders, TheCommonOrderOfTheSelectionIsHighlighted) {
    cSymbolLib table;
    auto select = [&](std::initializer_list<uint16_t> ids) {
        view.view->selectionCount = int32_t(ids.size());
        int k = 0;
        for (uint16_t id : ids) view.view->selectionIds[k++] = id;
        table.updateHighlight();
        return table.highlighted();
    };
    unit(5, 3, ORDEM_ATTACK);
    unit(6, 4, ORDEM_ATTACK | ORDER_QUEUE_BEHIND);
    unit(7, 3, ORDEM_HOLD_POS);
    unit(8, 3, 2);
    EXPECT_EQ(select({5, 6}), 20) << "all attack";
    EXPECT_EQ(select({5, 6, 7}), kNone) << "the last one holds";
    EXPECT_EQ(select({7, 5}), kNone) << "the first one holds";
    EXPECT_EQ(select({7}), 19);
    EXPECT_EQ(select({8, 8}), kNone) << "an order without a button highlights none";
    EXPECT_EQ(select({5}), 20);
    EXPECT_EQ(select({}), kNone) << "nothing selected";
}

// --- drawing, read back from the surface ---

// Every test sprite is one pixel of palette index 1 + its number; palettes
// carry their number in the high byte, so a pixel names the sprite and the
// palette (or state table) it went through.
constexpr uint16_t kOwnTag = 0xF0, kNormal = 0xA0, kLit = 0xB0, kPressed = 0xC0, kDisabled = 0xD0;
constexpr int kRemapPalettes = 9 * 8;

class SymbolDrawing : public GraphicsFixture {
protected:
    static constexpr int kSprites = 40;
    void SetUp() override {
        GraphicsFixture::SetUp();
        ensureHeap();
        openDisplay();
        SpriteBankWriter bank;
        std::vector<uint16_t> remaps, own(256);
        for (int p = 0; p < kRemapPalettes; ++p)
            for (int i = 0; i < 256; ++i) remaps.push_back(uint16_t(p << 8 | i));
        for (int i = 0; i < 256; ++i) own[size_t(i)] = uint16_t(kOwnTag << 8 | i);
        const int remapGroup = bank.addPalettes(remaps), ownGroup = bank.addPalettes(own);
        // Sprites 0..19 take the remaps, 20..39 keep their own palette.
        for (int k = 0; k < kSprites; ++k) bank.addSprite(IndexedImage{1, 1, {k + 1}}, k < 20 ? remapGroup : ownGroup);
        ASSERT_EQ(lib.loadSpriteBank(writeData({{"[GRAPH_T]", bank.build()}}), "[GRAPH_T]"), 1);
        graphicsLib = &lib;
        clearObjectPool();
        typeInfoTable = types.get();
        // Each type's remap is its first picture's palette group (sprite 0).
        for (int32_t t : {3, 4, 26, 50, 51, 55, 255}) setTypeSubpalette(t, 0, lib.sprite(0).palette);
        for (int p = 0; p < 3; ++p) players.table().info(p)->colour = p + 2;  // colours 2, 3, 4
        for (auto [a, b, s] : {std::tuple{0, 1, STATUS_ENEMY}, {1, 0, STATUS_ENEMY}, {0, 2, STATUS_ALLY},
                               {2, 0, STATUS_ALLY}, {0, 0, STATUS_ALLY}, {1, 1, STATUS_ALLY}, {2, 2, STATUS_ALLY}})
            players.table().setStance(s, a, b);
        triggers = &trig;
        trig.loadHeroes(std::vector<uint8_t>(kHeroBlockBytes, 0).data());
        std::vector<int32_t> values(kConstFirstHeroCell + 4, 0);
        values[kConstGenericPortrait] = 21, values[kConstFirstHeroCell] = 22, values[kConstGenericSmallSymbol] = 23;
        DataFileWriter file;
        file.addSection("[CONST]", buildConstSection(values));
        ASSERT_TRUE(file.write(dir.file("const.dat")));
        ASSERT_EQ(layout.load(dir.file("const.dat"), "[CONST]"), 1);
        constants = &layout;
        std::vector<tSymbolRecord> records(75, rec(-1, 0, -1, 0, -1, 1));
        records[0] = rec(35, 0, 39, 0, 34, 1);
        records[1] = rec(3, 3, 13, 60, 4);     // type 3
        records[2] = rec(5, 26, 13, 61, 6);    // type 26
        records[3] = rec(7, 50, -1, 0, 8);     // type 50
        records[4] = rec(9, 51, -1, 0, 10);    // type 51: never drawn as itself
        records[5] = rec(11, 255, -1, 0, 12);  // sites: 11..14 by level and flag
        records[6] = rec(1, 4, -1, 0, 2);      // type 4, what hero byte 5 shows
        records[7] = rec(15, 55, -1, 0, 16);   // type 55
        records[8] = rec(-1, 0, 30, 51, -1, 1);   // the "off" button of a pair
        records[9] = rec(-1, 0, 31, 62, -1, 1);
        records[72] = rec(-1, 0, -1, 0, 33, 1);   // the small symbol of hero byte 54
        ASSERT_EQ(table.loadFromBytes(buildSymbolSection(records).data(), buildSymbolSection(records).size()), 1);
        for (int i = 0; i < 256; ++i) {
            view.view->symbolColoursNormal[i] = uint16_t(kNormal << 8 | i);
            view.view->symbolColoursHighlighted[0][i] = uint16_t(kLit << 8 | i);
            view.view->symbolColoursPressed[0][i] = uint16_t(kPressed << 8 | i);
            view.view->symbolColoursDisabled[i] = uint16_t(kDisabled << 8 | i);
        }
    }
    void TearDown() override {
        for (int32_t t : {3, 4, 26, 50, 51, 55, 255}) setTypeSubpalette(t, 0, nullptr);
        graphicsLib = nullptr;
        triggers = nullptr;
        constants = nullptr;
        typeInfoTable = savedTypes;
        clearObjectPool();
        GraphicsFixture::TearDown();
    }
    uint16_t object(uint16_t id, uint16_t type, uint8_t owner, uint8_t variant = 15) {
        tObject& o = objectPool[id];
        o.tipo = type;
        o.player = owner;
        o.variant = variant;
        return id;
    }
    // What one draw left at (10, 10) and beside it: {sprite, palette tag}, or
    // {-1, -1} when nothing was drawn.
    std::pair<int, int> drawn(int dx = 0) {
        const uint16_t p = px(10 + dx, 10 + dx);
        if (p == kBlank) return {-1, -1};
        return {(p & 0xFF) - 1, p >> 8};
    }
    void clear() { lib.fill(kBlank); }
    static constexpr uint16_t kBlank = 0x0841;  // no palette of the tests makes it

    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    tTypeInfo* savedTypes = typeInfoTable;
    BattlePlayers players{3};
    cTriggers trig;
    cConstTable layout;
    cSymbolLib table;
    InterfaceView view;
};

// Colour c of a type remap is palette c x 8 of its group.
int remap(int colour) { return colour * 8; }

TEST_F(SymbolDrawing, PortraitsTakeTheOwnersColoursExceptCrittersOfOthers) {
    struct Case {
        const char* what;
        uint16_t type;
        uint8_t owner;
        std::pair<int, int> portrait, small;
        int plain;  // the type's own portrait, whoever owns it
    };
    const int neutral = remap(8);
    const Case cases[] = {
        {"own tank", 3, 0, {3, remap(2)}, {4, remap(2)}, 3},
        {"enemy tank", 3, 1, {3, remap(3)}, {4, remap(3)}, 3},
        {"allied critter 50", 50, 2, {7, remap(4)}, {8, remap(4)}, 7},
        {"enemy critter 50", 50, 1, {7, neutral}, {8, neutral}, 7},
        {"neutral critter 50", 50, 8, {7, neutral}, {8, neutral}, 7},
        {"allied 51 as type 26", 51, 2, {5, remap(4)}, {6, remap(4)}, 9},
        {"own 51 as type 26", 51, 0, {5, remap(2)}, {6, remap(2)}, 9},
        {"enemy 51 as critter 50", 51, 1, {7, neutral}, {8, neutral}, 9},
        {"unlisted type: record 0, own palette", 9, 0, {35, kOwnTag}, {34, kOwnTag}, 35},
    };
    for (const Case& c : cases) {
        object(5, c.type, c.owner);
        clear();
        table.drawObjectSymbol(5, 10, 10);
        EXPECT_EQ(drawn(), c.portrait) << c.what;
        clear();
        table.drawSmallObjectSymbol(5, 10, 10);
        EXPECT_EQ(drawn(), c.small) << c.what;
        clear();
        table.drawUnitSymbol(c.type, 10, 10, c.owner);
        EXPECT_EQ(drawn().first, c.plain) << c.what;
    }
}

// Resource sites show their level and flag in the picture chosen.
TEST_F(SymbolDrawing, SitesRaiseTheirPictureByLevelAndFlag) {
    const struct { uint8_t richness, kind; int sprite; } cases[] = {
        {25, 0, 11}, {26, 0, 12}, {0, 1, 13}, {200, 1, 14}, {26, 2, 12},
    };
    for (const auto& c : cases) {
        object(5, 255, 8);
        objectPool[5].set<uint8_t>(OFS_SITE_RICHNESS, c.richness);
        objectPool[5].set<uint8_t>(OFS_SITE_KIND, c.kind);
        clear();
        table.drawObjectSymbol(5, 10, 10);
        EXPECT_EQ(drawn().first, c.sprite) << int(c.richness) << "/" << int(c.kind);
        clear();
        table.drawSmallObjectSymbol(5, 10, 10);
        EXPECT_EQ(drawn().first, c.sprite + 1) << "small " << int(c.richness) << "/" << int(c.kind);
    }
}

// A hero's symbol byte (from the map) picks a type, the generic symbol or a
// picture of its own; bytes past the table draw nothing.
TEST_F(SymbolDrawing, HeroSymbolBytesPickTypesOrTheirOwnPicturesWithinBounds) {
    struct Case {
        const char* what;
        uint16_t type;
        uint8_t picture;
        std::pair<int, int> portrait, small;
        int smallOffset;
    };
    const int hero = remap(6);  // the hero record's colour, not the owner's
    const Case cases[] = {
        {"byte 5: type 4 in the hero's colour", 3, 5, {1, hero}, {2, hero}, 0},
        {"byte 4 on a critter: type 3", 51, 4, {3, hero}, {4, hero}, 0},
        {"byte 0 small: the generic symbol, one pixel in", 3, 0, {-1, -1}, {23, kOwnTag}, 1},
        {"byte 52: the first hero cell", 3, 52, {22, kOwnTag}, {-1, -1}, 0},
        {"byte 54: two cells on; record 72 small", 3, 54, {24, kOwnTag}, {33, kOwnTag}, 0},
        {"byte 255: past both tables", 3, 255, {-1, -1}, {-1, -1}, 0},
        {"type 55 keeps its own symbol", 55, 52, {15, hero}, {16, hero}, 0},
    };
    for (const Case& c : cases) {
        trig.heroes[1].picture = c.picture;
        trig.heroes[1].colour = 6;
        trig.heroes[1].maxHp = 100;  // hit points make the record a hero
        object(5, c.type, 2, 1);
        clear();
        table.drawObjectSymbol(5, 10, 10);
        EXPECT_EQ(drawn(), c.portrait) << c.what;
        clear();
        table.drawSmallObjectSymbol(5, 10, 10);
        EXPECT_EQ(drawn(c.smallOffset), c.small) << c.what;
    }
    object(5, 3, 2, 9);  // past the hero records: an ordinary unit
    trig.heroes[1].picture = 5;
    clear();
    table.drawObjectSymbol(5, 10, 10);
    EXPECT_EQ(drawn(), (std::pair<int, int>{3, remap(4)}));
}

// The laboratory's upgrade buttons show the page and the unit-kind list the
// player has chosen pressed, whatever research is still open.
TEST_F(SymbolDrawing, TheChosenUpgradePageAndListShowPressed) {
    cLabPanel lab;
    labPanel = &lab;
    struct Case {
        const char* what;
        int32_t page, unitType;
        std::vector<int32_t> pressed;
    };
    const Case cases[] = {
        {"nothing chosen: the list of every open research", 8, kEveryUnitType, {440}},
        {"page 10 (either side's button)", 10, kEveryUnitType, {433, 437, 440}},
        {"the list of unit type 12", 8, 12, {441}},
        {"the list of unit type 0 and page 12", 12, 0, {435, 439, 454}},
        {"the list of unit type 35", 9, 35, {432, 436, 490}},
    };
    for (const Case& c : cases) {
        lab.setUpgradePage(c.page);
        lab.setListUnitType(c.unitType);
        for (int32_t button = 432; button <= 490; ++button) {
            clear();
            table.drawHotspotSymbol(button, 10, 10, 0);
            const bool chosen = std::find(c.pressed.begin(), c.pressed.end(), button) != c.pressed.end();
            EXPECT_EQ(drawn().second, chosen ? kPressed : kNormal) << c.what << ": button " << button;
        }
    }
    labPanel = nullptr;
}

// Buttons: the state's table, pressed for the highlighted order and for the
// second buttons of on/off pairs; nothing while disabled.
TEST_F(SymbolDrawing, ButtonSymbolsTakeTheirStatesColours) {
    struct Case {
        const char* what;
        int32_t hotspot;
        uint8_t state, disabled;
        std::pair<int, int> seen;
    };
    const Case cases[] = {
        {"normal", 60, HOT_NORMAL, 0, {13, kNormal}},
        {"under the cursor", 60, HOT_LIT, 0, {13, kLit}},
        {"pressed", 60, HOT_DOWN, 0, {13, kPressed}},
        {"unavailable", 60, HOT_UNAVAILABLE, 0, {13, kDisabled}},
        {"disabled", 60, HOT_NORMAL, 1, {-1, -1}},
        {"second of a pair", 51, HOT_NORMAL, 0, {30, kPressed}},
        {"unlisted: record 0", 70, HOT_NORMAL, 0, {39, kNormal}},
    };
    for (const Case& c : cases) {
        tHotspot& h = view.hotspots.hotspot(c.hotspot);
        h.state = c.state, h.disabled = c.disabled;
        clear();
        table.drawHotspotSymbol(c.hotspot, 10, 10, 0);
        EXPECT_EQ(drawn(), c.seen) << c.what;
        h.state = HOT_NORMAL, h.disabled = 0;
    }
    // Every second button of an on/off pair, at rest or under the cursor.
    for (int32_t off : {51, 58, 63, 92, 97, 98, 107, 110, 127, 138, 492, 494})
        for (uint8_t state : {HOT_NORMAL, HOT_LIT}) {
            view.hotspots.hotspot(off).state = state;
            clear();
            table.drawHotspotSymbol(off, 10, 10, 0);
            EXPECT_EQ(drawn().second, kPressed) << off << " in state " << int(state);
            view.hotspots.hotspot(off).state = HOT_NORMAL;
        }
    clear();
    table.drawHotspotSymbol(60, 10, 10, 2);
    EXPECT_EQ(drawn().first, 15) << "the frame offset steps the sprite";
    // Small symbols of slots: pressed colours below state 3, disabled at 3.
    clear();
    table.drawRecordSmallSymbol(0, 60, 10, 10);
    EXPECT_EQ(drawn(), (std::pair<int, int>{34, kPressed}));
    view.hotspots.hotspot(60).state = HOT_UNAVAILABLE;
    clear();
    table.drawRecordSmallSymbol(0, 60, 10, 10);
    EXPECT_EQ(drawn(), (std::pair<int, int>{34, kDisabled}));
    // The attack button shows pressed while the whole selection attacks.
    const std::vector<uint8_t> attack = buildSymbolSection({rec(-1, 0, 13, 20, -1, 1)});
    ASSERT_EQ(table.loadFromBytes(attack.data(), attack.size()), 1);
    objectPool[5].order.order = ORDEM_ATTACK;
    view.view->selectionCount = 1, view.view->selectionIds[0] = 5;
    table.updateHighlight();
    ASSERT_EQ(table.highlighted(), 20);
    clear();
    table.drawHotspotSymbol(20, 10, 10, 0);
    EXPECT_EQ(drawn(), (std::pair<int, int>{13, kPressed}));
    view.view->selectionCount = 0;
    table.updateHighlight();
    clear();
    table.drawHotspotSymbol(20, 10, 10, 0);
    EXPECT_EQ(drawn(), (std::pair<int, int>{13, kNormal}));
}

}  // namespace
