// Two machines through the multiplayer menus, each the whole game in a
// process of its own on the dummy video driver, over our LAN transport on
// 127.0.0.1: the host opens the connection, goes from the session list to
// the map choice (or a campaign mission, or a saved game) and hosts a game
// with a password; the joiner finds the session, gives a wrong password,
// is refused, joins with the right one and lands in the host's room. Both mark
// themselves ready, the host starts, both pass the briefing and play the
// battle. Each machine is driven by its own injected keys and clicks on a
// clock the test moves by their passes; the test starts both and ends them.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "battle_look.h"
#include "test_support.h"

namespace lanwalk {

constexpr int kHost = 0, kJoiner = 1;
constexpr int kMaxScreens = 64;
constexpr int kMaxTurns = 500;

// A new game through the room, a co-op campaign mission, or a saved game
// resumed through its room.
enum Scenario { NEW_GAME, COOP, SAVED_GAME };

// How the joiner leaves a battle: through its game menu's Quit, or its
// process dies (killed with SIGKILL) and says nothing.
enum Leaving { QUIT_BY_MENU, PROCESS_KILLED };

// What the two processes tell the test (and each other).
struct tShared {
    // The machines' shared clock: kClockStartMs + kPassMs a move. The time
    // is read from this one word, so no machine sees it moved but its time not yet.
    std::atomic<uint32_t> generation{0};
    std::atomic<uint32_t> passedIn[2]{};     // generation + 1 once the machine ran a pass in it
    std::atomic<int64_t> lastMoveReal{0};    // real time the clock last moved
    std::atomic<int32_t> hostPort{0};    // the host's session enumeration port, once hosted
    std::atomic<int32_t> done[2]{};      // the machine has played its turns
    std::atomic<int32_t> gone[2]{};      // the machine's walk has ended: it holds no clock back
    std::atomic<int32_t> turns[2]{};     // turns played (from the first one seen)
    int32_t firstTurn[2] = {};
    int32_t screens[2][kMaxScreens] = {};
    int32_t screenCount[2] = {};
    uint32_t sums[2][kMaxTurns] = {};
    tGameSetup setup[2] = {};
    int32_t sawDownload = 0;            // the joiner's status showed the download
    int32_t statusesSeen = 0;           // the joiner's join statuses, a bit each (what went wrong)
    int32_t sessionsListed = 0;
    int32_t joinerSeesHost = 0;         // the joiner's copy of the table seats the host
    int32_t joinerSeesSelf = 0;         // ... and the joiner
    int32_t rowSide[2] = {-1, -1};      // the side each machine's room showed on its own row
    // The host's room: pixels of the line beside Start (why it is greyed)
    // before the host marked itself ready and when it pressed Start, and of
    // the ready marks' legend under the rows.
    int32_t waitLineBeforeReady = -1, waitLineAtStart = -1, readyLegend = -1;
    // The host's box for the game's name: pixels of the name on its frame's
    // bottom line, and whether both fields' frames carry a label.
    int32_t nameFrameBroken = -1, fieldsLabelled = 0;
    // A letter typed into the box as it opened: in the name field, and
    // nothing of it in the password field.
    int32_t typedIntoName = -1, typedIntoPassword = -1;
    // A battle one machine leaves: what each saw after it.
    int32_t leftAtTurn = 0;             // the joiner's turn when it chose Quit
    int32_t resultBoxes = 0;            // result boxes the host answered with OK
    char resultTitle[64] = {};          // the host's result box: its title and body
    char resultText[160] = {};
    int32_t resultLost[2] = {-1, -1};   // each machine's result on its results screen
    int32_t afterResults[2] = {};       // the menu screen each went to from its results
    char leftLine[160] = {};            // the host's message line about the one who left
    // Whether the host's screen showed that line over the map once its
    // result box had been up longer than a message line lasts on its own.
    int32_t leftLineOnScreen = -1;
    apptest::tBattleLook look[2];       // each machine's first frames of the battle
};
extern tShared* shared;

// The two installations (the joiner's another player's, without the host's
// map) and the block the machines share.
class TwoMachines {
public:
    TwoMachines() = default;
    ~TwoMachines();
    TwoMachines(const TwoMachines&) = delete;
    TwoMachines& operator=(const TwoMachines&) = delete;

    // Copies the two installations and makes the shared block.
    void prepare();
    // Starts both machines on `what` and waits for them (ending them when
    // they overrun); each plays `turns` turns, the host quick-saves at turn
    // `saveAt` (0: never). The host takes room row `hostRow` before the
    // joiner can find it. Failures are the test's.
    void play(Scenario what, int turns, int saveAt = 0, int hostRow = 0);
    // A new game of room game type `gameType` that the joiner leaves at turn
    // `leaveAt`, `how` it says: each machine still running goes on to its
    // results and from there to the menu.
    void playAndLeave(int leaveAt, int gameType, Leaving how = QUIT_BY_MENU);
    // The screens machine m met, for failure messages.
    static std::string screenList(int m);
    // The turns each machine is to play.
    static int turnsToPlay();

    testsupport::TempDir hostDir, joinerDir;

private:
    void* block_ = nullptr;
};

}  // namespace lanwalk
