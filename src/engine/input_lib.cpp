#include "engine/input_lib.h"

cInputLib* inputLib = nullptr;

int cInputLib::init(cGraphicsLib* graphics, cTimerLib* timer, int windowed) {
    if (!graphics || !timer) return 0;
    graphics_ = graphics;
    timer_ = timer;
    windowed_ = windowed;
    return 1;
}

void cInputLib::release() {
    graphics_ = nullptr;
    timer_ = nullptr;
    windowed_ = 0;
}
