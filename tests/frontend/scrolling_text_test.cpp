// The text log, the briefing text and the text crawl, and the wrap rule they
// share with the map descriptions; without a font every character is 8 wide.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/timer_lib.h"
#include "frontend/scroll_text.h"
#include "frontend/text_crawl.h"
#include "frontend/text_log.h"
#include "platform/clock.h"

namespace {

std::vector<std::string> lineTexts(cStringList& list) {
    std::vector<std::string> out;
    list.seek(0);
    while (const char* t = list.nextText(nullptr)) out.push_back(t);
    return out;
}

using Lines = std::vector<std::string>;

TEST(ScrollWrap, HighlightsBreaksAndNeverLosesAWord) {
    struct Case {
        const char* text;
        int width, entrySize;
        Lines lines;
    } cases[] = {
        {"hello world", 80, 160, {"hello", "world"}},
        {"abcdefghijklmnop", 80, 160, {"abcdefghi", "jklmnop"}},  // a word wider than the area is cut, not dropped
        {"\3ab\3 c", 80, 160, {"\1a\1b c"}},                     // lit characters carry code 1, blanks do not
        {"\3aaaa bbbbbbb\3 c", 80, 160, {"\1a\1a\1a\1a", "\1b\1b\1b\1b\1b\1b\1b c"}},  // the break keeps the highlight
        {"one\r\ntwo\nthree", 80, 160, {"one", "two", "three"}},
        {"abcdefghij", 1000, 8, {"abcdefg", "hij"}},           // the entry's size ends a line
        {"\3abcdef", 1000, 8, {"\1a\1b\1c", "\1d\1e\1f"}},     // and counts the inserted codes
        {"abc", 0, 160, {"a", "b", "c"}},                      // a line always takes a character
    };
    for (const Case& c : cases) {
        cStringList list;
        ASSERT_EQ(list.init(LIST_APPEND, 96, c.entrySize), 1);
        wrapIntoList(c.text, 0, c.width, list);
        EXPECT_EQ(lineTexts(list), c.lines) << c.text;
    }
    cStringList small;
    ASSERT_EQ(small.init(LIST_APPEND, 4, 160), 1);
    wrapIntoList(std::string(4000, 'x').c_str(), 0, 80, small);
    EXPECT_EQ(small.count(), 3) << "a full list stops the wrap";
}

TEST(TextLog, AddTextBreaksCutsAndKeepsTheEndInView) {
    struct Case {
        const char* text;
        int entrySize;
        Lines lines;
    } cases[] = {
        {"hello world again", 128, {"hello", "world", "again"}},
        {"abcdefghijklm", 128, {"abcdefghi", "jklm"}},
        {" abcdefghijk", 128, {" abcdefgh", "ijk"}},  // a blank at the start is no break point
        {"abcdefg", 5, {"abcd", "efg"}},             // the entry's size ends a line
        {"", 128, {}},
    };
    for (const Case& c : cases) {
        cTextLog log;
        tTextLogInit r;
        r.x = r.y = 0, r.w = 84, r.h = 40;  // 80 pixels of text: nine characters
        r.entrySize = c.entrySize;
        ASSERT_EQ(log.init(r), 1);
        log.addText(c.text, 0x1234);
        EXPECT_EQ(lineTexts(log.list), c.lines) << c.text;
    }
    cTextLog log;
    tTextLogInit r;
    r.w = 84, r.h = 4, r.capacity = 4;  // lines 2 high: two in view, three kept
    ASSERT_EQ(log.init(r), 1);
    for (const char* t : {"a", "b", "c", "d", "e"}) log.addText(t, 7);
    EXPECT_EQ(lineTexts(log.list), (Lines{"c", "d", "e"})) << "a full log drops its oldest line";
    EXPECT_EQ(log.firstLine, 1);
    EXPECT_EQ(log.scrollSteps, 2);
    log.clear();
    EXPECT_EQ(log.list.count(), 0);
    EXPECT_EQ(log.scrollSteps, 0);
}

class ScrollingText : public ::testing::Test {
protected:
    void SetUp() override {
        timer.setTicks(500);
        timerLib = &timer;
        std::memset(&appState.mapInfo, 0, sizeof appState.mapInfo);
    }
    void TearDown() override {
        timerLib = nullptr;
        plat::setTickSource(nullptr);
    }
    cTimerLib timer;
};

TEST_F(ScrollingText, BriefingScrollsOutOfItsAreaAndFinishes) {
    // A briefing field filled to its last byte is read within the field.
    std::memset(appState.mapInfo.briefingText, 'w', sizeof appState.mapInfo.briefingText);
    std::memcpy(appState.mapInfo.briefingText, "first line\nsecond", 17);
    cScrollText text;
    ASSERT_EQ(text.init({100, 100, 200, 50}, 0xFFFF, 0), 1);
    EXPECT_EQ(text.state, SCROLL_RUNNING);
    ASSERT_GE(text.lines.count(), 3);
    EXPECT_STREQ(text.lines.text(text.lines.seek(0)), "first line");
    text.pace = {10, 2, 1000};
    text.lineHeight = 5;
    text.start();
    int steps = 0;
    for (int32_t t = 500; text.state == SCROLL_RUNNING && steps < 10000; t += 1, ++steps) {
        timer.setTicks(t);
        text.step();
    }
    EXPECT_EQ(text.state, SCROLL_FINISHED);
    const int32_t last = text.lines.value(text.lines.seek(text.lines.count() - 1));
    EXPECT_LT(last, 100 - 5);
    EXPECT_GE(last, 100 - 5 - 10) << "finished on the step after the last line left";
}

TEST_F(ScrollingText, EmptyOrSkippedBriefingsAnswerByGameKind) {
    cScrollText text;
    ASSERT_EQ(text.init({0, 0, 200, 50}, 0xFFFF, 0), 1);
    EXPECT_EQ(text.state, SCROLL_IDLE) << "no text: the notice shows at once";
    std::strcpy(appState.mapInfo.briefingText, "words");
    for (uint8_t single : {1, 0}) {
        appState.gameSetup.singlePlayer = single;
        ASSERT_EQ(text.init({0, 0, 200, 50}, 0xFFFF, 0), 1);
        text.skip();
        EXPECT_EQ(text.state, single ? SCROLL_IDLE : SCROLL_BLINKING);
    }
    static uint32_t ms = 0;
    plat::setTickSource([] { return ms; });
    for (uint32_t at : {0u, 511u, 512u, 1023u, 1024u}) {
        ms = at;
        text.step();
        EXPECT_EQ(text.blinkPhase, int32_t((at >> 9) & 1)) << at;
    }
    text.start();
    EXPECT_EQ(text.state, SCROLL_RUNNING) << "start brings a skipped briefing back";
}

// The crawl's place comes from the elapsed time: one frame a second and sixty
// reach the end on the same tick.
TEST_F(ScrollingText, CrawlEndsOnTheSameTickAtAnyFrameRate) {
    auto endTick = [&](int ticksPerFrame) {
        cTextCrawl crawl;
        timer.setTicks(500);
        crawl.init({0, 100, 640, 200}, "one two three four five six seven", "", 3, 0);
        crawl.pace = {30, 120, 0};  // a step a second
        crawl.lineHeight = 10;
        crawl.start();
        int32_t t = 500;
        while (crawl.step() && t < 500 + 100000) timer.setTicks(t += ticksPerFrame);
        return std::pair(t, crawl.lines.count());
    };
    const auto [slow, lines] = endTick(120);
    const auto [fast, same] = endTick(2);
    EXPECT_GT(lines, 0);
    EXPECT_EQ(same, lines);
    EXPECT_EQ(fast, slow);
    cTextCrawl empty;
    empty.init({0, 0, 640, 480}, "", "", -1, 0);
    EXPECT_EQ(empty.step(), 0);
}

}  // namespace
