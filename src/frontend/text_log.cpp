// The scrolling text log of chat and status lines.
#include "frontend/text_log.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "frontend/widget_support.h"

namespace {
int widthOf(int font, const char* text, size_t length) {
    return fontLib ? fontLib->textWidth(font, text, length) : int(length) * 8;
}
}  // namespace

int cTextLog::init(const tTextLogInit& init) {
    release();
    r = init;
    if (const tHotspot* t = hot(r.track)) trackX = t->x, trackY = t->y, trackW = t->w, trackH = t->h;
    knobX = trackX + (trackW - r.knobW) / 2, knobY = trackY;
    lineHeight = (fontLib ? fontLib->lineHeight(r.font) : 0) + 2;
    visibleLines = lineHeight > 0 ? r.h / lineHeight : 0;
    // A list that cannot be made leaves the log empty: addText then adds nothing.
    if (!list.init(LIST_APPEND, std::max(r.capacity, 2), std::max(r.entrySize, 2))) return 0;
    clear();
    return 1;
}

void cTextLog::clear() {
    list.reset();
    firstLine = -1, dragging = 0, scrollSteps = 0;
    markDirty();
    setScrollState(HOT_UNAVAILABLE);
}

void cTextLog::release() {
    list.release();
    if (hot(r.track)) setScrollState(HOT_UNAVAILABLE);
    r.track = r.downArrow = r.upArrow = NO_HOTSPOT;
    r.knobSprite = -1;
    firstLine = visibleLines = scrollSteps = dragging = 0;
}

void cTextLog::setScrollState(uint8_t state) {
    for (int32_t n : {r.track, r.downArrow, r.upArrow})
        if (hot(n)) setHotState(n, state), markHot(n);
}

void cTextLog::markDirty() {
    markArea(r.x, r.y, r.w, r.h);
    markArea(trackX, trackY, trackW, trackH);
}

// The text is cut at the entry's size as well as at the area's width, and a
// line always takes at least one character, so every character lands once.
int cTextLog::addText(const char* text, uint16_t colour) {
    if (list.capacity() == 0 || !text) return 1;
    const size_t most = size_t(list.entrySize() - 1);
    const int room = r.w - 4;
    const char* p = text;
    while (*p) {
        size_t n = std::min(std::strlen(p), most);
        while (n > 1 && widthOf(r.font, p, n) >= room) --n;
        if (p[n] != 0 && p[n] != ' ') {
            size_t blank = n - 1;
            while (blank > 0 && p[blank] != ' ') --blank;
            if (blank > 0) n = blank;
        }
        appendLine(std::string(p, n).c_str(), colour);
        p += n;
        while (*p == ' ') ++p;
    }
    const int32_t count = list.count();
    firstLine = std::max(0, count - visibleLines);
    if (count > visibleLines) {
        scrollSteps = count - visibleLines + 1;
        placeKnob();
        if (const tHotspot* t = hot(r.track); t && t->state == HOT_UNAVAILABLE) setScrollState(HOT_NORMAL);
    } else {
        scrollSteps = 0;
    }
    markDirty();
    return 1;
}

void cTextLog::appendLine(const char* line, uint16_t colour) {
    if (list.insert(line, colour)) return;
    list.remove(list.seek(0));
    list.insert(line, colour);
}

void cTextLog::placeKnob() {
    const int32_t last = list.count() - visibleLines;
    if (firstLine <= 0) knobY = trackY;
    else if (firstLine >= last) knobY = trackY + trackH - r.knobH;
    else if (scrollSteps > 1) knobY = trackY + int32_t(double(trackH - r.knobH) / (scrollSteps - 1) * firstLine);
}

void cTextLog::scrollTo(int32_t line) {
    firstLine = std::max(0, std::min(line, list.count() - visibleLines));
    placeKnob();
    markDirty();
}

void cTextLog::handleInput(const tInputState& input, const tHotspotEvent& event) {
    const int32_t last = list.count() - visibleLines;
    if (event.hotspot == r.upArrow && event.hotspot != NO_HOTSPOT) {
        dragging = 0;
        if (firstLine > 0) scrollTo(firstLine - 1);
        return;
    }
    if (event.hotspot == r.downArrow && event.hotspot != NO_HOTSPOT) {
        dragging = 0;
        if (firstLine < last) scrollTo(firstLine + 1);
        return;
    }
    if (event.hotspot != r.track || event.hotspot == NO_HOTSPOT || scrollSteps == 0) {
        dragging = 0;
        return;
    }
    const int clickY = trackY + event.dy;
    const bool fresh = input.left == BUTTON_PRESSED;
    if (!dragging && clickY < knobY) {
        if (fresh) scrollTo(firstLine - visibleLines);
        return;
    }
    if (!dragging && clickY >= knobY + r.knobH) {
        if (fresh) scrollTo(firstLine + visibleLines);
        return;
    }
    if (!dragging && !fresh) return;
    // A knob as tall as the track has no room to move: the view stays put.
    dragging = 1;
    const int32_t room = std::max(trackH - r.knobH, 0);
    knobY = std::max(trackY, std::min(clickY - r.knobH / 2, trackY + room));
    if (room > 0) firstLine = std::clamp(int32_t((knobY - trackY) / (double(room) / scrollSteps)), 0, std::max(last, 0));
    markDirty();
}

void cTextLog::draw() {
    if (!fontLib) return;
    list.seek(std::max(firstLine, 0));
    const int32_t rows = std::min(visibleLines, list.count());
    for (int32_t i = 0; i < rows; ++i) {
        int32_t colour = 0;
        const char* text = list.nextText(&colour);
        if (!text) break;
        const int y = r.y + i * lineHeight + 1;
        if (areaDirty(r.x, y, r.w, lineHeight)) fontLib->drawTextInColour(r.font, r.x + 2, y, text, uint16_t(colour), 0xFFFF);
    }
    if (scrollSteps != 0 && r.knobSprite >= 0 && areaDirty(knobX, knobY, r.knobW, r.knobH))
        drawTranslucent(r.knobSprite, knobX, knobY, 2);
}
