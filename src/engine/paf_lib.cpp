#include "engine/paf_lib.h"

cPafLib* pafLib = nullptr;

int cPafLib::init(cGraphicsLib* graphics, cSoundLib* sound, cTimerLib* timer) {
    if (!graphics || !timer) return 0;
    graphics_ = graphics;
    sound_ = sound;
    timer_ = timer;
    return 1;
}

void cPafLib::release() {
    graphics_ = nullptr;
    sound_ = nullptr;
    timer_ = nullptr;
}

int playVideo(const char* /*name*/, int (*/*frameCallback*/)(int frame)) {
    return 0;
}
