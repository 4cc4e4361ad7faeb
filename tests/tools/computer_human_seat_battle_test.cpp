// One computer player against a human seat, on every demo map with seats and
// on either seat: a person who gives no order, one who only puts up a factory
// and soldiers to guard the base and claims no further site, or one who first
// takes the free site nearest the base and then puts up the factory and its
// guards, is attacked at home and the battle is decided within 30,000 turns. A human without sites
// caps what the computer claims, so free sites stay free for good: the
// computer must attack all the same. Two computers on the outpost with its own
// objects (game type 3) decide the battle at every difficulty too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "ai/ia_attack_records.h"
#include "computer_battle_support.h"
#include "demo_copy.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "sim/battle_runner.h"
#include "sim/order_stream.h"
#include "sim_time_scale.h"
#include "test_support.h"
#include "world/combat/damage.h"
#include "world/movement/cell_search.h"
#include "world/map/map_size.h"
#include "world/player_table.h"

namespace human_seat {

constexpr int kDecideTurns = 30000;
// How near a computer unit must come to a building of the human's to count as
// having reached the base, and how often (in turns) that is looked at.
constexpr int kReach = 8;
constexpr int kLookEvery = 16;

enum class Human { Idle, Defends, Claims };
const Human kHumans[] = {Human::Idle, Human::Defends, Human::Claims};
const char* kindOf(Human h) { return h == Human::Idle ? "idle" : h == Human::Defends ? "defending" : "claiming"; }

struct MapCase {
    const char* map;
    int32_t decidedAt;  // the difficulty the test run plays; the switch plays all three
};

// Every demo map with seats; the computer and the human take seats 0 and 1,
// the others stay empty. Each difficulty is played on several maps. With
// EVERY_MAP_ALL_DIFFICULTIES=1 all 66 battles against a claiming person are
// decided, the longest in 25,042 turns; at the hardest difficulty on the melee
// the computer on seat 0 reaches a defending person only after about 24,500
// turns, its income under the attack gate while free sites are left to claim.
const MapCase kMaps[] = {
    {"Duel.MAP", 2},     {"Crossroads.MAP", 0}, {"Outpost.MAP", 1}, {"Frontier.MAP", 2},
    {"Skirmish.MAP", 1}, {"Effects.MAP", 1},    {"Melee.MAP", 0},   {"Works.MAP", 2},
    {"Wilds.MAP", 1},    {"Market.MAP", 1},     {"Abilities.MAP", 0},
};

// What the defending human puts up and makes, by side: a factory (which the
// robots' constructor becomes), then soldiers that stand guard at home. A
// defence tower needs a research that neither side has at the start.
constexpr uint16_t kWorker[2] = {0, 25};
constexpr uint16_t kMainBuilding[2] = {12, 36};
constexpr uint16_t kFactory[2] = {13, 37};
constexpr uint16_t kSoldier[2] = {2, 26};
constexpr int kSoldiers = 6;
// What the claiming human puts on its site; the factory follows once that
// stands, or after this many turns if the site cannot be taken.
constexpr uint16_t kSiteBuilding[2] = {16, 40};
constexpr uint16_t kFreeSite = 255;
constexpr int kClaimWait = 1500;

struct Outcome {
    std::vector<BattleRunner::tDecided> results;
    int turns = 0;
    bool attacked = false;    // the computer's attack set out
    bool reached = false;     // a computer unit came near a building of the human's
    bool humanBuilt = false;  // the human held a building at some look
    int soldiers = 0;         // soldiers the defending human ordered
    bool factoryStood = false;
    bool factoryOrdered = false;
    bool siteStood = false;   // the claiming human's site building stood
};

bool isBuilding(const tObject& o) { return typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING; }
int sideOf(int32_t player) { return players->info(player) && players->info(player)->side == 1 ? 1 : 0; }

// The first object of the player's of a type (0 none), finished when asked.
uint16_t firstOf(int32_t player, uint16_t type, bool finished = false) {
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        if (o.player == player && o.tipo == type && (!finished || o.state != ST_INCOMPLETE)) return id;
    }
    return 0;
}

tScriptedOrder orderFor(int32_t player, int turn, uint16_t unit, uint8_t code, int x, int y, uint16_t obj) {
    tScriptedOrder o;
    o.turn = turn;
    o.player = player;
    o.order = tOrder{code, uint8_t(x), uint8_t(y), obj, PATH_NONE};
    o.units = {unit};
    return o;
}

// The human's worker puts up its side's factory on clear ground a few cells
// from the main building towards the map's middle. None without a worker.
std::vector<tScriptedOrder> factoryOrder(int32_t human, int turn) {
    const int side = sideOf(human);
    const uint16_t worker = firstOf(human, kWorker[side]);
    if (worker == 0) return {};
    const uint16_t main = firstOf(human, kMainBuilding[side]);
    const tObject& from = objectPool[main != 0 ? main : worker];
    const int cx = battleMapSize.width / 2, cy = battleMapSize.height / 2;
    int x = from.xCel + std::clamp(cx - from.xCel, -6, 6);
    int y = from.yCel + std::clamp(cy - from.yCel, -6, 6);
    findClearArea(2, x, y, 8);
    return {orderFor(human, turn, worker, side ? ORDEM_MORPH : ORDEM_BUILD, x, y, kFactory[side])};
}

// The claiming human's worker puts its side's site building on the free site
// nearest its main building. None without a worker or a free site.
std::vector<tScriptedOrder> siteOrder(int32_t human, int turn) {
    const int side = sideOf(human);
    const uint16_t worker = firstOf(human, kWorker[side]);
    const uint16_t main = firstOf(human, kMainBuilding[side]);
    if (worker == 0) return {};
    const tObject& from = objectPool[main != 0 ? main : worker];
    int best = -1, bx = 0, by = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        if (o.tipo != kFreeSite) continue;
        const int d = std::max(std::abs(o.xCel - from.xCel), std::abs(o.yCel - from.yCel));
        if (best < 0 || d < best) {
            best = d;
            bx = o.xCel;
            by = o.yCel;
        }
    }
    if (best < 0) return {};
    return {orderFor(human, turn, worker, side ? ORDEM_MORPH : ORDEM_BUILD, bx, by, kSiteBuilding[side])};
}

// The claiming human's factory goes up once its site building stands (or it
// waited long enough): by its worker, or, with none left (the robots'
// constructor became the site building), by a new one its main building makes.
void orderClaimersFactory(BattleRunner& runner, Outcome& out, int32_t human, int turn) {
    const int side = sideOf(human);
    out.siteStood = out.siteStood || firstOf(human, kSiteBuilding[side], true) != 0;
    if (out.factoryOrdered || (!out.siteStood && turn < kClaimWait)) return;
    std::vector<tScriptedOrder> orders = factoryOrder(human, turn);
    if (!orders.empty()) {
        runner.setOrders(orders);
        out.factoryOrdered = true;
        return;
    }
    const uint16_t main = firstOf(human, kMainBuilding[side], true);
    if (main != 0 && objectPool[main].get<uint8_t>(OFS_PROD_COUNT) == 0)
        runner.setOrders({orderFor(human, turn, main, ORDEM_MAKE, 0, 0, kWorker[side])});
}

// Once the factory stands, one soldier at a time until there are enough.
void orderSoldiers(BattleRunner& runner, Outcome& out, int32_t human, int turn) {
    const int side = sideOf(human);
    const uint16_t factory = firstOf(human, kFactory[side], true);
    if (factory == 0) return;
    out.factoryStood = true;
    if (out.soldiers >= kSoldiers || objectPool[factory].get<uint8_t>(OFS_PROD_COUNT) != 0) return;
    runner.setOrders({orderFor(human, turn, factory, ORDEM_MAKE, 0, 0, kSoldier[side])});
    ++out.soldiers;
}

// What stands on the map now: whether the human holds a building, and
// whether a computer unit stands within reach of one of them.
void look(Outcome& out, int32_t human, int32_t computer) {
    std::vector<std::pair<int, int>> homes, visitors;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        if (o.player == human && isBuilding(o)) homes.push_back({o.xCel, o.yCel});
        else if (o.player == computer && !isBuilding(o)) visitors.push_back({o.xCel, o.yCel});
    }
    out.humanBuilt = out.humanBuilt || !homes.empty();
    for (const auto& h : homes)
        for (const auto& v : visitors)
            if (std::max(std::abs(h.first - v.first), std::abs(h.second - v.second)) <= kReach) out.reached = true;
}

Outcome play(const std::string& folder, const char* map, int32_t computer, Human human, int32_t difficulty, int turns) {
    Outcome out;
    const int32_t person = 1 - computer;
    tRunnerSlots slots = computerSlots(1u << computer, difficulty);
    slots.seated = 0x3;
    BattleRunner runner;
    std::string error;
    EXPECT_TRUE(runner.load(folder, map, 1, error, slots)) << error;
    if (human != Human::Idle) {
        std::vector<tScriptedOrder> orders =
            human == Human::Defends ? factoryOrder(person, 2) : siteOrder(person, 2);
        EXPECT_FALSE(orders.empty()) << "the human seat has a worker";
        runner.setOrders(orders);
        out.factoryOrdered = human == Human::Defends;
    }
    for (int t = 1; t <= turns && runner.results().empty(); ++t) {
        runner.advanceTurn();
        out.turns = t;
        if (!ia) continue;
        int32_t state = 0;
        std::memcpy(&state, &ia->dataIA[computer].attack.state, sizeof state);
        out.attacked = out.attacked || state == ATK_RUN;
        if (t % kLookEvery != 0) continue;
        look(out, person, computer);
        if (human == Human::Claims) orderClaimersFactory(runner, out, person, t + 1);
        if (human != Human::Idle) orderSoldiers(runner, out, person, t + 1);
    }
    out.results = runner.results();
    return out;
}

bool allDifficulties() { return std::getenv("EVERY_MAP_ALL_DIFFICULTIES") != nullptr; }
bool debugging() { return std::getenv("EVERY_MAP_DEBUG") != nullptr; }
// HUMAN_SEAT_ONLY=<map>,<difficulty>,<computer seat>,<idle|defending> plays that one case only.
bool chosen(const char* map, int32_t difficulty, int32_t computer, const char* kind) {
    const char* only = std::getenv("HUMAN_SEAT_ONLY");
    if (only == nullptr) return true;
    char want[64];
    std::snprintf(want, sizeof want, "%s,%d,%d,%s", map, difficulty, computer, kind);
    return std::strcmp(only, want) == 0;
}

class ComputerHumanSeatBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    testsupport::TempDir dir_;
};

// The computer comes to the human's home and wins within 30,000 turns,
// whether the human holds a site or not; a human without any building (the frontier's idle seat) loses by the rule for
// sides without buildings, and then only the result is asked for.
TEST_F(ComputerHumanSeatBattle, AComputerAttacksAnIdleDefendingOrClaimingHumanAndDecidesTheBattle) {
    for (const MapCase& c : kMaps) {
        for (int32_t difficulty : {0, 1, 2}) {
            if (!allDifficulties() && difficulty != c.decidedAt) continue;
            for (int32_t computer : {0, 1}) {
                for (Human human : kHumans) {
                    const char* kind = kindOf(human);
                    if (!chosen(c.map, difficulty, computer, kind)) continue;
                    SCOPED_TRACE(testing::Message() << c.map << " difficulty " << difficulty << ", computer on seat "
                                                    << computer << ", " << kind << " human");
                    const Outcome o = play(dir_.path(), c.map, computer, human, difficulty,
                                           turnsUnderSanitizers(kDecideTurns, 600));
                    if (debugging())
                        std::printf("%s d%d c%d %s: %s turn %d attacked %d reached %d built %d site %d soldiers %d\n",
                                    c.map, difficulty, computer, kind, o.results.empty() ? "undecided" : "decided",
                                    o.turns, o.attacked, o.reached, o.humanBuilt, o.siteStood, o.soldiers);
                    if (kSimSanitized) continue;
                    if (o.results.empty()) {
                        ADD_FAILURE() << "no result in 30,000 turns";
                        continue;
                    }
                    const BattleRunner::tDecided& r = o.results.front();
                    EXPECT_EQ(r.won ? r.player : 1 - r.player, computer) << "the computer wins";
                    if (human != Human::Idle) {
                        EXPECT_TRUE(o.factoryStood) << "the human's factory was put up";
                        EXPECT_GT(o.soldiers, 0) << "and made soldiers";
                    }
                    if (human == Human::Claims) {
                        EXPECT_TRUE(o.siteStood) << "the human took its site";
                    }
                    if (!o.humanBuilt) continue;
                    EXPECT_TRUE(o.attacked) << "the computer set out on an attack";
                    EXPECT_TRUE(o.reached) << "a computer unit reached the human's buildings";
                }
            }
        }
    }
}

// Two computers on the outpost as the map places them: once one side's base
// has fallen, its old sites stand free and the winner's income stays low, yet
// the winner goes after the last units all the same.
TEST_F(ComputerHumanSeatBattle, TwoComputersOnTheOutpostWithItsOwnObjectsDecideAtEveryDifficulty) {
    for (int32_t difficulty : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "difficulty " << difficulty);
        tRunnerSlots slots = computerSlots(0x3, difficulty);
        slots.seated = 0x3;
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), "Outpost.MAP", 3, error, slots)) << error;
        const int turns = turnsUnderSanitizers(kDecideTurns, 600);
        for (int t = 1; t <= turns && runner.results().empty(); ++t) runner.advanceTurn();
        if (debugging())
            std::printf("Outpost type 3 d%d: %s turn %d\n", difficulty, runner.results().empty() ? "undecided" : "decided",
                        runner.turn());
        if (kSimSanitized) continue;
        ASSERT_FALSE(runner.results().empty()) << "no result in 30,000 turns";
        EXPECT_LT(runner.results().front().turn, kDecideTurns);
    }
}

// The player's buildings and units (those being made count as they stand).
int holdings(int32_t player) {
    int n = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) n += objectPool[id].player == player;
    return n;
}

// Every object of the player but one builder is destroyed.
void stripToABuilder(int32_t player) {
    const uint16_t keep = firstOf(player, kWorker[sideOf(player)]);
    ASSERT_NE(keep, 0) << "the side has a builder to keep";
    std::vector<uint16_t> doomed;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id))
        if (objectPool[id].player == player && id != keep) doomed.push_back(id);
    for (uint16_t id : doomed) destroyObject(id, 1 - player, DEATH_DESTROYED);
}

// Two computers on the skirmish with the map's own objects (game type 3, where
// a side without buildings does not lose): one side is left with a builder
// early. The other must not stop growing while its gathering waits for money
// (a module at the top priority with unpaid requests would shut every other
// one out), and goes on to find and take the builder.
TEST_F(ComputerHumanSeatBattle, ASideLeftWithABuilderDoesNotFreezeItsEnemy) {
    constexpr int32_t kStripped = 1, kWinner = 0;
    constexpr int kStripAt = 100;
    tRunnerSlots slots = computerSlots(0x3, 1);
    slots.seated = 0x3;
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.load(dir_.path(), "Skirmish.MAP", 3, error, slots)) << error;
    const int turns = turnsUnderSanitizers(kDecideTurns, 600);
    int atStrip = 0, afterwards = 0;  // the winner's holdings then, and the most since
    for (int t = 1; t <= turns && runner.results().empty(); ++t) {
        runner.advanceTurn();
        if (t == kStripAt) {
            stripToABuilder(kStripped);
            atStrip = holdings(kWinner);
        }
        if (t > kStripAt && t % kLookEvery == 0) afterwards = std::max(afterwards, holdings(kWinner));
    }
    if (debugging())
        std::printf("Skirmish type 3 stripped: %s turn %d, winner held %d then up to %d\n",
                    runner.results().empty() ? "undecided" : "decided", runner.turn(), atStrip, afterwards);
    if (kSimSanitized) return;
    ASSERT_FALSE(runner.results().empty()) << "no result in 30,000 turns";
    const BattleRunner::tDecided& r = runner.results().front();
    EXPECT_EQ(r.won ? r.player : 1 - r.player, kWinner);
    EXPECT_GT(afterwards, atStrip) << "the winner kept growing after the strip";
}

}  // namespace human_seat
