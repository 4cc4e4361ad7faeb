// The headless battle runner: a battle set up by initBattle from a game
// set-up naming an installation's map, run through the battle loop (the
// lockstep session over a loop transport, or the transport it is given) at
// full speed from a scripted order stream, with the world checksum after
// every turn, and closed by closeBattle. This machine gives the stream's
// lines of the players it plays through the command layer's send road, as
// the interface would; every machine runs them when their turn comes. Tests,
// benchmarks and the veskarn-sim command share it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/commands/command_messages.h"
#include "sim/order_stream.h"

class cStringTable;

// Who plays the map's players in a runner's battle: without `given` the map's
// own player records stand; with it every map player gets a slot, a computer
// one when its bit is set in `computers`, else a human one.
struct tRunnerSlots {
    bool given = false;
    uint32_t computers = 0;   // bit p: map player p
    int32_t difficulty = 0;   // the computer players' difficulty 0..2
    uint32_t seated = 0;      // bit p: map player p sits; 0 seats every map player
};

class BattleRunner {
public:
    BattleRunner();
    ~BattleRunner();
    BattleRunner(const BattleRunner&) = delete;
    BattleRunner& operator=(const BattleRunner&) = delete;

    // Reads the data file of `installFolder` and the map Maps/<mapName> with
    // the game type (0 the map's own objects, 1..4 the standard start). false
    // with the reason in `error`.
    bool load(const std::string& installFolder, const std::string& mapName, int gameType, std::string& error,
              const tRunnerSlots& slots = {});
    // The same from a whole game set-up and environment (networked machines).
    bool load(const tGameSetup& setup, tBattleEnvironment env, std::string& error);
    void setOrders(std::vector<tScriptedOrder> orders);

    // Battle-loop passes until the next turn and its three game steps have
    // run; the stream's orders of that turn that this machine gives are sent
    // right after the turn's messages and run in a later turn (the next one
    // when the host takes them in time). Returns the world checksum after it
    // (0 when the battle has quit).
    uint64_t runTurn();
    // One turn without the checksum (false when the battle has ended).
    bool advanceTurn();
    int32_t turn() const { return turn_; }
    // One battle-loop pass (the step clock's answer), or -1 when the battle has quit.
    int32_t runPass();
    int32_t objects() const;
    // Orders of the stream that were dropped (a unit not of the player, a
    // line out of turn order, a block the command layer did not send).
    int32_t droppedOrders() const { return dropped_; }
    // Order blocks this machine handed to the protocol, and blocks it ran
    // from its turns (every machine's, its own included).
    int32_t ordersSent() const { return sent_; }
    int32_t ordersReceived() const { return received_; }
    // Players whose lines this machine gives, bit p for player p: in a
    // networked battle the players whose first seat it has, in a
    // single-player one every player (its session of one gives them all).
    uint32_t givenPlayers() const { return given_; }

    // Saved games: every `every`-th turn, once the turn's commands have run,
    // the battle is saved as `name` in `folder` and that save is loaded back
    // into it at once (0: never). Saves failed or loads refused are counted.
    void setSaveEvery(int32_t every, const std::string& folder, const std::string& name = "SIM");
    int32_t saveFailures() const { return saveFailures_; }
    // A battle started from the save file `path` of `installFolder`'s maps:
    // the set-up comes from its header, the state from its body.
    bool loadFromSave(const std::string& installFolder, const std::string& path, std::string& error);

    static constexpr int kStepsPerTurn = 3;

    // Results the triggers decided in this battle, in order.
    struct tDecided {
        int32_t player, won, turn;
    };
    const std::vector<tDecided>& results() const { return results_; }
    // A player won and the 25 turns after it have run, or the last human seat
    // lost 25 turns ago: the simulation stands still.
    bool finished() const;

private:
    static void scriptTurn(int32_t turn);
    void giveTurnOrders(int32_t turn);
    void countBlocksOf(int32_t turn);
    void give(const tScriptedOrder& o);
    void sendPending(int32_t player);

    void saveAndReload(int32_t turn);
    // The installation's "[STRING]" texts in place of the program's while
    // the runner lives, as the game reads them at start-up.
    bool readTexts(const std::string& installFolder, std::string& error);

    // The rule sets and the computer players' names copy these texts into
    // the synchronised state, so a headless battle reads the same ones.
    std::unique_ptr<cStringTable> texts_;
    cStringTable* outerTexts_ = nullptr;

    bool running_ = false;
    int32_t saveEvery_ = 0;
    int32_t saveFailures_ = 0;
    std::string saveFolder_, saveName_;
    std::vector<tScriptedOrder> orders_;
    size_t nextOrder_ = 0;
    int32_t turn_ = 0;
    int32_t dropped_ = 0;
    int32_t sent_ = 0;
    int32_t received_ = 0;
    uint32_t given_ = 0;
    bool everyPlayer_ = false;
    // The shorthand "same units as last time" of each player's sender, as
    // each player's own machine would keep it.
    tLastSentSelection lastSent_[8] = {};
    std::vector<tDecided> results_;
};

// The line veskarn-sim prints for a decided result: "result player P won|lost turn T".
std::string resultLine(const BattleRunner::tDecided& decided);

// Runs the stream's orders of `turn`, from `next` on, on this machine at
// once as received order messages of their players (a running game's own
// scripted tests; the runner sends its lines instead); `next` moves past
// them. Returns the orders and units dropped.
int32_t giveScriptedOrders(const std::vector<tScriptedOrder>& orders, size_t& next, int32_t turn);

// Peak resident set of the process in KiB (0 when unknown).
int64_t peakRssKib();
