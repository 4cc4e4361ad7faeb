// cGraphicsLib: display modes, surfaces, locks, fills, cell blits, gamma,
// dirty rectangles and the restore road after surfaces were lost.
#include "engine/graphics_lib.h"

#include <algorithm>
#include <cmath>

#include "base/log_file.h"
#include "platform/display.h"

// Owns the display surfaces and directs drawing to one of them. init fixes the window mode,
// setDisplayMode creates the screen and scratch surfaces, and the select calls point target_ and
// source_ at the screen or background pair. Locks, fills and blits that meet a lost surface go
// through restoreSurfaces and carry on. That call also sets fullRedrawFrames, which
// takeFullRedrawFrame turns into full-screen dirty rectangles. Changes are recorded in two dirty
// lists that swapDirtyLists exchanges.
cGraphicsLib* graphicsLib = nullptr;

cGraphicsLib::cGraphicsLib() {
    dirty_[0].resize(kMaxDirtyRects);
    dirty_[1].resize(kMaxDirtyRects);
    // A straight ramp: 255 * 257 is 65535, the full 16-bit value.
    for (int i = 0; i < 256; ++i) gammaRamp_[i] = uint16_t(i * 257);
    setShadowColour(0xFFFF);
}

int cGraphicsLib::init(int windowMode) {
    // -1 means not initialised; release puts it back, after which init can run again.
    if (windowMode_ >= 0) return 0;
    if (windowMode < MODE_FLIP_CHAIN || windowMode > MODE_PRIMARY_ONLY) return 0;
    windowMode_ = windowMode;
    dirtyCount_[0] = dirtyCount_[1] = 0;
    return 1;
}

int cGraphicsLib::findDisplayMode(int w, int h, int bpp, int /*fitVideoMemory*/) {
    if (w <= 0 || h <= 0) return 0;
    return plat::hasDisplayMode(w, h, bpp) ? 1 : 0;
}

int cGraphicsLib::setDisplayMode(int w, int h, int bpp) {
    // A windowed library shares the desktop and never changes its mode.
    if (windowMode_ < 0 || windowMode_ == MODE_WINDOWED) return 0;
    // Blacks the old screen before the switch. fill draws on target_, so the screen has to be
    // selected first; it stays selected even if the new mode is then refused.
    if (primary_.exists()) {
        selectScreenTarget();
        fill(0);
    }
    if (bpp != 16 || !findDisplayMode(w, h, bpp, 0)) return 0;
    const bool rgb555 = requestedFormat_.greenBits == 5;
    if (!plat::setDisplayMode(w, h, rgb555)) return 0;
    // Set before the surfaces are created, so that release gives the display back even when one of
    // them fails.
    displaySet_ = true;
    // The background page, its scratch and the sprite pages stay.
    if (!primary_.create(w, h, true) || !scratch_.create(kScratchSize, kScratchSize, true)) return 0;
    if (windowMode_ == MODE_FLIP_CHAIN && !backBuffer_.create(w, h, true)) return 0;
    if (windowMode_ != MODE_FLIP_CHAIN) backBuffer_.destroy();
    // From here on RGB 565 colours convert to the new format. bitsPerPixel_ has to be set before
    // setGamma, which does nothing at other depths.
    format_ = requestedFormat_;
    width_ = w;
    height_ = h;
    bitsPerPixel_ = bpp;
    locked_ = false;
    setGamma(gamma_);
    setShadowColour(shadowColour_);  // the terms depend on the blend masks
    scratch_.setColourKey(colourKey_);
    selectScreenTarget();
    return 1;
}

double cGraphicsLib::gammaByBrightness(int32_t brightness) {
    // Values above 1 darken and values below 1 brighten, because setGamma uses them as an
    // exponent.
    static const double kGamma[9] = {1.8, 1.6, 1.4, 1.2, 1.0, 0.88, 0.76, 0.66, 0.56};
    return kGamma[brightness < 0 ? 0 : brightness > 8 ? 8 : brightness];
}

int cGraphicsLib::setGamma(double gamma) {
    // Kept even when 0 is returned, so a gamma chosen before the display mode is applied by
    // setDisplayMode.
    gamma_ = gamma;
    if (bitsPerPixel_ != 16) return 0;
    for (int i = 0; i < 256; ++i) {
        gammaRamp_[i] = uint16_t(std::pow(i * 0.00392156862745098, gamma) * 65535);
    }
    if (windowMode_ == MODE_WINDOWED) return 0;
    plat::setGammaRamp(gammaRamp_, gammaRamp_, gammaRamp_);
    return 1;
}

void cGraphicsLib::setColourKey(uint16_t rgb565) {
    // The RGB 565 form is kept as well, so that restoreSurfaces can set the key again on recreated
    // surfaces.
    colourKeyRgb565_ = rgb565;
    colourKey_ = format_.fromRgb565(rgb565);
    scratch_.setColourKey(colourKey_);
    systemScratch_.setColourKey(colourKey_);
    for (auto& page : pages_) page->setColourKey(colourKey_);
}

// With no screen the target becomes null, which the fill and cell draws answer with 0.
void cGraphicsLib::selectScreenTarget() {
    target_ = screen().exists() ? &screen() : nullptr;
    source_ = scratch_.exists() ? &scratch_ : nullptr;
}

// Without a background page the current target stays selected.
void cGraphicsLib::selectBackgroundTarget() {
    if (!background_.exists()) return;
    target_ = &background_;
    source_ = &systemScratch_;
}

namespace {

// Locks a surface, restoring lost surfaces once through `restore`.
template <class Restore>
uint16_t* lockWithRestore(cSurface* surface, int& pitch, const tRect* rect, Restore restore) {
    // A failed restore isn't tested here; the lock that follows decides the result.
    if (!surface || !surface->exists()) return nullptr;
    if (surface->lost()) restore();
    return surface->lock(rect, pitch);
}

}  // namespace

uint16_t* cGraphicsLib::lockTarget(int& pitch, const tRect* rect) {
    return lockWithRestore(target_, pitch, rect, [this] { restoreSurfaces(); });
}
uint16_t* cGraphicsLib::lockPrimary(int& pitch, const tRect* rect) {
    return lockWithRestore(&primary_, pitch, rect, [this] { restoreSurfaces(); });
}
uint16_t* cGraphicsLib::lockBackground(int& pitch, const tRect* rect) {
    return lockWithRestore(&background_, pitch, rect, [this] { restoreSurfaces(); });
}
uint16_t* cGraphicsLib::lockSource(int& pitch, const tRect* rect) {
    return lockWithRestore(source_, pitch, rect, [this] { restoreSurfaces(); });
}

// Takes no hold on the pixels: it tries a lock and, on success, sets a flag that unlockTarget
// clears.
int cGraphicsLib::lockTarget() {
    int pitch = 0;
    if (!lockTarget(pitch, nullptr)) return 0;
    locked_ = true;
    return 1;
}

int cGraphicsLib::fill(uint16_t rgb565, const tRect* rect) {
    if (!target_) return 0;
    const uint16_t colour = format_.fromRgb565(rgb565);
    // target_ is read inside the operation, so the second try uses whatever target the restore
    // selected.
    return retryAfterRestore([&] { return fillSurface(*target_, colour, rect); }) == SurfaceResult::ok;
}

int cGraphicsLib::blitCell(int n, int x, int y, bool keyed) {
    if (!target_ || n < 0 || n >= cellCount()) return 0;
    const tSpriteCell& c = cells_[size_t(n)];
    return retryAfterRestore([&] { return blitSurface(*target_, x, y, *c.page, c.rect, keyed); }) ==
           SurfaceResult::ok;
}

int cGraphicsLib::drawCell(int n, int x, int y) { return blitCell(n, x, y, false); }
int cGraphicsLib::drawCellKeyed(int n, int x, int y) { return blitCell(n, x, y, true); }

int cGraphicsLib::drawCellClipped(int n, int x, int y) {
    if (!target_ || n < 0 || n >= cellCount()) return 0;
    const tSpriteCell& c = cells_[size_t(n)];
    tRect src = c.rect;
    const int w = src.width(), h = src.height();
    // Cells wholly off the screen stop here, so the cuts below always leave something to draw.
    if (x >= width_ || y >= height_ || x + w <= 0 || y + h <= 0) return 0;
    // One of left/right and one of top/bottom is cut, left and top first.
    if (x < 0) {
        // x is negative, so this moves the left edge right: a 10-pixel cell at -3 loses 3 columns
        // and its other 7 are drawn at 0.
        src.left -= x;
        x = 0;
    } else if (x + w > width_) {
        // On a 640-pixel screen a 10-pixel cell at 635 loses its last 5 columns.
        src.right -= x + w - width_;
    }
    if (y < 0) {
        src.top -= y;
        y = 0;
    } else if (y + h > height_) {
        src.bottom -= y + h - height_;
    }
    return retryAfterRestore([&] { return blitSurface(*target_, x, y, *c.page, src, true); }) ==
           SurfaceResult::ok;
}

void cGraphicsLib::present() {
    cSurface& shown = screen();
    // A lost screen is skipped, not restored; that is left to the next lock or draw.
    if (!shown.exists() || shown.lost()) return;
    // The pitch is in bytes, and halving it gives 16-bit pixels.
    plat::present(shown.row(0), shown.pitch() / 2);
}

// Each change goes into both lists, so it is still in the current list after one swap and gone
// after two.
void cGraphicsLib::addDirtyRect(int x, int y, int w, int h) {
    const tRect rect{x, y, x + w, y + h};
    for (int list = 0; list < 2; ++list) {
        // This list already covers the whole screen.
        if (dirtyFull_[list]) continue;
        if (dirtyCount_[list] >= kMaxDirtyRects) {
            // More changes than the list holds: redraw the whole screen
            // rather than lose some of them.
            dirty_[list][0] = tRect{0, 0, width_, height_};
            dirtyCount_[list] = 1;
            dirtyFull_[list] = true;
            continue;
        }
        dirty_[list][size_t(dirtyCount_[list]++)] = rect;
    }
}

// The former next list becomes current, and the list just used is emptied to collect new changes.
void cGraphicsLib::swapDirtyLists() {
    current_ = 1 - current_;
    clearDirtyNext();
}

void cGraphicsLib::takeFullRedrawFrame() {
    if (fullRedrawFrames <= 0) return;
    --fullRedrawFrames;
    addDirtyRect(0, 0, width_, height_);
}

void cGraphicsLib::clearDirtyNext() {
    dirtyCount_[1 - current_] = 0;
    // Cleared together with the count, or addDirtyRect would go on ignoring changes for this list.
    dirtyFull_[1 - current_] = false;
}

void cGraphicsLib::loseSurfaces() {
    for (cSurface* s : {&primary_, &backBuffer_, &scratch_, &background_, &systemScratch_}) s->markLost();
    for (auto& page : pages_) page->markLost();
}

void cGraphicsLib::restoreSurfaces() {
    bool lostAny = false;
    for (cSurface* s : {&primary_, &backBuffer_, &scratch_, &background_, &systemScratch_}) {
        // restore() stands left of || so that it runs for every lost surface, even after an
        // earlier one succeeded.
        if (s->lost()) lostAny = s->restore() || lostAny;
    }
    lostAny = reloadPages(true) || lostAny;
    if (!lostAny && windowMode_ != MODE_WINDOWED && primary_.exists()) {
        // Nothing of ours was lost: the display itself went away.
        const uint16_t key = colourKeyRgb565_;
        // Noted now because setDisplayMode selects the screen as target.
        const bool onBackground = targetIsBackground();
        if (setDisplayMode(width_, height_, bitsPerPixel_)) {
            // The pages are recreated before the key is set, so that the new ones get it, and the
            // background is selected last, once it exists again.
            recreateSurfaces();
            setColourKey(key);
            if (onBackground) selectBackgroundTarget();
        }
    }
    fullRedrawFrames = kRedrawFramesAfterRestore;
}

// The background page is made anew at the current size, and all sprite pages are reloaded, not
// just lost ones.
void cGraphicsLib::recreateSurfaces() {
    if (windowMode_ != MODE_WINDOWED && background_.exists()) {
        const bool onBackground = targetIsBackground();
        releaseBackgroundPage();
        createBackgroundPage();
        if (onBackground) selectBackgroundTarget();
    }
    reloadPages(false);
}

void cGraphicsLib::createBackgroundPage() {
    background_.create(width_, height_, false);
    systemScratch_.create(kScratchSize, kScratchSize, false);
    systemScratch_.setColourKey(colourKey_);
}

void cGraphicsLib::releaseBackgroundPage() {
    // The target must not stay on a destroyed page, so drawing moves back to the screen.
    if (targetIsBackground()) {
        background_.destroy();
        systemScratch_.destroy();
        selectScreenTarget();
        return;
    }
    background_.destroy();
    systemScratch_.destroy();
}

void cGraphicsLib::release() {
    // The destructor and the fatal-error path may both get here.
    releaseSpriteBanks(0, 0);
    releasePictures();
    for (cSurface* s : {&primary_, &backBuffer_, &scratch_, &background_, &systemScratch_}) s->destroy();
    // Both point at surfaces just destroyed; null makes later draws return 0.
    target_ = source_ = nullptr;
    locked_ = false;
    width_ = height_ = 0;
    bitsPerPixel_ = 8;
    dirtyCount_[0] = dirtyCount_[1] = 0;
    dirtyFull_[0] = dirtyFull_[1] = false;
    // True only after a display switch, so a windowed run or a second release leaves the desktop
    // alone.
    if (displaySet_) {
        plat::setGammaRamp(nullptr, nullptr, nullptr);
        plat::restoreDisplay();
        displaySet_ = false;
    }
    windowMode_ = -1;
}
