// Battle set-up and close: the battle's objects and blocks from a game set-up
// and an installation, the session start, and at close the results, the
// statistics and the release of everything in a fixed order.
#include "battle/battle_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/const_table.h"
#include "base/data_file.h"
#include "base/data_section.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "base/timer_lib.h"
#include "battle/commands/battle_clock.h"
#include "battle/frame/battle_interface.h"
#include "battle/battle_loop.h"
#include "battle/screen/battle_screen.h"
#include "battle/panels/connection_panel.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/panels/message_history.h"
#include "battle/panels/lab_panel.h"
#include "battle/panels/message_boxes.h"
#include "battle/panels/message_panel.h"
#include "battle/screen/message_lines.h"
#include "battle/commands/multi.h"
#include "battle/screen/order_effects.h"
#include "battle/panels/route_panel.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/status_box.h"
#include "battle/panels/symbol_lib.h"
#include "battle/screen/terrain_art.h"
#include "battle/input/unit_groups.h"
#include "battle/panels/unit_panel.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "net/loop_transport.h"
#include "net/protocol.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/command_pages.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/damage.h"
#include "world/combat/wind_fire.h"
#include "world/economy/economy.h"
#include "world/economy/maintenance.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/map/battle_map.h"
#include "world/setup/battle_map_reader.h"
#include "world/map/cell_grid.h"
#include "world/map/locations.h"
#include "world/map/map_header.h"
#include "world/map/map_info_reader.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_timers.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/sight/lista.h"
#include "world/sight/sight_spy.h"

namespace {

// Every object of one battle; the globals point into it while it runs.
struct tBattle {
    std::unique_ptr<cCellGrid> grid = std::make_unique<cCellGrid>();
    cObjectLists lists;
    cPlayerTable table;
    cLista sight;
    cTriggers trig;
    cLocations locs;
    cBattleMap map;
    cRandom random;
    std::unique_ptr<cOrderQueue> queue = std::make_unique<cOrderQueue>();
    std::unique_ptr<cMoveGrid> move = std::make_unique<cMoveGrid>();
    cEconomy money;
    cMaintenance upkeep;
    cPowerGrid power;
    cResearchTree research;
    std::unique_ptr<cIntelligence> spies;  // built after the seed: its deck draws from rnd
    cMarket trade;
    cSightSpy spy;
    cMulti commands;
    cProtocol session;
    std::unique_ptr<cLoopNetwork> loop;  // single player's own transport
    std::unique_ptr<cTimerLib> ownTimer;
    tBatInfo info = {};
    tMissileList missiles;
    cBattleClock clock;
    // This machine's own: what the player is told, and the groups he keeps.
    cMessageLines lines;
    cMessageHistory history;
    cUnitGroups groups;
    cLabPanel labs;
    cOrderEffects markers;
    cSidePanel sidePanel;
    cStatusBox status;
    cRoutePanel routes;
    cConnectionPanel connection;
    cDiplomacyPanel diplomacy;
    cMessagePanel messages;
    std::unique_ptr<cMessageBoxQueue> boxes = std::make_unique<cMessageBoxQueue>();
    cSymbolLib symbolTable;
    std::unique_ptr<cUnitPanel> panel = std::make_unique<cUnitPanel>();
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    tGameSetup setup = {};
    tBattleEnvironment env;
    tCreationHooks savedCreation = {};
    bool localLeaving = false;  // the local player left the battle (window closed)
    bool localQuitLost = false; // ... by quitting to the results: a loss at close
};

std::unique_ptr<tBattle> battle;

void log(const char* text) {
    if (logFile) logFile->write(text);
}

// The process-wide objects that start-up made under the names a battle
// takes over (the player table, the research tree, the generator and the
// idle protocol object): kept here while the battle runs and given back at
// its close, so that shutdown still finds and releases them.
struct tProcessObjects {
    bool held = false;
    cPlayerTable* players = nullptr;
    cResearchTree* researchTree = nullptr;
    cRandom* rnd = nullptr;
    cProtocol* protocol = nullptr;
};
tProcessObjects processObjects;

void installGlobals(tBattle& b) {
    if (!processObjects.held) processObjects = {true, players, researchTree, rnd, protocol};
    cellGrid = b.grid.get();
    objectLists = &b.lists;
    players = &b.table;
    lista = &b.sight;
    triggers = &b.trig;
    locations = &b.locs;
    battleMap = &b.map;
    rnd = &b.random;
    orderQueue = b.queue.get();
    moveGrid = b.move.get();
    economy = &b.money;
    maintenance = &b.upkeep;
    powerGrid = &b.power;
    researchTree = &b.research;
    market = &b.trade;
    sightSpy = &b.spy;
    multi = &b.commands;
    protocol = &b.session;
    batInfo = &b.info;
    installBattleMissiles(&b.missiles);
    interf = b.view.get();
    battleClock = &b.clock;
    // The panels take their places from the battle's constants. A table that
    // holds none yet is not asked: the screen reads the side's and mode's own
    // table and lays the panels out after it.
    const bool constantsRead = constants && constants->count() > 0;
    if (constantsRead) b.lines.loadLayout();
    messageLines = &b.lines;
    messageHistory = b.history.create(&b.clock) ? &b.history : nullptr;
    unitGroups = &b.groups;
    labPanel = &b.labs;
    orderEffects = &b.markers;
    b.sidePanel.reset();
    sidePanel = &b.sidePanel;
    b.status.init();
    if (constantsRead) b.status.loadMetrics();
    statusBox = &b.status;
    b.routes.init();
    routePanel = &b.routes;
    if (constantsRead) b.connection.reset();
    connectionPanel = &b.connection;
    diplomacyPanel = &b.diplomacy;
    messagePanel = &b.messages;
    b.boxes->reset();
    messageBoxes = b.boxes.get();
    symbols = &b.symbolTable;
    unitPanel = b.panel.get();
    passPhases = {};
    forgetRestingParts();
    nextAdviceTurn = 0;
    fastWorkPlayers = 0;
    std::fill(std::begin(debugInvulnerable), std::end(debugInvulnerable), false);
    routeTable.clear();
    clearObjectPool();
}

void clearGlobals() {
    cellGrid = nullptr;
    objectLists = nullptr;
    players = processObjects.players;
    lista = nullptr;
    triggers = nullptr;
    locations = nullptr;
    battleMap = nullptr;
    rnd = processObjects.rnd;
    orderQueue = nullptr;
    moveGrid = nullptr;
    economy = nullptr;
    maintenance = nullptr;
    powerGrid = nullptr;
    researchTree = processObjects.researchTree;
    intelligence = nullptr;
    market = nullptr;
    sightSpy = nullptr;
    multi = nullptr;
    protocol = processObjects.protocol;
    processObjects = {};
    batInfo = nullptr;
    installBattleMissiles(nullptr);
    interf = nullptr;
    battleClock = nullptr;
    messageLines = nullptr;
    messageHistory = nullptr;
    unitGroups = nullptr;
    labPanel = nullptr;
    orderEffects = nullptr;
    sidePanel = nullptr;
    statusBox = nullptr;
    messageBoxes = nullptr;
    routePanel = nullptr;
    connectionPanel = nullptr;
    diplomacyPanel = nullptr;
    messagePanel = nullptr;
    symbols = nullptr;
    unitPanel = nullptr;
}

// The services a battle answers for object creation; the computer player's
// base records come with it (neutral until then). Its events are the program's
// own hook (installed at start-up with the world's hooks).
void installCreationHooks(tBattle& b) {
    b.savedCreation = creationHooks;
    creationHooks.windValue = windValue;
    if (!creationHooks.addBaseBuilding) creationHooks.addBaseBuilding = [](uint16_t, int32_t, int, int, int32_t) {};
    creationHooks.clearOrders = [](uint16_t id) {
        if (orderQueue) orderQueue->clearOrders(id);
    };
}

// The tiles of the terrain set's tileset, or 0 when its section cannot be
// read (a fault of the data file, which the battle screen reports itself).
uint32_t tilesetTiles(const std::string& dataFile, int32_t terrainSet) {
    const char* tag = terrainArtTag(terrainSet);
    std::FILE* f = tag ? openDataSection(dataFile, tag) : nullptr;
    if (!f) return 0;
    int32_t tiles = 0;
    const bool read = readInt32(f, tiles);
    std::fclose(f);
    return read && tiles > 0 && tiles <= kMaxTerrainTiles ? uint32_t(tiles) : 0;
}

// A map whose terrain names a tile its tileset lacks is refused at set-up,
// headless or not, with the same message: the map is outside input, and the
// screen would otherwise end the game over it.
bool terrainFitsTileset(const std::string& dataFile, const cBattleMap& map, std::string& error) {
    const uint32_t tiles = tilesetTiles(dataFile, map.terrainSet);
    if (tiles == 0 || !cellGrid) return true;
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < map.height; ++y)
            if (cellGrid->tile(x, y) >= tiles) {
                error = "it names a tile its tileset " + std::string(terrainArtTag(map.terrainSet)) + " lacks, at cell " +
                        std::to_string(x) + ", " + std::to_string(y);
                return false;
            }
    return true;
}

// Where an installation keeps its maps and its data file.
tMapPlace installedPlace(const std::string& install) {
    const std::string dataFile = plat::joinPath(install, "Veskarn.dat");
    return tMapPlace{plat::joinPath(install, "Maps"), dataFile};
}

// The data file's battle sections and the map's player records, with the
// set-up's slots applied.
bool loadWorld(tBattle& b, const std::string& install, std::string& error) {
    const tMapPlace place = installedPlace(install);
    const std::string& dataFile = place.dataFile;
    // Each section with the log line that names it; the first refusal ends the set-up.
    // A refused section's reason (its record and field) follows the error,
    // as the log says it.
    const auto step = [&](const char* line, auto read) {
        if (!error.empty()) return;
        if (line) log(line);
        clearSectionRefusal();
        read();
        const std::string& refusal = lastSectionRefusal();
        if (!error.empty() && !refusal.empty() && error.find(refusal) == std::string::npos) error += ": " + refusal;
    };
    step("Reading unit information...\n", [&] {
        if (readTypeInfo(dataFile, "[INFOTIPO]") != 1) error = "cannot read the type records of " + dataFile;
        else if (readCommandPages(dataFile, "[COMMAND_PAGES]") != 1) error = "cannot read the command pages of " + dataFile;
    });
    step("Reading guard and fog masks...\n", [&] {
        if (b.sight.loadSightShapes(dataFile) != 1) error = "cannot read the guard masks of " + dataFile;
    });
    step("Reading move tables...\n", [&] {
        if (!b.move->load(dataFile, error)) error = "cannot read the move tables of " + dataFile + ": " + error;
    });
    step(nullptr, [&] {
        if (b.research.load(dataFile) != 1) error = "cannot read the research of " + dataFile;
    });
    step("Reading intelligence information...\n", [&] {
        if (b.spies->load(dataFile) != 1) error = b.spies->lastError();
    });
    step(nullptr, [&] {
        if (!b.power.init()) error = "cannot allocate the power grid";
    });
    step("Reading market information...\n", [&] {
        if (b.trade.load(dataFile, "[MARKET]") != 1) error = "cannot read the market of " + dataFile;
    });
    if (!error.empty()) return false;
    tMaintenanceTuning upkeep;
    if (!loadMaintenanceTuning(dataFile, upkeep, error)) return false;
    b.upkeep.setTuning(upkeep);
    log("Reading player information...\n");
    if (!cBattleMapReader(b.map).readPlayerInformation(place, error)) return false;
    // The sight grid learns whose sight the local view shows, with or
    // without the set-up's slots.
    b.table.applySharedVision(false);
    return true;
}

// The map's objects, after the wind: what they draw from the generator
// follows its two draws on every machine.
bool readBattleMap(tBattle& b, const std::string& install, std::string& error) {
    const tMapPlace place = installedPlace(install);
    const std::string& dataFile = place.dataFile;
    log("Reading battle map...\n");
    if (!cBattleMapReader(b.map).loadFromSetup(place, error)) return false;
    log("Initializing AI unit lists...\n");
    if (hookInstalled(computerPlayerHooks.fillUnitLists, "computerPlayer.fillUnitLists"))
        computerPlayerHooks.fillUnitLists();
    if (!terrainFitsTileset(dataFile, b.map, error)) {
        error = "the map " + setupMapName() + " is refused: " + error;
        return false;
    }
    // The border is closed on both layers before the masks are built: no
    // unit may stand, scatter or be set down there, where no guard sees it.
    b.grid->markBorder(b.map.width, b.map.height);
    b.move->rebuildBlockMasks(b.map.width, b.map.height);
    b.power.setMapSize(b.map.width, b.map.height);
    return true;
}

// The synchronised start of the battle information: wind drawn from the
// seeded generator, no pause, no tick limit.
void initBatInfo(tBattle& b) {
    log("Initializing batInfo...\n");
    resetBatInfo(b.info);
    b.info.windDir = b.random.nextInt(16);
    b.info.windForce = b.random.nextInt(100);
    b.info.windDirTarget = b.info.windDir;
    b.info.windForceTarget = b.info.windForce;
    wind = tWind{};
    wind.windDir = wind.windDirGoal = b.info.windDir;
    wind.windStrength = wind.windStrengthGoal = b.info.windForce;
}

// The view's frame on the minimap, by the local side: human, robot.
constexpr uint16_t kMinimapFrameColours[2] = {0xFD60, 0x279F};

void initInterf(tBattle& b, int32_t speed) {
    log("Initializing interf...\n");
    std::memset(b.view.get(), 0, sizeof(tInterf));
    b.view->interfaceMode = 13;
    b.view->previousMode = 13;
    b.view->orderMode = 0xFFFF;
    b.view->boxSelectEnabled = 1;
    b.view->clickTimer = 60;
    b.view->gameSpeed = speed;
    b.view->fogOfWar = 1;
    const tPlayerInfo* local = b.table.info(PLAYER_LOCAL);
    b.view->minimapFrameColour = kMinimapFrameColours[local && local->side == 1 ? 1 : 0];
    clearPendingOrder(b.view->pendingOrder);
}

int startSession(tBattle& b) {
    log("Initializing timer...\n");
    cTimerLib* timer = b.env.timer;
    if (!timer) {
        b.ownTimer = std::make_unique<cTimerLib>(b.env.headless ? headlessClock() : plat::tickCount);
        timer = b.ownTimer.get();
    }
    timer->init(120);
    timer->stop();
    timer->setTicks(0);
    timer->start();
    b.env.timer = timer;
    const bool single = b.setup.singlePlayer != 0;
    cProtocolTransport* transport = b.env.transport;
    if (!transport && single) {
        // A single player plays through the same session, over a loop of its own.
        b.loop = std::make_unique<cLoopNetwork>();
        transport = b.loop->join(1);
    }
    const tProtocolSizes& sizes = kBattleProtocolSizes;
    if (!transport || !b.session.init(transport, timer, sizes)) return 0;
    const int32_t host = single || b.setup.hostId == b.setup.localId;
    return b.commands.startSession(b.table.localPlayer(), b.table.localController(), host, timer);
}

void syncFailed(tBattle& b) {
    log("Synchronization failed...\n");
    log("Releasing load library...\n");
    b.info.quit = 1;
    appState.appMode = APP_MODE_MENU;
    appState.startScreen = 2;
}

}  // namespace

int32_t battleSyncFailed = 0;
tComputerPlayerHooks computerPlayerHooks;
tSavedBattleHooks savedBattleHooks;

namespace {

// The save the set-up names, over the battle its map made.
bool saveRefused = false;
tRefusedSave refusedSave;

bool loadSavedBattle(const tGameSetup& setup, std::string& error) {
    log("Loading game...\n");
    char name[sizeof setup.saveName + 1] = {};
    std::memcpy(name, setup.saveName, sizeof setup.saveName);
    if (!hookInstalled(savedBattleHooks.loadAtStart, "savedBattle.loadAtStart") ||
        !savedBattleHooks.loadAtStart(name)) {
        error = std::string("the saved game ") + name + " cannot be loaded";
        const char* problem = savedBattleHooks.loadProblem ? savedBattleHooks.loadProblem() : nullptr;
        if (problem && *problem) error += std::string(": ") + problem;
        refusedSave = {name, problem ? problem : ""};
        saveRefused = true;
        return false;
    }
    return true;
}

}  // namespace

int initBattle(const tGameSetup& setup, const tBattleEnvironment& env) {
    if (battle) closeBattle();
    battleSyncFailed = 0;
    battleSetupError().clear();
    saveRefused = false;
    log("\n[Initializing Battle]\n");
    battle = std::make_unique<tBattle>();
    tBattle& b = *battle;
    b.setup = setup;
    b.env = env;
    setRunningBattle(&b.env);
    // The world reads the set-up it plays (slots, pause rule, difficulty) there.
    if (&setup != &appState.gameSetup) appState.gameSetup = setup;
    installGlobals(b);
    installCreationHooks(b);
    b.random.setSeed(setup.randomSeed);
    b.spies = std::make_unique<cIntelligence>();
    intelligence = b.spies.get();
    // A networked battle plays at the normal speed; the player's own setting is kept.
    const int32_t speed = setup.singlePlayer ? env.gameSpeed : 2;
    b.commands.setConfiguredSpeed(speed);
    b.commands.bind(&b.setup, &b.session, &b.info, b.view.get());
    std::string error;
    const std::string install = env.installFolder ? env.installFolder : pathApp;
    log("Allocating memory...\n");
    log("Initializing order effects...\n");
    b.markers.reset();
    bool loaded = loadWorld(b, install, error);
    if (loaded) {
        // The computer players start once the player records say who they
        // are, before the map's objects are created; they take their units
        // from them afterwards.
        log("Initializing artificial intelligence...\n");
        if (hookInstalled(computerPlayerHooks.start, "computerPlayer.start")) computerPlayerHooks.start();
        initInterf(b, speed);
        initBatInfo(b);
        forgetSavedView();
        loaded = readBattleMap(b, install, error);
    }
    if (loaded && setup.fromSave) loaded = loadSavedBattle(setup, error);
    if (!loaded) {
        log(("Battle set-up failed: " + error + "\n").c_str());
        battleSetupError() = error;
        battleSyncFailed = 1;
        syncFailed(b);
        return 0;
    }
    if (!env.headless) openBattleScreen();
    log("Initializing save game feature...\n");
    log("Waiting sound cache flush...\n");
    if (!env.headless && soundManager) soundManager->waitSoundsIdle();
    const int result = startSession(b);
    if (!result) {
        battleSyncFailed = 1;
        syncFailed(b);
        return 0;
    }
    // A loaded battle keeps what its save restored: the texts after the
    // battle and the next map (the cell block), the recipients (their block).
    if (!setup.fromSave) {
        appState.afterBattleText[0] = 0;
        appState.nextMapName[0] = 0;
        b.messages.initRecipients();
    }
    log("Releasing load library...\n");
    log("Running battle...\n");
    if (!env.headless) {
        const tPlayerInfo* local = b.table.info(PLAYER_LOCAL);
        const bool playing = b.table.battleStatus(b.table.localPlayer()) == PLSTATUS_PLAYING;
        startBattleInterface(local && local->side == 1 ? 1 : 0, playing, processInterfaceLibs());
    }
    // After the players and the battle's hotspots: the list and the rows' captions.
    b.connection.reset();
    b.diplomacy.useHotspots(!env.headless);
    b.diplomacy.init();
    b.view->advisoryTick = b.commands.tickObjAtual + 300;
    if (savedBattleHooks.openDialog) savedBattleHooks.openDialog();
    return result;
}

int restartBattleSession() {
    if (!battle) return 0;
    tBattle& b = *battle;
    cTimerLib* timer = b.env.timer;
    if (timer) timer->stop(), timer->setTicks(0);
    const int32_t host = b.setup.singlePlayer || b.setup.hostId == b.setup.localId;
    return b.commands.startSession(b.table.localPlayer(), b.table.localController(), host, timer);
}

int initBattle() {
    tBattleEnvironment env;
    return initBattle(appState.gameSetup, env);
}

std::string& battleSetupError() {
    static std::string error;
    return error;
}

const tRefusedSave* battleSetupRefusedSave() { return saveRefused ? &refusedSave : nullptr; }

namespace {

void keepOutcome(tBattle& b) {
    tBattleOutcome out = {};
    out.playerCount = b.table.count();
    out.localPlayer = b.table.localPlayer();
    for (int32_t p = 0; p < out.playerCount && p < 8; ++p) out.status[p] = b.table.battleStatus(p);
    out.localLost = b.table.count() > 0 && b.table.battleStatus(out.localPlayer) == PLSTATUS_LOST;
    const tPlayerState* local = b.table.state(out.localPlayer);
    out.localLeft = b.localLeaving || (local && local->quit[b.table.localController()]) ? 1 : 0;
    out.syncFailed = battleSyncFailed;
    out.turns = b.commands.tickSyncAtual;
    std::memcpy(out.timeText, b.clock.text(), sizeof out.timeText);
    appState.battleResult[0] = out.localLost;
    appState.battleResult[1] = out.localLeft;
    std::memcpy(appState.battleTimeText, out.timeText, sizeof appState.battleTimeText);
    storeBattleOutcome(out);
}

void writeSoundStatistics() {
    logFile->write("\n[Sound Statistics]\n");
    tSoundStats s{};
    if (!soundManager || !soundManager->getStats(&s)) {
        logFile->write("Sound support disabled\n");
        return;
    }
    logFile->writef("sndStat.hwSounds:         %d\n", s.hwSounds);
    logFile->writef("sndStat.totalSounds:      %d\n", s.totalSounds);
    logFile->writef("sndStat.cacheHit:         %d\n", s.cacheHit);
    logFile->writef("sndStat.cacheMiss:        %d\n", s.cacheMiss);
    logFile->writef("sndStat.numMissPlayed:    %d\n", s.numMissPlayed);
    logFile->writef("sndStat.numMissDelayed:   %d\n", s.numMissDelayed);
    logFile->writef("sndStat.maxMissLatency:   %d\n", s.maxMissLatency);
    logFile->writef("sndStat.avgMissLatency:   %5.1f\n", double(s.avgMissLatency));
}

void writeStatistics(const tBattle& b) {
    if (!logFile) return;
    const tBatInfo& i = b.info;
    logFile->write("\n[Profile]\n");
    logFile->writef("Minimum FPS: %d\n", i.fpsMin);
    logFile->writef("Average FPS: %4.1f\n", i.fpsWindows ? double(i.fpsSum) / i.fpsWindows : 0.0);
    logFile->writef("Maximum FPS: %d\n", i.fpsMax);
    const tHeapStatistics& h = memoryHeap.statistics();
    logFile->write("\n[Memory Statistics]\n");
    logFile->writef("Maximum Allocated Memory: %d\n", int(h.maxAllocated));
    logFile->writef("Atual Allocated Memory:   %d\n", int(h.allocated));
    logFile->writef("Maximum Number of Blocks: %d\n", int(h.maxBlocks));
    logFile->writef("Number of Blocks:         %d\n", int(h.blocks));
    logFile->writef("Maximum Block Allocated:  %d\n", int(h.largestBlock));
    logFile->writef("Minimum Block Allocated:  %d\n", int(h.smallestBlock));
    logFile->writef("Heaps Allocated:          %d %d %d %d %d\n\n", int(h.committed[0]), int(h.committed[1]),
                    int(h.committed[2]), int(h.committed[3]), int(h.committed[4]));
    writeSoundStatistics();
}

}  // namespace

void leaveRunningBattle() {
    if (!battle) return;
    // The others learn it from the session's end, which counts as leaving on
    // every machine alike; this machine only keeps it for its results.
    battle->localLeaving = true;
    battle->info.quit = 1;
}

void quitRunningBattleAsLost() {
    if (!battle) return;
    battle->localQuitLost = true;
    leaveRunningBattle();
}

void closeBattle() {
    if (!battle) return;
    tBattle& b = *battle;
    if (!b.env.headless) stopBattleMusic(processInterfaceLibs());
    // No turn runs any more: the quit's loss goes into the table the results read.
    tPlayerState* local = b.table.count() > 0 ? b.table.state(b.table.localPlayer()) : nullptr;
    if (b.localQuitLost && local && local->battleStatus == PLSTATUS_PLAYING) local->battleStatus = PLSTATUS_LOST;
    if (b.table.count() > 0 && b.table.battleStatus(b.table.localPlayer()) == PLSTATUS_LOST)
        b.table.failOpenObjectivesAfterDefeat();
    keepOutcome(b);
    if (savedBattleHooks.closeDialog) savedBattleHooks.closeDialog();
    if (b.env.keepResults) b.env.keepResults();
    b.session.leave();
    writeStatistics(b);
    log("\n[Closing Battle]\n");
    log("Releasing AI...\n");
    if (computerPlayerHooks.release) computerPlayerHooks.release();
    if (b.env.timer) b.env.timer->stop();
    const bool windowed = !b.env.headless;
    if (windowed) releaseBattleTables(processInterfaceLibs());
    log("Deallocating memory...\n");
    if (windowed) closeBattleScreen();
    b.session.release();
    b.table.release();
    releaseTypeInfo();
    releaseCommandPages();
    creationHooks = b.savedCreation;
    clearObjectPool();
    clearGlobals();
    setRunningBattle(nullptr);
    battle.reset();
    if (windowed) closeBattleInterface(processInterfaceLibs());
    else log("Releasing artwork...\n");
}

