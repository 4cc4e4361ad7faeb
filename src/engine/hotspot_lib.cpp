#include "engine/hotspot_lib.h"

#include "platform/window.h"

cHotspotLib* hotspotLib = nullptr;

int cHotspotLib::init(cGraphicsLib* graphics, cInputLib* input, cFontLib* fonts,
                      cTimerLib* timer) {
    graphics_ = graphics;
    input_ = input;
    fonts_ = fonts;
    timer_ = timer;
    keyFirst_ = 0;
    keyCount_ = 0;
    initialised_ = true;
    return 1;
}

int cHotspotLib::onKeyMessage(uint32_t messageKind, uintptr_t key) {
    if (!initialised_) return 0;
    if (messageKind != plat::MSG_KEYDOWN && messageKind != plat::MSG_CHAR) return 0;
    if (keyCount_ == kKeyQueueSize) return 0;
    tKeyEvent& slot = keys_[(keyFirst_ + keyCount_) % kKeyQueueSize];
    slot.kind = messageKind;
    // Virtual keys and Latin-1 characters both fit in 32 bits.
    slot.key = static_cast<uint32_t>(key);
    ++keyCount_;
    return 1;
}

int cHotspotLib::popKey(tKeyEvent& out) {
    if (keyCount_ == 0) return 0;
    out = keys_[keyFirst_];
    keyFirst_ = (keyFirst_ + 1) % kKeyQueueSize;
    --keyCount_;
    return 1;
}

void cHotspotLib::release() {
    graphics_ = nullptr;
    input_ = nullptr;
    fonts_ = nullptr;
    timer_ = nullptr;
    initialised_ = false;
    keyFirst_ = 0;
    keyCount_ = 0;
}
