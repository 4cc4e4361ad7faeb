// Every demo building a worker may put up is begun and finished: one worker
// per type on an open map (an engineer for the human side, a constructor
// that morphs for the robot side), each ordered to build beside itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo_copy.h"
#include "demo_types.h"
#include "map_writer.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

using testsupport::TempDir;

struct tBuilding {
    uint16_t type;
    uint8_t side;
};

// The building types below 52 of both sides: what engineers build and
// constructors morph into.
std::vector<tBuilding> workerBuildings() {
    TypeSectionWriter writer;
    addDemoTypeRecords(writer);
    std::vector<tBuilding> types;
    for (const auto& e : writer.records())
        if (e.typeId < 52 && e.info.kind == TYPEKIND_BUILDING) types.push_back({uint16_t(e.typeId), e.info.side});
    return types;
}

bool needsSite(uint16_t type) { return type == 16 || type == 17 || type == 40 || type == 41; }

// Building sites on a grid far enough apart for the largest footprint and its
// cells around; the worker waits five cells below each.
constexpr size_t kColumns = 6, kRows = 4;
int siteX(size_t n) { return 6 + 10 * int(n % kColumns); }
int siteY(size_t n) { return 6 + 9 * int(n / kColumns); }

// The workers get the ids 1..n in the order of `types`; side s's buildings
// belong to player s.
MapFileParts buildersMap(const std::vector<tBuilding>& types) {
    MapFileParts m;
    m.header = makeMapHeader(64, 44);
    std::snprintf(m.header.title, sizeof m.header.title, "%s", "Builders");
    m.terrain.assign(size_t(64) * 44, 0);
    for (int p = 0; p < 2; ++p) {
        tPlayerInfo info = makeMapPlayer(p, p == 0 ? PLKIND_HUMAN : PLKIND_COMPUTER, p, p ? 60 : 2, p ? 42 : 2);
        info.stance[p] = STATUS_ALLY;  // and neutral to the other side, whose towers leave it be
        info.credits = 100000;
        for (int r = 0; r < kResearchIds; ++r) info.research[r] = RSTATE_COMPLETE;
        m.players.push_back(info);
    }
    MapBody body;
    body.scenario = true;
    for (size_t n = 0; n < types.size(); ++n) {
        const uint8_t side = types[n].side;
        body.objects.push_back(makeMapObject(side, side ? 25 : 0, siteX(n), siteY(n) + 5));
    }
    for (size_t n = 0; n < types.size(); ++n)
        if (needsSite(types[n].type)) body.objects.push_back(makeMapObject(8, 255, siteX(n), siteY(n), 30));
    body.markers = {makeMapObject(0, 137, 2, 2), makeMapObject(1, 137, 60, 42)};
    setMapBody(m, body);
    return m;
}

// Whether the side's building of this type stands, begun or (with `finished`) finished.
bool standing(tBuilding b, bool finished) {
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!objectLists->isUnit(id)) continue;
        const tObject& o = objectPool[id];
        if (o.tipo != b.type || o.player != b.side) continue;
        if (!finished || (o.state != ST_INCOMPLETE && o.hp == typeInfoOrEmpty(b.type).maxHp)) return true;
    }
    return false;
}

TEST(WorkerBuilds, EveryDemoBuildingIsBegunAndFinishedByItsSidesWorker) {
    const std::vector<tBuilding> types = workerBuildings();
    ASSERT_GE(types.size(), 20u) << "the bases of both sides";
    ASSERT_LE(types.size(), kColumns * kRows) << "the grid's sites";
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    ASSERT_TRUE(writeMapFile(plat::joinPath(dir.path(), "Maps/Builders.MAP"), buildersMap(types)));

    std::vector<tScriptedOrder> orders(types.size());
    for (size_t n = 0; n < types.size(); ++n) {
        orders[n].turn = 2;
        orders[n].player = types[n].side;
        const uint8_t code = types[n].side ? ORDEM_MORPH : ORDEM_BUILD;
        orders[n].order = tOrder{code, uint8_t(siteX(n)), uint8_t(siteY(n)), types[n].type, PATH_NONE};
        orders[n].units = {uint16_t(n + 1)};
    }
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Builders.MAP", 0, error)) << error;
    runner.setOrders(orders);
    std::vector<bool> begun(types.size()), finished(types.size());
    for (int turn = 0; turn < 700; ++turn) {
        runner.runTurn();
        for (size_t n = 0; n < types.size(); ++n) {
            begun[n] = begun[n] || standing(types[n], false);
            finished[n] = finished[n] || standing(types[n], true);
        }
    }
    for (size_t n = 0; n < types.size(); ++n) {
        const char* name = typeInfoOrEmpty(types[n].type).name;
        EXPECT_TRUE(begun[n]) << name << " (type " << types[n].type << "): its worker never reached its site";
        EXPECT_TRUE(finished[n]) << name << " (type " << types[n].type << ")";
    }
    EXPECT_EQ(runner.droppedOrders(), 0);
}

}  // namespace
