/*
 * Prepares the surroundings of an application test and drives the game from outside. Environment
 * overrides, settings and the current folder are put in place first. RunningGame then forks, and
 * the child sends its output to a file and becomes the game. The parent follows it by polling the
 * log file and waitpid, and keeps the exit status once it has it, so that the waits and the
 * destructor agree on whether the child still runs.
 */
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/widget_support.h"
#include "platform/files.h"
#include "platform/settings_store.h"
#include "test_support.h"

namespace apptest {

const char* const kGameKey = "SOFTWARE\\Marvolden\\Veskarn";

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer from getenv. An empty previous_ means
    // the variable was not set at all, so the destructor removes it instead of leaving an empty
    // value.
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        setenv(name_.c_str(), previous_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

namespace {
void writeValues(plat::SettingsScope scope, const std::vector<StringValue>& strings,
                 const std::vector<DwordValue>& dwords) {
    plat::SettingsKey key;
    // A failed ASSERT returns from this function only: the values after it stay unwritten, and the
    // calling test goes on with the failure recorded.
    ASSERT_TRUE(key.open(scope, kGameKey, true));
    for (const StringValue& v : strings) ASSERT_TRUE(key.writeString(v.name, v.value)) << v.name;
    for (const DwordValue& v : dwords) ASSERT_TRUE(key.writeDword(v.name, v.value)) << v.name;
}
}  // namespace

void writeMachineValues(const std::vector<StringValue>& strings, const std::vector<DwordValue>& dwords) {
    writeValues(plat::SettingsScope::Machine, strings, dwords);
}

void writeUserValues(const std::vector<StringValue>& strings, const std::vector<DwordValue>& dwords) {
    writeValues(plat::SettingsScope::User, strings, dwords);
}

std::vector<StringValue> requiredPaths(const std::string& folder) {
    return {{"pathApp", folder},
            {"pathCdMusic", plat::joinPath(folder, "cd/music")},
            {"pathCdVideo", plat::joinPath(folder, "cd/video")}};
}

KeepCurrentDirectory::KeepCurrentDirectory() : folder_(plat::currentDirectory()) {}
KeepCurrentDirectory::~KeepCurrentDirectory() { plat::setCurrentDirectory(folder_); }

// A final newline adds no empty line, but empty lines inside the text are kept: "a\n\nb\n" gives
// "a", "", "b". An empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string firstMissingInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want) ++at;
        // An empty wanted line gets a name here, because "" is the answer for nothing missing.
        if (at == lines.size()) return want.empty() ? "(empty line)" : want;
        // Steps past the match, so a line expected twice must occur twice: {a, a} is not satisfied
        // by {a, b}.
        ++at;
    }
    return "";
}

bool dropRowCentre(int dropArea, int item, int& x, int& y) {
    const tHotspot* d = hot(dropArea);
    if (!d || d->disabled || !fontLib) return false;
    const int line = fontLib->lineHeight(0) + 2;  // as the list spaces its rows
    // With a line height of 10 a row takes 12 pixels, so item 2 has its centre 4 + 24 + 6 = 34
    // below the top of the area.
    x = d->x + d->w / 2, y = d->y + 4 + item * line + line / 2;
    return true;
}

bool menuHotCentre(int n, int& x, int& y) {
    const tHotspot* h = hot(n);
    if (!h || h->disabled || h->hidden) return false;
    x = h->x + h->w / 2, y = h->y + h->h / 2;
    return true;
}

RunningGame::RunningGame(const std::string& folder, const std::vector<std::string>& env) : folder_(folder) {
    pid_ = fork();
    // The parent leaves here with the child's pid, or -1 when fork failed. The rest runs in the
    // child, which never returns from the constructor.
    if (pid_ != 0) return;
    const std::string out = plat::joinPath(folder, "output.txt");
    // Standard error joins the same file, and both descriptors stay open across execl.
    if (std::FILE* f = std::freopen(out.c_str(), "w", stdout)) dup2(fileno(f), 2);
    // putenv keeps the pointer and copies nothing; the strings in env live on until execl takes
    // over the environment.
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    execl(VESKARN_GAME_BINARY, VESKARN_GAME_BINARY, static_cast<char*>(nullptr));
    // Reached when execl fails. _exit skips the exit handlers and stdio buffers inherited from the
    // test process, and waitForExit then reports 127.
    _exit(127);
}

RunningGame::~RunningGame() {
    // A pid of -1 must not reach kill, which would signal every process it may. A status of 0 or
    // more means the child was already reaped, and its pid may belong to another process by now.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string RunningGame::log() const { return testsupport::readFile(plat::joinPath(folder_, "Veskarn.log")); }
std::string RunningGame::output() const { return testsupport::readFile(plat::joinPath(folder_, "output.txt")); }

bool RunningGame::waitForLog(const std::string& line) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < end) {
        // The log is read before the child is checked, so a line found there counts even if the
        // game has ended. Part of a line matches too.
        if (log().find(line) != std::string::npos) return true;
        if (ended()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int RunningGame::waitForExit() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!ended() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (status_ < 0) return -2;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void RunningGame::signal(int sig) const { kill(pid_, sig); }

std::string RunningGame::mappedFiles() const { return testsupport::readFile("/proc/" + std::to_string(pid_) + "/maps"); }

// Reaps the child without blocking. waitpid yields its status once, so it is kept in status_ and
// later calls answer from there.
bool RunningGame::ended() {
    if (status_ >= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
}

}  // namespace apptest
