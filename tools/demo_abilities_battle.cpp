// The abilities demo map: both sides start with their abilities researched
// and automatic use on. A mine layer and a freeze installer lay their traps
// and an enemy walks onto each; a teleporter jumps; a pulsar and a volley gun
// guard against a group of troopers; mesmerists dominate and incubate; and a
// barrier that a trigger switch opens lets a trooper in, then closes on it.
#include "demo_abilities_battle.h"

#include <cstdint>
#include <vector>

#include "demo_maps.h"
#include "demo_scenario_rules.h"
#include "demo_triggers.h"
#include "base/game_setup.h"
#include "world/economy/research_tree.h"
#include "world/map/locations.h"
#include "world/map/unit_selectors.h"
#include "world/rules/trigger_actions.h"
#include "world/rules/trigger_state.h"

namespace {

// Barrier kind 0 (its cells run up and to the right), obeying the switch.
tMapObject barrier(int x, int y) {
    tMapObject r = placed(8, 340, x, y);
    r.value = 0 << 16 | 1;
    r.index = kAbilSwitch;
    return r;
}

// Sets the barrier's switch once the game clock reaches the given turn.
MapTrigger switchAt(int turn, uint8_t on) {
    const int seconds = turn / kTurnsPerSecond;
    MapTrigger t;
    t.players = 0x0001;
    t.conditions = {demoCondition({.code = TRIGCOND_ELAPSED, .minutes = uint8_t(seconds / 60), .seconds = uint8_t(seconds % 60)})};
    t.actions = {demoAction({.code = TRIGACT_SET_SWITCH, .valueByte = on, .value = kAbilSwitch})};
    return t;
}

// Where the humans' units that stand in the robots' half of the field (the
// troopers by the pulsar, the dominator and the freeze trap's victim) walk
// when a computer plays the robots: the open ground north-east of the
// humans' start, clear of their base and of the barrier.
constexpr int32_t kRobotsHalf = 1, kHumansRally = 2;
constexpr tLocationRect kRobotsHalfCells = {16, 0, 48, 32}, kHumansRallyCells = {7, 9, 11, 13};

// In the map's own game with a computer on the robots' seat, the humans'
// units in the robots' half walk home at the start. Standing there they made
// every block about the robots' core too dangerous for that computer to
// build in, whatever it did, and it never built past its core. The order
// stream's battle seats two persons, so there they stay where the stream
// needs them.
// The order goes at the start and again a second in: by then the
// mesmerist's first domination is over and it takes the order, and what it
// dominated walks home with it.
MapTrigger humansWalkHomeFromTheRobots(uint8_t atSecond) {
    constexpr uint16_t kHumans = 0x0001, kRobots = 0x0002;
    MapTrigger t;
    t.players = kHumans;
    t.conditions = {demoCondition({.code = TRIGCOND_PLAYER_STATE, .a = kRobots, .valueByte = PLKIND_COMPUTER}),
                    demoCondition({.code = TRIGCOND_ELAPSED, .seconds = atSecond})};
    t.actions = {demoAction({.code = TRIGACT_ORDER_UNITS_TO, .a = kHumans, .selector = SEL_GROUND, .location = kRobotsHalf,
                             .location2 = kHumansRally, .value = 0})};
    return t;
}

// The two sites behind each start: one to process and a poorer one of the
// other kind, as on the other maps, but each within the easiest computer's
// site cap against a person who claims no site (that person's sites, none,
// plus 100; a site to process counts its richness 1.5 times). With the other
// maps' 90 (worth 135) and 60 that computer could take only the poorer site,
// whose income after its gatherers' upkeep (about 40 a window, then none once
// it ran dry near turn 5,000) never paid for the robots' Assembly: its army
// waited for good and it never set out with a soldier it made. Here it takes
// the 66 (worth 99), and the 63 once the first has run dry (a dry site of
// richness 25 still counts 37 against the cap).
constexpr int32_t kRichSite = 66, kPoorSite = 63;
constexpr int32_t kProcessedKind = 0, kOtherKind = 1;

void addAbilitiesStartSites(std::vector<tMapObject>& objects, int x, int richY, int poorY) {
    objects.push_back(resourceSite(x, richY, kRichSite, kProcessedKind));
    objects.push_back(resourceSite(x, poorY, kPoorSite, kOtherKind));
}

void researchAbilities(tPlayerInfo& human, tPlayerInfo& robot) {
    // Quick and watching mines, mine laying, incubation and domination.
    for (int id : {27, 28, 29, 35, 37}) human.research[id] = RSTATE_COMPLETE;
    // Freeze traps, teleport, power siphon and nova, volley, quad damage.
    for (int id : {107, 111, 113, 114, 115}) robot.research[id] = RSTATE_COMPLETE;
}

}  // namespace

MapFileParts abilitiesMap() {
    MapFileParts m = titledMap(48, 32, "Abilities");
    m.header.maxAbo = 0;
    m.header.spawnRate = 0;
    m.header.revoltRate = 0;
    addOpposedPlayers(m, 4, 16, 44, 16);
    for (tPlayerInfo& p : m.players) p.credits = 3000;
    researchAbilities(m.players[0], m.players[1]);
    MapBody body;
    body.scenario = true;
    body.objects = {
        placed(0, 0, 6, 6),                 // the mine layer, to (10, 6)
        placed(1, 25, 40, 6),               // the freeze installer, to (36, 6)
        placed(1, 2, 30, 2),                // walks onto the mine
        placed(0, 2, 36, 22),               // walks onto the freeze fields
        charged(1, 32, 40, 26, 12000),      // teleports
        charged(1, 27, 26, 15, 100),        // throws its nova at the troopers
        charged(1, 28, 26, 18, 100),        // volleys at them
        placed(0, 2, 21, 15), placed(0, 2, 21, 17), placed(0, 2, 20, 16),
        charged(0, 3, 23, 20, 100),         // dominates
        charged(0, 3, 8, 28, 100),          // incubates the critter
        placed(8, 50, 11, 28),              // the critter
        barrier(kAbilBarrierX, kAbilBarrierY),
        placed(0, 2, 10, 12),               // walks into the open barrier
    };
    // Sites behind each start, for the bases of the built-in games and the
    // map's own.
    addAbilitiesStartSites(body.objects, 2, 12, 20);
    addAbilitiesStartSites(body.objects, 45, 12, 20);
    body.markers = {placed(0, 137, 4, 16), placed(1, 137, 44, 16)};
    body.locations = {{kRobotsHalf, kRobotsHalfCells}, {kHumansRally, kHumansRallyCells}};
    body.triggers = {switchAt(kAbilOpenTurn, 1), switchAt(kAbilCloseTurn, 0), humansWalkHomeFromTheRobots(0),
                     humansWalkHomeFromTheRobots(1)};
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

const char* abilitiesOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Abilities.MAP <installation>/Maps/Abilities.orders 400 0\n"
           "# automatic abilities on (target bit 15), home where they stand\n"
           "1 0 ADV_SETTINGS@255 23 20 32768 11\n"
           "1 0 ADV_SETTINGS@255 8 28 32768 12\n"
           "1 1 ADV_SETTINGS@255 26 15 32768 6\n"
           "1 1 ADV_SETTINGS@255 26 18 32768 7\n"
           "1 1 ADV_SETTINGS@255 40 26 32768 5\n"
           "# the traps are laid\n"
           "2 0 INSTALL_MINE 10 6 0 1\n"
           "2 1 INSTALL_FREEZE 36 6 0 2\n"
           "# the teleporter jumps across the corner\n"
           "5 1 TELEPORT 44 29 0 5\n"
           "# the mine layer steps off its mine\n"
           "60 0 MOVE 6 6 0 1\n"
           "# once the barrier is open a trooper walks into its cells\n"
           "70 0 MOVE 16 18 0 15\n"
           "# a robot trooper walks onto the mine\n"
           "80 1 MOVE 10 6 0 3\n"
           "# a human trooper walks onto the freeze fields\n"
           "120 0 MOVE 36 6 0 4\n";
}
