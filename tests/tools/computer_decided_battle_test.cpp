// Computer players that fight their battles to a result: eight of them on
// the crossroads reach one, alike with the recorded checksums every 1,000
// turns; at the easiest difficulty no attack stays stuck on the duel map or
// on the crossroads; and the demo gives each side its strike unit and the
// robots their anti-air tower, which the computer players take up once
// researched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "ai/ia_attack_records.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "computer_battle_support.h"
#include "test_support.h"
#include "world/combat/ability_energy.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace decided_battle {

constexpr int kEvery = 1000;
// A computer player gets a tick every 16 steps, 5 1/3 turns: the limits
// below are in turns.
// An army marching or fighting with no unit left gives up on its next step,
// unless group moves it asked for still wait for a work: those end on their
// 600-tick time-out (3,200 turns), and the army with them.
constexpr int kArmylessTurns = 3600;
// Rating the positions and scoring the six strategies take one tick each.
constexpr int kChoosingTurns = 400;
// A group move that never arrives fails with its request after 600 ticks.
constexpr int kMovingTurns = 3600;
// An army past assembling that stands still this long has stopped advancing.
constexpr int kStandingTurns = 3600;
// Unit requests that cannot be served fail after 600 ticks (3,200 turns) and
// are asked again; an army that gets none of its units gives up after that.
// The stretch counts from the last unit that joined: a poor player's army
// may gather for longer, a unit at a time while it loses others at home.
constexpr int kAssemblingTurns = 7200;

// The basic-attack records the running strategy keeps, by slot.
bool slotHoldsBasic(int32_t strategy, int slot) {
    switch (strategy) {
    case ATKSTRAT_BASIC: return slot == 0;
    case ATKSTRAT_MISSILE_BASIC: return slot == 1;
    case ATKSTRAT_DOUBLE: return true;
    case ATKSTRAT_BASIC_LOCK: return slot == 0;
    default: return false;
    }
}

// The army's units that are on the map for its player, and a mark of where
// they stand.
struct tArmySeen {
    int32_t units = 0;
    uint64_t cells = 0;
};

void addArmy(const tTacticBasic& t, int32_t player, tArmySeen& seen) {
    const int32_t size = std::clamp(t.num1 + t.num2, 0, 32);
    for (int32_t i = 0; i < size; ++i) {
        const uint16_t r = t.veicReq[i];
        if (r == 0 || r >= IA_REQUESTS || ia->reqList[r].status != IAREQST_GRANTED) continue;
        const uint16_t u = ia->reqList[r].obj;
        if (!isObjectIdInRange(u) || !objectLists->isLive(u) || objectPool[u].player != player) continue;
        ++seen.units;
        seen.cells = seen.cells * 1000003u + uint64_t(u) * 65536u + objectPool[u].xCel * 256u + objectPool[u].yCel;
    }
}

// How long a condition has held, and the longest stretch.
struct tStretch {
    int32_t since = -1;
    int32_t longest = 0;
    void hold(bool on, int32_t turn) {
        if (!on) {
            since = -1;
            return;
        }
        if (since < 0) since = turn;
        longest = std::max(longest, turn - since);
    }
};

// What one computer player's attack module did while the player was in the battle.
struct tAttackWatch {
    int32_t attacks = 0;    // times the cycle began to run a strategy
    tStretch armyless;      // an army on the move or in the fight with no unit left
    tStretch choosing;      // rating positions and scoring strategies
    tStretch moving;        // the group moves to the approach block
    tStretch standing;      // an army past assembling whose units all stand where they stood
    tStretch assembling;    // an army gathering its units, since the last one joined
    int32_t gathered = 0;   // the gathering army's units at the last look
    bool towerWorkFiled = false;    // a tower work passed its first gate and asked for a build
    int32_t lastState = 0;
    uint64_t lastCells = 0;
    bool leftResearchWait = false;  // the strike machine passed its research
    bool planned[64] = {};          // unit types of the armies the attacks planned

    void observe(const tIaAttackData& a, int32_t player, int32_t turn) {
        int32_t state = 0, strategy = 0, strike = 0;
        std::memcpy(&state, &a.state, sizeof state);
        std::memcpy(&strategy, &a.curStrat, sizeof strategy);
        std::memcpy(&strike, &a.mineState, sizeof strike);
        leftResearchWait = leftResearchWait || strike > STRIKE_WAIT_RESEARCH;
        attacks += state == ATK_RUN && lastState != ATK_RUN;
        lastState = state;
        choosing.hold(state == ATK_SCAN || state == ATK_CHOOSE, turn);
        bool noArmy = false, onTheWay = false, fighting = false, gathering = false;
        tArmySeen seen;
        for (int slot = 0; state == ATK_RUN && slot < 2; ++slot) {
            if (!slotHoldsBasic(strategy, slot)) continue;
            tTacticBasic t;
            std::memcpy(&t, a.tactic[slot], sizeof t);
            if (t.tipo1 < 64) planned[t.tipo1] = true;
            if (t.tipo2 < 64) planned[t.tipo2] = true;
            tArmySeen own;
            addArmy(t, player, own);
            const bool engaged = t.status >= TACTIC_MOVING && t.status <= TACTIC_ENGAGED;
            noArmy = noArmy || (engaged && own.units == 0);
            onTheWay = onTheWay || t.status == TACTIC_MOVING;
            gathering = gathering || t.status == TACTIC_ASSEMBLING;
            fighting = fighting || engaged;
            seen.units += own.units;
            seen.cells = seen.cells * 31u + own.cells;
        }
        armyless.hold(noArmy, turn);
        moving.hold(onTheWay, turn);
        if (gathering && seen.units > gathered) assembling.hold(false, turn);  // a unit joined
        gathered = gathering ? seen.units : 0;
        assembling.hold(gathering, turn);
        const bool still = fighting && seen.units > 0 && seen.cells == lastCells;
        standing.hold(still, turn);
        lastCells = seen.cells;
    }

    void observeWorks(const tIaDefData& d) {
        for (const tIaTurretWork& w : d.turretWork) {
            uint16_t state = 0;
            std::memcpy(&state, &w.state, sizeof state);
            towerWorkFiled = towerWorkFiled || state == 2;
        }
    }
};

struct tDecidedRun {
    std::vector<uint64_t> world, ai;  // every turn
    std::vector<BattleRunner::tDecided> results;
    tAttackWatch watch[8];
    bool lost[8] = {};
};

bool playing(int32_t player) { return players && players->state(player)->battleStatus == PLSTATUS_PLAYING; }

// Plays until the first result (`untilResult`), the battle's end or `turns`.
// `given` researches are completed for every computer player at the start.
// `credits` are added to every computer player's at the start.
tDecidedRun playBattle(const std::string& folder, const char* map, uint32_t computers, int32_t difficulty, int turns,
                       bool untilResult, const std::vector<int32_t>& given = {}, int32_t credits = 0) {
    tDecidedRun run;
    const tRunnerSlots slots = computerSlots(computers, difficulty);
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, map, 1, error, slots)) << error;
    for (int p = 0; p < 8 && researchTree; ++p)
        if (computers & (1u << p))
            for (int32_t r : given) researchTree->completeResearch(r, p);
    for (int p = 0; p < 8 && economy && credits != 0; ++p)
        if (computers & (1u << p)) economy->credit(p, credits, CRED_NONE);
    for (int t = 0; t < turns && !runner.finished(); ++t) {
        run.world.push_back(runner.runTurn());
        run.ai.push_back(computerPlayerChecksum());
        if (!ia || !objectLists) continue;
        for (int p = 0; p < 8; ++p) {
            if (!(computers & (1u << p))) continue;
            run.lost[p] = run.lost[p] || !playing(p);
            if (run.lost[p]) continue;
            run.watch[p].observe(ia->dataIA[p].attack, p, t + 1);
            run.watch[p].observeWorks(ia->dataIA[p].def);
        }
        if (untilResult && !runner.results().empty()) break;
    }
    run.results = runner.results();
    return run;
}

void checkSeries(const std::string& name, const tDecidedRun& run) { checkComputerSeries(name, run.world, run.ai, kEvery); }

void expectNoAttackStuck(const tDecidedRun& run, uint32_t computers) {
    for (int p = 0; p < 8; ++p) {
        if (!(computers & (1u << p))) continue;
        SCOPED_TRACE(testing::Message() << "player " << p);
        const tAttackWatch& w = run.watch[p];
        EXPECT_LE(w.armyless.longest, kArmylessTurns) << "an attack kept going without its army";
        EXPECT_LE(w.choosing.longest, kChoosingTurns) << "the attack never finished choosing";
        EXPECT_LE(w.moving.longest, kMovingTurns) << "an army never reached its approach";
        EXPECT_LE(w.standing.longest, kStandingTurns) << "an army on its way stood still";
        EXPECT_LE(w.assembling.longest, kAssemblingTurns) << "an army never came together";
    }
}

class ComputerDecidedBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

TEST_F(ComputerDecidedBattle, EightComputersOnTheCrossroadsReachAResultWithinSixtyThousandTurns) {
    // The sanitizer run plays the first part (a twenty-fourth: the computers
    // have built, researched and sent their first armies by then) and
    // compares its checksums; the release run plays every turn.
    const int turns = turnsUnderSanitizers(60000, 24);
    const tDecidedRun run = playBattle(dir_.path(), "Crossroads.MAP", 0xFF, 2, turns, true);
    if (turns == 60000) {
        ASSERT_FALSE(run.results.empty()) << "no result in 60,000 turns";
        const BattleRunner::tDecided& first = run.results.front();
        EXPECT_EQ(first.won, 0) << "eight sides: the first result is a side's defeat";
        EXPECT_EQ(size_t(first.turn), run.world.size());
        testsupport::checkGolden("computer_decided_crossroads_result",
                                 uint64_t(first.player) << 32 | uint64_t(uint32_t(first.turn)));
    }
    expectNoAttackStuck(run, 0xFF);
    checkSeries("computer_decided_crossroads", run);
}

// The easiest computer players wait longest between attacks and build the
// smallest armies; none of their attacks may hang on the way.
TEST_F(ComputerDecidedBattle, AtTheEasiestDifficultyNoAttackStaysStuckOnTheDuelOrTheCrossroads) {
    // The sanitizer run plays a twenty-fourth of the turns; the release run all.
    const int turns = turnsUnderSanitizers(30000, 24);
    const tDecidedRun duel = playBattle(dir_.path(), "Duel.MAP", 0x3, 0, turns, false);
    {
        SCOPED_TRACE("duel");
        expectNoAttackStuck(duel, 0x3);
        if (turns == 30000) {
            for (int p = 0; p < 2; ++p) EXPECT_GE(duel.watch[p].attacks, 1) << "player " << p << " attacks";
        }
    }
    const tDecidedRun crossroads = playBattle(dir_.path(), "Crossroads.MAP", 0xFF, 0, turns, false);
    SCOPED_TRACE("crossroads");
    expectNoAttackStuck(crossroads, 0xFF);
    if (turns == 30000) {
        int attacking = 0, towering = 0;
        for (int p = 0; p < 8; ++p) {
            attacking += crossroads.watch[p].attacks > 0;
            towering += crossroads.watch[p].towerWorkFiled;
        }
        EXPECT_GE(attacking, 4) << "most of the eight attack";
        EXPECT_FALSE(crossroads.results.empty()) << "the battle is decided";
        EXPECT_GE(towering, 1) << "a tower work earns past its income gate and asks for its tower";
    }
}

// Two of them alone on the crossroads: an army whose units can never be had
// (their factory is never built) gives its attack up instead of gathering for
// the rest of the battle; both attack, and the battle reaches a result.
TEST_F(ComputerDecidedBattle, TwoEasiestComputersOnTheCrossroadsNeverGatherAnArmyForGood) {
    // The sanitizer run plays a twenty-fourth of the turns; the release run all.
    const int turns = turnsUnderSanitizers(30000, 24);
    const tDecidedRun run = playBattle(dir_.path(), "Crossroads.MAP", 0x3, 0, turns, false);
    expectNoAttackStuck(run, 0x3);
    if (turns == 30000) {
        for (int p = 0; p < 2; ++p) EXPECT_GE(run.watch[p].attacks, 1) << "player " << p << " attacks";
        EXPECT_FALSE(run.results.empty()) << "the battle reaches a result";
    }
}

// The firebomber (9) and the crusher's fog (29) are the sides' strike units,
// the flak spire (43) the robots' anti-air tower; each comes with its research.
TEST_F(ComputerDecidedBattle, TheDemoGivesBothSidesTheirStrikeUnitAndTheRobotsTheirFlakSpire) {
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0x3;
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error, slots)) << error;
    const tTypeInfo& firebomber = typeInfoOrEmpty(9);
    EXPECT_EQ(int(firebomber.kind), int(TYPEKIND_UNIT));
    EXPECT_EQ(int(firebomber.side), 0);
    EXPECT_EQ(int(firebomber.ground), 0) << "an aircraft, made by the air factory";
    EXPECT_GT(firebomber.price, 0);
    EXPECT_GT(firebomber.abilityCost, 0);
    EXPECT_NE(firebomber.abilityCost, kNoneWord);
    EXPECT_GT(firebomber.energyPerTurn, 0);
    EXPECT_GT(firebomber.u16At(613), 0) << "its incendiary bomb does damage";
    const tTypeInfo& crusher = typeInfoOrEmpty(29);
    EXPECT_EQ(int(crusher.side), 1);
    EXPECT_NE(crusher.abilityCost, kNoneWord);
    EXPECT_GT(crusher.u16At(615), 0) << "its fog does damage";
    const tTypeInfo& flak = typeInfoOrEmpty(43);
    EXPECT_EQ(int(flak.kind), int(TYPEKIND_BUILDING));
    EXPECT_EQ(int(flak.side), 1);
    EXPECT_EQ(int(flak.weaponMask[0]), int(TARGET_AIR)) << "it shoots at aircraft only";
    EXPECT_EQ(requiredResearchForType(9), 21);
    EXPECT_EQ(requiredResearchForType(43), 88);
    // Open to research, through prerequisites of the same laboratory that
    // are open too (a forbidden one would keep the lab from its goal).
    for (const auto& [research, player] : {std::pair{21, 0}, {40, 0}, {88, 1}, {117, 1}}) {
        SCOPED_TRACE(testing::Message() << "research " << research);
        EXPECT_TRUE(researchTree->isAllowed(research, player));
        EXPECT_FALSE(researchTree->isCompleted(research, player));
        const tResearchInfo* info = researchTree->record(research);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(int(info->labKind), player);
        for (int32_t i = 0; i < info->prereqCount; ++i) {
            EXPECT_TRUE(researchTree->isAllowed(info->prereqs[i], player)) << "prerequisite " << int(info->prereqs[i]);
            EXPECT_EQ(int(researchTree->record(info->prereqs[i])->labKind), player);
        }
    }
}

// Once their researches are done, the computer players plan their attacks
// with their strike units and their strike machines go looking for targets.
// A strike unit is planned only where a building that makes it stands or is
// paid for: the players are given the money for one.
TEST_F(ComputerDecidedBattle, OnceResearchedTheComputerPlayersTakeUpTheirStrikeUnits) {
    const std::vector<int32_t> given = {6, 21, 40, 86, 101, 117};
    const tDecidedRun run = playBattle(dir_.path(), "Duel.MAP", 0x3, 2, 3000, false, given, 20000);
    EXPECT_TRUE(run.watch[0].leftResearchWait);
    EXPECT_TRUE(run.watch[1].leftResearchWait);
    EXPECT_TRUE(run.watch[0].planned[9]) << "the humans' army takes firebombers";
    EXPECT_TRUE(run.watch[1].planned[29]) << "the robots' army takes crushers";
}

}  // namespace decided_battle
