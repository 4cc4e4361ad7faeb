// cResultsTable: the body of the results screen; one row per player of the
// finished battle, revealed one after another, and seven money bars that
// grow for the chosen row.
#pragma once
#include <cstdint>

#include "frontend/text_widgets.h"

constexpr int kResultRows = 8, kResultBars = 7, kBarSteps = 50;
constexpr int kFirstResultHotspot = 166;

struct tResultBar {
    float target = 0, increment = 0, current = 0;
    int32_t shown = 0;  // 0..50
};

struct tResultRow {
    tResultBar bars[kResultBars];
    char name[128] = {};
    uint8_t fade = 48;
    int32_t player = 0, side = 0, colour = 0;
    int32_t made = 0, lost = 0, killed = 0, made54 = 0, lost54 = 0, killed54 = 0;
    int32_t score = 0;
    int32_t revealed = 0;
};

class cResultsTable {
public:
    ~cResultsTable() { reset(); }
    void fill();
    int32_t step();
    void chooseRow(int32_t row);
    void draw();
    void reset();

    cGroupBox frame;
    tResultRow rows[kResultRows];
    int32_t sound = 0, phase = 0, barPhase = 0;
    int32_t rowCount = 0, currentRow = 0, localRow = 0;
    int32_t tickA = 0, tickB = 0, revealCount = 0;

private:
    void growBars();
    void revealRows(int32_t now);
    void drawRow(int32_t r);
    void drawBars();
};

// Copies the rows of the battle's player table (the global `players`), which
// the battle frees when it closes; fill() shows the rows kept last when no
// player table is open.
void keepResultRows();

// A bar's length of 0..50 for `current` against the total `of`: 0 for a
// total of 0 or less.
int32_t barLength(float current, float of);
