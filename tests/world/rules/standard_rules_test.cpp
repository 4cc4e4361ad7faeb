// The built-in trigger sets of game types 1..4 as they stand in the pools.
#include <cstring>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "data_file_writer.h"
#include "test_support.h"
#include "trigger_eval_fixture.h"

namespace {

// Reads a built set back by walking the chains in the pools: triggers from firstTrigger, items
// from each trigger's first condition or action. Index 0 ends a chain, so slot 0 can't be a member
// of one. The tests compare whole lists of codes, which fixes the order of the items as well as
// their presence.
class StandardRules : public TriggerEvalFixture {
protected:
    std::vector<uint16_t> triggerList() const {
        std::vector<uint16_t> list;
        for (uint16_t t = triggers_.firstTrigger; t != 0; t = triggers_.triggerPool[t].next) list.push_back(t);
        return list;
    }
    // Conditions and actions lie in the same item pool and differ only in the head they hang from,
    // so one walk serves both.
    std::vector<tItemFields> items(uint16_t t, bool actions) const {
        std::vector<tItemFields> list;
        const tTrigger& trig = triggers_.triggerPool[t];
        for (uint16_t i = actions ? trig.firstAction : trig.firstCondition; i != 0; i = triggers_.itemPool[i].next)
            list.push_back(triggers_.fields(i));
        return list;
    }
    std::vector<uint8_t> codes(uint16_t t, bool actions) const {
        std::vector<uint8_t> list;
        for (const tItemFields& f : items(t, actions)) list.push_back(f.code());
        return list;
    }
};

TEST_F(StandardRules, GameTypeThreeHoldsFourTriggersForThePlayersStillPlaying) {
    players->setBattleStatus(PLSTATUS_LOST, 1);
    triggers_.buildStandardRules(3);
    const auto list = triggerList();
    ASSERT_EQ(list.size(), 4u);
    // 0x5 is bits 0 and 2: player 1 was marked as lost before the build and is left out. The mask
    // is taken while building, so the status has to be set first.
    for (uint16_t t : list) EXPECT_EQ(triggers_.triggerPool[t].players, 0x5);
    EXPECT_EQ(codes(list[0], false), std::vector<uint8_t>{TRIGCOND_ALL_ALLIED});
    EXPECT_EQ(codes(list[0], true), (std::vector<uint8_t>{19, 10}));
    EXPECT_EQ(codes(list[1], false), std::vector<uint8_t>{TRIGCOND_BRING});
    EXPECT_EQ(codes(list[1], true), (std::vector<uint8_t>{3, 10}));
    EXPECT_EQ(codes(list[2], false), std::vector<uint8_t>{TRIGCOND_ALWAYS}) << "the default condition";
    EXPECT_EQ(codes(list[2], true), (std::vector<uint8_t>{4, 9, 10}));
    EXPECT_EQ(codes(list[3], true), std::vector<uint8_t>{35});
    const tItemFields victory = items(list[0], true)[0];
    // The stored kind carries the 0x80 bit on top of the code, while code() gives the bare 19
    // compared above.
    EXPECT_EQ(victory.kind, 0x80 | 19);
    EXPECT_EQ(victory.playersA, TRIGPL_EVENT_PLAYER);
    EXPECT_EQ(victory.op, 52);
    const tItemFields none = items(list[1], false)[0];
    EXPECT_EQ(none.selector, SEL_ANY);
    EXPECT_EQ(none.comparison, 1);
    EXPECT_EQ(none.value, 0);
    const tItemFields timer = items(list[2], true)[0];
    EXPECT_EQ(timer.value, 1);
    EXPECT_EQ(timer.minutes, 10);
    EXPECT_EQ(items(list[3], true)[0].valueByte, 3);
    // Both kinds of item count here: the lists read above hold eight actions and three conditions.
    EXPECT_EQ(triggers_.itemCount, 12);
}

TEST_F(StandardRules, GameTypesOneAndTwoAddTheFiveMinuteRuleAndTwoLocksDiplomacy) {
    triggers_.buildStandardRules(1);
    auto list = triggerList();
    ASSERT_EQ(list.size(), 5u);
    // The extra rule stands second, which pushes the later triggers down by one: the timer actions
    // found at list[2] for game type three are at list[3] here.
    EXPECT_EQ(codes(list[1], false), (std::vector<uint8_t>{TRIGCOND_BRING, TRIGCOND_ELAPSED}));
    EXPECT_EQ(items(list[1], false)[0].selector, SEL_BUILDING);
    EXPECT_EQ(items(list[1], false)[1].minutes, 5);
    EXPECT_EQ(codes(list[3], true), (std::vector<uint8_t>{4, 9, 10}));
    EXPECT_EQ(triggers_.itemCount, 16);
    // Built over the set of game type 1 without clearing anything in between. The total of 17, and
    // not 16 more, shows that a build starts the pools afresh.
    triggers_.buildStandardRules(2);
    list = triggerList();
    ASSERT_EQ(list.size(), 5u);
    // Code 39 goes in front of the timer actions and is the one item that game type 2 has beyond
    // the 16 of type 1.
    EXPECT_EQ(codes(list[3], true), (std::vector<uint8_t>{39, 4, 9, 10}));
    EXPECT_EQ(items(list[3], true)[0].valueByte, 0);
    EXPECT_EQ(triggers_.itemCount, 17);
}

TEST_F(StandardRules, GameTypeFourGivesEveryPlayerStillPlayingAFlagAreaAndAFlagCell) {
    // The two starts differ on purpose: (1, 1) lies at the map's edge, where the area can't reach
    // a cell to the left or above, and (30, 20) has room on all sides.
    players->info(0)->startX = 1;
    players->info(0)->startY = 1;
    players->info(2)->startX = 30;
    players->info(2)->startY = 20;
    players->setBattleStatus(PLSTATUS_LOST, 1);
    triggers_.buildStandardRules(4);
    const auto list = triggerList();
    ASSERT_EQ(list.size(), 6u) << "four common triggers and one per player still playing";
    EXPECT_EQ(codes(list[2], true), (std::vector<uint8_t>{4, 20, 21, 9, 10}));
    EXPECT_EQ(codes(list[3], true), (std::vector<uint8_t>{23, 35}));
    struct Expect {
        uint16_t mask;
        tLocationRect area, cell;
    };
    // Right and bottom are exclusive. Start (30, 20) gives the 3 x 3 area 29..31 by 19..21 with
    // the flag in its middle. Start (1, 1) would begin at 0, so the area is moved to begin at 1,
    // and the flag cell moves along to (2, 2).
    const Expect expected[] = {{0x1, {1, 1, 4, 4}, {2, 2, 3, 3}}, {0x4, {29, 19, 32, 22}, {30, 20, 31, 21}}};
    for (int k = 0; k < 2; ++k) {
        // The four common triggers come first, then one per remaining player in player order, so k
        // = 1 is player 2 with mask 0x4.
        const uint16_t t = list[4 + k];
        EXPECT_EQ(triggers_.triggerPool[t].players, expected[k].mask);
        EXPECT_EQ(codes(t, false), std::vector<uint8_t>{TRIGCOND_TIMER_EXPIRED});
        const auto acts = items(t, true);
        ASSERT_EQ(acts.size(), 2u);
        EXPECT_EQ(acts[0].code(), 40);
        EXPECT_EQ(acts[0].value, 0) << "no switch: a capture defeats";
        EXPECT_EQ(acts[1].code(), 2);
        EXPECT_EQ(acts[1].selector, SEL_FLAG);
        EXPECT_EQ(acts[1].value, 1);
        // The actions hold indexes into the location table; the rectangles themselves were added
        // there by the build.
        const tLocationRect a = locations_.loc[acts[0].location], c = locations_.loc[acts[1].location];
        EXPECT_EQ((std::vector<int32_t>{a.left, a.top, a.right, a.bottom}),
                  (std::vector<int32_t>{expected[k].area.left, expected[k].area.top, expected[k].area.right,
                                        expected[k].area.bottom}));
        EXPECT_EQ((std::vector<int32_t>{c.left, c.top, c.right, c.bottom}),
                  (std::vector<int32_t>{expected[k].cell.left, expected[k].cell.top, expected[k].cell.right,
                                        expected[k].cell.bottom}));
    }
    // Two players with an area and a cell each.
    EXPECT_EQ(locations_.locationCount, 4) << "the map's locations were reset first";
}

TEST_F(StandardRules, LongTextsStayInsideTheTextBlockAndEveryUsedTextEndsInside) {
    // Every rule text 700 bytes long: together far more than the block holds.
    std::vector<std::string> texts(480, "");
    // Nine texts of 700 bytes make 6300, against a block of 1024. The 480 entries are there so
    // that index 475 exists.
    for (int k : {448, 449, 450, 451, 452, 453, 473, 474, 475}) texts[size_t(k)] = std::string(700, char('a' + k % 26));
    DataFileWriter data;
    data.addSection("[STRING]", buildStringSection(texts));
    testsupport::TempDir dir;
    ASSERT_TRUE(data.write(dir.file("strings.dat")));
    cStringTable table;
    ASSERT_EQ(table.load(dir.file("strings.dat"), "[STRING]"), 1);
    // Puts the global table back even when an ASSERT leaves the test early. Declared after table,
    // it is destroyed before it, so strings doesn't point at a dead table.
    struct Use {
        cStringTable* saved;
        ~Use() { strings = saved; }
    } use{strings};
    strings = &table;
    for (int gameType = 1; gameType <= 4; ++gameType) {
        SCOPED_TRACE("game type " + std::to_string(gameType));
        triggers_.buildStandardRules(gameType);
        const size_t size = triggers_.textBlob.size();
        EXPECT_LE(size, 1024u);
        int texts = 0;
        for (uint16_t t : triggerList())
            for (uint16_t i = triggers_.triggerPool[t].firstAction; i != 0; i = triggers_.itemPool[i].next) {
                const int32_t at = triggers_.itemPool[i].textOffset;
                // A negative offset marks an action without a text.
                if (at < 0) continue;
                ++texts;
                ASSERT_LT(size_t(at), size);
                // A terminator has to be found before the end of the block, or a reader of this
                // text would run past it.
                EXPECT_NE(std::memchr(triggers_.textBlob.data() + at, 0, size - size_t(at)), nullptr);
            }
        // Keeps the loop from passing merely because all texts were dropped: one text of 700 bytes
        // and its terminator fits in 1024.
        EXPECT_GE(texts, 1) << "the first texts still fit";
    }
}

}  // namespace
