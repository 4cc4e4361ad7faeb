// Edge and key scrolling, glides and the view limits of the battle view.
#include "battle/screen/view_scroll.h"

#include <algorithm>
#include <cstdlib>

#include "base/const_table.h"
#include "base/player_settings.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/minimap.h"
#include "battle/screen/screen_composition.h"
#include "engine/hotspot_lib.h"
#include "world/map/map_size.h"

namespace {

constexpr int32_t kScrollCoveredRowsEntry = 6;   // view rows the shown panel covers
constexpr int32_t kScrollSlideEntry = 7;  // the panel's full slide in pixels

constexpr int kGlideStraight[8] = {0, 9, 6, 9, 0, 3, 6, 3};
constexpr int kGlideDiagonal[8] = {10, 10, 7, 7, 1, 1, 4, 4};

void enableEdgeHotspots(cHotspotLib& lib, std::initializer_list<int> edges) {
    for (int n : edges) {
        tHotspot& h = lib.hotspot(n);
        h.disabled = h.hidden = h.state = 0;
        lib.markDirty(n);
    }
}

void moveMinimapViewFrame(const cVideoControl& v) {
    if (cMinimap* minimap = battleMinimap()) minimap->setView(v.scrollCellX, v.scrollCellY, v.cols, v.rows);
}

}  // namespace

bool panelShownOrReturning() {
    const int32_t s = interf ? interf->panelSlideState : 0;
    return s == 0 || s == 4 || s == 5;
}

cViewScroll& viewScroll() {
    static cViewScroll scroll;
    return scroll;
}

void cViewScroll::setSpeed(int32_t scrollSpeed) {
    scrollDelay_ = scrollDelayOf(scrollSpeed);
    scrollStep_ = scrollStepOf(scrollSpeed);
}

void cViewScroll::reset() {
    glide_ = {};
    frameCounter_ = 0;
    firstStep_ = true;
}

// The view may not show the map's border columns and rows. The shown panel
// hides its rows of the view's bottom, so the view may go that many rows
// further down, until the map's last rows show above the panel; as the panel
// slides away those rows come into sight and the limit comes back up. A side
// panel hides the view's right columns alike: while it is shown the view may
// go that many columns further right.
int32_t cViewScroll::limitX() const {
    if (!videoControl) return 1;
    const cVideoControl& v = *videoControl;
    const int32_t covered = panelShownOrReturning() ? v.panelColumns() : 0;
    return std::max(1, battleMapSize.width + covered - v.cols - 1);
}

int32_t cViewScroll::limitY() const {
    if (!videoControl) return 1;
    const cVideoControl& v = *videoControl;
    const int32_t panelRows = v.panel.panelRows;
    const int32_t slide = constant32(kScrollSlideEntry, 0);
    const int32_t slidRows = slide > 0 && interf ? panelRows * interf->panelOffset / slide : 0;
    const int32_t maxScrollY = battleMapSize.height + panelRows - slidRows - v.rows - 1;
    return std::max(1, maxScrollY);
}

void cViewScroll::requestGlide(int32_t x, int32_t y) {
    glide_.targetX = x;
    glide_.targetY = y;
    glide_.state = GLIDE_REQUESTED;
    refreshScrollHotspots();
}

void cViewScroll::startGlide() {
    const cVideoControl& v = *videoControl;
    const int32_t visibleRows = panelShownOrReturning() ? v.rows - constant32(kScrollCoveredRowsEntry, 0) : v.rows;
    const int32_t visibleCols = panelShownOrReturning() ? v.cols - v.panelColumns() : v.cols;
    const int32_t tx = std::clamp(glide_.targetX - (visibleCols >> 1), 1, limitX());
    const int32_t ty = std::clamp(glide_.targetY - (visibleRows >> 1), 1, limitY());
    glide_.targetX = tx, glide_.targetY = ty;
    glide_.state = GLIDE_RUNNING;
    firstStep_ = false;
    frameCounter_ = 0;
    const int32_t dx = tx - v.scrollCellX, dy = ty - v.scrollCellY;
    const int32_t major = std::max(std::abs(dx), std::abs(dy)), minor = std::min(std::abs(dx), std::abs(dy));
    if (major == 0) {
        glide_.state = GLIDE_NONE;
        firstStep_ = true;
        refreshScrollHotspots();
        return;
    }
    const int k = 4 * (dx > 0) + 2 * (dy > 0) + (std::abs(dx) > std::abs(dy));
    glide_.straight = kGlideStraight[k];
    glide_.diagonal = kGlideDiagonal[k];
    glide_.error = 2 * minor - major;
    glide_.straightIncrement = 2 * minor;
    glide_.diagonalIncrement = 2 * (minor - major);
    glide_.stepsLeft = major;
}

int cViewScroll::nextGlideDirection() {
    int dir;
    if (glide_.error < 0) {
        dir = glide_.straight;
        glide_.error += glide_.straightIncrement;
    } else {
        dir = glide_.diagonal;
        glide_.error += glide_.diagonalIncrement;
    }
    if (--glide_.stepsLeft <= 0) glide_.state = GLIDE_NONE;
    return dir;
}

// An axis that would leave the limits stays; the other still moves, so a
// corner hotspot at one limit slides along the open edge.
void cViewScroll::stepOnce(int dir, int32_t& x, int32_t& y) const {
    x += kEdgeDx[dir];
    if (x < 1 || x > limitX()) x -= kEdgeDx[dir];
    y += kEdgeDy[dir];
    if (y < 1 || y > limitY()) y -= kEdgeDy[dir];
}

void cViewScroll::scrollView(int edgeHotspot) {
    if (!videoControl) return;
    const bool edge = edgeHotspot >= 0 && edgeHotspot < kEdgeHotspots;
    if (glide_.state == GLIDE_NONE && !edge) {
        firstStep_ = true;
        frameCounter_ = 0;
        return;
    }
    if (glide_.state == GLIDE_REQUESTED) {
        startGlide();
        if (glide_.state == GLIDE_NONE) return;
    }
    if (++frameCounter_ < scrollDelay_) return;
    frameCounter_ = 0;
    cVideoControl& v = *videoControl;
    int32_t x = v.scrollCellX, y = v.scrollCellY;
    const int moves = firstStep_ ? 1 : scrollStep_;
    for (int m = 0; m < moves; ++m) {
        if (glide_.state != GLIDE_NONE) {
            stepOnce(nextGlideDirection(), x, y);
            if (glide_.state == GLIDE_NONE) break;
        } else if (edge) {
            stepOnce(edgeHotspot, x, y);
        }
    }
    const bool moved = x != v.scrollCellX || y != v.scrollCellY;
    // scrollTo sets the pixel origin and marks the whole view when it moves.
    v.scrollTo(x, y);
    firstStep_ = false;
    refreshScrollHotspots();
    if (moved) moveMinimapViewFrame(v);
}

void cViewScroll::refreshScrollHotspots() {
    if (!hotspotLib || hotspotLib->count() < kEdgeHotspots || !videoControl) return;
    cHotspotLib& lib = *hotspotLib;
    for (int n = 0; n < kEdgeHotspots; ++n) {
        lib.releaseClip(n);
        lib.hotspot(n).disabled = 1;
        lib.markDirty(n);
    }
    if (glide_.state != GLIDE_NONE) return;
    const cVideoControl& v = *videoControl;
    if (v.scrollCellX > 1) enableEdgeHotspots(lib, {7, 8, 9, 10, 11});
    if (v.scrollCellX < limitX()) enableEdgeHotspots(lib, {1, 2, 3, 4, 5});
    if (v.scrollCellY > 1) enableEdgeHotspots(lib, {10, 11, 0, 1, 2});
    if (v.scrollCellY < limitY()) enableEdgeHotspots(lib, {4, 5, 6, 7, 8});
}

void cViewScroll::setViewOrigin(int32_t x, int32_t y) {
    if (!videoControl) return;
    cVideoControl& v = *videoControl;
    x = std::clamp(x, 1, limitX());
    y = std::clamp(y, 1, limitY());
    if (x == v.scrollCellX && y == v.scrollCellY) return;
    v.scrollTo(x, y);
    moveMinimapViewFrame(v);
    v.markWholeView();
    refreshScrollHotspots();
}
