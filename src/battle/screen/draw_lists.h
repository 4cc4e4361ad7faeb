// The frame's sprites in ten layers: collected from the map cells of the view
// rectangle and the effect list, then drawn in layer order over the terrain of
// the cells marked for redraw.
#pragma once
#include <cstdint>

#include "world/looks/sprite_parts.h"

class cGraphicsLib;
class cVideoControl;

constexpr int kDrawLayers = 10;
constexpr int kDrawLayerItems = 2048;

// Layers by what fills them.
enum : int {
    LAYER_SITES = 0,
    LAYER_GROUND_OVERLAYS = 1,
    LAYER_GROUND_OBJECTS = 2,
    LAYER_AIR_SHADOWS = 3,
    LAYER_PLACEMENT = 5,
    LAYER_PLACEMENT_MARKERS = 6,
    LAYER_AIR_OVERLAYS = 7,
    LAYER_AIR_OBJECTS = 8,
    LAYER_LINES = 9,
};

// The part byte of a placement marker: a cell outlined in `colourArg`.
constexpr uint8_t kMarkerPart = 7;

// Bar size classes 0..2: steps and width in pixels.
struct tBarSize {
    int steps, width;
};
constexpr tBarSize kBarSizes[3] = {{8, 24}, {12, 36}, {30, 90}};

class cDrawLists {
public:
    // Appends to a layer; an item for a full layer, or for a layer that does
    // not exist, is dropped (false).
    bool add(int layer, const tDrawItem& item);
    int count(int layer) const { return counts_[layer]; }
    const tDrawItem& item(int layer, int i) const { return items_[layer][i]; }
    void clear();

private:
    tDrawItem items_[kDrawLayers][kDrawLayerItems];
    int counts_[kDrawLayers] = {};
};

// Health (1..steps) and second bar (255 none) of an object for its bar class.
void barValues(const tObject& object, int& health, int& second);
