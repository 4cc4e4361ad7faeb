// The full library comes with the graphics work; this holds the screen buffer
// that start-up, the placeholder screens and shutdown use.
#pragma once
#include <cstdint>
#include <vector>

class cGraphicsLib {
public:
    // Window modes given to init.
    static constexpr int MODE_FLIP_CHAIN = 0;    // full screen with one back buffer
    static constexpr int MODE_WINDOWED = 1;      // no display mode of its own
    static constexpr int MODE_PRIMARY_ONLY = 2;  // full screen, primary surface only

    cGraphicsLib() = default;
    ~cGraphicsLib() { release(); }
    cGraphicsLib(const cGraphicsLib&) = delete;
    cGraphicsLib& operator=(const cGraphicsLib&) = delete;

    // 1 ok; 0 for an unknown window mode.
    int init(int mode);
    // 1 when the display can show w x h at bpp bits. `flag` 1 asks for a mode
    // whose surfaces fit in video memory: the frame lives in system memory
    // here, so it asks nothing more.
    int findDisplayMode(int w, int h, int bpp, int flag);
    // Allocates the w x h RGB565 screen buffer (cleared to black), sizes the
    // presentation and makes the screen the draw target. 1 ok; 0 for a
    // windowed library, a depth other than 16 or a display that cannot show it.
    int setDisplayMode(int w, int h, int bpp);
    void setColourKey(uint16_t key) { colourKey_ = key; }
    uint16_t colourKey() const { return colourKey_; }

    void selectScreenTarget();
    // 1 when the draw target can be written: the screen buffer exists.
    int lockTarget();
    void unlockTarget() { locked_ = false; }
    bool targetLocked() const { return locked_; }
    // Fills the selected draw target with one RGB565 colour.
    void fill(uint16_t colour);
    // Shows the screen buffer.
    void present();

    int width() const { return width_; }
    int height() const { return height_; }
    // The screen buffer, rows of width() pixels; null before setDisplayMode.
    uint16_t* pixels() { return screen_.empty() ? nullptr : screen_.data(); }

    // Frees the screen buffer and gives the display back to the desktop.
    void release();

private:
    std::vector<uint16_t> screen_;
    uint16_t* target_ = nullptr;
    int mode_ = -1;
    int width_ = 0;
    int height_ = 0;
    uint16_t colourKey_ = 0;
    bool locked_ = false;
    bool displaySet_ = false;
};

extern cGraphicsLib* graphicsLib;
