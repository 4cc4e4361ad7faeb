// The power overlay on the battle screen: the power icon of every shown
// building that produces, the lines between shown linked buildings, and while
// a building is placed the lines to the buildings it would link to. The grid
// keeps which network is shown; this draws it and marks what it changes.
#pragma once
#include <cstdint>

#include "world/looks/sprite_parts.h"

class cGraphicsLib;
class cVideoControl;

// The icon of a shown building that produces (or of type 24) and is not
// hidden, in its owner's colours at the type's icon offset (map pixels);
// false when the overlay shows no icon for it.
bool powerIconItem(uint16_t id, tDrawItem& item);
// Before the overlay layer: the link lines of the shown buildings, each once
// (from the lower id), between the centres of their anchor cells.
void drawPowerLinks(cGraphicsLib& lib, const cVideoControl& video);
// The placement preview's lines from each listed building to the cursor cell.
void drawPowerPreviewLinks(cGraphicsLib& lib, const cVideoControl& video);
// Before the layers are drawn: the unmarked cells the link lines reach are
// kept, so lines leave no pixels in cells (the side panel's among them) that
// are not composed this frame.
void touchPowerLinks(cVideoControl& video);
// Per frame: what the overlay shows is composed again where it changed
// (efficiency or a member's visibility), else its terrain is kept fresh.
void markPowerOverlay();
// The cells between two linked buildings (b = 0: the preview's cell) are
// composed again.
void markPowerLinkCells(uint16_t a, uint16_t b);
