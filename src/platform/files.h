// Files and folders. Paths use '/'. The game spells some names in another case
// than the disk has ("SCREENSHOTS" vs "Screenshots"); resolvePath finds them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Joins two parts with exactly one '/'.
std::string joinPath(std::string_view a, std::string_view b);
// For each component of `path` that does not exist as spelled, uses an entry of
// its folder whose name differs only in ASCII letter case. Components that
// match nothing are kept as given, so the result also serves for creating.
std::string resolvePath(const std::string& path);
// Of the names a folder lists, the one that `wanted` names: the same spelling,
// else the smallest (byte order) that differs only in ASCII letter case; ""
// for none. The order of `names` (the file system's) never changes the choice.
std::string pickNameIgnoringCase(const std::vector<std::string>& names, std::string_view wanted);
// True for a single plain file or folder name from outside input: not empty,
// no '/', '\\' or NUL, not "." or "..". Only such names may join a path.
bool isPlainName(std::string_view name);

// fopen on the resolved path.
std::FILE* openFile(const std::string& path, const char* mode);
// Opens the resolved path for reading only when it is a regular file (a link
// to one counts); null for a folder, a FIFO, a device or a socket, which a
// read could block on for good or never end.
std::FILE* openRegularFile(const std::string& path);
// Writes `size` bytes as the whole file through a temporary file in the same
// folder, flushed to the disk and renamed over it: a write that fails (a full
// disk) leaves the old file as it was. The folder must exist.
bool replaceFile(const std::string& path, const void* bytes, size_t size);
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);
// Creates one folder; true when it was created.
bool createDirectory(const std::string& path);
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool createDirectories(const std::string& path);
// The folder part of a path ("a/b/c" -> "a/b", "c" -> "", "/c" -> "/").
std::string parentPath(const std::string& path);
bool setCurrentDirectory(const std::string& path);
std::string currentDirectory();
bool removeFile(const std::string& path);
// Renames a file, replacing `to` when it exists; true on success.
bool renameFile(const std::string& from, const std::string& to);
bool removeDirectory(const std::string& path);

struct DirEntry {
    std::string name;
    bool isDirectory = false;  // also for a link to a folder
    bool isLink = false;       // a symbolic link (to a file or a folder)
    bool isRegular = false;    // a regular file, or a link to one
};
// The entries of a folder other than "." and "..", in the order the system lists them.
std::vector<DirEntry> listDirectory(const std::string& path);

}  // namespace plat
