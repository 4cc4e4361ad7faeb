// One frame of a hotspot's mouse reaction, by type.
#include <algorithm>

#include "engine/hotspot_lib.h"

// Turns one frame of mouse state into a look and an event for the hotspot under the cursor. update
// gives the keyboard the first turn and stops if that produced an event; otherwise it passes
// current_, set earlier by hitTest, to the reaction for its type. The held, hover and drag types
// space out their events through repeatStep, which shares one pair of timer fields among them. A
// drag can also confine the cursor to its area until giveClipBack restores the saved rectangle.
void cHotspotLib::fillPosition(int n, const tInputState& s, tHotspotEvent& e) const {
    const tHotspot& h = hotspots_[size_t(n)];
    e.dx = s.x - h.x;
    e.dy = s.y - h.y;
    // A hotspot one pixel wide or high has no range to divide.
    e.xPercent = h.w > 1 ? e.dx * 100 / (h.w - 1) : 0;
    // Dividing by the size less one makes the last pixel 100 percent: with h 51, dy 25 gives 50
    // and dy 50 gives 100.
    e.yPercent = h.h > 1 ? e.dy * 100 / (h.h - 1) : 0;
}

// True when the hotspot's delay has run out (and the clock restarts).
bool cHotspotLib::repeatStep() {
    const int32_t t = now();
    repeatTicks_ += t - repeatLast_;
    repeatLast_ = t;
    if (repeatTicks_ < hotspots_[size_t(current_)].delay) return false;
    // Time beyond the delay is dropped, not carried over: with a delay of 10, a step at 13 ticks
    // starts again from 0. A delay of 0 fires on every call.
    repeatTicks_ = 0;
    return true;
}

void cHotspotLib::update(tInputState& s, tHotspotEvent& e) {
    e.hotspot = NO_HOTSPOT;
    if (handleKeys(s, e)) return;
    const int n = current_;
    if (n == NO_HOTSPOT || n >= count() || hotspots_[size_t(n)].state == HOT_UNAVAILABLE) return;
    switch (hotspots_[size_t(n)].type) {
        case HOT_PRESS_BUTTON:
        case HOT_RELEASE_BUTTON:
        case HOT_REPEAT_HELD:
        case HOT_REPEAT_HOVER: reactButtons(n, s, e); break;
        case HOT_DRAG_AREA: reactDrag(n, s, e); break;
        case HOT_AREA:
        case HOT_RADIO:
        case HOT_TOGGLE:
        case HOT_EDIT: reactSelectables(n, s, e); break;
        default: break;
    }
}

void cHotspotLib::reactButtons(int n, tInputState& s, tHotspotEvent& e) {
    const bool down = s.left == BUTTON_PRESSED || s.left == BUTTON_HELD;
    switch (hotspots_[size_t(n)].type) {
        case HOT_PRESS_BUTTON:
            if (s.left == BUTTON_PRESSED) e.hotspot = n, setState(n, HOT_DOWN);
            else if (!down) setState(n, HOT_LIT);
            break;
        case HOT_RELEASE_BUTTON:
            if (down) setState(n, HOT_DOWN);
            else if (s.left == BUTTON_RELEASED) e.hotspot = n, setState(n, HOT_LIT);
            else setState(n, HOT_LIT);
            break;
        case HOT_REPEAT_HELD:
            // Filling the counter up to the delay makes the first event come on the press itself;
            // later ones wait the full delay.
            if (s.left == BUTTON_PRESSED) repeatTicks_ = hotspots_[size_t(n)].delay;
            if (down) {
                if (repeatStep()) e.hotspot = n;
                setState(n, HOT_DOWN);
            } else {
                setState(n, HOT_LIT);
            }
            break;
        default:  // autorepeat while hovered
            if (repeatStep()) e.hotspot = n;
            setState(n, HOT_LIT);
            break;
    }
}

void cHotspotLib::reactSelectables(int n, tInputState& s, tHotspotEvent& e) {
    tHotspot& h = hotspots_[size_t(n)];
    const bool up = s.left == BUTTON_UP || s.left == BUTTON_RELEASED;
    switch (h.type) {
        case HOT_AREA:
            e.hotspot = n;
            fillPosition(n, s, e);
            // The state is written directly because an area has no look to redraw.
            if (s.left == BUTTON_PRESSED) h.state = HOT_DOWN;
            else if (s.left == BUTTON_RELEASED) h.state = HOT_LIT;
            return;
        case HOT_RADIO:
            // Accepting a held button lets the selection follow the mouse across a group; the
            // state test keeps the selected one from reporting again each frame.
            if (s.left == BUTTON_PRESSED || (s.left == BUTTON_HELD && h.state != HOT_DOWN)) {
                deselectGroup(n);
                e.hotspot = n;
                setState(n, HOT_DOWN);
                return;
            }
            break;
        case HOT_TOGGLE:
            if (s.left == BUTTON_PRESSED) {
                setState(n, h.state == HOT_DOWN ? HOT_LIT : HOT_DOWN);
                e.hotspot = n;
                // Read after setState, so the event carries the new value: a toggle that was down
                // reports 0.
                e.toggleState = h.state == HOT_DOWN ? 1 : 0;
                return;
            }
            break;
        default:  // edit field
            if ((s.left == BUTTON_PRESSED || s.left == BUTTON_HELD) && focus_ != n) {
                setFocus(FOCUS_COMMIT, n, &e);
                setState(n, HOT_DOWN);
                return;
            }
            break;
    }
    // Only a normal hotspot lights up, so a selected or focused one keeps its down look under the
    // mouse.
    if (up && h.state == HOT_NORMAL) setState(n, HOT_LIT);
}

void cHotspotLib::giveClipBack() {
    if (input_ && dragClip_) {
        // The saved right and bottom are inclusive, hence the added one: left 0 and right 639 give
        // a width of 640.
        input_->setClipRect(savedClip_[0], savedClip_[1], savedClip_[2] - savedClip_[0] + 1,
                            savedClip_[3] - savedClip_[1] + 1);
    }
    dragClip_ = 0;
}

void cHotspotLib::reactDrag(int n, const tInputState& s, tHotspotEvent& e) {
    tHotspot& h = hotspots_[size_t(n)];
    if (s.left == BUTTON_PRESSED) {
        if (input_ && !input_->windowed()) {
            // The old rectangle must be saved before the new one is set, or there would be nothing
            // to give back on release.
            savedClip_[0] = input_->clipLeft(), savedClip_[1] = input_->clipTop();
            savedClip_[2] = input_->clipRight(), savedClip_[3] = input_->clipBottom();
            input_->setClipRect(h.x, h.y, h.w, h.h);
            dragClip_ = 1;
            clipHolder_ = n;
        }
        repeatTicks_ = h.delay;
        repeatLast_ = now();
        setState(n, HOT_DOWN);
    }
    // HOT_DOWN marks a drag that began with a press on this area; a button already held when the
    // mouse arrives does not start one.
    if ((s.left == BUTTON_PRESSED || s.left == BUTTON_HELD) && h.state == HOT_DOWN) {
        if (repeatStep()) e.hotspot = n, fillPosition(n, s, e);
    } else if ((s.left == BUTTON_UP || s.left == BUTTON_RELEASED) && h.state == HOT_DOWN) {
        giveClipBack();
        setState(n, HOT_NORMAL);
    }
    // The right button fills in the position but leaves e.hotspot alone, so it raises no event by
    // itself.
    if (s.right == BUTTON_PRESSED || s.right == BUTTON_HELD) fillPosition(n, s, e);
}
