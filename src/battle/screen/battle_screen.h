// The battle screen's entry points that the battle driver calls: one frame per
// frame pass, release at close (the interface's set-up opens it).
#pragma once

// Draws one frame of the battle screen from the world and the local view.
void drawBattleScreen();
// Before the world is released.
void closeBattleScreen();
// A saved game read before the screen opens keeps its view origin (cells)
// for it; the battle's set-up forgets it before each battle's map is read.
void keepSavedView(int cellX, int cellY);
void forgetSavedView();
// The display mode changed: the view, its interface cells, the minimap and
// the cursor are laid out for the graphics library's new mode, the view at
// the same origin. False (logged) when the mode's cells cannot be read.
bool relayBattleScreen();
// The interface cells of the side and mode cannot be read: the game ends
// with their text and the section's problem (when an error reporter runs).
void failInterfaceCells(int side, int displayMode);

#include <cstdint>
#include <string>

// The battle's cursor animations: 0..7 scroll arrows (up, then clockwise),
// then the pointer's meanings.
enum eBattleCursor : int {
    CURSOR_SCROLL_UP = 0,
    CURSOR_NORMAL = 8,
    CURSOR_CONTROL,
    CURSOR_TARGET,
    CURSOR_GROUND,
    CURSOR_ATTACK,
    CURSOR_ACTION,
    CURSOR_HELP,
    CURSOR_BOX,
    CURSOR_COUNT
};

class cGraphicsLib;
class cLista;
class cMinimap;
class cVideoControl;

// What the battle screen draws from: the data file, the map's terrain set and
// the display. Tests and headless runs call it with their own library.
struct tBattleScreenSource {
    std::string dataFile;
    int32_t terrainSet = 0;
    cGraphicsLib* lib = nullptr;
    int32_t side = 0;  // the local player's side picks the interface cells
};
// Loads the tileset and fog masks, checks every terrain word of the map names
// a tile of the tileset, and sets the screen up for the library's display
// mode. False with `error` naming what failed (nothing stays open then).
bool openBattleScreenFrom(const tBattleScreenSource& source, std::string& error);
// One frame from the given sight grid; nothing when the screen is not open.
void drawBattleScreenWith(cLista& sight);
// The display's colours changed: the tileset's palettes are converted anew.
bool reloadBattleScreenColours();
// The screen while open (null otherwise).
cVideoControl* battleScreen();
cMinimap* battleMinimap();
// The minimap leaves the view's corner for its place on the panel (the
// minimap hotspot's rectangle, once the interface's hotspots are loaded).
void placeMinimap(int x, int y, int w, int h);
// The same at the minimap hotspot's rectangle of the loaded hotspots (nothing
// before they are loaded).
void placeMinimapOnItsHotspot();
// After a load: the minimap laid out again on its panel place, its terrain,
// dots and image made anew for the loaded map, and its attack alerts free
// to show at once (their turns belonged to the battle before the load).
void rebuildMinimapAfterLoad();

// The battle loop's jobs for the local view (each does nothing while the
// screen is closed): the remembered buildings follow what the local player
// sees; the minimap gathers its dots; the minimap composes its image.
void refreshRememberedBuildings();
void collectBattleMinimapDots();
void composeBattleMinimap();
// The world's reports to the remembered buildings: an object came, an object
// went, and a building died whose death effect `fx` the local player may see
// (then its remembered look goes with it).
void rememberObject(uint16_t id);
void forgetObject(uint16_t id);
void forgetBuildingIfSeen(uint16_t building, uint16_t fx);

// The world's events on the minimap (nothing while the screen is closed): a
// ping at a cell (of `object` when not 0), forced or not, in red or, with
// `alternativeColour`, green; an object's dot blinks.
void pingMinimap(int x, int y, bool force, uint16_t object, bool alternativeColour = false);
void blinkOnMinimap(uint16_t id);
