// The heroes' voice lines: each list in turn, an order and the attack after
// it never the same clip, and lists the map gives no room for stay silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/const_table.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "test_support.h"
#include "world/rules/trigger_data.h"
#include "world/sync/world_checksum.h"

namespace {

constexpr int32_t kBase = 100;  // battle constant 274

// A count can be set apart from the lines, so a case can claim 0 or 9 lines while two stand in the
// record.
struct Lists {
    std::vector<uint8_t> select, order, attack;
    int selectCount = -1, orderCount = -1, attackCount = -1;  // -1: the list's length
};

class HeroVoices : public testing::Test {
protected:
    // The table needs 275 values for index 274 to exist. It goes through a real file because
    // cConstTable is filled by load; the global pointer is then swapped, and TearDown puts the old
    // one back.
    void SetUp() override {
        ensureHeap();
        std::vector<int32_t> values(275, 0);
        values[274] = kBase;
        DataFileWriter file;
        file.addSection("[CONST]", buildConstSection(values));
        file.write(dir_.file("const.dat"));
        ASSERT_EQ(table_.load(dir_.file("const.dat"), "[CONST]"), 1);
        saved_ = constants;
        constants = &table_;
    }
    void TearDown() override { constants = saved_; }

    void give(int h, const Lists& l) {
        tHeroInfo& hero = t_.heroes[h];
        auto fill = [](uint8_t* out, const std::vector<uint8_t>& lines, int count, uint8_t& countOut) {
            // Copies at most the eight bytes a list holds, whatever the count says.
            for (size_t i = 0; i < lines.size() && i < 8; ++i) out[i] = lines[i];
            countOut = uint8_t(count < 0 ? int(lines.size()) : count);
        };
        fill(hero.selectVoices, l.select, l.selectCount, hero.selectCount);
        fill(hero.orderVoices, l.order, l.orderCount, hero.orderCount);
        fill(hero.attackVoices, l.attack, l.attackCount, hero.attackCount);
    }
    // Plays "s", "o" and "a" in turn.
    std::vector<int> speak(int h, const std::string& calls) {
        std::vector<int> out;
        for (char c : calls) {
            // A letter other than s and o counts as an attack. Silence becomes -1, which no
            // uint16_t sound can equal.
            const uint16_t s = c == 's' ? t_.nextHeroSelectSound(h) : c == 'o' ? t_.nextHeroOrderSound(h) : t_.nextHeroAttackSound(h);
            out.push_back(s == kNoVoice ? -1 : int(s));
        }
        return out;
    }

    testsupport::TempDir dir_;
    cConstTable table_;
    cConstTable* saved_ = nullptr;
    cTriggers t_;
};

TEST_F(HeroVoices, EachListCyclesAndAnOrderAndTheAttackAfterItSkipTheSameClip) {
    struct Case {
        const char* what;
        Lists lists;
        std::string calls;
        std::vector<int> sounds;
    };
    // In "ooaa" the orders play 1 and 2; the attack list starts with 2, just heard, so 3 plays
    // first and 2 follows. In "aoo" the attack plays 4, so the orders begin at 9 and wrap to 4.
    const Case cases[] = {
        {"selection lines in list order, again from the first", {{5, 6, 7}, {}, {}}, "ssss", {105, 106, 107, 105}},
        {"an empty list says nothing", {{}, {1}, {}}, "sso", {-1, -1, 101}},
        {"the attack list skips the line the order just played", {{}, {1, 2}, {2, 3}}, "ooaa", {101, 102, 103, 102}},
        {"the order list skips the line the attack just played", {{}, {4, 9}, {4, 8}}, "aoo", {104, 109, 104}},
        {"no attack lines: orders cycle without touching them", {{}, {1, 2}, {}}, "ooo", {101, 102, 101}},
        {"a count of 0 with lines in place", {{3, 4}, {}, {}, 0}, "ss", {-1, -1}},
        {"a count above eight from the map names no lines", {{3, 4}, {1}, {}, 9}, "so", {-1, 101}},
        {"eight lines all come round", {{0, 1, 2, 3, 4, 5, 6, 7}, {}, {}}, "sssssssss",
         {100, 101, 102, 103, 104, 105, 106, 107, 100}},
    };
    for (const Case& c : cases) {
        // The expected sounds start at the head of the lists, so nothing of the previous case may
        // carry over into this one.
        t_.loadHeroes(std::vector<uint8_t>(kHeroBlockBytes, 0).data());
        give(3, c.lists);
        EXPECT_EQ(speak(3, c.calls), c.sounds) << c.what;
        EXPECT_TRUE(speak(2, "soa") == std::vector<int>({-1, -1, -1})) << c.what << ": another hero's lists";
    }
}

TEST_F(HeroVoices, RecordsOutsideTheEightAndAMissingConstantSayNothing) {
    give(0, {{1}, {2}, {3}});
    // 8 is the first index past the eight heroes and -1 the last one before them.
    EXPECT_EQ(speak(8, "soa"), std::vector<int>({-1, -1, -1}));
    EXPECT_EQ(speak(-1, "soa"), std::vector<int>({-1, -1, -1}));
    EXPECT_TRUE(t_.heroHasVoices(0));
    EXPECT_FALSE(t_.heroHasVoices(1));
    EXPECT_FALSE(t_.heroHasVoices(8));
    constants = nullptr;
    EXPECT_EQ(speak(0, "s"), std::vector<int>({-1}));
    constants = &table_;
    EXPECT_EQ(speak(0, "soa"), std::vector<int>({101, 102, 103}));
}

// The cursors are this machine's: hearing a hero moves nothing that the
// machines compare.
TEST_F(HeroVoices, TheCursorsLeaveTheSharedChecksumAlone) {
    give(1, {{1, 2}, {3, 4}, {4, 5}});
    cTriggers* savedTriggers = triggers;
    // sharedStateChecksum is not handed a trigger state, so t_ has to stand in the global pointer
    // for its cursors to be in reach.
    triggers = &t_;
    const uint64_t before = sharedStateChecksum(0);
    speak(1, "soaoa");
    // Without a cursor that really moved, the equal checksums below would prove nothing.
    EXPECT_NE(t_.heroVoiceCursor[1][VOICE_SELECT], 0) << "the voices were heard";
    EXPECT_EQ(sharedStateChecksum(0), before);
    triggers = savedTriggers;
}

}  // namespace
