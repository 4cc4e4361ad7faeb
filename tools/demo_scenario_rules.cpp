// The demo skirmish maps' own game: starts, stances, briefing, objectives and
// the triggers that decide the battle.
#include "demo_scenario_rules.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "demo_content.h"
#include "demo_maps.h"
#include "demo_triggers.h"
#include "world/map/cell_grid.h"
#include "world/map/unit_selectors.h"
#include "world/player_table.h"
#include "world/rules/trigger_state.h"

namespace {

constexpr uint8_t kScenarioResultPicture = 52;
constexpr uint8_t kScenarioAtLeast = 0, kScenarioAtMost = 1;
constexpr int32_t kWinObjective = 1, kHoldObjective = 2;
constexpr uint8_t kObjectiveInProgress = 1, kObjectiveDone = 2, kObjectiveFailed = 3;
constexpr uint16_t kScenarioBuilder[2] = {0, 25};
constexpr int kStartReach = 4;  // cells
constexpr uint16_t kScenarioMainBuilding[2] = {12, 36};
// Cells kept between a placed main building and every other object, and from
// the map's edge; how far from the start one is looked for.
constexpr int kMainClearance = 3, kMainSearch = 8;

const char kScenarioBriefing[] =
    "Destroy every building and unit of your enemies: the last side standing wins. You lose when "
    "nothing of yours is left, or when you have no building left once the first ten minutes have "
    "passed. Your builder starts your base; gather at the sites near your start.";
const char kScenarioSummary[] = "Destroy every enemy building and unit. Keep a building of your own after ten minutes.";

MapTriggerItem objectiveState(int32_t objective, uint8_t value) {
    return demoAction({.code = TRIGACT_OBJECTIVE_STATE_CODE, .a = TRIGPL_EVENT_PLAYER, .valueByte = value,
                       .value = objective});
}

// Nothing of `selector` left anywhere on the map for the player the rule runs for.
MapTriggerItem nothingLeftOf(uint16_t selector) {
    return demoCondition({.code = TRIGCOND_BRING, .a = TRIGPL_EVENT_PLAYER, .selector = selector, .comparison = kScenarioAtMost});
}

MapTriggerItem defeatWith(const char* text) {
    return demoAction({.code = TRIGACT_DEFEAT_CODE, .a = TRIGPL_EVENT_PLAYER, .op = kScenarioResultPicture, .text = text});
}

MapTriggerItem victoryWith(const char* text) {
    return demoAction({.code = TRIGACT_VICTORY_CODE, .a = TRIGPL_EVENT_PLAYER, .op = kScenarioResultPicture, .text = text});
}

// The rules, in the built-in sets' order: the victory first, then the
// defeats, then the objectives that the briefing's column shows. A winner
// who holds a building once the first ten minutes have passed has kept the
// second objective; one who holds none, or wins before then (every enemy
// left early), wins without it being marked done: a player's rules stop at
// the first one that decides its result.
std::vector<MapTrigger> decidingRules(uint16_t seats) {
    constexpr const char* kWon = "Every enemy is beaten: the field is yours.";
    const MapTrigger wonHolding = demoTrigger(
        seats,
        {demoCondition({.code = TRIGCOND_ALL_ALLIED}),
         demoCondition({.code = TRIGCOND_BRING, .a = TRIGPL_EVENT_PLAYER, .selector = SEL_BUILDING, .comparison = kScenarioAtLeast, .value = 1}),
         demoCondition({.code = TRIGCOND_ELAPSED, .minutes = kScenarioGraceMinutes})},
        {victoryWith(kWon), objectiveState(kWinObjective, kObjectiveDone), objectiveState(kHoldObjective, kObjectiveDone)});
    const MapTrigger won = demoTrigger(seats, {demoCondition({.code = TRIGCOND_ALL_ALLIED})},
                                           {victoryWith(kWon), objectiveState(kWinObjective, kObjectiveDone)});
    const MapTrigger noBase = demoTrigger(
        seats, {nothingLeftOf(SEL_BUILDING), demoCondition({.code = TRIGCOND_ELAPSED, .minutes = kScenarioGraceMinutes})},
        {defeatWith("Your last building has fallen."), objectiveState(kWinObjective, kObjectiveFailed), objectiveState(kHoldObjective, kObjectiveFailed)});
    const MapTrigger nothing = demoTrigger(seats, {nothingLeftOf(SEL_ANY)},
                                       {defeatWith("Nothing of yours is left on the field."), objectiveState(kWinObjective, kObjectiveFailed),
                                        objectiveState(kHoldObjective, kObjectiveFailed)});
    std::vector<MapTriggerItem> objectiveItems = {
        demoAction({.code = TRIGACT_OBJECTIVE_TEXT_CODE, .a = TRIGPL_EVENT_PLAYER, .value = kWinObjective,
                    .text = "Destroy every building and unit of your enemies."}),
        objectiveState(kWinObjective, kObjectiveInProgress)};
    objectiveItems.push_back(demoAction({.code = TRIGACT_OBJECTIVE_TEXT_CODE, .a = TRIGPL_EVENT_PLAYER, .value = kHoldObjective,
                                         .text = "Keep a building standing once ten minutes have passed, and a unit or building always."}));
    objectiveItems.push_back(objectiveState(kHoldObjective, kObjectiveInProgress));
    const MapTrigger objectives = demoTrigger(seats, {demoCondition({.code = TRIGCOND_ALWAYS})}, objectiveItems);
    return {wonHolding, won, noBase, nothing, objectives};
}

// A builder of the player's side near where it founds its base (its start,
// or the map's spot for it): one the map sends off on errands of its own (a
// trap layer across the field) does not found a base.
bool hasBuilderAtStart(const MapBody& body, int32_t player, const tPlayerInfo& info, ScenarioBaseSpot start) {
    return std::any_of(body.objects.begin(), body.objects.end(), [&](const tMapObject& o) {
        return o.player == player && o.type == kScenarioBuilder[info.side & 1] &&
               std::abs(o.x - start.x) <= kStartReach && std::abs(o.y - start.y) <= kStartReach;
    });
}

// Buildings of both sides: the human ones, then the robot ones.
bool isBuildingType(uint16_t type) { return (type >= 12 && type <= 24) || (type >= 36 && type <= 48); }

bool hasBuilding(const MapBody& body, int32_t player) {
    return std::any_of(body.objects.begin(), body.objects.end(),
                       [&](const tMapObject& o) { return o.player == player && isBuildingType(o.type); });
}

bool clearForMainBuilding(const MapFileParts& map, const MapBody& body, int x, int y) {
    const int w = map.header.width, h = map.header.height;
    if (x < kMainClearance + 1 || y < kMainClearance + 1 || x >= w - kMainClearance - 1 || y >= h - kMainClearance - 1)
        return false;
    for (int cx = x - kMainClearance; cx <= x + kMainClearance; ++cx)
        for (int cy = y - kMainClearance; cy <= y + kMainClearance; ++cy)
            if (map.terrain[size_t(cx) * size_t(h) + size_t(cy)] >> TERRAIN_CLASS_SHIFT) return false;
    return std::none_of(body.objects.begin(), body.objects.end(), [&](const tMapObject& o) {
        return std::abs(o.x - x) <= kMainClearance && std::abs(o.y - y) <= kMainClearance;
    });
}

// A player with no building gets the main building a side's computer plans
// its base around (without one its builders waited for good), on clear
// ground nearest the start (or the map's spot for the base); none where it
// has no room for one. A map that gives a player buildings of its own keeps
// them as they are.
void addMainBuilding(const MapFileParts& map, MapBody& body, int32_t player, const tPlayerInfo& info,
                     ScenarioBaseSpot start) {
    for (int r = 0; r <= kMainSearch; ++r)
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const int x = start.x + dx, y = start.y + dy;
                if (!clearForMainBuilding(map, body, x, y)) continue;
                body.objects.push_back(placed(uint8_t(player), kScenarioMainBuilding[info.side & 1], x, y));
                return;
            }
}

}  // namespace

void addSkirmishScenario(MapFileParts& map, MapBody& body) {
    std::vector<ScenarioBaseSpot> starts;
    for (const tPlayerInfo& info : map.players) starts.push_back({info.startX, info.startY});
    addSkirmishScenario(map, body, starts);
}

void addSkirmishScenario(MapFileParts& map, MapBody& body, const std::vector<ScenarioBaseSpot>& bases) {
    makeEnemies(map.players);
    uint16_t seats = 0;
    for (size_t p = 0; p < map.players.size() && p < size_t(kTriggerPlayers); ++p) {
        tPlayerInfo& info = map.players[p];
        seats = uint16_t(seats | (1u << p));
        completeDemoBaseResearch(info.research, sizeof info.research);
        info.credits = std::max(info.credits, kStartCredits);
        std::snprintf(info.briefingText, sizeof info.briefingText, "%s", kScenarioBriefing);
        const ScenarioBaseSpot base = p < bases.size() ? bases[p] : ScenarioBaseSpot{info.startX, info.startY};
        if (!hasBuilderAtStart(body, int32_t(p), info, base))
            body.objects.push_back(placed(uint8_t(p), kScenarioBuilder[info.side & 1], base.x, base.y));
        if (!hasBuilding(body, int32_t(p))) addMainBuilding(map, body, int32_t(p), info, base);
    }
    if (map.header.description[0] == 0)
        std::snprintf(map.header.description, kMapDescriptionLength, "%s", kScenarioSummary);
    body.scenario = true;
    const std::vector<MapTrigger> rules = decidingRules(seats);
    body.triggers.insert(body.triggers.end(), rules.begin(), rules.end());
}
