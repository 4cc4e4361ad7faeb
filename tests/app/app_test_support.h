// Helpers of the application tests: environment overrides, settings-store
// values and installations in temporary folders.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

// Sets an environment variable for as long as it lives, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The game's key in the settings store.
extern const char* const kGameKey;

struct StringValue {
    const char* name;
    std::string value;
};
struct DwordValue {
    const char* name;
    uint32_t value;
};

// Writes values into the settings file that VESKARN_REGISTRY names now.
void writeMachineValues(const std::vector<StringValue>& strings, const std::vector<DwordValue>& dwords = {});
void writeUserValues(const std::vector<StringValue>& strings, const std::vector<DwordValue>& dwords = {});

// The three required machine values for an installation in `folder`.
std::vector<StringValue> requiredPaths(const std::string& folder);

// The current folder of the test process, given back when it goes; the
// start-up makes the installation folder current.
class KeepCurrentDirectory {
public:
    KeepCurrentDirectory();
    ~KeepCurrentDirectory();
    KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
    KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;

private:
    std::string folder_;
};

// The lines of a text, without their ends.
std::vector<std::string> splitLines(const std::string& text);
// The first line of `expected` that does not occur in `lines` after the
// previous one, or "" when all of them occur in order.
std::string firstMissingInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

// The menu's widgets as the mouse finds them: the row centre of entry `item`
// of an open choice list's drop area, and the centre of a hotspot shown.
bool dropRowCentre(int dropArea, int item, int& x, int& y);
bool menuHotCentre(int n, int& x, int& y);

// The game as a child process of the test, on the installation in `folder`
// and with extra environment entries; its output goes to output.txt there.
// It is killed when the object goes while it still runs.
class RunningGame {
public:
    RunningGame(const std::string& folder, const std::vector<std::string>& env);
    ~RunningGame();
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    std::string log() const;
    std::string output() const;
    // Waits until the log holds `line` (a screen is up): false when the game
    // ended first or two minutes went by.
    bool waitForLog(const std::string& line);
    // The exit code once the game ended of itself, -1 after a signal, -2 when
    // it still runs after two minutes.
    int waitForExit();
    void signal(int sig) const;
    // The libraries mapped into the running game (its /proc maps).
    std::string mappedFiles() const;

private:
    bool ended();

    std::string folder_;
    int pid_ = -1;
    int status_ = -1;
};

}  // namespace apptest
