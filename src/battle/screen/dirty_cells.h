// The screen's per-cell redraw marks: which screen cells must be composed
// again (redrawGrid) and which must have their terrain drawn again with the
// normal palette (fogClass 0), the operations with which the simulation, the
// panels and the screen mark them, the queries, and the marking pass at the
// start of every frame. Everything here is the local player's view: it
// reads the world and never changes a result of the simulation (only the
// drawing bookkeeping of the records: the redraw flag, the drawn position,
// the drawn-visibility cache and the parts' changed bits).
#pragma once
#include <cstdint>

struct tObject;
struct tRect;

constexpr int kScreenColumns = 21;  // the largest display mode
constexpr int kScreenRows = 32;
constexpr int kScreenCellWidth = 48;
constexpr int kScreenCellHeight = 24;
constexpr int kPartSlots = 6;       // parts 0..4 and the base sprite (5)
constexpr int kBasePartSlot = 5;

// fogClass values.
constexpr uint8_t FOGCLASS_NORMAL = 0;
constexpr uint8_t FOGCLASS_DARK = 1;
constexpr uint8_t FOGCLASS_BLACK = 2;

// The local view's answers and the screen's own markers, supplied by the
// battle screen. With none: every object shown, no overlays, no bars.
struct tDirtyCellHooks {
    int (*isHidden)(uint16_t id) = nullptr;  // tObject::isHidden for the local player
    void (*markPowerOverlay)() = nullptr;
    void (*markPlacementOverlay)() = nullptr;
    void (*markHealthBarCells)(uint16_t id) = nullptr;
};
extern tDirtyCellHooks dirtyCellHooks;

// What the frame's marking takes from the frame driver.
struct tFrameMarks {
    bool wholeView = false;         // screenshot or film frame: mark everything
    const tRect* rects = nullptr;   // the graphics library's rectangles of this frame
    int rectCount = 0;
};

class cDirtyCells {
public:
    // A display mode: cols x rows screen cells (at most 21 x 32), the
    // viewport's size in pixels and its left edge on the screen. Every row of
    // every column shows the map until setRowRange says otherwise; the grids
    // are cleared.
    void setup(int cols, int rows, int viewWidth, int viewHeight, int viewX);
    // The rows of a column that show the map (first > last: none).
    void setRowRange(int column, int first, int last);
    // Scroll origin in map pixels, and the map cells whose objects a frame marks.
    void setScroll(int scrollX, int scrollY) { scrollX_ = scrollX; scrollY_ = scrollY; }
    void setViewCells(int x0, int y0, int x1, int y1);

    int viewWidth() const { return viewWidth_; }
    int viewHeight() const { return viewHeight_; }
    bool redraw(int column, int row) const { return redrawGrid[index(column, row)] != 0; }
    uint8_t fog(int column, int row) const { return fogClass[index(column, row)]; }
    void setFog(int column, int row, uint8_t value) { fogClass[index(column, row)] = value; }
    // End of a frame: nothing marked any more.
    void clearRedraw();

    // --- marking ---
    void markObjectCells(uint16_t id);
    void invalidateObjectTerrain(uint16_t id);
    void invalidateTypeTerrain(int32_t type, int x, int y);
    void invalidateMapCells(int x0, int y0, int x1, int y1, bool skipBlack);
    void redrawMapCells(int x0, int y0, int x1, int y1, bool skipBlack);
    void invalidateScreenRect(int x, int y, int w, int h);
    void redrawScreenRect(int x, int y, int w, int h);
    void markRectDirty(int x, int y, int w, int h);
    // A graphics library rectangle (screen pixels, right and bottom
    // exclusive); its top and bottom are clipped to the viewport in place.
    void markGraphicsRect(tRect& rect);
    void markTypeBox(int32_t type, int x, int y);
    // The selection box from its anchor (map pixels) to the cursor
    // (viewport pixels): the cells along each edge inside the viewport.
    void markBoxOutline(int anchorX, int anchorY, int cursorX, int cursorY);

    // --- queries ---
    bool rectDirty(int x, int y, int w, int h) const;
    // A hotspot's rectangle in screen pixels; a disabled one is never dirty.
    bool hotspotDirty(bool disabled, int x, int y, int w, int h) const;
    bool isObjectDirty(uint16_t id) const;
    bool isPartDirty(uint16_t id, int part) const;

    // --- the frame ---
    void redrawObject(uint16_t id);
    void redrawChangedParts(uint16_t id);
    // The marking pass at the start of a frame.
    void markFrame(const tFrameMarks& marks);

    // Indexed column x 32 + row whatever the mode.
    uint8_t redrawGrid[kScreenColumns * kScreenRows] = {};
    uint8_t fogClass[kScreenColumns * kScreenRows] = {};
    uint8_t rowFirst[kScreenColumns] = {};
    uint8_t rowLast[kScreenColumns] = {};

private:
    // Screen cells a viewport rectangle covers; false when none.
    struct tSpan {
        int c0, c1, r0, r1;
    };
    enum class Tests { None, MapRows, MapRowsSeen };
    struct tBox {
        int x, y, w, h;
    };
    static int index(int column, int row) { return column * kScreenRows + row; }
    bool span(const tBox& box, tSpan& out) const;
    template <class F>
    void forCells(const tBox& box, Tests tests, F&& f);
    bool anyMarked(const tBox& box) const;
    bool objectBox(const tObject& o, bool old, tBox& out) const;
    bool typeBox(int32_t type, int x, int y, tBox& out) const;
    bool partBox(const tObject& o, int part, tBox& out) const;
    bool partBoxAt(const tObject& o, int part, int x, int y, tBox& out) const;
    static void grow(tBox& box, const tBox& other);
    bool mapCellBox(int x0, int y0, int x1, int y1, tBox& out) const;
    bool hidden(const tObject& o, uint16_t id) const;
    void redrawOrParts(uint16_t id, bool effect);

    int cols_ = kScreenColumns, rows_ = kScreenRows;
    int viewWidth_ = kScreenColumns * kScreenCellWidth, viewHeight_ = kScreenRows * kScreenCellHeight;
    int viewX_ = 0, scrollX_ = 0, scrollY_ = 0;
    int viewCellX0_ = 0, viewCellY0_ = 0, viewCellX1_ = 0, viewCellY1_ = 0;
};

// The battle screen's grid while a battle is shown; null otherwise.
extern cDirtyCells* dirtyCells;
