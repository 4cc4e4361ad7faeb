// The mission status box: its lines from the triggers, the players and the
// pause, the rectangle they need, and its drawing over the map.
#include "battle/panels/status_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/dirty_cells.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"

// The box turns stored mission state into text lines and keeps the map under it repainted. The
// setters store their value and call layout, which rebuilds the lines, works out the rectangle,
// compares both with the last result and marks the changed screen cells. Later draw paints the
// frame and text only where those cells are dirty, so changed text that has not gone through
// layout does not reach the screen. rows_, lines_ and values_ run in parallel and are valid below
// lineCount_.
cStatusBox* statusBox = nullptr;

namespace {

constexpr int kLineFont = 2, kRowFont = 0;
constexpr int kMinTiles = 3;
constexpr int kTranslucentLevel = 4;
constexpr int32_t kPausedText = 359;
// At 120 ticks a second, 7200 ticks are 60 seconds.
constexpr int32_t kTicksPerMinute = 7200, kTicksPerSecond = 120;
constexpr uint16_t kWhite = 0xFFFF;
// Layout entries of the constants table.
constexpr int kConstFirstTile = 216, kConstTileSize = 217, kConstFirstSwatch = 218;
constexpr int kConstSwatchWidth = 220, kConstMargin = 221, kConstVerticalMargin = 222, kConstGap = 223;

// Pause rules under which pausing is not charged.
bool pauseUncharged(int rule) { return rule == 0 || rule == 4; }

// `dest` must hold kStatusTextChars + 1 bytes. Longer text is cut to 31 characters and still
// terminated, and null becomes the empty string.
void copyBounded(char* dest, const char* text) {
    std::snprintf(dest, kStatusTextChars + 1, "%s", text ? text : "");
}

// The player's name, both names when a second human shares the side.
void sideName(const tPlayerInfo& info, char* out, size_t size) {
    if (info.shared) std::snprintf(out, size, "%.31s & %.31s", info.name, info.secondName);
    else std::snprintf(out, size, "%.31s", info.name);
}

// False also when there is no player table, so callers that must tell the two cases apart check
// `players` first.
bool stillPlaying(int32_t p) { return players && players->hasRow(p) && players->battleStatus(p) == PLSTATUS_PLAYING; }

}  // namespace

void cStatusBox::init() {
    // The metrics and the text measure are set from outside, so they are carried over the reset
    // that clears everything else.
    const tStatusMetrics metrics = metrics_;
    auto* measure = measure_;
    *this = cStatusBox();
    metrics_ = metrics;
    measure_ = measure;
}

void cStatusBox::loadMetrics() {
    if (!constants) return;
    // One constant packs two numbers: 0x00100020 gives a tile width of 32 from the low half and a
    // line height of 16 from the high half.
    const int32_t size = constants->value32(kConstTileSize);
    metrics_.tileWidth = int16_t(uint32_t(size) & 0xFFFF);
    metrics_.lineHeight = int16_t(uint32_t(size) >> 16);
    metrics_.margin = constants->value32(kConstMargin);
    metrics_.verticalMargin = constants->value32(kConstVerticalMargin);
    metrics_.gap = constants->value32(kConstGap);
    metrics_.swatchWidth = constants->value32(kConstSwatchWidth);
    metrics_.firstTile = constants->value32(kConstFirstTile);
    metrics_.firstSwatch = constants->value32(kConstFirstSwatch);
}

int cStatusBox::textWidth(int font, const char* text) const {
    if (measure_) return measure_(font, text);
    // With neither a measure nor fonts the width is 0, and the box falls back to its minimum
    // number of tiles.
    return fontLib ? fontLib->textWidth(font, text) : 0;
}

void cStatusBox::setObjective(const char* text) {
    copyBounded(objective_, text);
    // This flag also lets the counter rows show, so an empty objective text still turns them on.
    objectiveOn_ = true;
    layout();
    // layout marks only what changed; the redrawBox after it repaints the whole box even when the
    // text stayed the same.
    redrawBox();
}

void cStatusBox::setCounter(const char* label, int32_t index, int32_t perPlayer, const bool flagged[8]) {
    // A null `flagged` clears all eight flags, which leaves a per-player counter without rows.
    for (int p = 0; p < 8; ++p) flagged_[p] = flagged && flagged[p];
    copyBounded(label_, label);
    counterIndex_ = index;
    perPlayer_ = perPlayer;
    layout();
    redrawBox();
}

void cStatusBox::setObjectiveTimer(int32_t timer) {
    timer_ = timer;
    layout();
    redrawBox();
}

// The pause flag is left alone, so a pause line stays up after the objective is cleared.
void cStatusBox::clear() {
    objective_[0] = label_[0] = 0;
    objectiveOn_ = false;
    perPlayer_ = counterIndex_ = timer_ = 0;
    layout();
    redrawBox();
}

void cStatusBox::showPaused() {
    pauseOn_ = true;
    layout();
    redrawBox();
}

void cStatusBox::hidePaused() {
    pauseOn_ = false;
    layout();
    redrawBox();
}

void cStatusBox::moveToTop() {
    // The cells are marked at the old place before the move and at the new place after it; without
    // the first call the old image would stay on the map.
    redrawBox();
    y_ = 0;
    redrawBox();
}

void cStatusBox::shift(int dy) {
    redrawBox();
    // The clamp loses the overshoot: from y 10 a shift of -25 gives 0, and a following shift of
    // +25 gives 25, not 10.
    y_ = std::max(0, y_ + dy);
    redrawBox();
}

void cStatusBox::addLine(Kind kind, int32_t player, const char* text) {
    if (lineCount_ >= kStatusLines) return;
    rows_[lineCount_] = {kind, player};
    std::snprintf(lines_[lineCount_], kStatusLineBytes, "%s", text);
    // layout compares the name and value together, so a value left over from an earlier counter
    // row must not survive in this slot.
    values_[lineCount_][0] = 0;
    ++lineCount_;
}

void cStatusBox::composeObjective() {
    char timer[32] = "";
    if (timer_ != 0 && triggers) std::snprintf(timer, sizeof timer, "%s", triggers->formatTimer(timer_));
    char text[kStatusLineBytes];
    if (objective_[0] && timer[0]) std::snprintf(text, sizeof text, "%s (%s)", objective_, timer);
    else if (timer[0]) std::snprintf(text, sizeof text, "(%s)", timer);
    else if (objective_[0]) std::snprintf(text, sizeof text, "%s", objective_);
    else return;
    addLine(Kind::Objective, -1, text);
}

void cStatusBox::counterRow(int32_t player) {
    // With a first index of 20, player 3 reads counter 23 in per-player mode; otherwise everyone
    // reads counter 20.
    const int32_t index = perPlayer_ ? counterIndex_ + player : counterIndex_;
    if (!triggers || !tTriggerState::counterIndex(index)) return;
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    if (!info) return;
    char name[kStatusLineBytes];
    sideName(*info, name, sizeof name);
    addLine(Kind::Counter, player, name);
    // This relies on addLine having stored the row. One objective, eight counters and one pause
    // line make at most 10 of the 18 slots, so it does.
    std::snprintf(values_[lineCount_ - 1], kStatusLineBytes, "%5d %s", triggers->counter[index], label_);
    // The widest name sets the column where the values of all counter rows begin.
    nameWidth_ = std::max(nameWidth_, textWidth(kRowFont, name));
}

void cStatusBox::composeCounters() {
    if (counterIndex_ == 0 || !players) return;
    if (!perPlayer_) {
        counterRow(players->localPlayer());
        return;
    }
    for (int32_t p = 0; p < 8; ++p)
        if (flagged_[p] && stillPlaying(p)) counterRow(p);
}

void cStatusBox::composePause() {
    const int32_t p = batInfo ? batInfo->pausingPlayer : -1;
    const tPlayerInfo* info = players ? players->info(p) : nullptr;
    char name[40] = "";
    if (info) std::snprintf(name, sizeof name, "%.31s", batInfo->pausingController ? info->secondName : info->name);
    const char* paused = strings ? (*strings)[kPausedText] : "";
    char text[kStatusLineBytes];
    if (pauseUncharged(appState.gameSetup.pauseRule)) {
        std::snprintf(text, sizeof text, "%s %s", paused, name);
    } else {
        // With 9000 ticks left the line shows 1:15, as 9000 / 7200 is 1 and the remaining 1800 /
        // 120 is 15.
        const int32_t left = std::max(0, players && info ? players->pauseTicksLeft(p) : 0);
        std::snprintf(text, sizeof text, "%s %s (%01d:%02d)", paused, name, left / kTicksPerMinute,
                      left % kTicksPerMinute / kTicksPerSecond);
    }
    addLine(Kind::Pause, p, text);
}

void cStatusBox::composeLines() {
    lineCount_ = 0;
    // Starting again from zero lets the value column move back when a long name has gone.
    nameWidth_ = 0;
    if (objectiveOn_) {
        composeObjective();
        composeCounters();
    }
    if (pauseOn_) composePause();
}

int cStatusBox::contentWidth() const {
    const tStatusMetrics& m = metrics_;
    int widest = 0;
    for (int n = 0; n < lineCount_; ++n) {
        // The sum mirrors drawLine: margin, swatch, gap, name column, gap, value, margin. Change
        // both together.
        const int w = rows_[n].kind == Kind::Counter
                          ? textWidth(kRowFont, values_[n]) + m.swatchWidth + 2 * (m.gap + m.margin) + nameWidth_
                          : textWidth(kLineFont, lines_[n]) + 2 * m.margin;
        widest = std::max(widest, w);
    }
    return widest;
}

void cStatusBox::layout() {
    if (metrics_.tileWidth == 0) loadMetrics();  // the battle's constants come after set-up
    // Once the local player is out of the battle, the objective and counters are dropped for good,
    // not just hidden. The pause line can still show.
    if (players && !stillPlaying(players->localPlayer()) && (objectiveOn_ || counterIndex_)) {
        objective_[0] = label_[0] = 0;
        objectiveOn_ = false;
        perPlayer_ = counterIndex_ = 0;
        redrawBox();
    }
    composeLines();
    const tStatusMetrics& m = metrics_;
    const int tile = std::max(1, m.tileWidth);
    // Rounds up to whole tiles: a content width of 100 with tiles of 32 gives (100 + 31) / 32 = 4
    // tiles.
    const int tiles = std::max(kMinTiles, (contentWidth() + tile - 1) / tile);
    const int width = lineCount_ ? tiles * tile + 2 * m.margin : 0;
    const int height = lineCount_ ? lineCount_ * m.lineHeight + 2 * m.verticalMargin : 0;
    char texts[kStatusLines][2 * kStatusLineBytes];
    // The tab joins both parts for one comparison. Two texts of at most 127 characters, the tab
    // and the terminator just fit the buffer.
    for (int n = 0; n < lineCount_; ++n) std::snprintf(texts[n], sizeof texts[n], "%s\t%s", lines_[n], values_[n]);
    // A new size marks the old rectangle first and the new one afterwards, because redrawBox works
    // from the stored size.
    if (width != width_ || height != height_ || lineCount_ != shownCount_) {
        redrawBox();
        width_ = width;
        height_ = height;
        shownCount_ = lineCount_;
        std::memcpy(shown_, texts, sizeof texts[0] * size_t(lineCount_));
        redrawBox();
        return;
    }
    // At the same size only the strips whose text differs are marked, so one counter going up
    // repaints one row.
    for (int n = 0; n < lineCount_; ++n) {
        if (std::strcmp(shown_[n], texts[n]) == 0) continue;
        std::memcpy(shown_[n], texts[n], sizeof texts[n]);
        redrawStrip(n);
    }
}

void cStatusBox::redrawBox() const {
    if (dirtyCells && videoControl && width_ > 0) dirtyCells->redrawScreenRect(videoControl->viewX + x_, y_, width_, height_);
}

void cStatusBox::redrawStrip(int n) const {
    if (!dirtyCells || !videoControl) return;
    dirtyCells->redrawScreenRect(videoControl->viewX + x_, y_ + metrics_.verticalMargin + n * metrics_.lineHeight,
                                 width_, metrics_.lineHeight);
}

// The line is centred on the box, which stands at the box's offset in the viewport.
int cStatusBox::centreX(int textWidth) const { return videoControl->viewX + x_ + width_ / 2 - textWidth / 2; }

void cStatusBox::drawFrameRow(int row, int tile) const {
    const tStatusMetrics& m = metrics_;
    // Row 0 is the top edge, rows 1 to lineCount_ lie behind the text lines, and the row after
    // them is the bottom edge. `tile` is 0, 3 or 6 and picks that row's left, middle and right
    // pieces.
    const int top = row == 0 ? y_ : y_ + m.verticalMargin + (row - 1) * m.lineHeight;
    const int rowHeight = row == 0 || row > lineCount_ ? m.verticalMargin : m.lineHeight;
    // The tiles are translucent, so painting them again over cells that were not recomposed would
    // blend them twice.
    if (!dirtyCells->rectDirty(videoControl->viewX + x_, top, width_, rowHeight)) return;
    const int columns = std::max(2, width_ / std::max(1, m.tileWidth));
    for (int c = 0; c < columns; ++c) {
        const int piece = c == 0 ? 0 : c == columns - 1 ? 2 : 1;
        graphicsLib->drawSpriteTranslucentClipped(m.firstTile + tile + piece, videoControl->viewX + x_ + c * m.tileWidth,
                                                  top, nullptr, kTranslucentLevel);
    }
}

void cStatusBox::drawLine(int n) const {
    const tStatusMetrics& m = metrics_;
    const int top = y_ + m.verticalMargin + n * m.lineHeight;
    if (!dirtyCells->rectDirty(videoControl->viewX + x_, top, width_, m.lineHeight)) return;
    if (rows_[n].kind != Kind::Counter) {
        fontLib->drawTextInColour(kLineFont, centreX(textWidth(kLineFont, lines_[n])), top, lines_[n], kWhite, kWhite);
        return;
    }
    const tPlayerInfo* info = players ? players->info(rows_[n].player) : nullptr;
    const int left = videoControl->viewX + x_ + m.margin;
    // Swatches lie eight to a side: colour 3 of side 1 is the first swatch plus 11.
    if (info)
        graphicsLib->drawSpriteTranslucentClipped(m.firstSwatch + info->colour + 8 * info->side, left, top, nullptr,
                                                  kTranslucentLevel);
    const int nameX = left + m.swatchWidth + m.gap;
    fontLib->drawTextInColour(kRowFont, nameX, top, lines_[n], kWhite, kWhite);
    fontLib->drawTextInColour(kRowFont, nameX + nameWidth_ + m.gap, top, values_[n], kWhite, kWhite);
}

void cStatusBox::draw() {
    // The helpers below use these globals without checking them, so this test has to stay in front
    // of them.
    if (lineCount_ == 0 || !graphicsLib || !fontLib || !dirtyCells || !videoControl) return;
    drawFrameRow(0, 0);
    for (int n = 0; n < lineCount_; ++n) {
        // The frame row goes first, since the text lies on top of it.
        drawFrameRow(n + 1, 3);
        drawLine(n);
    }
    drawFrameRow(lineCount_ + 1, 6);
}
