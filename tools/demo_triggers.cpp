// The demo content's scenario rules: Outpost's triggers, the campaign
// missions' triggers and objects, and the order streams that play them.
#include "demo_triggers.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Builds the rules of the demo maps as plain data: each trigger is a player mask, a list of
// conditions and a list of actions. The item tables go through demoCondition or demoAction into
// makeItem, which packs the named fields into record bytes, and demoTrigger bundles the results.
// The add functions then assign the finished lists to a MapBody, replacing what it held. Triggers
// work together only through numbers they share, such as a clock, switch, counter or location, so
// both ends of a pair must change together. The order streams at the end aim at the location
// rectangles set here.
constexpr uint16_t kP0 = 0x0001, kP1 = 0x0002, kEvent = 0x0100;
// The values go straight into the comparison byte. 0 is "at least", so an item that leaves
// comparison out gets that test.
constexpr uint8_t kAtLeast = 0, kExactly = 2, kAtMost = 1;

// Packs one item. Conditions and actions share this layout, so every field is written even if the
// code at hand has no use for it; fields the caller left out go in as zero. An offset in f is the
// record byte minus 5: location at f[6] is record byte 11.
MapTriggerItem makeItem(uint8_t kind, const DemoItem& s) {
    MapTriggerItem i;
    i.kind = kind;
    uint8_t* f = i.fields;  // record bytes 5..28
    // The two-byte fields are stored low byte first, so kEvent (0x0100) becomes 00 01 whatever
    // machine builds the map.
    storeLe<uint16_t>(f + 0, s.a);
    storeLe<uint16_t>(f + 2, s.b);
    storeLe<uint16_t>(f + 4, s.selector);
    f[6] = s.location;
    f[7] = s.location2;
    f[8] = s.research;
    f[9] = s.valueByte;
    f[10] = s.op;
    f[11] = s.minutes;
    f[12] = s.seconds;
    f[13] = s.comparison;
    f[14] = s.index;
    f[15] = s.perPlayer;
    // The 32-bit value takes offsets 16 to 19, which are record bytes 21 to 24. The bytes after it
    // are not written here and keep what MapTriggerItem starts with.
    storeLe<int32_t>(f + 16, s.value);
    i.text = s.text;
    return i;
}

// Replaces the groups that makeMapObject filled in, with 0xFF unless the caller gives another
// value.
tMapObject object(uint8_t player, uint16_t type, int x, int y, uint8_t groups = 0xFF) {
    tMapObject r = makeMapObject(player, type, x, y);
    r.groups = groups;
    return r;
}

// The briefing: objectives, the status box, the timer, the view, a question.
MapTrigger outpostBriefing() {
    // A function pointer keeps the DemoItem parameter type, so a braced list of named fields
    // converts to it. The names inside the braces must follow the declaration order in DemoItem,
    // or the code does not compile.
    auto c = demoCondition;
    auto a = demoAction;
    // Two numbers here are used again elsewhere. The clock is number 0, started by action 4, shown
    // by action 21 and awaited by condition 8 in the storm trigger. The question, action 24, has
    // number 10, which outpostShuttle tests.
    return demoTrigger(kP0, {c({.code = 14})},
                   {a({.code = 9, .a = kP0, .value = 1, .text = "Reach the beacon within 2:00, before the robots and the storm."}),
                    a({.code = 10, .a = kP0, .valueByte = 1, .value = 1}),
                    a({.code = 20, .a = kP0, .text = "Reach the beacon"}),
                    a({.code = 4, .minutes = 2, .value = 0}),
                    a({.code = 21, .a = kP0, .value = 0}),
                    a({.code = 1, .a = kP0, .location = 2}),
                    a({.code = 6, .a = kP0, .location = 3}),
                    a({.code = 13, .a = kP0, .text = "Scouts report a beacon to the north-east."}),
                    a({.code = 18, .text = "BEACON"}),
                    a({.code = 50, .valueByte = 0, .text = "Captain Arlo"}),
                    a({.code = 24, .a = kP0, .op = 1, .minutes = 0, .seconds = 30, .value = 10,
                       .text = "Call the shuttle to the beacon?"}),
                    a({.code = 17, .text = "The outpost stands."}),
                    a({.code = 11, .text = "Duel.MAP"}),
                    a({.code = 12, .valueByte = 0, .value = 30})});
}

// The robots race for the same beacon on the same clock: their objective,
// the status box's objective and countdown, and the beacon on the minimap.
// The clock is set here too, so the race runs when nobody takes the
// humans' seat.
MapTrigger outpostRobotsBriefing() {
    auto c = demoCondition;
    auto a = demoAction;
    // Clock 0 gets the same two minutes as in outpostBriefing. Change both together, or the length
    // of the race would depend on which briefing set it.
    return demoTrigger(kP1, {c({.code = 14})},
                   {a({.code = 9, .a = kP1, .value = 1,
                       .text = "Reach the beacon north-west of your base within 2:00, before the humans."}),
                    a({.code = 10, .a = kP1, .valueByte = 1, .value = 1}),
                    a({.code = 20, .a = kP1, .text = "Reach the beacon"}),
                    a({.code = 4, .minutes = 2, .value = 0}),
                    a({.code = 21, .a = kP1, .value = 0}),
                    a({.code = 6, .a = kP1, .location = 3})});
}

// The first robot at the beacon wins the race, and the column loses.
MapTrigger outpostRobotsVictory() {
    auto c = demoCondition;
    auto a = demoAction;
    // The same test, one or more of selector 55 at location 3, appears for the humans in
    // addOutpostRules and twice through beatenBy. If they differ, one side can win without the
    // other losing.
    return demoTrigger(kP1, {c({.code = 3, .a = kP1, .selector = 55, .location = 3, .comparison = kAtLeast, .value = 1})},
                   {a({.code = 10, .a = kP1, .valueByte = 2, .value = 1}),
                    a({.code = 19, .a = kP1, .op = 1, .text = "The beacon is ours: the robots got there first."})});
}

// Settings of the world: critters, market, computer player, player options.
MapTrigger outpostSettings() {
    auto c = demoCondition;
    auto a = demoAction;
    return demoTrigger(kP0, {c({.code = 22, .a = kP0, .valueByte = 0})},
                   {a({.code = 34, .location = 1, .valueByte = 1}), a({.code = 35, .valueByte = 1}),
                    a({.code = 36, .value = 4}), a({.code = 53, .valueByte = 1}), a({.code = 54, .value = 50}),
                    a({.code = 55, .selector = 3, .value = 120}), a({.code = 38, .a = kP1, .valueByte = 2}),
                    a({.code = 39, .a = kP0, .valueByte = 1}), a({.code = 43, .a = kP0, .valueByte = 1}),
                    a({.code = 49, .a = kP0, .valueByte = 1}), a({.code = 52, .a = kP0, .valueByte = 1}),
                    a({.code = 56, .a = kP0, .valueByte = 1}), a({.code = 14, .a = kP0, .research = 1}),
                    a({.code = 40, .a = kP0, .location = 2, .value = 20})});
}

// After ten seconds: reinforcements, a scan of the beacon, statistics.
MapTrigger outpostReinforcements() {
    auto c = demoCondition;
    auto a = demoAction;
    // The last action, code 7, writes index 0 and value 5, the pair that the first condition of
    // outpostWatch looks for. That makes the watch wait for this trigger, so keep the two equal.
    return demoTrigger(kP0,
                   {c({.code = 19, .seconds = 10}), c({.code = 1, .a = kP0, .comparison = kAtLeast}),
                    c({.code = 9, .a = kP0}), c({.code = 12, .a = kP0}), c({.code = 15, .a = kP0, .value = 1})},
                   {a({.code = 2, .a = kP0, .selector = 0, .location = 2, .value = 2}),
                    a({.code = 8, .a = kP0, .op = 0, .value = 250}), a({.code = 42, .a = kP0, .location = 3, .perPlayer = 4}),
                    a({.code = 16, .a = kP0, .perPlayer = 1}), a({.code = 47, .a = kP0, .selector = 55, .location = 2, .op = 0, .value = 50}),
                    a({.code = 51, .a = kP0, .selector = 55, .location = 2}),
                    a({.code = 48, .a = kP0, .selector = 64, .location = 0}),
                    a({.code = 31, .a = kP0, .valueByte = 5, .index = 1}),
                    a({.code = 44, .a = kP0, .selector = 55, .valueByte = 5, .index = 2}),
                    a({.code = 29, .a = kP1, .selector = 55, .location = 1, .value = 0}),
                    a({.code = 7, .op = 2, .index = 0, .value = 5})});
}

// Kept alive: the home count in the status box, re-run at every evaluation.
MapTrigger outpostWatch() {
    auto c = demoCondition;
    auto a = demoAction;
    // Action 45 puts the count into index 3 and action 22 shows index 3 beside "At home", so the
    // count has to come first and both must name the same index. Action 15 is what keeps the
    // trigger alive for the next evaluation.
    return demoTrigger(kP0,
                   {c({.code = 7, .comparison = kExactly, .index = 0, .value = 5}), c({.code = 2, .a = kP0, .b = kP1, .valueByte = 1}),
                    c({.code = 4, .a = kP0, .selector = 55, .location = 2}), c({.code = 6, .a = kP0, .selector = 55}),
                    c({.code = 11, .a = kP0, .selector = 55}), c({.code = 10, .a = kP0, .selector = 55}),
                    c({.code = 16, .a = kP0, .selector = 55, .comparison = kAtMost, .value = 1000}),
                    c({.code = 21, .a = kP0, .selector = 55}), c({.code = 20, .a = kP0, .b = kP1}),
                    c({.code = 25, .location = 1, .comparison = kAtMost, .value = 100}),
                    c({.code = 18, .valueByte = 0, .value = 31})},
                   {a({.code = 45, .a = kP0, .selector = 55, .location = 2, .index = 3}),
                    a({.code = 22, .a = kP0, .index = 3, .text = "At home"}), a({.code = 15})});
}

// The answer to the question: the shuttle takes the hero to the beacon.
MapTrigger outpostShuttle() {
    auto c = demoCondition;
    auto a = demoAction;
    // Number 10 is the one the briefing's question carries, and valueByte 1 stands for the yes.
    // Location 3 in the first action is the beacon.
    return demoTrigger(kP0, {c({.code = 18, .valueByte = 1, .value = 10})},
                   {a({.code = 33, .a = kP0, .selector = 64, .location = 0, .location2 = 3}),
                    a({.code = 41, .selector = 64, .location = 2}), a({.code = 23, .a = kP0})});
}

// Never in the demo streams: what the scenario would do if both sides made
// peace, or the enemy researched its first item.
MapTrigger outpostTruce() {
    auto c = demoCondition;
    auto a = demoAction;
    // The mask is 0x0102: the robots' bit 1 plus the event bit 8. Most of the actions name kEvent
    // in field a instead of a fixed player.
    return demoTrigger(kP1 | kEvent,
                   {c({.code = 24, .valueByte = 1}), c({.code = 17, .a = kEvent, .research = 1}),
                    c({.code = 23, .valueByte = 4, .index = 1, .value = 2}), c({.code = 3, .a = kP1, .selector = 55, .location = 3, .comparison = kAtLeast, .value = 1}),
                    c({.code = 5, .a = kP1, .selector = 55, .location = 1}), c({.code = 13, .a = kP1, .selector = 55}),
                    c({.code = 26, .valueByte = 1})},
                   {a({.code = 37, .a = kEvent, .b = kP0, .valueByte = 2}), a({.code = 26, .a = kEvent, .b = kP0, .selector = 0, .location = 1}),
                    a({.code = 27, .selector = 26}), a({.code = 28, .selector = 26, .location = 1}),
                    a({.code = 30, .a = kEvent, .selector = 55, .location = 1, .location2 = 3, .value = 1}),
                    a({.code = 5, .a = kEvent, .selector = 80, .location = 0}), a({.code = 32, .a = kEvent, .location = 2})});
}

}  // namespace

// Takes both lists by value and moves them in, so a braced list needs no extra copy here, while a
// named vector such as start is copied and stays usable by the caller.
MapTrigger demoTrigger(uint16_t players, std::vector<MapTriggerItem> conditions, std::vector<MapTriggerItem> actions) {
    MapTrigger t;
    t.players = players;
    t.conditions = std::move(conditions);
    t.actions = std::move(actions);
    return t;
}

// The top bit of the kind byte separates the two families, so codes must stay below 128. Code 3 is
// stored as 0x03 for a condition, which counts units, and as 0x83 for an action, which declares a
// defeat.
MapTriggerItem demoCondition(const DemoItem& spec) { return makeItem(spec.code & 0x7F, spec); }
MapTriggerItem demoAction(const DemoItem& spec) { return makeItem(uint8_t(0x80 | spec.code), spec); }

// Sets only the locations and triggers; the objects in the body are left as they are.
void addOutpostRules(MapBody& body) {
    auto c = demoCondition;
    auto a = demoAction;
    // Each entry is a location number and its rectangle. Location 3 is the beacon, and the winning
    // order stream walks to its middle: 20 to 26 and 2 to 8 give 23, 5. Move the rectangle and
    // outpostVictoryOrders must follow.
    body.locations = {{1, {26, 18, 36, 28}}, {2, {2, 2, 12, 12}}, {3, {20, 2, 26, 8}}};
    const MapTrigger victory =
        demoTrigger(kP0, {c({.code = 3, .a = kP0, .selector = 55, .location = 3, .comparison = kAtLeast, .value = 1})},
                {a({.code = 10, .a = kP0, .valueByte = 2, .value = 1}), a({.code = 12, .valueByte = 2, .value = 241}),
                 a({.code = 19, .a = kP0, .op = 1, .text = "The beacon is ours."})});
    // A side loses the race when the other gets there first: its objective
    // fails, and its result says why (without this it said only that another
    // side had won).
    const auto beatenBy = [&](uint16_t loser, uint16_t winner) {
        // The trigger belongs to the loser but counts the winner's units. beatenBy(kP1, kP0) gives
        // players 0x0002 and a condition on player 0, so the robots lose once a human unit stands
        // at the beacon.
        return demoTrigger(loser, {c({.code = 3, .a = winner, .selector = 55, .location = 3, .comparison = kAtLeast, .value = 1})},
                           {a({.code = 10, .a = loser, .valueByte = 3, .value = 1}),
                            a({.code = 3, .a = loser, .op = 2, .text = "The enemy reached the beacon first."})});
    };
    // When the clock runs out nobody reached the beacon: both sides lose, on time.
    const MapTrigger storm = demoTrigger(kP0 | kP1, {c({.code = 8, .value = 0})},
                                      {a({.code = 10, .a = kEvent, .valueByte = 3, .value = 1}),
                                       a({.code = 3, .a = kEvent, .op = 2, .text = kOutpostStormText})});
    body.triggers = {outpostBriefing(), outpostRobotsBriefing(), outpostSettings(), outpostReinforcements(),
                     outpostWatch(),    outpostShuttle(),        outpostTruce(),    victory,
                     outpostRobotsVictory(), beatenBy(kP1, kP0), beatenBy(kP0, kP1), storm};
}

// The second argument is a type id from the demo types: object(0, 12, 5, 4) is the human
// Headquarters at 5, 4, and 36 is the robots' Core. An id changed there has to change here.
// Existing objects and markers are replaced.
void addCampaignForces(MapBody& body) {
    body.scenario = true;
    body.objects = {object(0, 0, 6, 8), object(0, 2, 8, 6), object(0, 12, 5, 4), object(1, 36, 40, 32),
                    object(1, 26, 38, 30)};
    body.markers = {object(0, 137, 6, 6), object(1, 137, 40, 32)};
}

// Missions 1 and 2 share forces, locations and clock; only the texts, the next map and the switch
// differ. Any number other than 1 gets the bridge texts.
void addCampaignMission(MapBody& body, int mission) {
    auto c = demoCondition;
    auto a = demoAction;
    addCampaignForces(body);
    body.locations = {{1, {20, 4, 28, 10}}, {2, {34, 26, 46, 38}}};
    // The objective names the place and the time limit; the status box shows
    // the short objective and the clock; the place flashes on the minimap and
    // a scan shows it.
    const bool ford = mission == 1;
    // This mission's clock is number 1, set to 1:30 by action 4, shown by action 21 and awaited by
    // condition 8 in the losing trigger below. All three must name the same number.
    std::vector<MapTriggerItem> start = {
        a({.code = 9, .a = kP0, .value = 1,
           .text = ford ? "Reach the ford east of your camp within 1:30." : "Take the bridge east of your camp within 1:30."}),
        a({.code = 10, .a = kP0, .valueByte = 1, .value = 1}),
        a({.code = 4, .minutes = 1, .seconds = 30, .value = 1}),
        a({.code = 20, .a = kP0, .text = ford ? "Reach the ford" : "Take the bridge"}),
        a({.code = 21, .a = kP0, .value = 1}),
        a({.code = 42, .a = kP0, .location = 1, .perPlayer = 4}),
        a({.code = 6, .a = kP0, .location = 1})};
    if (mission == 1) start.push_back(a({.code = 11, .text = "CAMP02.MAP"}));
    std::vector<MapTriggerItem> won = {a({.code = 10, .a = kP0, .valueByte = 2, .value = 1})};
    // Mission 2 tests switch 241 for 1, the form in which it arrives. It goes in before action 19,
    // so that the victory stays the last action, as in the other winning triggers.
    if (mission == 1) won.push_back(a({.code = 12, .valueByte = 2, .value = 241}));  // carried as 1
    won.push_back(a({.code = 19, .a = kP0, .text = mission == 1 ? "The ford is held." : "The bridge is ours."}));
    // The winning condition leaves comparison out, which means "at least": a single unit in
    // location 1 is enough.
    body.triggers = {demoTrigger(kP0, {c({.code = 14})}, start),
                     demoTrigger(kP0, {c({.code = 3, .a = kP0, .selector = 55, .location = 1, .value = 1})}, won),
                     demoTrigger(kP0, {c({.code = 8, .value = 1})},
                             {a({.code = 10, .a = kP0, .valueByte = 3, .value = 1}),
                              a({.code = 3, .a = kP0, .text = "Too late."})})};
    // Without switch 241 at 1 the condition is not met and the mission plays without the bonus.
    if (mission == 2)  // the switch carried from the first mission pays a bonus
        body.triggers.push_back(demoTrigger(kP0, {c({.code = 18, .valueByte = 1, .value = 241})},
                                        {a({.code = 8, .a = kP0, .value = 1000}),
                                         a({.code = 13, .a = kP0, .text = "The ford garrison joins you."})}));
}

// Replaces the triggers only. Objects and locations must come from the caller, and unlike
// addCampaignMission it does not call addCampaignForces. Mission 3 gets the shore rules and any
// other number the night rules.
void addCampaignBattleRules(MapBody& body, int mission) {
    auto c = demoCondition;
    auto a = demoAction;
    const bool shore = mission == 3;
    const MapTriggerItem lost = a({.code = 10, .a = kP0, .valueByte = 3, .value = 1});
    std::vector<MapTriggerItem> start = {
        a({.code = 9, .a = kP0, .value = 1,
           .text = shore ? "Destroy the enemy core and its guard east of your camp. You lose when nothing of yours is left."
                         : "Keep your headquarters standing until dawn, in 3:00."}),
        a({.code = 10, .a = kP0, .valueByte = 1, .value = 1}),
        a({.code = 20, .a = kP0, .text = shore ? "Destroy the core" : "Hold until dawn"})};
    // Only the night mission runs a clock. Its number 1 must match the dawn condition, where
    // running out means victory, the reverse of missions 1 and 2.
    if (!shore) {
        start.push_back(a({.code = 4, .minutes = 3, .value = 1}));
        start.push_back(a({.code = 21, .a = kP0, .value = 1}));
    }
    // The enemy gone (or, at night, dawn come) wins; nothing of the
    // player's left (or its headquarters fallen) loses.
    const MapTriggerItem enemyGone = c({.code = 3, .a = kP1, .selector = 55, .comparison = kAtMost});
    const MapTriggerItem dawn = c({.code = 8, .value = 1});
    // The casts are needed because shore is not a constant: a plain int from the conditional would
    // be a narrowing conversion inside the braces, which does not compile.
    const MapTriggerItem homeLost = c({.code = 3, .a = kP0, .selector = shore ? uint16_t(55) : uint16_t(54), .comparison = kAtMost});
    body.triggers = {demoTrigger(kP0, {c({.code = 14})}, start),
                     demoTrigger(kP0, {shore ? enemyGone : dawn},
                             {a({.code = 10, .a = kP0, .valueByte = 2, .value = 1}),
                              a({.code = 19, .a = kP0, .text = shore ? "The shore is ours." : "Dawn: the watch held."})}),
                     demoTrigger(kP0, {homeLost},
                             {lost, a({.code = 3, .a = kP0, .text = shore ? "The landing failed." : "The headquarters fell."})})};
}

// The pieces join into one string literal, so the pointer stays valid for the whole run and must
// not be freed. The order reads: on turn 2, player 0 moves all units to 23, 5, with target 0.
const char* outpostVictoryOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Beacon.MAP <installation>/Maps/Beacon.win.orders 800 0\n"
           "# the column walks to the beacon (location 3) and wins\n"
           "2 0 MOVE 23 5 0 all\n";
}

// 6, 10 lies inside location 2 and well short of the beacon, whose rectangle starts at 20, so the
// winning condition is not met.
const char* outpostDefeatOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Beacon.MAP <installation>/Maps/Beacon.lose.orders 800 0\n"
           "# the column stays home until the two-minute timer runs out, and loses\n"
           "2 0 MOVE 6 10 0 all\n";
}

// 24, 7 is the middle of location 1 in addCampaignMission, 20 to 28 by 4 to 10. Missions 1 and 2
// share that rectangle, so one stream serves both.
const char* campaignVictoryOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# the demo campaign's missions: the column walks to the ford (location 1) and wins\n"
           "2 0 MOVE 24 7 0 all\n";
}

// 6, 10 is close to the starting units and outside location 1, which begins at 20, so clock 1 runs
// out and the "Too late." trigger applies.
const char* campaignDefeatOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# the demo campaign's missions: the column stays home until the 1:30 timer runs out\n"
           "2 0 MOVE 6 10 0 all\n";
}
