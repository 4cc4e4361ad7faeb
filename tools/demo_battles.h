// The demo work battle: a map where both sides build, gather, carry, produce
// and use their special orders, with its scripted order stream for veskarn-sim.
#pragma once
#include "map_writer.h"

// "Works.MAP": the map's objects get the ids 1..16 in the order listed in
// demo_battles.cpp.
MapFileParts worksMap();
// The order stream (Maps/Works.orders).
const char* demoWorksOrders();
