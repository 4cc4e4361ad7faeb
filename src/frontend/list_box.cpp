// The menu's list box: selection, hover, arrows, paging, the knob and
// double clicks over a cStringList.
#include "frontend/list_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/widget_support.h"
#include "platform/key_codes.h"

// Order matters here: reset() wipes the hotspot numbers, so the record is stored after it, and
// clear() comes last because it repaints and disables the scroll parts by the rectangles and
// numbers just set. A list 100 high with a line height of 14 gets rows of 16 and shows 6 of them;
// the rest of the height stays empty.
int cListBox::init(const tListBoxInit& record) {
    reset();
    r = record;
    if (const tHotspot* t = hot(r.track)) trackX = t->x, trackY = t->y, trackW = t->w, trackH = t->h;
    if (const tHotspot* l = hot(r.list)) listX = l->x, listY = l->y, listW = l->w, listH = l->h;
    knobX = trackX + (trackW - r.knobW) / 2;
    knobY = trackY;
    rowHeight = (fontLib ? fontLib->lineHeight(r.font) : 14) + 2;
    visibleRows = rowHeight > 0 ? listH / rowHeight : 0;
    list.init(r.order, r.capacity, r.entrySize);
    clear();
    return 1;
}

void cListBox::markDirty() {
    markArea(listX, listY, listW, listH);
    markArea(trackX, trackY, trackW, trackH);
}

// 0xFF leaves a part's state as it is, so the track and the arrow pair can be switched
// independently.
void cListBox::setScrollState(uint8_t trackState, uint8_t arrowState) {
    if (trackState != 0xFF) setHotState(r.track, trackState);
    if (arrowState != 0xFF) setHotState(r.upArrow, arrowState), setHotState(r.downArrow, arrowState);
}

// Also lifts the lock and ends a drag. The scroll parts stay unavailable until add() enables them
// again.
void cListBox::clear() {
    list.reset();
    firstRow = selectedRow = hoveredRow = -1;
    scrollSteps = lastClickTick = dragging = locked = 0;
    markDirty();
    setScrollState(HOT_UNAVAILABLE, HOT_UNAVAILABLE);
}

// The outer max wins when the list is shorter than the view, where the upper limit is negative.
// With 10 entries and 4 visible rows, asking for row 8 gives first row 6.
void cListBox::showRow(int32_t row) {
    firstRow = std::max(0, std::min(row, list.count() - visibleRows));
}

int cListBox::add(const char* text, int32_t value) {
    const int32_t node = list.insert(text, value);
    if (!node) return 0;
    // The row is looked up instead of taken as the last one, since the list may place the entry
    // elsewhere by its order.
    selectedRow = list.indexOf(node);
    showRow(selectedRow);
    setScrollState(0xFF, HOT_NORMAL);
    if (list.count() > visibleRows) {
        // The number of possible first rows: 10 entries with 4 visible give 7, for first rows 0 to
        // 6. Zero means that everything fits, which turns off the track and the knob.
        scrollSteps = list.count() - visibleRows + 1;
        knobY = trackY;
        placeKnob();
        setScrollState(HOT_NORMAL, 0xFF);
    } else {
        scrollSteps = 0;
    }
    markDirty();
    return 1;
}

void cListBox::removeSelected() {
    if (selectedRow < 0) return;
    const int32_t node = list.seek(selectedRow);
    if (node) list.removeText(list.text(node));
    firstRow = 0;
    selectedRow = -1;
    if (list.count() > visibleRows) {
        scrollSteps = list.count() - visibleRows + 1;
        knobY = trackY;
    } else {
        scrollSteps = 0;
        // The arrows step the selection, so they stay usable in a list that fits and go off only
        // with the last entry.
        setScrollState(HOT_UNAVAILABLE, list.count() == 0 ? HOT_UNAVAILABLE : 0xFF);
    }
    markDirty();
}

// Without a selected entry the answer is -1 and the text is empty. A caller that wants only the
// value may pass null.
int32_t cListBox::getSelected(char* out) {
    if (out) out[0] = 0;
    const int32_t node = selectedRow >= 0 ? list.seek(selectedRow) : 0;
    if (!node) return -1;
    if (out) std::strcpy(out, list.text(node));
    return list.value(node);
}

int32_t cListBox::select(int32_t row) {
    if (row < 0) {
        selectedRow = -1;
        firstRow = 0;
        placeKnob();
        markDirty();
        return 0;
    }
    selectedRow = row;
    showRow(row);
    placeKnob();
    markDirty();
    const int32_t node = list.seek(row);
    return node ? list.value(node) : 0;
}

// An unknown text answers -1 and leaves the selection and the view alone.
int32_t cListBox::selectText(const char* text) {
    const int32_t node = list.find(text);
    if (!node) return -1;
    return select(list.indexOf(node));
}

void cListBox::placeKnob() {
    const int32_t last = list.count() - visibleRows;
    // The top is tested first because a list that fits also passes the bottom test.
    if (firstRow <= 0) knobY = trackY;
    else if (firstRow >= last) knobY = trackY + trackH - r.knobH;
    else if (scrollSteps > 1) knobY = trackY + int32_t(double(trackH - r.knobH) / (scrollSteps - 1) * firstRow);
    markDirty();
}

int cListBox::stepSelection(int delta) {
    dragging = 0;
    if (selectedRow < 0) return LIST_NOT_MINE;
    const int32_t row = selectedRow + delta;
    if (row < 0 || row >= list.count()) return LIST_NOT_MINE;
    selectedRow = row;
    if (row < firstRow) firstRow = row, markDirty();
    if (row >= firstRow + visibleRows) firstRow = row - visibleRows + 1, markDirty();
    placeKnob();
    return LIST_CHANGED;
}

// The selection keeps its place within the view. With 20 entries, 5 visible, first row 3 and row 4
// selected, a page down gives first row 8 and row 9; near the end the view moves less and the
// selection with it.
int cListBox::page(int direction) {
    dragging = 0;
    const int32_t offset = selectedRow - firstRow;
    firstRow = std::max(0, std::min(firstRow + direction * visibleRows, list.count() - visibleRows));
    if (selectedRow >= 0) selectedRow = offset + firstRow;
    placeKnob();
    return LIST_CHANGED;
}

// A knob as tall as the track leaves no room to move: it stays at the top
// and the view at the first row instead of dividing by zero.
int cListBox::drag(int clickY) {
    dragging = 1;
    const int32_t room = trackH - r.knobH;
    // The knob is centred on the pointer and held inside the track. It stays there instead of
    // snapping to its row's position.
    knobY = std::max(trackY, std::min(clickY - r.knobH / 2, trackY + std::max(room, 0)));
    const int32_t offset = selectedRow - firstRow;
    int32_t row = 0;
    // Each first row gets an equal band of the track: 84 pixels of room over 7 steps make 12 each,
    // so a knob 30 pixels down shows row 2. At the very bottom this yields 7, which the clamp
    // below brings back to 6.
    if (room > 0 && scrollSteps > 0) row = int32_t((knobY - trackY) / (double(room) / scrollSteps));
    firstRow = std::max(0, std::min(row, list.count() - visibleRows));
    if (selectedRow >= 0) selectedRow = offset + firstRow;
    markDirty();
    return LIST_CHANGED;
}

int cListBox::scrollParts(const tInputState& input, const tHotspotEvent& event) {
    if (event.hotspot == r.upArrow) return stepSelection(-1);
    if (event.hotspot == r.downArrow) return stepSelection(1);
    if (event.hotspot == r.track && scrollSteps != 0) {
        const int clickY = trackY + event.dy;
        // Presses beside the knob page towards the pointer. Both page tests are skipped during a
        // drag, so a quick move past the knob's edge keeps dragging.
        if (!dragging && clickY < knobY) return input.left == BUTTON_PRESSED ? page(-1) : (dragging = 0, LIST_NOT_MINE);
        if (!dragging && clickY >= knobY + r.knobH)
            return input.left == BUTTON_PRESSED ? page(1) : (dragging = 0, LIST_NOT_MINE);
        if (!dragging && input.left != BUTTON_PRESSED) return LIST_NOT_MINE;
        return drag(clickY);
    }
    dragging = 0;
    return LIST_NOT_MINE;
}

// Takes the answer of scrollParts and passes it on when the event is not on the list. hoveredRow
// counts from the top of the view, selectedRow from the top of the list: with first row 5 and rows
// of 16, a pointer 40 pixels down hovers row 2, which is entry 7.
int cListBox::listArea(const tInputState& input, const tHotspotEvent& event, int answer) {
    const int32_t before = hoveredRow;
    if (event.hotspot != r.list) {
        if (hoveredRow != -1) hoveredRow = -1, markDirty();
        return answer;
    }
    const int32_t row = rowHeight > 0 ? event.dy / rowHeight : -1;
    hoveredRow = (row < 0 || row >= visibleRows || firstRow + row >= list.count()) ? -1 : row;
    if (hoveredRow != before) markDirty();
    switch (input.left) {
        case BUTTON_PRESSED:
            if (hoveredRow < 0) return answer;
            selectedRow = firstRow + hoveredRow;
            markDirty();
            return LIST_CHANGED;
        case BUTTON_HELD:
            if (hoveredRow < 0) return LIST_NOT_MINE;
            // Holding the button moves the selection along with the pointer, and reports a change
            // only when it reaches another row.
            if (firstRow + hoveredRow == selectedRow) return LIST_NOTHING;
            selectedRow = firstRow + hoveredRow;
            markDirty();
            return LIST_CHANGED;
        case BUTTON_RELEASED: {
            // A double click is timed from release to release, and the pointer must be on the same
            // row as in the previous pass.
            const int32_t now = widgetNow(), previous = lastClickTick;
            lastClickTick = now;
            return (now - previous < kDoubleClickTicks && hoveredRow == before && hoveredRow >= 0) ? LIST_DOUBLE_CLICK
                                                                                                   : LIST_NOTHING;
        }
        default:
            return LIST_NOTHING;
    }
}

// Needs a list with at least one entry, or the clamp's range would be reversed; takeKey checks
// that first. A step beyond either end comes back to the current row and counts as no change.
int cListBox::moveSelectionTo(int32_t row) {
    row = std::clamp(row, 0, list.count() - 1);
    if (row == selectedRow) return LIST_NOTHING;
    dragging = 0;
    selectedRow = row;
    if (row < firstRow) firstRow = row;
    if (row >= firstRow + visibleRows) firstRow = row - visibleRows + 1;
    showRow(firstRow);
    placeKnob();
    return LIST_CHANGED;
}

int cListBox::takeKey(int32_t key) {
    if (list.count() == 0) return LIST_NOT_MINE;
    const bool editing = hotspotLib && hotspotLib->focus() != NO_HOTSPOT;
    // With no row selected, a step down takes the first row shown and a step up the last.
    const int32_t from = selectedRow;
    // At least 1, so that the page keys still move when the list area is lower than one row.
    const int32_t view = std::max(visibleRows, 1);
    switch (key) {
        case plat::DIK_UP: return moveSelectionTo(from < 0 ? firstRow + view - 1 : from - 1);
        case plat::DIK_DOWN: return moveSelectionTo(from < 0 ? std::max(firstRow, 0) : from + 1);
        case plat::DIK_PRIOR: return moveSelectionTo(from < 0 ? 0 : from - view);
        case plat::DIK_NEXT: return moveSelectionTo(from < 0 ? view - 1 : from + view);
        case plat::DIK_HOME: return editing ? LIST_NOT_MINE : moveSelectionTo(0);
        case plat::DIK_END: return editing ? LIST_NOT_MINE : moveSelectionTo(list.count() - 1);
        default: return LIST_NOT_MINE;
    }
}

int cListBox::handleInput(const tInputState& input, const tHotspotEvent& event) {
    if (locked) return LIST_LOCKED;
    // The mouse goes first: the key is looked at only if the mouse neither changed the selection
    // nor double clicked, so one pass reports one change.
    const int answer = listArea(input, event, scrollParts(input, event));
    if (answer == LIST_CHANGED || answer == LIST_DOUBLE_CLICK) return answer;
    return takeKey(input.key) == LIST_CHANGED ? LIST_CHANGED : answer;
}

void cListBox::draw() {
    if (locked || !graphicsLib || !fontLib) return;
    if (r.barSprite >= 0 && selectedRow >= firstRow && selectedRow < firstRow + visibleRows &&
        areaDirty(listX, listY + (selectedRow - firstRow) * rowHeight, listW, rowHeight))
        drawOwn(r.barSprite, listX, listY + (selectedRow - firstRow) * rowHeight);
    // Sets the position from which nextText reads on. The loop must therefore fetch the text of a
    // clean row too before skipping it, or the following rows would show the wrong entries.
    list.seek(std::max(firstRow, 0));
    const int32_t rows = std::min(visibleRows, list.count());
    for (int32_t i = 0; i < rows; ++i) {
        int32_t value = 0;
        const char* text = list.nextText(&value);
        if (!text) break;
        const int y = listY + i * rowHeight;
        if (!areaDirty(listX, y, listW, rowHeight)) continue;
        const uint16_t colour = std::max(firstRow, 0) + i == selectedRow ? r.selectedColour
                                : i == hoveredRow                       ? r.hoveredColour
                                                                        : r.normalColour;
        // A row drawer gets the uncut text with the value and the width, and does the whole row's
        // text itself.
        if (r.rowDrawer) {
            r.rowDrawer(r.font, listX, y, text, colour, value, listW);
            continue;
        }
        // A copy, because the text is shortened to the width before drawing and the list's own
        // entry must stay whole.
        char shown[256];
        std::snprintf(shown, sizeof shown, "%s", text);
        cutToWidth(shown, r.font, listW - 6);
        fontLib->drawTextInColour(r.font, listX + 2, y + (r.font == 2 ? 1 : 0), shown, colour, 0xFFFF);
    }
    if (scrollSteps != 0 && r.knobSprite >= 0 && areaDirty(knobX, knobY, r.knobW, r.knobH))
        drawOwn(r.knobSprite, knobX, knobY);
}

void cListBox::reset() {
    list.release();
    r.track = r.list = r.downArrow = r.upArrow = NO_HOTSPOT;
    r.knobSprite = r.barSprite = -1;
    firstRow = selectedRow = hoveredRow = -1;
    scrollSteps = 0;
}
