// cGraphicsLib: the display, every surface the game draws on, sprite banks,
// pictures, run-length sprite drawing, primitives and screenshots.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/pixel_format.h"
#include "engine/sprite_records.h"
#include "engine/surface.h"

class cGraphicsLib {
public:
    // Window modes given to init.
    static constexpr int MODE_FLIP_CHAIN = 0;    // full screen with one back buffer
    static constexpr int MODE_WINDOWED = 1;      // no display mode of its own
    static constexpr int MODE_PRIMARY_ONLY = 2;  // full screen, primary surface only
    static constexpr int kMaxBanks = 8;
    static constexpr int kMaxDirtyRects = 1024;
    static constexpr int kScratchSize = 256;
    static constexpr int kRedrawFramesAfterRestore = 4;

    cGraphicsLib();
    ~cGraphicsLib() { release(); }
    cGraphicsLib(const cGraphicsLib&) = delete;
    cGraphicsLib& operator=(const cGraphicsLib&) = delete;

    // --- display and surfaces ---
    // 1 ok; 0 for an unknown window mode or when already initialised.
    int init(int windowMode);
    // 1 when the display can show w x h at bpp bits, else 0. `fitVideoMemory`
    // asks for a mode whose surfaces fit in video memory: ours live in
    // system memory, so it asks nothing more.
    int findDisplayMode(int w, int h, int bpp, int fitVideoMemory);
    // 1 ok; 0 in window mode 1, for a depth other than 16 or a display that
    // cannot show the mode.
    int setDisplayMode(int w, int h, int bpp);
    // The 16-bit format the next setDisplayMode gives the screen (RGB 565
    // unless a test asks for RGB 555).
    void setScreenFormat(const tPixelFormat& format) { requestedFormat_ = format; }
    const tPixelFormat& format() const { return format_; }
    int setGamma(double gamma);
    // The gamma of a screen brightness 0..8 (4 leaves the colours as they
    // are); values outside the range are taken as the nearest end.
    static double gammaByBrightness(int32_t brightness);
    double gamma() const { return gamma_; }
    const uint16_t* gammaRamp() const { return gammaRamp_; }  // 256 entries, same for r, g, b
    void setColourKey(uint16_t rgb565);
    uint16_t colourKey() const { return colourKey_; }

    void selectScreenTarget();
    void selectBackgroundTarget();
    bool targetIsBackground() const { return target_ && target_ == &background_; }
    bool hasBackgroundPage() const { return background_.exists(); }

    // Locks return the first pixel of rect (whole surface for null) and the
    // pitch in bytes, or null.
    uint16_t* lockTarget(int& pitch, const tRect* rect);
    uint16_t* lockPrimary(int& pitch, const tRect* rect);
    uint16_t* lockBackground(int& pitch, const tRect* rect);
    uint16_t* lockSource(int& pitch, const tRect* rect);
    // 1 when the draw target can be written (the start-up's probe).
    int lockTarget();
    void unlockTarget() { locked_ = false; }
    void unlockPrimary() {}
    void unlockBackground() {}
    bool targetLocked() const { return locked_; }

    // Fills rect (the whole target for null) with an RGB 565 colour; 1 ok.
    int fill(uint16_t rgb565, const tRect* rect = nullptr);
    int drawCell(int n, int x, int y);
    int drawCellKeyed(int n, int x, int y);
    int drawCellClipped(int n, int x, int y);

    // Shows the screen (the primary, or the back buffer in mode 0).
    void present();

    // --- dirty rectangles ---
    void addDirtyRect(int x, int y, int w, int h);
    void swapDirtyLists();
    const tRect* dirtyCurrent() const { return dirty_[current_].data(); }
    int dirtyCurrentCount() const { return dirtyCount_[current_]; }
    const tRect* dirtyNext() const { return dirty_[1 - current_].data(); }
    int dirtyNextCount() const { return dirtyCount_[1 - current_]; }
    void clearDirtyNext();
    // Each presenter calls this once per drawn frame, before it reads the
    // dirty list: after a restore the surfaces' old contents are gone, so the
    // next kRedrawFramesAfterRestore frames mark the whole screen.
    void takeFullRedrawFrame();
    // Frames that must still redraw the whole screen after a restore.
    int fullRedrawFrames = 0;

    // --- lost surfaces ---
    // Marks every surface lost, as a display switch does (tests use it to
    // drive the restore road).
    void loseSurfaces();
    void restoreSurfaces();
    void recreateSurfaces();

    // --- sprite banks and pictures ---
    int loadSpriteBank(const std::string& file, const char* tag);
    int addSpriteBank(const char* tag);
    // Why the last bank or picture list was refused ("" before any refusal).
    const std::string& lastRefusal() const { return lastRefusal_; }
    void releaseSpriteBanks(int firstBank, int keepBackgroundPage);
    int loadPictures(const std::string& file, const char* tag);
    void releasePictures();
    int pageCount() const { return int(pages_.size()); }
    int cellCount() const { return int(cells_.size()); }
    int spriteCount() const { return int(sprites_.size()); }
    int pictureCount() const { return int(pictures_.size()); }
    int bankCount() const { return bankCount_; }
    int bankSpriteEnd(int bank) const { return banks_[bank].spriteEnd; }
    int bankCellEnd(int bank) const { return banks_[bank].cellEnd; }
    int bankPageEnd(int bank) const { return banks_[bank].pageEnd; }
    const tSpriteCell& cell(int n) const { return cells_[size_t(n)]; }
    const tRleSprite& sprite(int n) const { return sprites_[size_t(n)]; }
    const tPicture& picture(int n) const { return pictures_[size_t(n)]; }

    // --- run-length sprites ---
    int drawSprite(int n, int x, int y, const uint16_t* palette);
    void drawSpriteClipped(int n, int x, int y, const uint16_t* palette);
    int drawSpriteMirrored(int n, int x, int y, const uint16_t* palette);
    void drawSpriteMirroredClipped(int n, int x, int y, const uint16_t* palette);
    void drawSpriteTranslucent(int n, int x, int y, const uint16_t* palette, int level);
    void drawSpriteTranslucentClipped(int n, int x, int y, const uint16_t* palette, int level);
    void drawSpriteMirroredTranslucent(int n, int x, int y, const uint16_t* palette, int level);
    void drawSpriteMirroredTranslucentClipped(int n, int x, int y, const uint16_t* palette, int level);
    void setShadowColour(uint16_t rgb565);
    void drawShadow(int n, int x, int y);
    void drawShadowClipped(int n, int x, int y);
    void drawSpriteDistorted(int n, int x, int y);
    // The clipped sprite draws stay inside `r` (and the screen) until the
    // clip is cleared: the battle's map layers keep off the panels.
    void setSpriteClip(const tRect& r);
    void clearSpriteClip() { spriteClipped_ = false; }
    const uint16_t* shadowTerms() const { return shadowTerms_; }

    // --- primitives and screenshots ---
    int drawPicture(int n, int x, int y);
    void drawFrame(int x, int y, int w, int h, uint16_t rgb565);
    void drawSmoothLine(int x0, int y0, int x1, int y1, uint16_t colour, uint16_t edgeColour);
    void drawSmoothLineThin(int x0, int y0, int x1, int y1, uint16_t colour, uint16_t edgeColour);
    int outcode(int x, int y) const;
    int saveBmp(const std::string& path, const tRect& rect);
    // Saves into <installation>/Screenshots; 0 when every name is taken.
    int saveScreenshot(int fullScreen);
    // The folder saveScreenshot writes to (the installation folder's Screenshots).
    void setScreenshotFolder(const std::string& folder) { screenshotFolder_ = folder; }

    int width() const { return width_; }
    int height() const { return height_; }
    int windowMode() const { return windowMode_; }
    // The primary's pixels, rows of width() pixels; null before setDisplayMode.
    uint16_t* pixels() { return primary_.exists() ? primary_.row(0) : nullptr; }
    cSurface& primary() { return primary_; }
    cSurface& screen() { return windowMode_ == MODE_FLIP_CHAIN ? backBuffer_ : primary_; }
    cSurface* target() { return target_; }
    cSurface* source() { return source_; }

    void release();

private:
    struct Bank {
        std::string tag;
        int pageEnd = 0, cellEnd = 0, spriteEnd = 0;
        std::vector<uint16_t> blob;  // 16-bit words so palettes are aligned
    };

    // Runs a surface operation; after a lost surface, restores and runs it once more.
    template <class Op>
    SurfaceResult retryAfterRestore(Op op) {
        const SurfaceResult result = op();
        if (result != SurfaceResult::lost) return result;
        restoreSurfaces();
        return op();
    }
    int blitCell(int n, int x, int y, bool keyed);
    void createBackgroundPage();
    void releaseBackgroundPage();
    int readBank(std::FILE* file, const char* tag, int bankIndex);
    bool refuse(const char* tag, const char* why);  // logs and keeps the reason; false
    bool reloadPages(bool onlyLost);
    bool clipSprite(int n, int& x, int& y, tRect& local, bool& inside) const;
    bool spriteFits(int n, int x, int y) const;
    template <bool Mirror> int drawColour(int n, int x, int y, const uint16_t* palette);
    template <bool Mirror> void drawColourClipped(int n, int x, int y, const uint16_t* palette);
    template <class Blit> void drawBlendClipped(int n, int x, int y, Blit blit);
    template <bool Mirror> void drawTranslucent(int n, int x, int y, const uint16_t* palette, int level, bool clipped);
    template <bool Thin> void drawLine(int x0, int y0, int x1, int y1, uint16_t colour, uint16_t edge);
    bool clipLine(int& x0, int& y0, int& x1, int& y1) const;

    int windowMode_ = -1;
    bool displaySet_ = false;
    int width_ = 0, height_ = 0, bitsPerPixel_ = 8;
    tRect spriteClip_{};
    bool spriteClipped_ = false;
    tRect spriteBounds() const;
    tPixelFormat requestedFormat_ = tPixelFormat::rgb565();
    tPixelFormat format_ = tPixelFormat::rgb565();
    cSurface primary_, backBuffer_, scratch_, background_, systemScratch_;
    cSurface* target_ = nullptr;
    cSurface* source_ = nullptr;
    bool locked_ = false;
    uint16_t colourKey_ = 0, colourKeyRgb565_ = 0;
    double gamma_ = 1.0;
    uint16_t gammaRamp_[256] = {};
    uint16_t shadowColour_ = 0xFFFF;
    uint16_t shadowTerms_[8] = {};
    uint16_t defaultPalette_[kPaletteColours] = {};

    std::vector<tRect> dirty_[2];
    int dirtyCount_[2] = {0, 0};
    bool dirtyFull_[2] = {false, false};
    int current_ = 0;

    std::vector<std::unique_ptr<cSurface>> pages_;
    std::vector<tSpriteCell> cells_;
    std::vector<tRleSprite> sprites_;
    Bank banks_[kMaxBanks];
    int bankCount_ = 0;
    std::string bankFilePath_;
    std::string lastRefusal_;
    std::vector<tPicture> pictures_;
    std::vector<uint16_t> pictureBlob_;
    std::string screenshotFolder_;  // "" for <installation>/Screenshots
};

extern cGraphicsLib* graphicsLib;
