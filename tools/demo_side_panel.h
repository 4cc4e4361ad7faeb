// The demo installation's side panel: its artwork in the interface banks,
// its layout constants, the places of its controls and the panel cells of
// the screen. Each piece is a function of the display mode so that tests
// read back what the data file holds.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "data_file_writer.h"
#include "sprite_bank_writer.h"

// Cell and sprite numbers of the panel's artwork (alike in every bank).
struct tDemoSidePanelArt {
    int32_t fillCell = -1;                // the panel's background
    int32_t buttonCell = -1, slotCell = -1;  // four states each
    int32_t frameSprite[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // the layout block's order
    int32_t boxCell = -1;  // the message box's nine pieces: rows top to bottom, each left to right
    // The shortcut list's page: the arrows, the track (four states each) and
    // the thumb sprite.
    int32_t upCell = -1, downCell = -1, trackCell = -1, thumbSprite = -1;
};

// The panel's colour of side 0 or 1 at `percent` of its brightness (the
// frame's edge is 100, a lit bevel 90, the background 9 and 14).
uint16_t demoPanelColour(int side, int percent);

// A page of four bevelled faces (normal, lit, pressed, disabled) of w x h in
// side 0 or 1's colour, white where `mark(x, y)` says.
BankPage demoMarkedFaces(int side, int w, int h, const std::function<bool(int, int)>& mark);

// Where the panel lies in display mode 0..2: its left edge and first screen
// column, the top of the unit panel's frame and its rows of tiles.
struct tDemoPanelPlace {
    int x = 0, firstColumn = 0, unitY = 0, rows = 0, screenHeight = 0;
};
tDemoPanelPlace demoPanelPlace(int mode);

// The battle constants the panel sets: (index, value).
std::vector<std::pair<int, int32_t>> demoPanelConstants(int mode, const tDemoSidePanelArt& art);

// A control of the unit panel: its hotspot id, place and first state cell
// (-1 none).
struct tDemoPanelHotspot {
    int id, x, y, w, h;
    int32_t firstCell;
    uint8_t type = 1;  // a click that completes on release
    bool enabled = false;  // the frame's buttons; the pages' controls wait for their page
    bool hidden = false;   // shown by its panel when it opens
    uint8_t group = 0;     // radio buttons of one choice share a group of their own
};

// Writes the control's place, state cells and type into the "[HOT_*]"
// section's record.
void placeDemoHotspot(std::vector<uint8_t>& section, const tDemoPanelHotspot& h);

// The shortcut list's rows: the key's right end, the middle column's
// centre and the description's left end, for the row's font of the mode.
struct tDemoHelpKeyColumns {
    int keyRight, middleCentre, descriptionLeft, rowsTop, rowHeight, scrollLeft;
};
tDemoHelpKeyColumns demoHelpKeyColumns(int mode);
std::vector<tDemoPanelHotspot> demoPanelHotspots(int mode, const tDemoSidePanelArt& art);

// The message box's area at the top left of the view: whole screen cells.
constexpr int kDemoMessageBoxRows = 6;
int demoMessageBoxColumns(int mode);
// The message box's rim (`rim`) or fill colour of side 0 or 1.
uint16_t demoMessageBoxColour(int side, bool rim);

// "[MAPA_CEL_*]" of the mode: the panel's columns covered by its fill cell
// and holding no map, the message box's area laid with its pieces.
std::vector<uint8_t> demoPanelCells(int mode, const tDemoSidePanelArt& art);
