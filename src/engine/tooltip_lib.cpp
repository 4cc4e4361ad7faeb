// Tooltips: show and linger timing, line layout, box placement and drawing.
#include "engine/tooltip_lib.h"

#include <algorithm>
#include <cstring>

#include "base/timer_lib.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"

// Turns the hotspot number given to update() into a timed text box. waitTicks_ serves as both
// timers: while hidden it counts towards showDelay_, while shown towards lingerTime_. layout()
// fills the lines, then the width, then box_, which draw() paints and markBoxDirty() reports to
// the graphics library. Once the cursor is on no hotspot draw() paints nothing; shown_ merely
// stays set for the linger, so that the next hotspot with text opens without the show delay.
cTooltipLib* tooltipLib = nullptr;

int cTooltipLib::init(cGraphicsLib* graphics, cFontLib* fonts, cHotspotLib* hotspots, cTimerLib* timer) {
    forget();
    graphics_ = graphics;
    fonts_ = fonts;
    hotspots_ = hotspots;
    timer_ = timer;
    const int w = graphics ? graphics->width() : 0, h = graphics ? graphics->height() : 0;
    setArea(0, 0, w - 1, h - 1);
    return 1;
}

void cTooltipLib::clear() {
    // Must come before forget(), which zeroes the box_ this reads.
    if (shown_) markBoxDirty();
    forget();
}

// The state alone, without a word to the graphics library, which may be gone
// when the tooltips are released.
void cTooltipLib::forget() {
    std::memset(tipLines_, 0, sizeof tipLines_);
    box_ = tRect4{};
    lineCount_ = boxWidth_ = 0;
    waitTicks_ = lastTick_ = 0;
    shown_ = 0;
    current_ = NO_HOTSPOT;
    overrideCount_ = 0;
}

// Without a timer the elapsed time in update() is 0, so a positive delay never runs out.
int32_t cTooltipLib::now() const { return timer_ ? timer_->getTicks() : 0; }

void cTooltipLib::setArea(int x, int y, int w, int h) {
    const int width = graphics_ ? graphics_->width() : 0, height = graphics_ ? graphics_->height() : 0;
    area_.left = std::max(x, 0);
    // Both edges are inclusive: on a 640 wide screen, x 10 and w 100 give 10 to 109, while x 600
    // and w 100 stop at 639.
    area_.right = area_.left + w < width ? area_.left + w - 1 : width - 1;
    area_.top = std::max(y, 0);
    area_.bottom = area_.top + h < height ? area_.top + h - 1 : height - 1;
}

void cTooltipLib::setDelays(int32_t showDelay, int32_t lingerTime) {
    showDelay_ = showDelay;
    lingerTime_ = lingerTime;
    // Time passed before the change must not count towards the new delay.
    lastTick_ = now();
    waitTicks_ = 0;
}

void cTooltipLib::markBoxDirty() {
    if (graphics_) graphics_->addDirtyRect(box_.left, box_.top, box_.right - box_.left + 1, box_.bottom - box_.top + 1);
}

void cTooltipLib::countLinger(int32_t dt) {
    waitTicks_ += dt;
    if (waitTicks_ >= lingerTime_) waitTicks_ = 0, shown_ = 0;
}

void cTooltipLib::update(int h) {
    const int32_t t = now(), dt = t - lastTick_;
    lastTick_ = t;
    if (shown_) {
        if (h == NO_HOTSPOT) {
            markBoxDirty();
            countLinger(dt);
        } else if (h != current_) {
            // Marks the old box before layout() overwrites box_; the second mark covers the new
            // one.
            markBoxDirty();
            if (layout(h)) markBoxDirty(), waitTicks_ = 0;
            else countLinger(dt);
        } else if (lineCount_ > 0) {
            waitTicks_ = 0;
        } else {
            countLinger(dt);
        }
    } else if (h != NO_HOTSPOT) {
        if (h != current_) {
            waitTicks_ = 0;
        } else if ((waitTicks_ += dt) >= showDelay_) {
            // Reset even when layout() finds no text, so the next try comes a full delay later.
            waitTicks_ = 0;
            if (layout(h)) shown_ = 1, markBoxDirty();
        }
    }
    // Set last, because the branches above compare h with the hotspot of the previous call.
    current_ = h;
}

void cTooltipLib::refresh() {
    if (!shown_) return;
    layout(current_);
    markBoxDirty();
}

const cTooltipLib::tOverride* cTooltipLib::overrideOf(int hotspot) const {
    for (int i = 0; i < overrideCount_; ++i)
        if (overrides_[i].hotspot == hotspot) return &overrides_[i];
    return nullptr;
}

void cTooltipLib::setPosition(int hotspot, int x, int y) {
    for (int i = 0; i < overrideCount_; ++i) {
        if (overrides_[i].hotspot == hotspot) return void(overrides_[i] = tOverride{hotspot, x, y});
    }
    // A full table drops new positions silently; forget(), and so clear(), empties it.
    if (overrideCount_ < kMaxOverrides) overrides_[overrideCount_++] = tOverride{hotspot, x, y};
}

// Each line is drawn alone, so a span between two code 3s becomes a code 1
// before each of its characters. Lines past the fifth and characters past
// 255 of a line are dropped.
void cTooltipLib::splitLines(const char* text) {
    std::memset(tipLines_, 0, sizeof tipLines_);
    int line = 0, length = 0;
    bool second = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == TEXT_TOGGLE_COLOUR) {
            // The toggle survives a line break, so a coloured span runs on into the next line.
            second = !second;
            continue;
        }
        if (c == TEXT_LINE_BREAK) {
            if (++line == kMaxLines) break;
            length = 0;
            continue;
        }
        const int need = second ? 2 : 1;
        // The colour code and its character go in together or not at all: at length 254 a
        // second-colour character is dropped, while a plain one still fits.
        if (length + need > kLineSize - 1) continue;
        if (second) tipLines_[line][length++] = char(TEXT_NEXT_IN_COLOUR2);
        tipLines_[line][length++] = c;
    }
    lineCount_ = std::min(line + 1, kMaxLines);
}

bool cTooltipLib::layout(int hotspot) {
    lineCount_ = boxWidth_ = 0;
    if (!hotspots_ || !fonts_ || hotspot < 0 || hotspot >= hotspots_->count()) return false;
    const char* text = hotspots_->hotspot(hotspot).text;
    if (!text || !*text) return false;
    splitLines(text);
    for (int i = 0; i < lineCount_; ++i) boxWidth_ = std::max(boxWidth_, fonts_->textWidth(font_, tipLines_[i]));
    placeBox(hotspot);
    return lineCount_ > 0;
}

void cTooltipLib::placeBox(int hotspot) {
    const tHotspot& h = hotspots_->hotspot(hotspot);
    int x = h.x, y = h.y;
    if (const tOverride* o = overrideOf(hotspot)) x = o->x, y = o->y;
    boxWidth_ += 6;
    // Centred on the hotspot: x 100, w 40 and text width 74 make boxWidth_ 80 and left 100 + 20 -
    // 40 = 80.
    box_.left = std::max(x + h.w / 2 - boxWidth_ / 2, area_.left);
    if (box_.left + boxWidth_ < area_.right) {
        box_.right = box_.left + boxWidth_;
    } else {
        box_.right = area_.right;
        box_.left = box_.right - boxWidth_;
    }
    const int textHeight = (fonts_->lineHeight(font_) + 2) * lineCount_;
    // Above the hotspot if it fits: two lines of height 10 give textHeight 24, so y 200 puts the
    // box at 168 to 196. With y 20 the top would be -12, and an area starting at 0 sends it below.
    box_.top = y - textHeight - 8;
    if (box_.top < area_.top) box_.top = y + h.h + 4;
    box_.bottom = box_.top + textHeight + 4;
}

void cTooltipLib::draw(uint16_t fillColour, uint16_t frameColour, const uint16_t* palette1, const uint16_t* palette2) {
    if (!graphics_ || !fonts_ || !shown_ || current_ == NO_HOTSPOT || lineCount_ == 0) return;
    tRect r{box_.left, box_.top, box_.right + 1, box_.bottom + 1};
    graphics_->fill(fillColour, &r);
    graphics_->drawFrame(box_.left, box_.top, box_.right - box_.left + 1, box_.bottom - box_.top + 1, frameColour);
    const bool justified = overrideOf(current_) != nullptr;
    for (int j = 0; j < lineCount_; ++j) {
        const int y = box_.top + 3 + j * (fonts_->lineHeight(font_) + 2);
        // Only hotspots with a set position are justified, and their last line keeps its natural
        // spacing.
        if (justified && j < lineCount_ - 1) {
            fonts_->drawJustified(font_, box_.left + 4, box_.right - 4, y, tipLines_[j], palette1, palette2);
        } else {
            fonts_->drawText(font_, box_.left + 4, y, tipLines_[j], palette1, palette2);
        }
    }
}
