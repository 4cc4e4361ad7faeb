// The full widget library comes with the hotspot work; this holds its
// bindings and the key queue that the window procedure fills and the
// screens empty.
#pragma once
#include <cstdint>

class cGraphicsLib;
class cInputLib;
class cFontLib;
class cTimerLib;

class cHotspotLib {
public:
    static constexpr int kKeyQueueSize = 64;

    struct tKeyEvent {
        uint32_t kind;  // plat::MSG_KEYDOWN or plat::MSG_CHAR
        uint32_t key;   // the virtual key or the Latin-1 character
    };

    cHotspotLib() = default;
    ~cHotspotLib() { release(); }
    cHotspotLib(const cHotspotLib&) = delete;
    cHotspotLib& operator=(const cHotspotLib&) = delete;

    // 1 ok. Keys are queued only between init and release.
    int init(cGraphicsLib* graphics, cInputLib* input, cFontLib* fonts, cTimerLib* timer);
    void setCaretBlink(int32_t ticks) { caretBlink_ = ticks; }
    void setShortcutHold(int32_t passes) { shortcutHold_ = passes; }
    int32_t caretBlink() const { return caretBlink_; }
    int32_t shortcutHold() const { return shortcutHold_; }

    // The window procedure hands key messages here; the key queue keeps them for the widgets.
    // Non-zero when taken: key-down and character messages while initialised
    // and the queue has room. A full queue keeps its oldest keys and refuses
    // the new one, so the window's default handling sees it.
    int onKeyMessage(uint32_t messageKind, uintptr_t key);
    // 1 when the oldest queued key was taken into `out`; 0 when none waits.
    int popKey(tKeyEvent& out);
    int queuedKeys() const { return keyCount_; }

    void release();

private:
    cGraphicsLib* graphics_ = nullptr;
    cInputLib* input_ = nullptr;
    cFontLib* fonts_ = nullptr;
    cTimerLib* timer_ = nullptr;
    bool initialised_ = false;
    int32_t caretBlink_ = 0;
    int32_t shortcutHold_ = 0;
    tKeyEvent keys_[kKeyQueueSize] = {};
    int keyFirst_ = 0;
    int keyCount_ = 0;
};

extern cHotspotLib* hotspotLib;
