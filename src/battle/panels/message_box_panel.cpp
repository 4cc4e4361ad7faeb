// The message box panel: its states from opening to sliding out, its layout
// per display mode, and its drawing.
#include <algorithm>
#include <cstdlib>

#include "base/app_state.h"
#include "base/const_table.h"
#include "battle/screen/dirty_cells.h"
#include "battle/panels/message_boxes.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/status_box.h"
#include "battle/commands/local_player.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/sound_manager.h"
#include "world/player_table.h"

namespace {

constexpr int kPanelBodyFont = 0, kPanelTitleFont = 2;
constexpr int32_t kSoundClosing = 236, kSoundOpening = 237;
constexpr int kConstClosedY = 125, kConstOpenY = 126, kConstBoxSize = 127, kConstTitleY = 128, kConstBody = 132;
constexpr int kConstTitleX = 129, kConstWrap = 133, kConstPicturePlace = 136, kConstPictureSize = 137;
constexpr int kConstPictureBase = 138, kConstSlideSpeed = 45, kConstPauseIndicator = 197;
constexpr uint16_t kWhite = 0xFFFF, kYellow = 0xFFE0;

// The layout constants pack two signed 16-bit numbers into one 32-bit value, and these two take
// them apart. The cast through int16_t restores the sign: 0x00C8FFF6 gives -10 as its low half and
// 200 as its high half.
int lowHalf16(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int highHalf16(int32_t v) { return int16_t(uint32_t(v) >> 16); }

// Guards each use of a button number below. With no hotspot library it is false, so the button
// loops do nothing.
bool boxButtonExists(int32_t n) { return hotspotLib && n >= 0 && n < hotspotLib->count(); }

void playBoxSound(int32_t sound) {
    if (soundManager) soundManager->playSound(sound, -1);
}

}  // namespace

void cMessageBoxQueue::loadLayout() {
    tLayout& l = layout_;
    l.closedY = highHalf16(constant32(kConstClosedY));
    l.openY = highHalf16(constant32(kConstOpenY));
    l.boxWidth = lowHalf16(constant32(kConstBoxSize));
    l.boxHeight = highHalf16(constant32(kConstBoxSize));
    l.slideSpeed = constant32(kConstSlideSpeed);
    l.titleY = constant32(kConstTitleY);
    l.bodyX = lowHalf16(constant32(kConstBody));
    l.bodyTop = highHalf16(constant32(kConstBody));
    l.pictureX = lowHalf16(constant32(kConstPicturePlace));
    l.pictureY = highHalf16(constant32(kConstPicturePlace));
    l.pictureW = lowHalf16(constant32(kConstPictureSize));
    l.pictureH = highHalf16(constant32(kConstPictureSize));
    // The index is the group that groupOf() returns for a box kind. Title centres come from
    // constants 129..131 and wrap widths from 133..135; 132 between them is the body's place.
    for (int g = 0; g < 3; ++g) {
        l.titleXOf[g] = constant32(kConstTitleX + g);
        l.wrapOf[g] = constant32(kConstWrap + g);
    }
}

void cMessageBoxQueue::layout(int32_t mode) {
    loadLayout();
    // Only an empty measure is filled in, so one given through setServices() stays in use, also
    // across reset().
    if (!services_.textWidth && fontLib) services_.textWidth = [](int font, const char* s) { return fontLib->textWidth(font, s); };
    if (state_ == BOXST_IDLE) {
        y_ = layout_.closedY;
    } else if (mode == layoutMode_ || layoutMode_ != kNoLayout) {
        // A box being shown stands open in the new layout at once. After a
        // display-mode change too: the new mode's hotspots and numbers are
        // read at their closed places, so they move down by the whole slide
        // (else the buttons would stay above the box, out of reach).
        reopenShownBox();
    }
    layoutMode_ = mode;
    // Wrapping depends on the font and on the group's width, so the waiting boxes are wrapped
    // again too. This works because each box keeps its unwrapped text beside its lines.
    for (int n = 0; n < count_; ++n) {
        tMessageBox& b = boxes_[n];
        b.titleX = layout_.titleXOf[groupOf(b.kind)];
        b.wrapWidth = layout_.wrapOf[groupOf(b.kind)];
        wrapText(b.text, b, b.wrapWidth);
    }
    // The new mode's hotspots have their captions from the section: the shown report's allies again.
    if (state_ != BOXST_IDLE && count_ > 0 && boxes_[0].kind == BOX_SPY_REPORT) labelAllyButtons(boxes_[0]);
}

// Puts the panel at its open place in one go, whatever phase of the slide it was in. The effects
// are those of a finished slide in: status box, pause constant and buttons moved down, buttons
// shown and the map's top lowered.
void cMessageBoxQueue::reopenShownBox() {
    state_ = BOXST_OPEN;
    y_ = targetY_ = layout_.openY;
    const int32_t dy = layout_.openY - layout_.closedY;
    if (statusBox) {
        statusBox->moveToTop();
        statusBox->shift(y_);
    }
    // The index counts 16-bit halves: 2 * 197 + 1 = 395 is the second half of constant 197.
    // moveBy() shifts the same half, so both must change together.
    shiftConstant16(2 * kConstPauseIndicator + 1, dy);
    for (int k = 0; count_ > 0 && k < boxes_[0].buttonCount; ++k)
        if (boxButtonExists(boxes_[0].buttons[k])) hotspotLib->hotspot(boxes_[0].buttons[k]).y += dy;
    setButtons(true, true);
    setMapTop(true);
}

// Works on the buttons of boxes_[0] alone, so it has to run while that box is still at the head of
// the queue. The hotspots are shared between boxes, and their state is set back to normal each
// time.
void cMessageBoxQueue::setButtons(bool shown, bool enabled) {
    if (count_ == 0) return;
    const tMessageBox& b = boxes_[0];
    for (int k = 0; k < b.buttonCount; ++k) {
        if (!boxButtonExists(b.buttons[k])) continue;
        tHotspot& h = hotspotLib->hotspot(b.buttons[k]);
        h.hidden = shown ? 0 : 1;
        h.disabled = enabled ? 0 : 1;
        h.state = HOT_NORMAL;
        hotspotLib->markDirty(b.buttons[k]);
    }
    // Research buttons without a suggestion stay greyed.
    if (enabled && b.kind >= BOX_RESEARCH_DONE && b.kind <= BOX_IDLE_LAB && b.research <= 0)
        for (int32_t n : {BOXBTN_RESEARCH, BOXBTN_AUTO_RESEARCH})
            if (boxButtonExists(n)) hotspotLib->hotspot(n).disabled = 1;
}

// Lowers or raises the top of the map under the box. mapTop is changed by a difference, so calls
// with true and false must alternate: with a box height of 100 the tops go up by 100 and later
// down by 100, and a second opening call would add another 100. rowFirst is copied from one of two
// prepared tables instead.
void cMessageBoxQueue::setMapTop(bool open) {
    if (!videoControl) return;
    tInterfaceCells& p = videoControl->panel;
    const int32_t dy = open ? layout_.boxHeight : -layout_.boxHeight;
    for (int x = std::max<int>(0, p.boxTopFirstX); x < std::min<int>(1024, p.boxTopFirstX + p.boxTopCount); ++x)
        p.mapTop[x] += dy;
    for (int c = std::max(0, p.boxFirstColumn); c < std::min(kScreenColumns, p.boxFirstColumn + p.boxColumns); ++c)
        videoControl->cells.rowFirst[c] = open ? p.rowFirstBoxOpen[c] : p.rowFirstShown[c];
}

void cMessageBoxQueue::openBox() {
    targetY_ = layout_.openY;
    y_ = layout_.closedY;
    setButtons(false, true);
    // The ally hotspots may serve several waiting reports, so the captions are written when this
    // report comes to the head, not when it is posted.
    if (count_ > 0 && boxes_[0].kind == BOX_SPY_REPORT) labelAllyButtons(boxes_[0]);
    playBoxSound(kSoundOpening);
    state_ = BOXST_SLIDING_IN;
}

// Moves all that hangs on the panel by the same difference, so a slide out undoes a slide in
// exactly. A change to y_ that bypasses this method leaves the buttons and the status box behind.
void cMessageBoxQueue::moveBy(int32_t dy) {
    y_ += dy;
    if (statusBox) statusBox->shift(dy);
    shiftConstant16(2 * kConstPauseIndicator + 1, dy);
    for (int k = 0; count_ > 0 && k < boxes_[0].buttonCount; ++k)
        if (boxButtonExists(boxes_[0].buttons[k])) hotspotLib->hotspot(boxes_[0].buttons[k]).y += dy;
    // y_ is the box's lower edge, so the area redrawn must reach the lower of the old and new
    // edges. Moving up by 20 from 120 leaves y_ at 100, and max(100, 120) still covers the strip
    // just left.
    if (dirtyCells && videoControl) dirtyCells->redrawScreenRect(videoControl->viewX, 0, layout_.boxWidth, std::max(y_, y_ - dy));
}

// One step toward the target: the speed times the ticks since the last step.
void cMessageBoxQueue::slide(int32_t now) {
    const int32_t remaining = targetY_ - y_;
    if (remaining == 0) return;
    // The step is capped at what remains, so y_ lands exactly on the target and update() can test
    // for equality. At speed 4, ten ticks ask for 40, but with 30 left the step is 30. A timer
    // reading behind the stamp gives 0.
    const int32_t step = std::min(std::abs(remaining), std::max(0, layout_.slideSpeed * (now - slideStamp_)));
    if (step == 0) return;
    slideStamp_ = now;
    moveBy(remaining > 0 ? step : -step);
}

void cMessageBoxQueue::dropHeadBox() {
    // The buttons must be hidden before the boxes move up, since afterwards boxes_[0] is another
    // box. Unlike in removeAt(), the serials stay as they are: the box that leaves has used up its
    // own.
    setButtons(false, false);
    for (int k = 0; k + 1 < count_; ++k) boxes_[k] = boxes_[k + 1];
    --count_;
    state_ = BOXST_IDLE;
}

// Runs one state per call, so the opening and closing states each last a single call and do their
// setup once.
void cMessageBoxQueue::update(int32_t now, int32_t firedHotspot) {
    // The battle's layout numbers are read after the queue was reset.
    if (layoutMode_ == kNoLayout) layout(appState.displayMode);
    switch (state_) {
    case BOXST_IDLE:
        // The head box opens only when its serial is the next answer expected from the local
        // player. If the box with serial 4 slides out, box 5 waits until answer 4 has been
        // accepted and the count stands at 5.
        if (count_ > 0 && !boxes_[0].shown && boxes_[0].serial == expected_[localPlayerIndex()]) {
            boxes_[0].shown = 1;
            state_ = BOXST_OPENING;
        }
        break;
    case BOXST_OPENING:
        openBox();
        // Without a fresh stamp the first step would count the time since the previous slide and
        // jump.
        slideStamp_ = now;
        break;
    case BOXST_SLIDING_IN:
        slide(now);
        // The map and the buttons change only on arrival, so nothing can be clicked while the
        // panel is moving.
        if (y_ == targetY_) {
            setButtons(true, true);
            setMapTop(true);
            state_ = BOXST_OPEN;
        }
        break;
    case BOXST_OPEN:
        for (int k = 0; k < boxes_[0].buttonCount; ++k)
            if (boxes_[0].buttons[k] == firedHotspot) onButton(firedHotspot);
        break;
    case BOXST_CLOSING:
        targetY_ = layout_.closedY;
        y_ = layout_.openY;
        setButtons(false, true);
        setMapTop(false);
        playBoxSound(kSoundClosing);
        slideStamp_ = now;
        state_ = BOXST_SLIDING_OUT;
        break;
    case BOXST_SLIDING_OUT:
        slide(now);
        if (y_ == targetY_) dropHeadBox();
        break;
    default:
        break;
    }
}

void cMessageBoxQueue::drawBody(const tMessageBox& b) const {
    // The layout numbers hold for the open box. While it slides, y_ - openY is the offset: with
    // openY at 160 and y_ at 100 the text stands 60 higher.
    const int top = layout_.bodyTop + (y_ - layout_.openY);
    const int lineHeight = fontLib->lineHeight(kPanelBodyFont);
    const int x = videoControl->viewX + layout_.bodyX;
    for (int n = 0; n < b.lineCount; ++n) {
        const int lineY = top + n * lineHeight;
        // Every line but the last is stretched to the wrap width. A body of one line is its own
        // last line and is not stretched.
        if (n + 1 < b.lineCount) {
            uint16_t white[256], yellow[256];
            std::fill(std::begin(white), std::end(white), kWhite);
            std::fill(std::begin(yellow), std::end(yellow), kYellow);
            fontLib->drawJustified(kPanelBodyFont, x, x + b.wrapWidth, lineY, b.lines[n], white, yellow);
        } else {
            fontLib->drawTextInColour(kPanelBodyFont, x, lineY, b.lines[n], kWhite, kYellow);
        }
    }
}

void cMessageBoxQueue::draw() {
    if (state_ == BOXST_IDLE || count_ == 0 || !graphicsLib || !fontLib || !videoControl) return;
    const tMessageBox& b = boxes_[0];
    const bool open = state_ == BOXST_OPEN;
    const int shiftY = y_ - layout_.openY;
    const int viewX = videoControl->viewX;
    // The panel's cells down to the box's lower edge, every frame: the
    // message page, drawn before it each frame, lies partly where the box
    // opens and must not show through an unmarked cell.
    for (int c = 0; c < kScreenColumns; ++c)
        for (int r = 0; r < videoControl->boxRows[c] && r < kScreenRows; ++r) {
            // The cells are stored column by column, and a negative number marks a place without
            // one.
            const int16_t cell = videoControl->panel.boxCells[c * kScreenRows + r];
            if (cell < 0) continue;
            const int x = viewX + c * kScreenCellWidth, y = y_ - layout_.boxHeight + r * kScreenCellHeight;
            if (open) graphicsLib->drawCellKeyed(cell, x, y);
            else graphicsLib->drawCellClipped(cell, x, y);
        }
    for (int k = 0; k < b.buttonCount; ++k) {
        if (!boxButtonExists(b.buttons[k])) continue;
        const tHotspot& h = hotspotLib->hotspot(b.buttons[k]);
        if (h.hidden || h.cell[h.state & 3] == -1) continue;
        graphicsLib->drawCellClipped(h.cell[h.state & 3], h.x, h.y);
    }
    // Artwork pictures; the emblem and unit symbols come with the symbol library.
    if (b.picture >= 52)
        graphicsLib->drawCellClipped(constant32(kConstPictureBase) + b.picture - 52, viewX + layout_.pictureX,
                                     layout_.pictureY + shiftY);
    const int titleWidth = fontLib->textWidth(kPanelTitleFont, b.title);
    // titleX is the middle of the title: at titleX 200 a title 80 wide starts at 160, plus the
    // view's left edge.
    fontLib->drawTextInColour(kPanelTitleFont, viewX + b.titleX - titleWidth / 2, layout_.titleY + shiftY, b.title, kWhite,
                              kWhite);
    drawBody(b);
    if (b.kind == BOX_SPY_REPORT) drawSpyReport(b);
}

void cMessageBoxQueue::putPanelAtRest() {
    if (state_ == BOXST_IDLE) return;
    // Only in these two states is the map's top lowered: the slide in lowers it on arrival, and
    // the closing state raises it again when update() runs it.
    if (state_ == BOXST_OPEN || state_ == BOXST_CLOSING) setMapTop(false);
    // Going through moveBy() takes the status box, the pause constant and the buttons back as
    // well.
    if (y_ != layout_.closedY) moveBy(layout_.closedY - y_);
    setButtons(false, true);
    state_ = BOXST_IDLE;
    y_ = targetY_ = layout_.closedY;
}
