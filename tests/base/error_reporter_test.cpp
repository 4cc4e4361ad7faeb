/*
 * Checks what a fatal error does before the process ends: the order of the library shutdown, the
 * text shown and logged, and the exit code. The in-process tests install recordExit, which throws
 * FatalExit so that control comes back out of fatal, while the bound hooks note their names in
 * calls. These tests capture stderr, where the message goes, and remove the exit hook afterwards.
 * The death tests let a child process really end.
 */
#include "base/error_reporter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/log_file.h"
#include "test_support.h"

namespace {

// Outlives the single test, so a test that compares it clears it first.
std::vector<std::string> calls;

struct FatalExit {
    int code;
};

void recordExit(int code) { throw FatalExit{code}; }

// The order of these assignments has no effect; the sequence the tests check is the one in which
// fatal calls the hooks.
tFatalHooks recordingHooks() {
    tFatalHooks hooks;
    hooks.closeCommunication = [] { calls.push_back("communication"); };
    hooks.shutdownSound = [] { calls.push_back("sound"); };
    hooks.releaseInput = [] { calls.push_back("input"); };
    hooks.releaseGraphics = [] { calls.push_back("graphics"); };
    hooks.resetTimer = [] { calls.push_back("timer"); };
    hooks.destroyWindow = [] { calls.push_back("window"); };
    return hooks;
}

}  // namespace

TEST(ErrorReporter, ShutsTheLibrariesDownBeforeTheBoxThenExitsWithOne) {
    calls.clear();
    cErrorReporter reporter;
    reporter.bind(recordingHooks());
    cErrorReporter::setExitHook(recordExit);
    // Starts at 0 so that the 1 checked below can come only from fatal.
    systemCursorShown = 0;
    testing::internal::CaptureStderr();
    // Stays -1 if fatal returns without reaching the exit hook, and the check for 1 then fails.
    int code = -1;
    try {
        reporter.fatal("Cannot start the timer.");
    } catch (const FatalExit& e) {
        code = e.code;
    }
    const std::string shown = testing::internal::GetCapturedStderr();
    cErrorReporter::setExitHook(nullptr);

    EXPECT_EQ(code, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"communication", "sound", "input", "graphics", "timer", "window"}));
    EXPECT_EQ(systemCursorShown, 1) << "the player needs a cursor for the box";
    // Headless, the box is written to stderr; it has no caption.
    EXPECT_EQ(shown, "Cannot start the timer.\n");
}

TEST(ErrorReporter, UnboundLibrariesAreSkipped) {
    calls.clear();
    cErrorReporter reporter;
    tFatalHooks hooks = recordingHooks();
    hooks.shutdownSound = nullptr;  // a silent game has no sound library
    hooks.closeCommunication = nullptr;
    reporter.bind(hooks);
    cErrorReporter::setExitHook(recordExit);
    testing::internal::CaptureStderr();
    try {
        // A null message must still run the hooks and reach the exit. What was shown is dropped,
        // as only the calls matter here.
        reporter.fatal(nullptr);
    } catch (const FatalExit&) {
    }
    testing::internal::GetCapturedStderr();
    cErrorReporter::setExitHook(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"input", "graphics", "timer", "window"}));
}

TEST(ErrorReporter, LeavesTheErrorAndItsCauseInTheLog) {
    testsupport::TempDir dir;
    cLogFile log;
    log.open(dir.file("Veskarn.log"));
    log.hold();  // a held log must reach the disc before the process ends
    logFile = &log;
    cErrorReporter reporter;
    cErrorReporter::setExitHook(recordExit);
    testing::internal::CaptureStderr();
    try {
        reporter.fatal("Cannot read strings", "no data file");
    } catch (const FatalExit&) {
    }
    // Everything global is restored ahead of the checks, since a failing ASSERT_GE leaves the test
    // at once and logFile would keep pointing to a dead local.
    const std::string shown = testing::internal::GetCapturedStderr();
    cErrorReporter::setExitHook(nullptr);
    logFile = nullptr;
    EXPECT_EQ(shown, "Cannot read strings (no data file)\n");
    const std::string text = testsupport::readFile(dir.file("Veskarn.log"));
    const std::string line = "Fatal error: Cannot read strings (no data file)\n";
    // Guards the subtraction below: with a shorter log it would wrap around and substr would
    // throw. Only the end is compared, because the log starts with a banner.
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line);
}

// Exit handlers and static destructors would tear the heap down under threads
// that may still use it: the fatal exit runs none of them.
TEST(ErrorReporterDeathTest, RunsNoExitHandlersOrStaticDestructors) {
    // The pattern is anchored at both ends, so the handler's extra line on stderr would break the
    // match even with the right exit code.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            cErrorReporter reporter;
            reporter.fatal("Cannot read strings");
        },
        testing::ExitedWithCode(1), "^Cannot read strings\n$");
}

TEST(ErrorReporterDeathTest, EndsTheProcessWithCodeOne) {
    EXPECT_EXIT(
        {
            cErrorReporter reporter;
            reporter.fatal("Cannot read strings");
        },
        testing::ExitedWithCode(1), "Cannot read strings");
}
