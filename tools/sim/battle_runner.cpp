// The headless battle runner: world set-up from an installation, the turn loop.
#include "sim/battle_runner.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/trigger_hooks.h"
#include "app/world_hooks.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/command_messages.h"
#include "battle/multi.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/movement/move_grid.h"
#include "world/rules/trigger_evaluation.h"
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

BattleRunner* scripted = nullptr;

}  // namespace

BattleRunner::BattleRunner() = default;

BattleRunner::~BattleRunner() {
    if (running_) closeBattle();
    if (scripted == this) {
        scripted = nullptr;
        battleLoopHooks.turnScript = nullptr;
        triggerResultHooks.resultDecided = nullptr;
    }
}

bool BattleRunner::load(const std::string& installFolder, const std::string& mapName, int gameType,
                        std::string& error) {
    tGameSetup setup = {};
    const size_t n = mapName.size() < sizeof setup.mapFile - 1 ? mapName.size() : sizeof setup.mapFile - 1;
    mapName.copy(setup.mapFile, n);
    setup.singlePlayer = 1;
    setup.gameType = uint8_t(gameType);
    setup.randomSeed = int32_t(cRandom::kInitialSeed);
    tBattleEnvironment env;
    env.installFolder = installFolder.c_str();
    env.headless = true;
    return load(setup, env, error);
}

bool BattleRunner::load(const tGameSetup& setup, tBattleEnvironment env, std::string& error) {
    if (running_) closeBattle();
    running_ = false;
    ensureProcessHeap();
    installWorldHooks();
    scripted = this;
    battleLoopHooks.turnScript = scriptTurn;
    // The battle runs on after a result: the loop stops it at its end tick.
    resultBoxEndsBattle = false;
    results_.clear();
    triggerResultHooks.resultDecided = [](int32_t player, int32_t won, int32_t turn) {
        if (scripted) scripted->results_.push_back({player, won, turn});
    };
    env.headless = true;
    turn_ = 0;
    nextOrder_ = 0;
    dropped_ = 0;
    if (!initBattle(setup, env)) {
        error = battleSetupError().empty() ? "the lockstep session could not start" : battleSetupError();
        closeBattle();
        return false;
    }
    running_ = true;
    beginBattleLoop();
    return true;
}

void BattleRunner::setOrders(std::vector<tScriptedOrder> orders) {
    orders_ = std::move(orders);
    nextOrder_ = 0;
}

bool BattleRunner::finished() const {
    for (const tDecided& r : results_)
        if (r.won && turn_ > r.turn + 25) return true;
    return false;
}

int32_t BattleRunner::objects() const { return objectLists ? objectLists->units() + objectLists->effects() : 0; }

void BattleRunner::scriptTurn(int32_t turn) {
    if (scripted) scripted->giveTurnOrders(turn);
}

namespace {

// A scripted order goes the road of a received order message of its player,
// in pieces of at most 252 units; units not of the player are counted dropped.
int32_t give(const tScriptedOrder& o, const std::vector<uint16_t>& units) {
    int32_t dropped = 0;
    std::vector<uint16_t> ids;
    for (uint16_t unit : units) {
        if (!objectLists->isUnit(unit) || objectPool[unit].player != o.player ||
            !(objectPool[unit].flags & OBJF_COMMANDABLE))
            ++dropped;
        else
            ids.push_back(unit);
    }
    uint8_t message[kCommandBufferBytes];
    for (size_t at = 0; at < ids.size(); at += kMaxOrderMsgIds) {
        const int32_t n = int32_t(ids.size() - at < size_t(kMaxOrderMsgIds) ? ids.size() - at : kMaxOrderMsgIds);
        const int32_t length = encodeOrderMsg(o.order, senderByteOf(o.player, 0), ids.data() + at, n, false, message);
        multi->executeUnitOrder(message, length, o.player);
    }
    return dropped;
}

}  // namespace

int32_t giveScriptedOrders(const std::vector<tScriptedOrder>& orders, size_t& next, int32_t turn) {
    int32_t dropped = 0;
    while (next < orders.size() && orders[next].turn <= turn) {
        const tScriptedOrder& o = orders[next++];
        // The stream was not in turn order: late orders are dropped, and counted.
        if (o.turn != turn) {
            ++dropped;
            continue;
        }
        if (o.isRoute) {
            // The route command goes the road of a received system message of its player.
            uint8_t message[kRouteCommandBytes];
            encodeRouteCommand(o.route, message);
            multi->executeSystemCommand(message, int32_t(kRouteCommandBytes), turn, o.player);
            continue;
        }
        if (!o.allUnits) {
            dropped += give(o, o.units);
            continue;
        }
        std::vector<uint16_t> units;
        objectLists->beginUnitWalk();
        for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit())
            if (objectPool[id].player == o.player && (objectPool[id].flags & OBJF_COMMANDABLE) &&
                typeInfoOrEmpty(objectPool[id].tipo).kind == TYPEKIND_UNIT)
                units.push_back(id);
        dropped += give(o, units);
    }
    return dropped;
}

void BattleRunner::giveTurnOrders(int32_t turn) {
    turn_ = turn;
    dropped_ += giveScriptedOrders(orders_, nextOrder_, turn);
}

int32_t BattleRunner::runPass() { return running_ && !batInfo->quit ? runBattlePass() : -1; }

bool BattleRunner::advanceTurn() {
    if (!running_) return false;
    int32_t steps = -1;
    while (!batInfo->quit) {
        const int32_t c = runBattlePass();
        if (c == 2) steps = 1;
        else if (c == 1 && steps >= 0) ++steps;
        if (steps == kStepsPerTurn) return true;
    }
    return false;
}

uint64_t BattleRunner::runTurn() { return advanceTurn() ? worldChecksum() : 0; }

std::string resultLine(const BattleRunner::tDecided& decided) {
    char line[64];
    std::snprintf(line, sizeof line, "result player %d %s turn %d", decided.player, decided.won ? "won" : "lost",
                  decided.turn);
    return line;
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
