// Shared helpers of the test programs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A fresh empty folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);
// The bytes of a data file's section; empty when it is missing or short.
std::vector<uint8_t> sectionBytes(const std::string& path, const char* tag);
void writeFile(const std::string& path, const std::string& contents);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output; // stdout and stderr together
};
// Runs a program with extra environment entries ("NAME=value") and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {});

// Every test program fails a test that reaches an empty hook whose neutral
// answer would change a result: the test must install a fake. A test that is
// about the neutral answer itself allows the named hook for its scope.
void failOnEmptyHooks();
// The empty hooks that `action` reached, in order; none of them fails the test.
std::vector<std::string> emptyHooksReachedBy(const std::function<void()>& action);
class AllowEmptyHook {
public:
    explicit AllowEmptyHook(std::string name);
    ~AllowEmptyHook();
    AllowEmptyHook(const AllowEmptyHook&) = delete;
    AllowEmptyHook& operator=(const AllowEmptyHook&) = delete;

private:
    std::string name_;
};

// While it lives, the platform's millisecond clock is a virtual one that
// moves on by `stepMs` each time anything reads it, and by the time asked
// for when anything sleeps, without waiting. What waits for game time (a
// battle's turns, a mission's timer, a film's frames) then takes as long as
// the work between the reads, not the wall clock's seconds.
class VirtualClock {
public:
    explicit VirtualClock(uint32_t stepMs = 1);
    ~VirtualClock();
    // Called with every wait before the clock moves on (null: none); tests
    // look at what a loop has drawn once per pass.
    static void onSleep(void (*observer)(uint32_t ms));
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
};

// The golden checksums of tests/golden/checksums.txt ("<name> <hex>" a line).
// checkGolden compares `value` with the line of `name`; with the environment
// variable VESKARN_RECORD_GOLDENS set (scripts/record-goldens) it writes the
// value into the file instead.
void checkGolden(const std::string& name, uint64_t value);

}  // namespace testsupport
