#include "engine/graphics_lib.h"

#include <algorithm>

#include "platform/display.h"

cGraphicsLib* graphicsLib = nullptr;

int cGraphicsLib::init(int mode) {
    if (mode < MODE_FLIP_CHAIN || mode > MODE_PRIMARY_ONLY) return 0;
    mode_ = mode;
    return 1;
}

int cGraphicsLib::findDisplayMode(int w, int h, int bpp, int /*flag*/) {
    if (w <= 0 || h <= 0) return 0;
    return plat::hasDisplayMode(w, h, bpp) ? 1 : 0;
}

int cGraphicsLib::setDisplayMode(int w, int h, int bpp) {
    // A windowed library shares the desktop and never changes its mode.
    if (mode_ < 0 || mode_ == MODE_WINDOWED) return 0;
    if (bpp != 16 || w <= 0 || h <= 0 || !plat::hasDisplayMode(w, h, bpp)) return 0;
    if (!plat::setDisplayMode(w, h)) return 0;
    displaySet_ = true;
    screen_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    width_ = w;
    height_ = h;
    locked_ = false;
    target_ = screen_.data();
    return 1;
}

void cGraphicsLib::selectScreenTarget() {
    target_ = pixels();
}

int cGraphicsLib::lockTarget() {
    if (!target_) return 0;
    locked_ = true;
    return 1;
}

void cGraphicsLib::fill(uint16_t colour) {
    if (!target_) return;
    std::fill_n(target_, static_cast<size_t>(width_) * static_cast<size_t>(height_), colour);
}

void cGraphicsLib::present() {
    if (screen_.empty()) return;
    plat::present(screen_.data(), width_);
}

void cGraphicsLib::release() {
    // The destructor and the fatal-error path may both get here.
    std::vector<uint16_t>().swap(screen_);
    target_ = nullptr;
    locked_ = false;
    width_ = 0;
    height_ = 0;
    if (displaySet_) {
        plat::restoreDisplay();
        displaySet_ = false;
    }
    mode_ = -1;
}
