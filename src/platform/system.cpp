#include "platform/system.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/display_loss.h"
#include "platform/files.h"
#include "platform/sdl_window.h"
#include "platform/settings_store.h"
#include "platform/text.h"
#include "platform/window.h"

namespace plat {

namespace {

std::mutex lockMutex;
struct HeldLock {
    int fd;  // its open file description holds the lock
    std::string path;
};
std::vector<HeldLock> heldLocks;

// True when `path` still names the file open as `fd`: a holder that exits
// removes its lock file, so a lock taken on a file just removed is no lock.
bool stillNamed(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

std::mutex boxMutex;
std::vector<ShownMessageBox> shownBoxes;

// Headless runs keep their boxes; so does a run whose video was asked for
// but fell to a driver without a screen.
bool showsRealBoxes() {
    if (headlessRequested()) return false;
    return SDL_WasInit(SDL_INIT_VIDEO) == 0 || !isHeadless();
}

// The path of the settings file as an absolute one, so that every copy of the
// game names the same file the same way whatever its current folder.
std::string absoluteSettingsPath() {
    const std::string path = settingsFilePath();
    return !path.empty() && path[0] == '/' ? path : joinPath(currentDirectory(), path);
}

std::string hexHash(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// XDG folders must be absolute by their own rules; other values are ignored.
const char* absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

uint64_t physicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::string osDescription() {
    utsname name{};
    if (::uname(&name) != 0) return "Unknown";
    return std::string(name.sysname) + " " + name.release + " (" + name.machine + ")";
}

void* reserveMemory(size_t bytes) {
    if (bytes == 0) return nullptr;
    // No access and no commit charge until commitMemory asks for it.
    void* block = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

bool commitMemory(void* block, size_t bytes) {
    // Under strict overcommit a private writable mapping is charged here, so
    // the refusal comes now, as an error, and not later as a kill.
    return block && bytes > 0 && ::mprotect(block, bytes, PROT_READ | PROT_WRITE) == 0;
}

void releaseMemory(void* block, size_t bytes) {
    if (block && bytes > 0) ::munmap(block, bytes);
}

InstanceLock lockSingleInstance(const std::string& lockPath, std::string& problem) {
    const std::string folder = parentPath(lockPath);
    if (!folder.empty() && !createDirectories(folder)) {
        problem = "Cannot create the folder " + folder + " for the lock file: " + std::strerror(errno);
        return InstanceLock::Failed;
    }
    // A few tries: each lost race with a holder removing its file costs one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            problem = "Cannot create the lock file " + lockPath + ": " + std::strerror(errno);
            return InstanceLock::Failed;
        }
        // The lock belongs to this open file description, so even a second open
        // inside this process is refused while the first holds it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return InstanceLock::HeldElsewhere;
            problem = "Cannot lock the file " + lockPath + ": " + std::strerror(error);
            return InstanceLock::Failed;
        }
        if (!stillNamed(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        std::lock_guard<std::mutex> guard(lockMutex);
        heldLocks.push_back(HeldLock{fd, lockPath});
        return InstanceLock::Acquired;
    }
    problem = "Cannot lock the file " + lockPath + ": it is removed and made again by other copies";
    return InstanceLock::Failed;
}

bool acquireSingleInstance(const std::string& lockPath) {
    std::string problem;
    return lockSingleInstance(lockPath, problem) == InstanceLock::Acquired;
}

void releaseSingleInstance() {
    std::lock_guard<std::mutex> guard(lockMutex);
    // Removed while still locked, so one lock file per settings path does not
    // pile up; a copy that locked the removed file sees it is no longer named
    // and tries again on a new one.
    for (const HeldLock& lock : heldLocks) {
        ::unlink(lock.path.c_str());
        ::close(lock.fd);
    }
    heldLocks.clear();
}

std::string singleInstanceLockPath() {
    // Not beside the settings file: that folder may be read-only, and a lock
    // that cannot be made must not look like another copy running.
    std::string base;
    if (const char* runtime = absoluteEnv("XDG_RUNTIME_DIR")) {
        base = runtime;
    } else if (const char* cache = absoluteEnv("XDG_CACHE_HOME")) {
        base = cache;
    } else {
        const std::string home = homeFolder();
        base = home.empty() ? std::string(".cache") : joinPath(home, ".cache");
    }
    return joinPath(joinPath(base, "veskarn"), hexHash(absoluteSettingsPath()) + ".lock");
}

void messageBox(const char* caption, const char* text, const std::string& cause, bool causeInBox) {
    const std::string utf8Caption = latin1ToUtf8(caption ? caption : "");
    const std::string utf8Text = latin1ToUtf8(text ? text : "");
    std::string boxText = text ? text : "";
    if (causeInBox && !cause.empty()) boxText += "\n\n" + cause;
    // stderr first: a box waits for the player, and a terminal should already
    // say what happened meanwhile.
    std::string line = utf8Caption.empty() ? utf8Text : utf8Caption + ": " + utf8Text;
    if (!cause.empty()) line += " (" + latin1ToUtf8(cause) + ")";
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // A lost display shows no box: stderr and the log say it.
    if (!showsRealBoxes() || displayWasLost()) {
        std::lock_guard<std::mutex> guard(boxMutex);
        shownBoxes.push_back(ShownMessageBox{caption ? caption : "", boxText});
        return;
    }
    // A full-screen window would cover the box: the desktop comes back first.
    // Boxes come only when the game ends, so the window is not needed again.
    if (SDL_Window* window = sdlWindow()) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_HideWindow(window);
    }
    // SDL shows a box without a window and before its video starts.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, utf8Caption.c_str(), latin1ToUtf8(boxText).c_str(), nullptr);
}

std::vector<ShownMessageBox> shownMessageBoxes() {
    std::lock_guard<std::mutex> guard(boxMutex);
    return shownBoxes;
}

void clearShownMessageBoxes() {
    std::lock_guard<std::mutex> guard(boxMutex);
    shownBoxes.clear();
}

void exitProcess(int code) {
    releaseSingleInstance();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

}  // namespace plat

namespace plat {

// Forks twice so that the program belongs to no one here and leaves no
// zombie behind; the middle child reports whether exec could start.
bool startDetached(const char* path) {
    if (!path || !*path || access(path, X_OK) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            char* const argv[] = {const_cast<char*>(path), nullptr};
            execv(path, argv);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace plat
