// Scenario rules of the demo content: the triggers of the demo scenario map
// and of the demo campaign's missions, and the order streams that win and lose
// them in the headless runner.
#pragma once
#include <cstdint>
#include <vector>

#include "map_writer.h"

// An item by its named fields (the map record's bytes 4..28 and its text).
struct DemoItem {
    uint8_t code = 0;
    uint16_t a = 0, b = 0, selector = 0;
    uint8_t location = 0, location2 = 0, research = 0, valueByte = 0, op = 0;
    uint8_t minutes = 0, seconds = 0, comparison = 0, index = 0, perPlayer = 0;
    int32_t value = 0;
    const char* text = "";
};
MapTriggerItem demoCondition(const DemoItem& spec);
MapTriggerItem demoAction(const DemoItem& spec);
// A trigger of the players `players` (bit p for player p).
MapTrigger demoTrigger(uint16_t players, std::vector<MapTriggerItem> conditions, std::vector<MapTriggerItem> actions);

// The locations and triggers of "Beacon.MAP", the outpost's race: a race of both seats to the
// beacon, which the first side there wins; when the two-minute clock runs
// out first, both lose on time. The rules use every condition and action
// family.
void addOutpostRules(MapBody& body);
// The result text of both sides when the race's clock has run out.
inline constexpr char kOutpostStormText[] = "Time is up: the storm broke before anyone reached the beacon.";
// The forces of a demo campaign mission: the player's engineer, trooper and
// headquarters at the west start, the computer's core and stalker at the east.
void addCampaignForces(MapBody& body);
// A mission of the demo campaign's first track (1 or 2), objects and rules:
// mission 1 carries switch 241 into mission 2 and names it as the next map.
void addCampaignMission(MapBody& body, int mission);

// The rules of the demo campaign's later missions (3: destroy the enemy's
// core and guard, lose with nothing left; 4: keep the headquarters standing
// for 3:00), with their objective.
void addCampaignBattleRules(MapBody& body, int mission);

// Order streams for veskarn-sim, written next to the maps.
const char* outpostVictoryOrders();
const char* outpostDefeatOrders();
const char* campaignVictoryOrders();
const char* campaignDefeatOrders();
