#include "platform/system.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/sdl_window.h"
#include "platform/settings_store.h"
#include "platform/text.h"
#include "platform/window.h"

namespace plat {

namespace {

std::mutex lockMutex;
std::vector<int> heldLocks;  // descriptors whose open file descriptions hold the locks

bool videoMayShowBoxes() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return !isHeadless();
    // Before video starts SDL can still show a box, unless the run is meant
    // to be headless.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return !(driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0));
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

void* commitMemory(size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void releaseMemory(void* block, size_t bytes) {
    if (block && bytes > 0) ::munmap(block, bytes);
}

bool acquireSingleInstance(const std::string& lockPath) {
    const std::string folder = parentPath(lockPath);
    if (!folder.empty()) createDirectories(folder);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The lock belongs to this open file description, so even a second open
    // inside this process is refused while the first holds it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> guard(lockMutex);
    heldLocks.push_back(fd);
    return true;
}

void releaseSingleInstance() {
    std::lock_guard<std::mutex> guard(lockMutex);
    // The file stays: removing it would let a third process lock a new file
    // while a second still waits on the old one.
    for (int fd : heldLocks) ::close(fd);
    heldLocks.clear();
}

std::string singleInstanceLockPath() {
    return settingsFilePath() + ".lock";
}

void messageBox(const char* caption, const char* text) {
    const std::string utf8Caption = latin1ToUtf8(caption ? caption : "");
    const std::string utf8Text = latin1ToUtf8(text ? text : "");
    if (videoMayShowBoxes() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, utf8Caption.c_str(), utf8Text.c_str(),
                                 sdlWindow()) == 0) {
        return;
    }
    if (utf8Caption.empty()) {
        std::fprintf(stderr, "%s\n", utf8Text.c_str());
    } else {
        std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    }
    std::fflush(stderr);
}

void exitProcess(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    // A normal exit, so that leak checkers and buffered files see the end.
    std::exit(code);
}

}  // namespace plat
