// The results table of the finished battle.
#include "frontend/results_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/sound_manager.h"
#include "frontend/menu.h"
#include "frontend/widget_support.h"
#include "world/player_table.h"

int32_t barLength(float current, float of) {
    if (of <= 0) return 0;
    // The quotient is cut to whole steps and held to the full bar: half of `of` gives half of
    // kBarSteps, and a value above `of` gives kBarSteps.
    return std::clamp(int32_t(current * kBarSteps / of), 0, kBarSteps);
}

namespace {

int32_t nonNegative(int32_t v) { return v < 0 ? 0 : v; }

void fillRow(const cPlayerTable& table, int32_t p, tResultRow& row) {
    const tPlayerInfo* info = table.info(p);
    const tPlayerState* state = table.state(p);
    row = tResultRow{};
    const int32_t shared = info->shared;
    // The 33rd byte stays 0, so a stored name that fills all 32 bytes still ends.
    char first[33] = {}, second[33] = {};
    std::memcpy(first, info->name, 32);
    std::memcpy(second, info->secondName, 32);
    if (shared) std::snprintf(row.name, sizeof row.name, "%s & %s", first, second);
    else std::snprintf(row.name, sizeof row.name, "%s", first);
    row.player = p;
    row.side = info->side;
    row.colour = table.colour(p);
    // Types 52 and 53 are summed into one column, while 54 keeps columns of its own.
    row.made = table.statistic(STAT_MAKE, 52, p) + table.statistic(STAT_MAKE, 53, p);
    row.lost = table.statistic(STAT_DEATH, 52, p) + table.statistic(STAT_DEATH, 53, p);
    row.killed = table.statistic(STAT_KILL, 52, p) + table.statistic(STAT_KILL, 53, p);
    row.made54 = table.statistic(STAT_MAKE, 54, p);
    row.lost54 = table.statistic(STAT_DEATH, 54, p);
    row.killed54 = table.statistic(STAT_KILL, 54, p);
    row.score = nonNegative(info->score);
    for (int k = 0; k < kResultBars; ++k) {
        const int32_t target = nonNegative(state->creditStats[k]);
        row.bars[k].target = float(target);
        // Whole-number division: a target below kBarSteps gives an increment of 0, which growBars
        // raises to 1.
        row.bars[k].increment = float(target / kBarSteps);
    }
}

// c16(377) is both the row spacing and the height used when a row is marked dirty, so rows meet
// without a gap.
int rowY(int32_t r) { return c16(375) + r * c16(377); }

// The rows of the last battle, kept past the release of its player table.
struct tKeptRows {
    tResultRow rows[kResultRows];
    int32_t count = 0, local = 0;
} kept;

}  // namespace

void keepResultRows() {
    kept = tKeptRows{};
    for (int32_t p = 0; players && p < players->count() && kept.count < kResultRows; ++p) {
        const tPlayerInfo* info = players->info(p);
        // Skipped players leave no gap, so a row's index can differ from the player's; row.player
        // keeps the player's number.
        if (info->kind == PLKIND_NONE || info->hidden) continue;
        // Must come before the count goes up: it notes the index of the row about to be filled.
        // With player 0 hidden and player 1 local, the local row is 0.
        if (isLocalPlayer(p)) kept.local = kept.count;
        fillRow(*players, p, kept.rows[kept.count++]);
    }
}

void cResultsTable::fill() {
    // Comes first because it stops a sound still playing; the handle is cleared further down and
    // could not be stopped afterwards.
    reset();
    tGroupBoxInit f;
    f.x = c16(350), f.y = c16(351), f.w = c16(352), f.h = c16(353);
    frame.init(f);
    // Outside a battle the name holds start-up's empty table: the rows the
    // battle kept at its close stand.
    if (players && players->count() > 0) keepResultRows();
    rowCount = kept.count, localRow = kept.local;
    for (int32_t r = 0; r < rowCount; ++r) rows[r] = kept.rows[r];
    phase = barPhase = tickA = tickB = sound = 0;
    currentRow = localRow;
}

void cResultsTable::revealRows(int32_t now) {
    // At most one row appears per call. Adding 32 instead of taking `now` keeps the rhythm, so a
    // late call is made up for by the following ones.
    if (revealCount < rowCount && now - tickA > 32) {
        tickA += 32;
        rows[revealCount++].revealed = 1;
    }
    if (now - tickB > 4) {
        tickB += 4;
        for (int32_t r = 0; r < rowCount; ++r) {
            if (!rows[r].revealed || rows[r].fade >= 192) continue;
            // A fade that starts at 0 reaches 192 in 24 steps of 8; the test above then leaves the
            // row alone, so it is no longer marked dirty.
            rows[r].fade = uint8_t(std::min(192, rows[r].fade + 8));
            markArea(c16(374), rowY(r), c16(376), c16(377));
        }
    }
    // The last row is revealed last and all fade at one rate, so its fade stands for the whole
    // table. The empty table is tested first, as rows[-1] would be read otherwise.
    if (rowCount == 0 || (revealCount == rowCount && rows[rowCount - 1].fade >= 192)) {
        for (int32_t r = 0; r < rowCount; ++r)
            if (tHotspot* h = hot(kFirstResultHotspot + r)) h->disabled = 0, h->state = 0, h->hidden = 0, markHot(kFirstResultHotspot + r);
        tickA = now;
        currentRow = localRow;
        barPhase = 1;
        phase = 3;
    }
}

// The bars grow against bar 5 (the total spent) and bar 6 (the income); a
// total below 50 still finishes, since the last step snaps every bar to its
// target, and a zero total draws an empty bar instead of dividing by it.
void cResultsTable::growBars() {
    tResultRow& row = rows[currentRow];
    for (int k = 0; k < kResultBars; ++k) {
        tResultBar& b = row.bars[k];
        // Each step adds at least 1 and stops at the target, so a bar with a target of 0 stays at
        // 0.
        b.current = std::min(b.current + std::max(b.increment, 1.0f), b.target);
        // Bar 6 is measured against its own target and the rest against bar 5, so bars 0 to 4 show
        // their share of that total.
        b.shown = barLength(b.current, row.bars[k == 6 ? 6 : 5].target);
    }
    markArea(c16(354), c16(355), c16(356), c16(357));
    frame.markDirty();
    // Bars 5 and 6 alone decide the end; any other bar still short of its target jumps to it here.
    if (row.bars[5].current >= row.bars[5].target && row.bars[6].current >= row.bars[6].target) {
        for (int k = 0; k < kResultBars; ++k) {
            row.bars[k].current = row.bars[k].target;
            row.bars[k].shown = barLength(row.bars[k].current, row.bars[k == 6 ? 6 : 5].target);
        }
        tickA = menuNow();
        barPhase = 3;
    }
}

int32_t cResultsTable::step() {
    const int32_t now = menuNow();
    // Phase 0 starts the clock, 1 waits, 2 reveals the rows and 3 runs the bars. Within 3,
    // barPhase 1 restarts them, 2 grows them and 3 ends the sound.
    switch (phase) {
        case 0: tickA = now, phase = 1; break;
        case 1:
            if (now - tickA > 32) tickA = tickB = now, revealCount = 0, phase = 2;
            break;
        case 2: revealRows(now); break;
        default:
            if (barPhase == 1) {
                for (tResultBar& b : rows[currentRow].bars) b.current = 0, b.shown = 0;
                // If another row is chosen while the bars still grow, the sound already playing
                // carries on instead of starting a second time.
                if (sound == 0 && soundManager) sound = soundManager->playSound(c32(230), 100);
                markArea(c16(354), c16(355), c16(356), c16(357));
                frame.markDirty();
                barPhase = 2;
                tickA = now;
            } else if (barPhase == 2) {
                // Waits for 4 ticks but advances the clock by 3, so one tick carries over: from
                // 100, the step at 104 sets 103 and the next is due at 107.
                if (now - tickA >= 4) tickA += 3, growBars();
            } else if (sound != 0) {
                if (soundManager) soundManager->stopSound(sound);
                sound = 0;
            }
    }
    return phase;
}

void cResultsTable::chooseRow(int32_t row) {
    // Choosing the row already shown does not replay its bars.
    if (row == currentRow || row < 0 || row >= rowCount) return;
    // Both rows are marked: the old one must lose the marker that drawBars puts on the current
    // row, and the new one must gain it.
    markArea(c16(374), rowY(currentRow), c16(376), c16(377));
    markArea(c16(374), rowY(row), c16(376), c16(377));
    barPhase = 1;
    currentRow = row;
    tickA = menuNow();
}

void cResultsTable::drawRow(int32_t r) {
    const tResultRow& row = rows[r];
    const int y = rowY(r);
    if (!fontLib || !areaDirty(c16(374), y, c16(376), c16(377))) return;
    drawTranslucent(c32(201) + row.colour, c16(374), y, 6);
    drawTranslucent(c32(201) + row.colour, c16(374) + 252, y, 6);
    // Packs the fade into 5-6-5 bits as an equal grey: 192 gives 0xC000, 0x0600 and 0x0018,
    // together 0xC618.
    const uint16_t grey = uint16_t((row.fade & 0xF8) << 8 | (row.fade & 0xFC) << 3 | row.fade >> 3);
    fontLib->drawTextInColour(0, c16(374) + 2, y + 2, row.name, grey, grey);
    const int32_t values[7] = {row.made, row.lost, row.killed, row.made54, row.lost54, row.killed54, row.score};
    for (int k = 0; k < 7; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", values[k]);
        // Each value is centred on the x of its header: k 0 uses constant 384, which is header 2
        // in draw, and k 6 uses 396, header 8.
        fontLib->drawTextInColour(0, c16(384 + 2 * k) - fontLib->textWidth(0, text) / 2, y + 2, text, grey, grey);
    }
}

void cResultsTable::drawBars() {
    const tResultRow& row = rows[currentRow];
    drawOwn(c32(204), c16(374), rowY(currentRow));
    drawOwn(c32(204) + 1, c16(374) + 252, rowY(currentRow));
    for (int k = 0; k < kResultBars; ++k) {
        const int x = c16(358 + 2 * k), y = c16(359 + 2 * k);
        if (!areaDirty(x, y, 140, 16)) continue;
        const int32_t shown = row.bars[k].shown;
        int at = x;
        // A step is 2 pixels wide, and 25 steps are drawn as one 50-pixel piece. A length of 30
        // takes one long piece and five short ones, 60 pixels in all.
        for (int i = 0; i < shown / 25; ++i, at += 50) drawTranslucent(c32(199) + row.colour, at, y, 6);
        for (int i = 0; i < shown % 25; ++i, at += 2) drawTranslucent(c32(200) + row.colour, at, y, 6);
        char text[16];
        // The number counts up with the bar, since it prints the current value and not the target.
        std::snprintf(text, sizeof text, "%d", int32_t(row.bars[k].current));
        if (fontLib)
            fontLib->drawTextInColour(0, x + c16(372) / 2 - fontLib->textWidth(0, text) / 2, y + 2, text, 0xE71C, 0xE71C);
    }
}

void cResultsTable::draw() {
    if (!fontLib) return;
    const char* title = menuText(101 + (appState.battleResult[0] ? 1 : 0));
    const int tw = fontLib->textWidth(3, title), th = fontLib->lineHeight(3);
    if (areaDirty(c16(410) - tw / 2, c16(411) - th / 2, tw, th))
        fontLib->drawTextInColour(3, c16(410) - tw / 2, c16(411) - th / 2, title, 0xE71C, 0xE71C);
    frame.draw();
    // This covers the area that step and growBars mark, and it is drawn before the bars so that
    // they land on top of it.
    if (areaDirty(c16(354), c16(355), c16(356), c16(357))) drawOwn(c32(203), c16(354), c16(355));
    for (int k = 0; k < kResultBars; ++k) {
        const char* label = menuText(83 + k);
        const int x = c16(358 + 2 * k) - 6 - fontLib->textWidth(1, label), y = c16(359 + 2 * k) + 1;
        if (areaDirty(x, y, fontLib->textWidth(1, label), fontLib->lineHeight(1)))
            fontLib->drawTextInColour(1, x, y, label, 0x071C, 0x071C);
    }
    static const int headers[9] = {91, 92, 94, 95, 96, 97, 98, 99, 100};
    for (int i = 0; i < 9; ++i) {
        const char* h = menuText(headers[i]);
        const int x = c16(380 + 2 * i) - fontLib->textWidth(0, h) / 2, y = c16(381 + 2 * i);
        if (areaDirty(x, y, fontLib->textWidth(0, h), fontLib->lineHeight(0)))
            fontLib->drawTextInColour(0, x, y, h, 0x071C, 0x071C);
    }
    // One fixed rectangle covers label and time: it starts 200 pixels left of the anchor, which
    // leaves 100 to its right.
    if (phase >= 1 && areaDirty(c16(378) - 200, c16(379), 300, fontLib->lineHeight(1))) {
        const char* label = menuText(90);
        fontLib->drawTextInColour(1, c16(378) - fontLib->textWidth(1, label), c16(379), label, 0x071C, 0x071C);
        fontLib->drawTextInColour(1, c16(378) + 4, c16(379), appState.battleTimeText, 0xE71C, 0xE71C);
    }
    for (int32_t r = 0; phase >= 2 && r < rowCount; ++r)
        if (rows[r].revealed) drawRow(r);
    // Last, because the marker of the current row goes over what drawRow has just drawn there.
    if (phase >= 3 || barPhase > 0) drawBars();
}

void cResultsTable::reset() {
    if (sound && soundManager) soundManager->stopSound(sound);
    sound = 0;
    // Switches off the hotspots of all possible rows, not just rowCount of them; revealRows turns
    // on those in use once the fade is done.
    for (int n = kFirstResultHotspot; n < kFirstResultHotspot + kResultRows; ++n) switchOffHotspot(n);
    phase = barPhase = rowCount = currentRow = tickA = tickB = revealCount = 0;
}
