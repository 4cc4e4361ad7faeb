// The wilds demo: pickup types and a map with critters, a flag and boxes.
#include "demo_wilds.h"

#include <cstdio>
#include <cstring>

#include "demo_maps.h"
#include "demo_scenario_rules.h"
#include "demo_triggers.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/map/locations.h"
#include "world/map/unit_selectors.h"
#include "world/rules/trigger_actions.h"
#include "world/rules/trigger_state.h"

namespace {

// Animations as sequences in the record; false when the game could not play them.
bool setAnimations(tTypeInfo& t, std::initializer_list<std::initializer_list<uint8_t>> list) {
    std::memset(t.animStart, 0, sizeof t.animStart);
    std::memset(t.animSteps, 0, sizeof t.animSteps);
    size_t at = 0, n = 0;
    for (const auto& seq : list) {
        if (n == sizeof t.animStart || at + seq.size() > sizeof t.animSteps) return false;
        t.animStart[n++] = uint8_t(at);
        for (uint8_t b : seq) t.animSteps[at++] = b;
    }
    return animationTableError(t, int(n)).empty();
}

// The robots' half of the field, where the humans' mesmerist and patrolling
// trooper start, and the open ground north-east of the humans' start where
// they walk when a computer plays the robots.
constexpr uint8_t kRobotsHalf = 1, kHumansRally = 2;
constexpr tLocationRect kRobotsHalfCells = {16, 0, 40, 32}, kHumansRallyCells = {8, 9, 12, 13};

// In the map's own game with a computer on the robots' seat against a
// person, the humans' ground units in the robots' half walk home at the
// start, and again a second in. The mesmerist standing mid-field turned every critter that came
// near it into a swarmer that hovered there, and with them every block about
// the robots' core and sites counted as too dangerous for that computer to
// build its plant or claim its sites. The order stream's battle seats two
// persons, so there they stay where the stream needs them; two computers
// play the field as it is.
MapTrigger humansWalkHomeFromTheRobots(uint8_t atSecond) {
    constexpr uint16_t kHumans = 0x0001, kRobots = 0x0002;
    MapTrigger t;
    t.players = kHumans;
    t.conditions = {demoCondition({.code = TRIGCOND_PLAYER_STATE, .a = kRobots, .valueByte = PLKIND_COMPUTER}),
                    demoCondition({.code = TRIGCOND_PLAYER_STATE, .a = kHumans, .valueByte = PLKIND_HUMAN}),
                    demoCondition({.code = TRIGCOND_ELAPSED, .seconds = atSecond})};
    t.actions = {demoAction({.code = TRIGACT_ORDER_UNITS_TO, .a = kHumans, .selector = SEL_GROUND, .location = kRobotsHalf,
                             .location2 = kHumansRally, .value = 0})};
    return t;
}

// In that game no more critters come. The mesmerist turned every critter
// that came by it into a swarmer that stood guard, at home as well as
// mid-field: an army that grew by itself for a person who gives no order.
MapTrigger noMoreCritters() {
    constexpr uint16_t kHumans = 0x0001, kRobots = 0x0002;
    MapTrigger t;
    t.players = kHumans;
    t.conditions = {demoCondition({.code = TRIGCOND_PLAYER_STATE, .a = kRobots, .valueByte = PLKIND_COMPUTER}),
                    demoCondition({.code = TRIGCOND_PLAYER_STATE, .a = kHumans, .valueByte = PLKIND_HUMAN})};
    t.actions = {demoAction({.code = TRIGACT_ABO_MAX, .value = 0})};
    return t;
}

}  // namespace

void addSwarmerType(TypeSectionWriter& writer) {
    const tTypeInfo* gunship = writer.find(10);
    if (!gunship) return;
    tTypeInfo t = *gunship;
    std::snprintf(t.name, sizeof t.name, "%s", "Swarmer");
    t.maxHp = 260;
    t.price = 400;  // nobody builds one; the recycler and the statistics value it
    t.abilityCost = kNoneWord;
    t.weaponFx[1] = 0;
    t.weaponDamage[1] = 0;
    t.weaponMask[1] = 0;
    t.setU16At(613, 30);  // the spores it leaves when it dies: damage
    t.setU16At(615, 2);   // and area
    for (int p = 0; p < t.partCount; ++p) {
        t.setU8At(465 + size_t(p), 1);
        t.fireAnim[0][p] = t.fireAnim[0][p] == kNoAnim ? kNoAnim : 2;
        t.fireAnim[1][p] = kNoAnim;
    }
    // Stand, fly, fire, and (6, which a new one starts on both channels) its
    // arrival: six steps on the standing picture at full shade, after which
    // both channels run nothing, so it takes up its flight when it moves.
    const bool playable = setAnimations(t, {{0, ANIM_HOLD}, {0, 9, 18, 27, ANIM_LOOP}, {36, 45, ANIM_END}, {0, ANIM_HOLD},
                                            {0, ANIM_HOLD}, {0, ANIM_HOLD}, {0, 0, 0, 0, 0, 0, ANIM_END}});
    if (playable) writer.add(11, t, rectClickShape(t.picWidth, t.picHeight));
}

void addPickupTypes(TypeSectionWriter& writer) {
    const tTypeInfo* base = writer.find(0);
    if (!base) return;
    for (int type = 54; type <= 62; ++type) {
        tTypeInfo t = *base;
        std::snprintf(t.name, sizeof t.name, "%s", type == 62 ? "Flag" : "Supply Box");
        t.maxHp = 50;
        writer.add(type, t, rectClickShape(32, 32));
    }
}

// A gatherer of each side stands beside the other side's flag and beside
// boxes, so both are picked up on the first turns; the map's interior is the
// critters' area, with a spawn chance of 2 % a step and at most six alive.
MapFileParts wildsMap() {
    MapFileParts m = titledMap(40, 32, "Wilds");
    m.header.maxAbo = 6;
    m.header.spawnRate = 5;
    m.header.revoltRate = 0;
    addOpposedPlayers(m, 6, 16, 33, 16);
    for (tPlayerInfo& p : m.players) p.credits = kSkirmishStartCredits;
    // The human base is built: its laboratory can take up the Rocket Squad (20).
    m.players[0].research[1] = RSTATE_COMPLETE;
    m.players[0].research[5] = RSTATE_COMPLETE;
    // The mesmerist can incubate critters (35).
    m.players[0].research[35] = RSTATE_COMPLETE;
    // The robots' core has its cloning (106) and holograms (105).
    m.players[1].research[105] = RSTATE_COMPLETE;
    m.players[1].research[106] = RSTATE_COMPLETE;
    MapBody body;
    body.scenario = true;
    // The mesmerist is a hero: tougher, and it sees and shoots further.
    std::snprintf(body.heroes[0].name, sizeof body.heroes[0].name, "%s", "Warden Sable");
    body.heroes[0].maxHp = 300;
    body.heroes[0].armour = 2;
    body.heroes[0].range = 6;
    body.heroes[0].sight = 8;
    // Ids 1..2 the gatherers, 3 the flag of player 1 next to gatherer 1,
    // 4..5 boxes next to gatherer 2, 6..7 troopers that patrol.
    // 8 a second robot gatherer beside box 5, 9 a robot constructor and 10 a
    // trooper; 11 a laboratory and 12 the wind generator that powers it; 13
    // the robots' core, which clones and projects a hologram of gatherer 8;
    // 14 the mesmerist (hero 0) with its energy full, which incubates a critter.
    body.objects = {placed(0, 1, 10, 16), placed(1, 31, 28, 16), placed(1, 62, 11, 16),
                    placed(8, 54, 27, 16), placed(8, 57, 28, 25), placed(0, 2, 8, 10),
                    placed(0, 2, 8, 22), placed(1, 31, 28, 24), placed(1, 25, 20, 28),
                    placed(0, 2, 16, 28), placed(0, 19, 3, 3), placed(0, 22, 3, 8), placed(1, 36, 34, 6),
                    charged(0, 3, 20, 12, 100)};
    body.objects.back().groups = 0x0F;  // hero 0, no trigger group
    // 15..18: sites behind each start, for the built-in games' bases.
    addStartSites(body.objects, 3, 13, 3, 19);
    addStartSites(body.objects, 36, 13, 36, 19);
    body.markers = {placed(0, 137, 6, 16), placed(1, 137, 33, 16)};
    body.locations = {{kRobotsHalf, kRobotsHalfCells}, {kHumansRally, kHumansRallyCells}};
    body.triggers = {humansWalkHomeFromTheRobots(0), humansWalkHomeFromTheRobots(1), noMoreCritters()};
    // The map's own game: a builder at each start (ids 19 and 20), enemies,
    // the deciding rules.
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

const char* wildsOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Wilds.MAP <installation>/Maps/Wilds.orders 600 0\n"
           "# two troopers walk across the critters' ground\n"
           "2 0 MOVE 30 6 0 6\n"
           "2 0 MOVE 30 26 0 7\n"
           "# the laboratory researches the Rocket Squad\n"
           "3 0 RESEARCH 0 0 20 11\n"
           "# route 0 of the humans, walked back and forth by trooper 10\n"
           "3 0 PATH 16 28 0 add\n"
           "3 0 PATH 22 22 0 add\n"
           "3 0 PATH 16 14 0 add\n"
           "3 0 PATH 1 0 0 kind\n"
           "5 0 PATROL@0 16 28 0 10\n"
           "# the core copies gatherer 8 once its charges are full\n"
           "100 1 CLONE 0 0 8 13\n"
           "101 1 HOLOGRAM 0 0 8 13\n"
           "# the mesmerist incubates the critter that came out near it (its automatic\n"
           "# ability may strike first)\n"
           "200 0 INCUBATION 0 0 117 14\n"
           "# a critter born in the south-west corner (id 158) is hunted until it flees\n"
           "280 0 ATTACK 0 0 158 6,7\n";
}
