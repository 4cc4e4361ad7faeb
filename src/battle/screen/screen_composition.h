// cVideoControl: composes the battle screen. The map viewport is a grid of
// 48 x 24 screen cells; each frame works out the fog of the visible cells,
// marks what changed, builds the draw lists, draws the terrain of the marked
// cells, the layers and the fog into the background page (or the screen when
// there is none), and copies only the marked cells to the screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/screen/dirty_cells.h"
#include "battle/screen/draw_lists.h"
#include "battle/screen/kept_cells.h"
#include "battle/screen/placement_overlay.h"
#include "engine/surface.h"

class cFogMask;
class cGraphicsLib;
class cTerrainArt;
class cLista;

// The three display modes: 640 x 480, 800 x 600, 1024 x 768.
struct tScreenMode {
    int cols, rows, viewWidth, viewHeight, viewX, screenWidth, screenHeight;
};
const tScreenMode& screenModeFor(int displayMode);

struct tPixelFormat;
// The players' highlight colours, brightness ramps and base colours from
// their colour indices (`players`; players past the table's count take the
// neutral colour).
void calcSelectionSubpalettes(cVideoControl& video, const tPixelFormat& format);

// Fog corner table: for a neighbour code (bit k set = neighbour k dark) the
// four corners whose three neighbours are all dark.
void buildCornerTable(uint8_t (&table)[256]);
// 1 (darkened palette) for 0x0F, 2 (black) for 0xFF, else 0.
uint8_t fogClassFor(uint8_t corners);
// Neighbour code of map cell (x, y): bit k set when neighbour k (0 up, then
// clockwise) is dark by `dark`.
template <class Dark>
uint8_t neighbourCode(int x, int y, Dark dark) {
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    uint8_t n = 0;
    for (int k = 0; k < 8; ++k)
        if (dark(x + dx[k], y + dy[k])) n = uint8_t(n | 1 << k);
    return n;
}

// The interface cells section ("[MAPA_CEL_HUM_640]" and the five others):
// which screen cells the panels cover and which pixel rows of each column
// show the map.
constexpr size_t kInterfaceCellsSize = 11619;
constexpr int kCellGrid = kScreenColumns * kScreenRows;

struct tInterfaceCells {
    int32_t panelRows = 0;
    int16_t panelCells[kCellGrid], boxCells[kCellGrid], econCells1[kCellGrid], econCells2[kCellGrid];
    uint8_t rowFirstBoxOpen[kScreenColumns], rowFirstShown[kScreenColumns], rowLast[kScreenColumns];
    uint16_t mapBottom[1024];
    int32_t mapTop[1024];
    int32_t boxFirstColumn = 0, boxColumns = 0;
    int16_t boxTopFirstX = 0, boxTopCount = 0;
    int32_t econFirstColumn = 0, econColumns = 0;
    int16_t econTopFirstX = 0, econTopCount = 0;
};
// The section of a side (0, 1) and display mode (0..2); null for others.
const char* interfaceCellsTag(int side, int displayMode);
// Reads the section's bytes; false when any count, row, column or pixel
// range lies outside the screen (nothing is changed then).
bool decodeInterfaceCells(const uint8_t* section, size_t size, tInterfaceCells& out);
std::vector<uint8_t> encodeInterfaceCells(const tInterfaceCells& cells);

// What the battle interface draws inside the frame's steps: the overlays
// over the map after the fog (routes, message lines, the mission status box,
// the connection panel) and the panel pass (order-feedback texts, the game
// menu, the economy panel, the message boxes, the active mode's panel, the
// captions of hotspots 171..172, the help, market, intelligence and recycle
// tooltips, the debug overlay). An empty hook draws nothing.
struct tScreenInterfaceHooks {
    void (*drawRoutesOnMap)() = nullptr;
    void (*drawMessageLines)() = nullptr;
    void (*drawStatusBox)() = nullptr;
    void (*drawConnectionPanel)() = nullptr;
    void (*drawFeedbackTexts)() = nullptr;
    void (*drawGameMenu)() = nullptr;
    void (*drawEconomyPanel)() = nullptr;
    void (*drawMessageBoxes)() = nullptr;
    void (*drawMinimap)() = nullptr;
    void (*drawModePanel)(int32_t mode) = nullptr;
    void (*drawHotspotCaption)(int hotspot) = nullptr;
    void (*drawMoreTooltips)() = nullptr;
    void (*drawDebugOverlay)() = nullptr;
    // The route the route editor edits (0..11), 255 when none.
    int (*editedRoute)() = nullptr;
};
extern tScreenInterfaceHooks screenInterfaceHooks;

class cVideoControl {
public:
    // Sizes for the display mode (0, 1, 2), empties the lists, builds the
    // corner table and marks the whole view.
    void setup(int displayMode);
    // The map cell in the top-left screen cell, kept off the map's border
    // rows and columns; a change marks the whole view.
    void scrollTo(int cellX, int cellY);
    void markWholeView();
    // Reads the interface cells section into the screen (1), or 0 when it
    // cannot be opened or is refused.
    int readInterfaceCells(const std::string& path, const char* tag);
    // The decoded section into the screen's rows and panel tables.
    void adoptInterfaceCells(const tInterfaceCells& cells);

    // The frame's steps, in the order drawFrame runs them.
    void fogPass(cLista& sight);
    void buildDrawLists();
    void drawTerrain(uint8_t* page, int pitch) const;
    void drawLayers(cGraphicsLib& lib) const;
    // Where the map's pictures may be drawn on the screen: the view, less
    // the side panel's columns while it is shown.
    tRect mapPictureBounds() const;
    void drawFog(uint8_t* page, int pitch) const;
    // After the fog: what the interface draws over the map.
    void drawMapOverlays();
    // The panel pass: the selection box, the interface's panels, the panel
    // background, the panel hotspots, the tooltips and the cursor.
    void drawPanels(cGraphicsLib& lib);
    // Copies the marked cells from the page to the screen; the count copied.
    int copyToScreen(const uint8_t* page, int pagePitch, uint8_t* screen, int screenPitch) const;
    void fillScreenBorders(cGraphicsLib& lib) const;
    // One frame into the graphics library's background page (or its screen
    // when it has none).
    void drawFrame(cGraphicsLib& lib, cLista& sight);
    // The end of a frame: marks and lists empty, visibility caches stale
    // after a game step.
    void endFrame();
    // The selection box of the interface, clipped to the viewport.
    void drawSelectionBox(cGraphicsLib& lib, uint16_t colour) const;
    // While a building is placed: the site test and the frame's marking for
    // the cursor (the input library's, else the interface's stored one).
    void updatePlacement();
    // A selected or hovered object's bars changed since they were listed:
    // their cells are composed again.
    void markHealthBarCells(uint16_t id);

    cDirtyCells cells;
    cDrawLists lists;
    cPlacementOverlay placement;
    cKeptCells kept;  // the unmarked cells the layers reach, kept while they are drawn
    uint8_t fogCorners[kScreenColumns * kScreenRows] = {};
    uint8_t cornerTable[256] = {};
    uint16_t playerColours[9] = {0xF800, 0x001F, 0x07E0, 0xFFE0, 0xA01F, 0x07FF, 0xFC00, 0xC618, 0x8410};
    // Per player 0..8 (8 the neutral one) the three shades of its colour
    // (RGB 565), which the selection box and highlights take, and its eight
    // brightness ramps (level 8 first) in the screen's format.
    uint16_t highlightColours[3][9] = {};
    uint16_t brightnessRamps[9][8][256] = {};
    const cTerrainArt* terrain = nullptr;
    const cFogMask* fog = nullptr;
    int cols = 0, rows = 0, viewWidth = 0, viewHeight = 0, viewX = 0, screenWidth = 0, screenHeight = 0;
    int scrollCellX = 1, scrollCellY = 1;
    bool stepRan = false;
    int lastCopied = 0;  // cells the last frame copied to the screen
    int lastScreenshot = 0;  // what the last screenshot request gave (1 saved)
    int32_t lastFilmStep = -1;
    tInterfaceCells panel{};
    uint8_t rowFirstShown[kScreenColumns] = {}, rowLastShown[kScreenColumns] = {};
    uint8_t panelTopRow[kScreenColumns] = {}, boxRows[kScreenColumns] = {};
    uint8_t econRows1[kScreenColumns] = {}, econRows2[kScreenColumns] = {};
    int32_t mapTopSaved[1024] = {};
    uint16_t mapBottomSaved[1024] = {};

    // The view's columns at its right that the shown side panel covers from
    // top to bottom: the view may scroll that many columns past the map's
    // last ones, so that every column can show beside the panel.
    int panelColumns() const;

private:
    static int index(int c, int r) { return c * kScreenRows + r; }
    bool onMapCell(int c, int r) const;
    uint8_t fogByte(cLista& sight, int x, int y) const;
    void updateViewCells();
    void addObject(uint16_t id, bool air);
    // A building showing its power icon shows no selection ring.
    void addSelection(uint16_t id, bool air, bool powerIcon);
    void addBuildingCells(uint16_t id, int layer);
    void addEffectParts(uint16_t fx, int layer, int shade);
    void addAttachedEffects(uint16_t id, int layer);
    void addHealthBars(tObject& o, int layer, uint8_t level);
    void shiftByScroll(tDrawItem& item) const;
    void drawBar(cGraphicsLib& lib, const tDrawItem& item) const;
    void drawRingPlaceholder(cGraphicsLib& lib, const tDrawItem& item) const;
    void markSelectionBox();
    uint16_t selectionColour() const;
    bool wantsWholeFrame() const;
    void takeScreenshotOrFilm(cGraphicsLib& lib);
    void addEffects();
    void drawItem(cGraphicsLib& lib, const tDrawItem& item) const;
    void drawLayersUnclipped(cGraphicsLib& lib) const;
    void touchItem(const cGraphicsLib& lib, const tDrawItem& item);
    void drawLayersInMarkedCells(cGraphicsLib& lib);
    void drawPlaceholder(cGraphicsLib& lib, const tDrawItem& item) const;
    int shadeOf(const tDrawItem& item) const;
    void copyPage(cGraphicsLib& lib);
    void drawPanelBackground(cGraphicsLib& lib) const;
    void drawHotspots(cGraphicsLib& lib, int first, int last, bool captions) const;
    void drawCorners(cGraphicsLib& lib) const;
    void drawTabs(cGraphicsLib& lib) const;
    void drawCursor(cGraphicsLib& lib) const;

    bool boxShown = false;  // the selection box drawn last frame, as anchor and cursor
    int32_t shownBox[4] = {};
};

// The battle screen while a battle is shown; null otherwise.
extern cVideoControl* videoControl;
