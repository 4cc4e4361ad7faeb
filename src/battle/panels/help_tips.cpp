// The help mode's box: its texts, its clicks, its layout and its place.
#include "battle/panels/help_tips.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/dirty_cells.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/route_panel.h"
#include "battle/panels/side_panel.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/tooltip_lib.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

// Turns whatever the mouse is over into an index into the help table, breaks that text into short
// lines, and keeps a box with it near the cursor. runHelpButton switches the mode on; from then on
// helpSeesClicks passes the frame's buttons to handleMode, followHelpSubject looks up the subject
// and hands it to update, and drawHelpTips paints the result. The layout is kept between frames
// and redone when the subject or its reason changes. box_ describes what is on the screen, so it
// has to be marked dirty before new coordinates replace it.
cHelpTips* helpTips = nullptr;

// Id 318 lies between the two ranges and is not covered. followHelpSubject asks this before the
// lookup, so the runs for these ids in helpIndexOfHotspot show nothing on that path.
bool helpHasOwnTooltip(int32_t h) { return (h >= 312 && h <= 317) || (h >= 319 && h <= 323); }

namespace {

constexpr int kHelpBoxMargin = 6;
// The two sight values that get a help text; every other value counts as seen ground and gives
// none.
constexpr uint8_t kHelpUnexplored = 255, kHelpFogged = 0;

// The visible length's share of a line before it may end at a space.
int helpTargetLineLength(int visible) {
    // The result is a minimum: a line ends at the first space after reaching it. 100 visible
    // characters give 50, 200 give 66 and 400 give 100, so long texts fill about four lines plus a
    // short rest and fit in kMaxLines.
    if (visible <= 50) return 50;
    if (visible <= 120) return visible / 2;
    if (visible <= 210) return visible / 3;
    return visible / 4;
}

// A span between two code 3s is drawn highlighted one character at a time
// (each line is drawn alone), so each of its characters gets a code 1 and
// the 3s go: the result is at most twice the text.
std::string helpHighlightEachCharacter(const char* text) {
    std::string out;
    out.reserve(2 * std::strlen(text));
    // A code 3 without a partner leaves the rest of the text highlighted.
    bool highlighted = false;
    for (const char* p = text; *p; ++p) {
        if (uint8_t(*p) == TEXT_TOGGLE_COLOUR) {
            highlighted = !highlighted;
            continue;
        }
        if (highlighted) out += char(TEXT_NEXT_IN_COLOUR2);
        out += *p;
    }
    return out;
}

// One visible character with the code 1s before it.
struct tHelpGlyph {
    // Byte positions in the text; the length counts the code 1 as well as the character.
    size_t start = 0, length = 0;
    // visible is false when the text ran out after the codes, which tells the layout loop to stop.
    bool space = false, visible = false;
};

// Bytes 1, 1, 'A' read from 0 give start 1 and length 2. start + length is the first byte not yet
// read, even when codes were skipped, so the caller can continue from there.
tHelpGlyph helpGlyphAt(const std::string& text, size_t at) {
    size_t end = at;
    while (end < text.size() && uint8_t(text[end]) == TEXT_NEXT_IN_COLOUR2) ++end;
    const bool hasChar = end < text.size();
    // One code 1 says all that a run of them can: the rest are left out, so
    // a glyph never outgrows a line.
    const size_t start = end > at ? end - 1 : at;
    return {start, end - start + (hasChar ? 1 : 0), hasChar && text[end] == ' ', hasChar};
}

int helpVisibleLength(const std::string& text) {
    // Counts bytes other than code 1, one for each glyph that layoutRawText will place, so the
    // target length is not inflated by highlighting.
    return int(std::count_if(text.begin(), text.end(), [](char c) { return uint8_t(c) != TEXT_NEXT_IN_COLOUR2; }));
}

bool helpSelectedIsOneBuilding() {
    if (!interf || interf->selectionCount != 1) return false;
    // Id 0 stands for no object and must not be looked up in the pool.
    const uint16_t id = interf->selectionIds[0];
    const tTypeInfo* t = id ? typeInfo(objectPool[id].tipo) : nullptr;
    return t && t->kind == TYPEKIND_BUILDING;
}

// Without a player table nobody counts as allied, which selects the texts for strangers.
bool helpOwnerAllied(uint8_t owner) { return players && players->relation(owner, PLAYER_LOCAL) == STATUS_ALLY; }

int32_t helpOfGround(const tMouseState& m) {
    // With the map revealed, no ground is described as unexplored or fogged.
    if (interf && interf->revealMap) return kNoHelp;
    // Integer division rounds toward zero, so a slightly negative position would otherwise pass
    // for the first visible cell.
    if (m.input.x < 0 || m.input.y < 0) return kNoHelp;
    const cVideoControl* v = videoControl;
    const int x = (v ? v->scrollCellX : 0) + m.input.x / kScreenCellWidth;
    const int y = (v ? v->scrollCellY : 0) + m.input.y / kScreenCellHeight;
    // Without the sight table the ground counts as seen and gets no help.
    const uint8_t sight = lista ? lista->sightAt(x, y) : 1;
    if (sight == kHelpUnexplored) return 313;
    return sight == kHelpFogged ? 314 : kNoHelp;
}

int32_t helpOfObject(uint16_t id) {
    if (!id) return kNoHelp;
    const tObject& o = objectPool[id];
    const bool allied = isAlliedToPlayer(PLAYER_LOCAL, id) != 0;
    // A hologram whose owner is not an ally falls through to the ordinary text of its type, so the
    // help does not tell the player that it is one.
    if ((o.flags & OBJF_HOLOGRAM) && allied) return 308;
    return helpIndexOfType(o.tipo, allied);
}

}  // namespace

int32_t helpIndexOfHotspot(int32_t h, bool singleBuildingSelected) {
    // {first, last, first help, last help}; a last help of -1 gives every id
    // of the run the first help.
    static const int32_t kRuns[][4] = {
        {13, 27, 1, 15},      {29, 96, 18, 85},     {97, 97, 84, -1},     {98, 98, 95, -1},     {99, 126, 86, 113},
        {127, 127, 45, -1},   {128, 129, 114, 115}, {130, 136, 115, -1},  {137, 137, 319, -1},  {138, 138, 43, -1},
        {139, 152, 116, 129}, {154, 155, 130, 131}, {156, 156, 382, -1},  {157, 157, 63, -1},   {158, 159, 132, 133},
        {160, 164, 133, -1},  {165, 170, 134, -1},  {171, 183, 135, 147}, {184, 184, 156, -1},  {185, 188, 148, 151},
        {189, 192, 151, -1},  {196, 204, 152, 160}, {205, 208, 160, -1},  {212, 213, 161, 162}, {214, 214, 156, -1},
        {215, 218, 163, 166}, {219, 219, 156, -1},  {220, 221, 169, 170}, {222, 222, 156, -1},  {223, 224, 171, 172},
        {225, 225, 156, -1},  {226, 229, 173, 176}, {230, 230, 156, -1},  {231, 234, 177, 180}, {235, 235, 156, -1},
        {236, 244, 181, 189}, {245, 245, 156, -1},  {246, 247, 167, 168}, {248, 248, 156, -1},  {249, 257, 190, 198},
        {258, 258, 156, -1},  {259, 262, 199, 202}, {266, 272, 203, -1},  {273, 273, 204, -1},  {278, 286, 205, 213},
        {312, 317, 214, -1},  {319, 323, 215, -1},  {327, 328, 216, 217}, {329, 334, 217, -1},  {335, 340, 218, 223},
        {342, 360, 224, 242}, {361, 366, 242, -1},  {367, 371, 243, -1},  {375, 380, 244, 249}, {381, 391, 249, -1},
        {392, 397, 250, -1},  {407, 407, 251, -1},  {426, 431, 318, -1},  {432, 492, 320, 380}, {493, 495, 379, 381},
    };
    // Hotspot 28 is the one id whose text depends on the selection, so it is settled before the
    // table.
    if (h == 28) return singleBuildingSelected ? 17 : 16;
    for (const auto& r : kRuns) {
        if (h < r[0] || h > r[1]) continue;
        // Hotspot 100 lies in {99, 126, 86, 113} and gives 86 + 1 = 87; 207 lies in {205, 208,
        // 160, -1} and gives 160. The last help is tested for its sign alone, so a run's length
        // must be kept equal to its help range by hand.
        return r[3] < 0 ? r[2] : r[2] + (h - r[0]);
    }
    return kNoHelp;
}

int32_t helpIndexOfType(int32_t type, bool allied) {
    // {first type, last type, help}
    static const int32_t kRuns[][3] = {
        {43, 43, 302},   {54, 61, 303},   {62, 62, 304},   {63, 63, 305},   {224, 243, 311}, {244, 254, 312},
        {255, 255, 309}, {256, 256, 310}, {257, 258, 383}, {328, 331, 383}, {259, 259, 386}, {268, 268, 386},
        {276, 276, 386}, {283, 287, 386}, {265, 266, 384}, {267, 267, 385}, {292, 293, 385}, {269, 275, 387},
        {277, 282, 387}, {288, 290, 388}, {291, 291, 389}, {299, 304, 390}, {341, 343, 400}, {344, 344, 401},
        {345, 346, 402}, {347, 347, 403},
    };
    // Three long runs map one to one by a fixed offset: types 0..42 give 252..294, 44..49 give
    // 295..300 and 332..340 give 391..399. Type 43 breaks the sequence and has its own entry in
    // the table.
    if (type >= 0 && type <= 42) return type + 252;
    if (type >= 44 && type <= 49) return type + 251;
    if (type >= 332 && type <= 340) return type + 59;
    if (type == 50) return allied ? 307 : 306;
    // To a player who is not allied, type 51 reads the same as type 50: both give 306.
    if (type == 51) return allied ? 301 : 306;
    for (const auto& r : kRuns)
        if (type >= r[0] && type <= r[1]) return r[2];
    return kNoHelp;
}

int32_t helpIndexUnderCursor(const tMouseState& m) {
    switch (m.hitKind) {
    // Subject 0 is a real text, which is why "none" is kNoHelp and not zero.
    case HIT_MINIMAP: return 0;
    case HIT_WAYPOINT: return 317;
    case HIT_HOTSPOT: return helpIndexOfHotspot(m.hotspotUnder, helpSelectedIsOneBuilding());
    case HIT_GROUND: return helpOfGround(m);
    case HIT_FRIEND:
    case HIT_FOE: return helpOfObject(m.hitObject);
    case HIT_GHOST:
    // A remembered building is described from the type and owner stored with it, without looking
    // up an object.
    case HIT_GHOST_FOE: return helpIndexOfType(m.hitGhost.type, helpOwnerAllied(m.hitGhost.owner));
    default: return kNoHelp;
    }
}

int cHelpTips::init(cGraphicsLib* graphics, cFontLib* fonts, const std::string& dataFile, const char* tag) {
    // Frees an earlier table, so init may be called again on the same object.
    release();
    graphics_ = graphics;
    fonts_ = fonts;
    table_ = new cStringTable();
    int ok = 1;
    // A null tag leaves the table empty and still succeeds. After a failed read the object stays
    // usable, with 0 as the sign.
    if (tag && !table_->load(dataFile, tag)) ok = 0;
    // The clip is limited by the screen size, so graphics_ has to be set before this call.
    setClip(0, 0, screenWidth() - 1, screenHeight() - 1);
    return ok;
}

int32_t cHelpTips::screenWidth() const { return graphics_ ? graphics_->width() : 0; }
int32_t cHelpTips::screenHeight() const { return graphics_ ? graphics_->height() : 0; }

void cHelpTips::setClip(int x, int y, int w, int h) {
    const int width = screenWidth(), height = screenHeight();
    clip_.left = std::max(0, x);
    // right and bottom are inclusive. On a screen 640 wide, x = 100 and w = 600 would end past the
    // edge, so right becomes 639. A negative x is raised to 0 without shortening w.
    clip_.right = clip_.left + w < width ? clip_.left + w - 1 : width - 1;
    clip_.top = std::max(0, y);
    clip_.bottom = clip_.top + h < height ? clip_.top + h - 1 : height - 1;
}

void cHelpTips::release() {
    // The table is the one thing owned here; the graphics and font libraries are borrowed and
    // merely forgotten.
    delete table_;
    table_ = nullptr;
    graphics_ = nullptr;
    fonts_ = nullptr;
    subject_ = kNoHelp;
    reason_.clear();
    lineCount_ = 0;
    mode_ = HELP_OFF;
}

// The box is drawn over the composed view: where it was, the view is
// composed again.
void cHelpTips::markBoxDirty() const {
    // The box's edges are inclusive, hence the + 1 in both sizes.
    const int w = box_.right - box_.left + 1, h = box_.bottom - box_.top + 1;
    if (graphics_) graphics_->addDirtyRect(box_.left, box_.top, w, h);
    if (dirtyCells && graphics_) dirtyCells->redrawScreenRect(box_.left, box_.top, w, h);
}

void cHelpTips::eraseBox() {
    // Must come before the subject is cleared, since the subject tells whether a box may be on the
    // screen.
    if (subject_ != kNoHelp) markBoxDirty();
    subject_ = kNoHelp;
    reason_.clear();
    lineCount_ = 0;
}

void cHelpTips::resetButton() const {
    if (!hotspotLib || kHelpButtonHotspot >= hotspotLib->count()) return;
    hotspotLib->hotspot(kHelpButtonHotspot).state = HOT_NORMAL;
    hotspotLib->markDirty(kHelpButtonHotspot);
}

void cHelpTips::handleMode(tMouseState& m) {
    // The button toggles: from off it starts choosing, and from either other mode it ends help at
    // once.
    if (m.clickKind == CLICK_HOTSPOT && m.event.hotspot == kHelpButtonHotspot) {
        if (mode_ == HELP_OFF) {
            mode_ = HELP_CHOOSING;
            subject_ = kNoHelp;
            reason_.clear();
            return;
        }
        eraseBox();
        mode_ = HELP_OFF;
        resetButton();
        return;
    }
    if (mode_ == HELP_CHOOSING) {
        if (m.input.left == BUTTON_PRESSED || m.input.right == BUTTON_PRESSED) {
            eraseBox();
            // The press ends choosing, but its release is still to come. HELP_ENDING lasts until
            // then, so that the battle does not receive a release without its press.
            mode_ = HELP_ENDING;
            resetButton();
        }
        m.input.left = m.input.right = BUTTON_UP;
    } else if (mode_ == HELP_ENDING) {
        // Read before the next line wipes the buttons; afterwards the release could not be seen
        // and the mode would never end here.
        const bool released = m.input.left == BUTTON_RELEASED || m.input.right == BUTTON_RELEASED;
        m.input.left = m.input.right = BUTTON_UP;
        if (released) mode_ = HELP_OFF, subject_ = kNoHelp;
        if (routePanel) routePanel->redrawLines();
    }
}

void cHelpTips::update(int32_t subject, int cursorX, int cursorY, const char* reason) {
    if (mode_ != HELP_CHOOSING) return;
    // A reason without a subject is dropped, so it cannot cause a new layout over empty ground.
    const char* why = subject != kNoHelp && reason ? reason : "";
    if (subject != subject_ || reason_ != why) {
        cursorX_ = cursorX, cursorY_ = cursorY;
        // Marks the old box while box_ still holds its place; the layout below overwrites it.
        if (subject_ != kNoHelp) markBoxDirty();
        reason_ = why;
        layoutWithReason(subject);
        if (lineCount_ > 0) markBoxDirty();
        subject_ = subject;
    } else if (subject_ != kNoHelp && (cursorX != cursorX_ || cursorY != cursorY_)) {
        cursorX_ = cursorX, cursorY_ = cursorY;
        markBoxDirty();
        // placeBox adds the margin on every call, so it is taken off first. A width of 106 goes to
        // 100 and back to 106; without this the box would grow by 6 pixels with each cursor move.
        textWidth_ -= kHelpBoxMargin;
        placeBox();
        markBoxDirty();
    }
}

void cHelpTips::layoutText(int32_t subject) {
    lineCount_ = textWidth_ = 0;
    if (subject == kNoHelp || !table_) return;
    // Out of range, the table answers "" and there are no lines.
    layoutRawText((*table_)[subject]);
}

void cHelpTips::layoutWithReason(int32_t subject) {
    if (reason_.empty() || subject == kNoHelp || !table_) return layoutText(subject);
    // The reason is joined as a sentence's end: "Closed" with "needs power" becomes "Closed needs
    // power."
    const std::string text = std::string((*table_)[subject]) + " " + reason_ + ".";
    layoutRawText(text.c_str());
}

void cHelpTips::layoutRawText(const char* raw) {
    lineCount_ = textWidth_ = 0;
    // The zeros also end the strings: the copies below add no terminator, and the last byte of a
    // line is never written.
    std::memset(lines_, 0, sizeof lines_);
    const std::string text = helpHighlightEachCharacter(raw ? raw : "");
    if (text.empty()) return;
    const int target = helpTargetLineLength(helpVisibleLength(text));
    int length = 0, visible = 0;
    for (size_t at = 0; at < text.size() && lineCount_ < kMaxLines;) {
        const tHelpGlyph g = helpGlyphAt(text, at);
        // Moves on before any branch, so a dropped space is not read again.
        at = g.start + g.length;
        // Codes 1 at the end highlight nothing.
        if (!g.visible) break;
        // The space at a break is dropped. With a target of 50 and spaces at 48 and 55, the first
        // stays in the line and the second ends it at 55 characters.
        if (g.space && visible >= target) {
            ++lineCount_, length = visible = 0;
            continue;
        }
        // A highlighted character stays whole: its code 1 never ends a line alone.
        if (length + int(g.length) > kLineSize - 1) {
            // A line without a usable space is cut at 255 bytes and the glyph starts the next one.
            // After the fifth line the rest of the text is lost, and stopping here keeps the copy
            // inside lines_.
            if (++lineCount_ == kMaxLines) break;
            length = visible = 0;
        }
        std::memcpy(&lines_[lineCount_][length], &text[g.start], g.length);
        length += int(g.length);
        ++visible;
    }
    // Counts the line still being filled. A text that ends on a break space leaves length at 0 and
    // adds no empty line.
    if (lineCount_ < kMaxLines && length > 0) ++lineCount_;
    for (int i = 0; i < lineCount_ && fonts_; ++i) textWidth_ = std::max(textWidth_, fonts_->textWidth(font_, lines_[i]));
    placeBox();
}

// Needs lineCount_ and a textWidth_ without the margin. It prefers a box centred above the cursor
// and moves it where the clip leaves no room.
void cHelpTips::placeBox() {
    const int H = fonts_ ? fonts_->lineHeight(font_) : 0, n = lineCount_;
    textWidth_ += kHelpBoxMargin;
    const int W = textWidth_;
    const int x = std::max(cursorX_ - W / 2, clip_.left);
    // With a line height of 14 and two lines the box starts 48 pixels above the cursor; if that is
    // above the clip, it starts 28 below it instead.
    int y = cursorY_ - (H + 2) * (n + 1);
    if (y < clip_.top) y = cursorY_ + H + 14;
    const int h = n * (H + 2);
    if (y + h + 4 <= clip_.bottom) {
        box_.top = y, box_.bottom = y + h + 4;
    } else {
        // Too low: the box is pushed up to rest on the clip's bottom edge, keeping its height.
        box_.bottom = clip_.bottom, box_.top = clip_.bottom - h - 4;
    }
    if (x + W < clip_.right) {
        box_.left = x, box_.right = x + W;
    } else {
        box_.right = clip_.right, box_.left = clip_.right - W;
    }
}

void cHelpTips::draw(uint16_t fillColour, uint16_t frameColour, const uint16_t* palette1, const uint16_t* palette2) {
    if (!graphics_ || mode_ != HELP_CHOOSING || subject_ == kNoHelp || lineCount_ == 0) return;
    // One is added because fill gets the edge past the last pixel, while box_ stores the last
    // pixel itself.
    tRect r{box_.left, box_.top, box_.right + 1, box_.bottom + 1};
    graphics_->fill(fillColour, &r);
    graphics_->drawFrame(box_.left, box_.top, box_.right - box_.left + 1, box_.bottom - box_.top + 1, frameColour);
    if (!fonts_) return;
    const int step = fonts_->lineHeight(font_) + 2;
    for (int i = 0; i < lineCount_; ++i) {
        const int y = box_.top + 3 + i * step;
        // Full lines are stretched to both margins; the last one is usually short and would be
        // torn apart, so it is drawn plain.
        if (i < lineCount_ - 1) fonts_->drawJustified(font_, box_.left + 4, box_.right - 4, y, lines_[i], palette1, palette2);
        else fonts_->drawText(font_, box_.left + 4, y, lines_[i], palette1, palette2);
    }
}

bool helpModeChoosing() { return helpTips && helpTips->mode() == HELP_CHOOSING; }

bool helpSeesClicks() {
    // While help is off the click goes unhandled here; turning it on is left to runHelpButton.
    if (!helpTips || helpTips->mode() == HELP_OFF) return false;
    helpTips->handleMode(mouseState);
    // True even if handleMode has just switched help off, as this frame's click was still help's.
    return true;
}

void followHelpSubject() {
    if (!helpModeChoosing()) return;
    const tMouseState& m = mouseState;
    const int32_t subject = helpHasOwnTooltip(m.hotspotUnder) ? kNoHelp : helpIndexUnderCursor(m);
    // hotspotUnder is used for a reason only when the hit really is a hotspot.
    const char* reason = m.hitKind == HIT_HOTSPOT ? greyedCommandReason(m.hotspotUnder) : nullptr;
    // The mouse x counts from the view's left edge, so viewX is added to get the screen pixels
    // update expects.
    helpTips->update(subject, m.input.x + (videoControl ? videoControl->viewX : 0), m.input.y, reason);
}

void runHelpButton() {
    tMouseState& m = mouseState;
    if (!helpTips || m.clickKind != CLICK_HOTSPOT || m.event.hotspot != kHelpButtonHotspot) return;
    helpTips->handleMode(m);
    // Clears the ordinary tooltip when help is switched by its button, so the two do not overlap.
    if (tooltipLib) tooltipLib->clear();
}

void drawHelpTips() {
    if (helpTips && interf) helpTips->draw(0x2104, 0xFFFF, interf->whiteTextColours[0], interf->yellowTextColours);
}
