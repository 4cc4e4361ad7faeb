// The area preview over the battle view: the buildings an operation's area
// would take (the espionage page's LOCK), highlighted where they stand, with
// the screen cells they cover; the order markers mark a remembered building's
// cells the same way.
#pragma once
#include <vector>

#include "engine/surface.h"
#include "world/intel/intelligence.h"

class cGraphicsLib;
class cDirtyCells;

// The screen rectangle of a previewed building's footprint in a view whose
// top-left map pixel is (viewX, viewY).
tRect areaObjectRect(const tAreaPreview& preview, int viewX, int viewY);
// Draws one previewed building highlighted (a live one in red, a remembered
// one in amber); returns the rectangle drawn so its tiles can be redrawn.
tRect drawAreaObject(cGraphicsLib& lib, const tAreaPreview& preview, int viewX, int viewY);
// Draws every record of the preview; the rectangles drawn, for marking tiles.
std::vector<tRect> drawAreaPreview(cGraphicsLib& lib, const std::vector<tAreaPreview>& preview, int viewX, int viewY);

// The screen cells under a previewed building are composed again (its
// footprint's map cells, wherever the view stands).
void markObjectTiles(cDirtyCells& cells, const tAreaPreview& preview);
// A frame's preview: the buildings highlighted last frame and those
// highlighted now are all drawn again, so a building that left the area loses
// its highlight and one that entered gains it.
void markAreaPreview(cDirtyCells& cells, const std::vector<tAreaPreview>& before,
                     const std::vector<tAreaPreview>& now);
