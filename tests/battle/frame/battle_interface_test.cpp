// The battle interface's sections on a small data file: what the set-up
// refuses (with which fatal text, without reading past a section), which
// hotspots it enables, and the display mode it leaves at close.
#include "battle/frame/battle_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/const_table.h"
#include "base/error_reporter.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/help_tips.h"
#include "battle/input/recycle_tag.h"
#include "battle/panels/symbol_lib.h"
#include "battle/panels/unit_panel.h"
#include "engine/font_lib.h"
#include "data_file_writer.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/subpalette_table.h"
#include "global_heap.h"
#include "platform/system.h"
#include "platform/window.h"
#include "sprite_bank_writer.h"
#include "symbol_section_writer.h"
#include "test_support.h"
#include "widget_section_writer.h"

namespace {

using testsupport::TempDir;

// Carries the exit code out of the reporter's exit hook as an exception, so a fatal error unwinds
// to the test's catch instead of ending the test program.
struct ExitCalled {
    int code;
};
// The hook must not return, because the code that reported the error does not expect to go on.
// Throwing keeps the noreturn promise.
[[noreturn]] void throwExit(int code) { throw ExitCalled{code}; }

// What a data file holds for one case: each section's bytes, replaced or left
// out by the case.
struct tSections {
    // The smallest section the set-up accepts: kBattleConstantCount values, which the refusal text
    // below gives as 275.
    std::vector<uint8_t> constants = buildConstSection(std::vector<int32_t>(kBattleConstantCount, 0));
    std::vector<uint8_t> subpalettes = buildSubpaletteSection({{385, 1, 1, std::vector<uint16_t>(256, 7)}});
    std::vector<uint8_t> sprites, interfaceSprites;
    std::vector<uint8_t> hotspots = hotspotSection(kBattleHotspotCount);
    // Two strings, the number the help table's count() is checked against after a good set-up.
    std::vector<uint8_t> help = buildStringSection({"The minimap.", "A \3highlighted\3 word."});
    // Third field is the type and fifth the hotspot: the second record, with 5 and 18, is what
    // typeForHotspot(18) == 5 looks up later.
    std::vector<uint8_t> symbols = buildSymbolSection({{1, 0, 0, 2, 17, 3}, {0, 4, 5, 6, 18, 7}});
    // A hex escape takes in every hex digit that follows it. "Help" and "Menu" are fine after
    // \x02, but a text starting with A to F would have to go in a separate string literal.
    std::vector<uint8_t> helpKeys = buildStringSection({"F1\x02\x02Help\x02", "Esc\x02\x02Menu\x02"});

    // Every hotspot starts disabled, hidden and unavailable, so each one found usable after the
    // set-up was switched on by the set-up and not by the data.
    static std::vector<uint8_t> hotspotSection(int count) {
        HotspotSpec off;
        off.disabled = off.hidden = 1, off.state = HOT_UNAVAILABLE;
        return buildHotspotSection(std::vector<HotspotSpec>(size_t(count), off), {});
    }
    // Builds two banks of one 48 by 24 page each. The first is loaded by write() as the battle's
    // sprites, the second is left for the set-up to load on top of it.
    tSections() {
        SpriteBankWriter bank;
        bank.addPage({48, 24, 1, 1, 0, std::vector<uint16_t>(48 * 24, 5)});
        sprites = bank.build();
        SpriteBankWriter after;
        after.setNumberBase(0, 1);
        after.addPage({48, 24, 1, 1, 0, std::vector<uint16_t>(48 * 24, 9)});
        interfaceSprites = after.build();
    }
};

// The tests draw on a real window and graphics library. A case changes a tSections, write() turns
// it into a data file and loads the sprite bank, and setUpBattleInterface() reads the rest into
// the libraries that libs() points to.
class BattleInterfaceSections : public ::testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("battle interface", plat::defaultWindowProc));
        // Test teardown runs even when a fatal assertion stops the set-up, so this flag tells
        // TearDown whether there is a window to destroy.
        windowOpen = true;
        ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
    }
    void TearDown() override {
        // The graphics library is released while the window still exists; only then do the window
        // and the video system go.
        lib.release();
        if (!windowOpen) return;
        plat::destroyWindow();
        plat::quitVideo();
    }
    // The constants lie between the sprites and the hotspots, so a reader
    // that ran past its section's end would find bytes to read.
    std::string write(const tSections& s) {
        // An empty vector leaves its section out of the file altogether, so clear() in a case
        // means a missing section and resize() a damaged one. The sprites are written in every
        // case.
        DataFileWriter data;
        data.addSection("[GRAPH_SPR]", s.sprites);
        if (!s.constants.empty()) data.addSection("[CONST_HUM_640]", s.constants);
        if (!s.subpalettes.empty()) data.addSection("[SUBPALETA]", s.subpalettes);
        if (!s.interfaceSprites.empty()) data.addSection("[GRAPH_INT_HUM_640]", s.interfaceSprites);
        if (!s.hotspots.empty()) data.addSection("[HOT_HUM_640]", s.hotspots);
        if (!s.help.empty()) data.addSection("[HELP]", s.help);
        if (!s.symbols.empty()) data.addSection("[SIMBOLO_HUM_640]", s.symbols);
        if (!s.helpKeys.empty()) data.addSection("[HELP_KEY]", s.helpKeys);
        const std::string path = dir.file("interface.dat");
        EXPECT_TRUE(data.write(path));
        // The battle's sprites must be in place before the set-up, which adds the interface
        // sprites as the second bank. The checks here are EXPECT because ASSERT cannot be used in
        // a function that returns a value.
        EXPECT_EQ(lib.loadSpriteBank(path, "[GRAPH_SPR]"), 1);
        return path;
    }
    // The struct only points at the fixture's own members, so building it anew for each call
    // always names the same libraries.
    tBattleInterfaceLibs libs() { return {&lib, nullptr, nullptr, &hotspots, &table}; }

    TempDir dir;
    cGraphicsLib lib;
    cHotspotLib hotspots;
    cConstTable table;
    bool windowOpen = false;
};

TEST_F(BattleInterfaceSections, TagsFollowSideThenModeAndRefuseOthers) {
    EXPECT_STREQ(interfaceSectionTag(ISEC_CONST, 0, 0), "[CONST_HUM_640]");
    EXPECT_STREQ(interfaceSectionTag(ISEC_GRAPH_INT, 0, 2), "[GRAPH_INT_HUM_1024]");
    EXPECT_STREQ(interfaceSectionTag(ISEC_FONT, 1, 1), "[FONT_ROB_800]");
    EXPECT_STREQ(interfaceSectionTag(ISEC_HOT, 1, 2), "[HOT_ROB_1024]");
    // One step outside each argument's range: sides are 0 and 1, modes 0 to 2, and ISEC_KINDS is
    // not a section kind. Each gives a null pointer rather than a wrong tag.
    EXPECT_EQ(interfaceSectionTag(ISEC_HOT, 2, 0), nullptr);
    EXPECT_EQ(interfaceSectionTag(ISEC_CONST, 0, 3), nullptr);
    EXPECT_EQ(interfaceSectionTag(ISEC_KINDS, 0, 0), nullptr);
}

// Each refusal ends the game with its own text and names the section; the
// tables stay empty rather than half loaded.
TEST_F(BattleInterfaceSections, ShortOrOutOfRangeSectionsEndTheGameWithTheirText) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing: each one changes
        // only the sections it is handed.
        void (*damage)(tSections&);
        const char* text;
        const char* cause;
    };
    // Two sorts of damage. A well-formed section with one entry too few must be refused with both
    // counts in the text (274 against 275, 508 against 509). A missing or truncated one must name
    // its tag. The constants cut to 4 + 4 * 10 = 44 bytes fall far short of the 1100 that 275
    // four-byte values take.
    const Case cases[] = {
        {"one constant too few", [](tSections& s) { s.constants = buildConstSection(std::vector<int32_t>(kBattleConstantCount - 1, 0)); },
         "Cannot read the constants.", "hold 274 values, the battle reads 275"},
        {"constants cut short",
         [](tSections& s) { s.constants.resize(4 + 4 * 10); },
         "Cannot read the constants.", "[CONST_HUM_640]"},
        {"no constants", [](tSections& s) { s.constants.clear(); }, "Cannot read the constants.", "[CONST_HUM_640]"},
        {"damaged subpalettes", [](tSections& s) { s.subpalettes.resize(10); }, "Cannot read the subpalettes.",
         "[SUBPALETA]"},
        {"no interface sprites", [](tSections& s) { s.interfaceSprites.clear(); },
         "Cannot read the interface sprites.", "[GRAPH_INT_HUM_640]"},
        {"one hotspot too few", [](tSections& s) { s.hotspots = tSections::hotspotSection(508); },
         "Cannot read the hotspots.", "hold 508 hotspots, the battle uses 509"},
        {"hotspots cut short", [](tSections& s) { s.hotspots.resize(s.hotspots.size() / 2); },
         "Cannot read the hotspots.", "[HOT_HUM_640]"},
        {"no help texts", [](tSections& s) { s.help.clear(); }, "Cannot read the tooltips and help texts.", "[HELP]"},
        {"help texts cut short", [](tSections& s) { s.help.resize(s.help.size() - 3); },
         "Cannot read the tooltips and help texts.", "[HELP]"},
    };
    cErrorReporter reporter;
    // The global points at a local object, so it has to be set back to null before this function
    // returns.
    errorReporter = &reporter;
    cErrorReporter::setExitHook(throwExit);
    for (const Case& c : cases) {
        // Fresh sections for each case, so one case's damage does not carry over to the next.
        tSections sections;
        c.damage(sections);
        const std::string path = write(sections);
        // Forgetting the earlier boxes lets the size check below count this case's box alone.
        plat::clearShownMessageBoxes();
        testing::internal::CaptureStderr();
        // Stays 0 if the set-up returns without ending the game, and then the check for code 1
        // fails.
        int code = 0;
        try {
            setUpBattleInterface({path, 0, 0}, libs());
        } catch (const ExitCalled& e) {
            code = e.code;
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const std::vector<plat::ShownMessageBox> shown = plat::shownMessageBoxes();
        EXPECT_EQ(code, 1) << c.what;
        // Fatal, because the lines below read shown[0].
        ASSERT_EQ(shown.size(), 1u) << c.what;
        // rfind with position 0 can match only at the start, so this asks whether the box begins
        // with the case's text.
        EXPECT_EQ(shown[0].text.rfind(c.text, 0), 0u) << c.what << ": " << shown[0].text;
        EXPECT_NE(log.find(c.cause), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(shown[0].text.find(c.cause), std::string::npos) << c.what << ": the box names the cause";
        // Only the table whose own section was damaged is checked for emptiness, since a table
        // read before the refusal may rightly be filled.
        if (std::string(c.text) == "Cannot read the constants.") {
            EXPECT_EQ(table.count(), 0) << c.what;
        }
        if (std::string(c.text) == "Cannot read the hotspots.") {
            EXPECT_EQ(hotspots.count(), 0) << c.what;
        }
        // Drops whatever was loaded before the refusal, so the next case starts from empty tables.
        releaseBattleTables(libs());
    }
    plat::clearShownMessageBoxes();
    cErrorReporter::setExitHook(nullptr);
    errorReporter = nullptr;
}

// The panels' controls on the list start usable, the first interface mode's
// tab selected; the ones it leaves out stay as the section has them.
TEST_F(BattleInterfaceSections, SetUpEnablesTheBattlesHotspotsAndSelectsTheFirstTab) {
    const std::string path = write(tSections());
    ASSERT_TRUE(setUpBattleInterface({path, 0, 0}, libs()));
    EXPECT_EQ(table.count(), kBattleConstantCount);
    EXPECT_EQ(lib.bankCount(), 2) << "the interface sprites are the battle's second bank";
    ASSERT_EQ(hotspots.count(), kBattleHotspotCount);
    // The numbers sit on the edges of the enabled ranges and pair with the disabled ones further
    // down: 16 is on and 17 off, 173 and 175 are on with 174 off between them, 340 is off, 341 on
    // and 342 off. The last, 508, is the final index of the 509 hotspots. Moving a range by one
    // breaks at least one of the two lists.
    for (int n : {0, 11, 12, 14, 16, 171, 172, 173, 175, 274, 278, 285, 287, 311, 341, 398, 406, 411, 425, 496, 508}) {
        const tHotspot& h = hotspots.hotspot(n);
        EXPECT_TRUE(h.disabled == 0 && h.hidden == 0 && h.state == HOT_NORMAL) << n;
    }
    // Kept out of the list above because the selected tab is in state HOT_DOWN, not HOT_NORMAL.
    EXPECT_EQ(hotspots.hotspot(13).state, HOT_DOWN);
    // The help texts are read and both cursor boxes stay inside the map view.
    ASSERT_NE(helpTips, nullptr);
    ASSERT_NE(helpTips->table(), nullptr);
    EXPECT_EQ(helpTips->table()->count(), 2);
    EXPECT_EQ(helpTips->clip().left, 8);
    EXPECT_EQ(helpTips->clip().right, 631);
    ASSERT_NE(recycleTag, nullptr);
    // Neighbours of the enabled ranges, which must still have all three values that
    // hotspotSection() gave them.
    for (int n : {17, 170, 174, 176, 273, 279, 286, 312, 340, 342, 397, 407, 410, 426, 495}) {
        const tHotspot& h = hotspots.hotspot(n);
        EXPECT_TRUE(h.disabled == 1 && h.hidden == 1 && h.state == HOT_UNAVAILABLE) << n;
    }
    // The release must empty the constants and also null the global pointers, so nothing reaches
    // the tables once the battle is over.
    releaseBattleTables(libs());
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(battleSubpalettes(), nullptr);
    EXPECT_EQ(helpTips, nullptr);
    EXPECT_EQ(recycleTag, nullptr);
}

// With the battle's symbol table and unit panel in place, the set-up reads
// the side's symbols and the help keys, each refusal ending the game with its
// own text; then the panel's controls start disabled.
TEST_F(BattleInterfaceSections, SymbolsAndHelpKeysAreReadOrEndTheGame) {
    // This symbol table hides the fixture's constant table of the same name inside the test body.
    // libs() is a member function and still hands out the constant table.
    cSymbolLib table;
    cUnitPanel panel;
    // The set-up fills these two through the globals, not through libs(). Both point at locals and
    // are cleared at the end of the test.
    symbols = &table;
    unitPanel = &panel;
    cErrorReporter reporter;
    errorReporter = &reporter;
    cErrorReporter::setExitHook(throwExit);
    const struct {
        const char* what;
        void (*damage)(tSections&);
        const char* text;
        const char* cause;
    } cases[] = {
        {"no symbols", [](tSections& s) { s.symbols.clear(); }, "Cannot read the symbols.", "[SIMBOLO_HUM_640]"},
        {"a symbol of type 384", [](tSections& s) { s.symbols = buildSymbolSection({{0, 1, 384, 2, 3, 4}}); },
         "Cannot read the symbols.", "[SIMBOLO_HUM_640]"},
        {"symbols cut short", [](tSections& s) { s.symbols.resize(s.symbols.size() - 3); }, "Cannot read the symbols.",
         "[SIMBOLO_HUM_640]"},
        {"no help keys", [](tSections& s) { s.helpKeys.clear(); }, "Cannot read the help texts.", "[HELP_KEY]"},
    };
    // Same course as the refusal loop above: damage, write, catch the exit, then compare the code,
    // the box and the log.
    for (const auto& c : cases) {
        tSections sections;
        c.damage(sections);
        const std::string path = write(sections);
        plat::clearShownMessageBoxes();
        testing::internal::CaptureStderr();
        int code = 0;
        try {
            setUpBattleInterface({path, 0, 0}, libs());
        } catch (const ExitCalled& e) {
            code = e.code;
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const std::vector<plat::ShownMessageBox> shown = plat::shownMessageBoxes();
        EXPECT_EQ(code, 1) << c.what;
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].text.rfind(c.text, 0), 0u) << c.what << ": " << shown[0].text;
        EXPECT_NE(log.find(c.cause), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(shown[0].text.find(c.cause), std::string::npos) << c.what << ": the box names the cause";
        if (std::string(c.text) == "Cannot read the symbols.") {
            EXPECT_EQ(table.recordCount(), 0) << c.what;
        }
        releaseBattleTables(libs());
    }
    plat::clearShownMessageBoxes();
    cErrorReporter::setExitHook(nullptr);
    errorReporter = nullptr;
    // A good file after the refusals shows that they left nothing behind that stops a later
    // set-up.
    ASSERT_TRUE(setUpBattleInterface({write(tSections()), 0, 0}, libs()));
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.typeForHotspot(18), 5);
    // Fatal, because the help keys are dereferenced in the lines below.
    ASSERT_NE(panel.helpKeys(), nullptr);
    EXPECT_EQ(panel.helpKeys()->count(), 2);
    EXPECT_STREQ((*panel.helpKeys())[1], "Esc\x02\x02Menu\x02");
    for (int n : {312, 317, 318, 159, 170, 392, 397, 426, 431}) EXPECT_EQ(hotspots.hotspot(n).disabled, 1) << n;
    releaseBattleTables(libs());
    symbols = nullptr;
    unitPanel = nullptr;
}

// Entry 255 of each ramp is its colour at full strength, darkened by d/8.
TEST(InterfaceColourTables, EachSideTakesItsColoursAndTheTextRampsAreShared) {
    cFontLib fonts;  // no screen: the ramps stay in RGB 565
    // make_unique value-initialises the struct, and the check that entry 0 is untouched relies on
    // it starting at zero.
    auto view = std::make_unique<tInterf>();
    // Packs a colour as RGB 565, dropping the low three bits of red and blue and the low two of
    // green. For (127, 86, 0) that is 0x7800 | 0x02A0 = 0x7AA0.
    const auto rgb = [](int r, int g, int b) { return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); };
    makeInterfaceColourTables(*view, 0, fonts);
    EXPECT_EQ(view->symbolColoursHighlighted[0][255], rgb(255, 172, 0));
    // The first index is the darkening d: at 4 of 8, 255 becomes 127 and 172 becomes 86.
    EXPECT_EQ(view->symbolColoursHighlighted[4][255], rgb(127, 86, 0));
    EXPECT_EQ(view->symbolColoursPressed[0][255], rgb(255, 255, 0));
    EXPECT_EQ(view->symbolColoursNormal[255], rgb(200, 140, 0));
    EXPECT_EQ(view->symbolColoursDisabled[255], rgb(112, 108, 88));
    // Seven eighths darker leaves 255 / 8, cut down to 31 in each channel.
    EXPECT_EQ(view->whiteTextColours[7][255], rgb(31, 31, 31));
    EXPECT_EQ(view->redTextColours[255], rgb(255, 0, 0));
    EXPECT_EQ(view->greenTextColours[255], rgb(0, 255, 0));
    EXPECT_EQ(view->yellowTextColours[255], rgb(255, 255, 0));
    EXPECT_EQ(view->symbolColoursNormal[0], 0) << "entry 0 is left as it was";
    // Filled into the same struct again, so the second side's colours have to overwrite the first
    // side's.
    makeInterfaceColourTables(*view, 1, fonts);
    EXPECT_EQ(view->symbolColoursHighlighted[0][255], rgb(112, 255, 255));
    EXPECT_EQ(view->symbolColoursPressed[0][255], rgb(224, 255, 255));
    EXPECT_EQ(view->symbolColoursNormal[255], rgb(32, 188, 200));
    EXPECT_EQ(view->symbolColoursDisabled[255], rgb(108, 108, 112));
    EXPECT_EQ(view->whiteTextColours[0][255], rgb(255, 255, 255));
}

// A 1024 battle sets its mode and brings the screen back to 640x480; a 640
// battle sets none at the start, and the close still sets 640x480.
TEST_F(BattleInterfaceSections, CloseReturnsTo640x480WhateverTheBattlesMode) {
    tSections s;
    DataFileWriter data;
    data.addSection("[GRAPH_SPR]", s.sprites);
    // One file serves both modes, with the same bytes under the 640 and the 1024 tags. It holds no
    // symbol or help key section, and the set-up does not ask for them while no symbol table or
    // unit panel is in place.
    for (const char* width : {"640", "1024"}) {
        data.addSection(std::string("[CONST_HUM_") + width + "]", s.constants);
        data.addSection(std::string("[GRAPH_INT_HUM_") + width + "]", s.interfaceSprites);
        data.addSection(std::string("[HOT_HUM_") + width + "]", s.hotspots);
    }
    data.addSection("[SUBPALETA]", s.subpalettes);
    data.addSection("[HELP]", s.help);
    const std::string path = dir.file("modes.dat");
    ASSERT_TRUE(data.write(path));
    // The 1024 battle goes first, so the 640 battle, which sets no mode itself, starts on the
    // screen the first close brought back.
    for (int mode : {2, 0}) {
        ASSERT_EQ(lib.loadSpriteBank(path, "[GRAPH_SPR]"), 1);
        if (mode != 0) {
            ASSERT_TRUE(setBattleDisplayMode(lib, mode));
        }
        ASSERT_TRUE(setUpBattleInterface({path, 0, mode}, libs())) << mode;
        EXPECT_EQ(lib.width(), mode == 2 ? 1024 : 640);
        // The tables are released first, then the close drops the interface bank and sets the
        // mode.
        releaseBattleTables(libs());
        closeBattleInterface(libs());
        EXPECT_EQ(lib.width(), 640) << mode;
        EXPECT_EQ(lib.height(), 480) << mode;
        EXPECT_EQ(lib.bankCount(), 1) << "the battle sprites stay for the menu";
    }
}

}  // namespace
