// The headless battle runner: a battle world loaded from an installation's
// data file and a map, run turn by turn at full speed from a scripted order
// stream, with the world checksum after every turn. Tests, benchmarks and the
// veskarn-sim command share it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/order_stream.h"

class BattleRunner {
public:
    BattleRunner();
    ~BattleRunner();
    BattleRunner(const BattleRunner&) = delete;
    BattleRunner& operator=(const BattleRunner&) = delete;

    // Reads the data file of `installFolder` and the map Maps/<mapName> with
    // the game type (0 the map's own objects, 1..4 the standard start). false
    // with the reason in `error`.
    bool load(const std::string& installFolder, const std::string& mapName, int gameType, std::string& error);
    void setOrders(std::vector<tScriptedOrder> orders);

    // One lockstep turn: the turn's orders are queued, the queued orders
    // start, the per-turn pass runs, then the turn's three game steps.
    // Returns the world checksum after it.
    uint64_t runTurn();
    int32_t turn() const { return turn_; }
    int32_t objects() const;
    // Orders of the stream that were dropped (a unit not of the player, a
    // full queue).
    int32_t droppedOrders() const { return dropped_; }

    static constexpr int kStepsPerTurn = 3;

private:
    struct World;
    void queueTurnOrders();
    void queueFor(const tScriptedOrder& o, uint16_t unit);

    std::unique_ptr<World> world_;
    std::vector<tScriptedOrder> orders_;
    size_t nextOrder_ = 0;
    int32_t turn_ = 0;
    int32_t dropped_ = 0;
};

// Peak resident set of the process in KiB (0 when unknown).
int64_t peakRssKib();
