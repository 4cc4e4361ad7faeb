// The eight-side melee: 128 x 128 cells, eight armies in the corners and edge
// middles, every side the enemy of every other. Its own game is a skirmish of
// the eight armies, each with a base to found beside it. The battle benchmark
// plays the armies alone (the plain melee, with armies of up to 256 units),
// the goldens and the headless runner the map.
#include "demo_maps.h"

#include <vector>

#include "demo_scenario_rules.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

constexpr int kSize = 128;
constexpr int kCorners[3] = {4, 56, 108};
// The square each army's place covers, whatever the army's size: the starts,
// the sites and the bases of the map's own game lie by it, so a smaller army
// stands in the middle of the same place and the built-in games' bases stay
// where they were.
constexpr int kPlaceSide = 16;
// The money every side starts with in the map's own game: a base founded away
// from its start, beside an army that costs upkeep from the first turn.
constexpr int32_t kArmyCredits = 40000;
// The researches behind the unit types of each side's army, and behind its
// scout (the humans' airlift, the robots' teleporter): in the map's own game
// a side knows how to make what it fields, and it can look for the others.
// With its first soldier type alone, a computer's armies fell one after
// another to the seven armies of tanks and rocket squads (crushers and
// drones) while its lab, paid a tenth of a small income, took most of the
// battle over the researches; without a scout an easiest computer met only
// its neighbours and sent army after army at the one it had seen.
constexpr uint8_t kHumanArmyResearches[] = {20, 22, 6, 17};     // rocket squad, battle tank, air factory, airlift
constexpr uint8_t kRobotArmyResearches[] = {86, 101, 103, 97};  // heavy assembly, crusher, drone, teleporter

void giveArmyResearches(tPlayerInfo& p) {
    if (p.side == 1)
        for (uint8_t research : kRobotArmyResearches) p.research[research] = RSTATE_COMPLETE;
    else
        for (uint8_t research : kHumanArmyResearches) p.research[research] = RSTATE_COMPLETE;
}

// The armies' places (column, row of the three) clockwise round the map from
// the top left.
constexpr int kRing[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};

// How far in from the map's edge a base stands, beside the line of the
// armies: on the edge itself, the way from one neighbour's base to the
// other's ran along the edge past the army between them, whose nine units
// took every army sent that way.
constexpr int kBaseInward = 12;

// Where the side of the army in column gx and row gy founds its base in the
// map's own game: half way to the next army counter-clockwise, in the open
// gap between them, in from the map's edge. There the base lies beyond the
// sight of both armies (an enemy's attack on it does not call a whole army
// in) and off every army's road to the middle, and the enemies on either
// side reach it without passing the army that owns it.
ScenarioBaseSpot baseSpot(int gx, int gy) {
    int at = 0;
    while (at < 7 && (kRing[at][0] != gx || kRing[at][1] != gy)) ++at;
    const int* before = kRing[(at + 7) % 8];
    const int half = kPlaceSide / 2;
    ScenarioBaseSpot spot{(kCorners[gx] + kCorners[before[0]]) / 2 + half,
                          (kCorners[gy] + kCorners[before[1]]) / 2 + half};
    // The two armies share the edge the gap lies on: the base stands in from it.
    if (gx == before[0]) spot.x += gx == 0 ? kBaseInward : -kBaseInward;
    else spot.y += gy == 0 ? kBaseInward : -kBaseInward;
    return spot;
}

// The armies, their seats and their sites, with the enemies set; `bases`
// gets the spot of every seat's base in the map's own game.
MapFileParts meleeArmies(int armySide, MapBody& body, std::vector<ScenarioBaseSpot>& bases) {
    const int army = armySide < 1 ? 1 : armySide > kPlaceSide ? kPlaceSide : armySide;
    const int inset = (kPlaceSide - army) / 2;  // the army stands in the middle of its place
    const int half = kPlaceSide / 2;
    MapFileParts m = titledMap(kSize, kSize, "Melee");
    varyGround(m, 5, 11);
    const uint16_t human[3] = {2, 4, 6};
    const uint16_t robot[3] = {26, 29, 30};
    int player = 0;
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 3; ++gx) {
            if (gx == 1 && gy == 1) continue;  // the middle stays open: they meet there
            const int x0 = kCorners[gx], y0 = kCorners[gy];
            // Every army is a seat that the player or a computer may take; its
            // side (0 human, 1 robot) is what its units are.
            m.players.push_back(makeMapPlayer(player, PLKIND_HUMAN, player % 2, x0 + half, y0 + half));
            bases.push_back(baseSpot(gx, gy));
            body.markers.push_back(placed(uint8_t(player), 137, x0 + half, y0 + half));
            const uint16_t* kinds = player % 2 ? robot : human;
            for (int k = 0; k < army * army; ++k)
                body.objects.push_back(
                    placed(uint8_t(player), kinds[k % 3], x0 + inset + k % army, y0 + inset + k / army));
            ++player;
        }
    // Two sites behind every army, after all the units so that their ids
    // stay 1..8 x army x army: the built-in games build the bases there. The
    // bottom row's and the top-left army's nearest site stands beside the army
    // instead (the bottom middle's a little up): a base built behind them has
    // its silo against the edge, where the collectors soon stand for good with
    // full loads, blocked by each other, and the side earns next to nothing.
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 3; ++gx) {
            if (gx == 1 && gy == 1) continue;
            const int x0 = kCorners[gx], y0 = kCorners[gy], sx = x0 + half, sy = y0 + half;
            const int behindX = gx == 0 ? x0 - 2 : x0 + kPlaceSide + 1, behindY = gy == 0 ? y0 - 2 : y0 + kPlaceSide + 1;
            if (gy == 2 && gx == 1) addStartSites(body.objects, x0 + kPlaceSide + 1, y0 + 4, x0 - 2, y0 + 4);
            else if (gy == 2) addStartSites(body.objects, gx == 0 ? x0 + kPlaceSide + 1 : x0 - 2, sy, sx, y0 - 2);
            else if (gy == 0 && gx == 0) addStartSites(body.objects, x0 + kPlaceSide + 1, sy, sx, behindY);
            else if (gx == 1) addStartSites(body.objects, sx - 3, behindY, sx + 3, behindY);
            else if (gy == 1) addStartSites(body.objects, behindX, sy - 3, behindX, sy + 3);
            else addStartSites(body.objects, behindX, sy, sx, behindY);
        }
    makeEnemies(m.players);
    return m;
}

}  // namespace

MapFileParts meleeMap(int armySide) {
    MapBody body;
    std::vector<ScenarioBaseSpot> bases;
    MapFileParts m = meleeArmies(armySide, body, bases);
    // The map's own game: a builder and a main building for every army in
    // the gap beside it (after the sites, so the armies' ids stay), the
    // money, the briefing and the deciding rules of every skirmish map. Its
    // armies are a skirmish's (the demo's size): the side's strength is its
    // base, and a side whose last building fell is beaten as on the others.
    for (tPlayerInfo& p : m.players) {
        p.credits = kArmyCredits;
        giveArmyResearches(p);
    }
    addSkirmishScenario(m, body, bases);
    setMapBody(m, body);
    return m;
}

MapFileParts plainMeleeMap(int armySide) {
    MapBody body;
    std::vector<ScenarioBaseSpot> bases;
    MapFileParts m = meleeArmies(armySide, body, bases);
    body.scenario = true;  // no locations or triggers: the armies fight it out
    setMapBody(m, body);
    return m;
}

// Every army moves to the open middle, where the eight of them meet and
// fight: the battle benchmark and the melee goldens play this stream.
const char* meleeOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Melee.MAP <installation>/Maps/Melee.orders 2000 0\n"
           "# every army moves to the middle of the map\n"
           "2 0 MOVE 64 64 0 all\n"
           "2 1 MOVE 64 64 0 all\n"
           "2 2 MOVE 64 64 0 all\n"
           "2 3 MOVE 64 64 0 all\n"
           "2 4 MOVE 64 64 0 all\n"
           "2 5 MOVE 64 64 0 all\n"
           "2 6 MOVE 64 64 0 all\n"
           "2 7 MOVE 64 64 0 all\n";
}
