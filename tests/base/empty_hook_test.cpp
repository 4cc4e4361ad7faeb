// Reporting of empty hooks: one log line per name, the handler on every call.
#include "base/empty_hook.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log_file.h"
#include "test_support.h"

namespace {

// The recorder below captures nothing and reaches the test's list through this pointer. It points
// to a local vector, so it is valid only while that test runs.
std::vector<std::string>* seen = nullptr;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Resumes one character after each match, so overlapping matches count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(EmptyHook, LogsOncePerNameAndCallsTheHandlerEveryTime) {
    testsupport::TempDir dir;
    cLogFile log;
    log.open(dir.file("Veskarn.log"));
    logFile = &log;
    std::vector<std::string> calls;
    seen = &calls;
    const tEmptyHookHandler recorder = [](const char* name) { seen->push_back(name); };
    const tEmptyHookHandler previous = setEmptyHookHandler(recorder);

    reportEmptyHook("emptyHookTest.first");
    reportEmptyHook("emptyHookTest.second");
    reportEmptyHook("emptyHookTest.first");

    // The handler and both globals are put back before the remaining checks, because log and calls
    // die with the test.
    EXPECT_EQ(setEmptyHookHandler(previous), recorder) << "setting a handler returns the one before";
    logFile = nullptr;
    seen = nullptr;
    // The repeated name reaches the handler again, although the log below gains only one line for
    // it.
    EXPECT_EQ(calls, (std::vector<std::string>{"emptyHookTest.first", "emptyHookTest.second", "emptyHookTest.first"}));
    const std::string text = testsupport::readFile(dir.file("Veskarn.log"));
    EXPECT_EQ(occurrences(text, "Hook not installed: emptyHookTest.first\n"), 1u);
    EXPECT_EQ(occurrences(text, "Hook not installed: emptyHookTest.second\n"), 1u);
}

TEST(EmptyHook, TestProgramsFailAnEmptyHookUnlessTheTestAllowsIt) {
    // The macro passes only when the call raises exactly one non-fatal failure whose message
    // contains the hook's name.
    EXPECT_NONFATAL_FAILURE(reportEmptyHook("emptyHookTest.guarded"), "emptyHookTest.guarded");
    testsupport::AllowEmptyHook allow("emptyHookTest.guarded");
    reportEmptyHook("emptyHookTest.guarded");  // allowed: no failure
}
