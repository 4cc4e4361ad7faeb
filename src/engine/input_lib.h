// cInputLib: the mouse and the keyboard read once a frame into a tInputState:
// a software cursor with sub-pixel motion, sensitivity and clip rectangle,
// button edges, one key press per poll with key repeat, and the modifiers.
#pragma once
#include <cstdint>

class cGraphicsLib;
class cTimerLib;

// Button values.
constexpr int32_t BUTTON_UP = 0, BUTTON_PRESSED = 1, BUTTON_HELD = 2, BUTTON_RELEASED = 3;
constexpr int32_t NO_KEY = 0xFFFF;

struct tInputState {
    int32_t x = 0, y = 0;
    int32_t left = 0, right = 0;  // BUTTON_*
    int32_t key = NO_KEY;         // keyboard scan code (DIK_*), NO_KEY for none
    int32_t shift = 0, ctrl = 0, alt = 0, caps = 0;
    int32_t wheel = 0;            // wheel steps since the last poll
};

class cInputLib {
public:
    static constexpr int kFineShift = 7;  // fine positions count 1/128 pixel
    static constexpr int32_t kPlainSensitivity = 1 << kFineShift;  // one pixel a count

    cInputLib() = default;
    ~cInputLib() { release(); }
    cInputLib(const cInputLib&) = delete;
    cInputLib& operator=(const cInputLib&) = delete;

    // 1 ok; 0 without the graphics library or the timer, or when already
    // initialised. Full screen (not windowed) grabs the mouse while active.
    int init(cGraphicsLib* graphics, cTimerLib* timer, int windowed);
    void poll(tInputState& out);
    void setCursorPos(int x, int y);
    void setClipRect(int x, int y, int w, int h);
    // 256: the modifier flags and the 256 key states (1 down) into `buffer`,
    // or into the library's own table for null.
    int readKeyboard(uint8_t* buffer);
    void markCursorDirty();
    void release();

    // Timer ticks a key is held before it repeats.
    void setRepeatDelay(int32_t ticks) { keyRepeatDelay_ = ticks; }
    int32_t repeatDelay() const { return keyRepeatDelay_; }
    void setKeyRepeat(bool on) { keyRepeatOn_ = on; }
    void setSensitivity(int32_t s) { sensitivity_ = s; }
    int32_t sensitivity() const { return sensitivity_; }
    // The cursor's look, written by the cursor animation.
    void setCursorLook(int32_t sprite, int32_t hotX, int32_t hotY) {
        if (sprite == cursorSprite_ && hotX == hotX_ && hotY == hotY_) return;
        markCursorDirty();  // where the old look stood
        cursorSprite_ = sprite;
        hotX_ = hotX;
        hotY_ = hotY;
        markCursorDirty();
    }
    int32_t cursorSprite() const { return cursorSprite_; }
    int32_t hotX() const { return hotX_; }
    int32_t hotY() const { return hotY_; }
    int32_t cursorX() const { return cursorX_; }
    int32_t cursorY() const { return cursorY_; }
    int32_t clipLeft() const { return clipLeft_; }
    int32_t clipTop() const { return clipTop_; }
    int32_t clipRight() const { return clipRight_; }
    int32_t clipBottom() const { return clipBottom_; }
    bool windowed() const { return windowed_ != 0; }
    bool initialised() const { return graphics_ != nullptr; }
    const uint8_t* keyState() const { return keyState_; }

private:
    void moveCursor(int dx, int dy);
    // Puts the cursor where the system reports the pointer, inside the clip.
    void placeCursor(int x, int y);
    void readKeys(tInputState& out);
    static int32_t buttonEdge(bool was, bool is) { return was ? (is ? BUTTON_HELD : BUTTON_RELEASED) : (is ? BUTTON_PRESSED : BUTTON_UP); }

    cGraphicsLib* graphics_ = nullptr;
    cTimerLib* timer_ = nullptr;
    int32_t fineX_ = 0, fineY_ = 0;
    int32_t cursorX_ = 0, cursorY_ = 0;
    int32_t hotX_ = 0, hotY_ = 0;
    int32_t cursorSprite_ = -1;
    int32_t sensitivity_ = 128;
    int32_t clipLeft_ = 0, clipRight_ = 0, clipTop_ = 0, clipBottom_ = 0;
    int32_t buttonBits_ = 0;
    int32_t repeatKey_ = NO_KEY;
    int32_t repeatLast_ = 0, repeatAccum_ = 0;
    bool keyRepeatOn_ = true;
    int32_t shift_ = 0, ctrl_ = 0, alt_ = 0;
    int32_t capsLock_ = 0;
    int32_t windowed_ = 0;
    int32_t keyRepeatDelay_ = 30;
    uint8_t keyState_[256] = {};
};

extern cInputLib* inputLib;
