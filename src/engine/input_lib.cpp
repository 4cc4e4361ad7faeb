// The software cursor, button edges, key reading and key repeat.
#include "engine/input_lib.h"

#include <algorithm>

#include "base/timer_lib.h"
#include "engine/graphics_lib.h"
#include "platform/input_devices.h"
#include "platform/key_codes.h"
#include "platform/window.h"

cInputLib* inputLib = nullptr;

int cInputLib::init(cGraphicsLib* graphics, cTimerLib* timer, int windowed) {
    if (!graphics || !timer || graphics_) return 0;
    graphics_ = graphics;
    timer_ = timer;
    windowed_ = windowed;
    fineX_ = fineY_ = cursorX_ = cursorY_ = hotX_ = hotY_ = 0;
    cursorSprite_ = -1;
    sensitivity_ = 128;
    buttonBits_ = 0;
    shift_ = ctrl_ = alt_ = capsLock_ = 0;
    repeatLast_ = repeatAccum_ = 0;
    keyRepeatOn_ = true;
    repeatKey_ = NO_KEY;
    clipLeft_ = clipTop_ = 0;
    clipRight_ = std::max(0, graphics->width() - 1);
    clipBottom_ = std::max(0, graphics->height() - 1);
    plat::resetInputDevices();
    plat::setMouseGrabWhileActive(!windowed);
    return 1;
}

void cInputLib::release() {
    if (graphics_) plat::setMouseGrabWhileActive(false);
    graphics_ = nullptr;
    timer_ = nullptr;
    windowed_ = 0;
}

// Motion against a clip edge is not stored up: the fine position stops at the edge.
void cInputLib::moveCursor(int dx, int dy) {
    // A pointer that stays put leaves the screen as it is: an idle menu then
    // has nothing to draw and presents no frame.
    if (dx == 0 && dy == 0) return;
    markCursorDirty();
    fineX_ += sensitivity_ * dx;
    fineY_ += sensitivity_ * dy;
    cursorX_ = fineX_ >> kFineShift;
    cursorY_ = fineY_ >> kFineShift;
    if (cursorX_ < clipLeft_ || cursorX_ > clipRight_) {
        cursorX_ = std::clamp(cursorX_, clipLeft_, clipRight_);
        fineX_ = cursorX_ << kFineShift;
    }
    if (cursorY_ < clipTop_ || cursorY_ > clipBottom_) {
        cursorY_ = std::clamp(cursorY_, clipTop_, clipBottom_);
        fineY_ = cursorY_ << kFineShift;
    }
    markCursorDirty();
}

void cInputLib::placeCursor(int x, int y) {
    const int oldX = cursorX_, oldY = cursorY_;
    setCursorPos(x, y);
    // A pointer that stays put leaves the screen as it is.
    if (cursorX_ == oldX && cursorY_ == oldY) return;
    if (graphics_) graphics_->addDirtyRect(oldX - hotX_, oldY - hotY_, 32, 32);
    markCursorDirty();
}

void cInputLib::poll(tInputState& out) {
    if (!graphics_) return;
    if (windowed_) plat::getCursorPos(cursorX_, cursorY_);
    out = tInputState{};
    out.shift = shift_, out.ctrl = ctrl_, out.alt = alt_, out.caps = capsLock_;
    plat::MouseReading mouse;
    plat::readMouse(mouse);
    // The cursor goes where the system put the pointer. At a mouse speed
    // other than the plain one a mouse's counts move it instead, scaled by
    // the speed, or the setting would mean nothing for a real mouse; a
    // device that reports only a position (a tablet, a remote desktop) and
    // one that tells only counts keep their ways.
    const bool counted = mouse.dx != 0 || mouse.dy != 0;
    if (!windowed_ && mouse.placed && !(counted && sensitivity_ != kPlainSensitivity)) placeCursor(mouse.x, mouse.y);
    else if (!windowed_) moveCursor(mouse.dx, mouse.dy);
    // Counts scaled by another speed than the plain one leave the pointer
    // behind the cursor: it is brought back under it, or a pointer held in
    // the window would meet an edge that the cursor has not reached, and
    // from there no motion would come.
    if (!windowed_ && mouse.placed && counted && (mouse.x != cursorX_ || mouse.y != cursorY_))
        plat::putPointerAt(cursorX_, cursorY_);
    out.x = cursorX_;
    out.y = cursorY_;
    out.wheel = mouse.wheel;
    out.left = buttonEdge(buttonBits_ & plat::MOUSE_LEFT, mouse.buttons & plat::MOUSE_LEFT);
    out.right = buttonEdge(buttonBits_ & plat::MOUSE_RIGHT, mouse.buttons & plat::MOUSE_RIGHT);
    buttonBits_ = mouse.buttons;
    readKeys(out);
}

// One press per poll: later events stay buffered for the next polls.
void cInputLib::readKeys(tInputState& out) {
    const int32_t now = timer_->getTicks();
    bool pressed = false;
    plat::KeyEvent ev;
    while (!pressed && plat::readKeyEvent(ev)) {
        if (ev.scanCode == plat::DIK_CAPITAL) {
            if (ev.pressed) capsLock_ ^= 1;
        } else if (ev.pressed) {
            out.key = repeatKey_ = ev.scanCode;
            repeatAccum_ = 0;
            repeatLast_ = now;
            pressed = true;
        } else if (ev.scanCode == repeatKey_) {
            repeatKey_ = NO_KEY;
        }
    }
    readKeyboard(nullptr);
    out.shift = shift_, out.ctrl = ctrl_, out.alt = alt_, out.caps = capsLock_;
    if (keyRepeatOn_ && !pressed && repeatKey_ != NO_KEY) {
        repeatAccum_ += now - repeatLast_;
        repeatLast_ = now;
        if (repeatAccum_ >= keyRepeatDelay_) {
            out.key = repeatKey_;
            repeatAccum_ = keyRepeatDelay_;
        }
    }
}

void cInputLib::setCursorPos(int x, int y) {
    if (windowed_) {
        plat::setCursorPos(x, y);
        cursorX_ = x;
        cursorY_ = y;
        return;
    }
    cursorX_ = std::clamp(x, clipLeft_, std::max(clipLeft_, clipRight_));
    cursorY_ = std::clamp(y, clipTop_, std::max(clipTop_, clipBottom_));
    fineX_ = cursorX_ << kFineShift;
    fineY_ = cursorY_ << kFineShift;
}

void cInputLib::setClipRect(int x, int y, int w, int h) {
    if (windowed_ || !graphics_) return;
    clipLeft_ = std::max(x, 0);
    clipRight_ = std::min(clipLeft_ + w, graphics_->width()) - 1;
    clipTop_ = std::max(y, 0);
    clipBottom_ = std::min(clipTop_ + h, graphics_->height()) - 1;
    setCursorPos(cursorX_, cursorY_);
}

int cInputLib::readKeyboard(uint8_t* buffer) {
    uint8_t* state = buffer ? buffer : keyState_;
    plat::readKeyboardState(state);
    shift_ = (state[plat::DIK_LSHIFT] | state[plat::DIK_RSHIFT]) ? 1 : 0;
    ctrl_ = (state[plat::DIK_LCONTROL] | state[plat::DIK_RCONTROL]) ? 1 : 0;
    alt_ = (state[plat::DIK_LMENU] | state[plat::DIK_RMENU]) ? 1 : 0;
    return 256;
}

void cInputLib::markCursorDirty() {
    if (graphics_) graphics_->addDirtyRect(cursorX_ - hotX_, cursorY_ - hotY_, 32, 32);
}
