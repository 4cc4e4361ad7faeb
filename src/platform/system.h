// Facts about the machine and the process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Total physical memory in bytes.
uint64_t physicalMemoryBytes();
// The operating system line of the log banner, e.g. "Linux 6.1.0 (x86_64)".
std::string osDescription();

// Reserves `bytes` of address space that is not yet usable; nullptr on failure.
void* reserveMemory(size_t bytes);
// Makes reserved memory read/write and zero-filled. False when the system
// cannot back it (strict overcommit): nothing is killed later for it.
bool commitMemory(void* block, size_t bytes);
// Gives a reservation back, committed or not.
void releaseMemory(void* block, size_t bytes);

enum class InstanceLock {
    Acquired,       // this process now holds the lock
    HeldElsewhere,  // another copy runs
    Failed,         // the lock file cannot be created or locked
};
// Takes an exclusive lock on `lockPath` for the rest of the process; the
// folder is made on demand. On Failed, `problem` says why.
InstanceLock lockSingleInstance(const std::string& lockPath, std::string& problem);
// True when lockSingleInstance acquired the lock.
bool acquireSingleInstance(const std::string& lockPath);
void releaseSingleInstance();
// The lock of this settings file, where the user can always write:
// veskarn/<hash of the settings file's path>.lock in $XDG_RUNTIME_DIR, else in
// the user's cache folder ($XDG_CACHE_HOME, else ~/.cache).
std::string singleInstanceLockPath();

// A message box with a warning icon (SDL's), shown also before any window
// exists, and always written to stderr as "caption: text" followed by
// " (cause)" when a cause is given; the box itself shows only the text,
// unless `causeInBox` asks for the cause below it (where the game's own
// text alone would send the player after the wrong cause).
// A game window that exists is taken off the screen first, so the box is not
// hidden behind it: boxes are shown only when the game ends.
// Headless runs show no box: they keep a record of the boxes instead.
// Texts are Latin-1.
void messageBox(const char* caption, const char* text, const std::string& cause = std::string(),
                bool causeInBox = false);
struct ShownMessageBox {
    std::string caption;
    std::string text;  // as the box shows it
};
// The boxes that headless runs were asked to show, oldest first.
std::vector<ShownMessageBox> shownMessageBoxes();
void clearShownMessageBoxes();

// Ends the process at once with `code` after flushing stdout and stderr and
// removing the single-instance lock (a fatal end must not leave it behind):
// no static destructors or exit handlers run (they would tear down services
// that other threads may still use).
[[noreturn]] void exitProcess(int code);

}  // namespace plat

namespace plat {
// Starts the program at `path` detached from this process, with no
// arguments and no shell (the path is never interpreted as a command line).
// False when it cannot be started.
bool startDetached(const char* path);
}  // namespace plat
