// Scrolling the battle view: the twelve edge hotspots (the arrow keys fire
// them too), glides to a target cell, which edge hotspots may fire, and the
// direct jump of the view origin. All of it is the local player's view.
#pragma once
#include <cstdint>

class cVideoControl;

constexpr int kEdgeHotspots = 12;
// Each edge hotspot's step (hotspot 0 the top edge, then clockwise).
constexpr int kEdgeDx[kEdgeHotspots] = {0, 1, 1, 1, 1, 1, 0, -1, -1, -1, -1, -1};
constexpr int kEdgeDy[kEdgeHotspots] = {-1, -1, -1, 0, 1, 1, 1, 1, 1, 0, -1, -1};

enum GlideState : int32_t { GLIDE_NONE = 0, GLIDE_RUNNING = 1, GLIDE_REQUESTED = 2 };

struct tGlide {
    int32_t state = GLIDE_NONE;
    int32_t targetX = 0, targetY = 0;
    int32_t error = 0, straightIncrement = 0, diagonalIncrement = 0;
    int32_t stepsLeft = 0;
    int32_t straight = 0, diagonal = 0;  // edge-hotspot directions
};

class cViewScroll {
public:
    // The scroll speed setting 0..5 as frames between steps and cells per step.
    void setSpeed(int32_t scrollSpeed);
    // Forgets the glide and the step count (a new battle).
    void reset();
    // One frame: `edgeHotspot` is the edge hotspot that fired (0..11), or -1.
    void scrollView(int edgeHotspot);
    // Enables the edge hotspots whose directions can still move the view;
    // all stay disabled while a glide runs.
    void refreshScrollHotspots();
    // The origin at (x, y) at once, held inside the view limits.
    void setViewOrigin(int32_t x, int32_t y);
    // A glide towards centring cell (x, y), started on the next scroll.
    void requestGlide(int32_t x, int32_t y);

    // The view limits: x from 1 to limitX(), y from 1 to limitY().
    int32_t limitX() const;
    int32_t limitY() const;
    const tGlide& glide() const { return glide_; }
    bool gliding() const { return glide_.state != GLIDE_NONE; }
    int32_t scrollDelay() const { return scrollDelay_; }
    int32_t scrollStep() const { return scrollStep_; }

private:
    void startGlide();
    // One cell in edge direction `dir`, each axis held inside the limits.
    void stepOnce(int dir, int32_t& x, int32_t& y) const;
    // The direction of the glide's next cell; ends the glide after its last.
    int nextGlideDirection();

    tGlide glide_;
    int32_t frameCounter_ = 0;
    bool firstStep_ = true;
    int32_t scrollDelay_ = 1, scrollStep_ = 2;
};

// The battle's scrolling (one per program: the view is the local player's).
cViewScroll& viewScroll();
// Whether the panel covers the bottom of the view: shown, or sliding back.
bool panelShownOrReturning();
