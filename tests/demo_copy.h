// The demo installation that a test program's tests share: the data kit
// writes it once per build of the program, and each test works in a copy of
// its own, so a test that writes into its installation disturbs no other.
#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "demo_installation.h"

namespace testsupport {

namespace demo_copy_detail {

namespace fs = std::filesystem;

// Writing the installation costs seconds, far more under the sanitizers.
// Tests run one per process as well as many per process, so the shared copy
// lives beside the program, where later processes of the same build find it;
// the program's size and time tell its builds apart.
inline std::string buildKey(const fs::path& program, std::error_code& ec) {
    const auto size = fs::file_size(program, ec);
    if (ec) return {};
    const auto time = fs::last_write_time(program, ec);
    if (ec) return {};
    return std::to_string(size) + "-" + std::to_string(time.time_since_epoch().count());
}

// Earlier builds' installations are of no more use; the current build's
// (and its half-written ones, which other processes may be writing) stay.
inline void dropOtherBuilds(const fs::path& cache, const std::string& key) {
    std::error_code ec;
    for (fs::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(key, 0) != 0) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
}

// Holds an exclusive lock on a file while it lives: processes of the same
// build started together wait for the first one's installation instead of
// each writing their own.
class FileLock {
public:
    explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) ::close(fd_), fd_ = -1;
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The build's shared installation, written under the lock when missing. It is
// written aside and renamed into place, so a process killed while writing
// leaves no half installation behind for the next.
inline bool ensureShared(const fs::path& cache, const std::string& key, std::string& error) {
    const fs::path shared = cache / key;
    std::error_code ec;
    fs::create_directories(cache, ec);
    FileLock lock(cache / (key + ".lock"));
    if (!lock.held()) {
        error = "Cannot lock " + (cache / (key + ".lock")).string();
        return false;
    }
    if (fs::is_directory(shared, ec)) return true;
    dropOtherBuilds(cache, key);
    const fs::path aside = cache / (key + ".writing");
    fs::remove_all(aside, ec);
    if (!writeDemoInstallation(aside.string(), error)) return false;
    fs::rename(aside, shared, ec);
    if (!ec) return true;
    error = "Cannot move " + aside.string() + " to " + shared.string() + ": " + ec.message();
    return false;
}

// The folder of the shared installation, or "" with the reason in `error`.
inline std::string sharedFolder(std::string& error) {
    static std::string folder, failure;
    static const bool ready = [] {
        std::error_code ec;
        const fs::path program = fs::read_symlink("/proc/self/exe", ec);
        const std::string key = ec ? std::string() : buildKey(program, ec);
        if (key.empty()) {
            failure = "Cannot name this test program's build";
            return false;
        }
        const fs::path cache = program.string() + ".demo";
        if (!ensureShared(cache, key, failure)) return false;
        folder = (cache / key).string();
        return true;
    }();
    if (!ready) error = failure;
    return folder;
}

}  // namespace demo_copy_detail

// Makes `folder` (and its missing parents) a demo installation of its own,
// as writeDemoInstallation would, from the copy the program's tests share.
inline bool copyDemoInstallation(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    // Where no shared copy can be kept (a read-only build), the test writes its own.
    const std::string shared = demo_copy_detail::sharedFolder(error);
    if (shared.empty()) return writeDemoInstallation(folder, error);
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::copy(shared, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "Cannot copy the demo installation into " + folder + ": " + ec.message();
        return false;
    }
    // The copied settings file still names the shared folder.
    return writeDemoSettings(folder, error);
}

}  // namespace testsupport
