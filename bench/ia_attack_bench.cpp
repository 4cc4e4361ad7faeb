// The basic attack's heaviest calls on a 256 x 256 map with a known enemy
// base: a plan over every type pair of the side for 1 and 32 positions (as
// the strategy score does), and the choice of the next waypoint with the
// knowledge of the blocks refreshed. Microseconds per call.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/ia.h"
#include "bench_world.h"
#include "data_file_writer.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/intel/reconnaissance.h"
#include "world/movement/move_grid.h"

namespace {

// Player numbers, used both as table indexes and, for the defender, as a bit position in
// ownersMet.
constexpr int32_t kAttacker = 0, kDefender = 1;

// Replaces the global AI, economy, move grid and research tree with its own for the length of one
// benchmark. The previous pointers are saved first and put back by the destructor, so instances
// must end in the reverse order of their creation.
class AttackBenchWorld : public BenchWorld {
public:
    AttackBenchWorld() : BenchWorld(256) {
        savedIa_ = ia;
        savedEconomy_ = economy;
        savedMoveGrid_ = moveGrid;
        savedTree_ = researchTree;
        world.table.info(kAttacker)->kind = PLKIND_COMPUTER;
        economy_ = std::make_unique<cEconomy>();
        economy = economy_.get();
        economy_->credit(kAttacker, 40000, CRED_NONE);
        moveGrid_ = std::make_unique<cMoveGrid>();
        // The size matches the 256 given to BenchWorld.
        moveGrid_->rebuildBlockMasks(256, 256);
        moveGrid = moveGrid_.get();
        loadTree();
        defineArmy();
        ai_ = std::make_unique<cIA>();
        ai_->init();
        ai_->curIa = kAttacker;
        ai_->dataIA[kAttacker].mainX = 30;
        ai_->dataIA[kAttacker].mainY = 30;
        ia = ai_.get();
        // Comes last because it writes into ai_'s data as well as into the player's sectors.
        knowEnemyBase();
    }
    // The old globals return before the owned objects are destroyed, so none is left pointing at a
    // freed one.
    ~AttackBenchWorld() {
        ia = savedIa_;
        economy = savedEconomy_;
        moveGrid = savedMoveGrid_;
        researchTree = savedTree_;
    }
    // A box of 13 x 13 cells around the centre, so (148, 148) gives 142 to 154 on both axes. The
    // bounds are bytes: a centre below 6 or above 249 would wrap round.
    static tAttackPos position(int x, int y) {
        tAttackPos p{};
        p.xMin = uint8_t(x - 6);
        p.xMax = uint8_t(x + 6);
        p.yMin = uint8_t(y - 6);
        p.yMax = uint8_t(y + 6);
        p.xMed = uint8_t(x);
        p.yMed = uint8_t(y);
        p.numEntryTer = 8;
        p.numEntryAer = 8;
        return p;
    }
    std::unique_ptr<cIA> ai_;

private:
    // The tree is loaded from a file, so a small one is written first: 152 records alike but for
    // the first. The button section is written too, though it has no entries.
    void loadTree() {
        ResearchSectionWriter w;
        for (int id = 0; id < 152; ++id) {
            tResearchDef d;
            d.name = "r";
            d.price = 100;
            d.duration = 10;
            d.effect = 300;
            // Record 0 starts with no flags; all the others are allowed and already completed, so
            // no research is left to hold back a type.
            d.defaultState = id == 0 ? 0 : RSF_ALLOWED | RSF_COMPLETED;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        data.write(dir_.file("tree.dat"));
        tree_.load(dir_.file("tree.dat"));
        tree_.resetForBattle(1, 2, nullptr);
        researchTree = &tree_;
    }
    static void defineArmy() {
        int k = 0;
        // The list order sets the strength, because k counts places in it and not type numbers.
        // Type 7 gets 100 hp, range 3 and price 150; type 10 gets 140, 4 and 210; type 8, the
        // last, gets 420, 6 and 630.
        for (uint16_t type : {7, 10, 6, 9, 4, 5, 3, 2, 8}) {
            tTypeInfo& t = typeInfoTable[type];
            t.kind = TYPEKIND_UNIT;
            t.ground = type == 4 || type == 8 ? 0 : 1;
            t.maxHp = uint16_t(100 + 40 * k);
            t.range = uint8_t(3 + k % 5);
            // k advances here, after the hp and range lines have used it; a line added below would
            // see the next value.
            t.price = 150 + 60 * k++;
        }
        typeInfoTable[18].range = 7;
        typeInfoTable[42].range = 9;
    }
    // The enemy's base around (150, 150): defences, units and buildings known
    // in the blocks around it, its air estimated by reconnaissance.
    void knowEnemyBase() {
        // The attacker's knowledge is written straight into its sectors, 32 x 32 blocks of 8 x 8
        // cells. Block 18 covers cells 144 to 151 and so holds the centre of the base at (150,
        // 150).
        tPlayerState& s = *world.table.state(kAttacker);
        for (int bx = 0; bx < 32; ++bx)
            for (int by = 0; by < 32; ++by) {
                tReconSector& r = s.sectors[bx][by];
                r = tReconSector{};
                r.lastSurvey = 1;
                // Distance in square rings round block (18, 18). Blocks beyond ring 3 stay marked
                // as surveyed but empty, which leaves 7 x 7 blocks with hostile values.
                const int d = std::max(std::abs(bx - 18), std::abs(by - 18));
                if (d > 3) continue;
                // The values fall off with the ring: hostile ground strength is 800 at the centre,
                // then 400, 266 and 200.
                r.hostileGround = int16_t(800 / (d + 1));
                r.hostileAir = int16_t(120 / (d + 1));
                r.hostileFireGround = int16_t(60 / (d + 1));
                r.hostileFireAir = int16_t(30 / (d + 1));
                r.hostileDefenceFireGround = int16_t(20 / (d + 1));
                // Gives 4 buildings at the centre and 1 in ring 3; the cut at d > 3 keeps it from
                // going below 1.
                r.hostileBuildings = uint8_t(4 - d);
                r.hostileDefences = uint8_t(d < 2 ? 2 : 0);
                r.hostileUnits = uint8_t(3);
                r.ownersMet = 1 << kDefender;
            }
        // Its units stand there too, for the surveys that refresh the blocks.
        for (int k = 0; k < 40; ++k) {
            // Eight columns and five rows, three cells apart: x from 136 to 157, y from 136 to
            // 148.
            const int x = 136 + (k % 8) * 3, y = 136 + (k / 8) * 3;
            const uint16_t id = world.lists.allocUnit();
            tObject& o = objectPool[id];
            // The record is reset before any field is set, otherwise the reset would undo them.
            resetObjectRecord(o);
            o.setType(7);
            o.player = kDefender;
            o.techOwner = kDefender;
            o.variant = kNoHero;
            o.hp = 100;
            // The next cell equals the current one, so the unit stands still.
            o.xCel = o.xNext = uint8_t(x);
            o.yCel = o.yNext = uint8_t(y);
            world.grid->setObjTer(x, y, id);
        }
        ai_->dataIA[kAttacker].recon.hpAer[kDefender] = 900;
        ai_->dataIA[kAttacker].attack.plFactor[kDefender] = 1.2f;
    }

    testsupport::TempDir dir_;
    cResearchTree tree_;
    std::unique_ptr<cEconomy> economy_;
    std::unique_ptr<cMoveGrid> moveGrid_;
    cIA* savedIa_ = nullptr;
    cEconomy* savedEconomy_ = nullptr;
    cMoveGrid* savedMoveGrid_ = nullptr;
    cResearchTree* savedTree_ = nullptr;
};

// Planning an army for every position, keeping the best record.
void BM_ScoreBasicAttack(benchmark::State& state) {
    AttackBenchWorld w;
    std::vector<tAttackPos> positions;
    // Eight positions to a row, 8 cells apart, from (120, 120) to (176, 144) for 32 of them. The
    // boxes are 13 cells wide, so neighbours share 5 columns.
    for (int i = 0; i < state.range(0); ++i) positions.push_back(AttackBenchWorld::position(120 + (i % 8) * 8, 120 + (i / 8) * 8));
    tTacticBasic t{};
    int32_t score = 0;
    for (auto _ : state) {
        // The best score is handed from one position to the next but starts at 0 again in each
        // iteration, so each timed pass begins alike.
        int32_t best = 0;
        for (const tAttackPos& p : positions) w.ai_->scoreBasicAttack(p, t, &best, 1);
        score = best;
        benchmark::DoNotOptimize(t);
    }
    state.counters["score"] = score;
}
BENCHMARK(BM_ScoreBasicAttack)->ArgName("plan")->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

// An army of 10 + 5 advancing from the edge of the enemy base, every block
// around it surveyed afresh.
void BM_NextWaypoint(benchmark::State& state) {
    AttackBenchWorld w;
    tTacticBasic t{};
    t.position = AttackBenchWorld::position(148, 148);
    // Types 7 and 4 come from defineArmy, the first with the ground flag and the second without;
    // the 10 and 5 in the call below are their numbers.
    t.tipo1 = 7;
    t.tipo2 = 4;
    std::fill(std::begin(t.reconMask), std::end(t.reconMask), uint8_t(1));
    int32_t found = 0;
    tPlayerState& known = *w.world.table.state(kAttacker);
    for (auto _ : state) {
        // A block is surveyed once per pass of the sector survey: open them again.
        for (int bx = 14; bx <= 18; ++bx)
            for (int by = 14; by <= 18; ++by) known.sectors[bx][by].flags &= uint8_t(~RECON_SURVEYED);
        // The army is put back on its starting cell, so every call searches from the same place.
        t.xAtual = 132;
        t.yAtual = 132;
        found = w.ai_->nextWaypoint(t, 10, 5, 1);
        benchmark::DoNotOptimize(t.xDest);
    }
    state.counters["target"] = found;
}
BENCHMARK(BM_NextWaypoint)->Name("BM_NextWaypoint/refresh")->Unit(benchmark::kMicrosecond);

}  // namespace
