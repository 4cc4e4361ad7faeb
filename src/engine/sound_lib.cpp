#include "engine/sound_lib.h"

#include "platform/audio.h"

cSoundLib* soundLib = nullptr;

namespace {
constexpr int kStereo = 2;
}

int cSoundLib::init(const tSoundStart& start) {
    shutdown();
    if (!plat::audioOpen(start.samplesPerSecond, start.bits, kStereo)) return 0;
    start_ = start;
    open_ = true;
    return 1;
}

void cSoundLib::shutdown() {
    if (!open_) return;
    plat::audioClose();
    open_ = false;
}
