// The diplomacy page: who is listed, the stance buttons (locked, unchanged,
// sent), the tribute's limits and credits, players leaving the list, and a
// stance and a tribute carried out through the command layer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/input/interface_modes.h"
#include "battle/commands/multi.h"
#include "battle_world.h"
#include "global_heap.h"
#include "world/economy/economy.h"

namespace {

// Runs the diplomacy page for local player 1 in a table of four and checks what its buttons leave
// behind. The panel reads players and stances from the table, reaches refusals, credits and sound
// through service callbacks, and writes a command into the view's single pending slot. The
// callbacks capture nothing, so they record into these file-wide variables, which SetUp resets for
// each test. The last test goes one step further and hands the pending bytes to the command layer,
// so that the stance and the credits really change.
std::vector<int32_t> refusals;
int tributeSounds = 0;
int32_t localCredits = 0;

// Sets up the table, the view and the services first and calls panel.init() last, because init
// builds the list and the first choice from what is already there.
struct DiplomacyPanel : ::testing::Test {
    BattleWorld world;
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    cDiplomacyPanel panel;
    // Copied when the fixture is constructed, before SetUp replaces a hook, so TearDown can put
    // the original set back.
    tPlayerTableHooks savedTableHooks = playerTableHooks;

    void SetUp() override {
        ensureHeap();
        playerTableHooks.disableComputerPlayer = [](int32_t) {};
        ASSERT_EQ(world.table.allocate(4), 1);
        world.table.setLocal(1, 0);
        const char* names[] = {"Ann", "Bo", "Cyd", "Dee"};
        for (int p = 0; p < 4; ++p) std::strcpy(world.table.info(p)->name, names[p]);
        std::memset(view.get(), 0, sizeof(tInterf));
        view->interfaceMode = IMODE_DIPLOMACY;
        // The global points into the view that this fixture owns, so TearDown clears it before the
        // view is destroyed.
        interf = view.get();
        refusals.clear();
        tributeSounds = 0;
        localCredits = 1000;
        tDiplomacyServices s;
        s.refuse = [](int32_t text) { refusals.push_back(text); };
        // 777 is a marker for the other players' credits; the scale test searches the credits text
        // for it.
        s.credits = [](int32_t player) { return player == 1 ? localCredits : 777; };
        s.tributeSound = [] { ++tributeSounds; };
        panel.setServices(s);
        panel.init();
    }
    void TearDown() override {
        interf = nullptr;
        playerTableHooks = savedTableHooks;
    }
    // Layout of the slot as the tests read it: byte 0 is the command, 0 meaning none, byte 1 the
    // player it concerns, byte 2 the sender, and bytes 3 and 4 a little-endian value.
    const uint8_t* pending() const { return view->pendingSystemCommand.bytes; }
    void clearPending() { std::memset(view->pendingSystemCommand.bytes, 0, sizeof view->pendingSystemCommand.bytes); }
    std::vector<int32_t> listed() const {
        std::vector<int32_t> out;
        for (int k = 0; k < panel.listedCount(); ++k) out.push_back(panel.listed(k));
        return out;
    }
};

TEST_F(DiplomacyPanel, TheListHoldsTheOtherPlayersStillInTheBattleComputersIncluded) {
    EXPECT_EQ(listed(), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(panel.chosen(), 0);
    struct Case {
        const char* what;
        void (*change)(cPlayerTable&);
        std::vector<int32_t> listed;
    } cases[] = {
        {"a computer player", [](cPlayerTable& t) { t.info(2)->kind = PLKIND_COMPUTER; }, {0, 2, 3}},
        {"nobody in the seat", [](cPlayerTable& t) { t.info(2)->kind = PLKIND_NONE; }, {0, 3}},
        {"a defeated player", [](cPlayerTable& t) { t.setBattleStatus(PLSTATUS_LOST, 0); }, {2, 3}},
        {"an excluded player", [](cPlayerTable& t) { t.info(3)->hidden = 1; }, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps one row's change out of the next. The panel is not
        // handed the table, so init() has to run after the change and while this world is alive.
        BattleWorld fresh;
        ASSERT_EQ(fresh.table.allocate(4), 1);
        fresh.table.setLocal(1, 0);
        c.change(fresh.table);
        panel.init();
        EXPECT_EQ(listed(), c.listed);
        // The choice starts at the first listed player: with player 0 defeated the list is 2, 3
        // and player 2 is chosen.
        EXPECT_EQ(panel.chosen(), c.listed.front());
    }
}

TEST_F(DiplomacyPanel, StanceButtonsSendOnlyAChangeAndNothingWhileDiplomacyIsLocked) {
    struct Case {
        bool locked;
        uint8_t ourStance;  // the local player's stance toward the chosen one
        int32_t button;
        int32_t refusal;    // 0 none
        int32_t sent;       // the stance sent, -1 nothing
    } cases[] = {
        {false, STATUS_ENEMY, DIPLO_ALLY, 0, STATUS_ALLY},
        {false, STATUS_ENEMY, DIPLO_NEUTRAL, 0, STATUS_NEUTRAL},
        {false, STATUS_ALLY, DIPLO_ENEMY, 0, STATUS_ENEMY},
        {false, STATUS_ALLY, DIPLO_ALLY, 0, -1},
        {false, STATUS_NEUTRAL, DIPLO_NEUTRAL, 0, -1},
        {true, STATUS_ENEMY, DIPLO_ALLY, 442, -1},
        {true, STATUS_ENEMY, DIPLO_NEUTRAL, 442, -1},
        {true, STATUS_ALLY, DIPLO_ENEMY, 442, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + (c.locked ? " locked" : "") + " from " + std::to_string(c.ourStance));
        refusals.clear();
        clearPending();
        world.table.state(1)->diplomacyLocked = c.locked;
        // The arguments are the stance, the player it is held toward and the player who holds it,
        // so this is player 1's stance toward player 0.
        world.table.setStance(c.ourStance, 0, 1);
        panel.handleInput(c.button);
        // Pressing the stance already held gives neither a refusal nor a command; a locked player
        // gets refusal 442 and no command.
        EXPECT_EQ(refusals, c.refusal ? std::vector<int32_t>{c.refusal} : std::vector<int32_t>{});
        if (c.sent < 0) {
            EXPECT_EQ(pending()[0], 0);
            continue;
        }
        EXPECT_EQ(pending()[0], CMD_STANCE);
        EXPECT_EQ(pending()[1], 0) << "the chosen player";
        EXPECT_EQ(pending()[2], senderByteOf(1, 0));
        EXPECT_EQ(loadLe<uint16_t>(pending() + 3), c.sent);
    }
}

TEST_F(DiplomacyPanel, TheTributeStepsByAHundredBetweenAHundredAndTenThousand) {
    struct Step {
        int32_t button, presses, tribute;
    } steps[] = {
        {DIPLO_TRIBUTE_DOWN, 1, 100},   // down from 100 keeps 100
        {DIPLO_TRIBUTE_UP, 98, 9900},
        {DIPLO_TRIBUTE_UP, 1, 10000},   // up from 9900 gives 10000
        {DIPLO_TRIBUTE_UP, 1, 10000},   // and no further
        {DIPLO_TRIBUTE_DOWN, 1, 9900},
    };
    EXPECT_EQ(panel.tribute(), 100);
    // The steps share one panel and continue from each other: 98 presses from 100 give 100 + 98 *
    // 100 = 9900, one more reaches 10000, and the next changes nothing.
    for (const Step& s : steps) {
        for (int k = 0; k < s.presses; ++k) panel.handleInput(s.button);
        EXPECT_EQ(panel.tribute(), s.tribute) << s.button << " x" << s.presses;
    }
    EXPECT_EQ(pending()[0], 0) << "the amount alone sends nothing";
}

TEST_F(DiplomacyPanel, GivingMoreThanTheCreditsShowsARefusalAndSendsNothing) {
    for (int k = 0; k < 4; ++k) panel.handleInput(DIPLO_TRIBUTE_UP);  // 500
    // One credit short of the 500 is refused, and exactly 500 is enough. The sound is counted to
    // show that it goes with a sent tribute and not with a refusal.
    localCredits = 499;
    panel.handleInput(DIPLO_GIVE);
    EXPECT_EQ(refusals, std::vector<int32_t>{361});
    EXPECT_EQ(pending()[0], 0);
    EXPECT_EQ(tributeSounds, 0);
    localCredits = 500;
    panel.handleInput(DIPLO_GIVE);
    EXPECT_EQ(pending()[0], CMD_TRIBUTE);
    EXPECT_EQ(pending()[1], 0);
    EXPECT_EQ(pending()[2], senderByteOf(1, 0));
    EXPECT_EQ(loadLe<uint16_t>(pending() + 3), 500);
    EXPECT_EQ(tributeSounds, 1);
}

TEST_F(DiplomacyPanel, TheScaleShowsBothStancesAndTheRelationIsTheLowerOne) {
    // Rows count through the list 0, 2, 3, so row 1 is player 2 and not player 1, who is the local
    // player and is not listed.
    panel.handleInput(DIPLO_FIRST_ROW + 1);  // player 2
    EXPECT_EQ(panel.chosen(), 2);
    EXPECT_STREQ(panel.nameText(), "Cyd");
    struct Case {
        uint8_t theirs, ours, relation;
    } cases[] = {{STATUS_ALLY, STATUS_NEUTRAL, STATUS_NEUTRAL},
                 {STATUS_NEUTRAL, STATUS_ALLY, STATUS_NEUTRAL},
                 {STATUS_ALLY, STATUS_ALLY, STATUS_ALLY},
                 {STATUS_ENEMY, STATUS_ALLY, STATUS_ENEMY}};
    for (const Case& c : cases) {
        world.table.setStance(c.theirs, 1, 2);
        world.table.setStance(c.ours, 2, 1);
        // -1 stands for no button; the call makes the panel read the stances again after the table
        // was changed behind it.
        panel.handleInput(-1);
        EXPECT_EQ(panel.theirStance(), c.theirs);
        EXPECT_EQ(panel.ourStance(), c.ours);
        EXPECT_EQ(panel.relation(), c.relation);
        // An ally's credits are shown, nobody else's.
        EXPECT_EQ(std::string(panel.creditsText()).find("777") != std::string::npos, c.relation == STATUS_ALLY);
    }
}

TEST_F(DiplomacyPanel, PlayersWhoLeaveTheBattleLeaveTheListAndTheChoiceFollows) {
    panel.handleInput(DIPLO_FIRST_ROW + 2);  // row 2: player 3
    world.table.setBattleStatus(PLSTATUS_LOST, 0);  // an earlier row goes
    panel.update();
    EXPECT_EQ(listed(), (std::vector<int32_t>{2, 3}));
    // The list shrinks from 0, 2, 3 to 2, 3, so the row has to move from 2 to 1 to stay on player
    // 3.
    EXPECT_EQ(panel.row(), 1);
    EXPECT_EQ(panel.chosen(), 3) << "the same player stays chosen";
    world.table.setBattleStatus(PLSTATUS_LOST, 3);  // the chosen one goes
    panel.update();
    // When the chosen player is gone there is nothing to follow, and the choice falls back to the
    // first row.
    EXPECT_EQ(panel.row(), 0);
    EXPECT_EQ(panel.chosen(), 2);
    world.table.setBattleStatus(PLSTATUS_LOST, 2);  // nobody is left: back to the unit panel
    panel.update();
    EXPECT_EQ(panel.listedCount(), 0);
    EXPECT_EQ(view->interfaceMode, IMODE_UNIT_PANEL);
    // With an empty list no row is valid, so both buttons must do nothing and not send to a player
    // chosen earlier.
    panel.handleInput(DIPLO_ALLY);
    panel.handleInput(DIPLO_GIVE);
    EXPECT_EQ(pending()[0], 0) << "nobody to send to";
}

// The page's commands, carried out as their turn would: the stance moves the
// scale, the tribute the credits.
TEST_F(DiplomacyPanel, AStanceAndATributeFromThePageTakeEffectWhenTheirTurnRuns) {
    cEconomy money;
    // economy points at a local object, so it is set back to null at the end, before money goes
    // out of scope.
    economy = &money;
    tBatInfo info = {};
    resetBatInfo(info);
    tGameSetup setup = {};
    setup.singlePlayer = 1;
    cMulti m;
    m.bind(&setup, nullptr, &info, view.get());
    m.localPlayer = 1;
    money.credit(1, 1000, CRED_NONE);
    // Player 0's starting amount is not set here, so the tribute is checked as a difference from
    // it.
    const int32_t before0 = money.available(0);
    // Does the work of a turn: carries out the pending bytes, then empties the slot so the next
    // button starts from a free one.
    auto runPending = [&] {
        m.executeSystemCommand(pending(), 5, 10, 1);
        clearPending();
    };
    panel.handleInput(DIPLO_NEUTRAL);
    runPending();
    panel.handleInput(-1);
    EXPECT_EQ(panel.ourStance(), STATUS_NEUTRAL);
    EXPECT_EQ(world.table.stance(0, 1), STATUS_NEUTRAL);
    panel.handleInput(DIPLO_TRIBUTE_UP);
    // The panel checks its limit against the credits service, while the command moves the amounts
    // in money. Both are given 1000 so they agree; after a tribute of 100 + 100 = 200 player 1
    // keeps 800.
    localCredits = 1000;
    panel.handleInput(DIPLO_GIVE);
    runPending();
    EXPECT_EQ(money.available(1), 800);
    EXPECT_EQ(money.available(0), before0 + 200);
    economy = nullptr;
}

}  // namespace
