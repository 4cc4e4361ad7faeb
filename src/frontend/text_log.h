// cTextLog: a scrolling log of coloured lines (chat and status) with arrows,
// paging and a draggable knob on a track.
#pragma once
#include <cstdint>

#include "frontend/string_list.h"

struct tHotspotEvent;
struct tInputState;

struct tTextLogInit {
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t font = 0;
    int32_t track = 0xFFFF, downArrow = 0xFFFF, upArrow = 0xFFFF;  // no hotspot
    int32_t knobW = 12, knobH = 16, knobSprite = -1;
    int32_t entrySize = 128, capacity = 64;
};

class cTextLog {
public:
    ~cTextLog() { release(); }
    int init(const tTextLogInit& r);
    void clear();
    // Wraps the text into lines narrower than the area; a full log drops its
    // oldest line. The view follows the end.
    int addText(const char* text, uint16_t colour);
    void handleInput(const tInputState& input, const tHotspotEvent& event);
    void draw();
    void release();

    cStringList list;
    int32_t firstLine = 0, visibleLines = 0, lineHeight = 0, scrollSteps = 0, dragging = 0;
    int32_t knobX = 0, knobY = 0;
    int32_t trackX = 0, trackY = 0, trackW = 0, trackH = 0;
    tTextLogInit r;

private:
    void appendLine(const char* line, uint16_t colour);
    void placeKnob();
    void setScrollState(uint8_t state);
    void markDirty();
    void scrollTo(int32_t line);
};
