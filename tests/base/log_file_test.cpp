#include "base/log_file.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/system.h"
#include "test_support.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

std::string banner() {
    return "================\nVESKARN LOG FILE\n================\n\n[System Information]\n"
           "Operating System: " + plat::osDescription() + "\n"
           "Physical Memory : " + std::to_string(plat::physicalMemoryBytes() / 1024) + " kb\n";
}

}  // namespace

TEST(LogFile, NewLogTruncatesTheOldOneAndStartsWithTheBanner) {
    TempDir dir;
    const std::string path = dir.file("Veskarn.log");
    writeFile(path, "the log of the previous run\n");
    int32_t loggingOn = 1;
    cLogFile log(&loggingOn);
    log.open(path);
    EXPECT_EQ(readFile(path), banner());
}

TEST(LogFile, EveryWriteReachesTheDiscUnlessHeld) {
    TempDir dir;
    const std::string path = dir.file("Veskarn.log");
    int32_t loggingOn = 1;
    cLogFile log(&loggingOn);
    log.open(path);

    // Not held: each line is on disc as soon as write returns, so a crash
    // right after it loses nothing.
    EXPECT_EQ(log.write("first line\n"), 11);
    EXPECT_EQ(readFile(path), banner() + "first line\n");
    EXPECT_GT(log.writef("Reading %s...\n", "strings"), 0);
    EXPECT_EQ(readFile(path), banner() + "first line\nReading strings...\n");

    // Held: appended to the same open file until it is closed.
    ASSERT_NE(log.hold(), nullptr);
    EXPECT_EQ(log.hold(), log.hold()) << "holding twice keeps the one open file";
    log.write("held 1\n");
    log.write("held 2\n");
    log.close();
    EXPECT_EQ(readFile(path), banner() + "first line\nReading strings...\nheld 1\nheld 2\n");
}

TEST(LogFile, LoggingOffTouchesNothing) {
    TempDir dir;
    const std::string path = dir.file("Veskarn.log");
    int32_t loggingOn = 0;
    cLogFile log(&loggingOn);
    log.open(path);
    EXPECT_EQ(log.write("line\n"), 0);
    EXPECT_EQ(log.writef("%d\n", 1), 0);
    EXPECT_EQ(log.hold(), nullptr);
    EXPECT_FALSE(plat::fileExists(path));

    // Switching logging on later writes to a log that was never opened:
    // still nothing, because the path was never taken.
    loggingOn = 1;
    EXPECT_EQ(log.write("line\n"), 0);
    EXPECT_FALSE(plat::fileExists(path));
}

TEST(LogFile, AFolderThatCannotHoldTheLogIsIgnored) {
    TempDir dir;
    const std::string path = dir.file("missing/Veskarn.log");
    int32_t loggingOn = 1;
    cLogFile log(&loggingOn);
    log.open(path);
    EXPECT_EQ(log.write("line\n"), 0);
    EXPECT_EQ(log.hold(), nullptr);
    log.close();
}

TEST(LogFile, LogLineWritesThroughTheGlobalLogWhenItExists) {
    TempDir dir;
    const std::string path = dir.file("Veskarn.log");
    logLine("no log yet %d\n", 1);  // must be harmless
    int32_t loggingOn = 1;
    cLogFile log(&loggingOn);
    log.open(path);
    logFile = &log;
    logLine("Releasing %s...\n", "sprites");
    // A refusal written without its newline still ends its line.
    logLine("Player table: refused player count %d", 9);
    logLine("next");
    logFile = nullptr;
    EXPECT_EQ(readFile(path), banner() + "Releasing sprites...\nPlayer table: refused player count 9\nnext\n");
}
