// The battle screen's life: opened after the map is read, one frame per
// frame pass, closed before the world goes.
#include "battle/screen/battle_screen.h"
#include "battle/screen/message_lines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/timer_lib.h"
#include "base/data_file.h"
#include "base/error_reporter.h"
#include "base/fatal_texts.h"
#include "base/log_file.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/fog_mask.h"
#include "battle/screen/minimap.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/terrain_art.h"
#include "battle/screen/tile_blitters.h"
#include "battle/commands/local_player.h"
#include "engine/anim_sequencer.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/movement/route_table.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "objects/object.h"
#include "objects/object_lists.h"

namespace {

constexpr int kTextCellsFailed = FATAL_TEXT_CELLS;

constexpr int kMinimapPanel[3] = {96, 112, 128};
constexpr uint16_t kSelectedRouteColour = 0xFFFF, kEditedRouteColour = 0xFFE0;
constexpr int kNoRoute = 255;
constexpr uint8_t kRouteLost = 254, kRouteNumberMask = 0x0F;
constexpr int kPingSpritesConstant = 142, kPingCentreConstant = 143;
// The pings' pace: our choice, as the constants give no entry for it.
constexpr int32_t kPingStepMs = 100;
constexpr int kPingSteps = 8;
// Slide states of the panel the minimap sits in.
constexpr int kPanelRestsShown = 0, kPanelRestsHidden = 1;
constexpr int kMinimapMargin = 4;

struct tScreenState {
    cVideoControl video;
    cTerrainArt terrain;
    cFogMask fog;
    cMinimap minimap;
    cGhostBuildings ghosts;
    tBattleScreenSource source;
    int32_t lastStep = -1;
    // The minimap's pixels as last drawn, and where: a frame that draws the
    // same again shows nothing new there.
    std::vector<uint16_t> minimapShown;
    int minimapShownY = -1;
};
std::unique_ptr<tScreenState> screen;

int displayModeOf(const cGraphicsLib& lib) { return lib.width() >= 1024 ? 2 : lib.width() >= 800 ? 1 : 0; }

// The first map cell whose terrain word names a tile the tileset lacks; false when none.
bool missingTile(const cTerrainArt& art, int& x, int& y) {
    if (!cellGrid) return false;
    for (x = 0; x < battleMapSize.width; ++x)
        for (y = 0; y < battleMapSize.height; ++y)
            if ((cellGrid->terrain(x, y) & TERRAIN_TILE_MASK) >= art.tileCount()) return true;
    return false;
}

const char* text(int k, const char* fallback) { return strings ? (*strings)[k] : fallback; }

// The view of a saved game, kept from its load until the screen opens.
std::optional<std::pair<int, int>> savedView;

// The view starts where the saved game left it, else centred on the local
// player's start, which also becomes the last event's cell.
void placeStartView(tScreenState& s) {
    cVideoControl& v = s.video;
    if (savedView) {
        v.scrollTo(savedView->first, savedView->second);
        savedView.reset();
        return;
    }
    const tPlayerInfo* local = players ? players->info(PLAYER_LOCAL) : nullptr;
    if (!local) return;
    v.scrollTo(local->startX - v.cols / 2, local->startY - v.rows / 2);
    s.minimap.setLastEvent(local->startX, local->startY);
}

// The minimap sits in the top right corner of the view until the panels come.
void layoutMinimap(tScreenState& s) {
    const int mode = displayModeOf(*s.source.lib), panel = kMinimapPanel[mode];
    const cVideoControl& v = s.video;
    s.minimap.layout(battleMapSize.width, battleMapSize.height, panel, panel,
                     v.viewX + v.viewWidth - panel - kMinimapMargin, kMinimapMargin, mode);
    s.minimap.renderTerrain(s.terrain);
}

// The routes the local selection follows: each unit's order route and home
// route and each building's rally route, every route once.
std::vector<int> selectedRoutes() {
    std::vector<int> routes;
    if (!interf || !players) return routes;
    const auto add = [&](uint8_t path) {
        if (path >= kRouteLost) return;
        const int route = path & kRouteNumberMask;
        if (std::find(routes.begin(), routes.end(), route) == routes.end()) routes.push_back(route);
    };
    for (int i = 0; i < std::min<int>(interf->selectionCount, kMaxSelection); ++i) {
        const uint16_t id = interf->selectionIds[i];
        if (!isObjectIdInRange(id) || !isValidObjectId(id) || !isLocalPlayer(objectPool[id].player)) continue;
        const tObject& o = objectPool[id];
        const tOrder order = o.order;
        add(order.path);
        add(o.homeRoute);
        if (typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING) add(o.get<uint8_t>(OFS_RALLY_ROUTE));
    }
    return routes;
}

// Over the copied image: the selection's routes in white and the edited one
// in its own colour, each blending to grey, then the pings.
void drawMinimapRoutesAndPings(tScreenState& s) {
    cGraphicsLib& lib = *s.source.lib;
    const int player = localPlayerIndex();
    for (int route : selectedRoutes()) s.minimap.drawRoute(lib, routeTable, player, route, kSelectedRouteColour);
    const int edited = screenInterfaceHooks.editedRoute ? screenInterfaceHooks.editedRoute() : kNoRoute;
    if (edited != kNoRoute) s.minimap.drawRoute(lib, routeTable, player, edited, kEditedRouteColour);
    if (hasConstant(kPingCentreConstant))
        s.minimap.drawPings(lib, constant32(kPingSpritesConstant), constant16(2 * kPingCentreConstant) / 2,
                            constant16(2 * kPingCentreConstant + 1) / 2);
}

// True when the minimap just drawn at (x, y) differs from the last one drawn,
// which it then replaces.
bool minimapChanged(tScreenState& s, int x, int y) {
    cGraphicsLib& lib = *s.source.lib;
    const int w = std::max(0, std::min(s.minimap.width(), lib.width() - x));
    const int h = std::max(0, std::min(s.minimap.height(), lib.height() - y));
    std::vector<uint16_t> now(size_t(w) * size_t(h));
    int pitch = 0;
    const uint8_t* page = reinterpret_cast<const uint8_t*>(lib.lockTarget(pitch, nullptr));
    if (!page || x < 0 || y < 0) {
        if (page) lib.unlockTarget();
        return true;
    }
    for (int row = 0; row < h; ++row)
        std::memcpy(now.data() + size_t(row) * size_t(w), page + size_t(y + row) * size_t(pitch) + size_t(x) * 2, size_t(w) * 2);
    lib.unlockTarget();
    if (now == s.minimapShown && y == s.minimapShownY) return false;
    s.minimapShown.swap(now);
    s.minimapShownY = y;
    return true;
}

// The minimap goes with the panel: none while the panel is hidden, moved down
// by the slide while it slides (its routes and pings only where it rests).
// It is drawn in the panel pass, under what that pass draws later (the help
// box, the tooltips, the pointer); where its picture changed, its cells are
// composed and shown.
void drawMinimap(tScreenState& s) {
    cVideoControl& v = s.video;
    s.minimap.setView(v.scrollCellX, v.scrollCellY, v.cols, v.rows);
    const int slide = interf ? interf->panelSlideState : kPanelRestsShown;
    if (slide == kPanelRestsHidden) return;
    const int shiftY = slide == kPanelRestsShown || !interf ? 0 : interf->panelOffset;
    if (s.minimap.originY() + shiftY >= v.screenHeight) return;
    if (interf && interf->minimapFrameColour) s.minimap.setFrameColour(interf->minimapFrameColour);
    cGraphicsLib& lib = *s.source.lib;
    int pitch = 0;
    if (uint8_t* screen = reinterpret_cast<uint8_t*>(lib.lockTarget(pitch, nullptr))) {
        s.minimap.draw(screen, pitch, v.screenWidth, v.screenHeight, shiftY);
        lib.unlockTarget();
    }
    if (shiftY == 0) drawMinimapRoutesAndPings(s);
    if (minimapChanged(s, s.minimap.originX(), s.minimap.originY() + shiftY))
        v.cells.markRectDirty(s.minimap.originX() - v.viewX, s.minimap.originY() + shiftY, s.minimap.width(), s.minimap.height());
}

// The minimap's image anew from what the world holds now: a new layout
// leaves it blank until then.
void redrawMinimap(tScreenState& s) {
    s.minimap.collectDots();
    s.ghosts.collectMinimapDots(s.minimap);
    if (lista) s.minimap.compose(*lista, !localView.revealMap, localView.fogOfWar);
}

// The objects the map brought before the screen opened are remembered at
// once (with what the map's reveal markers showed); from then on the world
// reports each one that comes or goes.
void catchUp(tScreenState& s) {
    static const std::vector<tLoadReveal> kNoReveals;
    rememberAtOpening(s.ghosts, battleMap ? battleMap->loadReveals : kNoReveals);
    redrawMinimap(s);
}

// The cursor of the side and mode: clipped to the screen, at its centre, with
// the side's and mode's animations (a refused section is logged and leaves
// no cursor) and the plain pointer, animation 8, shown.
void loadBattleCursor(const tBattleScreenSource& source, const char* cellsTag) {
    logLine("Reading mouse icons...\n");
    if (!inputLib || !inputLib->initialised()) return;
    const int w = source.lib->width(), h = source.lib->height();
    inputLib->setClipRect(0, 0, w, h);
    inputLib->setCursorPos(w / 2, h / 2);
    if (!mouseAnim) mouseAnim = new cAnimSequencer;
    // The cells' tag names the side and mode: "[MAPA_CEL_HUM_640]".
    const std::string tag = "[MOUSE_ANIM_" + std::string(cellsTag + sizeof "[MAPA_CEL_" - 1);
    mouseAnim->load(source.dataFile, tag.c_str(), inputLib, timerLib);
    mouseAnim->select(CURSOR_NORMAL);
    mouseAnim->restart();
}

// The battle's cursor goes with its screen; the menu's pointer names a
// sprite of another bank, so none is drawn until the next animation sets one.
void releaseBattleCursor() {
    if (!mouseAnim) return;
    delete mouseAnim, mouseAnim = nullptr;
    if (inputLib) inputLib->setCursorLook(-1, 0, 0);
}

// The map's terrain artwork and the fog masks; every tile the map names must be there.
bool readArtwork(tScreenState& s, const tBattleScreenSource& source, const char* tag, std::string& error) {
    logLine("Reading terrain artwork...\n");
    if (!s.terrain.load(source.dataFile, tag, source.lib->format())) {
        error = describeSectionProblem(source.dataFile, tag);
        return false;
    }
    if (!s.fog.load(source.dataFile, "[FOG_MSK]")) {
        error = describeSectionProblem(source.dataFile, "[FOG_MSK]");
        return false;
    }
    int x = 0, y = 0;
    if (!missingTile(s.terrain, x, y)) return true;
    error = "the map names a tile the tileset " + std::string(tag) + " lacks, at cell " + std::to_string(x) + ", " +
            std::to_string(y);
    return false;
}

}  // namespace

void keepSavedView(int cellX, int cellY) { savedView = {cellX, cellY}; }
void forgetSavedView() { savedView.reset(); }

bool openBattleScreenFrom(const tBattleScreenSource& source, std::string& error) {
    screen.reset();
    const char* tag = terrainArtTag(source.terrainSet);
    if (!tag || !source.lib) {
        error = "the map's terrain set " + std::to_string(source.terrainSet) + " has no tileset";
        return false;
    }
    auto s = std::make_unique<tScreenState>();
    const char* cellsTag = interfaceCellsTag(source.side, displayModeOf(*source.lib));
    s->video.setup(displayModeOf(*source.lib));
    logLine("Reading interface cells information...\n");
    if (!cellsTag || !s->video.readInterfaceCells(source.dataFile, cellsTag)) {
        error = cellsTag ? describeSectionProblem(source.dataFile, cellsTag) : "the local side has no interface cells";
        return false;
    }
    loadBattleCursor(source, cellsTag);
    if (!readArtwork(*s, source, tag, error)) {
        releaseBattleCursor();
        return false;
    }
    logLine("Calculating selection subpalettes...\n");
    calcSelectionSubpalettes(s->video, source.lib->format());
    setFogPixelFormat(source.lib->format());
    s->source = source;
    s->video.terrain = &s->terrain;
    s->video.fog = &s->fog;
    layoutMinimap(*s);
    placeStartView(*s);
    screen = std::move(s);
    screenInterfaceHooks.drawMinimap = [] {
        if (screen) drawMinimap(*screen);
    };
    videoControl = &screen->video;
    dirtyCells = &screen->video.cells;
    ghostBuildings = &screen->ghosts;
    catchUp(*screen);
    return true;
}

void pingMinimap(int x, int y, bool force, uint16_t object, bool alternativeColour) {
    if (screen) screen->minimap.ping(x, y, alternativeColour, object, force, displayModeOf(*screen->source.lib));
}

void blinkOnMinimap(uint16_t id) {
    if (screen && isObjectIdInRange(id)) screen->minimap.blinkObject(id, 0, false);
}

void drawBattleScreenWith(cLista& sight) {
    if (!screen) return;
    // The pings step on the wall clock.
    if (timerLib && timerLib->rate() > 0)
        screen->minimap.updatePings(int32_t(int64_t(timerLib->getTicks()) * 1000 / timerLib->rate()), kPingStepMs, kPingSteps);
    if (interf) {
        localView.revealMap = interf->revealMap != 0;
        localView.fogOfWar = interf->fogOfWar != 0;
    }
    // A game step ran since the last frame: the visibility caches go stale
    // after this frame.
    if (batInfo && batInfo->stepCount != screen->lastStep) {
        screen->lastStep = batInfo->stepCount;
        screen->video.stepRan = true;
    }
    screen->video.drawFrame(*screen->source.lib, sight);
}

bool reloadBattleScreenColours() {
    if (!screen) return false;
    const tBattleScreenSource& s = screen->source;
    const int ok = screen->terrain.reload(s.dataFile, terrainArtTag(s.terrainSet), s.lib->format());
    setFogPixelFormat(s.lib->format());
    screen->video.markWholeView();
    return ok != 0;
}

cVideoControl* battleScreen() { return screen ? &screen->video : nullptr; }

cMinimap* battleMinimap() { return screen ? &screen->minimap : nullptr; }

void placeMinimap(int x, int y, int w, int h) {
    if (!screen || w <= 0 || h <= 0) return;
    const cVideoControl& v = screen->video;
    screen->minimap.layout(battleMapSize.width, battleMapSize.height, w, h, x, y, displayModeOf(*screen->source.lib));
    screen->minimap.renderTerrain(screen->terrain);
    screen->minimap.setView(v.scrollCellX, v.scrollCellY, v.cols, v.rows);
    redrawMinimap(*screen);
}

namespace {
constexpr int kMinimapHotspot = 12;  // the minimap's area among the battle's hotspots
}  // namespace

void placeMinimapOnItsHotspot() {
    if (!hotspotLib || hotspotLib->count() <= kMinimapHotspot) return;
    const tHotspot& h = hotspotLib->hotspot(kMinimapHotspot);
    placeMinimap(h.x, h.y, h.w, h.h);
}

void rebuildMinimapAfterLoad() {
    if (!screen) return;
    placeMinimapOnItsHotspot();
    collectBattleMinimapDots();
    composeBattleMinimap();
    screen->minimap.clearAlerts();
}

bool relayBattleScreen() {
    if (!screen) return false;
    tScreenState& s = *screen;
    const int mode = displayModeOf(*s.source.lib);
    const int x = s.video.scrollCellX, y = s.video.scrollCellY;
    const char* cellsTag = interfaceCellsTag(s.source.side, mode);
    s.video.setup(mode);
    calcSelectionSubpalettes(s.video, s.source.lib->format());
    if (!cellsTag || !s.video.readInterfaceCells(s.source.dataFile, cellsTag)) {
        logLine("Error: the interface cells of display mode %d cannot be read\n", mode);
        return false;
    }
    s.video.scrollTo(x, y);
    layoutMinimap(s);
    placeMinimapOnItsHotspot();
    // The remembered buildings stay as they are: only the minimap is drawn anew.
    redrawMinimap(s);
    loadBattleCursor(s.source, cellsTag);
    return true;
}

void failInterfaceCells(int side, int displayMode) {
    const char* tag = interfaceCellsTag(side, displayMode);
    const std::string cause = tag ? describeSectionProblem(dataFilePath, tag) : "no interface cells for the mode";
    logLine("Error: %s\n", cause.c_str());
    if (errorReporter) errorReporter->fatal(text(kTextCellsFailed, "Cannot read the interface cells."), cause);
}

void refreshRememberedBuildings() {
    if (screen) screen->ghosts.refresh(false);
}

void collectBattleMinimapDots() {
    if (!screen) return;
    screen->minimap.collectDots();
    screen->ghosts.collectMinimapDots(screen->minimap);
}

void composeBattleMinimap() {
    if (screen && lista) screen->minimap.compose(*lista, !localView.revealMap, localView.fogOfWar);
}

void rememberObject(uint16_t id) {
    if (screen) screen->ghosts.add(id);
}

void forgetObject(uint16_t id) {
    if (screen) screen->ghosts.remove(id, false);
}

void forgetBuildingIfSeen(uint16_t building, uint16_t fx) {
    if (screen && isObjectHidden(fx) == 0) screen->ghosts.remove(building, true);
}

void drawBattleScreen() {
    if (!lista || !screen) return;
    drawBattleScreenWith(*lista);
    screen->source.lib->present();
}

void closeBattleScreen() {
    if (videoControl == battleScreen()) videoControl = nullptr;
    if (screen && dirtyCells == &screen->video.cells) dirtyCells = nullptr;
    if (screen && ghostBuildings == &screen->ghosts) ghostBuildings = nullptr;
    if (screen) releaseBattleCursor();
    screen.reset();
}
