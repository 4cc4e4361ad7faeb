// What units say for the local player: selection lines, the acknowledgement
// of the frame's order by its kind, the lines of heroes, and nothing for
// another player's units or types without lines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/interface_sound.h"
#include "battle/input/selection.h"
#include "battle/input/unit_voices.h"
#include "battle_world.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "objects/type_info.h"
#include "objects/voice_lines.h"
#include "test_support.h"

namespace {

// The tests give a few types voice lines, place units of those types in a small battle world and
// record which sound numbers reach the interface's sound player. A sound is the type's base plus a
// line from one of its lists, or the hero base plus a line from the hero's record. An order test
// selects a unit, puts an order in the view and asks for its acknowledgement, while a selection
// test passes the unit directly. Cursors that persist between calls pick the next line, so the
// steps within a test depend on their order. SetUp redirects the global type table, view,
// constants and sound player, and TearDown detaches them again.
constexpr uint16_t kVoiceTank = 3, kVoiceMute = 4, kVoiceNoLines = 5, kVoiceFactory = 12, kVoiceCritter = 50, kVoiceMorph = 51;
constexpr int32_t kDefaultSelection = 77, kHeroBase = 200;
constexpr uint8_t kMove = 2, kAttack = 3, kHarass = 25, kPartnerNotice = 99, kStop = 17;

// The player callback is a free function without a fixture to write to, so the sounds go into this
// shared list. Clear it before each measurement.
std::vector<int> heard;
void record(uint16_t sound) { heard.push_back(sound); }

struct UnitVoices : ::testing::Test {
    BattleWorld world;
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    // Read while the fixture is constructed, before SetUp redirects the globals, so these hold the
    // values TearDown must put back.
    tTypeInfo* savedTypes = typeInfoTable;
    cConstTable* savedConstants = constants;
    cConstTable table;
    testsupport::TempDir dir;

    // The order list {3, 4, 5, 6} and the attack list {6, 7} share line 6.
    void voices(uint16_t type, uint16_t base, std::vector<uint8_t> select, std::vector<uint8_t> order,
                std::vector<uint8_t> attack) {
        tTypeInfo& t = types[type];
        t.setU16At(tTypeInfo::kVoiceBaseAt, base);
        const std::vector<uint8_t>* lists[3] = {&select, &order, &attack};
        for (int l = 0; l < 3; ++l) {
            for (size_t i = 0; i < lists[l]->size(); ++i) t.setU8At(tTypeInfo::kVoiceLinesAt + 8 * size_t(l) + i, (*lists[l])[i]);
            t.setU8At(tTypeInfo::kVoiceCountsAt + size_t(l), uint8_t(lists[l]->size()));
        }
    }
    void SetUp() override {
        ensureHeap();
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        types[kVoiceFactory].kind = TYPEKIND_BUILDING;
        voices(kVoiceTank, 50, {0, 1, 2}, {3, 4, 5, 6}, {6, 7});
        // This type has lines but no base sound, and the next has a base but no lines, so each
        // reason for silence is tested apart from the other.
        voices(kVoiceMute, kNoVoice, {0}, {1}, {2});
        voices(kVoiceNoLines, 90, {}, {}, {});
        voices(kVoiceCritter, 60, {0, 1}, {}, {});
        voices(kVoiceFactory, 70, {0}, {1}, {2});  // a building's colours, not lines
        typeInfoTable = types.get();
        // Player 0 is the local one; objects of player 1 stand for somebody else's.
        ASSERT_EQ(world.table.allocate(2), 1);
        world.table.setLocal(0, 0);
        std::memset(view.get(), 0, sizeof(tInterf));
        interf = view.get();
        // 275 values are just enough for index 274, the highest one set here.
        std::vector<int32_t> values(275, 0);
        values[234] = kDefaultSelection;
        values[274] = kHeroBase;
        DataFileWriter file;
        file.addSection("[CONST]", buildConstSection(values));
        file.write(dir.file("const.dat"));
        ASSERT_EQ(table.load(dir.file("const.dat"), "[CONST]"), 1);
        constants = &table;
        // An all-zero block leaves every hero record without lines. Record 2 is filled afterwards,
        // since loading later would wipe it, and record 4 stays empty for the hero that falls back
        // to its type.
        world.trig.loadHeroes(std::vector<uint8_t>(kHeroBlockBytes, 0).data());
        tHeroInfo& hero = world.trig.heroes[2];
        hero.orderVoices[0] = 9, hero.orderCount = 1;
        hero.selectVoices[0] = 8, hero.selectCount = 1;
        heard.clear();
        setInterfaceSoundPlayer(record);
    }
    void TearDown() override {
        // The view, type table and constants belong to the fixture, so the globals must let go of
        // them before it is destroyed.
        setInterfaceSoundPlayer(nullptr);
        interf = nullptr;
        typeInfoTable = savedTypes;
        constants = savedConstants;
    }

    uint16_t object(int player, uint16_t type, uint8_t hero = kNoHero) {
        const uint16_t id = world.lists.allocUnit();
        objectPool[id].player = uint8_t(player);
        objectPool[id].tipo = type;
        objectPool[id].variant = hero;
        return id;
    }
    void selectOnly(uint16_t id) {
        clearSelection();
        // Id 0 stands for no object and leaves the selection empty.
        if (id) setSelection(&id, 1, false);
    }
    // The frame's order and its acknowledgement: what was heard (-1 nothing).
    int acknowledge(uint8_t code, uint16_t target = 0) {
        view->pendingOrder = tOrder{code, 9, 9, target, 255};
        // Cleared before the call, so the result is this order's sound and not one left from an
        // earlier step.
        heard.clear();
        acknowledgeOrderByVoice();
        return heard.empty() ? -1 : heard.back();
    }
};

TEST_F(UnitVoices, OrdersAndAttacksCycleTheirTypesLinesAndNeverRepeatTheSharedOne) {
    const uint16_t tank = object(0, kVoiceTank), foe = object(1, kVoiceTank);
    selectOnly(tank);
    struct Step {
        uint8_t code;
        uint16_t target;
        int sound;
    };
    const Step steps[] = {
        {kMove, 0, 53},
        {kMove | 0x80, 0, 54},       // queued behind: the same kind of line
        {11, 0, 55},                 // repair: movement-like
        {kMove, 0, 56},              // line 6: the attack list steps past its own 6
        {kAttack, foe, 57},          // so the attack says 7, not 6 again
        {kHarass, foe, 56},          // attack-like, back to the first attack line
        {kAttack, 0, 53},            // an attack on the ground: an order line
        {kStop, 0, -1},              // other codes say nothing
        {kPartnerNotice, 0, -1},
        {0, 0, -1},
        {92, 0, 54},
    };
    for (const Step& s : steps) EXPECT_EQ(acknowledge(s.code, s.target), s.sound) << "code " << int(s.code);
    // The cursor is the index of the next line. The order list ran through 53 to 56, wrapped, then
    // gave 53 and 54, which leaves 2. The attack list gave 57, wrapped to 56 and stands at 1.
    EXPECT_EQ(view->orderVoiceCursor[kVoiceTank], 2);
    EXPECT_EQ(view->attackVoiceCursor[kVoiceTank], 1);
}

TEST_F(UnitVoices, OnlyTheLocalPlayersUnitsSpeakAndHeroesUseTheirOwnLines) {
    struct Case {
        const char* what;
        int player;
        uint16_t type;
        uint8_t hero;
        int sound;
    };
    // All the tank rows share one type cursor. Neither the other player's unit nor the hero with
    // his own lines moves it, so the empty hero record gets 53 and the out-of-range one 54.
    const Case cases[] = {
        {"another player's unit", 1, kVoiceTank, kNoHero, -1},
        {"a hero with order lines", 0, kVoiceTank, 2, kHeroBase + 9},
        {"a hero whose record has no lines speaks as its type", 0, kVoiceTank, 4, 53},
        {"a hero record out of range speaks as its type", 0, kVoiceTank, 14, 54},
        {"no base sound", 0, kVoiceMute, kNoHero, -1},
        {"no order lines", 0, kVoiceNoLines, kNoHero, -1},
        {"a building has no voice block", 0, kVoiceFactory, kNoHero, -1},
        {"a type past 51", 0, 60, kNoHero, -1},
    };
    for (const Case& c : cases) {
        selectOnly(object(c.player, c.type, c.hero));
        EXPECT_EQ(acknowledge(kMove), c.sound) << c.what;
    }
    selectOnly(0);
    EXPECT_EQ(acknowledge(kMove), -1) << "nothing selected";
    interf = nullptr;
    acknowledgeOrderByVoice();  // no battle: nothing to read
    interf = view.get();
}

TEST_F(UnitVoices, SelectionLinesCycleElseTheDefaultSelectionSound) {
    const uint16_t tank = object(0, kVoiceTank), foe = object(1, kVoiceTank), hero = object(0, kVoiceTank, 2);
    const uint16_t plain = object(0, kVoiceNoLines), mute = object(0, kVoiceMute), factory = object(0, kVoiceFactory);
    const uint16_t wildMorph = object(1, kVoiceMorph), wild = object(1, kVoiceCritter), ownCritter = object(0, kVoiceCritter);
    struct Case {
        uint16_t unit;
        int sound;
    };
    // The tank's three lines wrap to 50 on the fourth call. Type 51 was given no lines of its own,
    // so 60 for the morph can only come from type 50's list; the next two rows go on to 61 and
    // back to 60.
    const Case cases[] = {
        {tank, 50}, {tank, 51}, {tank, 52}, {tank, 50},
        {foe, kDefaultSelection},            // another player's unit
        {hero, kHeroBase + 8},
        {plain, kDefaultSelection},          // a base sound but no selection lines
        {mute, kDefaultSelection},           // no base sound
        {factory, kDefaultSelection},
        {wildMorph, 60},                     // another player's critters speak as type 50
        {wild, 61},
        {ownCritter, 60},                    // and share its cursor
    };
    for (const Case& c : cases) {
        heard.clear();
        playSelectionSound(c.unit);
        // Exactly one sound: the default replaces a missing line and is never added to a spoken
        // one.
        ASSERT_EQ(heard.size(), 1u) << c.unit;
        EXPECT_EQ(heard[0], c.sound) << "unit " << c.unit;
    }
    // Without an object there is no default either.
    EXPECT_EQ(nextSelectionSound(0), kNoVoice);
    constants = nullptr;
    EXPECT_EQ(nextSelectionSound(foe), kNoVoice) << "no default without the constants";
}

TEST(AcknowledgementKind, MovementLikeAndAttackLikeCodesByTheTable) {
    const uint8_t orders[] = {2, 5, 10, 11, 12, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 27, 30, 62, 65, 66, 67, 70, 71, 76, 79, 92};
    const uint8_t attacks[] = {3, 25, 29, 39, 41, 58, 59, 81, 82};
    int counts[3] = {};
    // Counting all 128 codes catches an extra code that the lists below don't name: 26 are
    // order-like, 9 attack-like, and the other 93 must be neither.
    for (int code = 0; code < 128; ++code) ++counts[acknowledgementKind(uint8_t(code))];
    EXPECT_EQ(counts[ACK_ORDER], int(sizeof orders));
    EXPECT_EQ(counts[ACK_ATTACK], int(sizeof attacks));
    for (uint8_t c : orders) EXPECT_EQ(acknowledgementKind(c), ACK_ORDER) << int(c);
    // The top bit marks a queued order and must not change the kind.
    for (uint8_t c : attacks) EXPECT_EQ(acknowledgementKind(uint8_t(c | 0x80)), ACK_ATTACK) << int(c);
}

}  // namespace
