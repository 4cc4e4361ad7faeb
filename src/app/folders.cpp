// The folder helpers of the shell: one folder created, a player's folder
// deleted, and a file looked for in a folder tree below the installation.
#include "app/application.h"
#include "base/app_state.h"
#include "platform/files.h"

int createDirectory(const std::string& path) { return plat::createDirectory(path) ? 1 : 0; }

int deleteFolder(const std::string& path) {
    if (!plat::setCurrentDirectory(path)) return 0;
    for (const plat::DirEntry& entry : plat::listDirectory(path))
        if (!entry.isDirectory) plat::removeFile(plat::joinPath(path, entry.name));
    // The folder cannot go while it is still the current one.
    if (!plat::setCurrentDirectory(pathApp)) return 0;
    plat::removeDirectory(path);  // fails while sub-folders are left; that is fine
    return 1;
}

int findFileInTree(const std::string& dir, const std::string& relative, const std::string& name,
                   int depth, std::string& found) {
    if (plat::fileExists(plat::joinPath(dir, name))) {
        found = plat::joinPath(relative, name);
        return 1;
    }
    if (depth >= kFindFileMaxDepth) return 0;
    for (const plat::DirEntry& entry : plat::listDirectory(dir)) {
        if (!entry.isDirectory) continue;
        if (findFileInTree(plat::joinPath(dir, entry.name), plat::joinPath(relative, entry.name), name,
                           depth + 1, found))
            return 1;
    }
    return 0;
}

int findFile(std::string& name, const std::string& folder) {
    // Map names may come from other players; only a plain name may be searched
    // for, or "../" would reach outside the installation.
    if (!plat::isPlainName(name)) return 0;
    const std::string root = folder.empty() ? std::string(pathApp) : plat::joinPath(pathApp, folder);
    int result = 0;
    if (!plat::directoryExists(root)) {
        createDirectory(root);
        name = plat::joinPath(root, name);
    } else {
        std::string found;
        result = findFileInTree(root, std::string(), name, 0, found);
        name = plat::joinPath(root, result ? found : name);
    }
    plat::setCurrentDirectory(pathApp);
    return result;
}

bool playerFolder(const char* name, std::string& out) {
    if (!name || !plat::isPlainName(name)) return false;
    out = plat::joinPath(plat::joinPath(pathApp, "Players"), name);
    return true;
}
