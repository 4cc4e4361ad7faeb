// Free space on the file system that holds a path.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Bytes free to this user on the file system of `path` (a file need not
// exist; its folder must), or -1 when the query fails. 64 bits: today's
// disks overflow 32.
int64_t freeDiskBytes(const std::string& path);

}  // namespace plat
