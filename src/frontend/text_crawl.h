// cTextCrawl: a mission's opening or closing text rising over the whole
// screen width at a pace fixed by time, with a voice clip after a delay.
#pragma once
#include <cstdint>

#include "frontend/scroll_text.h"
#include "frontend/string_list.h"

using tCrawlPace = tScrollPace;

class cTextCrawl {
public:
    ~cTextCrawl() { release(); }
    int init(const tTextArea& area, const char* text, const char* voice, int32_t tag, int32_t font);
    void start();
    // 1 while running, 0 once the last line has left the area (or without text).
    int step();
    void draw();
    void release();

    cStringList lines;
    tTextArea area;
    tCrawlPace pace;
    char voice[64] = {};
    int32_t tag = -1, startTick = 0, startY = 0, currentY = 0, lineHeight = 0, font = 0, voiceStarted = 0;

private:
    int32_t lastLineY();
    bool inView(int32_t y) const { return y >= area.y && y < area.y + area.h + lineHeight; }
    void markLine(const char* text, int32_t y) const;
};

extern cTextCrawl* textCrawl;
