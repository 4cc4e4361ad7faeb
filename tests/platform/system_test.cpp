/*
 * Checks the services taken from the operating system: the lock that allows one running copy,
 * reserved memory, and message boxes without a screen. The lock and the record of shown boxes are
 * state of the whole process, so the tests release or clear them before they end. The same goes
 * for the environment variables that decide where the lock file lives.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

namespace {

TEST(System, SingleInstanceLockRefusesASecondHolder) {
    testsupport::TempDir dir;
    const std::string lock = dir.file("sub/registry.ini.lock");  // folder made on demand
    ASSERT_TRUE(plat::acquireSingleInstance(lock));
    // The refusal holds within one process too, so no second program is needed to test it.
    EXPECT_FALSE(plat::acquireSingleInstance(lock));
    plat::releaseSingleInstance();
    EXPECT_TRUE(plat::acquireSingleInstance(lock));
    plat::releaseSingleInstance();
    EXPECT_FALSE(plat::fileExists(lock)) << "a released lock leaves no file behind";
}

TEST(System, ReservedMemoryOnceCommittedIsZeroedAndWritable) {
    constexpr size_t SIZE = 4u << 20;
    auto* block = static_cast<unsigned char*>(plat::reserveMemory(SIZE));
    ASSERT_NE(block, nullptr);
    // Reserving comes first and committing second; the block is not touched until both have
    // succeeded.
    ASSERT_TRUE(plat::commitMemory(block, SIZE));
    EXPECT_EQ(block[0], 0);
    // The first and the last byte together show that the commit reached both ends of the 4 MiB.
    EXPECT_EQ(block[SIZE - 1], 0);
    std::memset(block, 0xAB, SIZE);
    EXPECT_EQ(block[SIZE / 2], 0xAB);
    plat::releaseMemory(block, SIZE);
    EXPECT_EQ(plat::reserveMemory(0), nullptr);
    EXPECT_FALSE(plat::commitMemory(nullptr, SIZE));
    EXPECT_GT(plat::physicalMemoryBytes(), 0u);
}

TEST(System, ALockThatCannotBeCreatedIsNoSecondCopy) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("file"), "x");
    // Below a plain file no folder can be made, even by root.
    const std::string lock = dir.file("file/veskarn/x.lock");
    std::string problem;
    // Failed is kept apart from HeldElsewhere, so a folder that cannot be made is not mistaken for
    // another running copy.
    EXPECT_EQ(plat::lockSingleInstance(lock, problem), plat::InstanceLock::Failed);
    const std::string expected = "Cannot create the folder " + dir.file("file/veskarn") + " for the lock file: ";
    // rfind from position 0 can only match at the start, so this tests the beginning of the
    // message and leaves open the cause that follows it.
    EXPECT_EQ(problem.rfind(expected, 0), 0u) << problem;

    const std::string good = dir.file("x.lock");
    // The failed attempt left nothing held, so another path can be locked at once.
    ASSERT_EQ(plat::lockSingleInstance(good, problem), plat::InstanceLock::Acquired);
    EXPECT_EQ(plat::lockSingleInstance(good, problem), plat::InstanceLock::HeldElsewhere);
    plat::releaseSingleInstance();
}

TEST(System, TheLockLivesInTheRuntimeFolderElseTheCacheFolder) {
    const char* names[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "VESKARN_REGISTRY"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        // An unset variable and an empty one both save an empty string; this flag decides whether
        // to set or unset it at the end.
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    setenv("VESKARN_REGISTRY", "/cfg/one.ini", 1);
    setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
    setenv("XDG_CACHE_HOME", "/cache", 1);
    const std::string one = plat::singleInstanceLockPath();
    EXPECT_EQ(one.rfind("/run/user/7/veskarn/", 0), 0u) << one;
    EXPECT_EQ(one.substr(one.size() - 5), ".lock");
    setenv("VESKARN_REGISTRY", "/cfg/two.ini", 1);
    // Only the settings path changed since the first call, so the difference in the lock's name
    // comes from it.
    EXPECT_NE(plat::singleInstanceLockPath(), one) << "one lock per settings file";
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(plat::singleInstanceLockPath().rfind("/cache/veskarn/", 0), 0u);
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(System, HeadlessMessageBoxGoesToStderrAsUtf8AndIsRecorded) {
    plat::clearShownMessageBoxes();
    testing::internal::CaptureStderr();
    // The text goes in as Latin-1, and a letter above 0x7F becomes two bytes on stderr: E7 turns
    // into C3 A7.
    plat::messageBox("Erro", "Falha na aloca\xE7\xE3o de mem\xF3ria");
    plat::messageBox("", "no caption", "the cause");
    plat::messageBox("", "misleading", "the real cause", true);
    // An empty caption drops the colon as well, and the cause follows in brackets whether or not
    // the last argument is given.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Erro: Falha na aloca\xC3\xA7\xC3\xA3o de mem\xC3\xB3ria\nno caption (the cause)\n"
              "misleading (the real cause)\n");
    const std::vector<plat::ShownMessageBox> shown = plat::shownMessageBoxes();
    // An ASSERT, because the lines below index the three entries.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Erro");
    EXPECT_EQ(shown[1].text, "no caption") << "the box itself keeps its text";
    EXPECT_EQ(shown[2].text, "misleading\n\nthe real cause") << "unless the cause must be seen";
    plat::clearShownMessageBoxes();
}

}  // namespace
