/*
 * Wraps POSIX file and folder calls so that a path spelled in the wrong letter case still reaches
 * the entry on disk. The calls that open, test, create, rename, remove or list by path first send
 * it through resolvePath, which repairs one component at a time by scanning the folder found so
 * far and letting pickNameIgnoringCase choose. No results are cached, so each call sees the disk
 * as it is then. Failures come back as false, null or an empty value. Relative paths depend on the
 * process's current directory, which setCurrentDirectory changes for all later calls.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/text.h"

namespace plat {

namespace {

bool pathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as present and
    // keeps its spelling.
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` spelled like `name` but for letter case (see
// pickNameIgnoringCase).
bool findIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        if (equalsIgnoringCase(entry->d_name, name)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    found = pickNameIgnoringCase(candidates, name);
    // Folder entries never have empty names, so an empty pick can only mean that nothing matched.
    return !found.empty();
}

bool isDirectoryEntry(const std::string& folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // Some file systems leave the type unknown, and a link's own type says nothing of its target.
    // Both need a stat, which follows links; a dangling link fails it and is neither folder nor
    // regular file.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat st;
    return ::stat(joinPath(folder, entry.d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularEntry(const std::string& folder, const dirent& entry) {
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat st;
    return ::stat(joinPath(folder, entry.d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Uses lstat where the two checks above use stat, since following the link would hide it. A link
// to a folder is thus reported as both link and folder.
bool isLinkEntry(const std::string& folder, const dirent& entry) {
    if (entry.d_type == DT_LNK) return true;
    if (entry.d_type != DT_UNKNOWN) return false;
    struct stat st;
    return ::lstat(joinPath(folder, entry.d_name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::string joinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    while (a.size() > 1 && a.back() == '/') a.remove_suffix(1);
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    std::string out(a);
    // A root "/" keeps its slash through the trimming, so "/" and "x" give "/x", while "dir/" and
    // "/x" give "dir/x".
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

std::string pickNameIgnoringCase(const std::vector<std::string>& names, std::string_view wanted) {
    const std::string* best = nullptr;
    for (const std::string& name : names) {
        if (!equalsIgnoringCase(name, wanted)) continue;
        if (name == wanted) return name;
        // Capitals sort before small letters in byte order: for "readme", "README" wins over
        // "Readme" in whichever order they are listed.
        if (!best || name < *best) best = &name;
    }
    return best ? *best : std::string();
}

std::string resolvePath(const std::string& path) {
    std::string resolved;
    size_t start = 0;
    bool stillOnDisk = true;  // below a missing component nothing can be found
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(start, end - start);
        // What is resolved so far, ending in '/' unless empty, so a component can be appended
        // directly. Later lookups therefore use the corrected spelling of the folders above.
        const std::string folder = resolved;

        std::string piece = component;
        // Empty components come from a leading, doubled or trailing slash and are copied through.
        // With only "Data/Screenshots" on disk, "Data/SCREENSHOTS/a.png" keeps "Data", turns the
        // second part into "Screenshots", and keeps "a.png" as given because nothing matches.
        if (stillOnDisk && !component.empty() && component != "." && component != "..") {
            const std::string spelled = folder + component;
            if (!pathExists(spelled)) {
                std::string match;
                if (findIgnoringCase(folder.empty() ? std::string(".") : folder, component, match)) {
                    piece = match;
                } else {
                    stillOnDisk = false;
                }
            }
        }
        resolved += piece;
        if (end < path.size()) resolved += '/';
        start = end + 1;
    }
    return resolved;
}

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(resolvePath(path).c_str(), mode);
}

std::FILE* openRegularFile(const std::string& path) {
    // Opened without waiting (a FIFO's open would wait for a writer), then
    // asked what it is: a check before the open could be raced by a swap.
    const int fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    // O_NONBLOCK was wanted only for the open, so it is cleared before the descriptor is handed on
    // for ordinary reads.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves
    // it to be closed here.
    if (!file) ::close(fd);
    return file;
}

bool replaceFile(const std::string& path, const void* bytes, size_t size) {
    const std::string target = resolvePath(path);
    // The process id keeps two processes writing the same target from sharing a temporary file.
    // Being in the target's folder, it can be renamed without crossing file systems.
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    // fflush moves the stream's buffer to the system and fsync moves that to the disk, in this
    // order and before the rename, so that the new name does not come to stand for unwritten data.
    ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose stands first so that the stream is closed even after an earlier failure.
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const std::string& path) {
    struct stat st;
    return ::stat(resolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createDirectory(const std::string& path) {
    // False also when the folder already exists, unlike createDirectories.
    return ::mkdir(resolvePath(path).c_str(), 0755) == 0;
}

bool createDirectories(const std::string& path) {
    if (path.empty()) return false;
    const std::string resolved = resolvePath(path);
    struct stat st;
    if (::stat(resolved.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = parentPath(resolved);
    // Recurses upwards until a folder exists. An empty parent means the current directory, and the
    // comparison stops at "/", which is its own parent.
    if (!parent.empty() && parent != resolved && !createDirectories(parent)) return false;
    // Another process may have made it in the meantime; that counts as success.
    return ::mkdir(resolved.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string parentPath(const std::string& path) {
    std::string_view p(path);
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    if (slash == 0) return "/";
    return std::string(p.substr(0, slash));
}

bool setCurrentDirectory(const std::string& path) {
    return ::chdir(resolvePath(path).c_str()) == 0;
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        // Only a buffer that is too small is worth another try. The size doubles from 4096 bytes
        // up to a last attempt at 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool removeFile(const std::string& path) {
    return ::unlink(resolvePath(path).c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to) {
    // Both names are resolved, so an existing file that matches `to` except for case is the one
    // replaced.
    return std::rename(resolvePath(from).c_str(), resolvePath(to).c_str()) == 0;
}

bool removeDirectory(const std::string& path) {
    return ::rmdir(resolvePath(path).c_str()) == 0;
}

std::vector<DirEntry> listDirectory(const std::string& path) {
    std::vector<DirEntry> entries;
    const std::string folder = resolvePath(path);
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty list as one without entries.
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        entries.push_back(DirEntry{std::string(name), isDirectoryEntry(folder, *entry),
                                   isLinkEntry(folder, *entry), isRegularEntry(folder, *entry)});
    }
    ::closedir(dir);
    return entries;
}

}  // namespace plat
