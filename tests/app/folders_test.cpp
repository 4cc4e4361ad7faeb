/*
 * Checks the helpers that delete, search, create and name folders, using real files in a temporary
 * installation. The fixture points the global pathApp at that folder, and at() builds the expected
 * paths from the same root. deleteFolder and findFile both leave pathApp as the process's current
 * directory, so that is checked after them and the fixture holds a guard for it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "platform/files.h"
#include "test_support.h"

using testsupport::writeFile;

namespace {

// pathApp is a temporary installation folder for each test.
class FoldersTest : public testing::Test {
protected:
    void SetUp() override {
        // Zeroing first guarantees the terminator, since strncpy below never writes the last byte.
        std::memset(pathApp, 0, sizeof pathApp);
        std::strncpy(pathApp, dir_.path().c_str(), sizeof pathApp - 1);
    }
    std::string at(const std::string& relative) const { return plat::joinPath(dir_.path(), relative); }
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    void makeFolders(const std::string& relative) const { ASSERT_TRUE(plat::createDirectories(at(relative))); }

    // Declared before dir_, so it is built before the temporary folder exists and destroyed after
    // that folder's own destructor has run.
    apptest::KeepCurrentDirectory keep_;
    testsupport::TempDir dir_;
};

}  // namespace

TEST_F(FoldersTest, DeleteFolderRemovesFilesAndAnEmptiedFolder) {
    makeFolders("Players/Ana");
    writeFile(at("Players/Ana/VESKARN.CFG"), "settings");
    writeFile(at("Players/Ana/one.sav"), "save");
    EXPECT_EQ(deleteFolder(at("Players/Ana")), 1);
    EXPECT_FALSE(plat::directoryExists(at("Players/Ana")));
    EXPECT_EQ(plat::currentDirectory(), dir_.path()) << "pathApp is current again";
}

TEST_F(FoldersTest, DeleteFolderLeavesSubFoldersAndTheirFolder) {
    makeFolders("Players/Ben/old");
    writeFile(at("Players/Ben/VESKARN.CFG"), "settings");
    writeFile(at("Players/Ben/old/kept.sav"), "save");
    // The result is 1 even though the folder stays: a sub-folder is no failure, so success does
    // not prove the folder is gone.
    EXPECT_EQ(deleteFolder(at("Players/Ben")), 1);
    EXPECT_FALSE(plat::fileExists(at("Players/Ben/VESKARN.CFG")));
    EXPECT_TRUE(plat::fileExists(at("Players/Ben/old/kept.sav")));
    EXPECT_TRUE(plat::directoryExists(at("Players/Ben")));
}

TEST_F(FoldersTest, DeleteFolderOfAMissingFolderFails) {
    EXPECT_EQ(deleteFolder(at("Players/Nobody")), 0);
}

TEST_F(FoldersTest, DeleteFolderFailsAndKeepsTheFolderWhenPathAppIsGone) {
    makeFolders("Players/Cid");
    // With pathApp missing, deleteFolder cannot step back out of the folder it is emptying, so it
    // reports 0 and leaves the folder.
    std::strcpy(pathApp, at("vanished").c_str());
    EXPECT_EQ(deleteFolder(at("Players/Cid")), 0);
    EXPECT_TRUE(plat::directoryExists(at("Players/Cid"))) << "not removed while it is the current folder";
}

TEST_F(FoldersTest, FindFileSearchesTheTreeDownToSevenLevels) {
    makeFolders("Maps/a/b");
    makeFolders("Maps/1/2/3/4/5/6/7/8");
    writeFile(at("Maps/top.map"), "");
    writeFile(at("Maps/a/b/deep.map"), "");
    writeFile(at("Maps/1/2/3/4/5/6/7/seventh.map"), "");
    writeFile(at("Maps/1/2/3/4/5/6/7/8/eighth.map"), "");
    makeFolders("Maps/folder.map");  // a folder is not the file looked for

    struct Case {
        const char* name;
        int result;
        const char* path;
    };
    const Case cases[] = {
        {"top.map", 1, "Maps/top.map"},
        {"deep.map", 1, "Maps/a/b/deep.map"},
        {"seventh.map", 1, "Maps/1/2/3/4/5/6/7/seventh.map"},
        {"eighth.map", 0, "Maps/eighth.map"},
        {"folder.map", 0, "Maps/folder.map"},
        {"none.map", 0, "Maps/none.map"},
    };
    for (const Case& c : cases) {
        // findFile takes the name in and hands the path back in the same string, so each case
        // needs a fresh copy.
        std::string name = c.name;
        EXPECT_EQ(findFile(name, "Maps"), c.result) << c.name;
        EXPECT_EQ(name, at(c.path)) << c.name;
        EXPECT_EQ(plat::currentDirectory(), dir_.path()) << c.name;
    }
}

TEST_F(FoldersTest, FindFileWithoutAFolderSearchesTheInstallation) {
    makeFolders("Maps");
    writeFile(at("Maps/x.map"), "");
    std::string name = "x.map";
    EXPECT_EQ(findFile(name, ""), 1);
    EXPECT_EQ(name, at("Maps/x.map"));
}

TEST_F(FoldersTest, FindFileCreatesAMissingFolder) {
    std::string name = "first.map";
    // The search fails but has a side effect: the folder it was asked to look in now exists.
    EXPECT_EQ(findFile(name, "Maps"), 0);
    EXPECT_EQ(name, at("Maps/first.map"));
    EXPECT_TRUE(plat::directoryExists(at("Maps")));
}

TEST_F(FoldersTest, NamesFromOutsideMustBePlain) {
    makeFolders("Maps/inner");
    writeFile(at("secret.txt"), "");
    writeFile(at("Maps/inner/x.map"), "");
    // The first two names lead from Maps to files that do exist, so a 0 here means refused, not
    // absent. The untouched name tells the same, because an ordinary miss would have replaced it
    // with a path.
    for (const char* bad : {"../secret.txt", "inner/x.map", "..", ""}) {
        std::string name = bad;
        EXPECT_EQ(findFile(name, "Maps"), 0) << bad;
        EXPECT_EQ(name, bad) << "left as it was";
    }

    std::string folder;
    // No Players folder was made in this test, so the path is built without needing the folder to
    // exist.
    EXPECT_TRUE(playerFolder("Ana", folder));
    EXPECT_EQ(folder, at("Players/Ana"));
    for (const char* bad : {"../Ana", "a/b", "a\\b", "..", ".", ""}) {
        std::string out = "unchanged";
        EXPECT_FALSE(playerFolder(bad, out)) << bad;
        EXPECT_EQ(out, "unchanged") << bad;
    }
    EXPECT_FALSE(playerFolder(nullptr, folder));
}

TEST_F(FoldersTest, CreateDirectoryMakesOneFolder) {
    EXPECT_NE(createDirectory(at("Screenshots")), 0);
    EXPECT_TRUE(plat::directoryExists(at("Screenshots")));
    EXPECT_EQ(createDirectory(at("Screenshots")), 0) << "already there";
    // The parent a is missing, and unlike plat::createDirectories this call does not make it.
    EXPECT_EQ(createDirectory(at("a/b")), 0) << "one level only";
}
