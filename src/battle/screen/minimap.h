// The minimap: the whole map in a small panel with terrain colours, a dot for
// every object the local player sees, remembered buildings, fog, the view
// frame, blinking markers, pings and the last event. Everything here is the
// local player's display; none of it reaches the simulation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class cTerrainArt;
class cLista;
class cGraphicsLib;
class cRouteTable;

constexpr int kMinimapLayers = 4;           // flag bases, buildings, ground units, air units
constexpr int kMinimapLayerDots = 4096;     // every object fits one layer
constexpr int kMinimapCellMarkers = 16;
constexpr int kMinimapPings = 8;
constexpr int kAttackAlertTurns = 300;

struct tMinimapDot {
    uint8_t x = 0, y = 0;
    uint16_t colour = 0;  // RGB 565
    uint8_t sizeClass = 1;
    uint8_t darken = 0;
};

struct tMinimapPing {
    uint8_t state = 0;  // 0 free, 1 started, 2 running
    uint16_t object = 0;
    uint16_t colour = 0;
    int16_t x = 0, y = 0;  // minimap pixels
    uint8_t step = 0;
    int32_t lastTime = 0;
};

struct tDotSize {
    int w, h;
};

class cMinimap {
public:
    // Sizes the image for a map of w x h cells inside a panel of panelW x
    // panelH pixels at (panelX, panelY), with the dot sizes of the display
    // mode (0..2), and builds the scale tables.
    void layout(int mapW, int mapH, int panelW, int panelH, int panelX, int panelY, int displayMode);
    void renderTerrain(const cTerrainArt& art);
    void collectDots();
    void compose(const cLista& sight, bool fogOfWar, bool unitFog);
    // Copies the composed image to the screen and draws the view frame,
    // `shiftY` pixels below its place (the panel sliding away or back).
    void draw(uint8_t* screen, int pitch, int screenWidth, int screenHeight, int shiftY = 0) const;
    void setView(int cellX, int cellY, int viewCols, int viewRows);
    // A route of a player drawn over the copied image: thin lines between the
    // pixels of its waypoints, from `colour` blending to grey at the edges.
    void drawRoute(cGraphicsLib& lib, const cRouteTable& routes, int player, int route, uint16_t colour) const;
    // The running pings: shadow sprites `firstSprite` + step in each ping's
    // colour, centred by (halfW, halfH).
    void drawPings(cGraphicsLib& lib, int firstSprite, int halfW, int halfH) const;
    // The colour of the view frame (the interface's).
    void setFrameColour(uint16_t colour) { frameColour_ = colour; }

    void blinkObject(uint16_t id, int kind, bool anyOwner);
    // A freed id stops blinking, so the object that takes it next does not.
    void stopBlink(uint16_t id);
    void blinkCell(int x, int y);
    // Blink marks, cell markers and pings all stop (the minimap was hidden).
    void clearMarks();
    void stopCellBlink(int x, int y);
    // A ping at a cell (of `object` when not 0); false when none was made.
    bool ping(int x, int y, bool alternative, uint16_t object, bool force, int displayMode);
    void updatePings(int32_t nowMs, int32_t stepMs, int steps);
    // True when an alert of the kind may show now (at most once per 300 turns).
    bool attackAlert(int kind, int32_t turn);
    // Both kinds of alert may show again at once (a load moved the turn).
    void clearAlerts() { alertTurn_[0] = alertTurn_[1] = 0; }
    // The turn from which an alert of the kind may show again.
    int32_t nextAlertTurn(int kind) const { return alertTurn_[kind ? 1 : 0]; }
    void setLastEvent(int x, int y) { lastEventX_ = x, lastEventY_ = y; }
    // The last event's cell; false when there was none.
    bool lastEvent(int& x, int& y) const;
    uint16_t dotColour(uint16_t id);

    // The display mode of the last layout (0..2): pings keep apart by it.
    int displayMode() const { return displayMode_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int originX() const { return originX_; }
    int originY() const { return originY_; }
    const tDotSize& dotSize(int sizeClass) const;
    const tDotSize& frameSize() const { return frame_; }
    int cellToPixelX(int x) const { return cellToPixX_[size_t(x)]; }
    int cellToPixelY(int y) const { return cellToPixY_[size_t(y)]; }
    int pixelToCellX(int p) const { return pixToCellX_[size_t(p)]; }
    int pixelToCellY(int p) const { return pixToCellY_[size_t(p)]; }
    int dotCount(int layer) const { return dotCounts_[layer]; }
    const tMinimapDot& dot(int layer, int i) const { return dots_[layer][size_t(i)]; }
    uint16_t pixel(int x, int y) const { return image_[size_t(y * width_ + x)]; }
    const tMinimapPing& pingAt(int i) const { return pings_[i]; }
    uint16_t playerColours[9] = {0xF800, 0x001F, 0x07E0, 0xFFE0, 0xA01F, 0x07FF, 0xFC00, 0xC618, 0x8410};
    // A dot into a layer (the remembered buildings add theirs to layer 1);
    // false when the layer is full.
    bool addDot(int layer, const tMinimapDot& dot);
    // The colour of a ghost's dot: blinking while a cell marker is on its cell.
    uint16_t ghostDotColour(int x, int y, uint16_t colour);

private:
    void fillDot(const tMinimapDot& dot);
    uint16_t blink(uint8_t& flags, uint16_t colour);

    int displayMode_ = 0;
    int mapW_ = 0, mapH_ = 0, width_ = 0, height_ = 0, originX_ = 0, originY_ = 0;
    int frameX_ = 0, frameY_ = 0;
    uint16_t frameColour_ = 0xFFFF;
    tDotSize sizes_[3] = {}, frame_ = {};
    std::vector<int> cellToPixX_, cellToPixY_, pixToCellX_, pixToCellY_;
    std::vector<uint16_t> terrain_, image_;
    std::vector<tMinimapDot> dots_[kMinimapLayers];
    int dotCounts_[kMinimapLayers] = {};
    uint8_t blinks_[4096] = {};
    struct tMarker {
        uint8_t flags = 0, x = 0, y = 0;
    } markers_[kMinimapCellMarkers];
    tMinimapPing pings_[kMinimapPings];
    int lastEventX_ = 0, lastEventY_ = 0;
    int32_t alertTurn_[2] = {0, 0};
};
