// The menu's modal message box: kinds 0..6, their buttons and keys, and a
// poll callback that can end it from outside.
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/pump_messages.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "frontend/menu.h"
#include "frontend/text_widgets.h"
#include "frontend/widget_support.h"
#include "platform/frame_pacer.h"
#include "platform/key_codes.h"

namespace {

constexpr int32_t kAnswers[5][7] = {
    {BOX_OK, BOX_YES, BOX_YES, BOX_OK, BOX_OK, BOX_OK, BOX_CANCEL},        // button 0
    {BOX_CANCEL, BOX_NO, BOX_NO, BOX_NONE, BOX_CANCEL, BOX_CANCEL, BOX_NONE},  // button 1
    {BOX_NONE, BOX_NONE, BOX_CANCEL, BOX_NONE, BOX_NONE, BOX_NONE, BOX_NONE},  // button 2
    {BOX_OK, BOX_YES, BOX_YES, BOX_OK, BOX_OK, BOX_OK, BOX_NONE},          // Enter
    {BOX_CANCEL, BOX_NO, BOX_CANCEL, BOX_NONE, BOX_CANCEL, BOX_CANCEL, BOX_CANCEL},  // Escape
};

// The buttons of a kind: caption text and the first of the two constants
// that place it, x then y (-1: the place of hotspot `at`).
struct tBoxButton {
    int text, pos, at;
};
const tBoxButton kButtons[7][3] = {
    {{9, 94, 0}, {10, 96, 0}, {-1, 0, 0}},  {{11, 94, 0}, {12, 96, 0}, {-1, 0, 0}},
    {{11, 98, 0}, {12, 100, 0}, {10, 102, 0}}, {{9, 100, 0}, {-1, 0, 0}, {-1, 0, 0}},
    {{9, -1, 188}, {10, -1, 189}, {-1, 0, 0}}, {{9, -1, 188}, {10, -1, 189}, {-1, 0, 0}},
    {{10, -1, 185}, {-1, 0, 0}, {-1, 0, 0}},
};

// A poll that never answers would hold the box open for ever: after this
// many ticks (two minutes) the box ends as if cancelled.
constexpr int32_t kPollLimitTicks = 120 * 120;

// The text of a box's field stands in the middle of its frame, whatever
// height its hotspot has.
int fieldTextY(const cGroupBox& frame, int font) {
    const int lh = fontLib ? fontLib->lineHeight(font) : 0;
    return frame.y + (frame.h - lh) / 2;
}

}  // namespace

int32_t messageBoxAnswer(int kind, BoxInput input) {
    if (kind < 0 || kind > 6 || input < BOX_BUTTON0 || input > BOX_ESCAPE) return BOX_NONE;
    return kAnswers[input][kind];
}

void cMenu::openMessageBox(const char* text, int kind) {
    blockAllHotspots();
    if (tHotspot* h = hot(kMenuHotScreenshot)) h->hidden = 0, markHot(kMenuHotScreenshot);
    for (int b = 0; b < 3; ++b) {
        const tBoxButton& button = kButtons[kind][b];
        tHotspot* h = hot(b);
        if (!h || button.text < 0) continue;
        if (kind == 6 && (boxMode & 4)) continue;
        h->disabled = 0, h->state = 0, h->hidden = 0;
        if (button.pos >= 0) h->x = c16(button.pos), h->y = c16(button.pos + 1);
        else if (const tHotspot* at = hot(button.at)) h->x = at->x, h->y = at->y;
        if (hotspotLib) hotspotLib->setText(b, menuText(button.text));
        markHot(b);
    }
    if (kind == 4 || kind == 5) {
        tGroupBoxInit frame;
        frame.x = c16(514), frame.y = c16(515), frame.w = c16(520), frame.h = c16(521), frame.caption = text;
        boxFrames[0].init(frame);
        // The two fields' frames carry their labels.
        frame.x = c16(516), frame.y = c16(517), frame.w = c16(522), frame.h = c16(523), frame.caption = menuText(35);
        boxFrames[1].init(frame);
        frame.x = c16(518), frame.y = c16(519), frame.w = c16(524), frame.h = c16(525), frame.caption = menuText(36);
        boxFrames[2].init(frame);
        enableHotspots(186, 187);
        if (tHotspot* n = hot(186); n && n->editBuffer) std::snprintf(n->editBuffer, size_t(n->editCapacity), "%s", nameText);
        if (tHotspot* p = hot(187); p && p->editBuffer) std::snprintf(p->editBuffer, size_t(p->editCapacity), "%s", passwordText);
        // Typing goes to the name while it can be changed (it opens preset to
        // the player's name); a locked name leaves only the password.
        if (hotspotLib) hotspotLib->setFocus(FOCUS_DROP, kind == 5 ? 187 : 186, nullptr);
        setHotState(186, kind == 5 ? HOT_UNAVAILABLE : HOT_NORMAL);
    } else {
        tGroupBoxInit frame;
        frame.x = c16(514), frame.y = c16(515), frame.w = c16(520), frame.h = c16(521);
        frame.caption = kind == 6 ? text : "";
        boxFrames[0].init(frame);
        if (kind != 6) wrapText(text, 0, 1, frame.w - 24, 6);
        boxCentreX = frame.x + frame.w / 2;
        boxFirstLineY = frame.y + 16;
    }
    boxStartTick = menuNow();
    boxShownSeconds = -1;
    markAll();
}

int32_t cMenu::messageBoxInput(int kind) {
    const int32_t n = hotspotEvent.hotspot;
    if (n >= 0 && n <= 2) return messageBoxAnswer(kind, BoxInput(BOX_BUTTON0 + n));
    if (kind == 6 && (boxMode & 4)) return BOX_NONE;
    // A key still held from before the box opened answers nothing: the box
    // waits until every key has been let go once.
    const int32_t key = polledKey;
    if (!keysReleased) {
        if (key == NO_KEY) keysReleased = 1;
        return BOX_NONE;
    }
    if (key == plat::DIK_RETURN || key == plat::DIK_NUMPADENTER) return messageBoxAnswer(kind, BOX_ENTER);
    if (key == plat::DIK_ESCAPE) return messageBoxAnswer(kind, BOX_ESCAPE);
    return BOX_NONE;
}

void cMenu::drawMessageBox(int kind) {
    if (!graphicsLib) return;
    compose();
    if (graphicsLib->hasBackgroundPage()) graphicsLib->selectBackgroundTarget();
    const cGroupBox& f = boxFrames[0];
    if (isAreaDirty(f.x, f.y, f.w, f.h)) {
        const tRect inside{f.x + 2, f.y + 2, f.x + f.w - 2, f.y + f.h - 2};
        graphicsLib->fill(0x0841, &inside);
    }
    for (int b = 0; b < (kind >= 4 ? 3 : 1); ++b) boxFrames[b].draw();
    if (fontLib && kind <= 3) {
        const int lh = fontLib->lineHeight(1);
        for (int i = 0; i < lineCounts[0]; ++i) {
            const char* line = descriptionLines[0][i];
            const int w = fontLib->textWidth(1, line);
            if (isAreaDirty(boxCentreX - w / 2, boxFirstLineY + i * lh, w, lh))
                fontLib->drawTextInColour(1, boxCentreX - w / 2, boxFirstLineY + i * lh, line, 0xFFFF, 0x07FF);
        }
    }
    if (fontLib && kind == 6) {
        const int32_t seconds = (menuNow() - boxStartTick) / 120;
        if (seconds != boxShownSeconds) boxShownSeconds = seconds, markArea(boxCentreX - 40, boxFirstLineY, 80, 20);
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d", seconds / 60 % 100, seconds % 60);
        if (isAreaDirty(boxCentreX - 40, boxFirstLineY, 80, 20))
            fontLib->drawTextInColour(1, boxCentreX - fontLib->textWidth(1, clock) / 2, boxFirstLineY, clock, 0xE71C, 0xFFFF);
    }
    if (hotspotLib && kind >= 4 && kind <= 5)
        for (int n : {186, 187})
            if (const tHotspot* h = hot(n); h && isAreaDirty(h->x, h->y, h->w, h->h))
                hotspotLib->drawEditField(n, h->x + 4, fieldTextY(boxFrames[n == 186 ? 1 : 2], h->font), n == 187,
                                          fontPalettes[n == 186 && kind == 5 ? 1 : 0]);
    drawButtons(0, 2);
    // The pointer again, over the box: the box is drawn after the frame's own.
    if (currentScreen != 7) drawCursorSprite();
    takeScreenshotIfRequested();
    present();
    clearTiles();
}

void cMenu::closeMessageBox(int kind) {
    if (kind == 4 || kind == 5) {
        if (hotspotLib) hotspotLib->setFocus(FOCUS_COMMIT, NO_HOTSPOT, nullptr);
        if (const tHotspot* n = hot(186); n && n->editBuffer) std::snprintf(nameText, sizeof nameText, "%s", n->editBuffer);
        if (const tHotspot* p = hot(187); p && p->editBuffer) std::snprintf(passwordText, sizeof passwordText, "%s", p->editBuffer);
        disableHotspots(186, 187);
    }
    disableHotspots(0, 2);
    unblockAllHotspots();
    boxMode = 0;
    markAll();
}

int32_t cMenu::messageBox(const char* text, int kind, int32_t (*poll)()) {
    if (kind < 0 || kind > 6) return BOX_NONE;
    drawFrame();
    openMessageBox(text, kind);
    std::memset(keySnapshot, 0, sizeof keySnapshot);
    keysReleased = 0;
    int32_t answer = BOX_NONE;
    const int32_t start = menuNow();
    plat::FramePacer pacer;
    do {
        if (!pumpMessages()) {
            answer = BOX_CANCEL;
            break;
        }
        if (menuPassHook) menuPassHook(*this);
        readInput();
        answer = poll ? poll() : BOX_NONE;
        if (answer == BOX_NONE) answer = messageBoxInput(kind);
        if (answer == BOX_NONE && poll && menuNow() - start > kPollLimitTicks) answer = BOX_CANCEL;
        if (appActive) drawMessageBox(kind);
        else updateVideos();
        if (answer == BOX_NONE) pacer.waitForFrame();
    } while (answer == BOX_NONE);
    closeMessageBox(kind);
    return answer;
}
