// The per-step order handlers on a 256 x 256 map: 2,000 units of two players
// guarding, patrolling, escorting, scouting, building, repairing, gathering,
// loading and unloading, attacking and using their special attacks (mines,
// freeze traps, airstrikes, radioactive fog, incineration), for 300 steps;
// with the access-cell searches the handlers make per step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "map_writer.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/player_table.h"
#include "platform/files.h"
#include "runner_world.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/orders/order_handlers.h"

namespace {

enum : int32_t { T_ENGINEER = 0, T_HARVESTER = 1, T_TROOPER = 2, T_TANK = 6, T_AIRLIFT = 8, T_DEPOT = 15,
                 T_CONSTRUCTOR = 25, T_STALKER = 26, T_CRUSHER = 29, T_DRONE = 30, T_HEAP = 256 };
// The research each special attack needs: mines, airstrike, freeze traps,
// radioactive fog, incineration.
constexpr int kSpecialResearch[] = {28, 34, 107, 117, 119};
constexpr int kUnits = 2000, kSteps = 300;
// The orders are given once the air units have taken off (they take none before).
constexpr int kOrderTurn = 30;

// A 256 x 256 map of open ground with two players starting far apart.
bool writeWideMap(std::string& name) {
    name = "Wide.MAP";
    MapFileParts m;
    m.header = makeMapHeader(256, 256);
    std::snprintf(m.header.title, sizeof m.header.title, "%s", "Wide");
    m.terrain.assign(size_t(256) * 256, 0);
    MapBody body;
    body.scenario = true;
    const int starts[2][2] = {{20, 20}, {235, 235}};
    for (int p = 0; p < 2; ++p) {
        m.players.push_back(makeMapPlayer(p, p == 0 ? PLKIND_HUMAN : PLKIND_COMPUTER, p, starts[p][0], starts[p][1]));
        tMapObject marker{};
        marker.player = uint8_t(p);
        marker.type = 137;
        marker.x = uint8_t(starts[p][0]);
        marker.y = uint8_t(starts[p][1]);
        body.markers.push_back(marker);
    }
    setMapBody(m, body);
    return writeMapFile(plat::joinPath(plat::joinPath(benchInstallation(), "Maps"), name), m);
}

class HandlerMix {
public:
    explicit HandlerMix(BattleRunner& runner) : runner_(runner) {}

    // Units of both players in blocks, one block per family, with the
    // family's order; returns the units placed.
    int deploy() {
        const uint16_t depot = createBuilding(T_DEPOT, 0, 60, 60, true);
        const uint16_t damaged = createBuilding(T_DEPOT, 0, 70, 60, true);
        if (damaged) objectPool[damaged].hp = 100;
        std::vector<uint16_t> heaps;
        for (int k = 0; k < 8; ++k) heaps.push_back(createSite(T_HEAP, 8, 64 + 3 * k, 70, 1000000, 2, 2, false));
        std::vector<uint16_t> guards = block(T_TROOPER, 0, 10, 100, 300);
        order(guards, 0, tOrder{ORDEM_GUARD, 0, 0, 0, PATH_NONE});
        order(block(T_TROOPER, 0, 40, 100, 250), 0, tOrder{ORDEM_PATROL, 200, 100, 0, PATH_NONE});
        const std::vector<uint16_t> escorts = block(T_TANK, 0, 70, 100, 200);
        for (size_t i = 0; i < escorts.size(); ++i) order({escorts[i]}, 0, tOrder{ORDEM_ESCORT, 0, 0, guards[i % guards.size()], PATH_NONE});
        order(block(T_TROOPER, 0, 100, 100, 200), 0, tOrder{ORDEM_SCOUT, 150, 200, 0, PATH_NONE});
        const std::vector<uint16_t> builders = block(T_ENGINEER, 0, 10, 140, 100);
        for (size_t i = 0; i < builders.size(); ++i)
            order({builders[i]}, 0, tOrder{ORDEM_BUILD, uint8_t(10 + 4 * (i % 25)), uint8_t(176 + 4 * (i / 25)), T_DEPOT, PATH_NONE});
        if (damaged) order(block(T_ENGINEER, 0, 40, 140, 100), 0, tOrder{ORDEM_REPAIR, 70, 60, damaged, PATH_NONE});
        const std::vector<uint16_t> gatherers = block(T_HARVESTER, 0, 70, 140, 200);
        for (size_t i = 0; depot && i < gatherers.size(); ++i) {
            const uint16_t heap = heaps[i % heaps.size()];
            if (heap) order({gatherers[i]}, 0, tOrder{ORDEM_GATHER, objectPool[heap].xCel, objectPool[heap].yCel, heap, PATH_NONE});
        }
        loadAndUnload();
        const std::vector<uint16_t> targets = block(T_TROOPER, 0, 160, 40, 150);
        const std::vector<uint16_t> attackers = block(T_STALKER, 1, 160, 60, 150);
        for (size_t i = 0; i < attackers.size() && !targets.empty(); ++i)
            order({attackers[i]}, 1, tOrder{ORDEM_ATTACK, 0, 0, targets[i % targets.size()], PATH_NONE});
        specialAttacks(targets);
        runner_.setOrders(orders_);
        return placed_;
    }

private:
    // Transports each taking six passengers aboard one after another, then
    // setting them down further on. The transport is given the loads (it
    // sends each passenger its boarding order); the unload waits behind
    // them, so it starts with passengers aboard.
    void loadAndUnload() {
        const std::vector<uint16_t> lifts = block(T_AIRLIFT, 0, 10, 200, 20);
        const std::vector<uint16_t> riders = block(T_TROOPER, 0, 40, 200, 120);
        for (size_t l = 0; l < lifts.size(); ++l) {
            for (size_t k = 0; k < 6 && l * 6 + k < riders.size(); ++k) {
                const uint8_t code = uint8_t(ORDEM_LOAD | (k ? ORDER_QUEUE_BEHIND : 0));
                order({lifts[l]}, 0, tOrder{code, 0, 0, riders[l * 6 + k], PATH_NONE});
            }
            order({lifts[l]}, 0, tOrder{uint8_t(ORDEM_UNLOAD | ORDER_QUEUE_BEHIND), 120, 230, 0, PATH_NONE});
        }
    }

    // The special attacks with their research completed and their energy
    // and charges full: engineers lay mines and constructors freeze traps on
    // the way to the fight, airlifts bomb it, crushers and drones shoot fog
    // and incineration into the targets' block.
    void specialAttacks(const std::vector<uint16_t>& targets) {
        for (int p = 0; p < 2 && researchTree; ++p)
            for (int research : kSpecialResearch) researchTree->setResearchState(research, RSTATE_COMPLETE, p);
        const std::vector<uint16_t> miners = block(T_ENGINEER, 0, 100, 140, 40);
        for (size_t i = 0; i < miners.size(); ++i)
            order({miners[i]}, 0, tOrder{ORDEM_INSTALL_MINE, uint8_t(110 + 2 * (i % 20)), uint8_t(20 + 2 * (i / 20)), 0, PATH_NONE});
        const std::vector<uint16_t> freezers = block(T_CONSTRUCTOR, 1, 200, 100, 40);
        for (size_t i = 0; i < freezers.size(); ++i)
            order({freezers[i]}, 1, tOrder{ORDEM_INSTALL_FREEZE, uint8_t(190 + 2 * (i % 20)), uint8_t(80 + 2 * (i / 20)), 0, PATH_NONE});
        const std::vector<uint16_t> bombers = block(T_AIRLIFT, 0, 130, 10, 20);
        for (uint16_t b : bombers) objectPool[b].set<int32_t>(OFS_STRIKE_CHARGE, kFullCharge);
        order(bombers, 0, tOrder{ORDEM_AIRSTRIKE, 190, 70, 0, PATH_NONE});
        const std::vector<uint16_t> foggers = block(T_CRUSHER, 1, 200, 40, 40);
        const std::vector<uint16_t> burners = block(T_DRONE, 1, 200, 60, 40);
        for (size_t i = 0; i < foggers.size() && !targets.empty(); ++i) {
            const tObject& t = objectPool[targets[i % targets.size()]];
            order({foggers[i]}, 1, tOrder{ORDEM_RADIOACTIVE_FOG, t.xCel, t.yCel, 0, PATH_NONE});
        }
        for (size_t i = 0; i < burners.size() && !targets.empty(); ++i)
            order({burners[i]}, 1, tOrder{ORDEM_INCINERATE, 0, 0, targets[(i * 7) % targets.size()], PATH_NONE});
        for (const std::vector<uint16_t>* group : {&foggers, &burners})
            for (uint16_t u : *group) objectPool[u].sp = int32_t(typeInfoOrEmpty(objectPool[u].tipo).abilityCost) << 16;
    }

    // `count` units of `type` in rows 15 wide from (x, y), two cells apart.
    std::vector<uint16_t> block(int32_t type, int32_t player, int x, int y, int count) {
        std::vector<uint16_t> ids;
        for (int k = 0; k < count && placed_ < kUnits; ++k) {
            tUnitSpawn s{type, player, x + k % 15 * 2, y + k / 15 * 2, 15};
            if (const uint16_t id = createUnit(s)) {
                ids.push_back(id);
                ++placed_;
            }
        }
        return ids;
    }

    void order(const std::vector<uint16_t>& units, int32_t player, tOrder o) {
        tScriptedOrder s;
        s.turn = kOrderTurn;
        s.player = player;
        s.order = o;
        s.units = units;
        orders_.push_back(s);
    }

    BattleRunner& runner_;
    std::vector<tScriptedOrder> orders_;
    int placed_ = 0;
};

void BM_HandlerMix(benchmark::State& state) {
    std::string map;
    if (!writeWideMap(map)) return state.SkipWithError("the wide map was not written");
    auto runner = loadBenchBattle(map.c_str());
    if (!runner) return state.SkipWithError("the wide map did not load");
    for (int p = 0; p < 2; ++p) economy->credit(p, 50000000, CRED_NONE);
    const int units = HandlerMix(*runner).deploy();
    for (int t = 0; t <= kOrderTurn; ++t) runner->runTurn();  // the orders are given and started
    double us = 0;
    int64_t searches = 0;
    for (auto _ : state) {
        accessSearches = 0;
        for (int s = 0; s < kSteps; ++s) us += microsOf([] { updateObjectActions(); });
        searches += accessSearches;
    }
    const double steps = double(kSteps) * double(state.iterations());
    state.counters["us_per_step"] = us / steps;
    state.counters["access_searches_per_step"] = double(searches) / steps;
    state.counters["units"] = units;
    state.counters["dropped_orders"] = runner->droppedOrders();
}
BENCHMARK(BM_HandlerMix)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
