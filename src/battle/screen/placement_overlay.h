// cPlacementOverlay: while a build or mine order waits for its site, the
// cursor carries the chosen building's footprint. Each footprint cell is
// marked free or blocked, the building is drawn at the cursor cell, the
// powered buildings it would link to are listed for the power overlay, and
// the resource sites that site-bound buildings need blink. The same test
// decides whether the targeting click may place the building.
#pragma once
#include <cstdint>

class cDrawLists;
class cVideoControl;

constexpr int kPlacementCells = 48;  // 6 columns x 8 rows, index column x 8 + row
constexpr int kPlacementSites = 32;

// Marks of a footprint cell.
constexpr uint8_t PLACE_NONE = 0, PLACE_FREE = 1, PLACE_BLOCKED = 2;

// Why the last site tested was refused, most telling first.
enum : uint8_t {
    REFUSED_NOT = 0,        // allowed
    REFUSED_UNSEEN = 1,     // off the map, or ground not yet explored
    REFUSED_NO_SITE = 2,    // the building stands only on a resource site
    REFUSED_TAKEN = 3,      // a cell is taken or cannot be built on
    REFUSED_NO_ACCESS = 4,  // no free cell beside it to reach it from
};

class cPlacementOverlay {
public:
    // Fills the cell marks for `type` with its anchor at map cell (x, y) and
    // returns whether the site is allowed. The view's cells bound the sites a
    // site-bound building may take; pointed at anywhere on the picture of
    // the building standing on one of them, it takes that site: the anchor
    // then is the site's cell (anchorX, anchorY), where the preview shows it
    // and the order builds it.
    bool isSiteAllowed(int32_t type, int x, int y, const cVideoControl& view);
    int anchorX() const { return anchorX_; }
    int anchorY() const { return anchorY_; }
    // One frame's blink step and marking for the cursor at viewport pixel
    // (cursorX, cursorY); `now` is the timer's tick count.
    void update(int32_t type, int cursorX, int cursorY, int32_t now, bool forced, cVideoControl& view);
    // This frame's items: the blinking sites, the footprint's cells and
    // markers, and the building at the cursor cell.
    void draw(int32_t type, cVideoControl& view) const;
    // Placing ended: the place the footprint and its preview lines were
    // drawn at is composed again.
    void leave(cVideoControl& view);
    bool shown() const { return snappedX_ >= 0; }

    bool allowed() const { return allowed_; }
    uint8_t refusal() const { return refusal_; }
    uint8_t mark(int column, int row) const { return cellMarks_[column * 8 + row]; }
    bool outsideOrUnknown() const { return outsideOrUnknown_; }
    int siteCount() const { return siteCount_; }
    bool blinkOn() const { return blinkOn_; }

private:
    struct tSite {
        uint8_t x, y;
    };
    void collectSites(const cVideoControl& view);
    void snapToSite(int32_t type, int& x, int& y) const;
    void markSiteBound(int32_t type, int x, int y, const cVideoControl& view);
    void markMine(int x, int y);
    void markFreezeMine(int x, int y);
    void markBuilding(int32_t type, int x, int y);
    bool edgeCellUsable(int32_t type, int x, int y, bool needBuildable) const;
    void blinkSites(int32_t type, int32_t now, bool forced, cVideoControl& view);
    void drawSites(int32_t type, cVideoControl& view) const;
    void drawTypeAt(int32_t type, int cellX, int cellY, uint8_t level, cVideoControl& view) const;
    void drawMarker(int column, int row, int anchorX, int anchorY, cVideoControl& view) const;

    void refuse(uint8_t why);

    bool allowed_ = false;
    uint8_t refusal_ = REFUSED_NOT;
    uint8_t cellMarks_[kPlacementCells] = {};
    tSite sites_[kPlacementSites] = {};
    int siteCount_ = 0;
    bool outsideOrUnknown_ = false;
    bool blinkOn_ = true;
    int32_t lastBlinkTick_ = 0;
    bool cursorOffMap_ = false;
    int anchorX_ = 0, anchorY_ = 0;  // the map cell the marks were made for
    int snappedX_ = -1, snappedY_ = -1;
    int shownRect_[4] = {};  // the footprint's rectangle last marked, viewport pixels
};
