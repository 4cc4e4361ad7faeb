// The scripted order stream of a headless battle: a small text file, one order
// a line, read before the battle runs.
//
//   # comment
//   <turn> <player> <order> <x> <y> <target> <units>
//
// <order> is an order name without its prefix (MOVE, ATTACK, GUARD, ...) or a
// code 0..92, with a trailing '+' for a queue-behind order; <units> is "all"
// (every unit of the player that takes orders, in list order) or object ids
// separated by commas. An order word may end in "@<byte>", the order's route
// reference (e.g. PATROL@0 walks route 0 of the player).
//
//   <turn> <player> PATH <x> <y> <route> add|remove|clear|kind
//
// draws on a route of the player as the route command does: "add" appends the
// waypoint (x, y), "kind" sets the route's kind to x.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object.h"
#include "objects/order.h"
#include "world/movement/route_table.h"

struct tScriptedOrder {
    int32_t line = 0;  // in the stream's text, for errors
    int32_t turn = 0;
    int32_t player = 0;
    tOrder order{};
    bool allUnits = false;
    std::vector<uint16_t> units;
    bool isRoute = false;  // a PATH line: `route` holds the route command
    tRouteCommand route{};
};

// false with the line and what is wrong in `error`; nothing is kept then.
bool parseOrderStream(const std::string& text, std::vector<tScriptedOrder>& out, std::string& error);
