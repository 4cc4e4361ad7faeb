// The headless battle runner: world set-up from an installation, the turn loop.
#include "sim/battle_runner.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/world_hooks.h"
#include "base/byte_codec.h"
#include "base/memory_heap.h"
#include "battle_world.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "world/economy.h"
#include "world/maintenance.h"
#include "world/move_grid.h"
#include "world/object_actions.h"
#include "world/object_timers.h"
#include "world/player_table.h"
#include "world/order_start.h"
#include "world/power_grid.h"
#include "world/research_tree.h"
#include "world/sight_spy.h"
#include "world/map_header.h"
#include "world/world_checksum.h"

namespace {

// The process heap serves the battle's pools; the runner starts it when the
// program has not.
void ensureProcessHeap() {
    if (void* probe = memoryHeap.alloc(1)) {
        memoryHeap.free(probe);
        return;
    }
    const int32_t sizesKb[1] = {32 * 1024};
    memoryHeap.init(1, sizesKb);
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// The map's player records follow its header (the player count was checked
// against the table); a battle set-up reads them with the game set-up's slots,
// the runner takes them as the map gives them.
bool readMapPlayers(cPlayerTable& table, const std::vector<uint8_t>& map, int32_t playerCount) {
    for (int32_t p = 0; p < playerCount; ++p) {
        const size_t at = kMapHeaderSize + size_t(p) * sizeof(tPlayerInfo);
        if (at + sizeof(tPlayerInfo) > map.size() || !decodePlayerInfo(map.data() + at, *table.info(p))) return false;
    }
    return true;
}

}  // namespace

struct BattleRunner::World {
    BattleWorld base;
    std::unique_ptr<cMoveGrid> move = std::make_unique<cMoveGrid>();
    cEconomy money;
    cMaintenance upkeep;
    cPowerGrid power;
    cResearchTree research;
    cSightSpy spy;
    std::unique_ptr<cOrderQueue> queue = std::make_unique<cOrderQueue>();

    World() {
        moveGrid = move.get();
        economy = &money;
        maintenance = &upkeep;
        powerGrid = &power;
        researchTree = &research;
        sightSpy = &spy;
        orderQueue = queue.get();
        passPhases = {};
        nextAdviceTurn = 0;
    }
    ~World() {
        moveGrid = nullptr;
        economy = nullptr;
        maintenance = nullptr;
        powerGrid = nullptr;
        researchTree = nullptr;
        sightSpy = nullptr;
        orderQueue = nullptr;
        releaseTypeInfo();
    }
};

BattleRunner::BattleRunner() = default;
BattleRunner::~BattleRunner() = default;

bool BattleRunner::load(const std::string& installFolder, const std::string& mapName, int gameType,
                        std::string& error) {
    ensureProcessHeap();
    installWorldHooks();
    // The sector survey of the reconnaissance is not built yet: a headless
    // battle runs without it, as a world without that service answers.
    moveGridHooks.updateSector = [](int, int, int) {};
    world_.reset();
    world_ = std::make_unique<World>();
    World& w = *world_;
    const std::string dataFile = plat::joinPath(installFolder, "Veskarn.dat");
    const std::string mapFile = plat::joinPath(plat::joinPath(installFolder, "Maps"), mapName);
    std::vector<uint8_t> map;
    if (readTypeInfo(dataFile, "[INFOTIPO]") != 1) error = "cannot read the type records of " + dataFile;
    else if (w.base.sight.loadSightShapes(dataFile) != 1) error = "cannot read the guard masks of " + dataFile;
    else if (!w.move->load(dataFile, error)) error = "cannot read the move tables of " + dataFile + ": " + error;
    else if (w.research.load(dataFile) != 1) error = "cannot read the research of " + dataFile;
    else if (!w.power.init()) error = "cannot allocate the power grid";
    else if (!readFileBytes(mapFile, map) || map.size() < 32) error = "cannot read the map " + mapFile;
    if (!error.empty()) return false;
    if (w.base.table.allocate(loadLe<int32_t>(map.data() + 28)) != 1) {
        error = "the map " + mapFile + " names a player count the battle cannot hold";
        return false;
    }
    w.base.table.setLocal(0, 0);
    w.base.map.gameType = gameType;
    if (!readMapPlayers(w.base.table, map, loadLe<int32_t>(map.data() + 28))) {
        error = "the map " + mapFile + " has a refused player record";
        return false;
    }
    if (!w.base.map.readBody(map.data(), map.size(), error)) {
        error = "the map " + mapFile + " is refused: " + error;
        return false;
    }
    w.move->rebuildBlockMasks(w.base.map.width, w.base.map.height);
    w.power.setMapSize(w.base.map.width, w.base.map.height);
    turn_ = 0;
    nextOrder_ = 0;
    dropped_ = 0;
    return true;
}

void BattleRunner::setOrders(std::vector<tScriptedOrder> orders) {
    orders_ = std::move(orders);
    nextOrder_ = 0;
}

int32_t BattleRunner::objects() const { return objectLists ? objectLists->units() + objectLists->effects() : 0; }

// A command names only units of its own player, as the command layer checks.
void BattleRunner::queueFor(const tScriptedOrder& o, uint16_t unit) {
    if (!objectLists->isUnit(unit) || objectPool[unit].player != o.player ||
        !(objectPool[unit].flags & OBJF_COMMANDABLE) || !orderQueue->queueOrder(unit, o.order))
        ++dropped_;
}

void BattleRunner::queueTurnOrders() {
    while (nextOrder_ < orders_.size() && orders_[nextOrder_].turn <= turn_) {
        const tScriptedOrder& o = orders_[nextOrder_++];
        if (o.turn != turn_) continue;  // the stream was not in turn order: late orders are dropped
        if (!o.allUnits) {
            for (uint16_t unit : o.units) queueFor(o, unit);
            continue;
        }
        std::vector<uint16_t> units;
        objectLists->beginUnitWalk();
        for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit())
            if (objectPool[id].player == o.player && (objectPool[id].flags & OBJF_COMMANDABLE) &&
                typeInfoOrEmpty(objectPool[id].tipo).kind == TYPEKIND_UNIT)
                units.push_back(id);
        for (uint16_t unit : units) queueFor(o, unit);
    }
}

uint64_t BattleRunner::runTurn() {
    if (!world_) return 0;
    ++turn_;
    queueTurnOrders();
    startQueuedOrders();
    updateObjectTimers(turn_);
    for (int s = 0; s < kStepsPerTurn; ++s) {
        economy->countUp();
        updateObjectActions();
    }
    return worldChecksum();
}

int64_t peakRssKib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    int64_t kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atoll(line + 6);
    std::fclose(f);
    return kib;
}
