// The route editor (interface mode 14) and the route lines on the map: the
// player picks one of his twelve routes, adds and removes waypoints and sets
// its kind through route commands, and sees his own edits at once in an edit
// copy until the commands come back through the turns.
#pragma once
#include <cstdint>

#include "world/movement/route_table.h"

constexpr int32_t kNoEditedRoute = 255;
// The editor's buttons: remove the last waypoint, clear, kinds 0..2, routes A..L.
enum : int32_t {
    ROUTEBTN_REMOVE_LAST = 375,
    ROUTEBTN_CLEAR = 376,
    ROUTEBTN_FIRST_KIND = 377,
    ROUTEBTN_FIRST_ROUTE = 380,
    ROUTEBTN_LAST = 391,
};

class cRoutePanel {
public:
    void init();
    void enter();
    void leave();
    // Mode 14's input of this frame: a ground click adds the cursor cell, the buttons the rest.
    void handleInput();
    void update();

    // The local prediction of the local player's own route commands.
    void applyAddPoint(int x, int y);
    void applyRemovePoint();
    void applyClear();
    void applySetKind(int kind);
    // A route command of this machine landed in a turn or was dropped on its
    // way: one edit fewer in flight.
    void editSettled();
    // The prediction of a command the send road passes on (CMD_PATH only).
    void predict(const uint8_t* command);

    int32_t currentRoute() const;
    void refreshLines();
    // Marks every shown line and the preview again (the help mode's frames
    // draw over them).
    void redrawLines();
    void drawOnMap();
    void drawEndMarkers();
    void draw();
    void markWaypointCell(int32_t route, int32_t index);
    void drawWaypointMarker(int32_t cellX, int32_t cellY, int32_t route, int32_t number, int32_t level);
    void jump();

    int32_t selectedRoute() const { return selected_; }
    int32_t count() const { return count_; }
    int32_t kind() const { return kind_; }
    int32_t localEdits() const { return localEdits_; }
    bool previewOn() const { return previewOn_; }
    const tRoute& editRoute() const { return edit_; }
    const char* titleText() const { return title_; }
    const char* countText() const { return countText_; }

private:
    void send(uint8_t operation, uint8_t kind, uint8_t x, uint8_t y);
    void loadFromTable();
    void afterEdit();
    bool tableDiffers() const;
    void setButtonState(int32_t hotspot, uint8_t state);
    void markRoute(const tRoute& route, bool full) const;
    void markSegment(int x0, int y0, int x1, int y1, bool full) const;
    void markPreview(bool full) const;
    void drawLines(const tRoute& route, uint16_t core) const;
    void drawMarkers(const tRoute& route, int32_t routeIndex, int level) const;
    int32_t hoveredRoute() const;
    int32_t editedRoute() const;
    bool inEditor() const;

    tRoute edit_ = {};
    int32_t localEdits_ = 0;
    char title_[64] = {}, countText_[64] = {};
    int32_t selected_ = 0, requested_ = 0, shownKind_ = -1, kind_ = 0, shownCount_ = -1, count_ = 0;
    bool previewOn_ = false;
    int32_t previewFromX_ = 0, previewFromY_ = 0, previewToX_ = 0, previewToY_ = 0;
    int32_t shownHover_ = kNoEditedRoute, shownEdit_ = kNoEditedRoute;
    bool forceRedraw_ = false;
    bool jumpToFirst_ = true;
};

extern cRoutePanel* routePanel;
