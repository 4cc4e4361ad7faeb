// A small battle for the alerts and notices: three players (0 the local one,
// 1 its ally shared by two humans, 2 an enemy), a few object types, the
// string and constants tables they read, the message lines with their sounds
// recorded, the history, and a laid-out minimap.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/minimap.h"
#include "battle/commands/multi.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "test_support.h"
#include "world/player_table.h"

// Builds a three-player battle from the fixture's own members and makes it visible to the code
// under test by pointing globals such as players, objectLists and messageLines at them. SetUp
// loads the tables and types first, then the players, the message lines and the history; TearDown
// undoes it, so no global keeps pointing at a destroyed member. A test places objects with
// place(), lets the battle code raise an alert, and reads the outcome back as shown lines,
// recorded sounds or the newest history entry. The sounds go through one static list, because the
// sound callback carries no state of its own.
class AlertWorld : public testing::Test {
protected:
    // These ids are used as indexes into types_, so each has to stay below kTypeCount and get its
    // entry through defineType().
    static constexpr uint16_t T_TANK = 4, T_FLAG = 62, T_DEPOT = 20, T_CRITTER = 50;
    // These differ from each other and from the alert sounds below, so a recorded number tells
    // which source played it.
    static constexpr uint16_t kTankSound = 40, kDepotSound = 41, kCritterSound = 42;
    // The sounds the constants entries name.
    static constexpr int32_t kAlertSound = 132, kLabSound = 139, kOwnFlagSound = 156, kOtherFlagSound = 157,
                             kMissileSound = 194;

    void SetUp() override {
        ensureHeap();
        loadTables();
        savedTypes_ = typeInfoTable;
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        // The memset leaves makeSound at 0, which is not the kNoneWord that marks a silent type
        // such as the flag, so every entry is set explicitly.
        for (int t = 0; t < kTypeCount; ++t) types_[t].makeSound = kNoneWord;
        defineType(T_TANK, TYPEKIND_UNIT, "Tank", kTankSound);
        defineType(T_FLAG, TYPEKIND_UNIT, "Flag", kNoneWord);
        defineType(T_DEPOT, TYPEKIND_BUILDING, "Depot", kDepotSound);
        defineType(T_CRITTER, TYPEKIND_UNIT, "Critter", kCritterSound);
        typeInfoTable = types_.get();
        // The object pool is global and outlives the fixture, so it is emptied here as well as in
        // TearDown; objects of an earlier test would otherwise still be in it.
        clearObjectPool();
        objectLists = &lists_;
        ASSERT_EQ(table_.allocate(3), 1);
        // Covers all nine ordered pairs: (0, 1) and (1, 0) come out as allies, (0, 2) and (2, 1)
        // as enemies, and each player is its own ally.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) table_.setStance(a == b || (a < 2 && b < 2) ? STATUS_ALLY : STATUS_ENEMY, a, b);
        name(0, "Ann");
        name(1, "Bob", "Cid");
        name(2, "Dee");
        players = &table_;
        // The list is static and keeps its contents from one test to the next, so it has to be
        // emptied before the lines can play anything.
        lineSounds().clear();
        lines_.setSoundPlayer([](uint16_t sound) { lineSounds().push_back(sound); });
        ASSERT_EQ(history_.create(nullptr), 1);
        messageLines = &lines_;
        messageHistory = &history_;
        multi = &multi_;
        minimap_.layout(64, 64, 64, 64, 0, 0, 0);
    }
    void TearDown() override {
        // The members die after TearDown, so these globals go back to null; the type table,
        // strings and constants get back what they held before.
        multi = nullptr;
        messageLines = nullptr;
        messageHistory = nullptr;
        players = nullptr;
        objectLists = nullptr;
        clearObjectPool();
        typeInfoTable = savedTypes_;
        strings = savedStrings_;
        constants = savedConstants_;
    }

    // Writes the tables to a temporary data file and loads them through the real loaders, so a
    // test reads them by the same indexes as the battle does. Texts without an entry here are
    // empty and constants are 0.
    void loadTables() {
        std::vector<std::string> texts(500, "");
        texts[299] = "Research";
        texts[353] = "Our base is under attack";
        texts[354] = "An ally is under attack";
        texts[371] = "ready";
        texts[375] = "Missile launched by";
        texts[395] = "Built";
        texts[396] = "Assembled";
        texts[438] = "The flag of";
        texts[439] = "was taken";
        std::vector<int32_t> values(300, 0);
        // Each value is its index minus 100 (entry 232 holds 132, entry 294 holds 194), so the
        // sound heard shows which entry was read.
        values[232] = kAlertSound;
        values[239] = kLabSound;
        values[256] = kOwnFlagSound;
        values[257] = kOtherFlagSound;
        values[294] = kMissileSound;
        DataFileWriter data;
        data.addSection("[STRING]", buildStringSection(texts));
        data.addSection("[CONST]", buildConstSection(values));
        data.addSection("[CONST_SHORT]", buildConstSection(std::vector<int32_t>(250, 0)));
        ASSERT_TRUE(data.write(dir_.file("tables.dat")));
        ASSERT_EQ(texts_.load(dir_.file("tables.dat"), "[STRING]"), 1);
        ASSERT_EQ(table32_.load(dir_.file("tables.dat"), "[CONST]"), 1);
        ASSERT_EQ(shortTable_.load(dir_.file("tables.dat"), "[CONST_SHORT]"), 1);
        // The old pointers have to be taken before the next two assignments replace them, as
        // TearDown puts them back.
        savedStrings_ = strings;
        savedConstants_ = constants;
        strings = &texts_;
        constants = &table32_;
    }
    void defineType(uint16_t id, uint8_t kind, const char* typeName, uint16_t sound) {
        tTypeInfo& t = types_[id];
        t.kind = kind;
        // Copies one byte less than the field holds; SetUp has zeroed the entry, so the last byte
        // stays 0 and even a long name is terminated.
        std::strncpy(t.name, typeName, sizeof t.name - 1);
        t.makeSound = sound;
        t.minimapMode = 1;
    }
    // The names as a map file holds them: a field is not terminated when full.
    void name(int32_t p, const char* first, const char* second = nullptr) {
        tPlayerInfo* info = table_.info(p);
        if (!info) return;
        // Clearing both fields first ends a short name with zeros and drops a second name left
        // from an earlier call.
        std::memset(info->name, 0, sizeof info->name);
        std::memset(info->secondName, 0, sizeof info->secondName);
        std::memcpy(info->name, first, std::min(std::strlen(first), sizeof info->name));
        if (second) std::memcpy(info->secondName, second, std::min(std::strlen(second), sizeof info->secondName));
        // A second name is what makes a player shared: "Bob" with "Cid" gives 1, "Ann" alone gives
        // 0.
        info->shared = second ? 1 : 0;
    }
    // Units and buildings both come from allocUnit(). The returned id indexes objectPool, and the
    // cell is narrowed to a byte, so x and y must lie in 0..255.
    uint16_t place(uint16_t type, int player, int x, int y) {
        const uint16_t id = lists_.allocUnit();
        tObject& o = objectPool[id];
        o.setType(type);
        o.player = o.techOwner = uint8_t(player);
        o.xCel = uint8_t(x);
        o.yCel = uint8_t(y);
        o.hp = 100;
        return id;
    }
    // The lines on the screen, oldest first.
    std::vector<std::string> shownLines() const {
        std::vector<std::string> out;
        // Bounded by kMessageSlots as well as by count(), so slotText() is not asked for a slot
        // beyond the last one.
        for (int n = 0; n < lines_.count() && n < kMessageSlots; ++n) out.push_back(lines_.slotText(n));
        return out;
    }
    // The sounds the lines play as they appear.
    std::vector<uint16_t> lineSoundsPlayed() {
        // Advances the lines by one update, in which new lines play their sounds. The list is
        // cleared only in SetUp, so a second call returns the earlier sounds too.
        lines_.update(1);
        return lineSounds();
    }
    // The history's newest entry without its time (the view follows the end).
    std::string lastHistoryLine() const {
        char buffer[256] = {};
        if (history_.line(kHistoryVisibleLines - 1, buffer, sizeof buffer) == 0) return "";
        const std::string line = buffer;
        // Cuts at the first space only: "00:05 Built Tank" becomes "Built Tank", and an entry
        // without a space comes back whole.
        const size_t space = line.find(' ');
        return space == std::string::npos ? line : line.substr(space + 1);
    }
    static std::vector<uint16_t>& lineSounds() {
        static std::vector<uint16_t> sounds;
        return sounds;
    }

    testsupport::TempDir dir_;
    cStringTable texts_;
    cConstTable table32_, shortTable_;
    cStringTable* savedStrings_ = nullptr;
    cConstTable* savedConstants_ = nullptr;
    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
    cObjectLists lists_;
    cPlayerTable table_;
    cMessageLines lines_;
    cMessageHistory history_;
    cMulti multi_;
    cMinimap minimap_;
};
