// The connection panel: when it shows, the rectangle its rows need, the texts
// of its cells and its drawing over the map.
#include "battle/panels/connection_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/const_table.h"
#include "battle/screen/dirty_cells.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "world/player_table.h"

cConnectionPanel* connectionPanel = nullptr;

namespace {

constexpr int kConnFont = 0;
constexpr int kConnTranslucentLevel = 4;
// Out of each 60 ticks the icon is drawn during the first 30.
constexpr int32_t kConnBlinkPeriod = 60, kConnBlinkOn = 30;
constexpr int32_t kConnMaxShownLatency = 9999, kConnMaxShownLoss = 99;
constexpr uint16_t kConnWhite = 0xFFFF;
// One byte more than the name field, so a name that fills all 32 bytes still gets its terminator.
constexpr size_t kConnNameBytes = sizeof(tLatencyRow::name) + 1;
constexpr int kConnConstSidePanel = 40;
// These are positions in the constants table, not the layout values themselves; loadMetrics turns
// them into tConnectionMetrics.
constexpr int kConnConstInitialY = 230, kConnConstFirstTile = 216, kConnConstTileSize = 217, kConnConstFirstSwatch = 218;
constexpr int kConnConstFirstIcon = 219, kConnConstGap = 220, kConnConstMargin = 221, kConnConstInnerMargin = 222, kConnConstColumnGap = 223;

// Two signed 16-bit numbers share one constant: 0x00100020 gives 32 as the low half and 16 as the
// high half. The cast keeps the sign, so a half of 0xFFFF reads as -1.
int connLowHalf(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int connHighHalf(int32_t v) { return int16_t(uint32_t(v) >> 16); }

// A row's name comes from a 32-byte field that a peer's set-up filled: it is
// not always terminated.
void connRowName(const tLatencyRow& row, char (&out)[kConnNameBytes]) {
    const size_t n = strnlen(row.name, sizeof row.name);
    std::memcpy(out, row.name, n);
    out[n] = 0;
}

bool connAnyLag(const tLatencyRow* rows, int count) {
    // Quality 2 is enough to bring the panel up, while the question marks and the blinking icon
    // are kept for quality 3.
    for (int n = 0; n < count; ++n)
        if (rows[n].quality >= 2) return true;
    return false;
}

// Opaque sprites draw through the palette they came with.
const uint16_t* connPaletteOf(int n) {
    return graphicsLib && n >= 0 && n < graphicsLib->spriteCount() ? graphicsLib->sprite(n).palette : nullptr;
}

int connDefaultRows(tLatencyRow* rows) { return multi ? multi->latencyTable(rows) : 0; }

// The map's open part ends where a side panel laid over the view's right
// columns begins (constants 40 and 41: its place and size); a panel beside
// the view leaves the view's own edge.
int connMapViewRight() {
    if (!videoControl) return 0;
    const int left = videoControl->viewX, right = left + videoControl->viewWidth;
    // The size constant is the later of the two, so its presence is tested before either is read.
    if (!hasConstant(kConnConstSidePanel + 1)) return right;
    const int panelX = connLowHalf(constant32(kConnConstSidePanel));
    const int panelW = connLowHalf(constant32(kConnConstSidePanel + 1));
    // With a view from 0 to 640, a side panel at 480 moves the edge to 480, while one at 640 lies
    // beside the view and leaves 640. A panel without width is ignored.
    return panelW > 0 && panelX > left && panelX < right ? panelX : right;
}

}  // namespace

void cConnectionPanel::reset() {
    // The old rectangle has to be marked before it is cleared, or the panel's image would stay on
    // the map. With width 0 the redraw functions then do nothing until update() has measured
    // again.
    redrawArea();
    x_ = width_ = height_ = 0;
    if (constants) loadMetrics();
    y_ = metrics_.initialY;
}

void cConnectionPanel::loadMetrics() {
    if (!constants) return;
    tConnectionMetrics& m = metrics_;
    m.initialY = constants->value32(kConnConstInitialY);
    m.firstTile = constants->value32(kConnConstFirstTile);
    // The tile constant packs the width in its low half and the row height in its high half.
    m.tileWidth = connLowHalf(constants->value32(kConnConstTileSize));
    m.rowHeight = connHighHalf(constants->value32(kConnConstTileSize));
    m.firstSwatch = constants->value32(kConnConstFirstSwatch);
    m.firstIcon = constants->value32(kConnConstFirstIcon);
    m.gap = connLowHalf(constants->value32(kConnConstGap));
    m.margin = constants->value32(kConnConstMargin);
    m.innerMargin = constants->value32(kConnConstInnerMargin);
    m.columnGap = constants->value32(kConnConstColumnGap);
}

int cConnectionPanel::measure(const char* text) const {
    // A measuring function that was set replaces the font library; with neither of them texts
    // count as 0 wide.
    if (measure_) return measure_(kConnFont, text);
    return fontLib ? fontLib->textWidth(kConnFont, text) : 0;
}

void cConnectionPanel::redrawArea() const {
    // Nothing is marked while the panel is hidden. Code that shows the panel must therefore set
    // its flag before calling this, and code that hides it must call this first; pin() and unpin()
    // show both orders.
    if (shown() && dirtyCells && width_ > 0) dirtyCells->redrawScreenRect(x_, y_, width_, height_);
}

void cConnectionPanel::redrawRow(int n) const {
    if (shown() && dirtyCells && width_ > 0)
        dirtyCells->redrawScreenRect(x_, y_ + metrics_.innerMargin + n * metrics_.rowHeight, width_, metrics_.rowHeight);
}

void cConnectionPanel::pin() {
    pinned_ = true;
    redrawArea();
}

void cConnectionPanel::unpin() {
    redrawArea();
    pinned_ = false;
}

void cConnectionPanel::shift(int dy) {
    // Marked before and after the move, so both the place it leaves and the place it reaches are
    // drawn again.
    redrawArea();
    y_ += dy;
    redrawArea();
}

void cConnectionPanel::lagEvent(int32_t now) {
    shownByLag_ = true;
    // The hide time is only ever pushed later here: an event at tick 1000 sets 1240 unless a later
    // time already stands.
    hideAfter_ = std::max(hideAfter_, now + kLagHoldTicks);
    redrawArea();
}

// The width is whole frame tiles, the content centred inside.
void cConnectionPanel::fitWidth() {
    const tConnectionMetrics& m = metrics_;
    // The columns are as wide as the largest values cellText can print, so the panel does not
    // change its width as the figures change.
    msWidth_ = measure("9999ms");
    lossWidth_ = measure("99%");
    const int content = nameWidth_ + msWidth_ + lossWidth_ + 2 * m.margin + 3 * m.gap + 5 * m.columnGap;
    const int tile = std::max(1, m.tileWidth);
    // Rounded up to whole tiles: a content of 205 with tiles of 16 gives 208. The tile width is
    // held at 1 or more because it is still 0 until the metrics are loaded.
    width_ = (content + tile - 1) / tile * tile;
    // This is the margin plus half the spare width: with margin 4 and 3 spare pixels the names
    // start at (8 + 3) / 2 = 5.
    nameX_ = (2 * m.margin + width_ - content) / 2;
}

void cConnectionPanel::update(int32_t now) {
    // The battle's constants may come after the panel was reset.
    if (metrics_.tileWidth == 0 && constants) {
        loadMetrics();
        y_ = metrics_.initialY;
    }
    // Zeroed because the change test below compares raw bytes, including any that the row source
    // leaves unset.
    tLatencyRow rows[kProtocolMaxPlayers] = {};
    const int count = std::min((rowSource_ ? rowSource_ : connDefaultRows)(rows), kConnectionRows);
    if (count <= 0) return;
    nameWidth_ = 0;
    for (int n = 0; n < count; ++n) {
        char name[kConnNameBytes];
        connRowName(rows[n], name);
        nameWidth_ = std::max(nameWidth_, measure(name));
    }
    const bool lag = connAnyLag(rows, count);
    // The panel stays two seconds after the last frame of lag: every lagging
    // frame sets the time again, so a long lag's panel does not vanish the
    // moment the lag ends.
    if (lag) hideAfter_ = now + kLagHoldTicks;
    if (shownByLag_ && !lag && now > hideAfter_) {
        // Marked while the panel still counts as shown; after the flag is cleared the call would
        // do nothing. The branch that shows the panel sets the flag first for the same reason. A
        // pinned panel stays visible in both cases.
        redrawArea();
        shownByLag_ = false;
    } else if (!shownByLag_ && lag) {
        shownByLag_ = true;
        redrawArea();
    }
    fitWidth();
    // The lagging rows' icons blink.
    for (int n = 0; n < count && shown(); ++n)
        if (rows[n].quality == 3) redrawRow(n);
    // A different number of rows already settles the matter; otherwise the bytes decide. The
    // comparison must run before the new rows are copied over the old ones.
    const bool changed = count != rowCount_ || std::memcmp(rows, rows_, sizeof rows_[0] * size_t(count)) != 0;
    if (changed) redrawArea();
    std::memcpy(rows_, rows, sizeof rows_[0] * size_t(count));
    rowCount_ = count;
    // The panel hangs on the right edge, so its left side depends on the width that fitWidth has
    // just set.
    x_ = connMapViewRight() - width_;
    // Three rows of 16 with an inner margin of 4 make 3 * 16 + 2 * 4 = 56.
    height_ = rowCount_ * metrics_.rowHeight + 2 * metrics_.innerMargin;
    if (changed) redrawArea();
}

void cConnectionPanel::cellText(const tLatencyRow& row, int column, char* out, size_t size) {
    if (!out || size == 0) return;
    const bool lagging = row.quality == 3;
    if (column == 0) {
        char name[kConnNameBytes];
        connRowName(row, name);
        std::snprintf(out, size, "%s", name);
    } else if (column == 1) {
        // A lagging row has no usable figure and shows question marks. Otherwise the latency is
        // held between 0 and 9999, so 12000 prints as 9999ms and fits the measured column.
        if (lagging) std::snprintf(out, size, "?????");
        else std::snprintf(out, size, "%dms", std::clamp<int32_t>(row.latencyMs, 0, kConnMaxShownLatency));
    } else if (column == 2) {
        if (lagging) std::snprintf(out, size, "???");
        else std::snprintf(out, size, "%d%%", std::min<int>(row.loss, kConnMaxShownLoss));
    } else {
        out[0] = 0;
    }
}

void cConnectionPanel::drawBand(int top, int height, int firstPiece) const {
    if (height <= 0 || !dirtyCells->rectDirty(x_, top, width_, height)) return;
    const int tiles = width_ / std::max(1, metrics_.tileWidth);
    for (int t = 0; t < tiles; ++t) {
        // The frame is a grid of nine sprites: draw() picks the row with firstPiece 0, 3 or 6, and
        // this picks left, middle or right. The first tile is tested first, so a panel one tile
        // wide gets the left piece.
        const int piece = t == 0 ? 0 : t == tiles - 1 ? 2 : 1;
        graphicsLib->drawSpriteTranslucentClipped(metrics_.firstTile + firstPiece + piece, x_ + t * metrics_.tileWidth,
                                                  top, nullptr, kConnTranslucentLevel);
    }
}

void cConnectionPanel::drawRow(int n, int32_t now) const {
    const tConnectionMetrics& m = metrics_;
    const tLatencyRow& row = rows_[n];
    const int top = y_ + m.innerMargin + n * m.rowHeight;
    // The libraries are used unchecked here and in drawBand because draw() has already tested
    // them.
    if (!dirtyCells->rectDirty(x_, top, width_, m.rowHeight)) return;
    char text[48];
    int x = x_ + nameX_;
    const tPlayerInfo* info = players ? players->info(row.player) : nullptr;
    if (info)
        graphicsLib->drawSpriteTranslucentClipped(m.firstSwatch + info->side * 8 + info->colour, x, top, nullptr,
                                                  kConnTranslucentLevel);
    x += m.gap + m.columnGap;
    cellText(row, 0, text, sizeof text);
    fontLib->drawTextInColour(kConnFont, x, top, text, kConnWhite, kConnWhite);
    // From here x is the right edge of a column: latency and loss are drawn at x minus their own
    // width and so line up on the right.
    x += m.columnGap + nameWidth_ + msWidth_;
    cellText(row, 1, text, sizeof text);
    fontLib->drawTextInColour(kConnFont, x - measure(text), top, text, kConnWhite, kConnWhite);
    x += m.columnGap + lossWidth_;
    cellText(row, 2, text, sizeof text);
    fontLib->drawTextInColour(kConnFont, x - measure(text), top, text, kConnWhite, kConnWhite);
    x += m.columnGap;
    const int icon = row.quality < 3 ? m.firstIcon + row.quality : m.firstIcon + 2;
    // Off ticks draw no icon. This shows as blinking because update() marks the rows of quality 3
    // in each frame it runs.
    if (row.quality < 3 || now % kConnBlinkPeriod < kConnBlinkOn)
        graphicsLib->drawSpriteClipped(icon, x, top, connPaletteOf(icon));
    if (row.slowing)
        graphicsLib->drawSpriteClipped(m.firstIcon + 3, x + m.gap + m.columnGap, top, connPaletteOf(m.firstIcon + 3));
}

void cConnectionPanel::draw(int32_t now) {
    if (!shown() || rowCount_ == 0 || width_ <= 0 || !graphicsLib || !fontLib || !dirtyCells) return;
    const tConnectionMetrics& m = metrics_;
    // The three kinds of band lie below each other without gaps and add up to height_. They come
    // before the rows because the texts are drawn on top of them.
    drawBand(y_, m.innerMargin, 0);
    for (int n = 0; n < rowCount_; ++n) drawBand(y_ + m.innerMargin + n * m.rowHeight, m.rowHeight, 3);
    drawBand(y_ + m.innerMargin + rowCount_ * m.rowHeight, m.innerMargin, 6);
    for (int n = 0; n < rowCount_; ++n) drawRow(n, now);
}
