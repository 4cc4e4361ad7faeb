// The market and espionage demo: the market building among the demo types,
// and a four-player map where both sides trade at their markets, their
// intelligence centres run every operation and steal a research, scouts
// explore and laboratories choose their own research.
#pragma once
#include "map_writer.h"
#include "type_section_writer.h"

// The market building (type 20), built on the writer's Laboratory record so
// it draws with the laboratory's sprites and click shape.
void addMarketBuildingType(TypeSectionWriter& writer);
// "Market.MAP" (object ids 1.. in the order demo_market_battle.cpp lists
// them) and its order stream (Maps/Market.orders).
MapFileParts marketBattleMap();
const char* marketBattleOrders();
