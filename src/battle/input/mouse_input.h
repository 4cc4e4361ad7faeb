// The battle frame's mouse record: what lies under the cursor, what the
// player did this frame, the selection-box gesture and the cursor's look.
// Every later interface step reads `mouseState` instead of the devices.
// Everything here is local to one machine and never feeds the simulation.
#pragma once
#include <cstdint>

#include "battle/commands/bat_info.h"
#include "battle/screen/view_scroll.h"  // kEdgeHotspots: 0..11 scroll the view
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"

// What lies under the cursor.
enum eHitKind : int32_t {
    HIT_NONE = 0,
    HIT_MINIMAP,
    HIT_HOTSPOT,
    HIT_GROUND,
    HIT_FRIEND,
    HIT_FOE,
    HIT_GHOST,
    HIT_GHOST_FOE,
    HIT_WAYPOINT,
};

// What the player did this frame.
enum eClickKind : int32_t {
    CLICK_NONE = 0,
    CLICK_HOTSPOT,
    CLICK_GROUND,
    CLICK_GROUND_RIGHT,
    CLICK_OBJECT,
    CLICK_OBJECT_RIGHT,
    CLICK_GHOST,
    CLICK_GHOST_RIGHT,
    CLICK_BOX,
    CLICK_MINIMAP,
    CLICK_MINIMAP_DRAG,
    CLICK_MINIMAP_RIGHT,
    CLICK_WAYPOINT,
    CLICK_WAYPOINT_RIGHT,
};

// Class of what the minimap shows at a cell.
enum eMinimapClass : int32_t {
    MINI_FRIEND = 0,
    MINI_FOE,
    MINI_GHOST,
    MINI_GHOST_FOE,
    MINI_NOTHING,
};

constexpr int32_t kMinimapHotspot = 12;
constexpr int32_t kClickListSize = 4098;
constexpr uint8_t kNoHitRoute = 255;

struct tMouseState {
    tInputState input;
    // The key pressed this frame as the devices gave it, before a shortcut
    // or an edit field took it.
    int32_t keyPressed = NO_KEY;
    tHotspotEvent event;
    int32_t hotspotUnder = NO_HOTSPOT;
    int32_t hitKind = HIT_NONE;
    uint16_t hitObject = 0;
    tGhostHit hitGhost{};
    uint8_t hitRoute = kNoHitRoute;
    uint8_t hitWaypoint = 0;
    int32_t minimapClass = MINI_NOTHING;
    uint16_t clickList[kClickListSize] = {};
    int32_t clickCount = 0;
    int32_t clickKind = CLICK_NONE;
};
extern tMouseState mouseState;

// The interface parts the mouse pass consults; empty hooks mean help mode is
// off and no edit field holds the keyboard (nothing of the battle depends on
// either).
struct tMouseInputHooks {
    bool (*helpChoosing)() = nullptr;
    bool (*keyboardFocused)() = nullptr;
    bool (*showRoutes)() = nullptr;  // the player's route display setting
};
extern tMouseInputHooks mouseInputHooks;

// The per-frame pass: devices, hotspots, hit test, click machine, cursor.
void readMouseInput();
// Fills the hit fields of `mouseState` from its input and fired hotspot.
void mapHitTest();
// An air object the local player may point at or box: not hidden, and a
// cloaked unit only when it is allied to him.
bool airObjectShows(uint16_t id);
// The class of what the minimap shows around cell (x, y); sets `hitObject`
// and `hitGhost`.
int32_t minimapHitTest(int32_t cellX, int32_t cellY);
// The minimap pixel under the cursor of `mouseState` (relative to the
// minimap's image, which may lie inside a larger hotspot); not held inside it.
class cMinimap;
void minimapPixelUnderCursor(const cMinimap& minimap, int32_t& px, int32_t& py);
// 1 when the command waiting for a target lets route handles be hit.
int routeHandlesHittable(int32_t orderMode);
// The edge hotspot that the arrow keys stand for, NO_HOTSPOT for none.
int32_t arrowKeyHotspot(bool up, bool right, bool down, bool left);

// The box gesture, the cursor in viewport pixels.
void beginSelectionBox();
void dragSelectionBox();
// Ends the box into `mouseState`'s click fields.
void finishSelectionBox();

// The cursor for the frame's hit; the sequencer is given it when it differs.
int32_t chooseCursor();
void updateCursorIcon();
// One row of the cursor table: the cursor for `hitKind` (3..8) under the
// waiting command, for the object or remembered building hit.
int32_t cursorForCommand(int32_t orderMode, int32_t hitKind, uint16_t object, const tGhostHit& ghost);
