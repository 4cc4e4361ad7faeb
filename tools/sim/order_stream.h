// The scripted order stream of a headless battle: a small text file, one order
// a line, read before the battle runs.
//
//   # comment
//   <turn> <player> <order> <x> <y> <target> <units>
//
// <order> is an order name without its prefix (MOVE, ATTACK, GUARD, ...) or a
// code 0..92, with a trailing '+' for a queue-behind order; <units> is "all"
// (every unit of the player that takes orders, in list order) or object ids
// separated by commas.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object.h"
#include "objects/order.h"

struct tScriptedOrder {
    int32_t turn = 0;
    int32_t player = 0;
    tOrder order{};
    bool allUnits = false;
    std::vector<uint16_t> units;
};

// false with the line and what is wrong in `error`; nothing is kept then.
bool parseOrderStream(const std::string& text, std::vector<tScriptedOrder>& out, std::string& error);
