// cHotspotLib: the widget layer of every screen. Hotspots are screen
// rectangles loaded from a section, each with a type that fixes its mouse
// reaction, a visual state the screens draw from, keyboard shortcuts, and a
// text editor for the focused edit field fed by the window's key messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input_lib.h"

class cGraphicsLib;
class cFontLib;
class cTimerLib;

constexpr int32_t NO_HOTSPOT = 0xFFFF;
constexpr size_t kHotspotRecordSize = 57;
constexpr int kShortcutKeys = 256, kShortcutsPerKey = 64;
constexpr size_t kShortcutTableSize = size_t(kShortcutKeys) * kShortcutsPerKey * 4;

enum HotspotType : uint8_t {
    HOT_PRESS_BUTTON = 0,
    HOT_RELEASE_BUTTON = 1,
    HOT_REPEAT_HELD = 2,
    HOT_REPEAT_HOVER = 3,
    HOT_DRAG_AREA = 4,
    HOT_AREA = 5,
    HOT_RADIO = 6,
    HOT_TOGGLE = 7,
    HOT_INERT = 8,
    HOT_EDIT = 9,
};
enum HotspotState : uint8_t { HOT_NORMAL = 0, HOT_LIT = 1, HOT_DOWN = 2, HOT_UNAVAILABLE = 3 };
// Shortcut modifiers, summed.
constexpr uint16_t MOD_ALT = 1, MOD_SHIFT = 2, MOD_CTRL = 4;
// Key commands of the edit queue (the keyboard scan codes of those keys).
constexpr uint8_t EDIT_CANCEL = 1, EDIT_BACKSPACE = 14, EDIT_TAB = 15, EDIT_ENTER = 28, EDIT_HOME = 199,
                  EDIT_LEFT = 203, EDIT_RIGHT = 205, EDIT_END = 207, EDIT_INSERT = 210, EDIT_DELETE = 211;
// Ways setFocus ends the focused field.
enum FocusEnd { FOCUS_COMMIT_REPORT = 0, FOCUS_REPORT = 1, FOCUS_COMMIT = 2, FOCUS_DROP = 3 };

// A hotspot once loaded: the texts point into the library's pool.
struct tHotspot {
    uint8_t disabled = 0, hidden = 0, type = 0, state = 0, group = 0;
    int32_t delay = 0, font = 0;
    char* text = nullptr;
    char* editBuffer = nullptr;
    int32_t textCapacity = 0;
    int32_t editCapacity = 0;  // bytes of the edit buffer, terminator included (worked out at load)
    int32_t cell[4] = {-1, -1, -1, -1};
    int32_t x = 0, y = 0, w = 0, h = 0;
};

struct tShortcut {
    uint16_t hotspot = NO_HOTSPOT;
    uint16_t modifiers = 0;
};

struct tHotspotEvent {
    int32_t hotspot = NO_HOTSPOT;
    int32_t dx = 0, dy = 0, xPercent = 0, yPercent = 0;
    int32_t editResult = 0, toggleState = 0;
};

// A parsed section: records with pool offsets, the pool and the shortcuts.
struct tHotspotSection {
    std::vector<tHotspot> hotspots;  // text pointers unset: textAt and editAt give the offsets
    std::vector<int32_t> textAt, editAt;  // pool offsets; editAt -1 for no edit buffer
    std::vector<char> pool;
    std::vector<tShortcut> shortcuts;
};
// False (with `why`) for a short or damaged section: counts out of range,
// texts outside the pool, shortcuts naming missing hotspots.
bool parseHotspotSection(const uint8_t* data, size_t size, tHotspotSection& out, std::string& why);

class cHotspotLib {
public:
    static constexpr int kKeyQueueSize = 16;
    static constexpr int kEditTextSize = 256;
    static constexpr int kEditMaxChars = 254;
    using ValidateEdit = int (*)(int hotspot, const char* candidate);

    cHotspotLib() = default;
    ~cHotspotLib() { release(); }
    cHotspotLib(const cHotspotLib&) = delete;
    cHotspotLib& operator=(const cHotspotLib&) = delete;

    int init(cGraphicsLib* graphics, cInputLib* input, cFontLib* fonts, cTimerLib* timer);
    // 1 ok; 0 when the section is missing or refused (logged).
    int load(const std::string& file, const char* tag);
    int loadSection(tHotspotSection section);
    void unload();
    void release();
    void resetTimers();

    int hitTest(const tInputState& s);
    void update(tInputState& s, tHotspotEvent& e);
    void markDirty(int n);
    void setText(int n, const char* text);
    void deselectGroup(int n);
    void setFocus(int mode, int n, tHotspotEvent* e);
    // Non-zero when taken: key-down (virtual keys) and character (Latin-1) messages.
    int onKeyMessage(uint32_t messageKind, uintptr_t code);
    void drawEditField(int n, int x, int y, bool password, const uint16_t* palette);

    int count() const { return int(hotspots_.size()); }
    tHotspot& hotspot(int n) { return hotspots_[size_t(n)]; }
    const tShortcut& shortcut(int key, int entry) const { return shortcuts_[size_t(key * kShortcutsPerKey + entry)]; }
    int current() const { return current_; }
    int focus() const { return focus_; }
    int dragClip() const { return dragClip_; }
    const char* editText() const { return editText_; }
    int editCursor() const { return editCursor_; }
    int editScroll() const { return editScroll_; }
    int editViewEnd() const { return editViewEnd_; }
    bool insertMode() const { return insertMode_ != 0; }
    int queuedKeys() const { return keyCount_; }
    bool cursorShown() const { return cursorShown_ != 0; }

    void setCaretBlink(int32_t ticks) { blinkPeriod_ = ticks; }
    int32_t caretBlink() const { return blinkPeriod_; }
    void setShortcutHold(int32_t frames) { shortcutHold_ = frames; }
    int32_t shortcutHold() const { return shortcutHold_; }
    void setValidateEdit(ValidateEdit callback) { validateEdit_ = callback; }
    // The clip rectangle saved by a drag area: left, top, right, bottom.
    const int32_t* savedClip() const { return savedClip_; }
    // The drag area holding the cursor clip (NO_HOTSPOT when none).
    int clipHolder() const { return dragClip_ ? clipHolder_ : NO_HOTSPOT; }
    // A hotspot going away while it holds the clip gives the cursor back the
    // rectangle it had before the drag.
    void releaseClip(int n) {
        if (dragClip_ && clipHolder_ == n) giveClipBack();
    }

private:
    int32_t now() const;
    bool usable(int n) const;
    void setState(int n, uint8_t state);
    void fillPosition(int n, const tInputState& s, tHotspotEvent& e) const;
    bool repeatStep();
    void reactButtons(int n, tInputState& s, tHotspotEvent& e);
    void reactSelectables(int n, tInputState& s, tHotspotEvent& e);
    void reactDrag(int n, const tInputState& s, tHotspotEvent& e);
    void giveClipBack();
    bool handleKeys(tInputState& s, tHotspotEvent& e);
    void handleShortcuts(tInputState& s, tHotspotEvent& e);
    int editInput(tInputState& s, tHotspotEvent& e);
    bool editKey(uint8_t code, bool isChar, tHotspotEvent& e, int& result);
    void typeChar(uint8_t c);
    int nextEditField() const;
    void scrollEdit();
    void emptyKeys() { keyCount_ = 0; }
    int editLimit() const;
    void showCaret();

    cGraphicsLib* graphics_ = nullptr;
    cInputLib* input_ = nullptr;
    cFontLib* fonts_ = nullptr;
    cTimerLib* timer_ = nullptr;
    std::vector<tHotspot> hotspots_;
    std::vector<tShortcut> shortcuts_;
    std::vector<char> pool_;
    char editText_[kEditTextSize] = {};
    uint8_t keyCodes_[kKeyQueueSize] = {};
    uint8_t keyIsChar_[kKeyQueueSize] = {};
    int keyCount_ = 0;
    int editScroll_ = 0, editViewEnd_ = 0, editCursor_ = 0, insertMode_ = 1;
    int32_t savedClip_[4] = {};
    int32_t repeatLast_ = 0, blinkLast_ = 0;
    int32_t repeatTicks_ = 0, blinkTicks_ = 0;
    int32_t blinkPeriod_ = 6;
    int cursorShown_ = 0;
    int current_ = NO_HOTSPOT, focus_ = NO_HOTSPOT;
    int shortcutLit_ = 0, shortcutFrames_ = 0, shortcutHotspot_ = NO_HOTSPOT;
    int32_t shortcutHold_ = 8;
    int dragClip_ = 0;
    int clipHolder_ = NO_HOTSPOT;
    ValidateEdit validateEdit_ = nullptr;
};

extern cHotspotLib* hotspotLib;
