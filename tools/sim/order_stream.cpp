// Reading the scripted order stream of a headless battle.
#include "sim/order_stream.h"

#include <sstream>

namespace {

// Cuts the "@" part off `word` and reads it into `path`, so "PATROL@0" leaves "PATROL" and 0.
// Without an "@" both stay as they are, and `path` keeps the caller's PATH_NONE.
bool pathByteOf(std::string& word, uint8_t& path) {
    const size_t at = word.find('@');
    if (at == std::string::npos) return true;
    const std::string digits = word.substr(at + 1);
    word.resize(at);
    // At most three digits, so stoi cannot throw; 256 to 999 still get this far and fail on the
    // last line.
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const int v = std::stoi(digits);
    path = uint8_t(v);
    return v <= 255;
}

// A PATH line: the route number in the target field, the operation in the units field.
bool routeLineOf(long x, long y, long route, const std::string& op, tScriptedOrder& o) {
    // The position in this list is the operation number stored in the command, so the order of the
    // words matters.
    const char* const ops[] = {"add", "remove", "clear", "kind"};
    int operation = -1;
    for (int k = 0; k < 4; ++k)
        if (op == ops[k]) operation = k;
    // The target may be as large as 65535, so the route is checked before it is narrowed to a
    // byte.
    if (operation < 0 || route >= kRoutesPerPlayer) return false;
    o.isRoute = true;
    o.route.operation = uint8_t(operation);
    o.route.player = uint8_t(o.player);
    o.route.route = uint8_t(route);
    // A "kind" line carries its value in the x column, so x fills both fields.
    o.route.kind = uint8_t(x);
    o.route.x = uint8_t(x);
    o.route.y = uint8_t(y);
    return true;
}

bool orderCodeOf(std::string word, uint8_t& code) {
    bool behind = false;
    if (!word.empty() && word.back() == '+') {
        behind = true;
        word.pop_back();
    }
    int value = -1;
    for (int c = 0; c < kOrderCodeCount; ++c) {
        const std::string name = kOrderNames[c];
        if (name == word || name == "ORDEM_" + word) value = c;
    }
    // Names are tried first; a number has at most three digits here, which keeps stoi in range.
    if (value < 0 && !word.empty() && word.find_first_not_of("0123456789") == std::string::npos && word.size() < 4)
        value = std::stoi(word);
    // The range is checked on the bare code, before the queue-behind bit is added.
    if (value < 0 || value >= kOrderCodeCount) return false;
    code = uint8_t(value | (behind ? ORDER_QUEUE_BEHIND : 0));
    return true;
}

// "all" only sets the flag and leaves the list empty. Otherwise one bad id fails the whole line,
// and an id given twice is kept twice.
bool unitsOf(const std::string& word, tScriptedOrder& o) {
    if (word == "all") {
        o.allUnits = true;
        return true;
    }
    std::stringstream in(word);
    std::string id;
    while (std::getline(in, id, ',')) {
        if (id.empty() || id.size() > 4 || id.find_first_not_of("0123456789") != std::string::npos) return false;
        const int v = std::stoi(id);
        if (!isObjectIdInRange(v)) return false;
        o.units.push_back(uint16_t(v));
    }
    return !o.units.empty();
}

bool parseLine(const std::string& line, tScriptedOrder& o) {
    std::istringstream in(line);
    long turn, player, x, y, target;
    std::string code, units, rest;
    if (!(in >> turn >> player >> code >> x >> y >> target >> units) || (in >> rest)) return false;
    if (turn < 1 || turn > 100000000 || player < 0 || player > 7) return false;
    if (x < 0 || x > 255 || y < 0 || y > 255 || target < 0 || target > 65535) return false;
    o.turn = int32_t(turn);
    o.player = int32_t(player);
    if (code == "PATH") return routeLineOf(x, y, target, units, o);
    o.order = tOrder{0, uint8_t(x), uint8_t(y), uint16_t(target), PATH_NONE};
    // The order of the calls matters: the "@" part must be gone before the code is looked up. A
    // "+" therefore stands before it, as in "PATROL+@0"; "PATROL@0+" fails on its digits.
    return pathByteOf(code, o.order.path) && orderCodeOf(code, o.order.order) && unitsOf(units, o);
}

}  // namespace

bool parseOrderStream(const std::string& text, std::vector<tScriptedOrder>& out, std::string& error) {
    std::vector<tScriptedOrder> orders;
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in the error matches the text.
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        tScriptedOrder o;
        o.line = number;
        if (!parseLine(line, o)) {
            error = "order stream line " + std::to_string(number) + ": expected <turn> <player> <order> <x> <y> "
                    "<target> <units> (or PATH <x> <y> <route> add|remove|clear|kind)";
            return false;
        }
        orders.push_back(std::move(o));
    }
    // `out` is replaced, not appended to, and only once every line has parsed.
    out = std::move(orders);
    return true;
}
