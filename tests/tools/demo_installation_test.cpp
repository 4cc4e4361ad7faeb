/*
 * Writes demo installations into temporary folders and reads them back through the program's own
 * string, constant, colour remap, command page and settings readers. An installation comes either
 * from the writer under test, which builds it whole, or from a copy of the shared one where only
 * the content matters or a starting point is needed. The fixture supplies the heap that the tables
 * load into, so tests that load one belong to it. The last test runs the data kit as a separate
 * process and judges it by exit code, output and files.
 */
#include "demo_installation.h"

#include <gtest/gtest.h>

#include <string>

#include "base/const_table.h"
#include "base/fatal_texts.h"
#include "base/memory_heap.h"
#include "base/string_table.h"
#include "demo_copy.h"
#include "engine/subpalette_table.h"
#include "objects/command_pages.h"
#include "platform/files.h"
#include "platform/settings_store.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

// The same key path serves both scopes: the machine scope holds paths and version, the user scope
// the player's own settings. Each open also names the installation's registry.ini.
const char* const kKey = "SOFTWARE\\Marvolden\\Veskarn";

// The string table reads into the game's heap.
class DemoInstallation : public testing::Test {
protected:
    // A single arena of 1024 KB, set up before the test body so that it exists when the first
    // table loads.
    void SetUp() override {
        const int32_t arenaKb[] = {1024};
        memoryHeap.init(1, arenaKb);
    }
    // Runs after the test body has returned, so the tables local to it are destroyed before their
    // memory is released.
    void TearDown() override { memoryHeap.releaseAll(); }
};

TEST_F(DemoInstallation, WritesACompleteInstallation) {
    TempDir tmp;
    const std::string root = tmp.file("game");
    std::string error;
    ASSERT_TRUE(writeDemoInstallation(root, error)) << error;

    for (const char* folder : {"Players", "Players/Player", "Maps", "Screenshots", "cd/music", "cd/video"})
        EXPECT_TRUE(plat::directoryExists(root + "/" + folder)) << folder;

    cStringTable texts;
    ASSERT_EQ(texts.load(root + "/Veskarn.dat", "[STRING]"), 1);
    // A lower bound rather than an exact count, so texts can be added; it also covers the highest
    // index read below, 546.
    EXPECT_GE(texts.count(), 600);
    for (int index : {0, 1, 2, 4, 5, 7, 8, 10, 12, 14, 25, 27, 31, 546})
        EXPECT_STRNE(texts[index], "") << index;
    EXPECT_STREQ(texts[0], "Not enough memory.");
    EXPECT_STREQ(texts[14], "The display cannot show 640x480 in 16-bit colour.");

    const std::string registry = root + "/registry.ini";
    plat::SettingsKey machine;
    ASSERT_TRUE(machine.open(plat::SettingsScope::Machine, kKey, false, registry));
    std::string text;
    uint32_t value = 0;
    EXPECT_TRUE(machine.readString("pathApp", text));
    EXPECT_EQ(text, root);
    EXPECT_TRUE(machine.readString("pathCdMusic", text));
    EXPECT_EQ(text, root + "/cd/music");
    EXPECT_TRUE(machine.readString("pathCdVideo", text));
    EXPECT_EQ(text, root + "/cd/video");
    EXPECT_TRUE(machine.readDword("AppVersion", value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(machine.readDword("AppLanguage", value));
    EXPECT_EQ(value, 2u);

    // The user scope is read from the same registry.ini; these are the values a new installation
    // starts with.
    plat::SettingsKey user;
    ASSERT_TRUE(user.open(plat::SettingsScope::User, kKey, false, registry));
    EXPECT_TRUE(user.readString("LastID", text));
    EXPECT_EQ(text, "Player");
    EXPECT_TRUE(user.readDword("Brightness", value));
    EXPECT_EQ(value, 4u);
}

// What the battle interface reads beside the types: each unit and building
// type's command pages, the command refusals' texts, and the placement
// markers' two colour remaps named by constant 115, in the data file of the
// program's shared installation, as the data kit wrote it.
TEST_F(DemoInstallation, CarriesTheCommandPagesRefusalTextsAndMarkerRemaps) {
    TempDir tmp;
    const std::string root = tmp.file("game");
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(root, error)) << error;
    const std::string data = root + "/Veskarn.dat";
    // Fills the shared page table that commandPage reads, so it comes before the three lookups,
    // and the release comes after them.
    ASSERT_EQ(readCommandPages(data, "[COMMAND_PAGES]"), 1);
    EXPECT_GT(commandPage(0, 0).count, 0) << "the engineer";
    EXPECT_GT(commandPage(25, 2).count, 0) << "the constructor's first build menu";
    EXPECT_GT(commandPage(13, 0).count, 0) << "the factory";
    releaseCommandPages();

    cStringTable texts;
    ASSERT_EQ(texts.load(data, "[STRING]"), 1);
    for (int index : {234, 238, 239, 361, 362, 370, 373, 376, 379, 387, 388, 389, 390, 391, 392, 393, 394, 403, 408,
                      410, 418, 419, 420, 424, 426, 428, 429, 431, 441, 472, 476})
        EXPECT_NE(std::string(texts[index]), "Text " + std::to_string(index)) << index;
    // Every text a fatal error can show has its words.
    for (int index : kFatalTextNumbers) {
        // Stricter than the loop above: an empty text fails here as well as the numbered form,
        // such as "Text 5" at index 5.
        const std::string shown = texts[index];
        EXPECT_TRUE(!shown.empty() && shown != "Text " + std::to_string(index)) << index;
    }

    cConstTable constants;
    ASSERT_EQ(constants.load(data, "[CONST_ROB_1024]"), 1);
    cSubpaletteTable remaps;
    ASSERT_EQ(remaps.load(data, "[SUBPALETA]"), 1);
    // The constant names the first remap and the second has the next number: a constant of n gives
    // n and n + 1. A negative find means absent, so both are checked before they serve as indices.
    const int blocked = remaps.find(constants.value32(115)), free = remaps.find(constants.value32(115) + 1);
    ASSERT_GE(blocked, 0);
    ASSERT_GE(free, 0);
    // One colour entry that differs is enough to show that the two markers are not drawn through
    // the same remap.
    EXPECT_NE(remaps.palette(blocked, 0)[200], remaps.palette(free, 0)[200]);
}

TEST_F(DemoInstallation, RelativeFolderIsStoredAbsoluteAndRewritingWorks) {
    TempDir tmp;
    // The working directory belongs to the whole process, so it is remembered here for the tests
    // that follow.
    const std::string before = plat::currentDirectory();
    ASSERT_TRUE(plat::setCurrentDirectory(tmp.path()));
    // Read back rather than taken from the temporary folder, since the system may spell the same
    // directory differently, for instance through a symbolic link.
    const std::string here = plat::currentDirectory();
    std::string error;
    bool first = writeDemoInstallation("rel/game/", error);
    bool second = writeDemoInstallation("rel/game", error);  // over an existing one
    // Restored before the results are asserted, because a failed ASSERT leaves the test at once.
    plat::setCurrentDirectory(before);
    ASSERT_TRUE(first && second) << error;

    plat::SettingsKey machine;
    ASSERT_TRUE(machine.open(plat::SettingsScope::Machine, kKey, false,
                             tmp.file("rel/game/registry.ini")));
    std::string pathApp;
    EXPECT_TRUE(machine.readString("pathApp", pathApp));
    // The stored path is absolute and has no trailing slash, though the first call was given one.
    EXPECT_EQ(pathApp, here + "/rel/game");
}

// The installation regenerated is a copy of the program's shared one (a
// fresh one like it): writing it whole costs seconds, most under the
// sanitizers, and the test above writes one already.
TEST_F(DemoInstallation, RegeneratingKeepsThePlayersOwnSettingsAndFolders) {
    TempDir tmp;
    const std::string root = tmp.file("game");
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(root, error)) << error;
    const std::string registry = root + "/registry.ini";
    {
        // The inner block ends this key's life before the installation is written again.
        plat::SettingsKey user;
        ASSERT_TRUE(user.open(plat::SettingsScope::User, kKey, false, registry));
        // Both values differ from those a new installation gets, "Player" and 4, so a rewrite that
        // reset them would show.
        ASSERT_TRUE(user.writeString("LastID", "Ana"));
        ASSERT_TRUE(user.writeDword("Brightness", 7));
    }
    ASSERT_TRUE(plat::createDirectory(root + "/Players/Ana"));
    testsupport::writeFile(root + "/Players/Ana/VESKARN.CFG", "mine");

    ASSERT_TRUE(writeDemoInstallation(root, error)) << error;
    // Opened afresh, so the values come from the registry as the second writing left it.
    plat::SettingsKey user;
    ASSERT_TRUE(user.open(plat::SettingsScope::User, kKey, false, registry));
    std::string name;
    uint32_t brightness = 0;
    EXPECT_TRUE(user.readString("LastID", name));
    EXPECT_EQ(name, "Ana");
    EXPECT_TRUE(user.readDword("Brightness", brightness));
    EXPECT_EQ(brightness, 7u);
    EXPECT_EQ(testsupport::readFile(root + "/Players/Ana/VESKARN.CFG"), "mine");
}

// A plain TEST without the fixture's heap: no table is loaded in this process.
TEST(DataKitCommand, DemoExitsZeroOnSuccessAndOneWhenTheFolderCannotBeMade) {
    TempDir tmp;
    auto ok = testsupport::runProcess({VESKARN_DATAKIT_BINARY, "demo", tmp.file("inst")});
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_TRUE(plat::fileExists(tmp.file("inst/Veskarn.dat")));
    EXPECT_TRUE(plat::fileExists(tmp.file("inst/registry.ini")));

    // A folder below a plain file cannot be made, not even by root.
    testsupport::writeFile(tmp.file("plain"), "x");
    auto bad = testsupport::runProcess({VESKARN_DATAKIT_BINARY, "demo", tmp.file("plain/inst")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("Cannot create"), std::string::npos) << bad.output;

    auto help = testsupport::runProcess({VESKARN_DATAKIT_BINARY, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("demo <folder>"), std::string::npos);
    // Without a folder the command must fail, but the exact code is left open.
    EXPECT_NE(testsupport::runProcess({VESKARN_DATAKIT_BINARY, "demo"}).exitCode, 0);
}

}  // namespace
