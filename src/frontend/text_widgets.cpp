// The edit-text check, the choice list and the group box of the menu.
#include "frontend/text_widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/menu.h"
#include "frontend/widget_support.h"

// Measures texts against the menu's fields and runs two widgets: a framed box whose top edge opens
// for a caption, and a drop-down list. The list's state on screen lives in two hotspots, its
// button and its drop area. After init the button is unavailable until add supplies an entry;
// handleInput then opens the list, follows the cursor and closes it. Changes mark areas dirty, and
// the list's draw methods paint only when their area is dirty. Opening hides all hotspots but the
// list's own two, so each way of closing has to unhide them again.
int textFitsWidth(const char* text, int font, int width) {
    return fontLib && fontLib->textWidth(font, text) < width ? 1 : 0;
}

// Font 0 is held against constant 242, font 1 against 243 and font 2 against 244, and one failure
// is enough to refuse. Without a font library textFitsWidth answers 0, so no title fits.
bool mapTitleFits(const char* title) {
    for (int font = 0; font < 3; ++font)
        if (!textFitsWidth(title, font, c32(242 + font))) return false;
    return true;
}

namespace {

// Without a font library a text measures 0 here, whereas textFitsWidth then refuses it.
int width(int font, const char* text) { return fontLib ? fontLib->textWidth(font, text) : 0; }

// A player name must fit every place that shows it.
bool nameFits(const char* t) {
    const int w0 = width(0, t);
    // Two names joined by " & " share the place of constant 238, so each may take half of what the
    // separator leaves. With a place of 200 and a separator of 20, a name must be narrower than
    // 90.
    return w0 < (c32(238) - width(0, " & ")) / 2 && w0 < c32(237) && w0 < c32(239) && width(1, t) < c32(240) &&
           width(2, t) < c32(241);
}

// A password field shows the edit cursor (character 127) and a '*' per character.
int passwordWidth(int font, size_t length) {
    if (!fontLib) return 0;
    const int spacing = fontLib->spacing(font);
    // The cursor counts even for an empty password. With a cursor of 2, spacing 1 and a '*' of 6,
    // four characters take 2 + 1 + 4 * 7 = 31.
    return fontLib->charWidth(font, 127) + spacing + int(length) * (spacing + fontLib->charWidth(font, '*'));
}

}  // namespace

// The limits count the characters of the text itself: a name of 32 or more
// characters never fits its 32-byte field, whatever its width.
int menuEditCheck(int n, const char* t) {
    const tHotspot* h = hot(n);
    if (!h) return 1;
    const size_t length = std::strlen(t);
    const int w = h->w;
    switch (n) {
        case 7: return length < 32 && width(2, t) < w - 28 && nameFits(t);
        case 38: return length < 32 && width(0, t) < w - 4 && nameFits(t);
        case 39: return length < 16 && passwordWidth(0, length) < w - 4;
        case 56:
        case 193: return length < 236;
        case 186: {
            // Mode 1 is held against constant 246 and mode 2 against 245, on top of the hotspot's
            // own width; in other modes this field takes any text.
            const int mode = menu ? menu->boxMode : 0;
            if (mode != 1 && mode != 2) return 1;
            return length < 32 && width(1, t) < w - 4 && width(1, t) < c32(mode == 1 ? 246 : 245);
        }
        case 187: return length < 16 && passwordWidth(1, length) < w - 4;
        // Other hotspots are measured in their own font and have no limit on the number of
        // characters.
        default: return width(h->font, t) < w - 4;
    }
}

// Position, size and font must be stored before setCaption, which derives the gap and the
// caption's row from them. A null caption counts as empty.
int cGroupBox::init(const tGroupBoxInit& r) {
    x = r.x, y = r.y, w = r.w, h = r.h;
    captionColour_ = r.captionColour, innerColour_ = r.innerColour, outerColour_ = r.outerColour;
    font_ = r.font;
    setCaption(r.caption ? r.caption : "");
    return 1;
}

void cGroupBox::setCaption(const char* text) {
    std::snprintf(caption_, sizeof caption_, "%s", text);
    // The gap is measured on the stored copy, which is cut at 127 characters. A width of 0 tells
    // outline to leave the top edge whole. For x 10, w 100 and a caption 40 wide, the gap is 42,
    // the centre 60 and the gap's start 39.
    gapWidth_ = caption_[0] ? width(font_, caption_) + 2 : 0;
    centreX_ = x + w / 2;
    gapStart_ = centreX_ - gapWidth_ / 2;
    captionY_ = y - (fontLib ? fontLib->lineHeight(font_) : 0) / 2;
    markDirty();
}

// The caption starts half a line above y, so the marked area starts there too and is a full line
// taller than the box.
void cGroupBox::markDirty() { markArea(x, captionY_, w, h + (fontLib ? fontLib->lineHeight(font_) : 0)); }

void cGroupBox::outline(int ox, int oy, uint16_t colour) {
    const int right = ox + w - 2, bottom = oy + h - 2;
    // An outline that would leave the menu is dropped whole, not clipped.
    if (!graphicsLib || ox < 0 || oy < 0 || right >= kMenuWidth || bottom >= kMenuHeight || right < ox) return;
    auto line = [&](int x0, int y0, int x1, int y1) {
        if (x1 < x0 || y1 < y0) return;
        // The ends passed in belong to the line, while the rectangle's right and bottom do not,
        // hence the + 1.
        const tRect rect{x0, y0, x1 + 1, y1 + 1};
        graphicsLib->fill(colour, &rect);
    };
    // With the gap at 39 and 42 wide, the left piece ends at 38 and the right one starts at 82.
    // Both outlines share this gap, because gapStart_ does not move with ox.
    line(ox, oy, gapWidth_ ? gapStart_ - 1 : right, oy);
    if (gapWidth_) line(gapStart_ + gapWidth_ + 1, oy, right, oy);
    line(ox, bottom, right, bottom);
    line(ox, oy, ox, bottom);
    line(right, oy, right, bottom);
}

void cGroupBox::draw() {
    if (w <= 0 || h <= 0) return;
    outline(x, y, outerColour_);
    outline(x + 1, y + 1, innerColour_);
    if (caption_[0] && fontLib && areaDirty(gapStart_, captionY_, gapWidth_, fontLib->lineHeight(font_)))
        fontLib->drawTextInColour(font_, centreX_ + 1 - width(font_, caption_) / 2, captionY_, caption_,
                                  captionColour_, 0xFFFF);
}

int cChoiceList::init(const tChoiceListInit& r) {
    // This must come before r_ is replaced: a list that is still open has to unblock the hotspots
    // and mark its old drop area.
    release();
    r_ = r;
    lineHeight_ = (fontLib ? fontLib->lineHeight(r.font) : 14) + 2;
    if (!list_.init(r.order, r.capacity, r.entrySize)) return 0;
    clear();
    return 1;
}

void cChoiceList::clear() {
    list_.reset();
    hoveredItem_ = selectedItem_ = -1;
    // The button is first brought back on and visible, then disable() makes it unavailable. In the
    // other order the state set here would undo that, and an empty list could be opened.
    if (tHotspot* b = hot(r_.button)) b->disabled = 0, b->state = 0, b->hidden = 0, markHot(r_.button);
    switchOffHotspot(r_.dropArea);
    disable();
    markHot(r_.dropArea);
}

void cChoiceList::close() {
    // Without this test, closing a list that is not open would unhide hotspots that something
    // else, such as another open list, had blocked.
    if (!open_) return;
    unblockAllHotspots();
    markHot(r_.dropArea);
    hoveredItem_ = -1;
    open_ = openingPress_ = 0;
}

void cChoiceList::disable() {
    close();
    setHotState(r_.button, HOT_UNAVAILABLE);
}

void cChoiceList::enable() {
    if (const tHotspot* b = hot(r_.button); b && b->state == HOT_UNAVAILABLE) setHotState(r_.button, HOT_NORMAL);
}

void cChoiceList::hide() {
    close();
    switchOffHotspot(r_.button);
}

void cChoiceList::show() {
    // Only the switch-off is undone; a button that was unavailable before hide() stays so.
    if (tHotspot* b = hot(r_.button); b && b->disabled) b->disabled = 0, markHot(r_.button);
}

int cChoiceList::add(const char* text, int32_t value) {
    const int32_t node = list_.insert(text, value);
    if (!node) return 0;
    // The newest entry becomes the selected one. Its index is asked of the list, because the order
    // given to init decides where it went.
    selectedItem_ = list_.indexOf(node);
    setHotState(r_.button, HOT_NORMAL);
    tHotspot* b = hot(r_.button);
    tHotspot* d = hot(r_.dropArea);
    if (b && d) {
        // Three entries of 16 with a margin of 4 make the area 56 high. It hangs below the button,
        // unless its end would reach the menu's bottom; then it sits on top of the button.
        d->h = lineHeight_ * list_.count() + 2 * r_.margin;
        d->y = b->y + b->h + d->h >= kMenuHeight ? b->y - d->h : b->y + b->h;
    }
    markHot(r_.button);
    return 1;
}

// An unknown text keeps the old selection, whose index is returned.
int32_t cChoiceList::selectText(const char* text) {
    if (const int32_t node = list_.find(text)) selectedItem_ = list_.indexOf(node);
    markHot(r_.button);
    return selectedItem_;
}

const char* cChoiceList::selectIndex(int32_t n) {
    if (n < 0 || n >= list_.count()) return nullptr;
    const char* text = list_.text(list_.seek(n));
    selectText(text);
    return text;
}

const char* cChoiceList::selectValue(int32_t value) {
    list_.seek(0);
    int32_t v = 0;
    while (const char* text = list_.nextText(&v))
        if (v == value) return selectText(text), text;
    return nullptr;
}

const char* cChoiceList::textAt(int32_t n) {
    if (n < 0 || n >= list_.count()) return "";
    return list_.text(list_.seek(n));
}

int32_t cChoiceList::getSelected(char* out) {
    if (out) out[0] = 0;
    if (selectedItem_ < 0) return -1;
    const int32_t node = list_.seek(selectedItem_);
    if (!node) return -1;
    if (out) std::strcpy(out, list_.text(node));
    return list_.value(node);
}

int cChoiceList::itemAt(const tHotspotEvent& event) const {
    if (event.hotspot != r_.dropArea || lineHeight_ <= 0) return -1;
    // With a margin of 4 and lines of 16, a dy of 20 gives item 1. A dy of 2 gives -2 / 16, which
    // truncates to 0, so the top margin belongs to the first item.
    const int item = (event.dy - r_.margin) / lineHeight_;
    return item >= 0 && item < list_.count() ? item : -1;
}

bool cChoiceList::cursorOnButton(const tInputState& input) const {
    const tHotspot* b = hot(r_.button);
    return b && input.x >= b->x && input.x < b->x + b->w && input.y >= b->y && input.y < b->y + b->h;
}

int cChoiceList::openList() {
    tHotspot* d = hot(r_.dropArea);
    if (!d) return CHOICE_NOTHING;
    d->disabled = 0, d->state = 0;
    // Blocking hides the list's own hotspots too, so both are unhidden afterwards; the reverse
    // order would leave the open list unreachable.
    blockAllHotspots();
    hot(r_.button)->hidden = 0, d->hidden = 0;
    markHot(r_.button);
    markArea(d->x, d->y - 3, d->w, d->h + 6);
    open_ = 1;
    openingPress_ = 1;
    return CHOICE_OPENED;
}

int cChoiceList::closeList(int item) {
    const bool chosen = item >= 0 && item != selectedItem_;
    if (chosen) selectedItem_ = item;
    markHot(r_.button);
    markHot(r_.dropArea);
    close();
    // close() has just unhidden the hotspots, so each is marked to be painted again.
    if (hotspotLib)
        for (int n = 0; n < hotspotLib->count(); ++n) markHot(n);
    switchOffHotspot(r_.dropArea);
    return chosen ? CHOICE_CHOSEN : CHOICE_NOTHING;
}

// There are two ways to choose. Press, drag to an item and release: the press opens the list and
// the release chooses. Or click: the release on the button only clears openingPress_, and the next
// release closes the list, choosing the item under it if there is one.
int cChoiceList::handleInput(const tInputState& input, const tHotspotEvent& event) {
    const tHotspot* b = hot(r_.button);
    if (!b || b->disabled || b->state == HOT_UNAVAILABLE) return CHOICE_NOTHING;
    if (!open_) return input.left == BUTTON_PRESSED && event.hotspot == r_.button ? openList() : CHOICE_NOTHING;
    if (input.left == BUTTON_RELEASED) {
        // The release of the press that opened the list, still on its button,
        // was a click: the list stays open for the next one.
        const bool clickedOpen = openingPress_ && cursorOnButton(input);
        openingPress_ = 0;
        return clickedOpen ? CHOICE_NOTHING : closeList(itemAt(event));
    }
    // The hover follows the cursor whether the list is held or clicked open.
    const int item = itemAt(event);
    if (item == hoveredItem_) return CHOICE_NOTHING;
    hoveredItem_ = item;
    markHot(r_.dropArea);
    return CHOICE_HOVER;
}

void cChoiceList::drawButton() {
    const tHotspot* b = hot(r_.button);
    if (!b || b->disabled || selectedItem_ < 0 || !fontLib || !areaDirty(b->x, b->y, b->w, b->h)) return;
    const char* text = list_.text(list_.seek(selectedItem_));
    fontLib->drawTextInColour(r_.font, b->x + 4, b->y + (b->h - lineHeight_) / 2 + 2, text,
                              b->state == HOT_UNAVAILABLE ? r_.disabledColour : r_.buttonColour, 0xFFFF);
}

void cChoiceList::drawDropDown() {
    const tHotspot* d = hot(r_.dropArea);
    if (!open_ || !d || !graphicsLib || !fontLib || !areaDirty(d->x, d->y, d->w, d->h)) return;
    const tRect rect{d->x, d->y, d->x + d->w, d->y + d->h};
    graphicsLib->fill(0x10A2, &rect);
    graphicsLib->drawFrame(d->x, d->y, d->w, d->h, 0x8430);
    list_.seek(0);
    for (int i = 0; const char* text = list_.nextText(nullptr); ++i) {
        // Item 1 with margin 4 and lines of 16 has its text at 21 and its bar from 20 to 36, the
        // same rows that itemAt gives to item 1.
        const int y = d->y + r_.margin + 1 + i * lineHeight_;
        if (i == hoveredItem_) {
            const tRect bar{d->x + 2, y - 1, d->x + d->w - 2, y - 1 + lineHeight_};
            graphicsLib->fill(0x2945, &bar);
        }
        fontLib->drawTextInColour(r_.font, d->x + 4, y, text, i == hoveredItem_ ? r_.hoverColour : r_.itemColour,
                                  0xFFFF);
    }
}

void cChoiceList::release() {
    close();
    list_.release();
    hoveredItem_ = selectedItem_ = -1;
}
