// The market and espionage demo battle "Market.MAP": the humans (0) and the
// robots (1) trade at their markets and spy on each other and on a player of
// their own side (2 and 3), whose researches they steal; two missiles fired
// by the map's rules give the missile operations their targets.
#include "demo_market_battle.h"

#include <cstdio>
#include <vector>

#include "demo_maps.h"
#include "demo_scenario_rules.h"
#include "demo_triggers.h"
#include "market_section_writer.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

// Completed at the start. Each side's own base; the players of the same
// side (2 and 3) hold researches the spies can steal from them.
const std::vector<int> kResearchOf[4] = {
    {1, 2, 3, 5, 8, 9, 12, 14, 15, 16},
    {81, 82, 83, 85, 89, 90, 92, 94, 95, 96},
    {1, 2, 5, 7, 12, 14, 15, 16, 19, 20},
    {81, 82, 84, 85, 87, 92, 100},
};

tPlayerInfo player(int index, int side, int x, int y) {
    tPlayerInfo info = makeMapPlayer(index, PLKIND_HUMAN, side, x, y);
    info.credits = 30000;
    for (int r : kResearchOf[index]) info.research[r] = RSTATE_COMPLETE;
    return info;
}

constexpr uint16_t kP0 = 0x0001, kP1 = 0x0002;

// A missile of `owner` towards a location once the clock shows minutes:seconds.
MapTrigger missileAt(uint16_t owner, uint8_t location, uint8_t minutes, uint8_t seconds) {
    MapTrigger t;
    t.players = owner;
    t.conditions = {demoCondition({.code = 19, .minutes = minutes, .seconds = seconds})};
    t.actions = {demoAction({.code = 32, .a = owner, .location = location})};
    return t;
}

// Sellers walk up to the market: every free cell that touches the footprint
// along a side is an access cell (entry 2).
void openMarketSides(tTypeInfo& t) {
    auto solid = [&](int k, int i) {
        return k >= 0 && i >= 0 && k < kFootprintColumns && i < kFootprintRows && t.footprint[k][i] == 1;
    };
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i)
            if (t.footprint[k][i] == 0 && (solid(k - 1, i) || solid(k + 1, i) || solid(k, i - 1) || solid(k, i + 1)))
                t.footprint[k][i] = 2;
}

}  // namespace

void addMarketBuildingType(TypeSectionWriter& writer) {
    const tTypeInfo* lab = writer.find(19);
    if (!lab) return;
    tTypeInfo t = *lab;
    std::snprintf(t.name, sizeof t.name, "%s", "Market");
    openMarketSides(t);
    writer.add(20, t);  // the laboratory's click shape
}

MapFileParts marketBattleMap() {
    MapFileParts m = titledMap(64, 40, "Market");
    demoMarketSettings(m.header.market);
    m.players = {player(0, 0, 6, 16), player(1, 1, 56, 20), player(2, 0, 32, 4), player(3, 1, 32, 36)};
    makeEnemies(m.players);
    MapBody body;
    body.scenario = true;
    body.objects = {
        // 1 the human market; 2..4 intelligence centres and 5..7 their wind generators.
        placed(0, 20, 10, 18), placed(0, 21, 4, 4), placed(0, 21, 4, 12), placed(0, 21, 4, 28),
        placed(0, 22, 8, 4), placed(0, 22, 8, 12), placed(0, 22, 8, 28),
        // 8 the laboratory and 9 its generator; 10, 11 troopers and 12 an engineer for sale; 13, 14 scouts.
        placed(0, 19, 4, 20), placed(0, 22, 8, 21), placed(0, 2, 14, 17), placed(0, 2, 14, 19), placed(0, 0, 14, 21),
        placed(0, 2, 14, 8), placed(0, 2, 14, 30),
        // 15 the robot market; 16..20 spy nodes; 21 the research node and 22 a silo beside it; 23..25 reactors.
        placed(1, 20, 52, 18), placed(1, 46, 59, 2), placed(1, 46, 59, 9), placed(1, 46, 59, 16), placed(1, 46, 59, 23),
        placed(1, 46, 59, 30), placed(1, 44, 50, 4), placed(1, 39, 50, 9), placed(1, 47, 54, 26), placed(1, 47, 54, 30),
        placed(1, 47, 54, 34),
        // 26 the laboratory of the second human player, 27 its factory, 28 its generator.
        placed(2, 19, 30, 2), placed(2, 13, 34, 2), placed(2, 22, 38, 2),
        // 29 the research node of the second robot player, 30 its assembly, 31 its reactor.
        placed(3, 44, 30, 34), placed(3, 37, 35, 34), placed(3, 47, 40, 34),
        // 32 a fourth human centre and 33 its generator.
        placed(0, 21, 4, 34), placed(0, 22, 8, 34)};
    // 34..41: two sites beside each start, for the built-in games' bases; the
    // bottom start's lie by the map's edge.
    addStartSites(body.objects, 2, 16, 11, 13);
    addStartSites(body.objects, 56, 14, 57, 24);
    addStartSites(body.objects, 28, 6, 36, 6);
    addStartSites(body.objects, 28, 32, 36, 31);
    body.markers = {placed(0, 137, 6, 16), placed(1, 137, 56, 20), placed(2, 137, 32, 4), placed(3, 137, 32, 36)};
    // 1: open ground among the robots, 2: open ground among the humans.
    body.locations = {{1, {44, 28, 46, 30}}, {2, {18, 32, 20, 34}}};
    body.triggers = {missileAt(kP0, 1, 1, 40), missileAt(kP1, 2, 2, 0)};
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

// The operations start one a turn, so each draws the card it is meant to;
// the robots' viruses are ready from turn 153 on (one per node every 150
// turns).
const char* marketBattleOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Market.MAP <installation>/Maps/Market.orders 800 0\n"
           "# (lines in turn order)\n"
           "# the laboratories choose their own research from now on; two troopers scout\n"
           "2 0 AUTO_RESEARCH 1 0 65 8\n"
           "2 1 AUTO_RESEARCH 1 0 142 21\n"
           "2 0 SCOUT 14 8 0 13\n"
           "2 0 SCOUT 14 30 0 14\n"
           "# the spy nodes make viruses: two each, three at the first and the last\n"
           "2 1 MAKE_VIRUS 0 0 0 16\n"
           "2 1 MAKE_VIRUS 0 0 0 17\n"
           "2 1 MAKE_VIRUS 0 0 0 18\n"
           "2 1 MAKE_VIRUS 0 0 0 19\n"
           "2 1 MAKE_VIRUS 0 0 0 20\n"
           "3 1 MAKE_VIRUS+ 0 0 0 16\n"
           "3 1 MAKE_VIRUS+ 0 0 0 17\n"
           "3 1 MAKE_VIRUS+ 0 0 0 18\n"
           "3 1 MAKE_VIRUS+ 0 0 0 19\n"
           "3 1 MAKE_VIRUS+ 0 0 0 20\n"
           "# the human centres: fog over the robots, the other human player's research, news of the robots\n"
           "3 0 SPYFOG 50 12 1 3\n"
           "4 0 SPY_RESEARCH 0 0 2 2\n"
           "4 1 MAKE_VIRUS+ 0 0 0 16\n"
           "4 1 MAKE_VIRUS+ 0 0 0 20\n"
           "5 0 SPY_INFO 0 0 1 4\n"
           "# the humans sell two troopers and an engineer, and buy a trooper and a gatherer; the robots buy an engineer\n"
           "6 0 BUY_UNIT 0 0 10 1\n"
           "7 0 BUY_UNIT 0 0 11 1\n"
           "8 0 BUY_UNIT 0 0 12 1\n"
           "10 0 SELL_UNIT 2 4 0 1\n"
           "11 0 SELL_UNIT 1 2 0 1\n"
           "12 1 SELL_UNIT 0 0 0 15\n"
           "# a lock on the robots' research node and silo\n"
           "70 0 SPY_LOCK 50 6 1 3\n"
           "# shared sight of the robots, over while the robots have no sight of their own out\n"
           "71 0 SPY_SIGHT 0 0 1 32\n"
           "# the humans steal the Rocket Squad\n"
           "160 0 SPY_RESEARCH_STEAL 0 0 20 2\n"
           "# the robots' first virus: news of the humans\n"
           "160 1 SPY_INFO_RB 0 0 0 16\n"
           "# the robots: the other robot player's research, sight of the humans, a lock on their laboratory, fog\n"
           "310 1 SPY_RESEARCH_RB 0 0 3 17\n"
           "311 1 SPY_SIGHT_RB 0 0 0 18\n"
           "312 1 SPY_LOCK_RB 6 20 0 19\n"
           "313 1 SPY_FOG_RB 10 28 0 16\n"
           "# the robots steal the Recycler\n"
           "320 1 SPY_RESEARCH_STEAL 0 0 84 17\n"
           "460 1 SPY_INFO_RB 0 0 2 16\n"
           "# the humans' missile (1:40 of the battle clock) is taken over and sent to open ground\n"
           "505 1 SPY_ICBM_RB 30 20 0 20\n"
           "# the robots' missile (2:00 of the battle clock, a few turns after turn 600) is shot down\n"
           "610 0 SPY_ICBM 0 0 1 2\n";
}
