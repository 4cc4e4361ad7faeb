/*
 * Runs the path and folder functions against fresh temporary folders and compares what they return
 * with the names really on disk. Paths are compared as text, so the tests see how each part of a
 * path is spelled and not merely that it reaches the entry. Plain names, joining and parents are
 * checked on strings alone, with no folder made.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testsupport::TempDir;

TEST(Files, ResolvePathFindsNamesSpelledInAnotherCase) {
    TempDir dir;
    ASSERT_TRUE(plat::createDirectories(dir.file("Screenshots/Film")));
    testsupport::writeFile(dir.file("Screenshots/Film/Shot01.bmp"), "BM");

    // Each part of the path is matched by itself. In the last case FILM becomes Film, the dots
    // stay as written, and the film after them is matched again inside Screenshots.
    struct Case {
        const char* asked;
        const char* found;
    } cases[] = {
        {"SCREENSHOTS", "Screenshots"},
        {"screenshots/FILM/shot01.BMP", "Screenshots/Film/Shot01.bmp"},
        {"Screenshots/Film/Shot01.bmp", "Screenshots/Film/Shot01.bmp"},
        // Names to be created keep their spelling; so does all below a miss.
        {"SCREENSHOTS/Shot02.bmp", "Screenshots/Shot02.bmp"},
        {"Missing/FILM/x", "Missing/FILM/x"},
        {"SCREENSHOTS/./FILM/../film", "Screenshots/./Film/../Film"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::resolvePath(dir.file(c.asked)), dir.file(c.found)) << c.asked;
    }

    // The file functions use it, so the game's spelling reaches the file.
    std::FILE* file = plat::openFile(dir.file("SCREENSHOTS/FILM/SHOT01.BMP"), "rb");
    ASSERT_NE(file, nullptr);
    char magic[2] = {};
    EXPECT_EQ(std::fread(magic, 1, 2, file), 2u);
    std::fclose(file);
    EXPECT_TRUE(plat::fileExists(dir.file("screenshots/film/shot01.bmp")));
    EXPECT_TRUE(plat::directoryExists(dir.file("SCREENSHOTS/film")));
    // The name does resolve to Screenshots/Film, but a folder is not a file.
    EXPECT_FALSE(plat::fileExists(dir.file("SCREENSHOTS/film")));
}

TEST(Files, NamesDifferingOnlyInCaseResolveTheSameInAnyListingOrder) {
    std::vector<std::string> names = {"data.DAT", "DATA.dat", "Data.dat", "other"};
    // next_permutation stops after the last order in sorting sequence, so only a sorted start
    // visits all 24 orders of the four names.
    std::sort(names.begin(), names.end());
    do {
        // No entry is spelled exactly so, and three match without case. Capitals sort before small
        // letters, so DATA.dat comes before Data.dat and data.DAT.
        EXPECT_EQ(plat::pickNameIgnoringCase(names, "DATA.DAT"), "DATA.dat") << "the smallest spelling";
        EXPECT_EQ(plat::pickNameIgnoringCase(names, "Data.dat"), "Data.dat") << "the exact spelling";
        // A name that is only the beginning of an entry does not match; the empty string means
        // none was found.
        EXPECT_EQ(plat::pickNameIgnoringCase(names, "data.da"), "");
    } while (std::next_permutation(names.begin(), names.end()));

    // On disk, whichever of the two names the folder lists first.
    for (const bool upperFirst : {true, false}) {
        // A new folder for each pass, so the two files are really created in both orders.
        TempDir dir;
        testsupport::writeFile(dir.file(upperFirst ? "MAP.txt" : "map.TXT"), "1");
        testsupport::writeFile(dir.file(upperFirst ? "map.TXT" : "MAP.txt"), "2");
        EXPECT_EQ(plat::resolvePath(dir.file("Map.Txt")), dir.file("MAP.txt")) << upperFirst;
    }
}

TEST(Files, ResolvePathWorksOnRelativePaths) {
    TempDir dir;
    ASSERT_TRUE(plat::createDirectory(dir.file("Maps")));
    const std::string before = plat::currentDirectory();
    ASSERT_TRUE(plat::setCurrentDirectory(dir.path()));
    // The missing file keeps its spelling, and the result stays relative.
    EXPECT_EQ(plat::resolvePath("MAPS/new.map"), "Maps/new.map");
    EXPECT_TRUE(plat::setCurrentDirectory("MAPS"));
    EXPECT_EQ(plat::currentDirectory(), dir.file("Maps"));
    // The working directory belongs to the whole process. The checks since the change are EXPECTs,
    // which carry on after a failure, so this line is still reached.
    ASSERT_TRUE(plat::setCurrentDirectory(before));
}

TEST(Files, PlainNamesOnly) {
    struct Case {
        // A std::string and not a char pointer, because the last name holds a NUL: cut at it, the
        // name would be "a", which is plain.
        std::string name;
        bool plain;
    } cases[] = {
        {"Bob", true},        {"save 01.sav", true}, {"...", true},
        {"", false},          {".", false},          {"..", false},
        {"a/b", false},       {"/etc", false},       {"a\\b", false},
        {"..\\x", false},     {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::isPlainName(c.name), c.plain) << c.name;
}

TEST(Files, JoinPathUsesExactlyOneSlash) {
    EXPECT_EQ(plat::joinPath("a", "b"), "a/b");
    EXPECT_EQ(plat::joinPath("a/", "/b"), "a/b");
    EXPECT_EQ(plat::joinPath("/", "b"), "/b");
    // An empty side adds no slash, so "b" does not turn into the absolute "/b".
    EXPECT_EQ(plat::joinPath("", "b"), "b");
    EXPECT_EQ(plat::joinPath("a", ""), "a");
    EXPECT_EQ(plat::parentPath("a/b/c"), "a/b");
    EXPECT_EQ(plat::parentPath("/c"), "/");
    EXPECT_EQ(plat::parentPath("c"), "");
}

TEST(Files, FolderLifecycle) {
    TempDir dir;
    const std::string folder = dir.file("Players/Bob");
    EXPECT_FALSE(plat::createDirectory(folder)) << "parent missing";
    ASSERT_TRUE(plat::createDirectories(folder));
    EXPECT_TRUE(plat::createDirectories(folder)) << "existing is fine";
    EXPECT_FALSE(plat::createDirectory(folder)) << "not created anew";
    testsupport::writeFile(folder + "/settings.cfg", "x");
    ASSERT_TRUE(plat::createDirectory(folder + "/Saves"));

    auto entries = plat::listDirectory(dir.file("PLAYERS/bob"));
    // The sort makes the indexes below independent of the listing order; the capital S of Saves
    // puts it before settings.cfg.
    std::sort(entries.begin(), entries.end(),
              [](const plat::DirEntry& a, const plat::DirEntry& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Saves");
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(entries[1].name, "settings.cfg");
    EXPECT_FALSE(entries[1].isDirectory);
    // A missing folder gives an empty list, the same as a folder with nothing in it.
    EXPECT_TRUE(plat::listDirectory(dir.file("nothing")).empty());

    // Removal works from the inside out: the file and the subfolder have to go before the folder
    // itself can.
    EXPECT_FALSE(plat::removeDirectory(folder)) << "not empty";
    EXPECT_TRUE(plat::removeFile(folder + "/SETTINGS.CFG"));
    EXPECT_TRUE(plat::removeDirectory(folder + "/saves"));
    EXPECT_TRUE(plat::removeDirectory(folder));
    EXPECT_FALSE(plat::directoryExists(folder));
}

}  // namespace
