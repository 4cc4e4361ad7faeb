// The scenario game of the demo's skirmish maps: every seat gets a start it
// can build a base from, the seats are enemies, and triggers decide the
// battle as the built-in rule sets do.
#pragma once
#include <vector>

#include "map_writer.h"

// Minutes after which a player with no building left loses. Longer than the
// built-in sets' five: the demo battles played from the maps' order streams
// fight with the armies the maps place, and a side without buildings there is
// not beaten before they are over.
constexpr int kScenarioGraceMinutes = 10;

// Makes the map's own game a skirmish for every player record of `map`:
// enemies of each other, the basic base researched, at least the money of a
// new base, a builder of its side where the map gives none near its start
// and a main building where it gives no building (both appended after the
// map's objects, so the ids an order stream names stay where they were),
// a briefing, two objectives and the rules that decide the battle. Call it
// once the map's players and objects are in place, before setMapBody.
void addSkirmishScenario(MapFileParts& map, MapBody& body);

// A cell where a player founds its base when that is not its start (the
// melee's armies stand on theirs): the builder is looked for near it and
// placed there, the main building on clear ground nearest it.
struct ScenarioBaseSpot {
    int x = 0, y = 0;
};
// The same with a spot for every player record of `map`, in their order.
void addSkirmishScenario(MapFileParts& map, MapBody& body, const std::vector<ScenarioBaseSpot>& bases);
