// The connection panel: a small translucent table in the upper right corner of
// the map view, one row per remote player still in the battle (name, latency,
// packet loss, a quality icon). It appears by itself while some connection is
// bad or lagging and for two seconds after, or while the console pins it.
// Everything here is this machine's view.
#pragma once
#include <cstdint>
#include <cstddef>

#include "battle/commands/multi.h"

constexpr int kConnectionRows = 16;
constexpr int32_t kLagHoldTicks = 240;  // 2 s of the 120-tick timer

// The panel's layout numbers; the game reads them from the constants table.
struct tConnectionMetrics {
    int tileWidth = 0, rowHeight = 0, firstTile = 0, firstSwatch = 0, firstIcon = 0;
    int gap = 0, margin = 0, innerMargin = 0, columnGap = 0, initialY = 0;
};

class cConnectionPanel {
public:
    using tRowSource = int (*)(tLatencyRow* rows);
    using tMeasure = int (*)(int font, const char* text);

    // Rectangle cleared, y back at its start (battle start, display-mode change, load).
    void reset();
    void loadMetrics();
    void setMetrics(const tConnectionMetrics& m) { metrics_ = m; }
    // Where the rows come from (the command layer's latency table by default)
    // and how text is measured (the font library by default).
    void setRowSource(tRowSource source) { rowSource_ = source; }
    void setTextMeasure(tMeasure measure) { measure_ = measure; }

    // "#PING ON" / "#PING OFF".
    void pin();
    void unpin();
    // The panel follows the economy panel when it slides.
    void shift(int dy);
    // A lag event of the session (a player lagging or recovered, the host
    // waited for or back): shown now, for two seconds at least.
    void lagEvent(int32_t now);
    // Once per frame at timer reading `now`.
    void update(int32_t now);
    void draw(int32_t now);

    // The text of a cell: column 0 the name, 1 the latency, 2 the loss.
    static void cellText(const tLatencyRow& row, int column, char* out, size_t size);

    bool shown() const { return shownByLag_ || pinned_; }
    bool shownByLag() const { return shownByLag_; }
    bool pinned() const { return pinned_; }
    int rowCount() const { return rowCount_; }
    const tLatencyRow& row(int n) const { return rows_[n]; }
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int nameX() const { return nameX_; }

private:
    int measure(const char* text) const;
    void redrawArea() const;
    void redrawRow(int n) const;
    void fitWidth();
    void drawBand(int top, int height, int firstPiece) const;
    void drawRow(int n, int32_t now) const;

    tLatencyRow rows_[kConnectionRows] = {};
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    int rowCount_ = 0;
    bool shownByLag_ = false, pinned_ = false;
    int nameX_ = 0, nameWidth_ = 0, msWidth_ = 0, lossWidth_ = 0;
    int32_t hideAfter_ = 0;
    tConnectionMetrics metrics_;
    tRowSource rowSource_ = nullptr;
    tMeasure measure_ = nullptr;
};

extern cConnectionPanel* connectionPanel;
