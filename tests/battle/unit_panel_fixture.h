// A headless battle for the unit panel's refresh and line tests: players 0
// (local), 1 (ally) and 2 (enemy), a type table, the interface block, the
// battle's hotspots with room for texts, texts "t<n>" and a research tree.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/input/selection.h"
#include "battle/panels/unit_panel.h"
#include "battle_world.h"
#include "data_file_writer.h"
#include "engine/hotspot_lib.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "widget_section_writer.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/map/map_size.h"

// While a test runs, the battle's global pointers lead to this object's own members, and TearDown
// puts the earlier values back. A test prepares its case with object(), select() and
// setResearch(), then reads the outcome through selected(), hotText() and enabledLines().
class UnitPanelFixture : public testing::Test {
public:
    static constexpr int kHotspots = 512;
    static constexpr int kResearches = 140;
    static constexpr int kLocal = 0, kAlly = 1, kEnemy = 2;

    void SetUp() override {
        ensureHeap();
        // The braces fill saved_ by position, so this list must keep the order of the struct's
        // fields. It comes before the first ASSERT because gtest runs TearDown even after a fatal
        // failure in SetUp, and TearDown would otherwise restore nulls.
        saved_ = {constants, strings, hotspotLib, researchTree, interf, unitPanel, typeInfoTable, upkeepHooks};
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        for (int t = 0; t < kTypeCount; ++t) {
            std::snprintf(types_[t].name, sizeof types_[t].name, "type%d", t);
            // Types 12 to 24 and 36 to 48 are buildings, the remaining ones below 64 are units,
            // and from 64 on they are neither. Type 11 is thus a unit, 12 a building and 25 a unit
            // again.
            types_[t].kind = t >= 12 && t <= 24 ? TYPEKIND_BUILDING : t >= 36 && t <= 48 ? TYPEKIND_BUILDING
                             : t < 64                                 ? TYPEKIND_UNIT
                                                                      : TYPEKIND_OTHER;
            // The maximum differs for each type and is at least 100, so the 50 hit points that
            // object() gives are below full for any type.
            types_[t].maxHp = uint16_t(100 + t);
            types_[t].ground = 1;
        }
        typeInfoTable = types_.get();
        battleMapSize.set(64, 64);
        ASSERT_EQ(world.table.allocate(3), 1);
        ASSERT_EQ(world.table.setLocal(kLocal, 0), 1);
        // Players 0 and 1 are allied both ways and each player is its own ally; a pair that
        // includes player 2 and another player is hostile, such as (1, 2) and (2, 1).
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                world.table.setStance(a == b || (a < 2 && b < 2) ? STATUS_ALLY : STATUS_ENEMY, a, b);

        std::vector<std::string> texts(600);
        // Each text spells its own index, so a string found in a hotspot tells which entry was
        // read.
        for (int i = 0; i < 600; ++i) texts[size_t(i)] = "t" + std::to_string(i);
        std::vector<HotspotSpec> specs(kHotspots);
        for (HotspotSpec& s : specs) s.textCapacity = 600, s.w = s.h = 10, s.disabled = 1;
        const std::vector<uint8_t> hot = buildHotspotSection(specs, {});
        DataFileWriter data;
        data.addSection("[STRING]", buildStringSection(texts));
        data.addSection("[CONST]", buildConstSection(std::vector<int32_t>(400, 0)));
        data.addSection("[RESEARCH]", researchSection());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection(std::vector<std::vector<int32_t>>(500)));
        const std::string path = dir_.file("panel.dat");
        ASSERT_TRUE(data.write(path));
        ASSERT_EQ(texts_.load(path, "[STRING]"), 1);
        ASSERT_EQ(table_.load(path, "[CONST]"), 1);
        ASSERT_EQ(tree_.load(path), 1);
        tree_.resetForBattle(1, 3, nullptr);
        tHotspotSection section;
        std::string why;
        ASSERT_TRUE(parseHotspotSection(hot.data(), hot.size(), section, why)) << why;
        hotspots_.loadSection(std::move(section));

        std::memset(view_.get(), 0, sizeof(tInterf));
        // Set after the memset, which would leave the mode at 0.
        view_->orderMode = 0xFFFF;
        interf = view_.get();
        strings = &texts_, constants = &table_, hotspotLib = &hotspots_, researchTree = &tree_;
        // The lambda captures nothing and looks at the global on each call, so it follows later
        // changes of strings and answers "" while that pointer is null.
        upkeepHooks.gameString = [](int32_t n) { return strings ? (*strings)[n] : ""; };
        mouseState.input.shift = 0;
        unitPanel = &panel;
    }
    void TearDown() override {
        // The selection is cleared while interf still points at view_, before the saved interface
        // comes back.
        clearSelection();
        mouseState.input.shift = 0;
        constants = saved_.constants, strings = saved_.strings, hotspotLib = saved_.hotspots;
        researchTree = saved_.tree, interf = saved_.view, unitPanel = saved_.panel;
        typeInfoTable = saved_.types, upkeepHooks = saved_.hooks;
        // Released last, when researchTree no longer points at it.
        tree_.release();
    }

    // Every research open (allowed, not completed) for every player.
    static std::vector<uint8_t> researchSection() {
        ResearchSectionWriter w;
        for (int r = 0; r < kResearches; ++r) {
            tResearchDef d;
            d.name = "research" + std::to_string(r);
            d.listText = d.name;
            d.price = 100;
            d.duration = 100;
            // Research 0 starts without the allowed flag; 1 to 139 start with it.
            d.defaultState = r == 0 ? 0 : RSF_ALLOWED;
            w.add(d);
        }
        return w.build();
    }

    // Takes a fresh slot of the world's object pool and returns its id. Owner and tech owner are
    // the same player, and every object stands on cell (5, 5), so a test that needs distinct
    // places must move them itself.
    uint16_t object(int player, uint16_t type, uint8_t hero = kNoHero) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        o.setType(type);
        o.player = uint8_t(player);
        o.techOwner = uint8_t(player);
        o.variant = hero;
        o.hp = 50;
        o.xCel = o.xNext = o.yCel = o.yNext = 5;
        return id;
    }
    void select(const std::vector<uint16_t>& ids) {
        clearSelection();
        setSelection(ids.data(), int32_t(ids.size()), false);
    }
    // A single selection is kept in a field of its own, so the id array and its count are read
    // only for the other kinds.
    std::vector<uint16_t> selected() const {
        if (view_->selectionKind == SELKIND_SINGLE) return {view_->selectionSingle};
        return std::vector<uint16_t>(view_->selectionIds, view_->selectionIds + view_->selectionCount);
    }
    enum eResearch { FORBIDDEN, OPEN, DONE };
    // DONE takes the ALLOW branch first and is then completed, so a completed research has also
    // been allowed for that player.
    void setResearch(int32_t r, int player, eResearch state) {
        tree_.setResearchState(r, state == FORBIDDEN ? RSTATE_FORBID : RSTATE_ALLOW, player);
        if (state == DONE) tree_.completeResearch(r, player);
    }
    tHotspot& hot(int n) { return hotspots_.hotspot(n); }
    // A hotspot without text reads as "", because a std::string must not be built from a null
    // pointer.
    std::string hotText(int n) { return hotspots_.hotspot(n).text ? hotspots_.hotspot(n).text : ""; }
    // Which of the six line hotspots are enabled, as a string of 0 and 1.
    std::string enabledLines() {
        std::string s;
        // With only the first two lines enabled and six lines in the panel, the result is
        // "110000".
        for (int n = kHotLineFirst; n < kHotLineFirst + kPanelLines; ++n) s += hot(n).disabled ? '0' : '1';
        return s;
    }

    BattleWorld world;
    cUnitPanel panel;
    std::unique_ptr<tTypeInfo[]> types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
    std::unique_ptr<tInterf> view_ = std::make_unique<tInterf>();
    testsupport::TempDir dir_;
    cStringTable texts_;
    cConstTable table_;
    cHotspotLib hotspots_;
    cResearchTree tree_;
    struct {
        cConstTable* constants;
        cStringTable* strings;
        cHotspotLib* hotspots;
        cResearchTree* tree;
        tInterf* view;
        cUnitPanel* panel;
        tTypeInfo* types;
        tUpkeepHooks hooks;
    } saved_{};
};
