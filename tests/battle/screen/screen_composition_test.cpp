// The battle screen on a headless display: the fog corner table and fog pass,
// the local view's visibility and palette rules, and whole frames of a small
// world (layering, fog, a still frame copying nothing, a moved unit).
#include "battle/screen/screen_composition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "battle/commands/bat_info.h"
#include "battle/screen/debug_overlay.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/fog_mask.h"
#include "battle/screen/interface_sound.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/order_effects.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/terrain_art.h"
#include "base/byte_codec.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/screen/tile_blitters.h"
#include "data_file_writer.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "base/timer_lib.h"
#include "global_heap.h"
#include "guard_mask_writer.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "platform/window.h"
#include "sprite_bank_writer.h"
#include "test_support.h"
#include "tileset_writer.h"
#include "type_section_writer.h"
#include "world/economy/power_grid.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/movement/route_table.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "battle/screen/power_overlay_draw.h"
#include "world/looks/sprite_parts.h"

namespace {

// Each id indexes both types_ and typeInfoTable, so two tests can use the same id with different
// records. defineTypes gives them a default shape, and a test changes the fields it needs before
// it draws.
constexpr uint16_t T_TANK = 4, T_PLANE = 6, T_DEPOT = 20, T_SPRITED = 7, T_SPARK = 89, T_TREE = 230;
// Values of one cell in the sight grid. Zero means explored but out of sight now, 255 means
// unexplored. Adding and then removing sight leaves an unexplored cell at 0, which the test of the
// reveal at load relies on.
constexpr uint8_t kSeen = 1, kSeenBefore = 0, kNever = 255;

// --- the corner table and fog classes ----------------------------------------------

TEST(FogCorners, ACornerIsDarkExactlyWhenItsThreeNeighboursAre) {
    // One entry for every 8 bit code, where a set bit marks a dark neighbour. The loop below
    // checks all 256 codes against the rule itself rather than against a second table.
    uint8_t table[256];
    buildCornerTable(table);
    // Corner bit -> the neighbour bits around it (0 up, clockwise).
    const int around[4][3] = {{2, 3, 4}, {4, 5, 6}, {0, 1, 2}, {6, 7, 0}};
    for (int n = 0; n < 256; ++n) {
        // Corner bits 0 to 3 are lower right, lower left, upper right and upper left, as the
        // neighbour triples show. For n = 0x1F, neighbours 0 to 4 are dark, so triples {2, 3, 4}
        // and {0, 1, 2} are complete and want becomes 1 + 4 = 5.
        int want = 0;
        for (int corner = 0; corner < 4; ++corner) {
            bool dark = true;
            for (int k : around[corner]) dark = dark && (n & (1 << k));
            if (dark) want |= 1 << corner;
        }
        ASSERT_EQ(table[n], want) << "code " << n;
    }
}

// A fog byte holds the dark corners in its low four bits and the black ones in its high four. Only
// the two uniform bytes get a class of their own. 0x8F is dark at all corners but black at one, so
// it stays NORMAL, and so does 0xF0.
TEST(FogCorners, OnlyWhollyUnseenAndWhollyUnexploredCellsHaveAClass) {
    EXPECT_EQ(fogClassFor(0x0F), FOGCLASS_DARK);
    EXPECT_EQ(fogClassFor(0xFF), FOGCLASS_BLACK);
    for (int b : {0x00, 0x01, 0x8F, 0x0E, 0xF0}) EXPECT_EQ(fogClassFor(uint8_t(b)), FOGCLASS_NORMAL) << b;
}

// --- a small world ---------------------------------------------------------------

class ScreenWorld : public testing::Test {
protected:
    // Builds the world behind the game's global pointers. The type table goes in before any object
    // is given a type, and the pool is cleared before the lists are built on it. Each global
    // points into a member of the fixture, so the objects last as long as the test.
    void SetUp() override {
        ensureHeap();
        savedTypes_ = typeInfoTable;
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types_.get();
        defineTypes();
        clearObjectPool();
        lists_ = std::make_unique<cObjectLists>();
        objectLists = lists_.get();
        grid_ = std::make_unique<cCellGrid>();
        grid_->clear();
        cellGrid = grid_.get();
        sight_ = std::make_unique<cLista>();
        lista = sight_.get();
        // The map is 40 x 40 cells. The tests keep their sight rectangles within 1 to 38, which
        // leaves a border of one cell on each side.
        battleMapSize.set(40, 40);
        table_ = std::make_unique<cPlayerTable>();
        ASSERT_EQ(table_->allocate(2), 1);
        // Stances are directed, so each pair is set both ways: a player is its own ally and the
        // other one's enemy. Visibility and the neutral critter colours both depend on this.
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) table_->setStance(a == b ? STATUS_ALLY : STATUS_ENEMY, a, b);
        table_->info(1)->colour = 1;
        players = table_.get();
        // The default view has fog of war on and the map not revealed. With every cell then seen,
        // a test starts with nothing hidden and only has to darken the part it examines.
        localView = {};
        seeAll(kSeen);
    }
    // Takes the globals off the fixture's objects while those still exist, since the unique_ptr
    // members are destroyed only after this returns. localView is a plain global and would carry
    // its flags into the next test, so it is reset too.
    void TearDown() override {
        players = nullptr;
        lista = nullptr;
        cellGrid = nullptr;
        objectLists = nullptr;
        clearObjectPool();
        typeInfoTable = savedTypes_;
        localView = {};
    }
    void defineTypes() {
        // Makes a type with one visible part that fills its whole picture box. Bar class 255 and
        // overlay kNoneWord give it neither health bar nor ring, so tests of those set them first.
        // Sprite 9000 is not among the two sprites of the test bank, and the frame tests then find
        // the body as an area in its owner's colour.
        auto unit = [&](uint16_t id, uint8_t w, uint8_t h, uint8_t ground, uint16_t sprite) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_UNIT;
            t.partCount = 1;
            t.mainPart = 255;
            t.picWidth = w;
            t.picHeight = h;
            t.ground = ground;
            t.parts[0] = {0, 0, 0, w, h, sprite, uint16_t(PARTF_VISIBLE)};
            t.animStart[0] = 0;
            t.maxHp = 100;
            t.barClass = 255;
            t.overlaySprite = kNoneWord;
        };
        unit(T_TANK, 24, 20, 1, 9000);
        unit(T_PLANE, 30, 16, 0, 9000);
        // Only the plane gets a shadow by default. It is set 40 pixels down so that it falls clear
        // of the 16 pixel high body and can be sampled by itself.
        types_[T_PLANE].hasBase = 1;
        types_[T_PLANE].baseSprite = 9100;
        types_[T_PLANE].baseY = 40;
        unit(T_DEPOT, 90, 60, 1, 9000);
        types_[T_DEPOT].kind = TYPEKIND_BUILDING;
        // The one type whose part names a sprite the bank holds. In colour mode 1 the palette is
        // the light level, so at level 0 it shows 0x1111, the colour of palette 0, whoever owns
        // it.
        unit(T_SPRITED, 16, 16, 1, 0);
        types_[T_SPRITED].colourMode = 1;
        unit(T_TREE, 40, 40, 1, 9000);
        types_[T_TREE].kind = TYPEKIND_OTHER;
        types_[T_SPARK].kind = TYPEKIND_OTHER;
    }
    // The size is taken from the array member itself, so the fill covers the whole grid, including
    // cells beyond the 40 x 40 map.
    void seeAll(uint8_t value) { std::memset(sight_->sightGrid, value, sizeof sight_->sightGrid); }
    // Both ends of the rectangle are included. The grid is stored by columns of 256 cells, so cell
    // (3, 15) is at index 3 * 256 + 15 = 783.
    void setSight(int x0, int y0, int x1, int y1, uint8_t value) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) sight_->sightGrid[(x << 8) | y] = value;
    }
    // A live object on its cell (anchor), drawn at its cell's corner.
    uint16_t place(uint16_t type, int player, int cx, int cy, bool air = false) {
        // Air objects come from the same unit list as ground objects. What makes them air is the
        // grid layer they are entered in and the anchor bit of that layer.
        const uint16_t id = lists_->allocUnit();
        tObject& o = objectPool[id];
        o.setType(type);
        o.player = uint8_t(player);
        o.xCel = uint8_t(cx);
        o.yCel = uint8_t(cy);
        // Old and new position start equal, so the object is at rest in its first frame. A cell is
        // 48 x 24 pixels: cell (4, 4) puts the picture's corner at map pixel (192, 96).
        o.xPix = o.xPixOld = int16_t(cx * 48);
        o.yPix = o.yPixOld = int16_t(cy * 24);
        o.hp = 100;
        o.mainPart = 255;
        o.parts[0].pose = 1u << 13;
        o.parts[0].anim = 15;
        o.parts[0].anim2 = 15;
        o.flags = 0xF0u | (3u << 8);
        const int layer = air ? LAYER_AIR : LAYER_GROUND;
        // The cell needs both the object's id in the layer and the anchor bit of that layer. They
        // are written together here so that the two always agree for a placed object.
        grid_->setObject(layer, cx, cy, id);
        grid_->set(cx, cy, cCellGrid::anchorBit(layer));
        return id;
    }

    // The members own what the globals point to. savedTypes_ is not owned: it is the table that
    // was in force before the test and goes back in TearDown.
    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
    std::unique_ptr<cObjectLists> lists_;
    std::unique_ptr<cCellGrid> grid_;
    std::unique_ptr<cLista> sight_;
    std::unique_ptr<cPlayerTable> table_;
};

// --- visibility --------------------------------------------------------------------

TEST_F(ScreenWorld, VisibilityFollowsAlliesFogRevealAndFollowers) {
    // The sight is laid out before the objects are placed: cell (10, 10) unexplored, (12, 10)
    // explored but out of sight, (14, 10) still in view. The first two tanks share a cell, so only
    // their owner can explain a different answer.
    setSight(10, 10, 10, 10, kNever);
    setSight(12, 10, 12, 10, kSeenBefore);
    const uint16_t ownInDark = place(T_TANK, 0, 10, 10);
    const uint16_t enemyInDark = place(T_TANK, 1, 10, 10);
    const uint16_t enemySeenBefore = place(T_TANK, 1, 12, 10);
    const uint16_t enemyInSight = place(T_TANK, 1, 14, 10);
    // The expected answers are listed apart because the two questions differ: an enemy on a cell
    // seen long ago is hidden but not unexplored.
    struct Case {
        const char* what;
        uint16_t id;
        bool fog, reveal;
        int hidden, unexplored;
    };
    const Case cases[] = {
        {"an ally under unexplored cells", ownInDark, true, false, 0, 0},
        {"an enemy in unexplored land", enemyInDark, true, false, 1, 1},
        {"an enemy on a cell seen long ago, fog on", enemySeenBefore, true, false, 1, 0},
        {"the same with fog off", enemySeenBefore, false, false, 0, 0},
        {"an enemy in sight", enemyInSight, true, false, 0, 0},
        {"an enemy in the dark while the map is revealed", enemyInDark, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        localView = {c.reveal, c.fog};
        // The answer is kept in the object, and several cases ask about the same object under
        // other view flags. Without the reset a case would get the answer of the one before it. It
        // is reset again before the second question, so that neither depends on the other having
        // been asked.
        objectPool[c.id].resetVisibility();
        EXPECT_EQ(isHidden(objectPool[c.id]), c.hidden);
        objectPool[c.id].resetVisibility();
        EXPECT_EQ(isUnexplored(objectPool[c.id]), c.unexplored);
    }
    // A spark following the hidden enemy is hidden with it.
    localView = {};
    const uint16_t spark = lists_->allocFx();
    objectPool[spark].setType(T_SPARK);
    objectPool[spark].player = 1;
    objectPool[spark].flags = 0xF0u;
    // An effect finds the object it follows through an id stored at OFS_FX_TARGET.
    objectPool[spark].set<uint16_t>(OFS_FX_TARGET, enemySeenBefore);
    // The last case with this enemy ran with fog off and left "shown" in its cache. The spark
    // takes its answer from its target, so the target's cache has to be cleared as well.
    objectPool[enemySeenBefore].resetVisibility();
    EXPECT_EQ(isHidden(objectPool[spark]), 1);
    objectPool[spark].set<uint16_t>(OFS_FX_TARGET, enemyInSight);
    // The spark now has a cached answer of its own, so changing its target would not be noticed
    // without this reset.
    objectPool[spark].resetVisibility();
    EXPECT_EQ(isHidden(objectPool[spark]), 0);
}

TEST_F(ScreenWorld, TheAnswerIsCachedUntilTheCachesAreReset) {
    const uint16_t enemy = place(T_TANK, 1, 14, 10);
    EXPECT_EQ(isHidden(objectPool[enemy]), 0);
    // The sight changes but the object is not told, so the cached answer outlives the change. Code
    // that alters sight must reset the caches before anyone asks again.
    setSight(14, 10, 14, 10, kSeenBefore);
    EXPECT_EQ(isHidden(objectPool[enemy]), 0);  // still the cached answer
    objectPool[enemy].resetVisibility();
    EXPECT_EQ(isHidden(objectPool[enemy]), 1);
}

TEST_F(ScreenWorld, AnEnemyTreePartlyUnderSeenCellsIsShown) {
    seeAll(kNever);
    const uint16_t tree = place(T_TREE, 1, 10, 10);
    EXPECT_EQ(isHidden(objectPool[tree]), 1);
    // The tree is 40 pixels high and starts at map y 240, so it reaches down to 279. Cell row 11
    // starts at 264, which puts the last 16 rows of the picture on the cell that becomes seen. The
    // tree's own cell (10, 10) stays unexplored.
    setSight(10, 11, 10, 11, kSeen);  // under the picture's lower edge
    objectPool[tree].resetVisibility();
    EXPECT_EQ(isHidden(objectPool[tree]), 0);
    EXPECT_EQ(isUnexplored(objectPool[tree]), 0);
}

// --- palette offsets ------------------------------------------------------------------

TEST_F(ScreenWorld, PaletteBlocksFollowTheColourModeLayoutColourFreezeAndLevel) {
    // Expected values are block numbers in the sprite's palette group, written as colour * levels
    // + level. With eight levels the frozen block follows the eight colours, at 8 * 8 = 64. With
    // two levels it comes at 8 * 2 = 16, and for critters at 9 * 2 = 18, after their neutral
    // block. A shadeLevels of 0 counts as eight levels.
    struct Case {
        const char* what;
        uint16_t type;
        uint8_t colourMode, shadeLevels, kind;
        int player;
        bool frozen;
        int level;
        int32_t want;
    };
    // With two levels, the light levels 0 to 7 fold into a bright and a dark half: the cases
    // expect 0 for level 0 and 1 for levels 4, 5 and 6. Critter 51 allied at level 4 therefore
    // gives 10 * 2 + 1 = 21.
    const Case cases[] = {
        {"eight levels, owner colour 1, level 3", T_TANK, 0, 0, TYPEKIND_UNIT, 1, false, 3, 1 * 8 + 3},
        {"eight levels, frozen", T_TANK, 0, 0, TYPEKIND_UNIT, 1, true, 2, 64 + 2},
        {"two levels, dark half", T_TANK, 0, 2, TYPEKIND_UNIT, 1, false, 5, 1 * 2 + 1},
        {"two levels, frozen", T_TANK, 0, 2, TYPEKIND_UNIT, 1, true, 0, 16},
        {"critter not allied: neutral colours", 50, 0, 2, TYPEKIND_UNIT, 1, false, 0, 8 * 2},
        {"critter allied: its owner's colours", 50, 0, 2, TYPEKIND_UNIT, 0, false, 0, 0},
        {"critter 51 allied: the colour + 10", 51, 0, 2, TYPEKIND_UNIT, 0, false, 4, 10 * 2 + 1},
        {"critter frozen", 113, 0, 2, TYPEKIND_UNIT, 1, true, 0, 18},
        {"mode 1: the level", T_TANK, 1, 0, TYPEKIND_UNIT, 1, false, 6, 6},
        {"mode 1, two levels, not kind 2", T_TANK, 1, 2, TYPEKIND_UNIT, 1, false, 6, 1},
        {"mode 1, kind 2", T_TREE, 1, 2, TYPEKIND_OTHER, 1, false, 6, 6},
        {"mode 4: no palette", T_TANK, 4, 0, TYPEKIND_UNIT, 1, false, 6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes all three fields, because cases share a type record and would otherwise
        // inherit what an earlier one set.
        types_[c.type].colourMode = c.colourMode;
        types_[c.type].shadeLevels = c.shadeLevels;
        types_[c.type].kind = c.kind;
        // The object lives on the stack and never enters the pool or the grid. Its type, owner and
        // freeze value are enough for the palette choice, and any freeze above zero counts as
        // frozen.
        tObject o{};
        o.setType(c.type);
        o.player = uint8_t(c.player);
        o.freeze = c.frozen ? 5 : 0;
        EXPECT_EQ(partPaletteIndex(o, 0, c.level), c.want);
    }
}

// --- fog pass --------------------------------------------------------------------------

TEST_F(ScreenWorld, TheFogPassDarkensUnseenCellsBlacksUnexploredOnesAndExploresEnclosedCells) {
    cVideoControl video;
    video.setup(0);
    // The view starts at map cell (1, 1), so screen cell (c, r) shows map cell (c + 1, r + 1). The
    // 13 x 20 cells of the view cover map columns 1 to 13 and rows 1 to 20, and every cell tested
    // lies within them.
    video.scrollTo(1, 1);
    // From left to right the map is in sight up to column 4, explored up to column 8 and
    // unexplored from column 9. The order of the calls matters, since each rectangle overwrites
    // part of the fill before it.
    seeAll(kSeenBefore);
    setSight(1, 1, 4, 4, kSeen);
    setSight(9, 1, 38, 38, kNever);
    setSight(3, 15, 3, 15, kNever);  // enclosed by explored cells
    video.fogPass(*sight_);
    // fogCorners is stored column by column, kScreenRows entries each. The lambda takes map cells,
    // whereas cells.fog below takes screen cells, so byte(2, 12) and fog(1, 11) are the same
    // place.
    auto byte = [&](int x, int y) { return video.fogCorners[(x - 1) * kScreenRows + (y - 1)]; };
    EXPECT_EQ(byte(2, 2), 0x00);
    EXPECT_EQ(byte(2, 12), 0x0F);
    EXPECT_EQ(video.cells.fog(1, 11), FOGCLASS_DARK);
    EXPECT_EQ(byte(11, 10), 0xFF);
    EXPECT_EQ(video.cells.fog(10, 9), FOGCLASS_BLACK);
    EXPECT_EQ(sight_->sightAt(3, 15), kSeenBefore);  // explored the first time it is in view
    // The byte 0x05 has bits 0 and 2 set, the two right corners, because the left neighbours in
    // column 4 are in sight. For cell (9, 2) the low half is F, as none of its neighbours is in
    // sight, and the high half is 5, as only the neighbours to the right are unexplored.
    EXPECT_EQ(byte(5, 2), 0x05);                      // next to seen land: dark at its right corners
    EXPECT_EQ(byte(9, 2), 0x5F);                      // unexplored beside explored land: black at its right corners
    // Fog off: explored cells are never darkened; unexplored land stays black.
    localView.fogOfWar = false;
    video.fogPass(*sight_);
    EXPECT_EQ(byte(2, 12), 0x00);
    EXPECT_EQ(byte(11, 10), 0xFF);
    // Revealed: nothing dark.
    localView.revealMap = true;
    // The pass recomputes the corners from the sight grid and the view flags each time, so a flag
    // takes effect at the next pass with no other call.
    video.fogPass(*sight_);
    EXPECT_EQ(byte(11, 10), 0x00);
    EXPECT_EQ(video.cells.fog(10, 9), FOGCLASS_NORMAL);
}

// --- the minimap ------------------------------------------------------------------------

TEST(Minimap, LayoutKeepsTheMapsProportionsAndSpreadsEveryCellOverThePixels) {
    cMinimap m;
    // A map of 256 x 128 cells in a square of 128 pixels is limited by its width: two cells a
    // pixel, so 128 x 64 pixels. The 64 rows left over are split evenly, which moves the origin
    // down by 32.
    m.layout(256, 128, 128, 128, 100, 10, 2);
    EXPECT_EQ(m.width(), 128);
    EXPECT_EQ(m.height(), 64);
    EXPECT_EQ(m.originY(), 10 + 32);
    // At two cells a pixel, pixel 63 starts at cell 126, and cell 127 falls back into pixel 63.
    // The last cells therefore still land inside the picture.
    EXPECT_EQ(m.pixelToCellY(63), 126);
    EXPECT_EQ(m.pixelToCellX(127), 254);
    EXPECT_EQ(m.cellToPixelY(127), 63);
    EXPECT_EQ(m.dotSize(5).w, 4);  // the row of n = 256, 1024 x 768
    // The same object is laid out again for a smaller map. Here 64 cells spread over 128 pixels,
    // so a cell is now larger than a pixel, and nothing of the first layout may remain.
    m.layout(64, 64, 128, 128, 0, 0, 2);
    EXPECT_EQ(m.width(), 128);
    EXPECT_EQ(m.height(), 128);
    m.layout(40, 30, 96, 96, 0, 0, 0);  // below 64 cells: the first row
    EXPECT_EQ(m.dotSize(3).w, 6);
    EXPECT_EQ(m.frameSize().w, 27);
}

TEST(Minimap, PingsAreDroppedWhenNearOrFullAndForcedOnesReplaceTheLeastAdvanced) {
    cMinimap m;
    m.layout(128, 128, 128, 128, 0, 0, 2);
    EXPECT_TRUE(m.ping(10, 10, false, 0, false, 2));
    // The point is 4 columns and 3 rows from the first ping, a distance of 5. A ping that close is
    // dropped although there are free slots.
    EXPECT_FALSE(m.ping(14, 13, false, 0, false, 2));  // within 7 cells of it
    // The pings are 12 columns apart, more than the 7 cells that would merge them, so the loop
    // fills every slot left. Only the third one sets the flag that gives the green colour 0x07E0.
    for (int i = 1; i < kMinimapPings; ++i) EXPECT_TRUE(m.ping(10 + 12 * i, 100, i == 3, 0, false, 2));
    EXPECT_EQ(m.pingAt(3).colour, 0x07E0);
    m.updatePings(0, 100, 5);
    m.updatePings(100, 100, 5);  // every ping one step on
    // Nothing is near (60, 20), so this refusal comes from the full table alone. The forced call
    // at the same place succeeds by taking over a slot. All pings are equally far on, and the
    // first of them is chosen.
    EXPECT_FALSE(m.ping(60, 20, false, 0, false, 2));
    EXPECT_TRUE(m.ping(60, 20, false, 0, true, 2));
    int x, y;
    ASSERT_TRUE(m.lastEvent(x, y));
    EXPECT_EQ(x, 60);
    EXPECT_EQ(m.pingAt(0).step, 0);  // the first ping was reused
    // Five more updates, each 100 after the last, on top of the one step already made. That
    // carries ping 1 past its 5 steps and frees its slot.
    for (int t = 200; t <= 600; t += 100) m.updatePings(t, 100, 5);
    EXPECT_EQ(m.pingAt(1).state, 0);  // ended after its steps
}

TEST(Minimap, AnAttackAlertOfTheSameKindStaysSilentFor300Turns) {
    cMinimap m;
    EXPECT_TRUE(m.attackAlert(0, 50));
    // 349 is 299 turns after the alert at 50 and is still silent, while 350 is the 300th turn and
    // sounds. The refused call must not restart the wait, or the alert at 350 would be refused
    // too. Each kind keeps its own time, so kind 1 sounds in between.
    EXPECT_FALSE(m.attackAlert(0, 349));
    EXPECT_TRUE(m.attackAlert(1, 100));
    EXPECT_TRUE(m.attackAlert(0, 350));
}

TEST_F(ScreenWorld, MinimapDotsShowWhatTheLocalPlayerSeesWithFogOverTheTerrain) {
    // Both types use the same minimap mode, yet their dots go to different layers: the depot's to
    // layer 1 and the tank's to layer 2. A minimapValue other than zero replaces the owner's
    // colour, so the depot shows 0x1234.
    for (uint16_t t : {T_TANK, T_DEPOT}) types_[t].minimapMode = 1;
    types_[T_DEPOT].minimapValue = 0x1234;
    setSight(20, 20, 30, 30, kSeenBefore);
    setSight(31, 31, 38, 38, kNever);
    place(T_TANK, 0, 5, 5);
    const uint16_t fogged = place(T_TANK, 1, 25, 25);
    place(T_DEPOT, 1, 8, 8);
    cMinimap m;
    m.layout(40, 40, 80, 80, 0, 0, 2);
    m.collectDots();
    // Only the local player's tank is counted. The enemy at (25, 25) stands on cells that are
    // explored but out of sight.
    EXPECT_EQ(m.dotCount(2), 1);
    ASSERT_EQ(m.dotCount(1), 1);
    EXPECT_EQ(m.dot(1, 0).colour, 0x1234);
    EXPECT_EQ(m.dot(2, 0).colour, m.playerColours[0]);
    // The composed picture puts dots over the terrain and unexplored land in black. At 40 cells on
    // 80 pixels a cell is two pixels wide, so the sampled pixels of cells 5 and 35 cannot touch
    // each other.
    m.compose(*sight_, true, true);
    EXPECT_EQ(m.pixel(m.cellToPixelX(5), m.cellToPixelY(5)), m.playerColours[0]);
    EXPECT_EQ(m.pixel(m.cellToPixelX(35), m.cellToPixelY(35)), 0);
    // Fog of war off: the enemy in the old sight shows.
    localView.fogOfWar = false;
    // The first collectDots has left "hidden" in this enemy's cache. Switching the fog off changes
    // the answer only once the cache is cleared.
    objectPool[fogged].resetVisibility();
    m.collectDots();
    EXPECT_EQ(m.dotCount(2), 2);
}

TEST_F(ScreenWorld, EveryObjectFitsOneMinimapLayer) {
    types_[T_TANK].minimapMode = 1;
    int placed = 0;
    // Fills the unit list until allocUnit returns 0, which means no unit is left. There are 38 *
    // 38 = 1444 cells to stand on, so the positions repeat and up to three tanks share one. They
    // are not entered in the cell grid, so a full count shows that the dots come from the object
    // list.
    for (int i = 0; i < 4094; ++i) {
        const uint16_t id = lists_->allocUnit();
        if (id == 0) break;
        tObject& o = objectPool[id];
        o.setType(T_TANK);
        o.xCel = uint8_t(1 + i % 38), o.yCel = uint8_t(1 + (i / 38) % 38);
        o.flags = 0xF0u;
        ++placed;
    }
    EXPECT_GE(placed, 4094 - 1);
    cMinimap m;
    m.layout(40, 40, 80, 80, 0, 0, 2);
    m.collectDots();
    EXPECT_EQ(m.dotCount(2), placed);
}

TEST_F(ScreenWorld, ABlinkingDotAlternatesWithRedAndEndsAfterThreeSteps) {
    types_[T_TANK].minimapMode = 1;
    const uint16_t tank = place(T_TANK, 1, 5, 5);
    cMinimap m;
    m.layout(40, 40, 80, 80, 0, 0, 2);
    m.blinkObject(tank, 0, false);  // not ours: no blink
    EXPECT_EQ(m.dotColour(tank), m.playerColours[1]);
    m.blinkObject(tank, 0, true);
    // Reading the colour is what moves the blink on: each dotColour call uses up one step. The
    // three steps give red, own, red, and from the fourth read the own colour stays. Code that
    // reads a dot's colour twice in a frame would therefore shorten the blink.
    std::vector<uint16_t> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(m.dotColour(tank));
    const uint16_t own = m.playerColours[1];
    EXPECT_EQ(seen, (std::vector<uint16_t>{0xF800, own, 0xF800, own, own}));
}

// --- remembered buildings -------------------------------------------------------------------

class Ghosts : public ScreenWorld {
protected:
    // The footprint is indexed by column and then row, with [3][4] as the building's own cell. The
    // depot thus stands on (x, y) and (x + 1, y). With minimap mode 3 its dot is in layer 1 and in
    // its owner's colour.
    void SetUp() override {
        ScreenWorld::SetUp();
        types_[T_DEPOT].footprint[3][4] = 1;
        types_[T_DEPOT].footprint[4][4] = 1;
        types_[T_DEPOT].minimapMode = 3;
    }
    // follow takes notice of the objects that came or went, and refresh then judges each one by
    // the sight. Both are needed before a test can expect a new building to be remembered. Sight
    // set before this call decides whether the building counts as seen.
    uint16_t depot(int player, int x, int y) {
        const uint16_t id = place(T_DEPOT, player, x, y);
        ghosts_.follow();
        ghosts_.refresh(true);
        return id;
    }
    // The grid entry is cleared first, while the object still holds its cell. Once freeUnit has
    // run, the coordinates in that pool entry can no longer be relied on. follow then finds the
    // building gone and either drops its record or keeps it as a ghost.
    void destroy(uint16_t id) {
        grid_->setObject(LAYER_GROUND, objectPool[id].xCel, objectPool[id].yCel, 0);
        lists_->freeUnit(id);
        ghosts_.follow();
    }
    // Sight changes: the caches go stale as after a game step.
    void refresh() {
        // Walks the list of allocated units by its links until id 0. Tests change the sight grid
        // directly, so without this every object would keep the visibility it had before.
        for (uint16_t id = lists_->topoAllocUnit(); id != 0; id = lists_->link(id)) objectPool[id].resetVisibility();
        ghosts_.refresh(true);
    }
    cGhostBuildings ghosts_;
};

TEST_F(Ghosts, ABuildingDestroyedOutOfSightStaysUntilItsPlaceIsSeenAgain) {
    const uint16_t id = depot(1, 10, 10);
    ASSERT_EQ(ghosts_.count(), 1);
    ASSERT_NE(ghosts_.findAt(10, 10), nullptr);
    EXPECT_TRUE(ghosts_.footprintMarked(10, 10));
    EXPECT_TRUE(ghosts_.footprintMarked(11, 10));
    // The rectangle covers the whole 90 x 60 picture and not just the footprint. The picture spans
    // cells (10, 10) to (11, 12), and one of them left in sight would keep the building visible.
    setSight(9, 9, 13, 14, kSeenBefore);
    refresh();
    destroy(id);
    ASSERT_EQ(ghosts_.count(), 1);
    EXPECT_EQ(ghosts_.findAt(10, 10)->ghost, 1);
    refresh();
    EXPECT_EQ(ghosts_.count(), 1);  // still out of sight
    // One seen cell is enough to forget the ghost, and it need not be in the footprint: (11, 11)
    // lies under the picture, while the building stood on (10, 10) and (11, 10). The footprint
    // marks go with the record.
    setSight(11, 11, 11, 11, kSeen);
    refresh();
    EXPECT_EQ(ghosts_.count(), 0);
    EXPECT_FALSE(ghosts_.footprintMarked(10, 10));
}

TEST_F(Ghosts, ABuildingInAnAreaTheMapRevealedAtLoadIsRememberedUnderTheFog) {
    const auto shapes = buildGuardMaskSection(makeGuardMasks());
    // The sight discs come from the guard mask section, so they must be adopted before addSight
    // can use them.
    ASSERT_EQ(sight_->adoptSightShapes(shapes.data(), shapes.size()), 1);
    seeAll(kSightNeverExplored);
    // place is used instead of depot() so that no follow or refresh runs early. The buildings have
    // to be unknown until rememberAtOpening handles them.
    place(T_DEPOT, 1, 10, 10);
    place(T_DEPOT, 1, 30, 30);  // outside the reveal
    // The map read added the reveal's sight and took it away again.
    const std::vector<tLoadReveal> reveals{{10, 10, 4}};
    // Adding and removing the same disc leaves its cells at 0, explored but out of sight. Cells
    // outside radius 4, such as (30, 30), keep the value for never explored. That difference is
    // what decides which depot is remembered.
    sight_->addSight(10, 10, 4, kFullDisc);
    sight_->removeSight(10, 10, 4, kFullDisc);
    rememberAtOpening(ghosts_, reveals);
    EXPECT_EQ(sight_->sightAt(10, 10), 0) << "explored, out of sight";
    ASSERT_NE(ghosts_.findAt(10, 10), nullptr);
    EXPECT_EQ(ghosts_.findAt(10, 10)->seen, 1);
    EXPECT_TRUE(ghosts_.footprintMarked(10, 10));
    EXPECT_FALSE(ghosts_.footprintMarked(30, 30)) << "never seen";
    refresh();
    EXPECT_TRUE(ghosts_.footprintMarked(10, 10)) << "still drawn from memory";
    EXPECT_EQ(ghosts_.findAt(10, 10)->hidden, 1);
}

TEST_F(Ghosts, ABuildingDestroyedInSightGoesAtOnceAndOwnBuildingsAreNeverRemembered) {
    // Player 0 is the local player, and an own building gets no record even while it stands. The
    // enemy depot afterwards does get one, but loses it on destruction because its place is in
    // view.
    depot(0, 5, 5);
    EXPECT_EQ(ghosts_.count(), 0);
    const uint16_t id = depot(1, 10, 10);
    destroy(id);
    EXPECT_EQ(ghosts_.count(), 0);
}

TEST_F(Ghosts, GhostsGoWhenTheirPlayerIsForgottenOrFogOfWarIsSwitchedOff) {
    const uint16_t a = depot(1, 10, 10), b = depot(1, 20, 20);
    // Both depots were placed in full sight and so have been seen. Only then is the view taken
    // away, which makes their destruction unnoticed and leaves two ghosts.
    setSight(1, 1, 38, 38, kSeenBefore);
    refresh();
    destroy(a);
    destroy(b);
    ASSERT_EQ(ghosts_.count(), 2);
    // refresh is told the fog state through its argument, and localView is changed along with it
    // so that the two agree. Without fog the whole explored map is current, so no ghost has a
    // reason to stay.
    localView.fogOfWar = false;
    ghosts_.refresh(false);
    EXPECT_EQ(ghosts_.count(), 0);
    localView.fogOfWar = true;
    const uint16_t c = depot(1, 10, 10);
    setSight(1, 1, 38, 38, kSeenBefore);
    refresh();
    destroy(c);
    ghosts_.forgetPlayer(1);
    EXPECT_EQ(ghosts_.count(), 0);
}

TEST_F(Ghosts, AHiddenRememberedBuildingIsDrawnFromMemoryAndShownOnTheMinimap) {
    depot(1, 10, 10);
    setSight(9, 9, 13, 14, kSeenBefore);
    refresh();
    cDrawLists lists;
    // The arguments give the range of cells to cover and the scroll offset in pixels. The item's x
    // is relative to the view: 10 * 48 less the offset 48 is 432.
    ghosts_.addDrawItems(lists, 0, 0, 40, 40, 48, 24, nullptr);
    ASSERT_EQ(lists.count(LAYER_GROUND_OBJECTS), 1);
    EXPECT_EQ(lists.item(LAYER_GROUND_OBJECTS, 0).x, 10 * 48 - 48);
    cMinimap m;
    m.layout(40, 40, 80, 80, 0, 0, 2);
    // The dots are gathered in two calls on the same minimap. collectDots skips the living depot
    // because it is hidden, and collectMinimapDots then adds the remembered one, so the building
    // is shown once and not twice.
    m.collectDots();
    EXPECT_EQ(m.dotCount(1), 0);  // the living building is hidden
    ghosts_.collectMinimapDots(m);
    ASSERT_EQ(m.dotCount(1), 1);
    EXPECT_EQ(m.dot(1, 0).colour, m.playerColours[1]);
}

// Only while a command waits for a target, and only the remembered building
// the interface names as hovered, gets the lit overlay.
TEST_F(Ghosts, AHoveredRememberedBuildingIsLitOnlyWhileACommandWaitsForItsTarget) {
    types_[T_DEPOT].overlaySprite = 40;
    depot(1, 10, 10);
    setSight(9, 9, 13, 14, kSeenBefore);
    refresh();
    tInterf state{};
    state.orderMode = 12;
    state.hoverGhostActive = 1;
    // A hovered ghost is named by owner, type and cell and not by an object id, since its object
    // may no longer exist.
    state.hoverGhost.owner = 1, state.hoverGhost.type = T_DEPOT, state.hoverGhost.cellX = 10, state.hoverGhost.cellY = 10;
    interf = &state;
    struct Case {
        const char* what;
        int32_t orderMode;
        uint8_t cellX;
        int overlays;
    } cases[] = {{"a command waits for the hovered building", 12, 10, 1},
                 {"no command waits", 0xFFFF, 10, 0},
                 {"another cell is hovered", 12, 11, 0}};
    // Each case differs from the first in one field, so a missing overlay can be put down to that
    // field. The lists are new in every round because addDrawItems appends to them. The building
    // itself is drawn in all three cases.
    for (const Case& c : cases) {
        state.orderMode = c.orderMode;
        state.hoverGhost.cellX = c.cellX;
        cDrawLists lists;
        ghosts_.addDrawItems(lists, 0, 0, 40, 40, 48, 24, nullptr);
        EXPECT_EQ(lists.count(LAYER_GROUND_OBJECTS), 1) << c.what;
        ASSERT_EQ(lists.count(LAYER_GROUND_OVERLAYS), c.overlays) << c.what;
        if (c.overlays == 0) continue;
        const tDrawItem lit = lists.item(LAYER_GROUND_OVERLAYS, 0);
        EXPECT_EQ(lit.sprite, 40);
        EXPECT_EQ(lit.level, kGhostHoverLevel);
        // The lit overlay uses the owner's colour block moved on by a fixed number of palettes. It
        // is checked against the item's own colour, so the test holds for any owner.
        EXPECT_EQ(lit.palette, int32_t(lit.colour) + kGhostHoverPaletteSteps);
    }
    interf = nullptr;
}

TEST_F(Ghosts, TheSavedFormRoundTripsAndABadRecordChangesNothing) {
    const uint16_t a = depot(1, 10, 10);
    depot(1, 20, 12);
    setSight(9, 9, 13, 14, kSeenBefore);
    refresh();
    destroy(a);
    const std::vector<uint8_t> saved = ghosts_.save();
    // Four bytes come ahead of the records, and then each building takes kGhostSavedSize bytes.
    // Both the destroyed depot and the living one are saved.
    ASSERT_EQ(saved.size(), 4u + 2 * kGhostSavedSize);
    cGhostBuildings other;
    ASSERT_TRUE(other.load(saved.data(), saved.size()));
    EXPECT_EQ(other.save(), saved);
    EXPECT_TRUE(other.footprintMarked(10, 10));
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // The offsets are those of fields in the first record, after the 4 leading bytes. That record
    // is the depot destroyed above, so giving it an object id contradicts its being a ghost.
    const Case cases[] = {
        {"a type outside the table", 4 + 149, 0xFF},
        {"a pointer where the type record was", 4 + 138, 1},
        {"seven parts", 4 + 142, 7},
        {"a ghost that still names an object", 4 + 151, 9},
        {"rows out of order", 4 + 158, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = saved;
        bad[c.at] = c.value;
        // other already holds a good state when it is given the bad bytes. Saving it again
        // afterwards shows that a refused load left every record as it was and did not stop
        // halfway.
        EXPECT_FALSE(other.load(bad.data(), bad.size()));
        EXPECT_EQ(other.save(), saved);
    }
    EXPECT_FALSE(other.load(saved.data(), saved.size() - 1));
}

TEST_F(Ghosts, AFullPoolRefusesNewBuildings) {
    // Entry 0 is not used for a building, so a pool of size 3 holds two. The third depot is left
    // out without disturbing the first two.
    cGhostBuildings small(3);  // entries 1 and 2
    for (int i = 0; i < 3; ++i) place(T_DEPOT, 1, 5 + 5 * i, 5);
    small.follow();
    EXPECT_EQ(small.count(), 2);
}

// The depot's picture: the top half opaque only in its middle, the bottom
// half over the whole width, as the type's click shape says.
TEST_F(Ghosts, TheHitTestFindsARememberedBuildingOnlyWhereItsPictureIsOpaque) {
    // The click shape has two bytes for each picture row, the first and the last opaque column.
    // Rows 0 to 29 are opaque from 30 to 59 and rows 30 to 59 from 0 to 89.
    std::vector<uint8_t> shape;
    for (int row = 0; row < 60; ++row) {
        shape.push_back(row < 30 ? 30 : 0);
        shape.push_back(row < 30 ? 59 : 89);
    }
    tTypeInfo record = makeTypeRecord();
    record.kind = TYPEKIND_BUILDING;
    record.picWidth = 90;
    record.picHeight = 60;
    record.footprint[3][4] = record.footprint[4][4] = 1;
    TypeSectionWriter types;
    types.add(T_DEPOT, record, shape);
    DataFileWriter data;
    data.addSection("[INFOTIPO]", types.build());
    testsupport::TempDir dir;
    ASSERT_TRUE(data.write(dir.file("types.dat")));
    // Click shapes are read only with a type section, so the depot is written to a file and
    // loaded. The loaded table takes the place of the fixture's, which is why the record has to
    // repeat the picture size and the footprint.
    ASSERT_EQ(readTypeInfo(dir.file("types.dat"), "[INFOTIPO]"), 1);

    const uint16_t id = depot(1, 10, 10);  // picture at (480, 240)
    setSight(9, 9, 13, 14, kSeenBefore);
    refresh();
    // Map pixel (520, 245) is column 40 of picture row 5, inside 30 to 59, and so a hit. Column 10
    // of the same row misses, but in row 40 it hits. The last two arguments are the first and last
    // cell row in view, and a building is judged by the row it stands on.
    const tGhost* hit = ghosts_.hitTest(480 + 40, 240 + 5, 0, 39);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id, id);
    EXPECT_EQ(ghosts_.hitTest(480 + 10, 240 + 5, 0, 39), nullptr);   // inside the box, not the picture
    EXPECT_NE(ghosts_.hitTest(480 + 10, 240 + 40, 0, 39), nullptr);  // a row below, two cell rows down
    EXPECT_EQ(ghosts_.hitTest(480 + 40, 240 + 5, 11, 39), nullptr);  // its row lies outside the view
    EXPECT_EQ(ghosts_.hitTest(480 + 40, 240 + 60, 0, 39), nullptr);  // below the picture

    destroy(id);
    hit = ghosts_.hitTest(480 + 40, 240 + 5, 0, 39);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->ghost, 1);
    EXPECT_EQ(hit->owner, 1);
    releaseTypeInfo();
    // The loaded table is gone after releaseTypeInfo, so the global is pointed back at the
    // fixture's own table for whatever still runs before TearDown.
    typeInfoTable = types_.get();
}

// --- whole frames ------------------------------------------------------------------------

// The power grid's sight disc as a square of radius r: every cell it names.
int32_t squareSightDisc(int32_t r, const tCellOffset** cells) {
    // The caller receives a pointer into this static vector, so the cells are valid only until the
    // next call. A radius of 5 gives 11 * 11 = 121 offsets. They are stored in 8 bits, which
    // limits the radius to 127.
    static std::vector<tCellOffset> disc;
    disc.clear();
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) disc.push_back({int8_t(dx), int8_t(dy)});
    *cells = disc.data();
    return int32_t(disc.size());
}

class ScreenFrames : public ScreenWorld {
protected:
    // The world comes first, then the window, and then the graphics library that draws in it. The
    // display mode is set before the colour key and the sprite bank, as both concern 16 bit
    // pixels. The data file holds one forest tileset, the fog masks, the sprites and the interface
    // cells.
    void SetUp() override {
        ScreenWorld::SetUp();
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("screen test", plat::defaultWindowProc));
        ASSERT_EQ(lib_.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        ASSERT_EQ(lib_.setDisplayMode(640, 480, 16), 1);
        lib_.setColourKey(0xF81F);
        DataFileWriter data;
        data.addSection("[TERRAIN_FOREST]", buildTerrainSection(makeDemoTileset(1)));
        data.addSection("[FOG_MSK]", buildFogMaskSection(makeDemoFogMasks()));
        data.addSection("[GRAPH_SPR]", spriteBank(wantsBackgroundPage()));
        data.addSection(interfaceCellsTag(0, 0), demoInterfaceCells(0));
        path_ = dir_.file("data.dat");
        ASSERT_TRUE(data.write(path_));
        ASSERT_EQ(lib_.loadSpriteBank(path_, "[GRAPH_SPR]"), 1);
        // Every cell gets a tile number that the demo tileset has, since opening the screen fails
        // on a map that names a missing tile. Neighbouring cells differ, so a tile drawn in the
        // wrong place changes the frame.
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 40; ++y) grid_->setTerrain(x, y, uint16_t((x + y) % DEMO_TILE_COUNT));
    }
    // Undoes SetUp in reverse. The battle screen draws through lib_, and lib_ through the window,
    // so each is closed before the thing it depends on. The world goes last because the screen
    // refers to it as well.
    void TearDown() override {
        closeBattleScreen();
        lib_.release();
        plat::destroyWindow();
        plat::quitVideo();
        ScreenWorld::TearDown();
    }
    // Frames are composed on a background page and copied, or (as the
    // battle's own bank asks) drawn straight on the screen.
    virtual bool wantsBackgroundPage() const { return true; }
    // One 16 x 16 sprite of colour index 1 through 8 palettes of one colour each.
    static std::vector<uint8_t> spriteBank(bool backgroundPage) {
        SpriteBankWriter w;
        w.setWantsBackgroundPage(backgroundPage);
        std::vector<uint16_t> palettes(8 * 256, 0);
        // Palette p has a colour only at index 1: 0x1111, 0x2222 and so on to 0x8888. The colour
        // of a sprite pixel on the screen therefore tells which palette block was used.
        for (int p = 0; p < 8; ++p) palettes[size_t(p) * 256 + 1] = uint16_t(0x1111 * (p + 1));
        const int group = w.addPalettes(palettes);
        w.addSprite({16, 16, std::vector<int>(256, 1)}, group);
        w.addSprite({16, 16, std::vector<int>(256, 1)}, -1);  // a shadow: no palettes
        // Two interface cells of one colour each: 0x1234 and 0x4321.
        BankPage page{48, 24, 2, 1, 0, std::vector<uint16_t>(size_t(96 * 24))};
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 96; ++x) page.pixels[size_t(y * 96 + x)] = x < 48 ? 0x1234 : 0x4321;
        w.addPage(page);
        return w.build();
    }
    // Opens with terrain set 1, the forest set that SetUp wrote. EXPECT is used because ASSERT
    // cannot appear in a function that returns a value. The screen belongs to the battle screen
    // module, and the reference holds until TearDown closes it.
    cVideoControl& open() {
        std::string error;
        EXPECT_TRUE(openBattleScreenFrom({path_, 1, &lib_}, error)) << error;
        battleScreen()->scrollTo(1, 1);
        return *battleScreen();
    }
    uint16_t screenAt(int x, int y) { return lib_.screen().pixel(x, y); }
    // The hash runs over the pixels in order, so a moved pixel changes it as well as a recoloured
    // one. A width of 500 leaves out the right part of the screen, where the minimap is drawn.
    uint64_t screenHash(int width = 640) {
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < width; ++x) h = (h ^ screenAt(x, y)) * 1099511628211ull;
        return h;
    }
    // Screen pixel of map pixel (x, y) with the view scrolled to cell (1, 1).
    static int sx(int x) { return x - 48 + 8; }
    static int sy(int y) { return y - 24; }

    testsupport::TempDir dir_;
    cGraphicsLib lib_;
    std::string path_;
};

TEST_F(ScreenFrames, AnAirUnitsShadowLiesOverABuildingAndItsBodyOverBoth) {
    place(T_DEPOT, 1, 4, 4);
    place(T_PLANE, 0, 4, 4, true);
    cVideoControl& video = open();
    drawBattleScreenWith(*sight_);
    // The first frame has nothing to reuse, so all 13 columns of 20 cells are copied.
    EXPECT_EQ(video.lastCopied, 13 * 20);
    // Building: map pixels (192..281, 96..155); the plane's body (192..221,
    // 96..111); its shadow strip 4 rows from y 96 + 40 + 8 = 144.
    EXPECT_EQ(screenAt(sx(260), sy(100)), video.playerColours[1]);  // building alone
    EXPECT_EQ(screenAt(sx(200), sy(100)), video.playerColours[0]);  // body over the building
    EXPECT_EQ(screenAt(sx(200), sy(145)), 0x2104);                  // shadow over the building
    EXPECT_EQ(screenAt(sx(260), sy(145)), video.playerColours[1]);
    testsupport::checkGolden("frame_layering", screenHash(500));
}

TEST_F(ScreenFrames, AShadowWithoutPalettesHalvesTheTerrainUnderItsShape) {
    tTypeInfo& t = types_[T_TANK];
    // The shadow sprite is named already, but hasBase is still 0, so the first frame shows the
    // bare ground. The second then differs at this pixel only by the shadow. Sprite 1 is 16 pixels
    // wide and starts at x 30, past the 24 pixel body, so pixel 35 lies in it.
    t.baseSprite = 1;
    t.baseX = 30;  // beside the body
    place(T_TANK, 0, 6, 6);
    cVideoControl& video = open();
    drawBattleScreenWith(*sight_);
    const uint16_t bare = screenAt(sx(6 * 48 + 35), sy(6 * 24 + 5));
    t.hasBase = 1;
    // A change to a type record marks no cells. Without this call the second frame would copy
    // nothing and show the old picture.
    video.markWholeView();
    drawBattleScreenWith(*sight_);
    const uint16_t shaded = screenAt(sx(6 * 48 + 35), sy(6 * 24 + 5));
    // Each channel keeps half of its value (within the rounding of one step).
    for (int shift : {11, 5, 0}) {
        const int mask = shift == 5 ? 63 : 31, before = (bare >> shift) & mask, after = (shaded >> shift) & mask;
        EXPECT_NEAR(after, before / 2, 1) << shift;
    }
}

TEST_F(ScreenFrames, OnlySelectedAndHoveredUnitsShowTheirRingsAndBars) {
    tTypeInfo& t = types_[T_TANK];
    t.barClass = 0;
    t.barY = -4;
    t.overlaySprite = 9200;  // not in the bank: drawn as four corners
    t.overlayX = t.overlayY = -3;
    // Three tanks stand in a row: one selected, one hovered and one neither. The last is the
    // control for both bar and ring.
    const uint16_t chosen = place(T_TANK, 0, 6, 6), pointed = place(T_TANK, 1, 12, 6);
    place(T_TANK, 0, 9, 6);
    objectPool[chosen].flags |= OBJF_SELECTED;
    objectPool[chosen].hp = 50;
    objectPool[pointed].flags |= OBJF_HOVER;
    tInterf state{};
    state.hoverObject = pointed;
    interf = &state;
    // The cells under a health bar are marked through a hook. It is set here so that the changed
    // bar further down can reach the open screen, and cleared at the end because the next test has
    // another one.
    dirtyCellHooks.markHealthBarCells = [](uint16_t id) { videoControl->markHealthBarCells(id); };
    cVideoControl& video = open();
    drawBattleScreenWith(*sight_);
    // Bars 24 pixels wide, 4 pixels above the picture; half health fills 12 of them.
    const auto bar = [&](int cx, int dx) { return screenAt(sx(cx * 48 + dx), sy(6 * 24 - 3)); };
    EXPECT_EQ(bar(6, 1), 0x07E0);
    EXPECT_EQ(bar(6, 20), 0x2104);
    EXPECT_EQ(bar(12, 20), 0x07E0);
    EXPECT_NE(bar(9, 1), 0x07E0);
    EXPECT_NE(bar(9, 20), 0x2104);
    // The selected unit's ring corner lies outside its body.
    EXPECT_EQ(screenAt(sx(6 * 48 - 3), sy(6 * 24 - 3 + 17)), video.playerColours[0]);
    EXPECT_NE(screenAt(sx(9 * 48 - 3), sy(6 * 24 - 3 + 17)), video.playerColours[0]);
    // While a box is dragged nothing counts as hovered.
    state.boxDragging = 1;
    video.markWholeView();
    drawBattleScreenWith(*sight_);
    EXPECT_NE(bar(12, 20), 0x07E0);
    EXPECT_EQ(bar(6, 1), 0x07E0);
    // A bar that changed while selected is composed again.
    objectPool[chosen].hp = 100;
    // No cells are marked by hand here. The status flag alone has to bring the bar's cells into
    // the next frame.
    objectPool[chosen].flags |= OBJF_STATUS_DIRTY;
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(bar(6, 20), 0x07E0);
    interf = nullptr;
    dirtyCellHooks.markHealthBarCells = nullptr;
}

TEST_F(ScreenFrames, AnOrderMarkerShowsTheRingOfItsTargetAndTheClickedGround) {
    tTypeInfo& t = types_[T_TANK];
    t.overlaySprite = 9200;  // not in the bank: drawn as four corners
    // The ring box is 24 x 20 like the picture, so its last pixel is at (10 + 23, 2 + 19) = (33,
    // 21). That is outside the 24 x 20 body but still within the unit's 48 x 24 cell, so one cell
    // shows whether the ring is drawn.
    t.overlayX = 10, t.overlayY = 2;  // its bottom right corner beside the body, in the unit's cell
    const uint16_t target = place(T_TANK, 1, 6, 6);
    tInterf state{};
    interf = &state;
    cOrderEffects markers;
    orderEffects = &markers;
    graphicsLib = &lib_;
    const tScreenInterfaceHooks savedHooks = screenInterfaceHooks;
    // The markers are drawn through the hook for feedback texts. The whole hook table is saved and
    // put back, because it is global and later tests expect it as it was.
    screenInterfaceHooks.drawFeedbackTexts = drawOrderMarkers;
    cVideoControl& video = open();
    const uint16_t ring = video.playerColours[players->colour(1)];
    const auto corner = [&] { return screenAt(sx(6 * 48 + 10 + 23), sy(6 * 24 + 2 + 19)); };
    drawBattleScreenWith(*sight_);
    EXPECT_NE(corner(), ring) << "an unselected unit shows no ring";
    ASSERT_EQ(markers.addObject(target), 1);
    // The update takes the new marker into use before the frame. No cells are marked by the test,
    // so the marker itself has to get the target's cell composed again.
    markers.update(0);
    EXPECT_TRUE(markers.hasObject(target));
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(corner(), ring) << "the marker blinks its ring";
    // A ground point: the animation (here its stand-in frame) in the local colour.
    mouseState = tMouseState{};
    // The mouse is in viewport pixels: 10 * 48 less the scroll of 48, plus half a cell, is 456,
    // and 228 down. This is the middle of cell (10, 10), the same cell the marker is added for.
    mouseState.input.x = 10 * 48 - 48 + 24, mouseState.input.y = 10 * 24 - 24 + 12;
    ASSERT_EQ(markers.add(ORDEM_MOVE, MARKER_GROUND, 10, 10, 0, nullptr), 2);
    markers.update(0);
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(screenAt(sx(10 * 48 + 8), sy(10 * 24 + 4)), video.playerColours[players->colour(PLAYER_LOCAL)]);
    screenInterfaceHooks = savedHooks;
    graphicsLib = nullptr;
    orderEffects = nullptr;
    interf = nullptr;
}

// Two depots 4 cells apart, both in range of each other; the first produces.
TEST_F(ScreenFrames, ThePowerOverlayShowsLinksAndIconsAndAnIconReplacesTheSelectionRing) {
    tTypeInfo& t = types_[T_DEPOT];
    // A sight of 5 cells reaches the other depot 4 cells away, so the two can be linked.
    t.sight = 5;
    t.powerIcon = 9300;  // not in the bank: drawn as a box in the owner's colour
    t.overlaySprite = 9200;
    t.overlayX = t.overlayY = -3;
    const uint16_t a = place(T_DEPOT, 0, 4, 6), b = place(T_DEPOT, 0, 8, 6);
    objectPool[a].variant = objectPool[b].variant = kNoHero;
    objectPool[a].group = objectPool[b].group = 255;  // in no unit group
    const tPowerGridHooks savedHooks = powerGridHooks;
    // The disc and the circle test are replaced together and both describe a square. They have to
    // agree, since one lists the cells in range and the other judges a single point.
    powerGridHooks.sightDisc = squareSightDisc;
    powerGridHooks.inCircle = [](int32_t centreX, int32_t centreY, int32_t x, int32_t y, int32_t r) {
        return int(std::abs(x - centreX) <= r && std::abs(y - centreY) <= r);
    };
    powerGridHooks.markLinkDirty = markPowerLinkCells;
    // Both hooks mark the cells the overlay touches. The frames after showAll and hide rely on
    // them, as the test marks nothing itself before it looks for the line.
    dirtyCellHooks.markPowerOverlay = markPowerOverlay;
    cPowerGrid grid;
    ASSERT_TRUE(grid.init());
    grid.setMapSize(40, 40);
    powerGrid = &grid;
    // The first depot produces 10 and uses nothing, the second uses 5. Equal return values mean
    // that both have joined the same grid.
    ASSERT_EQ(grid.connect(a, 10, 0), grid.connect(b, 0, 5));
    objectPool[a].flags |= OBJF_SELECTED;
    objectPool[b].flags |= OBJF_SELECTED;
    tInterf state{};
    interf = &state;
    cVideoControl& video = open();
    // Looks at x 312, in the gap between the first depot, which ends at 281, and the second, which
    // starts at 384. Five rows around the middle of cell row 6 are tried, so the line may lie a
    // little off the centre.
    const auto lineShown = [&] {
        for (int y = 6 * 24 + 10; y <= 6 * 24 + 14; ++y)
            if (screenAt(sx(6 * 48 + 24), sy(y)) == video.playerColours[0]) return true;
        return false;
    };
    // The overlay layer's sprites of a frame with every cell marked.
    const auto overlays = [&] {
        video.markWholeView();
        video.buildDrawLists();
        std::vector<int32_t> sprites;
        for (int i = 0; i < video.lists.count(LAYER_GROUND_OVERLAYS); ++i)
            sprites.push_back(video.lists.item(LAYER_GROUND_OVERLAYS, i).sprite);
        video.endFrame();
        return sprites;
    };
    grid.showAll();
    drawBattleScreenWith(*sight_);
    EXPECT_TRUE(lineShown());
    // The producer shows its icon and no ring; the consumer its ring.
    EXPECT_EQ(overlays(), (std::vector<int32_t>{9300, 9200}));
    grid.hide();
    drawBattleScreenWith(*sight_);
    EXPECT_FALSE(lineShown());
    EXPECT_EQ(overlays(), (std::vector<int32_t>{9200, 9200}));
    interf = nullptr;
    powerGrid = nullptr;
    powerGridHooks = savedHooks;
    dirtyCellHooks.markPowerOverlay = nullptr;
}

class ScreenFramesOnScreen : public ScreenFrames {
protected:
    // With no background page, frames are drawn straight on the screen, so whatever is painted
    // outside the composed cells stays visible.
    bool wantsBackgroundPage() const override { return false; }
};

// A link to a building beyond the view's right edge runs under the side
// panel: frames that do not compose the panel's cells leave its pixels as
// they were, with no piece of the line on them.
TEST_F(ScreenFramesOnScreen, PowerLinksLeaveNoPixelsOnPanelCellsThatAreNotComposed) {
    types_[T_DEPOT].sight = 15;
    // The second depot is at column 18, beyond the 13 columns in view, so the line crosses the
    // right part of the screen. The sight of 15 covers the 14 cells between them.
    const uint16_t a = place(T_DEPOT, 0, 4, 6), b = place(T_DEPOT, 0, 18, 6);
    objectPool[a].variant = objectPool[b].variant = kNoHero;
    objectPool[a].group = objectPool[b].group = 255;
    const tPowerGridHooks savedHooks = powerGridHooks;
    powerGridHooks.sightDisc = squareSightDisc;
    powerGridHooks.inCircle = [](int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; };
    cPowerGrid grid;
    ASSERT_TRUE(grid.init());
    grid.setMapSize(40, 40);
    powerGrid = &grid;
    ASSERT_EQ(grid.connect(a, 10, 0), grid.connect(b, 0, 5));
    tInterf state{};
    interf = &state;
    cVideoControl& video = open();
    // The panel: screen column 9, every row, in cell 0's colour.
    constexpr int kPanelColumn = 9;
    // Panel cells are stored column by column. A top row of 0 turns the whole column into panel,
    // so no map cell is composed there.
    for (int r = 0; r < kScreenRows; ++r) video.panel.panelCells[kPanelColumn * kScreenRows + r] = 0;
    video.panelTopRow[kPanelColumn] = 0;
    // The line runs through the middle of cell row 6, screen y 132, and the panel column starts at
    // 8 + 9 * 48 = 440. The loop below checks the column's full width and 3 rows on either side of
    // the line.
    const int lineY = sy(6 * 24 + 12), panelX = 8 + kPanelColumn * 48;
    grid.showAll();
    video.markWholeView();
    drawBattleScreenWith(*sight_);
    ASSERT_EQ(screenAt(panelX + 24, lineY), 0x1234) << "a composed panel cell covers the line";
    ASSERT_EQ(screenAt(sx(6 * 48 + 24), lineY), video.playerColours[0]) << "the line is drawn on the map";
    // Frames that compose one map cell beside the line, then none.
    for (int frame = 0; frame < 2; ++frame) {
        // The first round composes only map cell (5, 6), which the line crosses, so the line has
        // to be drawn again there. The second composes nothing. In neither may the line reach the
        // panel column.
        if (frame == 0) video.cells.redrawMapCells(5, 6, 5, 6, false);
        drawBattleScreenWith(*sight_);
        for (int x = panelX; x < panelX + 48; ++x)
            for (int y = lineY - 3; y <= lineY + 3; ++y)
                ASSERT_EQ(screenAt(x, y), 0x1234) << "frame " << frame << " at (" << x << "," << y << ")";
    }
    interf = nullptr;
    powerGrid = nullptr;
    powerGridHooks = savedHooks;
}

TEST_F(ScreenFrames, TheMinimapDrawsTheRoutesOfTheSelectionAndTheEditedRoute) {
    const uint16_t tank = place(T_TANK, 0, 6, 6);
    objectPool[tank].homeRoute = 3;
    // The route table is global, so it is emptied before and after. Each route has just two
    // points, and the pixels tested lie near the middle between them, where only a drawn line can
    // give the colour.
    routeTable.clear();
    for (int x : {5, 30}) routeTable.addPoint(0, 3, x, 5);   // the selection's route: a row
    for (int y : {10, 30}) routeTable.addPoint(0, 7, 35, y);  // the edited route: a column
    tInterf state{};
    interf = &state;
    open();
    const cMinimap& m = *battleMinimap();
    // Accepts the colour within one pixel of the expected spot, since the cells are scaled to the
    // minimap and the line is rounded.
    const auto nearRoute = [&](int cx, int cy, uint16_t colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (screenAt(m.originX() + m.cellToPixelX(cx) + dx, m.originY() + m.cellToPixelY(cy) + dy) == colour) return true;
        return false;
    };
    drawBattleScreenWith(*sight_);
    EXPECT_FALSE(nearRoute(17, 5, 0xFFFF));
    state.selectionIds[0] = tank;
    state.selectionCount = 1;
    // The edited route is asked for through a hook. It is a second route in its own colour, yellow
    // 0xFFE0, beside the selection's white one.
    screenInterfaceHooks.editedRoute = [] { return 7; };
    drawBattleScreenWith(*sight_);
    EXPECT_TRUE(nearRoute(17, 5, 0xFFFF));
    EXPECT_TRUE(nearRoute(35, 20, 0xFFE0));
    screenInterfaceHooks.editedRoute = nullptr;
    routeTable.clear();
    interf = nullptr;
}

TEST_F(ScreenFrames, ThePanelFollowsItsSlideStateAndHotspotsAndTheCursorAreDrawnOverIt) {
    cVideoControl& video = open();
    // The panel is a single cell in the bottom row of the first column, and panelTopRow has to say
    // the same for the map to stop above it.
    video.panel.panelCells[0 * kScreenRows + 19] = 0;  // column 0, row 19
    video.panelTopRow[0] = 19;
    tHotspotSection section;
    // The section is built by hand with 175 entries so that hotspot 173 exists. The text and edit
    // tables need one entry for each hotspot, and -1 says that it has no edit field.
    section.hotspots.resize(175);
    section.textAt.assign(175, 0);
    section.editAt.assign(175, -1);
    section.pool.assign(1, 0);
    tHotspot& corner = section.hotspots[173];
    // Image 1 for the normal state is the interface cell of colour 0x4321, different from the
    // panel's 0x1234. One pixel therefore tells hotspot and panel apart.
    corner.cell[0] = 1;
    corner.x = 200, corner.y = 48, corner.w = 48, corner.h = 24;
    cHotspotLib hotspots;
    hotspots.loadSection(section);
    hotspotLib = &hotspots;
    tInterf state{};
    interf = &state;
    const auto frame = [&](int slide, int offset) {
        state.panelSlideState = slide;
        state.panelOffset = offset;
        // The states are set directly in the interface record, so the whole view is marked to make
        // each frame independent of the one before.
        video.markWholeView();
        drawBattleScreenWith(*sight_);
    };
    const int panelY = 19 * 24;
    frame(0, 0);
    EXPECT_EQ(screenAt(8 + 2, panelY + 2), 0x1234);
    EXPECT_EQ(screenAt(202, 50), 0x4321);  // hotspot 173 in its normal state
    frame(1, 0);                            // hidden: the corner hotspots only
    EXPECT_NE(screenAt(8 + 2, panelY + 2), 0x1234);
    EXPECT_EQ(screenAt(202, 50), 0x4321);
    frame(3, 10);  // sliding: every panel cell at the offset
    EXPECT_NE(screenAt(8 + 2, panelY + 2), 0x1234);
    EXPECT_EQ(screenAt(8 + 2, panelY + 12), 0x1234);
    hotspots.hotspot(173).disabled = 1;
    frame(4, 0);  // resting: no panel and no hotspot
    EXPECT_NE(screenAt(202, 50), 0x4321);

    cTimerLib timer;
    cInputLib input;
    ASSERT_EQ(input.init(&lib_, &timer, 0), 1);
    // The cursor is sprite 0 with its hot spot at (2, 2), so at (300, 200) its picture starts at
    // (298, 198). The pixel at (297, 197) is just outside.
    input.setCursorLook(0, 2, 2);
    input.setCursorPos(300, 200);
    inputLib = &input;
    frame(0, 0);
    EXPECT_EQ(screenAt(300, 200), 0x1111);  // sprite 0 less its hot spot, through its palette
    EXPECT_NE(screenAt(297, 197), 0x1111);
    inputLib = nullptr;
    hotspotLib = nullptr;
    interf = nullptr;
}

// The depot stands on cells (x, y) and (x + 1, y) and needs its edge cell
// (x, y + 1) on buildable ground.
TEST_F(ScreenFrames, ThePlacementTestMarksEachFootprintCellFreeOrBlocked) {
    tTypeInfo& t = types_[T_DEPOT];
    // A footprint value of 1 is a cell the building stands on, and 2 is an edge cell it needs
    // beside it. Edge cells get no marker of their own: mark(3, 5) stays PLACE_NONE.
    t.footprint[3][4] = t.footprint[4][4] = 1;
    t.footprint[3][5] = 2;
    cVideoControl& video = open();
    cPlacementOverlay& p = video.placement;
    // mark, refusal and outsideOrUnknown describe the last isSiteAllowed call, so they must be
    // read before the next site is tested.
    EXPECT_TRUE(p.isSiteAllowed(T_DEPOT, 10, 10, video));
    EXPECT_EQ(p.mark(3, 4), PLACE_FREE);
    EXPECT_EQ(p.mark(4, 4), PLACE_FREE);
    EXPECT_EQ(p.mark(3, 5), PLACE_NONE);
    EXPECT_EQ(p.refusal(), REFUSED_NOT);
    const uint16_t builder = place(T_TANK, 0, 11, 10);
    EXPECT_FALSE(p.isSiteAllowed(T_DEPOT, 10, 10, video));
    EXPECT_EQ(p.mark(4, 4), PLACE_BLOCKED);
    EXPECT_EQ(p.refusal(), REFUSED_TAKEN);
    objectPool[builder].flags |= OBJF_SELECTED;  // the selected builder does not block
    EXPECT_TRUE(p.isSiteAllowed(T_DEPOT, 10, 10, video));
    setSight(10, 10, 10, 10, kNever);
    EXPECT_FALSE(p.isSiteAllowed(T_DEPOT, 10, 10, video));
    EXPECT_TRUE(p.outsideOrUnknown());
    EXPECT_EQ(p.refusal(), REFUSED_UNSEEN) << "the unexplored cell is the reason, before its block";
    // The cell is made visible again so that the next refusal can come only from the terrain. The
    // builder is still selected and still does not block.
    setSight(10, 10, 10, 10, kSeen);
    grid_->setTerrain(10, 11, uint16_t(1 << TERRAIN_CLASS_SHIFT));  // the only edge cell is unbuildable
    EXPECT_FALSE(p.isSiteAllowed(T_DEPOT, 10, 10, video));
    // The cells the building stands on are free in themselves, but without access they are all
    // marked as blocked.
    EXPECT_EQ(p.mark(3, 4), PLACE_BLOCKED);
    EXPECT_EQ(p.refusal(), REFUSED_NO_ACCESS);
    // A mine needs one free cell of four; one unexplored cell forbids it.
    EXPECT_TRUE(p.isSiteAllowed(79, 20, 20, video));
    // The mine covers (20, 20) to (21, 21). One free cell would be enough, but the unexplored one
    // rules the site out whatever the other three are like.
    setSight(21, 21, 21, 21, kNever);
    EXPECT_FALSE(p.isSiteAllowed(79, 20, 20, video));
    EXPECT_EQ(p.refusal(), REFUSED_UNSEEN);
    // A site-bound building off every remembered site is all blocked.
    types_[16].footprint[3][4] = 1;
    EXPECT_FALSE(p.isSiteAllowed(16, 14, 14, video));
    EXPECT_EQ(p.mark(3, 4), PLACE_BLOCKED);
    EXPECT_TRUE(p.outsideOrUnknown());
    EXPECT_EQ(p.refusal(), REFUSED_NO_SITE);
}

TEST_F(ScreenFrames, ThePlacedBuildingFollowsTheCursorWithItsCellMarkers) {
    tTypeInfo& t = types_[T_DEPOT];
    t.footprint[3][4] = t.footprint[4][4] = 1;
    t.footprint[3][5] = 2;
    tInterf state{};
    // The cursor is in viewport pixels: (4 * 48 + 10) / 48 is column 4 and the scroll adds 1,
    // which gives map column 5. The row is found in the same way, 5 + 1 = 6.
    state.placementActive = 1;
    state.buildType = T_DEPOT;
    state.placementCursorX = 4 * 48 + 10;  // over map cell (5, 6)
    state.placementCursorY = 5 * 24 + 10;
    interf = &state;
    // The frame asks for the overlay's cells through this hook, and updatePlacement follows the
    // cursor. It is what makes the later frames without markWholeView compose both the old place
    // and the new one.
    dirtyCellHooks.markPlacementOverlay = [] { videoControl->updatePlacement(); };
    cVideoControl& video = open();
    drawBattleScreenWith(*sight_);
    // The building at the cursor cell, the free cells outlined in green.
    EXPECT_EQ(screenAt(sx(5 * 48 + 20), sy(6 * 24 + 30)), video.playerColours[0]);
    EXPECT_EQ(screenAt(sx(6 * 48 + 1), sy(6 * 24 + 1)), 0x07E0);
    // The enemy stands on the second footprint cell, (6, 6), so that cell's outline turns from
    // green to red and the site is no longer allowed.
    place(T_TANK, 1, 6, 6);
    video.markWholeView();
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(screenAt(sx(6 * 48 + 1), sy(6 * 24 + 1)), 0xF800);
    EXPECT_FALSE(video.placement.allowed());
    // Moving the cursor away composes the old place again without the building.
    state.placementCursorX = 10 * 48;  // over map cell (11, 6)
    drawBattleScreenWith(*sight_);
    EXPECT_NE(screenAt(sx(6 * 48 + 1), sy(6 * 24 + 1)), 0xF800);
    EXPECT_NE(screenAt(sx(5 * 48 + 20), sy(6 * 24 + 30)), video.playerColours[0]);
    // Placing ends: the footprint's last place is composed without it.
    EXPECT_EQ(screenAt(sx(11 * 48 + 1), sy(6 * 24 + 1)), 0x07E0);
    state.placementActive = 0;
    drawBattleScreenWith(*sight_);
    EXPECT_NE(screenAt(sx(11 * 48 + 1), sy(6 * 24 + 1)), 0x07E0);
    dirtyCellHooks.markPlacementOverlay = nullptr;
    interf = nullptr;
}

TEST_F(ScreenFrames, TheWorldsPingsAndBlinksReachTheOpenMinimapOnly) {
    const uint16_t tank = place(T_TANK, 0, 6, 6);
    // The world may ping at any time, so the call has to be harmless without a screen. The ping
    // made after open takes slot 0.
    pingMinimap(10, 10, false, 0);  // closed: nothing happens
    open();
    cMinimap& m = *battleMinimap();
    pingMinimap(10, 10, false, 0);
    EXPECT_EQ(m.pingAt(0).state, 1);
    int x = 0, y = 0;
    ASSERT_TRUE(m.lastEvent(x, y));
    EXPECT_EQ(x, 10);
    blinkOnMinimap(tank);
    EXPECT_EQ(m.dotColour(tank), 0xF800);  // the first step shows red
}

TEST_F(ScreenFrames, ABuildingsFootprintCellsAreDrawnInItsOwnersColours) {
    tTypeInfo& t = types_[T_DEPOT];
    // With no parts to draw, whatever appears comes from the footprint cells. One shade level
    // makes the palette block equal to the colour, so the owner with colour 1 gets 0x2222.
    t.partCount = 0;
    t.shadeLevels = 1;  // one palette block per colour
    t.cellPieces[7] = {0, 0};
    t.footprint[3][4] = t.footprint[4][4] = 1;
    uint8_t frames[kTypeFrameRowSize];
    // The value 255 means no picture for that cell. Only the two cells of the footprint name frame
    // 0, so the neighbours to the left and below must stay bare. The table is stored by columns of
    // kFootprintRows entries.
    std::memset(frames, 255, sizeof frames);
    frames[3 * kFootprintRows + 4] = frames[4 * kFootprintRows + 4] = 0;
    const uint8_t* savedFrames = typeFrameTable;
    const int32_t savedCount = typeFrameCount;
    typeFrameTable = frames, typeFrameCount = 1;
    const uint16_t depot = place(T_DEPOT, 1, 6, 6);
    objectPool[depot].set<uint8_t>(OFS_DAMAGE_FRAME, 7);
    open();
    drawBattleScreenWith(*sight_);
    // The global points at an array on this function's stack, so it is put back as soon as the
    // frame has been drawn.
    typeFrameTable = savedFrames, typeFrameCount = savedCount;
    EXPECT_EQ(screenAt(sx(6 * 48 + 2), sy(6 * 24 + 2)), 0x2222);  // sprite 0 through block 1
    EXPECT_EQ(screenAt(sx(7 * 48 + 2), sy(6 * 24 + 2)), 0x2222);
    EXPECT_NE(screenAt(sx(5 * 48 + 2), sy(6 * 24 + 2)), 0x2222);
    EXPECT_NE(screenAt(sx(6 * 48 + 2), sy(7 * 24 + 2)), 0x2222);
}

TEST_F(ScreenFrames, EffectsBoundToAUnitAreDrawnWithIt) {
    tTypeInfo& spark = types_[T_SPARK];  // never drawn from the effect list
    spark.partCount = 1;
    spark.colourMode = 1;
    spark.picWidth = spark.picHeight = 16;
    spark.parts[0] = {0, 0, 0, 16, 16, 0, uint16_t(PARTF_VISIBLE)};
    const uint16_t tank = place(T_TANK, 0, 6, 6), enemy = place(T_TANK, 1, 10, 6);
    // Makes an effect beside a unit and returns its id. It is entered neither in the grid nor
    // drawn from the effect list, so it can appear only when the unit's own fields lead to it.
    const auto bind = [&](uint16_t to, int dx) {
        const uint16_t fx = lists_->allocFx();
        tObject& e = objectPool[fx];
        e.setType(T_SPARK);
        e.xPix = e.xPixOld = int16_t(objectPool[to].xPix + dx);
        e.yPix = e.yPixOld = objectPool[to].yPix;
        e.parts[0].pose = 1u << 13;
        e.parts[0].anim = e.parts[0].anim2 = 15;
        return fx;
    };
    objectPool[tank].fxAttached = bind(tank, 30);
    // Index 2 shows that an impact effect is found although the entries before it are empty.
    objectPool[enemy].impactFx[2] = bind(enemy, 30);
    open();
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(screenAt(sx(6 * 48 + 35), sy(6 * 24 + 5)), 0x1111);
    EXPECT_EQ(screenAt(sx(10 * 48 + 35), sy(6 * 24 + 5)), 0x1111);
}

TEST_F(ScreenFrames, TheSelectionBoxIsDrawnAndItsOldEdgesAreErased) {
    tInterf state{};
    interf = &state;
    cVideoControl& video = open();
    drawBattleScreenWith(*sight_);
    state.boxArmed = 1;
    // The anchor is kept in map pixels, so it stays with the ground when the view scrolls. Less
    // the scroll of (48, 24) it is viewport (100, 50), while the cursor is in viewport pixels
    // already.
    state.boxAnchorX = 100 + 48, state.boxAnchorY = 50 + 24;  // map pixels
    state.boxCursorX = 300, state.boxCursorY = 200;           // viewport pixels
    drawBattleScreenWith(*sight_);
    const uint16_t colour = video.playerColours[0];
    // The left and right edges are read at a height between top and bottom, and the top edge
    // midway across. The pixel in the middle must be unchanged, as the box is only an outline.
    EXPECT_EQ(screenAt(8 + 100, 120), colour);
    EXPECT_EQ(screenAt(8 + 300, 120), colour);
    EXPECT_EQ(screenAt(8 + 200, 50), colour);
    EXPECT_NE(screenAt(8 + 200, 120), colour);
    // Moving the corner must restore the map where the right edge was. The test marks no cells, so
    // the box has to remember its last place.
    state.boxCursorX = 250;
    drawBattleScreenWith(*sight_);
    EXPECT_NE(screenAt(8 + 300, 120), colour);
    EXPECT_EQ(screenAt(8 + 250, 120), colour);
    state.boxArmed = 0;
    drawBattleScreenWith(*sight_);
    EXPECT_NE(screenAt(8 + 100, 120), colour);
    interf = nullptr;
}

TEST_F(ScreenFrames, AScreenshotComposesTheWholeViewAndIsTakenOnce) {
    tInterf state{};
    interf = &state;
    lib_.setScreenshotFolder(dir_.file("shots"));
    cVideoControl& video = open();
    drawBattleScreenWith(*sight_);
    drawBattleScreenWith(*sight_);
    // The second frame copies nothing. The full count in the next one is therefore due to the
    // screenshot alone.
    ASSERT_EQ(video.lastCopied, 0);
    state.screenshotRequested = 1;
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(video.lastCopied, 13 * 20);
    EXPECT_EQ(video.lastScreenshot, 1);
    EXPECT_EQ(state.screenshotRequested, 0);
    EXPECT_TRUE(plat::fileExists(plat::joinPath(dir_.file("shots"), "SHOT0000.BMP")));
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(video.lastCopied, 0);
    interf = nullptr;
}

namespace {
// The sound players below are lambdas that capture nothing, so they write to lists at namespace
// scope. Each case empties both lists before it starts.
std::vector<int> messageSounds, interfaceSounds;
}  // namespace

// A screenshot taken is heard (battle constant 235); one that fails shows
// text 350 with the refusal sound (232), and a full film recorder text 435
// in silence, both displaceable.
TEST_F(ScreenFrames, AScreenshotIsHeardAndAFailedOneOrAFullFilmShowsItsMessageLine) {
    // The tables are just long enough for the highest entries used: text 435 and a constant above
    // 235. Each sound constant gets its own value, 12 and 15, so the lists show which of the two
    // was played.
    std::vector<std::string> texts(436, "");
    texts[350] = "No screenshot";
    texts[435] = "Film full";
    std::vector<int32_t> values(275, 0);
    values[232] = 12;
    values[235] = 15;
    DataFileWriter data;
    data.addSection("[STRING]", buildStringSection(texts));
    data.addSection("[CONST]", buildConstSection(values));
    ASSERT_TRUE(data.write(dir_.file("texts.dat")));
    cStringTable table;
    cConstTable layout;
    ASSERT_EQ(table.load(dir_.file("texts.dat"), "[STRING]"), 1);
    ASSERT_EQ(layout.load(dir_.file("texts.dat"), "[CONST]"), 1);
    cStringTable* savedStrings = strings;
    cConstTable* savedConstants = constants;
    strings = &table;
    constants = &layout;
    cMessageLines lines;
    lines.setSoundPlayer([](uint16_t sound) { messageSounds.push_back(sound); });
    messageLines = &lines;
    setInterfaceSoundPlayer([](uint16_t sound) { interfaceSounds.push_back(sound); });
    tInterf state{};
    interf = &state;
    tBatInfo info{};
    tBatInfo* savedInfo = batInfo;
    batInfo = &info;
    cVideoControl& video = open();
    struct Case {
        const char* what;
        std::string folder;
        bool film;
        const char* line;
        std::vector<int> message, interface;
    };
    const Case cases[] = {
        {"saved", dir_.file("shots"), false, nullptr, {}, {15}},
        {"the folder cannot be made", dir_.file("texts.dat") + "/shots", false, "No screenshot", {12}, {}},
        {"the film recorder is full", "", true, "Film full", {}, {}},
    };
    int32_t now = 0;
    for (const Case& c : cases) {
        messageSounds.clear();
        interfaceSounds.clear();
        // Each case starts with no lines shown. The assignment also replaces the sound player, so
        // it is set again, while messageLines still points at the same object.
        lines = cMessageLines();
        lines.setSoundPlayer([](uint16_t sound) { messageSounds.push_back(sound); });
        if (c.film) {
            state.filmCaptureOn = 1;
            ++info.stepCount;
        } else {
            lib_.setScreenshotFolder(c.folder);
            state.screenshotRequested = 1;
        }
        drawBattleScreenWith(*sight_);
        // The clock moves on by 4 each time, giving 4, 8 and 12, so it never runs backwards
        // between cases.
        lines.update(now += 4);
        EXPECT_EQ(interfaceSounds, c.interface) << c.what;
        if (!c.line) {
            EXPECT_EQ(lines.count(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(lines.count(), 1) << c.what;
        EXPECT_STREQ(lines.slotText(0), c.line) << c.what;
        EXPECT_EQ(messageSounds, c.message) << c.what;
    }
    EXPECT_EQ(state.filmCaptureOn, 0) << "a full recorder stops the filming";
    EXPECT_EQ(video.lastScreenshot, 0);
    setInterfaceSoundPlayer(nullptr);
    messageLines = nullptr;
    interf = nullptr;
    batInfo = savedInfo;
    strings = savedStrings;
    constants = savedConstants;
}

TEST_F(ScreenFrames, AStillFrameCopiesNothingAndAMovedUnitRedrawsOnlyWhereItWasAndIs) {
    const uint16_t tank = place(T_TANK, 0, 6, 6);
    place(T_SPRITED, 1, 9, 6);
    cVideoControl& video = open();
    drawBattleScreenWith(*sight_);
    const uint64_t first = screenHash();
    // The sprite drawn through palette 0 of its block, at level 0.
    EXPECT_EQ(screenAt(sx(9 * 48 + 5), sy(6 * 24 + 5)), 0x1111);
    // Nothing has changed, so no cell is copied. The equal hash shows that the still frame really
    // left the screen alone.
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(video.lastCopied, 0);
    EXPECT_EQ(screenHash(), first);
    // Move the tank one cell right: its old and new cells are composed again.
    objectPool[tank].xPix = int16_t(objectPool[tank].xPix + 48);
    objectPool[tank].flags |= OBJF_REDRAW;
    drawBattleScreenWith(*sight_);
    EXPECT_GT(video.lastCopied, 0);
    EXPECT_LE(video.lastCopied, 6);
    EXPECT_EQ(screenAt(sx(7 * 48 + 5), sy(6 * 24 + 5)), video.playerColours[0]);
    EXPECT_NE(screenAt(sx(6 * 48 + 5), sy(6 * 24 + 5)), video.playerColours[0]);
}

// Whatever a moving object draws outside its picture box (its shadow below
// it, parts lowered by altitude) must be composed again where it was, or the
// screen keeps a trail of it.
TEST_F(ScreenFrames, MovingUnitsLeaveTheScreenAsAFullRedrawWouldDrawIt) {
    types_[T_TANK].hasBase = 1;
    types_[T_TANK].baseSprite = 9100;
    types_[T_TANK].baseY = 20 - 8;  // the shadow reaches 12 pixels below the box
    types_[T_PLANE].parts[0].y = 30;  // a part drawn below the picture box
    const uint16_t tank = place(T_TANK, 0, 6, 6);
    const uint16_t plane = place(T_PLANE, 1, 10, 8, true);
    // The tank's box ends on the last row of a screen cell, its shadow strip
    // starts on the next.
    objectPool[tank].yPix = objectPool[tank].yPixOld = 148;
    objectPool[plane].altitude = -6;
    open();
    drawBattleScreenWith(*sight_);
    // Twelve small steps move the tank 96 pixels to the right and the plane 60 up, so both cross
    // cell borders at varying positions. Anything left behind in one step would stay and show up
    // in the hash.
    for (int step = 0; step < 12; ++step) {
        objectPool[tank].xPix = int16_t(objectPool[tank].xPix + 8);
        objectPool[plane].yPix = int16_t(objectPool[plane].yPix - 5);
        objectPool[tank].flags |= OBJF_REDRAW;
        objectPool[plane].flags |= OBJF_REDRAW;
        drawBattleScreenWith(*sight_);
    }
    const uint64_t moved = screenHash(500);
    // The same scene is composed again from scratch and must match what the partial redraws added
    // up to.
    battleScreen()->markWholeView();
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(screenHash(500), moved);
}

TEST_F(ScreenFrames, FogHidesEnemiesAndDarkensTheTerrain) {
    setSight(1, 1, 38, 38, kSeenBefore);
    setSight(1, 1, 5, 5, kSeen);
    place(T_TANK, 1, 10, 10);
    place(T_TANK, 0, 10, 12);
    cVideoControl& video = open();
    drawBattleScreenWith(*sight_);
    EXPECT_NE(screenAt(sx(10 * 48 + 5), sy(10 * 24 + 5)), video.playerColours[1]);
    // Our own unit in the fog is drawn, darkened with its cell.
    EXPECT_EQ(screenAt(sx(10 * 48 + 5), sy(12 * 24 + 5)), (video.playerColours[0] >> 1) & 0x7BEF);
    // A fogged cell's terrain is the tile through its half-bright palette.
    const int c = 8, r = 15;
    const uint16_t word = grid_->terrain(1 + c, 1 + r);
    cTerrainArt art;
    const auto section = buildTerrainSection(makeDemoTileset(1));
    ASSERT_EQ(art.adopt(section.data(), section.size(), lib_.format()), 1);
    const tTerrainTile& tile = art.tile(word & TERRAIN_TILE_MASK);
    // A tile has 48 x 24 palette indexes, and the darker colours start at entry 256. The pixel at
    // column 3 and row 2 is index 2 * 48 + 3 = 99, read from the screen at the same offset within
    // the cell.
    EXPECT_EQ(screenAt(8 + c * 48 + 3, r * 24 + 2), tile.palette[256 + tile.pixels[2 * 48 + 3]]);
    // Fully unexplored cells are black.
    setSight(11, 15, 13, 20, kNever);
    drawBattleScreenWith(*sight_);
    // Cell (12, 18) has unexplored cells on all sides, so it is black to its corners. The frame
    // finds the new sight by itself, as the test marks no cells.
    EXPECT_EQ(screenAt(sx(12 * 48 + 20), sy(18 * 24 + 10)), 0);
}

TEST_F(ScreenFrames, BothCopyRoadsGiveTheSameScreen) {
    place(T_DEPOT, 1, 4, 4);
    place(T_SPRITED, 0, 9, 6);
    setSight(8, 1, 13, 20, kSeenBefore);
    open();
    drawBattleScreenWith(*sight_);
    // Left of the minimap, which is drawn on the locked screen only.
    const uint64_t locked = screenHash(500);
    // The screen is overwritten first, so a pixel that the second way of copying misses keeps
    // 0x1234 and changes the hash. The view is then marked, because otherwise the still scene
    // would copy nothing.
    fillSurface(lib_.screen(), 0x1234, nullptr);
    lib_.screen().setLockable(false);
    battleScreen()->markWholeView();
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(battleScreen()->lastCopied, 13 * 20);
    EXPECT_EQ(screenHash(500), locked);
}

TEST(InterfaceCells, TheDemoSectionsRoundTripAndBadRangesAreRefused) {
    const std::vector<uint8_t> good = demoInterfaceCells(2);
    ASSERT_EQ(good.size(), kInterfaceCellsSize);
    auto cells = std::make_unique<tInterfaceCells>();
    ASSERT_TRUE(decodeInterfaceCells(good.data(), good.size(), *cells));
    EXPECT_EQ(encodeInterfaceCells(*cells), good);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"panel rows past the grid", 0, 33},
        {"a cell below -1", 4 + 10, -2},
        {"a last row past the grid", 5422 + 3, 32},
        {"box columns past the screen", 11587 + 4, 22},
        {"a box top range past the screen", 11599, 2000},
        {"a box top start beyond 16 bits", 11595, 0x10000},
        {"a map top below the screen", 7491 + 4 * 5, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        // The patch must have the width of the field it hits: single bytes from 5380 to 5442, 16
        // bit cells from 4 to 5379 and 32 bit values elsewhere. Offset 14, for example, is the
        // sixth 16 bit cell.
        if (c.at >= 5380 && c.at < 5443) bad[c.at] = uint8_t(c.value);
        else if (c.at >= 4 && c.at < 5380) storeLe<int16_t>(bad.data() + c.at, int16_t(c.value));
        else storeLe<int32_t>(bad.data() + c.at, c.value);
        // The marker value 5 shows that a refused section leaves the target alone. If fields were
        // written before the check failed, it would be lost.
        cells->panelRows = 5;
        EXPECT_FALSE(decodeInterfaceCells(bad.data(), bad.size(), *cells));
        EXPECT_EQ(cells->panelRows, 5);
    }
    EXPECT_FALSE(decodeInterfaceCells(good.data(), good.size() - 1, *cells));
}

TEST_F(ScreenWorld, AColumnWhoseFirstRowLiesBelowItsLastShowsNoMap) {
    auto cells = std::make_unique<tInterfaceCells>();
    const std::vector<uint8_t> bytes = demoInterfaceCells(0);
    ASSERT_TRUE(decodeInterfaceCells(bytes.data(), bytes.size(), *cells));
    // The first row, 10, is after the last, 9, so the column has no map rows. Its panel top then
    // becomes kScreenRows, just below the screen, while column 5 gets the row of its topmost panel
    // cell.
    cells->rowFirstShown[4] = 10;
    cells->rowLast[4] = 9;
    cells->panelCells[5 * kScreenRows + 17] = 3;  // a panel from row 17 of column 5
    cVideoControl video;
    video.setup(0);
    video.adoptInterfaceCells(*cells);
    EXPECT_EQ(video.panelTopRow[5], 17);
    EXPECT_EQ(video.panelTopRow[4], kScreenRows);
    // The page is filled with a value the drawing would not leave, so an untouched column can be
    // told from one drawn black. A line is 640 pixels of 2 bytes, hence the pitch of 1280.
    std::vector<uint8_t> page(size_t(640) * 480 * 2, 0xAB);
    video.drawTerrain(page.data(), 1280);
    // Column 4 (x 200..247) is untouched; column 3 is drawn (black: no tileset).
    EXPECT_EQ(page[size_t(100) * 1280 + 210 * 2], 0xAB);
    EXPECT_EQ(page[size_t(100) * 1280 + 160 * 2], 0);
}

TEST_F(ScreenFrames, AMapNamingAMissingTileOrTerrainSetIsRefused) {
    std::string error;
    EXPECT_FALSE(openBattleScreenFrom({path_, 2, &lib_}, error));
    EXPECT_NE(error.find("terrain set 2"), std::string::npos);
    // Tile numbers start at 0, so DEMO_TILE_COUNT is the first that does not exist. The message
    // has to name the cell, and no screen may remain open after the refusal.
    grid_->setTerrain(7, 9, DEMO_TILE_COUNT);
    EXPECT_FALSE(openBattleScreenFrom({path_, 1, &lib_}, error));
    EXPECT_NE(error.find("7, 9"), std::string::npos) << error;
    EXPECT_EQ(battleScreen(), nullptr);
    // The tile is made valid again so that the last failure can be due only to the missing
    // tileset.
    grid_->setTerrain(7, 9, 0);
    EXPECT_FALSE(openBattleScreenFrom({path_, 0, &lib_}, error));  // the file has no urban tileset
    EXPECT_NE(error.find("[TERRAIN_URBAN]"), std::string::npos) << error;
}

}  // namespace

namespace {

// The minimap moves from the view's corner to its place on the panel, keeps
// the map's proportions there and draws there.
TEST_F(ScreenFrames, TheMinimapTakesItsPanelPlace) {
    open();
    const int cornerX = battleMinimap()->originX();
    // The map is square, so it fills the 96 x 96 place exactly and the origin needs no centring.
    // The reference is fetched again after the move.
    placeMinimap(500, 380, 96, 96);
    const cMinimap& m = *battleMinimap();
    EXPECT_NE(m.originX(), cornerX);
    EXPECT_EQ(m.originX(), 500);
    EXPECT_EQ(m.originY(), 380);
    EXPECT_EQ(m.width(), 96);
    EXPECT_EQ(m.height(), 96);
    placeMinimap(0, 0, 0, 0);  // an empty place: left where it was
    EXPECT_EQ(battleMinimap()->originX(), 500);
}

}  // namespace

namespace {

// The redraw-cells page: composed cells framed red by the panel pass, then
// on the screen the cells left alone this frame framed grey, so a still
// screen shows every cell grey.
TEST_F(ScreenFrames, TheRedrawPageFramesComposedCellsRedAndTheOthersGrey) {
    tInterf state{};
    state.debugOverlayMode = DEBUG_REDRAW_CELLS;
    interf = &state;
    const tScreenInterfaceHooks saved = screenInterfaceHooks;
    screenInterfaceHooks.drawDebugOverlay = drawDebugOverlay;
    cGraphicsLib* savedLib = graphicsLib;
    graphicsLib = &lib_;
    cVideoControl& video = open();
    ASSERT_EQ(videoControl, &video);
    drawBattleScreenWith(*sight_);
    // Cells are 48 x 24 pixels and start at viewX, so this is the corner of cell (3, 4), where its
    // frame is sure to have a pixel.
    const int cornerX = video.viewX + 3 * 48, cornerY = 4 * 24;  // the top left pixel of cell (3, 4)
    EXPECT_EQ(screenAt(cornerX, cornerY), 0xF800) << "the first frame composes every cell";
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(video.lastCopied, 0);
    EXPECT_EQ(screenAt(cornerX, cornerY), 0x4208) << "nothing composed: every cell grey";
    EXPECT_EQ(screenAt(video.viewX + 12 * 48 + 47, 19 * 24 + 23), 0x4208) << "the last cell's far corner";
    state.debugOverlayMode = DEBUG_FOG_CLASSES;
    video.markWholeView();
    // The first of these frames composes the marked view and the second copies nothing. The colour
    // is read after both, so it is what stays on a still screen.
    drawBattleScreenWith(*sight_);
    drawBattleScreenWith(*sight_);
    EXPECT_EQ(screenAt(cornerX, cornerY), 0xC618) << "a cell in sight: light grey";
    screenInterfaceHooks = saved;
    graphicsLib = savedLib;
    interf = nullptr;
}

}  // namespace
