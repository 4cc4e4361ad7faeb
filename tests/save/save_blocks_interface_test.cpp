// The interface blocks of a saved game: what the player sees comes back
// after a save and a load, and a block with a count, length or field outside
// what its object holds is refused by the check without changing anything.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/battle_clock.h"
#include "battle/frame/frame_buttons.h"
#include "battle/panels/message_boxes.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "battle/panels/message_panel.h"
#include "battle/panels/status_box.h"
#include "battle_world.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "save/save_blocks_interface.h"
#include "test_support.h"
#include "world/player_table.h"

namespace {

// Pixels per character in the text measures the tests install, so widths can be worked out without
// a font: "second" is 36 wide.
constexpr int kCharWidth = 6;

// Saves whatever object the block's global pointer names at the moment, so a test must point that
// global at its own object first. Comparing two results shows whether the object changed in
// between.
std::vector<uint8_t> saveOf(const tSaveBlockEntry& block) {
    cSaveBody body;
    EXPECT_TRUE(block.save(body)) << block.name;
    return body.bytes.data();
}

// Runs the check, then (when it passed) the load; both must end exactly at
// the block's end.
bool checkAndLoad(const tSaveBlockEntry& block, const std::vector<uint8_t>& bytes, int32_t sideChanged = 0) {
    // The check and the load each read from their own cursor at byte 0, since reading moves the
    // cursor. Stopping before the end counts as a failure too: it would mean the reader and the
    // writer disagree about the layout.
    tSaveCursor check{ByteReader(bytes.data(), bytes.size())};
    if (!block.check(check) || check.at != bytes.size()) return false;
    tSaveCursor load{ByteReader(bytes.data(), bytes.size())};
    load.sideChanged = sideChanged;
    return block.load(load) && load.at == bytes.size();
}

// One way to damage a good block. The spoil function works on a copy and may change its bytes, its
// length or all of it; with no reason given, the refusal alone is checked.
struct tBadCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* why = nullptr;  // what the refusal says: the record and the field
};

// Overwrites four bytes in the machine's own byte order, through memcpy because the offset need
// not be aligned. There is no bounds check, so at + 4 must not pass the end of the block.
void setI32At(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Every spoiled copy is refused by the check, and the running object's
// block stays byte for byte what it was.
void expectRefused(const tSaveBlockEntry& block, const std::vector<uint8_t>& good, const std::vector<tBadCase>& cases) {
    const std::vector<uint8_t> before = saveOf(block);
    for (const tBadCase& c : cases) {
        // Each case starts again from the good bytes, so one damage cannot hide behind another.
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        tSaveCursor in{ByteReader(bad.data(), bad.size())};
        // A check that passes but stops short of the end counts as a refusal here, the same rule
        // that checkAndLoad follows.
        EXPECT_FALSE(block.check(in) && in.at == bad.size()) << block.name << ": " << c.what;
        if (c.why) {
            // Needed before the next line, since a std::string cannot be built from null. A
            // failure leaves this helper and skips the cases that remain.
            ASSERT_NE(in.refusedWhy, nullptr) << block.name << ": " << c.what;
            // The reason is searched for as a part of the message, so a case names the record and
            // field and leaves out whatever stands around them.
            EXPECT_NE(std::string(in.refusedWhy).find(c.why), std::string::npos) << c.what << ": " << in.refusedWhy;
        }
        // Saving the running object again shows any field that the check wrote before it refused.
        EXPECT_EQ(saveOf(block), before) << block.name << ": " << c.what;
    }
}

// Without its last byte the final field is incomplete, so the check has to notice the end in the
// middle of a field.
tBadCase cutShort() {
    return {"cut one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }};
}

TEST(InterfaceBlocks, BookmarksComeBackAndAShortBlockIsRefused) {
    // The pairs include 0 and 255, the two ends of a byte. Four pairs of one byte each make the 8
    // bytes expected below.
    const uint8_t marks[4][2] = {{10, 20}, {0, 0}, {255, 1}, {7, 200}};
    std::memcpy(cameraBookmarks, marks, sizeof marks);
    const std::vector<uint8_t> saved = saveOf(kBookmarkSaveBlock);
    ASSERT_EQ(saved.size(), 8u);
    // Emptied first, so that the comparison can pass only if the load brings the marks back.
    clearBookmarks();
    ASSERT_TRUE(checkAndLoad(kBookmarkSaveBlock, saved));
    EXPECT_EQ(std::memcmp(cameraBookmarks, marks, sizeof marks), 0);
    expectRefused(kBookmarkSaveBlock, saved, {cutShort()});
    clearBookmarks();
}

// The block finds the clock through the battleClock global, which is pointed at the fixture's own
// clock and cleared again before that clock is destroyed. The other fixtures here lend their
// objects in the same way.
struct ClockBlock : ::testing::Test {
    cBattleClock clock;
    void SetUp() override { battleClock = &clock; }
    void TearDown() override { battleClock = nullptr; }
};

TEST_F(ClockBlock, TheClockTextAndItsStepCountComeBack) {
    // 1 h 2 min 5 s and 7 steps into the next second.
    for (int32_t s = 0; s < (3600 + 120 + 5) * kStepsPerGameSecond + 7; ++s) clock.advance();
    const std::vector<uint8_t> saved = saveOf(kClockSaveBlock);
    // Six fields of four bytes: hours, minutes, seconds, steps per second, step count and the
    // changed flag, at bytes 0, 4, 8, 12, 16 and 20. The refusal test below writes to these
    // offsets.
    ASSERT_EQ(saved.size(), 24u);
    clock.reset();
    ASSERT_TRUE(checkAndLoad(kClockSaveBlock, saved));
    EXPECT_STREQ(clock.text(), "01:02:05");
    EXPECT_EQ(clock.stepCount(), 7);
    // The count carries on from where it stood: the second turns after 8 more steps.
    for (int s = 0; s < kStepsPerGameSecond - 7; ++s) clock.advance();
    EXPECT_STREQ(clock.text(), "01:02:06");
}

TEST_F(ClockBlock, FieldsOutsideTheClockAreRefused) {
    // Moves the clock off zero, so that a refused block which reset it would show in the
    // comparison.
    for (int s = 0; s < 100; ++s) clock.advance();
    const std::vector<uint8_t> saved = saveOf(kClockSaveBlock);
    // The fields are refused from the first value past their range: 60 minutes, or a step count
    // equal to a whole second. 596524 hours are 2147486400 seconds, just above the 2147483647 that
    // a signed 32-bit number holds.
    expectRefused(kClockSaveBlock, saved,
                  {{"negative hours", [](auto& b) { setI32At(b, 0, -1); }},
                   {"hours past any battle's", [](auto& b) { setI32At(b, 0, kMaxClockHours + 1); }},
                   {"hours whose seconds pass 32 bits", [](auto& b) { setI32At(b, 0, 596524); }},
                   {"60 minutes", [](auto& b) { setI32At(b, 4, 60); }},
                   {"60 seconds", [](auto& b) { setI32At(b, 8, 60); }},
                   {"no steps per second", [](auto& b) { setI32At(b, 12, 0); }},
                   {"a step count of a whole second", [](auto& b) { setI32At(b, 16, kStepsPerGameSecond); }},
                   {"a changed flag of 2", [](auto& b) { setI32At(b, 20, 2); }},
                   cutShort()});
}

TEST_F(ClockBlock, TheLongestClockLoadsAndCountsItsSecondsWhole) {
    // A fresh clock's block supplies valid values for the fields that are not overwritten below.
    const std::vector<uint8_t> saved = saveOf(kClockSaveBlock);
    std::vector<uint8_t> longest = saved;
    setI32At(longest, 0, kMaxClockHours);
    setI32At(longest, 4, 59);
    setI32At(longest, 8, 59);
    ASSERT_TRUE(checkAndLoad(kClockSaveBlock, longest));
    EXPECT_EQ(clock.totalSeconds(), int64_t(kMaxClockHours) * 3600 + 59 * 60 + 59);
    // A clock of more hours than 32-bit seconds hold (never loaded) still counts them whole.
    setI32At(longest, 0, 596524);
    tSaveCursor in{ByteReader(longest.data(), longest.size())};
    // Calls the clock's own load because the block's check would refuse this many hours. The total
    // must be 2147486400 + 3599 = 2147489999, which needs the 64-bit sum.
    ASSERT_TRUE(clock.loadBlock(in));
    EXPECT_EQ(clock.totalSeconds(), int64_t(596524) * 3600 + 59 * 60 + 59);
}

struct LinesBlock : ::testing::Test {
    cMessageLines lines;
    void SetUp() override {
        // A sound player that does nothing, set before any line is shown, keeps the lines silent.
        lines.setSoundPlayer([](uint16_t) {});
        messageLines = &lines;
    }
    void TearDown() override { messageLines = nullptr; }
};

TEST_F(LinesBlock, WaitingLinesComeBackInOrderAndWaitToBeShown) {
    lines.show("first", 5, true);
    lines.show("second", kNoMessageSound, false);
    lines.show("third", 9, true);
    const std::vector<uint8_t> saved = saveOf(kMessageLineSaveBlock);

    // A second object takes over the global, so what the first one still holds cannot make the
    // load look right.
    cMessageLines loaded;
    loaded.setSoundPlayer([](uint16_t) {});
    messageLines = &loaded;
    ASSERT_TRUE(checkAndLoad(kMessageLineSaveBlock, saved));
    EXPECT_EQ(loaded.count(), 3);
    for (int n = 0; n < kMessageSlots; ++n) {
        // A loaded line only waits: the slots stay empty until the next update moves lines into
        // them.
        EXPECT_EQ(loaded.slot(n).state, MSGLINE_EMPTY);
        EXPECT_EQ(loaded.slot(n).counter, 7);
    }
    EXPECT_EQ(saveOf(kMessageLineSaveBlock), saved) << "texts, sounds and flags in the stored order";
    // The oldest line shows first once the lines run again.
    loaded.update(1);
    ASSERT_NE(loaded.slotText(0), nullptr);
    EXPECT_STREQ(loaded.slotText(0), "first");
}

// A result box held the lines of the battle before the load: the loaded
// lines fade again, on a clock that started again from 0.
TEST_F(LinesBlock, ALoadReleasesTheHoldOfTheBattleBefore) {
    lines.show("loaded line", 5, true);
    const std::vector<uint8_t> saved = saveOf(kMessageLineSaveBlock);
    // Puts the lines' clock far ahead of the 0 it restarts from below. A load that kept this time
    // or the hold would leave the line waiting.
    lines.update(50000);
    lines.hold();
    ASSERT_TRUE(checkAndLoad(kMessageLineSaveBlock, saved));
    bool faded = false;
    for (int32_t now = 0; now <= 20000 && !faded; now += 10) {
        lines.update(now);
        // A line that has already left the ring counts as faded as well. The first step is
        // excepted, so an empty ring at time 0 does not pass for a fade.
        faded = lines.slot(0).state == MSGLINE_FADE || (lines.count() == 0 && now > 0);
    }
    EXPECT_TRUE(faded) << "the loaded line stays for good";
}

TEST_F(LinesBlock, CountsAndLengthsOutsideTheRingAreRefused) {
    lines.show("ab", 5, true);
    const std::vector<uint8_t> saved = saveOf(kMessageLineSaveBlock);
    // count, length 3, "ab\0", u16 sound, flag
    ASSERT_EQ(saved.size(), 4u + 4u + 3u + 3u);
    // In these 14 bytes the text "ab" lies at 8 and 9, its NUL at 10, the sound at 11 and the flag
    // at 13. Writing to byte 10 therefore removes the end, and a 0 in byte 9 puts it one place
    // early. The length counts the NUL, so 160 leaves room for 159 characters.
    expectRefused(kMessageLineSaveBlock, saved,
                  {{"8 lines (a full ring reads as empty)", [](auto& b) { setI32At(b, 0, 8); }, "its field count 8 lies outside 0 .. 7"},
                   {"9 lines", [](auto& b) { setI32At(b, 0, 9); }},
                   {"a negative count", [](auto& b) { setI32At(b, 0, -1); }},
                   {"a length of 0", [](auto& b) { setI32At(b, 4, 0); }},
                   {"a length past the line", [](auto& b) { setI32At(b, 4, 161); }, "message line 0: its length 161 lies outside 1 .. 160"},
                   {"a text without its end", [](auto& b) { b[10] = 'c'; }},
                   {"a text ending early", [](auto& b) { b[9] = 0; }, "message line 0: its text does not end exactly at its length"},
                   {"a displaceable flag of 2", [](auto& b) { b.back() = 2; }, "message line 0: its field displaceable 2 is neither 0 nor 1"},
                   cutShort()});
}

struct HistoryBlock : ::testing::Test {
    cMessageHistory history;
    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(history.create(nullptr, 1), 1);
        messageHistory = &history;
    }
    void TearDown() override {
        // The global is cleared before the release, so nothing reaches a released history through
        // it.
        messageHistory = nullptr;
        history.release();
    }
};

// A stored history as a writer of the block would lay it out.
std::vector<uint8_t> historyBytes(const std::vector<std::string>& lines) {
    // Writes a count, then for each line its length with the NUL and the text with the NUL. For
    // "one" and "two" that is 20 bytes: the count at 0, a length of 4 at 4, "one" at 8 with its
    // NUL at 11, then the second line from 12.
    ByteBuffer b;
    b.i32(int32_t(lines.size()));
    for (const std::string& l : lines) {
        b.i32(int32_t(l.size() + 1));
        b.bytes(l.c_str(), l.size() + 1);
    }
    return b.data();
}

TEST_F(HistoryBlock, LinesComeBackWithTheViewAtTheEnd) {
    history.add("alpha");
    history.add("beta");
    history.add("gamma");
    const std::vector<uint8_t> saved = saveOf(kHistorySaveBlock);

    cMessageHistory loaded;
    ASSERT_EQ(loaded.create(nullptr, 1), 1);
    // The load has to replace what the history held: with this line kept, the count below would be
    // 4 instead of 3.
    loaded.add("left over");
    messageHistory = &loaded;
    ASSERT_TRUE(checkAndLoad(kHistorySaveBlock, saved));
    EXPECT_EQ(loaded.lines(), 3);
    EXPECT_EQ(saveOf(kHistorySaveBlock), saved);
    char shown[200];
    ASSERT_EQ(loaded.line(0, shown, sizeof shown), 1);
    EXPECT_NE(std::string(shown).find("gamma"), std::string::npos) << "the one-line view shows the newest line";
    loaded.release();
}

TEST_F(HistoryBlock, AHistoryLargerThanTheRingKeepsItsNewestLines) {
    std::vector<std::string> stored;
    // Each line takes 155 bytes with its NUL, 19840 for all 128. Count and lengths are within the
    // check's limits, so the block passes and the load has to drop the oldest lines. The running
    // number makes every line different, so a wrong choice would show.
    for (int n = 0; n < 128; ++n) stored.push_back(std::to_string(1000 + n) + std::string(150, 'x'));
    ASSERT_TRUE(checkAndLoad(kHistorySaveBlock, historyBytes(stored)));
    ASSERT_GT(history.lines(), 0);
    // How many lines fit is left open. The test needs some to be kept and some dropped, and takes
    // the expected tail from the number that lines() reports.
    ASSERT_LT(history.lines(), 128);
    char shown[200];
    ASSERT_EQ(history.line(0, shown, sizeof shown), 1);
    EXPECT_EQ(std::string(shown), stored.back());
    // The lines kept are the last ones stored, in order.
    const std::vector<uint8_t> again = saveOf(kHistorySaveBlock);
    const std::vector<std::string> tail(stored.end() - history.lines(), stored.end());
    EXPECT_EQ(again, historyBytes(tail));
}

TEST_F(HistoryBlock, CountsAndLengthsOutsideTheHistoryAreRefused) {
    // The running history differs from the stored lines on purpose: a check that put any of them
    // into the object would change what is saved afterwards.
    history.add("hello");
    const std::vector<uint8_t> good = historyBytes({"one", "two"});
    expectRefused(kHistorySaveBlock, good,
                  {{"129 lines", [](auto& b) { b = historyBytes(std::vector<std::string>(129, "l")); }, "its field count 129 lies outside 0 .. 128"},
                   {"a negative count", [](auto& b) { setI32At(b, 0, -1); }},
                   {"a line of 160 characters", [](auto& b) { b = historyBytes({std::string(160, 'a')}); }, "history line 0: its length 161 lies outside 1 .. 160"},
                   {"a length of 0", [](auto& b) { setI32At(b, 4, 0); }},
                   {"a text without its end", [](auto& b) { b[11] = '!'; }, "history line 0: its text does not end exactly at its length"},
                   cutShort()});
    // 159 characters and the NUL make 160, the longest length accepted; one more gives the 161
    // refused above.
    EXPECT_TRUE(checkAndLoad(kHistorySaveBlock, historyBytes({std::string(159, 'a')}))) << "159 characters fit";
}

// Four players, with seat 0 the local one and seat 3 played by the computer, which is what decides
// whose stored flag survives a load.
struct RecipientBlock : ::testing::Test {
    BattleWorld world;
    cMessagePanel panel;
    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(world.table.allocate(4), 1);
        world.table.setLocal(0, 0);
        for (int p = 0; p < 4; ++p) world.table.info(p)->kind = p == 3 ? PLKIND_COMPUTER : PLKIND_HUMAN;
        messagePanel = &panel;
    }
    void TearDown() override { messagePanel = nullptr; }
};

TEST_F(RecipientBlock, HumansKeepTheirFlagAndAComputerPlayersIsCleared) {
    // The block has eight flags whatever the number of players. Seat 3 is stored as 1 although it
    // is a computer player, so the load has to clear it and the next save writes 0 there.
    const std::vector<uint8_t> stored = {1, 0, 1, 1, 0, 0, 0, 0};
    ASSERT_TRUE(checkAndLoad(kRecipientSaveBlock, stored));
    EXPECT_TRUE(panel.receives(0));
    EXPECT_FALSE(panel.receives(1)) << "a human's stored 0 survives";
    EXPECT_TRUE(panel.receives(2));
    EXPECT_FALSE(panel.receives(3)) << "a computer player never receives";
    EXPECT_EQ(saveOf(kRecipientSaveBlock), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0}));
    expectRefused(kRecipientSaveBlock, saveOf(kRecipientSaveBlock),
                  {{"a flag of 2", [](auto& b) { b[1] = 2; }}, cutShort()});
}

// Box-record offsets inside the block (the count comes first).
constexpr size_t kBoxStart = 4;
// These offsets follow the order in which a box is stored, so a change to the record has to be
// made here too. The title starts at 4 + 8 = 12, and the line count comes after the title, the
// text and the wrapped lines.
constexpr size_t kBoxTitle = kBoxStart + 8;
constexpr size_t kBoxLineCount = kBoxTitle + kBoxTitleBytes + kBoxTextBytes + kBoxLines * kBoxLineBytes;
constexpr size_t kBoxKind = kBoxLineCount + 8 + 4 * kBoxButtons + 16;

// Builds the little world a message box needs: two players, battle info, a status box and a table
// of constants that is written to a temporary file and loaded from there.
struct BoxBlock : ::testing::Test {
    static constexpr int32_t kClosedY = -60, kOpenY = 0, kPauseY = 30;
    BattleWorld world;
    tBatInfo info = {};
    cMessageBoxQueue q;
    cStatusBox status;
    testsupport::TempDir dir;
    cConstTable table;
    // The constants in use before the test, kept so that TearDown can put them back before the
    // fixture's own table is destroyed.
    cConstTable* savedConstants = constants;

    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(world.table.allocate(2), 1);
        world.table.setLocal(0, 0);
        resetBatInfo(info);
        batInfo = &info;
        // The panel slides from -60 to 0 at 1 pixel a tick; the pause mark rides with it.
        std::vector<int32_t> values(300, 0);
        // Puts the position into the upper 16 bits of the entry: -60 is 0xFFC4, which gives
        // 0xFFC40000. The detour through unsigned types avoids shifting a negative number.
        values[125] = int32_t(uint32_t(uint16_t(kClosedY)) << 16);
        values[126] = kOpenY << 16;
        values[45] = 1;
        values[133] = values[134] = values[135] = 60 * kCharWidth;
        values[197] = kPauseY << 16;
        DataFileWriter data;
        data.addSection("[CONST]", buildConstSection(values));
        ASSERT_TRUE(data.write(dir.file("tables.dat")));
        ASSERT_EQ(table.load(dir.file("tables.dat"), "[CONST]"), 1);
        constants = &table;
        q.setServices(services());
        q.reset();
        status.init();
        statusBox = &status;
        messageBoxes = &q;
    }
    void TearDown() override {
        messageBoxes = nullptr;
        statusBox = nullptr;
        batInfo = nullptr;
        constants = savedConstants;
    }
    // A text measure of fixed width and a command sender that drops everything, so boxes can be
    // wrapped and answered without a font or a connection.
    static tMessageBoxServices services() {
        tMessageBoxServices s;
        s.textWidth = [](int, const char* text) { return int(std::strlen(text)) * kCharWidth; };
        s.sendCommand = [](const uint8_t*, int32_t) {};
        return s;
    }
    // Reads the upper half of entry 197, the half that SetUp filled with kPauseY. Entry n has its
    // halves at 2n and 2n + 1, so this is index 395.
    int16_t pauseMarkY() const { return table.value16(2 * 197 + 1); }
};

TEST_F(BoxBlock, QueuedBoxesComeBackAndTheHeadOpensAgain) {
    q.postScript(0, "Hold the bridge until the convoy arrives", 30, 0, 0);
    q.postScript(0, "second", 0, 0, 0);
    q.setScriptTitle("Orders", false);
    // Moves the answer expected from player 1 from 0 to 1, which gives the load a counter that
    // differs from a fresh queue's.
    ASSERT_TRUE(q.acceptAnswer(0, 1));
    const std::vector<uint8_t> saved = saveOf(kMessageBoxSaveBlock);

    cMessageBoxQueue loaded;
    loaded.setServices(services());
    loaded.reset();
    messageBoxes = &loaded;
    ASSERT_TRUE(checkAndLoad(kMessageBoxSaveBlock, saved));
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_EQ(loaded.state(), BOXST_OPENING);
    EXPECT_EQ(loaded.nextSerial(), q.nextSerial());
    EXPECT_EQ(loaded.expectedAnswer(1), 1) << "an answer already counted is not taken twice";
    EXPECT_STREQ(loaded.box(1).text, "second");
    for (int l = 0; l < kBoxLines; ++l) EXPECT_STREQ(loaded.box(0).lines[l], q.box(0).lines[l]);
    EXPECT_GT(loaded.box(0).lineCount, 1) << "the text is wrapped again";
    // The panel has 60 pixels to slide at 1 a tick, so 200 updates leave ample time for opening as
    // well.
    for (int k = 0; k < 200; ++k) loaded.update(k, -1);
    EXPECT_EQ(loaded.state(), BOXST_OPEN);
}

TEST_F(BoxBlock, ALoadWhileThePanelSlidesInLeavesItAtRest) {
    q.postScript(0, "sliding", 0, 0, 0);
    // The count is chosen to stop in mid slide. The asserts below confirm that the pause mark and
    // the status box have both been moved, or the test would prove nothing.
    for (int k = 0; k < 30; ++k) q.update(k, -1);  // opens, then slides part of the way
    ASSERT_EQ(q.state(), BOXST_SLIDING_IN);
    ASSERT_NE(pauseMarkY(), kPauseY);
    ASSERT_GT(status.y(), 0);
    const std::vector<uint8_t> saved = saveOf(kMessageBoxSaveBlock);

    // Loads into the same queue, with the panel still part of the way in, so the load itself has
    // to take back the shift of the pause mark and the status box.
    ASSERT_TRUE(checkAndLoad(kMessageBoxSaveBlock, saved));
    EXPECT_EQ(pauseMarkY(), kPauseY) << "the pause mark is back at its base place";
    EXPECT_EQ(status.y(), 0);
    EXPECT_EQ(q.state(), BOXST_OPENING);
    // It slides in again from the closed place and opens fully.
    for (int k = 100; k < 300; ++k) q.update(k, -1);
    EXPECT_EQ(q.state(), BOXST_OPEN);
    // 30 + (0 - -60) = 90. Had the load left part of the first slide in place, the second would
    // have carried the mark beyond this.
    EXPECT_EQ(pauseMarkY(), kPauseY + (kOpenY - kClosedY));
}

TEST_F(BoxBlock, BoxesOutsideTheQueueAreRefused) {
    q.postScript(0, "one", 0, 0, 0);
    const std::vector<uint8_t> saved = saveOf(kMessageBoxSaveBlock);
    // Guards the offsets above: if the record's layout moved, this byte would most likely no
    // longer be the kind, and the cases below would damage the wrong fields.
    ASSERT_EQ(saved[kBoxKind], BOX_SCRIPT);
    // The numbers are each the first one past their limit: 17 boxes of 16, 6 lines of 5, kind 12
    // of 0 to 11. Filling the whole title with 'x' leaves no room for its NUL.
    expectRefused(kMessageBoxSaveBlock, saved,
                  {{"17 boxes", [](auto& b) { setI32At(b, 0, 17); }, "its field count 17 lies outside 0 .. 16"},
                   {"a negative count", [](auto& b) { setI32At(b, 0, -1); }},
                   {"6 lines in a box", [](auto& b) { setI32At(b, kBoxLineCount, 6); }, "message box 0: its field lineCount 6 lies outside 0 .. 5"},
                   {"kind 12", [](auto& b) { setI32At(b, kBoxKind, 12); }, "message box 0: its field kind 12 lies outside 0 .. 11"},
                   {"a title without its end", [](auto& b) { std::memset(b.data() + kBoxTitle, 'x', kBoxTitleBytes); }},
                   cutShort()});
}

TEST(StatusBoxBlock, TheBoxsLinesComeBackAtTheTopOfTheMap) {
    BattleWorld world;
    ensureHeap();
    ASSERT_EQ(world.table.allocate(2), 1);
    world.table.setLocal(0, 0);
    world.trig.allocate(1, 1);
    tBatInfo info = {};
    resetBatInfo(info);
    batInfo = &info;
    auto measure = [](int, const char* text) { return int(std::strlen(text)) * kCharWidth; };
    tStatusMetrics m;
    m.tileWidth = 32;
    m.lineHeight = 12;
    cStatusBox box;
    // The same measure and metrics go into both boxes, so equal lines and an equal width can be
    // expected after the load.
    box.setTextMeasure(measure);
    box.setMetrics(m);
    box.init();
    box.setObjective("Hold the ford");
    box.showPaused();
    // Moves the box 40 down before the save. The loaded one must stand at 0 all the same, because
    // a panel that slid in before the save is not in place after a load.
    box.shift(40);
    statusBox = &box;
    const std::vector<uint8_t> saved = saveOf(kStatusBoxSaveBlock);

    cStatusBox loaded;
    loaded.setTextMeasure(measure);
    loaded.setMetrics(m);
    loaded.init();
    statusBox = &loaded;
    ASSERT_TRUE(checkAndLoad(kStatusBoxSaveBlock, saved));
    ASSERT_EQ(loaded.lineCount(), box.lineCount());
    for (int n = 0; n < box.lineCount(); ++n) EXPECT_STREQ(loaded.line(n), box.line(n));
    EXPECT_STREQ(loaded.objective(), "Hold the ford");
    EXPECT_TRUE(loaded.pauseShown());
    EXPECT_EQ(loaded.width(), box.width());
    EXPECT_EQ(loaded.y(), 0);

    // Line count at byte 16 + 2 x 32 + 3 x 18 lines of text + 18 rows + 8 flags + 3 ints + 2 flags.
    constexpr size_t kLineCount = 16 + 64 + 18 * (128 + 128 + 256) + 18 * 5 + 8 + 12 + 2;
    // The sum above comes to 9408. The line count and eight more bytes end the block at 9420, so a
    // changed layout fails here before the cases below write to the wrong places.
    ASSERT_EQ(saved.size(), kLineCount + 12);
    // The kind of the first row lies at 16 + 64 + 18 x 512 = 9296, right behind the texts. The
    // objective starts at byte 16, and filling all its 32 bytes takes away its NUL.
    expectRefused(kStatusBoxSaveBlock, saveOf(kStatusBoxSaveBlock),
                  {{"19 lines", [&](auto& b) { setI32At(b, kLineCount, 19); }, "its field lineCount 19 lies outside 0 .. 18"},
                   {"a negative line count", [&](auto& b) { setI32At(b, kLineCount, -1); }},
                   {"an objective without its end", [](auto& b) { std::memset(b.data() + 16, 'x', 32); }, "its field objective (a text without its end) is refused"},
                   {"a row of kind 3", [](auto& b) { b[16 + 64 + 18 * 512] = 3; }, "its field rows.kind is refused"},
                   cutShort()});
    // Both globals point at objects local to this test, which has no fixture to clear them.
    statusBox = nullptr;
    batInfo = nullptr;
}

}  // namespace
