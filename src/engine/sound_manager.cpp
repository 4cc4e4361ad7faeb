#include "engine/sound_manager.h"

#include <cstdio>

#include "base/data_file.h"

cSoundManager* soundManager = nullptr;

int cSoundManager::init(cSoundLib* lib) {
    lib_ = lib;
    return 1;
}

int cSoundManager::loadMusicIndex(const std::string& musicFilePath, const char* tag) {
    musicIndexFound_ = false;
    if (!tag) return 0;
    std::FILE* file = openDataSection(musicFilePath, tag);
    if (!file) return 0;
    std::fclose(file);
    musicIndexFound_ = true;
    return 1;
}

void cSoundManager::release() {
    lib_ = nullptr;
    musicIndexFound_ = false;
}
