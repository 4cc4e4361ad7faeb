// The map browser: a list box over a folder tree of map files, folders first.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/app_state.h"
#include "frontend/list_box.h"
#include "platform/files.h"
#include "world/map/map_info_reader.h"

void cMapBrowser::open(const char* rootFolder) {
    std::snprintf(root, sizeof root, "%s", rootFolder);
    std::snprintf(folder, sizeof folder, "%s", rootFolder);
    listFolder(folder);
}

void cMapBrowser::listFolder(const char* folderPath) {
    if (!plat::setCurrentDirectory(folderPath)) return;
    const bool atRoot = std::strcmp(folderPath, root) == 0;
    clear();
    if (!atRoot) add("..", 0);
    for (const plat::DirEntry& e : plat::listDirectory(folderPath)) {
        std::string name = e.name.substr(0, 95);
        if (e.isDirectory) {
            add(name.c_str(), 0);
            continue;
        }
        const int32_t value = mapValue(plat::joinPath(folderPath, e.name).c_str());
        if (value <= 0) continue;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        add(name.c_str(), value);
    }
    const bool any = list.count() > 0;
    firstRow = selectedRow = any ? 0 : -1;
    placeKnob();
}

int cMapBrowser::enterFolder(const char* name) {
    const std::string path = std::strcmp(name, "..") == 0 ? plat::parentPath(folder) : plat::joinPath(folder, name);
    if (!plat::isPlainName(name) && std::strcmp(name, "..") != 0) return 0;
    if (!plat::setCurrentDirectory(path)) return 0;
    std::snprintf(folder, sizeof folder, "%s", path.c_str());
    listFolder(folder);
    return 1;
}

void cMapBrowser::selectedPath(char* out, size_t size) {
    char name[256];
    getSelected(name);
    std::snprintf(out, size, "%s/%s.map", folder, name);
}

// A map's value as an entry: its human seats, 0 for what is no listable map
// (a bad name, not a map, excluded by its header, or without human seats).
int32_t cMapBrowser::mapValue(const char* fileName) {
    std::string upper = fileName;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!isValidMapName(upper.c_str(), ".MAP")) return 0;
    tMapInfo info{};
    if (!readMapInfo(fileName, &info, 1)) return 0;
    if (info.spare53) return 0;
    return info.humanCount;
}
