// The demo installation's maps: two skirmish maps of our own design (2 and 8
// players) and a short scenario with locations and triggers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "map_writer.h"

// File name and content of each demo map, in a fixed order.
std::vector<std::pair<std::string, MapFileParts>> demoMaps();
// The eight-side melee of 2,048 units (Maps/Melee.MAP).
MapFileParts meleeMap();
// The order stream of the demo battle (Maps/Skirmish.orders), for veskarn-sim.
const char* demoBattleOrders();
// The order stream of the effects battle (Maps/Effects.orders).
const char* demoEffectsOrders();
// Writes them into `mapsFolder`.
bool writeDemoMaps(const std::string& mapsFolder, std::string& error);
