// The battle screen's life: opened after the map is read, one frame per
// frame pass, closed before the world goes.
#include "battle/battle_screen.h"

#include <memory>

#include "base/app_state.h"
#include "base/data_file.h"
#include "base/error_reporter.h"
#include "base/log_file.h"
#include "base/string_table.h"
#include "battle/bat_info.h"
#include "battle/fog_mask.h"
#include "battle/screen_composition.h"
#include "battle/terrain_art.h"
#include "battle/tile_blitters.h"
#include "engine/graphics_lib.h"
#include "world/battle_map.h"
#include "world/cell_grid.h"
#include "world/lista.h"
#include "world/map_size.h"

namespace {

// Index into the string table, read through text() when the screen cannot open; the English
// fallback is used while no table is loaded.
constexpr int kTextTerrainFailed = 25;
constexpr int kTextFogFailed = 27;

struct tScreenState {
    cVideoControl video;
    cTerrainArt terrain;
    cFogMask fog;
    tBattleScreenSource source;
    // Starts at -1 so that a step count of 0 already differs from it and the first frame counts as
    // following a step.
    int32_t lastStep = -1;
};
std::unique_ptr<tScreenState> screen;

// Only the width decides, and the widest match wins: 1024 gives 2, 1023 gives 1, 799 gives 0.
int displayModeOf(const cGraphicsLib& lib) { return lib.width() >= 1024 ? 2 : lib.width() >= 800 ? 1 : 0; }

// The first map cell whose terrain word names a tile the tileset lacks; false when none.
bool missingTile(const cTerrainArt& art, int& x, int& y) {
    // Without a grid there is nothing to check. Otherwise x and y stop at the offending cell for
    // the caller's message; with 64 tiles, index 63 passes and 64 is missing.
    if (!cellGrid) return false;
    for (x = 0; x < battleMapSize.width; ++x)
        for (y = 0; y < battleMapSize.height; ++y)
            if ((cellGrid->terrain(x, y) & TERRAIN_TILE_MASK) >= art.tileCount()) return true;
    return false;
}

const char* text(int k, const char* fallback) { return strings ? (*strings)[k] : fallback; }

}  // namespace

// The earlier screen goes first, so after a failure none is open and error holds the reason. The
// new state is built aside and published only once terrain, fog and map have all passed.
bool openBattleScreenFrom(const tBattleScreenSource& source, std::string& error) {
    screen.reset();
    const char* tag = terrainArtTag(source.terrainSet);
    if (!tag || !source.lib) {
        error = "the map's terrain set " + std::to_string(source.terrainSet) + " has no tileset";
        return false;
    }
    auto s = std::make_unique<tScreenState>();
    if (!s->terrain.load(source.dataFile, tag, source.lib->format())) {
        error = describeSectionProblem(source.dataFile, tag);
        return false;
    }
    if (!s->fog.load(source.dataFile, "[FOG_MSK]")) {
        error = describeSectionProblem(source.dataFile, "[FOG_MSK]");
        return false;
    }
    int x = 0, y = 0;
    if (missingTile(s->terrain, x, y)) {
        error = "the map names a tile the tileset " + std::string(tag) + " lacks, at cell " + std::to_string(x) + ", " +
                std::to_string(y);
        return false;
    }
    setFogPixelFormat(source.lib->format());
    s->source = source;
    // The control keeps addresses inside the heap-held state. Moving the unique_ptr below moves
    // only ownership, so they stay valid; holding the state by value and moving it would break
    // them.
    s->video.terrain = &s->terrain;
    s->video.fog = &s->fog;
    s->video.setup(displayModeOf(*source.lib));
    screen = std::move(s);
    videoControl = &screen->video;
    dirtyCells = &screen->video.cells;
    return true;
}

void drawBattleScreenWith(cLista& sight) {
    if (!screen) return;
    if (interf) {
        localView.revealMap = interf->revealMap != 0;
        localView.fogOfWar = interf->fogOfWar != 0;
    }
    // A game step ran since the last frame: the visibility caches go stale
    // after this frame.
    if (batInfo && batInfo->stepCount != screen->lastStep) {
        // Several frames may share one step: counts 7, 7, 8 raise the flag on the first and third
        // frame. Two steps between frames raise it once.
        screen->lastStep = batInfo->stepCount;
        screen->video.stepRan = true;
    }
    screen->video.drawFrame(*screen->source.lib, sight);
}

bool reloadBattleScreenColours() {
    if (!screen) return false;
    const tBattleScreenSource& s = screen->source;
    const int ok = screen->terrain.reload(s.dataFile, terrainArtTag(s.terrainSet), s.lib->format());
    // This and the full redraw happen even when the reload failed; only the return value tells.
    setFogPixelFormat(s.lib->format());
    screen->video.markWholeView();
    return ok != 0;
}

cVideoControl* battleScreen() { return screen ? &screen->video : nullptr; }

void openBattleScreen() {
    if (!graphicsLib || !battleMap) return;
    std::string error;
    if (openBattleScreenFrom({dataFilePath, battleMap->terrainSet, graphicsLib}, error)) return;
    logLine("Error: the battle screen cannot open: %s", error.c_str());
    // The message is chosen by the section tag in the error text, so rewording those errors must
    // keep the tag.
    const bool fog = error.find("[FOG_MSK]") != std::string::npos;
    if (errorReporter)
        errorReporter->fatal(fog ? text(kTextFogFailed, "Cannot read the fog masks.")
                                 : text(kTextTerrainFailed, "Cannot read the terrain artwork."),
                             error);
}

void drawBattleScreen() {
    if (lista) drawBattleScreenWith(*lista);
}

void closeBattleScreen() {
    // The globals are cleared before the state goes, and only if they point into this screen, so
    // another owner's control stays installed.
    if (videoControl == battleScreen()) videoControl = nullptr;
    if (screen && dirtyCells == &screen->video.cells) dirtyCells = nullptr;
    screen.reset();
}
