/*
 * Gives tests control over what surrounds the code they run: empty hooks, the clock, temporary
 * folders, files, child processes and golden checksums. The hook handler is shared by the whole
 * program: the failing handler looks up the names that live AllowEmptyHook objects have listed,
 * and emptyHooksReachedBy swaps in a recording one for a single action. VirtualClock drives
 * file-wide atomics through two functions it installs in the platform layer, so only one should
 * live at a time. Golden values are read as a whole file, then compared or written back.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/data_section.h"
#include "base/empty_hook.h"
#include "platform/clock.h"

namespace testsupport {

namespace {
// Names allowed by the AllowEmptyHook objects alive now (one entry each).
std::vector<std::string>& allowedHooks() {
    // A static inside the function is built on first use, so the list is ready even for an object
    // constructed before main.
    static std::vector<std::string> names;
    return names;
}

void failTheTest(const char* name) {
    for (const std::string& allowed : allowedHooks())
        if (allowed == name) return;
    // ADD_FAILURE marks the test as failed but does not stop it; the code that reached the hook
    // carries on.
    ADD_FAILURE() << "empty hook reached: " << name << " (install a fake, or allow it with AllowEmptyHook)";
}

std::vector<std::string>* reached = nullptr;
void recordReached(const char* name) { reached->push_back(name); }
}  // namespace

void failOnEmptyHooks() { setEmptyHookHandler(failTheTest); }

std::vector<std::string> emptyHooksReachedBy(const std::function<void()>& action) {
    std::vector<std::string> names;
    // The outer list and handler are kept so that calls can nest. What an inner action reaches
    // goes into the inner list only, and recording for the outer one resumes afterwards.
    std::vector<std::string>* const outer = reached;
    reached = &names;
    const tEmptyHookHandler previous = setEmptyHookHandler(recordReached);
    action();
    setEmptyHookHandler(previous);
    reached = outer;
    return names;
}

// The list gets a copy of name_, as the parameter has already been moved from.
AllowEmptyHook::AllowEmptyHook(std::string name) : name_(std::move(name)) { allowedHooks().push_back(name_); }

AllowEmptyHook::~AllowEmptyHook() {
    std::vector<std::string>& names = allowedHooks();
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (*it == name_) {
            // Only one entry goes, so a second object allowing the same name keeps its own. The
            // loop must end here because erase invalidates the iterator.
            names.erase(it);
            break;
        }
    }
}

namespace {
// Atomic because the sound threads read the clock too. The start is far from
// zero so that nothing mistakes the first readings for an unset time.
std::atomic<uint32_t> virtualNow{0};
std::atomic<uint32_t> virtualStep{1};
// fetch_add returns the time before the step, so the step is added again to give the new time:
// with a step of 1 the first reading is 1000001. The single atomic addition keeps threads from
// losing each other's steps.
uint32_t readVirtualClock() { return virtualNow.fetch_add(virtualStep.load()) + virtualStep.load(); }
// A wait lets the other threads run, as a real one would, but no real time pass.
std::atomic<void (*)(uint32_t)> sleepObserver{nullptr};
void sleepVirtually(uint32_t ms) {
    // Loaded once into a local, so that clearing the observer from another thread cannot slip in
    // between the test and the call.
    if (auto observer = sleepObserver.load()) observer(ms);
    virtualNow.fetch_add(ms);
    std::this_thread::yield();
}
}  // namespace

VirtualClock::VirtualClock(uint32_t stepMs) {
    // Time and step are set before the functions are installed, so the first reading already uses
    // them. Each new clock starts again from the same time, which keeps runs repeatable.
    virtualNow = 1000000;
    virtualStep = stepMs;
    plat::setTickSource(readVirtualClock);
    plat::setSleepHandler(sleepVirtually);
}

void VirtualClock::onSleep(void (*observer)(uint32_t ms)) { sleepObserver = observer; }

VirtualClock::~VirtualClock() {
    // The observer outlives the object, so it is cleared here or the next clock would call it too.
    sleepObserver = nullptr;
    plat::setSleepHandler(nullptr);
    plat::setTickSource(nullptr);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veskarn-test-XXXXXX").string();
    // mkdtemp needs a writable name ending in six X characters and replaces them in place, so
    // pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw for a file that cannot be removed, which
    // matters in a destructor.
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::string text = readFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> sectionBytes(const std::string& path, const char* tag) {
    cDataSection section(path, tag);
    std::vector<uint8_t> bytes(section.isOpen() ? size_t(section.remaining()) : 0);
    if (!bytes.empty() && !section.readBytes(bytes.data(), bytes.size())) bytes.clear();
    return bytes;
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// execv does not search PATH, so argv must start with the path of the program. If it cannot be
// started, the child exits with 127.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // putenv keeps the pointer instead of copying, which works because env lives until execv.
        // Only the child's environment changes.
        for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers that the child inherited from the test
        // program.
        _exit(127);
    }
    // With the parent's write end still open, the read loop would never see the end of the output.
    // Reading comes before waitpid because a child that fills the pipe would otherwise block and
    // never exit.
    close(fds[1]);
    ProcessResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

namespace {

std::vector<std::pair<std::string, std::string>> readGoldens() {
    std::vector<std::pair<std::string, std::string>> lines;
    std::ifstream in(VESKARN_GOLDEN_FILE);
    std::string name, hex;
    while (in >> name >> hex) lines.emplace_back(name, hex);
    return lines;
}

}  // namespace

void checkGolden(const std::string& name, uint64_t value) {
    char hex[17];
    // The value is written as 16 lowercase digits with leading zeros, so 42 becomes
    // 000000000000002a, and it is compared as text; lines in the file must have the same form.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
    auto lines = readGoldens();
    if (std::getenv("VESKARN_RECORD_GOLDENS")) {
        bool found = false;
        for (auto& [n, h] : lines)
            if (n == name) h = hex, found = true;
        if (!found) lines.emplace_back(name, hex);
        // The whole file is rewritten: other lines keep their value and place, and a new name goes
        // to the end.
        std::ofstream out(VESKARN_GOLDEN_FILE, std::ios::trunc);
        for (const auto& [n, h] : lines) out << n << ' ' << h << '\n';
        return;
    }
    for (const auto& [n, h] : lines)
        if (n == name) {
            EXPECT_EQ(h, hex) << "golden checksum " << name << " (scripts/record-goldens re-records it)";
            return;
        }
    ADD_FAILURE() << "no golden checksum " << name << " in " << VESKARN_GOLDEN_FILE
                  << " (scripts/record-goldens records it)";
}

}  // namespace testsupport
