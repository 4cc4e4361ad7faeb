// cScrollText: the mission briefing wrapped into an area of the screen and
// scrolled upward inside it, with the mission's voice clip after a delay and,
// when skipped in a multiplayer game, a blinking notice instead.
#pragma once
#include <cstdint>
#include <vector>

#include "frontend/string_list.h"

struct tTextArea {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// Lines of the briefing and crawl texts, wrapped by the menu's wrap rule with
// the highlight code on, into an append-ordered list. The area's width less
// the font's margin (its record's byte 4, the line height) is the room.
void wrapIntoList(const char* text, int font, int areaWidth, cStringList& lines);

// The states the screen reads.
enum : int32_t { SCROLL_IDLE = 0, SCROLL_RUNNING = 1, SCROLL_FINISHED = 2, SCROLL_BLINKING = 3 };

// Pace of the scroll in menu ticks, taken from the menu constants at init.
struct tScrollPace {
    int32_t pixelsPerStep = 1, ticksPerStep = 1, voiceDelay = 0;
};

class cScrollText {
public:
    ~cScrollText() { release(); }
    int init(const tTextArea& area, uint16_t colour, int32_t font);
    void start();
    void skip();
    void step();
    void draw();
    // Silences the voice clip; the text goes on as it was.
    void stopVoiceClip();
    void release();

    cStringList lines;
    tTextArea area;
    tScrollPace pace;
    uint16_t colour = 0;
    int32_t font = 0, centreX = 0, lineHeight = 0;
    int32_t lastStepTick = 0, startTick = 0, voiceStarted = 0, state = SCROLL_IDLE, blinkPhase = 0;

private:
    void markArea() const;
    void drawCentred(const char* text, uint16_t textColour) const;
    void keepStrip(std::vector<uint16_t>& strip, int32_t top, bool restore) const;
    int32_t lastLineY();
    std::vector<uint16_t> above_, below_;
};

extern cScrollText* briefingText;
