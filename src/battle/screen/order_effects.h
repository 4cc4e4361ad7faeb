// The local player's order-feedback markers: for a moment after an order, its
// target blinks (an object, a remembered building, a route waypoint) or a
// small animation plays on the clicked ground. Everything here is this
// machine's view: it never feeds the simulation or a checksum.
#pragma once
#include <cstdint>

#include "battle/commands/bat_info.h"  // tGhostHit

class cDrawLists;

constexpr int32_t kOrderMarkerCapacity = 32;
// A blink phase lasts this many timer ticks; a cycle is eight steps down and
// eight steps up.
constexpr int32_t kMarkerPhaseTicks = 60;
constexpr int32_t kMarkerBlinkSteps = 18;
constexpr int32_t kMarkerFaintLevel = 8;
constexpr int32_t kMarkerBlinkCycles = 3;

// Marker kinds, as `pendingMarkerKind` of the interface names them.
enum : int32_t {
    MARKER_NONE = 0,
    MARKER_OBJECT = 1,
    MARKER_GHOST = 2,
    MARKER_GROUND = 3,
    MARKER_WAYPOINT = 4,
};

struct tOrderMarker {
    int32_t kind = MARKER_NONE;
    int32_t level = 0;      // shade: 8 faint .. 0 full
    int32_t remaining = 0;  // ticks left of the current phase
    int32_t lastTime = 0;
    int32_t fading = 0;     // 1 while the level goes down
    int32_t ended = 0;      // removed at the next update
    uint16_t object = 0;    // MARKER_OBJECT
    int32_t cycles = 0;
    int32_t steps = 0;
    int32_t x = 0, y = 0;   // MARKER_GROUND: map pixel of the animation's corner
    int32_t frame = 0;      // MARKER_GROUND
    tGhostHit ghost{};      // MARKER_GHOST
    int32_t route = 0, waypoint = 0, cellX = 0, cellY = 0;  // MARKER_WAYPOINT
};

// What the markers need from panels that live elsewhere; empty hooks leave
// those panels as they are (the markers themselves still run).
struct tOrderEffectsHooks {
    // The route editor redraws its lines (a waypoint marker came or went).
    void (*refreshRouteLines)() = nullptr;
    // Draws one waypoint marker at the palette level (0 full .. 8 faint).
    void (*drawWaypointMarker)(int32_t cellX, int32_t cellY, int32_t route, int32_t number, int32_t level) = nullptr;
};
extern tOrderEffectsHooks orderEffectsHooks;

class cOrderEffects {
public:
    void reset() { count_ = 0; }

    // The marker of the pending order `order` (nothing when it or `kind` is
    // 0). For a ground point (x, y) is the order's cell; `ghost` null takes
    // the remembered building under the cursor. Returns the marker's slot + 1
    // (an equal marker already running, or the new one), 0 when none was
    // added (the table full, or a marker the selection makes pointless).
    int add(int32_t order, int32_t kind, int32_t x, int32_t y, uint16_t object, const tGhostHit* ghost);
    // A blinking marker on an object, without the minimap blink (scripts);
    // slot + 1 as for add, 0 when the table is full.
    int addObject(uint16_t id);
    // The object went away: its marker ends at the next update.
    void dropObject(uint16_t id);

    bool hasObject(uint16_t id) const;
    bool hasRoutePoint() const;
    bool hasRoutePointAt(int32_t route, int32_t waypoint) const;

    // Per frame at timer reading `now`: ages, ends and marks the markers.
    void update(int32_t now);

    // The draw lists' contributions; `scrollX`/`scrollY` is the view origin
    // in map pixels. drawObjectOverlay is true when it drew the object's
    // overlay (the normal one is then left out).
    bool drawObjectOverlay(uint16_t id, int layer, cDrawLists& lists, int32_t scrollX, int32_t scrollY) const;
    void drawGhostMarker(int32_t cellX, int32_t cellY, int layer, cDrawLists& lists, int32_t scrollX,
                         int32_t scrollY) const;
    // Ground animations and waypoint markers, in the screen's panel pass.
    void drawMarkers() const;

    int32_t count() const { return count_; }
    const tOrderMarker& marker(int32_t i) const { return markers_[i]; }
    // The timer reading add and addObject stamp new markers with.
    int32_t (*clock)() = nullptr;

private:
    int32_t now() const;
    int findObject(uint16_t id) const;
    int append(const tOrderMarker& m);
    bool selectionOwnsTarget(int32_t kind, int32_t x, int32_t y, uint16_t object) const;
    int addGhost(const tGhostHit* ghost);
    int addGround(int32_t x, int32_t y);
    int addWaypoint();
    void age(tOrderMarker& m, int32_t now);
    void checkTarget(tOrderMarker& m) const;
    void removeAt(int32_t i);

    tOrderMarker markers_[kOrderMarkerCapacity];
    int32_t count_ = 0;
};

// The battle's markers while a battle runs; null otherwise.
extern cOrderEffects* orderEffects;

// Whether a type's sprite box at map pixel (x, y) touches a cell marked for
// redraw on the battle screen (false without a screen).
bool spriteAreaDirty(int32_t type, int32_t x, int32_t y);
// Marks for redraw the screen cells under a marker (its cells, its box).
void markMarkerArea(const tOrderMarker& m);
// The panel pass's hook: the running battle's ground and waypoint markers.
void drawOrderMarkers();
// The removal hook: the object's marker ends.
void dropOrderEffectsOf(uint16_t id);
