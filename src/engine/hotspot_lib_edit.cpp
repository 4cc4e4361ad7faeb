// Keyboard side of the widgets: shortcuts, the edit key queue, the focused
// edit field's editing, scrolling and drawing.
#include <algorithm>
#include <cstring>

#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "platform/window.h"

namespace {

// Edit commands of the window's key-down messages by virtual key; 0 for none.
uint8_t commandOfVirtualKey(uint32_t vk) {
    // Backspace, Enter and Escape are absent here because they are taken from their character
    // messages; listing them too would queue them twice. The keys mapped to EDIT_CANCEL make the
    // editor step aside, so that frame's key can reach the shortcuts.
    switch (vk) {
        case plat::VK_TAB: return EDIT_TAB;
        case plat::VK_END: return EDIT_END;
        case plat::VK_HOME: return EDIT_HOME;
        case plat::VK_LEFT: return EDIT_LEFT;
        case plat::VK_RIGHT: return EDIT_RIGHT;
        case plat::VK_INSERT: return EDIT_INSERT;
        case plat::VK_DELETE: return EDIT_DELETE;
        case plat::VK_PAUSE:
        case plat::VK_PRIOR:
        case plat::VK_NEXT:
        case plat::VK_SNAPSHOT: return EDIT_CANCEL;
        default: return vk >= plat::VK_F1 && vk <= plat::VK_F12 ? EDIT_CANCEL : 0;
    }
}

// Keys that still reach the shortcuts while a field has the focus: F1..F12, Print Screen.
bool passesEditing(int32_t key) { return (key >= 59 && key <= 68) || key == 87 || key == 88 || key == 183; }

}  // namespace

int cHotspotLib::onKeyMessage(uint32_t messageKind, uintptr_t code) {
    if (messageKind != plat::MSG_KEYDOWN && messageKind != plat::MSG_CHAR) return 1;
    // Nothing is queued without a usable focused field, and a full queue of 16 refuses further
    // keys until the next frame empties it.
    if (!usable(focus_) || keyCount_ == kKeyQueueSize) return 0;
    uint8_t command = 0;
    bool isChar = false;
    if (messageKind == plat::MSG_KEYDOWN) {
        command = commandOfVirtualKey(uint32_t(code));
    } else if (code == 8 || code == 13 || code == 27) {
        command = code == 8 ? EDIT_BACKSPACE : code == 13 ? EDIT_ENTER : EDIT_CANCEL;
    } else if (code >= 32 && code <= 255) {
        command = uint8_t(code);
        // Characters and commands share one byte range, so the flag must travel with the code: 199
        // is EDIT_HOME as a command but a capital C with cedilla as a Latin-1 character.
        isChar = true;
    }
    if (command == 0) return 0;
    keyCodes_[keyCount_] = command;
    keyIsChar_[keyCount_] = isChar ? 1 : 0;
    ++keyCount_;
    return 1;
}

// Returns true when the keyboard produced an event, which makes update skip the mouse for this
// frame. The caret's blink is advanced first, whether or not a key is waiting.
bool cHotspotLib::handleKeys(tInputState& s, tHotspotEvent& e) {
    if (focus_ != NO_HOTSPOT && focus_ < count()) {
        blinkTicks_ += now() - blinkLast_;
        blinkLast_ = now();
        if (blinkTicks_ >= blinkPeriod_) {
            blinkTicks_ = 0;
            cursorShown_ ^= 1;
            markDirty(focus_);
        }
    }
    // With Alt or Ctrl down the key is meant for the shortcuts, so the editor is passed over and
    // whatever was queued is thrown away below.
    if (usable(focus_) && !s.alt && !s.ctrl) {
        if (editInput(s, e) == 0) handleShortcuts(s, e);
        return e.hotspot != NO_HOTSPOT;
    }
    handleShortcuts(s, e);
    emptyKeys();
    return e.hotspot != NO_HOTSPOT;
}

void cHotspotLib::handleShortcuts(tInputState& s, tHotspotEvent& e) {
    auto dropLook = [&](bool keepSelectables) {
        tHotspot& h = hotspots_[size_t(shortcutHotspot_)];
        const bool selectable = h.type == HOT_RADIO || h.type == HOT_TOGGLE;
        // A radio or toggle keeps its state because that is its selection; other types only looked
        // pressed and go back to normal.
        if (h.state != HOT_UNAVAILABLE && !(keepSelectables && selectable)) setState(shortcutHotspot_, HOT_NORMAL);
        shortcutLit_ = 0;
    };
    const bool lit = shortcutLit_ && shortcutHotspot_ < count();
    if (s.key == NO_KEY) {
        // Counts frames without a key. With a hold of 8 the pressed look goes on the ninth such
        // frame.
        if (lit && ++shortcutFrames_ > shortcutHold_) dropLook(true);
        return;
    }
    if (lit) dropLook(true);
    shortcutLit_ = 0;
    if (s.key < 0 || s.key >= kShortcutKeys || shortcuts_.empty()) return void(s.key = NO_KEY);
    // The sum must equal the shortcut's modifiers exactly: Shift and Ctrl give 2 + 4 = 6, which
    // matches neither a plain shortcut nor one for Ctrl alone.
    const uint16_t mods = uint16_t((s.alt ? MOD_ALT : 0) | (s.shift ? MOD_SHIFT : 0) | (s.ctrl ? MOD_CTRL : 0));
    for (int i = 0; i < kShortcutsPerKey; ++i) {
        const tShortcut& sc = shortcut(s.key, i);
        if (sc.hotspot == NO_HOTSPOT || !usable(sc.hotspot) || sc.modifiers != mods) continue;
        const int n = sc.hotspot;
        tHotspot& h = hotspots_[size_t(n)];
        if (h.state == HOT_UNAVAILABLE) continue;
        if (h.type == HOT_RADIO) {
            deselectGroup(n);
        } else if (h.type == HOT_TOGGLE) {
            // Works out the new toggle value from the old state, so it has to come before h.state
            // is changed below.
            e.toggleState = h.state == HOT_DOWN ? 0 : 1;
        }
        h.state = h.type == HOT_TOGGLE && e.toggleState == 0 ? HOT_NORMAL : HOT_DOWN;
        markDirty(n);
        shortcutLit_ = 1, shortcutFrames_ = 0, shortcutHotspot_ = n;
        e.hotspot = n;
        // FOCUS_DROP moves the focus without writing the previous field's typed text back to its
        // buffer.
        if (h.type == HOT_EDIT) setFocus(FOCUS_DROP, n, &e), markDirty(n);
        break;
    }
    s.key = NO_KEY;  // keys that reach the shortcuts are used up
}

// The most characters the focused field may hold: the shared editor's limit
// and its own buffer's size, terminator kept.
int cHotspotLib::editLimit() const {
    // Needs a valid focus_. A 16-byte buffer allows 15 characters, a 1000-byte one stops at 254,
    // and a field without a buffer allows none.
    const tHotspot& h = hotspots_[size_t(focus_)];
    return std::min(kEditMaxChars, std::max(0, h.editCapacity - 1));
}

void cHotspotLib::typeChar(uint8_t c) {
    const tHotspot& h = hotspots_[size_t(focus_)];
    const int length = int(std::strlen(editText_));
    // The key is tried on a copy, so a refused character leaves the text and cursor as they were.
    char candidate[kEditTextSize];
    std::memcpy(candidate, editText_, size_t(length) + 1);
    // Overwriting at the end of the text has nothing to replace, so it counts as an insertion and
    // must obey the length limit.
    if (insertMode_ || editCursor_ >= length) {
        if (length >= editLimit()) return;
        // Moves the tail together with its terminator. For "abcd" with the cursor at 1, four bytes
        // move from 1 to 2 and leave a gap for the new character.
        std::memmove(candidate + editCursor_ + 1, candidate + editCursor_, size_t(length - editCursor_) + 1);
    }
    candidate[editCursor_] = char(c);
    bool accepted;
    // A validator replaces the width test entirely. Without one, the text plus the cursor
    // character must stay narrower than the field.
    if (validateEdit_) {
        accepted = validateEdit_(focus_, candidate) != 0;
    } else {
        accepted = !fonts_ || fonts_->charWidth(h.font, FONT_CURSOR_CHAR) + fonts_->spacing(h.font) +
                                      fonts_->textWidth(h.font, candidate) < h.w;
    }
    if (!accepted) return;
    std::memcpy(editText_, candidate, sizeof candidate);
    ++editCursor_;
    markDirty(focus_);
}

// The caret shows at once where the keys go: when a field takes the focus
// and after each key it takes; only then does it blink.
void cHotspotLib::showCaret() {
    blinkTicks_ = 0;
    blinkLast_ = now();
    if (!cursorShown_) cursorShown_ = 1, markDirty(focus_);
}

// One queued key; false when editing stops here with `result`.
bool cHotspotLib::editKey(uint8_t code, bool isChar, tHotspotEvent& e, int& result) {
    const int length = int(std::strlen(editText_));
    bool handled = true;
    if (isChar) {
        typeChar(code);
        handled = false;  // typeChar marks what it accepts
    } else {
        switch (code) {
            // Result 0 sends handleKeys on to the shortcuts. The field keeps its focus and text,
            // but the keys still queued are lost.
            case EDIT_CANCEL: emptyKeys(); result = 0; return false;
            case EDIT_BACKSPACE:
                // The cursor steps back first, then the tail closes over it, terminator included.
                // In "abcd" with the cursor at 2, three bytes move from 2 to 1 and give "acd".
                if (editCursor_ > 0) --editCursor_, std::memmove(editText_ + editCursor_, editText_ + editCursor_ + 1, size_t(length - editCursor_));
                break;
            case EDIT_TAB:
                if (const int next = nextEditField(); next != NO_HOTSPOT) {
                    // Commits the old field without an event. The remaining keys are dropped so
                    // that they do not land in the newly focused field.
                    setFocus(FOCUS_COMMIT, next, &e);
                    emptyKeys();
                    result = 1;
                    return false;
                }
                break;
            case EDIT_ENTER: setFocus(FOCUS_COMMIT_REPORT, NO_HOTSPOT, &e); emptyKeys(); result = 1; return false;
            case EDIT_HOME: editCursor_ = 0; break;
            case EDIT_LEFT: editCursor_ = std::max(0, editCursor_ - 1); break;
            case EDIT_RIGHT: editCursor_ = std::min(length, editCursor_ + 1); break;
            case EDIT_END: editCursor_ = length; break;
            case EDIT_INSERT: insertMode_ ^= 1; break;
            case EDIT_DELETE:
                if (editCursor_ < length) std::memmove(editText_ + editCursor_, editText_ + editCursor_ + 1, size_t(length - editCursor_));
                break;
            default: handled = false; break;
        }
    }
    if (handled) markDirty(focus_);
    showCaret();
    // Runs after every key, so the next one starts from a view that contains the cursor.
    scrollEdit();
    return true;
}

int cHotspotLib::editInput(tInputState& s, tHotspotEvent& e) {
    if (!usable(focus_)) return 0;
    for (int i = 0; i < keyCount_; ++i) {
        int result = 0;
        if (!editKey(keyCodes_[i], keyIsChar_[i] != 0, e, result)) return result;
    }
    emptyKeys();
    // Returning 1 keeps ordinary typing away from the shortcuts; 0 lets the listed function keys
    // through even though a field has the focus.
    return passesEditing(s.key) ? 0 : 1;
}

int cHotspotLib::nextEditField() const {
    // Searches forward and wraps round, leaving out the focused field itself: with focus 3 of 5
    // the order is 4, 0, 1, 2.
    for (int step = 1; step < count(); ++step) {
        const int n = (focus_ + step) % count();
        if (hotspots_[size_t(n)].type == HOT_EDIT && usable(n) && hotspots_[size_t(n)].state != HOT_UNAVAILABLE) return n;
    }
    return NO_HOTSPOT;
}

// Ends the old focus before starting the new one, because both use the single editText_. The mode
// decides whether the old text is written back and whether the event names the old field; an n
// outside the range just clears the focus.
void cHotspotLib::setFocus(int mode, int n, tHotspotEvent* e) {
    if (focus_ != NO_HOTSPOT && focus_ < count()) {
        tHotspot& f = hotspots_[size_t(focus_)];
        if ((mode == FOCUS_COMMIT_REPORT || mode == FOCUS_COMMIT) && f.editBuffer && f.editCapacity > 0) {
            // Bounded by the buffer: the pool keeps no spare room after it.
            const size_t n = std::min(std::strlen(editText_), size_t(f.editCapacity - 1));
            std::memcpy(f.editBuffer, editText_, n);
            f.editBuffer[n] = 0;
        }
        if (e && (mode == FOCUS_COMMIT_REPORT || mode == FOCUS_REPORT)) {
            e->hotspot = focus_;
            e->editResult = mode;
        }
        f.state = HOT_NORMAL;
        markDirty(focus_);
    }
    focus_ = n >= 0 && n < count() ? n : NO_HOTSPOT;
    if (focus_ == NO_HOTSPOT) {
        std::fill(std::begin(editText_), std::end(editText_), 0);
        editScroll_ = editViewEnd_ = editCursor_ = 0;
        return;
    }
    tHotspot& h = hotspots_[size_t(focus_)];
    showCaret();
    h.state = HOT_DOWN;
    // strncpy adds no terminator when it reaches its limit, so the zeros written here end the
    // text. At most 254 of the 256 bytes are filled.
    std::fill(std::begin(editText_), std::end(editText_), 0);
    if (h.editBuffer) std::strncpy(editText_, h.editBuffer, size_t(std::min(editLimit(), kEditMaxChars)));
    editCursor_ = int(std::strlen(editText_));
    editScroll_ = 0;
    scrollEdit();
    markDirty(focus_);
}

void cHotspotLib::scrollEdit() {
    if (focus_ == NO_HOTSPOT || focus_ >= count() || !fonts_) return;
    const tHotspot& h = hotspots_[size_t(focus_)];
    const int spacing = fonts_->spacing(h.font);
    // Room for the cursor character is set aside, so the caret still fits behind the last visible
    // character.
    const int room = h.w - fonts_->charWidth(h.font, FONT_CURSOR_CHAR) - spacing - 4;
    auto width = [&](int i) { return fonts_->charWidth(h.font, uint8_t(editText_[i])) + spacing; };
    const int length = int(std::strlen(editText_));
    if (editCursor_ < editScroll_) editScroll_ = editCursor_;
    int sum = 0, end = editScroll_;
    while (end < length && sum + width(end) < room) sum += width(end++);
    editViewEnd_ = end;
    // When the cursor lies past the right edge, the view is made to end at it and its start is
    // found by walking back. With characters 10 wide, room 35 and the cursor at 8, the sum reaches
    // 40 at index 4, so the view starts at 5.
    if (editCursor_ > editViewEnd_) {
        editViewEnd_ = editCursor_;
        int start = editCursor_;
        sum = 0;
        while (start > 0 && sum < room) sum += width(--start);
        editScroll_ = sum >= room ? start + 1 : 0;
    }
}

void cHotspotLib::drawEditField(int n, int x, int y, bool password, const uint16_t* palette) {
    if (!fonts_ || n < 0 || n >= count()) return;
    const tHotspot& h = hotspots_[size_t(n)];
    char shown[kEditTextSize] = {};
    const bool focused = n == focus_;
    const char* source = focused ? editText_ + editScroll_ : (h.editBuffer ? h.editBuffer : "");
    // The focused field shows only the window worked out by scrollEdit; other fields show their
    // stored buffer from its beginning.
    const size_t length = focused ? size_t(std::max(0, editViewEnd_ - editScroll_))
                                  : std::min(std::strlen(source), size_t(kEditTextSize - 1));
    std::memcpy(shown, source, std::min(length, size_t(kEditTextSize - 1)));
    if (password) std::fill(shown, shown + std::strlen(shown), '*');
    fonts_->drawText(h.font, x, y, shown, palette, palette);
    if (focused && cursorShown_) {
        char before[kEditTextSize] = {};
        // The caret's place is the width of the visible text before it. A password is measured by
        // its stars, since the real characters may have other widths.
        std::memcpy(before, password ? shown : editText_ + editScroll_, size_t(std::max(0, editCursor_ - editScroll_)));
        const char cursor[2] = {char(FONT_CURSOR_CHAR), 0};
        fonts_->drawText(h.font, x + fonts_->textWidth(h.font, before) - 1, y, cursor, palette, palette);
    }
}
