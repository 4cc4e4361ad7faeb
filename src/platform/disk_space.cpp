// Free disk space through statvfs.
#include "platform/disk_space.h"

#include <sys/statvfs.h>

#include "platform/files.h"

namespace plat {

// Asks statvfs about the path itself when it is a directory, otherwise about its parent, an empty
// parent meaning the current directory.
int64_t freeDiskBytes(const std::string& path) {
    struct statvfs info {};
    const std::string folder = directoryExists(path) ? path : parentPath(path);
    if (statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return -1;
    return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

}  // namespace plat
