// The message page: recipients, the history view with its scroll bar, and
// the message line handed to the console.
#include "battle/panels/message_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/chat_text.h"
#include "battle/frame/console.h"
#include "battle/frame/game_menu.h"
#include "battle/input/hotspot_groups.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/message_history.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/local_player.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "world/player_table.h"

// Runs the message page: it keeps which players receive the next chat line, shows the last history
// lines beside a scroll bar, and passes the typed line to the console. initRecipients fills the
// player flags and the list of other humans, update shrinks that list as players leave, and clicks
// from handleInput change the flags or scroll the history. Button k, others_[k] and names_[k]
// belong together, so a change to the list has to be followed by refreshNames. enter and leave
// show and hide the hotspots, and draw only reads the panel's state.
cMessagePanel* messagePanel = nullptr;

namespace {

// Layout entries of the constants table (a pair is the two 16-bit halves).
constexpr int32_t kLineEditPoint = 99;
constexpr int32_t kHistoryPoint = 100, kHistoryLineHeight = 101;
constexpr int32_t kSquareCell = 102, kSquarePoint = 103, kSquareStep = 104;
constexpr int32_t kScrollArea = 105, kScrollSize = 106, kSecondFrame = 107, kSecondFrameSize = 108;
constexpr int32_t kThumbCell = 109, kThumbSize = 110;
constexpr int32_t kLineRect = 40, kLineRectSize = 41;
constexpr int32_t kHistoryFont = 0;
constexpr int32_t kLineBytes = 160;
constexpr int32_t kSaveMenuPage = 2;

// The casts through int16_t keep the sign of each half: 0x0064FFF0 gives low -16 and high 100.
int32_t low(int32_t n) { return int16_t(constant32(n) & 0xFFFF); }
int32_t high(int32_t n) { return int16_t(uint32_t(constant32(n)) >> 16); }

// Checked before an index goes to hotspotLib->hotspot; it also covers a missing library, so
// callers need no null test of their own.
bool hasHotspot(int32_t n) { return hotspotLib && n >= 0 && n < hotspotLib->count(); }

void markRect(int32_t at, int32_t size) {
    if (graphicsLib) graphicsLib->addDirtyRect(low(at), high(at), low(size), high(size));
}


// A history line is chat when the character after its clock and blank opens
// a name in angle brackets.
bool isChatLine(const char* line) {
    // The first blank is the one that ends the time prefix, so later blanks in the text do not
    // matter. A line without a blank counts as no chat.
    const char* blank = std::strchr(line, ' ');
    return blank && blank[1] == '<';
}

}  // namespace

// The row is checked before info is read, and a missing player table answers false. Callers may
// therefore use players directly after a true result.
bool cMessagePanel::stillChatting(int32_t p) const {
    if (!players || !players->hasRow(p)) return false;
    const tPlayerInfo* info = players->info(p);
    return info->kind == PLKIND_HUMAN && !players->hasQuit(p);
}

// The local player gets a flag but no list entry. With humans 0, 1 and 3 and local player 0, flags
// 0, 1 and 3 are set and others_ starts with 1, 3.
void cMessagePanel::initRecipients() {
    frameColour_ = kMessageFrameColour;
    historySeen_ = 0;
    thumbY_ = 0;
    otherCount_ = 0;
    std::memset(recipient_, 0, sizeof recipient_);
    std::memset(others_, 0, sizeof others_);
    for (int32_t p = 0; p < 8; ++p) {
        if (!stillChatting(p)) continue;
        recipient_[p] = 1;
        if (!isLocalPlayer(p) && otherCount_ < kMessageOthers) others_[otherCount_++] = uint8_t(p);
    }
    refreshNames();
}

// Slots past otherCount_ get an empty name, so buttonText never returns the name of a player who
// has left the list.
void cMessagePanel::refreshNames() {
    for (int32_t k = 0; k < kMessageOthers; ++k) {
        names_[k][0] = 0;
        if (k >= otherCount_) continue;
        char first[kChatNameBytes], second[kChatNameBytes];
        humanName(others_[k], 0, first);
        humanName(others_[k], 1, second);
        const bool shared = players && players->info(others_[k])->shared;
        if (shared) std::snprintf(names_[k], sizeof names_[k], "%s & %s", first, second);
        else std::snprintf(names_[k], sizeof names_[k], "%s", first);
        // The stored name is updated even when the button does not exist; only the hotspot's text
        // is skipped.
        if (hasHotspot(MSGBTN_FIRST_HUMAN + k)) hotspotLib->setText(MSGBTN_FIRST_HUMAN + k, names_[k]);
    }
}

// Flags for players 0 and 2 give 1 | 4 = 5.
uint8_t cMessagePanel::recipientMask() const {
    uint8_t mask = 0;
    for (int32_t p = 0; p < 8; ++p)
        if (recipient_[p]) mask = uint8_t(mask | 1u << p);
    return mask;
}

// Compacts others_ in place and does the button work only when somebody left, so the usual frame
// ends early.
void cMessagePanel::update() {
    const int32_t before = otherCount_;
    int32_t kept = 0;
    for (int32_t k = 0; k < otherCount_; ++k) {
        // kept never runs ahead of k, so a write only lands on an entry already read. If player 3
        // leaves the list 1, 3, 5, it becomes 1, 5 with a count of 2.
        if (stillChatting(others_[k])) others_[kept++] = others_[k];
        else recipient_[others_[k]] = 0;
    }
    otherCount_ = kept;
    if (otherCount_ == before) return;
    // The list closed up towards the front, so the buttons to hide are the last ones, whichever
    // player left.
    for (int32_t k = otherCount_; k < before; ++k)
        if (hasHotspot(MSGBTN_FIRST_HUMAN + k)) hideHotspot(*hotspotLib, MSGBTN_FIRST_HUMAN + k);
    // The remaining buttons may now stand for a different player and must be drawn again.
    for (int32_t k = 0; k < otherCount_; ++k)
        if (hasHotspot(MSGBTN_FIRST_HUMAN + k)) hotspotLib->markDirty(MSGBTN_FIRST_HUMAN + k);
    refreshNames();
    // With nobody left to write to, the relation buttons are disabled at once if the page is open;
    // otherwise enter does it at the next opening.
    if (otherCount_ == 0 && interf && interf->interfaceMode == IMODE_MESSAGES)
        for (int32_t n = MSGBTN_ALLIES; n <= MSGBTN_ENEMIES; ++n)
            if (hasHotspot(n)) disableHotspot(*hotspotLib, n);
}

// The largest thumb offset that keeps the whole thumb on the track: a bar 100 high with a thumb 10
// high gives 90. The result is 0 when the bar is missing or shorter than the thumb.
int32_t cMessagePanel::trackEnd() const {
    return hasHotspot(MSGBTN_SCROLL_BAR) ? std::max(0, hotspotLib->hotspot(MSGBTN_SCROLL_BAR).h - high(kThumbSize)) : 0;
}

// A new line makes the history show its end, so the thumb goes to the bottom of the track. While
// all lines fit in the view it stays at the top.
void cMessagePanel::placeThumb() {
    const int32_t lines = messageHistory ? messageHistory->lines() : 0;
    thumbY_ = lines > kHistoryVisibleLines ? trackEnd() : 0;
}

// The change in the line count is handled before the click, so a click on the scroll bar in the
// same frame has the last word on the thumb's place.
void cMessagePanel::handleInput() {
    const int32_t lines = messageHistory ? messageHistory->lines() : 0;
    if (lines != historySeen_) {
        historySeen_ = lines;
        markRect(kScrollArea, kScrollSize);
        if (hasHotspot(MSGBTN_SCROLL_BAR)) hotspotLib->markDirty(MSGBTN_SCROLL_BAR);
        placeThumb();
    }
    if (mouseState.event.hotspot != NO_HOTSPOT) click(mouseState.event.hotspot);
}

// Replaces the earlier choice instead of adding to it: players of another relation lose their
// flag. When the local player is left out, that flag keeps its value.
void cMessagePanel::chooseByRelation(uint8_t relation, bool includeLocal) {
    const int32_t me = localPlayerIndex();
    for (int32_t p = 0; p < 8; ++p) {
        if (p == me && !includeLocal) continue;
        // stillChatting comes first because it also rules out a missing player table before
        // relation is called.
        recipient_[p] = stillChatting(p) && players->relation(p, me) == relation;
    }
}

void cMessagePanel::click(int32_t hotspot) {
    switch (hotspot) {
    case MSGBTN_ALLIES: chooseByRelation(STATUS_ALLY, true); break;
    case MSGBTN_NEUTRALS: chooseByRelation(STATUS_NEUTRAL, false); break;
    case MSGBTN_ENEMIES: chooseByRelation(STATUS_ENEMY, false); break;
    case MSGBTN_SCROLL_UP:
        if (messageHistory) messageHistory->scrollUp();
        break;
    case MSGBTN_SCROLL_DOWN:
        if (messageHistory) messageHistory->scrollDown();
        break;
    case MSGBTN_SCROLL_BAR: thumbToCursor(); break;
    case MSGBTN_LINE: confirmLine(); break;
    default:
        // The upper bound is otherCount_, so a hotspot number past the listed humans never indexes
        // others_.
        if (hotspot >= MSGBTN_FIRST_HUMAN && hotspot < MSGBTN_FIRST_HUMAN + otherCount_) {
            uint8_t& flag = recipient_[others_[hotspot - MSGBTN_FIRST_HUMAN]];
            flag = !flag;
        }
        // Toggling one human leaves the scroll area as it was, so this path skips the redraw
        // request below.
        return;
    }
    markRect(kScrollArea, kScrollSize);
}

// The history follows the clicked fraction of the track; the thumb sits
// under the cursor.
void cMessagePanel::thumbToCursor() {
    if (!messageHistory || !hasHotspot(MSGBTN_SCROLL_BAR)) return;
    const int32_t percent = std::clamp(mouseState.event.yPercent, 0, 100);
    const int32_t lines = messageHistory->lines();
    const int32_t top = std::max(0, lines - kHistoryVisibleLines);
    const int32_t wanted = top * percent / 100;
    // scrollUp can return 1 without moving once the oldest line is reached, so its result cannot
    // end the loop. The guard limits the steps to the number of lines.
    for (int32_t guard = 0; messageHistory->scroll() > wanted && guard < lines; ++guard) messageHistory->scrollUp();
    for (int32_t guard = 0; messageHistory->scroll() < wanted && guard < lines; ++guard) messageHistory->scrollDown();
    const tHotspot& bar = hotspotLib->hotspot(MSGBTN_SCROLL_BAR);
    // Half the thumb's height is taken off to centre it on the click. With a bar of 100 and a
    // thumb of 10, 50 percent gives 45, while 100 percent gives 95 and is cut to 90.
    thumbY_ = std::clamp(bar.h * percent / 100 - high(kThumbSize) / 2, 0, trackEnd());
}

void cMessagePanel::confirmLine() {
    if (!hasHotspot(MSGBTN_LINE)) return;
    tHotspot& field = hotspotLib->hotspot(MSGBTN_LINE);
    // Zero-filled, so the console gets an empty line when the field has no edit buffer.
    char line[kLineBytes] = {};
    if (field.editBuffer) std::snprintf(line, sizeof line, "%s", field.editBuffer);
    // When the console returns false nothing else happens: the typed text and the focus stay as
    // they are.
    if (!runConsoleLine(line, mouseState.event.editResult)) return;
    if (field.editBuffer && field.editCapacity > 0) field.editBuffer[0] = 0;
    hotspotLib->setFocus(FOCUS_DROP, MSGBTN_LINE, nullptr);
    if (interf && interf->previousMode != IMODE_MESSAGES) leaveMessageMode();
    markRect(kLineRect, kLineRectSize);
}

void cMessagePanel::showButtons(bool shown) {
    if (!hotspotLib) return;
    const auto each = [&](int32_t n) {
        if (!hasHotspot(n)) return;
        if (shown) resetHotspot(*hotspotLib, n);
        else hideHotspot(*hotspotLib, n);
    };
    // Relies on the button numbers from allies to scroll bar being consecutive. Only the listed
    // humans' buttons are touched, so those of departed players are not brought back.
    for (int32_t n = MSGBTN_ALLIES; n <= MSGBTN_SCROLL_BAR; ++n) each(n);
    for (int32_t k = 0; k < otherCount_; ++k) each(MSGBTN_FIRST_HUMAN + k);
    each(MSGBTN_LINE);
}

void cMessagePanel::enter() {
    showButtons(true);
    // Must follow showButtons, which has just reset these three buttons.
    if (otherCount_ == 0)
        for (int32_t n = MSGBTN_ALLIES; n <= MSGBTN_ENEMIES; ++n)
            if (hasHotspot(n)) disableHotspot(*hotspotLib, n);
    if (hasHotspot(MSGBTN_LINE)) hotspotLib->setFocus(FOCUS_DROP, MSGBTN_LINE, nullptr);
    if (hasHotspot(kMessageToggle)) {
        hotspotLib->hotspot(kMessageToggle).state = HOT_DOWN;
        hotspotLib->markDirty(kMessageToggle);
    }
    // A line count is never negative, so the next handleInput sees a difference, marks the scroll
    // area and places the thumb, even for an empty history.
    historySeen_ = -1;
}

void cMessagePanel::leave() {
    showButtons(false);
    if (hotspotLib) {
        // If the save page of the open menu is showing, its name field gets the focus; otherwise
        // no field does.
        const bool savePageOpen = interf && interf->menuState == MENU_OPEN && interf->menuPage == kSaveMenuPage;
        hotspotLib->setFocus(FOCUS_DROP, savePageOpen ? kNameField : NO_HOTSPOT, nullptr);
    }
    if (hasHotspot(kMessageToggle)) {
        hotspotLib->hotspot(kMessageToggle).state = HOT_NORMAL;
        hotspotLib->markDirty(kMessageToggle);
    }
}

void cMessagePanel::layout() {
    const int32_t lines = messageHistory ? messageHistory->lines() : 0;
    const int32_t top = std::max(0, lines - kHistoryVisibleLines);
    const int32_t scroll = messageHistory ? messageHistory->scroll() : 0;
    // The test for a top of 0 also prevents a division by zero when all lines fit in the view.
    thumbY_ = top == 0 ? 0 : std::clamp(trackEnd() * scroll / top, 0, trackEnd());
    refreshNames();
}

void cMessagePanel::draw() {
    if (!graphicsLib) return;
    if (fontLib && messageHistory && interf) {
        char line[kLineBytes];
        for (int32_t n = 0; n < kHistoryVisibleLines; ++n) {
            // line returns 0 for a view row without an entry, so a short history leaves those rows
            // undrawn.
            if (!messageHistory->line(n, line, sizeof line)) continue;
            const uint16_t* palette = isChatLine(line) ? interf->symbolColoursPressed[0] : interf->whiteTextColours[0];
            fontLib->drawText(kHistoryFont, low(kHistoryPoint), high(kHistoryPoint) + n * constant32(kHistoryLineHeight), line,
                              palette, palette);
        }
    }
    if (hasHotspot(MSGBTN_LINE) && interf)
        hotspotLib->drawEditField(MSGBTN_LINE, low(kLineEditPoint), high(kLineEditPoint), false,
                                  interf->whiteTextColours[0]);
    for (int32_t k = 0; k < otherCount_ && players; ++k) {
        if (!hasHotspot(MSGBTN_FIRST_HUMAN + k) || hotspotLib->hotspot(MSGBTN_FIRST_HUMAN + k).hidden) continue;
        const tPlayerInfo* info = players->info(others_[k]);
        // Each side has 16 cells: 8 by colour for the unselected square, then 8 for the selected
        // one. Side 1, colour 3, selected, is 16 + 3 + 8 = 27 past the base cell.
        const int32_t cell = constant32(kSquareCell) + info->side * 16 + info->colour + (recipient_[others_[k]] ? 8 : 0);
        graphicsLib->drawCellClipped(cell, low(kSquarePoint) + k * constant32(kSquareStep), high(kSquarePoint));
    }
    graphicsLib->drawFrame(low(kScrollArea), high(kScrollArea), low(kScrollSize), high(kScrollSize), frameColour_);
    graphicsLib->drawFrame(low(kSecondFrame), high(kSecondFrame), low(kSecondFrameSize), high(kSecondFrameSize),
                           frameColour_);
    if (hasHotspot(MSGBTN_SCROLL_BAR)) {
        const tHotspot& bar = hotspotLib->hotspot(MSGBTN_SCROLL_BAR);
        // thumbY_ is an offset within the bar, not a screen position, so the bar's own y is added.
        graphicsLib->drawCellClipped(constant32(kThumbCell), bar.x, bar.y + thumbY_);
    }
}
