// The area preview over the battle view: the buildings an operation's area
// would take, highlighted where they stand, and the screen cells they cover.
#include "battle/screen/area_preview.h"

#include <algorithm>

#include "battle/screen/dirty_cells.h"
#include "engine/graphics_lib.h"
#include "objects/type_info.h"

namespace {

constexpr uint16_t kLiveColour = 0xF800;
constexpr uint16_t kRememberedColour = 0xFD20;

// The cells a type covers, as offsets from its cell: the footprint's bounding
// box, or the cell alone for a type without one.
void footprintBox(uint16_t type, int& x0, int& y0, int& x1, int& y1) {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    x0 = y0 = 0;
    x1 = y1 = 0;
    bool any = false;
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i) {
            if (!t.footprint[k][i]) continue;
            const int dx = k - 3, dy = i - 4;
            if (!any) { x0 = x1 = dx; y0 = y1 = dy; any = true; }
            x0 = std::min(x0, dx), x1 = std::max(x1, dx);
            y0 = std::min(y0, dy), y1 = std::max(y1, dy);
        }
}

// Every other pixel of the rectangle in the colour: the building shows through.
void hatch(cGraphicsLib& lib, const tRect& r, uint16_t colour) {
    cSurface* target = lib.target();
    if (!target) return;
    const int left = std::max(r.left, 0), right = std::min<int>(r.right, target->width());
    const int top = std::max(r.top, 0), bottom = std::min<int>(r.bottom, target->height());
    for (int y = top; y < bottom; ++y) {
        uint16_t* row = target->row(y);
        for (int x = left + ((left + y) & 1); x < right; x += 2) row[x] = colour;
    }
}

// A frame clipped to the target, so buildings at the view's edge still show.
void clippedFrame(cGraphicsLib& lib, const tRect& r, uint16_t colour) {
    cSurface* target = lib.target();
    if (!target) return;
    auto line = [&](int x0, int x1, int y) {
        if (y < 0 || y >= target->height()) return;
        for (int x = std::max(x0, 0); x < std::min<int>(x1, target->width()); ++x) target->row(y)[x] = colour;
    };
    auto column = [&](int x, int y0, int y1) {
        if (x < 0 || x >= target->width()) return;
        for (int y = std::max(y0, 0); y < std::min<int>(y1, target->height()); ++y) target->row(y)[x] = colour;
    };
    for (int w = 0; w < 2; ++w) {
        line(r.left, r.right, r.top + w);
        line(r.left, r.right, r.bottom - 1 - w);
        column(r.left + w, r.top, r.bottom);
        column(r.right - 1 - w, r.top, r.bottom);
    }
}

}  // namespace

tRect areaObjectRect(const tAreaPreview& preview, int viewX, int viewY) {
    int x0, y0, x1, y1;
    footprintBox(preview.type, x0, y0, x1, y1);
    const int left = (preview.x + x0) * kScreenCellWidth - viewX;
    const int top = (preview.y + y0) * kScreenCellHeight - viewY;
    return {left, top, left + (x1 - x0 + 1) * kScreenCellWidth, top + (y1 - y0 + 1) * kScreenCellHeight};
}

tRect drawAreaObject(cGraphicsLib& lib, const tAreaPreview& preview, int viewX, int viewY) {
    const tRect r = areaObjectRect(preview, viewX, viewY);
    const uint16_t colour = preview.remembered ? kRememberedColour : kLiveColour;
    hatch(lib, r, colour);
    clippedFrame(lib, r, colour);
    return r;
}

std::vector<tRect> drawAreaPreview(cGraphicsLib& lib, const std::vector<tAreaPreview>& preview, int viewX,
                                   int viewY) {
    std::vector<tRect> drawn;
    drawn.reserve(preview.size());
    for (const tAreaPreview& p : preview) drawn.push_back(drawAreaObject(lib, p, viewX, viewY));
    return drawn;
}

void markObjectTiles(cDirtyCells& cells, const tAreaPreview& preview) {
    int x0, y0, x1, y1;
    footprintBox(preview.type, x0, y0, x1, y1);
    cells.redrawMapCells(preview.x + x0, preview.y + y0, preview.x + x1, preview.y + y1, false);
}

void markAreaPreview(cDirtyCells& cells, const std::vector<tAreaPreview>& before,
                     const std::vector<tAreaPreview>& now) {
    for (const tAreaPreview& p : before) markObjectTiles(cells, p);
    for (const tAreaPreview& p : now) markObjectTiles(cells, p);
}
