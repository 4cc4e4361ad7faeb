// The whole life of the program inside the test process, on the demo
// installation: start-up, the run loop left with Escape, shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/configuration.h"
#include "app/load_lib.h"
#include "frontend/connections.h"
#include "frontend/menu.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/block_list.h"
#include "base/const_table.h"
#include "base/error_reporter.h"
#include "base/log_file.h"
#include "base/pump_messages.h"
#include "base/random.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/chat_text.h"
#include "battle/frame/command_input.h"
#include "battle/panels/connection_panel.h"
#include "battle/frame/console.h"
#include "battle/screen/debug_overlay.h"
#include "battle/frame/frame_buttons.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/panels/economy_panel.h"
#include "battle/frame/game_menu.h"
#include "battle/frame/interface_frame.h"
#include "battle/panels/help_tips.h"
#include "battle/frame/menu_draw.h"
#include "battle/panels/lab_panel.h"
#include "battle/panels/panel_tooltips.h"
#include "battle/screen/battle_screen.h"
#include "battle/input/mouse_input.h"
#include "battle/input/selection.h"
#include "battle/screen/power_overlay_draw.h"
#include "app/screen_hooks.h"
#include "battle/screen/dirty_cells.h"
#include "world/movement/route_table.h"
#include "battle/input/command_orders.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "battle/commands/multi.h"
#include "save/sync_dump.h"
#include "battle/input/interface_modes.h"
#include "battle/screen/order_effects.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/unit_groups.h"
#include "battle/input/unit_voices.h"
#include "app/message_hooks.h"
#include "objects/object.h"
#include "world/life/critters.h"
#include "world/sync/unit_dump.h"
#include "world/works/building_work.h"
#include "world/works/upkeep_production.h"
#include "world/intel/intelligence.h"
#include "world/intel/reconnaissance.h"
#include "world/life/object_actions.h"
#include "world/life/object_timers.h"
#include "world/rules/trigger_evaluation.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "demo_copy.h"
#include "demo_installation.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/widget_support.h"
#include "engine/input_lib.h"
#include "engine/paf_lib.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/economy/power_grid.h"
#include "world/works/market.h"
#include "world/economy/research_tree.h"
#include "world/map/map_info_reader.h"
#include "world/orders/route_following.h"
#include "world/life/map_presence.h"
#include "world/movement/move_grid.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/player_table.h"
#include "world/rules/trigger_actions.h"
#include "world/combat/effect_sight.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"
#include "world/looks/visual_state.h"
#include "ravix_test_server.h"
#include "engine/tooltip_lib.h"
#include "net/communication_lib.h"
#include "net/cryptography_lib.h"
#include "net/protocol.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "platform/system.h"
#include "platform/window.h"
#include "save/save_control.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/works/market.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"
#include "world/looks/visual_state.h"

using apptest::firstMissingInOrder;
using apptest::splitLines;

namespace {

// Filled by recordRelease while shutdownApplication runs and compared with kReleaseOrder
// afterwards. It lives at namespace scope because the observer is a plain function that carries no
// state of its own. SetUp empties it, but a test that starts the program twice collects the names
// of both shutdowns in one list.
std::vector<std::string> released;

// Presses Escape once the menu is up: on the profiles it asks to leave the
// game, and Enter answers Yes.
void escapeFromTheMenu(cMenu&) {
    // The counter is static, so it runs on across starts and tests in the same process. A key goes
    // out on passes 8, 16, 24 and so on, which leaves seven passes between two keys for the menu
    // to react. If one run ends at count 19, the next run gets its first key after five passes,
    // not eight.
    static int passes = 0;
    if (++passes % 8 != 0) return;
    // Whether the question is open is read from hotspot 0: if it exists and is enabled, Return is
    // sent, otherwise Escape. The null test matters because the menu may have no such hotspot on
    // this pass. An Escape sent while the question stands would not give the answer Yes that ends
    // the run loop.
    const tHotspot* yes = hot(0);
    const bool asked = yes && !yes->disabled;
    plat::injectKey(plat::sdlScancodeFromDik(asked ? plat::DIK_RETURN : plat::DIK_ESCAPE));
}
// The name is copied into a std::string, so the pointer need not outlive the call.
void recordRelease(const char* name) { released.push_back(name); }

// Compared as a whole vector, so a missing, extra or swapped name fails the test. The order is
// part of the contract: soundManager goes before soundLib and communicationLib before socketLib,
// while strings and constants go last. The run without a sound card expects the same list minus
// soundLib.
const std::vector<std::string> kReleaseOrder = {
    "configuration", "saveControl",     "loadLib",      "researchTree",     "protocol",
    "pafLib",        "tooltipLib",      "hotspotLib",   "fontLib",          "ravixClientLib",
    "communicationLib", "socketLib",    "cryptographyLib", "soundManager",  "soundLib",
    "timerLib",      "inputLib",        "graphicsLib",  "errorReporter",    "players",
    "blockList",     "rnd",             "strings",      "constants",
};

// True as soon as one of the global service pointers is still set. It covers the 24 names of
// kReleaseOrder and also logFile, which that list does not hold. A new global service has to be
// added here, or finish() will not notice when it is left behind.
bool anyServiceLeft() {
    return graphicsLib || inputLib || soundLib || soundManager || fontLib || hotspotLib || timerLib ||
           tooltipLib || pafLib || communicationLib || protocol || cryptographyLib || ravixClientLib ||
           players || blockList || rnd || constants || socketLib || strings || errorReporter ||
           configuration || loadLib || researchTree || saveControl || logFile;
}

// Gives each test its own copy of the demo installation in a temporary folder and points the
// program at it through environment variables. A typical test clears some hooks, calls
// initApplication, looks at what the start-up connected, optionally leaves the run loop through
// runUntilEscape, and ends with finish(). The services and hooks are process-wide globals, so a
// test must undo what it put into them before the next one starts.
class StartupTest : public testing::Test {
protected:
    // If the copy fails, the ASSERT leaves SetUp before the observer is installed. GoogleTest then
    // skips the test body but still calls TearDown, which only sets the observer to null and so
    // works in either case.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        released.clear();
        setReleaseObserver(recordRelease);
    }
    // Detaches the observer so that later shutdowns in this process do not append to released. It
    // also runs when an ASSERT ended the test body early; finish() is skipped in that case, and
    // the services that were started stay up.
    void TearDown() override { setReleaseObserver(nullptr); }

    // Reads the file anew on each call, so the result depends on when it is asked: after the start
    // it holds the start-up lines, after finish() the closing lines too. A second start replaces
    // the content with its own.
    std::string log() const { return testsupport::readFile(dir_.file("Veskarn.log")); }

    // The player skips the intro with Escape and presses it again in the
    // (placeholder) menu.
    static void runUntilEscape() {
        // The key is queued before the loop starts, so it is already waiting when the intro runs.
        // Later keys come from the menu hook, since a second key queued here could be used up
        // before the menu is open.
        plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_ESCAPE));
        // The hook is a global and is set only around runApplication. Left in place, it would go
        // on pressing keys in the menu passes of later runs.
        menuPassHook = escapeFromTheMenu;
        runApplication();
        menuPassHook = nullptr;
        // Shows that the loop returned because the program was asked to quit, and not for some
        // other reason.
        EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    }
    // Ends a started program and checks that neither a service nor the window is left. Tests that
    // put the address of a local object into a global such as economy, interf or messageLines set
    // it back to null before calling this, so the shutdown does not meet a pointer to a test's own
    // object.
    static void finish() {
        // The services go first and the window after them; both checks below hold only once the
        // two calls are done.
        shutdownApplication();
        closeMainWindow();
        EXPECT_FALSE(anyServiceLeft());
        EXPECT_FALSE(plat::windowExists());
    }

    // Every line the start-up writes, in order, as this run took its steps.
    static std::vector<std::string> startupLines(bool online, bool lockable, bool sound) {
        // The first eight entries are the banner that the log test compares exactly. The memory
        // figure is whole kilobytes: 8589934592 bytes give "8388608 kb". With all three flags true
        // the finished list has 30 lines, and each false flag adds one failure line, so it has at
        // most 33.
        std::vector<std::string> lines = {
            "================",
            "VESKARN LOG FILE",
            "================",
            "",
            "[System Information]",
            "Operating System: " + plat::osDescription(),
            "Physical Memory : " + std::to_string(plat::physicalMemoryBytes() / 1024) + " kb",
            "",
            "[Initializing Application]",
            "Allocating memory...",
            "Reading strings...",
            "Initializing socket library...",
            "Initializing cryptography library...",
            "Initializing graphics library...",
            "Checking available display modes...",
            "Initializing Ravix-Client library...",
        };
        // Failure lines are inserted directly after the step they belong to. The list is searched
        // in order, so a line pushed at another place would make the comparison fail even though
        // the log contains it.
        if (!online) lines.push_back("Ravix-Client library initialization failure");
        lines.push_back("Initializing communication library...");
        lines.push_back("Setting display mode 640x480x16...");
        lines.push_back("Trying to lock the primary surface...");
        if (!lockable) lines.push_back("Cannot lock the primary surface, driver update recommended");
        lines.push_back("Initializing timer library...");
        lines.push_back("Initializing input library...");
        lines.push_back("Initializing sound library...");
        if (!sound) lines.push_back("Sound card not detected...");
        // These eight steps come in the same order whatever the flags are. The watchdog line must
        // stay last, because the log test also expects it to be the final line after a start.
        for (const char* l : {"Initializing client-server protocol...", "Initializing hotspot library...",
                              "Initializing PAF library...", "Initializing configuration...",
                              "Initializing load library...", "Initializing research tree...",
                              "Initializing saveControl...", "Initializing watchdog timer..."})
            lines.push_back(l);
        return lines;
    }

    // Start-up makes the installation the current directory, so the directory has to be put back
    // after a test. Members are destroyed in reverse order of declaration, which makes this one
    // the last to go, after the temporary folder.
    apptest::KeepCurrentDirectory keep_;
    // Must stay declared before registry_ and runtime_. Members are initialised in declaration
    // order, and both of those call methods of dir_ in their initialisers.
    testsupport::TempDir dir_;
    // Set when the fixture is constructed, before SetUp has copied anything; only the path has to
    // be known at that point. Tests that need other settings write them after SetUp and before
    // initApplication.
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    // The lock of each run lives and goes with its installation.
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

}  // namespace

TEST_F(StartupTest, TheRunningGameAnswersTheResearchTreesEconomyAndPowerHooks) {
    // Hooks are globals and keep what an earlier test's start-up stored. Clearing them first makes
    // the checks below prove that this start connected them. The other hook tests begin the same
    // way.
    researchTreeHooks = {};
    ASSERT_EQ(initApplication(), 1);
    // ASSERT is used for hooks the test calls later, since calling a null pointer would crash the
    // test process. Hooks that are only looked at use EXPECT, so one missing hook does not hide
    // the others.
    ASSERT_NE(researchTreeHooks.availableCredits, nullptr);
    ASSERT_NE(researchTreeHooks.debitResearch, nullptr);
    ASSERT_NE(researchTreeHooks.bookResearchShortfall, nullptr);
    ASSERT_NE(researchTreeHooks.labPowerRate, nullptr);
    // They reach the battle's economy.
    ASSERT_EQ(players->allocate(2), 1);
    cEconomy battleEconomy;
    // The hooks find the battle's economy through this global, so a local object is enough to
    // exercise them. It must be null again before the function returns, because battleEconomy ends
    // with it.
    economy = &battleEconomy;
    battleEconomy.credit(1, 50, CRED_NONE);
    EXPECT_EQ(researchTreeHooks.availableCredits(1), 50);
    // Traced with the numbers: 50 credits less a debit of 20 leave 30 available. The shortfall of
    // 5 takes no money and does not count as research credit spent, which stays 20, but it does
    // enter the cost window, giving 20 + 5 = 25.
    researchTreeHooks.debitResearch(1, 20);
    researchTreeHooks.bookResearchShortfall(1, 5);
    EXPECT_EQ(battleEconomy.available(1), 30);
    EXPECT_EQ(int32_t(players->state(1)->creditStats[CRED_RESEARCH]), 20);
    EXPECT_EQ(battleEconomy.costWindow(1, kCurrentWindow), 25);
    economy = nullptr;
    finish();
}

TEST_F(StartupTest, TheRunningGameAnswersTheSavedGamesHooks) {
    multiHooks.saveGame = nullptr;
    multiHooks.playerLine = nullptr;
    savedBattleHooks = {};
    saveListHooks = {};
    menuHooks.battleResumesSaves = nullptr;
    // The six game menu hooks are cleared one by one, which leaves the other members of
    // gameMenuHooks as they were. The check below walks over the same six.
    gameMenuHooks.saveDialogInput = nullptr, gameMenuHooks.saveRowsInUse = nullptr, gameMenuHooks.drawSaveList = nullptr;
    gameMenuHooks.quickSave = nullptr, gameMenuHooks.quickLoad = nullptr, gameMenuHooks.saveListOpened = nullptr;
    ASSERT_EQ(initApplication(), 1);
    EXPECT_NE(multiHooks.saveGame, nullptr) << "command 113 writes a save";
    EXPECT_NE(savedBattleHooks.loadAtStart, nullptr) << "a battle set up from a save loads it";
    EXPECT_NE(savedBattleHooks.setUpFromSave, nullptr) << "the battle's load page starts a save of another map";
    EXPECT_NE(saveListHooks.packedMapExists, nullptr) << "the save lists skip saves of missing campaign maps";
    EXPECT_TRUE(savedBattleHooks.openDialog && savedBattleHooks.closeDialog) << "every battle has its save dialog";
    EXPECT_NE(savedBattleHooks.loadProblem, nullptr) << "a refused save's box names what the load refused";
    EXPECT_NE(multiHooks.playerLine, nullptr) << "a player who leaves is named in the message line";
    // The hooks have different function types, so they are cast to const void* to fit into one
    // list. The loop's message is shared, so a failure does not say which entry was null.
    for (const void* hook : {(const void*)gameMenuHooks.saveDialogInput, (const void*)gameMenuHooks.saveRowsInUse,
                             (const void*)gameMenuHooks.drawSaveList, (const void*)gameMenuHooks.quickSave,
                             (const void*)gameMenuHooks.quickLoad, (const void*)gameMenuHooks.saveListOpened})
        EXPECT_NE(hook, nullptr) << "the game menu reaches the save dialog";
    ASSERT_NE(menuHooks.battleResumesSaves, nullptr);
    // Called and not just checked for presence: the menu offers to resume saves depending on the
    // answer, and the running game has to say yes.
    EXPECT_TRUE(menuHooks.battleResumesSaves());
    finish();
}

TEST_F(StartupTest, TheRunningGameTellsTheMenuWhetherAnOnlineRequestIsPending) {
    // This hook is cleared on its own, and the answer is then read right after the start, when no
    // request has been posted. False is therefore the only right reply.
    menuHooks.onlineRequestPending = nullptr;
    ASSERT_EQ(initApplication(), 1);
    ASSERT_NE(menuHooks.onlineRequestPending, nullptr);
    EXPECT_FALSE(menuHooks.onlineRequestPending()) << "nothing asked yet";
    finish();
}

TEST_F(StartupTest, TheSessionScreensJoinAndCloseThroughTheRoom) {
    // The start-up replaces a default link that is itself filled in, so a check against null would
    // prove nothing. The test installs the unbuilt link, keeps a copy and expects each function
    // pointer it compares to differ from that copy afterwards.
    roomLink = unbuiltRoomLink();
    const tRoomLink standIn = roomLink;
    ASSERT_EQ(initApplication(), 1);
    EXPECT_NE(roomLink.startJoin, standIn.startJoin) << "a join starts the room's join thread";
    EXPECT_NE(roomLink.joinStatus, standIn.joinStatus);
    EXPECT_NE(roomLink.startClose, standIn.startClose) << "a close runs on the room's close thread";
    EXPECT_NE(roomLink.closePollCallback, standIn.closePollCallback);
    EXPECT_NE(roomLink.pumpCoopWait, standIn.pumpCoopWait);
    EXPECT_NE(roomLink.takeMapSummary, standIn.takeMapSummary);
    // Without a menu there is no room: nothing joins, nothing hangs.
    roomLink.startJoin(nullptr, nullptr);
    // Answers of the real room functions when no menu exists: the join reports -1, the close is
    // accepted with 1, and the first poll already reports 3. A caller that polls until the close
    // is finished therefore does not wait for a thread that was not started.
    EXPECT_EQ(roomLink.joinStatus(), -1);
    EXPECT_EQ(roomLink.startClose(), 1);
    EXPECT_EQ(roomLink.closePollCallback(), 3) << "closed at once";
    finish();
    // roomLink is a global, so the unbuilt link is put back for the tests that follow. This comes
    // after finish() so that the shutdown still works with the link the start-up installed.
    roomLink = unbuiltRoomLink();
}

TEST_F(StartupTest, TheRunningGameHostsTheCoopCampaignsRoom) {
    menuHooks.hostGameRoom = nullptr;
    ASSERT_EQ(initApplication(), 1);
    ASSERT_NE(menuHooks.hostGameRoom, nullptr);
    // Without a menu there is no room to host in.
    int32_t hostId = -1, localId = -1;
    // The return value 0 means that no room was opened. The two ids are outputs of a successful
    // call and are not checked here.
    EXPECT_EQ(menuHooks.hostGameRoom("Game", "", 1, &hostId, &localId), 0);
    finish();
}

TEST_F(StartupTest, TheRunningGameHasItsComputerPlayersHooks) {
    // The computer players are reached from several modules, so hooks of five separate structures
    // are cleared and checked. They are tested for presence only; no battle is set up for them to
    // work on.
    computerPlayerHooks = {};
    battleLoopHooks.computerPlayerStep = nullptr;
    reconHooks.computerPlayerEnabled = nullptr;
    playerTableHooks.disableComputerPlayer = nullptr;
    triggerResultHooks.computerDifficulty = nullptr;
    ASSERT_EQ(initApplication(), 1);
    EXPECT_NE(computerPlayerHooks.start, nullptr);
    EXPECT_NE(computerPlayerHooks.fillUnitLists, nullptr);
    EXPECT_NE(computerPlayerHooks.release, nullptr);
    EXPECT_NE(battleLoopHooks.computerPlayerStep, nullptr);
    EXPECT_NE(reconHooks.computerPlayerEnabled, nullptr);
    EXPECT_NE(playerTableHooks.disableComputerPlayer, nullptr);
    EXPECT_NE(triggerResultHooks.computerDifficulty, nullptr);
    finish();
}

TEST_F(StartupTest, TheRunningGameAnswersTheLabPanelHooks) {
    researchTreeHooks = {};
    sidePanelHooks = {};
    ASSERT_EQ(initApplication(), 1);
    EXPECT_NE(sidePanelHooks.commandPage, nullptr);
    EXPECT_NE(sidePanelHooks.labCommands, nullptr);
    EXPECT_NE(sidePanelHooks.labFixedCommands, nullptr);
    EXPECT_NE(sidePanelHooks.refreshLabRows, nullptr);
    EXPECT_NE(sidePanelHooks.refreshButtonTexts, nullptr);
    ASSERT_NE(researchTreeHooks.labListChanged, nullptr);
    ASSERT_NE(researchTreeHooks.markLabPanelDirty, nullptr);
    // A change of the local player's research rebuilds the lab list.
    ASSERT_EQ(players->allocate(2), 1);
    // The research tree is set up only after the player table has its two entries. Without this
    // reset there would be no battle research to build the list from, and the count below could
    // not be above zero.
    researchTree->resetForBattle(1, 2, nullptr);
    cLabPanel panel;
    // The hook looks the panel up through this global at the time of the call. Setting it after
    // the start shows that the start-up did not keep an older pointer.
    labPanel = &panel;
    researchTreeHooks.labListChanged(0);
    EXPECT_GT(panel.listCount(0), 0);
    researchTreeHooks.markLabPanelDirty();  // no battle screen: nothing to mark
    labPanel = nullptr;
    // The same hook once more, now without a panel: it must return without touching the local
    // object that labPanel pointed to a line earlier.
    researchTreeHooks.labListChanged(0);
    finish();
}

TEST_F(StartupTest, TheRunningGameAnswersTheMarketAndEspionagePanelHooks) {
    marketHooks.offerTextChanged = nullptr;
    marketHooks.tooltipHidden = nullptr;
    intelligenceHooks.stealListChanged = nullptr;
    intelligenceHooks.rememberedAt = nullptr;
    intelligenceHooks.revealAll = nullptr;
    screenInterfaceHooks.drawMoreTooltips = nullptr;
    mouseInputHooks.helpChoosing = nullptr;
    ASSERT_EQ(initApplication(), 1);
    ASSERT_NE(marketHooks.offerTextChanged, nullptr);
    // Hooks served by a function with a public name are compared with its address, which also
    // catches a hook connected to the wrong function. For the others only presence can be checked.
    EXPECT_EQ(marketHooks.tooltipHidden, &forgetMarketTooltip);
    ASSERT_NE(intelligenceHooks.stealListChanged, nullptr);
    ASSERT_NE(intelligenceHooks.rememberedAt, nullptr);
    ASSERT_NE(intelligenceHooks.revealAll, nullptr);
    EXPECT_EQ(screenInterfaceHooks.drawMoreTooltips, &drawPanelTooltips);
    EXPECT_EQ(mouseInputHooks.helpChoosing, &helpModeChoosing);
    // Without a battle nothing is remembered; the reveal follows the debug switch.
    uint16_t type = 7;
    int32_t owner = 3;
    // type is preset to 7 and must still be 7 afterwards: when the hook answers false, it leaves
    // this output alone. A caller may therefore not read the type without looking at the result
    // first.
    EXPECT_FALSE(intelligenceHooks.rememberedAt(4, 4, &type, &owner));
    EXPECT_EQ(type, 7);
    // The switch is flipped both ways after the start, which proves that the hook reads the
    // current value on each call and does not keep the one seen at start-up. The last assignment
    // also leaves the global switched off for later tests.
    localView.revealMap = true;
    EXPECT_TRUE(intelligenceHooks.revealAll());
    localView.revealMap = false;
    EXPECT_FALSE(intelligenceHooks.revealAll());
    // Neither call has a panel to update. The test passes if both simply return, as nothing
    // observable is expected from them.
    marketHooks.offerTextChanged(129, "Trooper $300");
    intelligenceHooks.stealListChanged();
    finish();
}

TEST_F(StartupTest, TheRunningGameAsksTheLocalViewWhetherAnObjectIsHidden) {
    soundManagerHooks().isHidden = nullptr;
    dirtyCellHooks.isHidden = nullptr;
    powerGridHooks.isHidden = nullptr;
    ASSERT_EQ(initApplication(), 1);
    ASSERT_NE(soundManagerHooks().isHidden, nullptr);
    ASSERT_NE(dirtyCellHooks.isHidden, nullptr);
    ASSERT_NE(powerGridHooks.isHidden, nullptr);
    EXPECT_NE(damageHooks.markObjectCells, nullptr);
    EXPECT_NE(effectHooks.markObjectCells, nullptr);
    EXPECT_NE(removalHooks.markObjectCells, nullptr);
    // The remembered buildings and the minimap run on the loop's jobs and the world's reports.
    EXPECT_NE(dirtyCellHooks.markHealthBarCells, nullptr);
    // From here the loop's jobs and the world's reports are compared by address. Creation adds a
    // remembered object, while removal has two separate ways out: forgetObject for any removal and
    // forgetBuildingIfSeen on the presence side. Swapping these would still pass a plain test
    // against null.
    EXPECT_EQ(battleLoopHooks.refreshGhosts, &refreshRememberedBuildings);
    EXPECT_EQ(battleLoopHooks.collectMinimapDots, &collectBattleMinimapDots);
    EXPECT_EQ(battleLoopHooks.composeMinimap, &composeBattleMinimap);
    EXPECT_EQ(battleLoopHooks.readMouseInput, &readMouseInput);
    EXPECT_EQ(creationHooks.ghostAdd, &rememberObject);
    EXPECT_EQ(removalHooks.ghostRemove, &forgetObject);
    EXPECT_EQ(presenceHooks.ghostRemoveIfSeen, &forgetBuildingIfSeen);
    // The power overlay is marked every frame, and its erased links composed again.
    EXPECT_EQ(dirtyCellHooks.markPowerOverlay, &markPowerOverlay);
    EXPECT_EQ(powerGridHooks.markLinkDirty, &markPowerLinkCells);
    EXPECT_EQ(dirtyCellHooks.markPlacementOverlay, &markPlacementOverlay);
    // The world's pings and blinks reach the minimap.
    EXPECT_NE(damageHooks.ping, nullptr);
    EXPECT_EQ(damageHooks.blinkObject, &blinkOnMinimap);
    EXPECT_NE(behaviourHooks.ping, nullptr);
    EXPECT_NE(powerGridHooks.ping, nullptr);
    EXPECT_NE(triggerShowHooks.ping, nullptr);
    // An id that names no object is never heard or drawn.
    EXPECT_EQ(soundManagerHooks().isHidden(4095), 1);
    EXPECT_EQ(dirtyCellHooks.isHidden(0), 1);
    EXPECT_EQ(powerGridHooks.isHidden(17), 1);
    finish();
}

TEST_F(StartupTest, TheRunningGameWiresTheOrderMarkersTheSidePanelAndTheInterfaceModes) {
    removalHooks.dropOrderEffects = nullptr;
    removalHooks.chooseForSelection = nullptr;
    selectionHooks.returnToNormalMode = nullptr;
    selectionHooks.chooseSidePanel = nullptr;
    screenInterfaceHooks.drawFeedbackTexts = nullptr;
    screenInterfaceHooks.drawModePanel = nullptr;
    ASSERT_EQ(initApplication(), 1);
    EXPECT_EQ(screenInterfaceHooks.drawModePanel, &drawModePanel);
    EXPECT_EQ(removalHooks.dropOrderEffects, &dropOrderEffectsOf);
    // The same function serves two hooks: the side panel is chosen anew when an object is removed
    // and when the player changes the selection. Whatever changes in it affects both paths.
    EXPECT_EQ(removalHooks.chooseForSelection, &chooseSidePanelForSelection);
    EXPECT_EQ(selectionHooks.returnToNormalMode, &returnToNormalMode);
    EXPECT_EQ(selectionHooks.chooseSidePanel, &chooseSidePanelForSelection);
    EXPECT_EQ(screenInterfaceHooks.drawFeedbackTexts, &drawOrderMarkers);
    // Outside a battle there are no markers or panel to reach: nothing happens.
    removalHooks.dropOrderEffects(7);
    // All of these are called without a battle, so each has to test for its own missing object
    // before it does anything. The mode numbers go straight to the drawing function, as the
    // interface would pass them.
    removalHooks.chooseForSelection();
    screenInterfaceHooks.drawFeedbackTexts();
    for (int32_t mode : {12, 13, 14}) screenInterfaceHooks.drawModePanel(mode);
    finish();
}

TEST_F(StartupTest, TheRunningGameAnswersTheStatusAndMessageBoxHooks) {
    triggerShowHooks = {};
    timerHooks.messageBoxCountdown = nullptr;
    intelligenceHooks.postBox = nullptr;
    intelligenceHooks.withdrawBoxes = nullptr;
    multiHooks.acceptAnswer = nullptr;
    multiHooks.closeCurrentBox = nullptr;
    multiHooks.setTriggerSwitch = nullptr;
    interfaceFrameHooks.layoutStatusBox = nullptr;
    interfaceFrameHooks.messageBoxes = nullptr;
    screenInterfaceHooks.drawStatusBox = nullptr;
    screenInterfaceHooks.drawMessageBoxes = nullptr;
    ASSERT_EQ(initApplication(), 1);
    // A reference, not a copy. It is taken after the start here, but reading through it would show
    // the hooks' current values at any time.
    const tTriggerShowHooks& t = triggerShowHooks;
    for (const void* hook :
         {(const void*)t.statusObjective, (const void*)t.statusTimer, (const void*)t.statusCounter,
          (const void*)t.statusClear, (const void*)t.postScriptBox, (const void*)t.setScriptTitle,
          (const void*)t.postUnmutedBox, (const void*)timerHooks.messageBoxCountdown,
          (const void*)intelligenceHooks.postBox, (const void*)intelligenceHooks.withdrawBoxes,
          (const void*)multiHooks.acceptAnswer, (const void*)multiHooks.closeCurrentBox,
          (const void*)multiHooks.setTriggerSwitch, (const void*)interfaceFrameHooks.layoutStatusBox,
          (const void*)interfaceFrameHooks.messageBoxes, (const void*)screenInterfaceHooks.drawStatusBox,
          (const void*)screenInterfaceHooks.drawMessageBoxes})
        EXPECT_NE(hook, nullptr);
    // Outside a battle there is no queue: no answer counts, and nothing else happens.
    EXPECT_EQ(multiHooks.acceptAnswer(0, 0), 0);
    t.statusObjective("Hold");
    t.postScriptBox(0, "Hello", 0, 0, 0);
    // The countdown is one of the regular timer jobs, so it must cope with a moment in which no
    // battle and no queue exist.
    timerHooks.messageBoxCountdown();
    multiHooks.setTriggerSwitch(3);
    screenInterfaceHooks.drawMessageBoxes();
    finish();
}

TEST_F(StartupTest, TheRunningGameAnswersTheSyncCheckHooks) {
    multiHooks.writeSyncDump = nullptr;
    battleLoopHooks.syncCheckReset = nullptr;
    battleLoopHooks.syncCheckTurn = nullptr;
    battleLoopHooks.computerPlayersChecksum = nullptr;
    syncCheckHooks.showFailure = nullptr;
    ASSERT_EQ(initApplication(), 1);
    // The failure display belongs to a different structure than the other four hooks, so the check
    // covers both the loop's side and the side that reports a mismatch.
    for (const void* hook : {(const void*)multiHooks.writeSyncDump, (const void*)battleLoopHooks.syncCheckReset,
                             (const void*)battleLoopHooks.syncCheckTurn, (const void*)syncCheckHooks.showFailure,
                             (const void*)battleLoopHooks.computerPlayersChecksum})
        EXPECT_NE(hook, nullptr);
    // Outside a battle the check runs on the save control alone.
    battleLoopHooks.syncCheckReset();
    // The turn check follows the reset, the same order a battle uses: the reset puts the check
    // into its starting state, and the turn works on that state.
    battleLoopHooks.syncCheckTurn();
    finish();
}

TEST_F(StartupTest, TheRunningGameAnswersTheRouteEditorHooks) {
    // The route editor spans several modules: the route table, the command layer, the screen, the
    // order markers and the interface modes. The test clears the hooks of all of them, because one
    // left unconnected would break the editor only at that spot.
    routeTableHooks = {};
    multiHooks.predictCommand = nullptr;
    multiHooks.commandDiscarded = nullptr;
    screenInterfaceHooks.drawModePanel = nullptr;
    screenInterfaceHooks.drawRoutesOnMap = nullptr;
    screenInterfaceHooks.editedRoute = nullptr;
    orderEffectsHooks.refreshRouteLines = nullptr;
    orderEffectsHooks.drawWaypointMarker = nullptr;
    commandLinks.everyFrame = nullptr;
    commandLinks.modeInput = nullptr;
    interfaceModeHooks = {};
    ASSERT_EQ(initApplication(), 1);
    for (const void* hook :
         {(const void*)routeTableHooks.panelChanged, (const void*)routeTableHooks.ownCommandLanded,
          (const void*)multiHooks.predictCommand, (const void*)multiHooks.commandDiscarded,
          (const void*)screenInterfaceHooks.drawModePanel, (const void*)screenInterfaceHooks.drawRoutesOnMap,
          (const void*)screenInterfaceHooks.editedRoute, (const void*)orderEffectsHooks.refreshRouteLines,
          (const void*)orderEffectsHooks.drawWaypointMarker, (const void*)commandLinks.everyFrame,
          (const void*)commandLinks.modeInput, (const void*)interfaceModeHooks.enterMode,
          (const void*)interfaceModeHooks.leaveMode})
        EXPECT_NE(hook, nullptr);
    // Every send road predicts what it sends: unit orders, and system
    // commands through the hooks above.
    cMulti commands;
    // The road is a structure of function pointers taken from a command object made after the
    // start. Prediction and discard come in pairs: an order that was predicted but then not sent
    // has to be taken back, so both halves must be present for unit orders and for system
    // commands.
    const tSendRoad road = commands.sendRoad();
    for (const void* hook : {(const void*)road.predictUnitOrder, (const void*)road.discardUnitOrder,
                             (const void*)road.predictSystemCommand, (const void*)road.discardSystemCommand})
        EXPECT_NE(hook, nullptr);
    // Outside a battle no route is edited and nothing happens.
    EXPECT_EQ(screenInterfaceHooks.editedRoute(), 255);
    routeTableHooks.ownCommandLanded();
    commandLinks.modeInput(14);
    finish();
}

TEST_F(StartupTest, TheRunningGameAnswersTheConnectionPanelAndDiplomacyHooks) {
    interfaceFrameHooks.connectionPanel = nullptr;
    screenInterfaceHooks.drawConnectionPanel = nullptr;
    multiHooks.lagEvent = nullptr;
    // The mode hooks are shared with the route editor, and both tests clear and check them. One
    // function has to serve the modes of either feature, so connecting it for one of them must not
    // drop the other.
    commandLinks.modeInput = nullptr;
    interfaceModeHooks = {};
    ASSERT_EQ(initApplication(), 1);
    for (const void* hook : {(const void*)interfaceFrameHooks.connectionPanel,
                             (const void*)screenInterfaceHooks.drawConnectionPanel, (const void*)multiHooks.lagEvent,
                             (const void*)commandLinks.modeInput, (const void*)interfaceModeHooks.enterMode})
        EXPECT_NE(hook, nullptr);
    // Outside a battle there is no panel: nothing happens.
    interfaceFrameHooks.connectionPanel();
    screenInterfaceHooks.drawConnectionPanel();
    // The event names player 2 although no player table has been set up by this test. The hook
    // must notice that there is no panel before it uses the number.
    multiHooks.lagEvent(PROTOEV_PLAYER_LAGGING, 2);
    commandLinks.modeInput(16);
    interfaceModeHooks.enterMode(16);
    // Entering mode 16 without a battle must not leave anything behind that the drawing of modes
    // 13 to 16 would then rely on.
    for (int32_t mode : {13, 14, 15, 16}) screenInterfaceHooks.drawModePanel(mode);
    finish();
}

// With the online host set to a server that answers, the client starts, a
// login goes through its worker, and the shutdown's logout reaches the server.
TEST_F(StartupTest, OnlineClientStartsAgainstTheConfiguredHostAndShutdownLogsOut) {
    cRavixTestServer server(std::vector<tTestAccount>{{"Player", "secret"}});
    ASSERT_TRUE(server.ok());
    // The server must be answering before the program starts, and its address must be in the
    // settings by then, because the start-up reads the host name from there. Both steps therefore
    // stand before initApplication.
    server.startThread();
    apptest::writeMachineValues({{"OnlineHost", server.addressText()}});
    ASSERT_EQ(initApplication(), 1);
    EXPECT_EQ(appState.onlineAvailable, 1);
    EXPECT_EQ(ravixClientLib->start().hostName, server.addressText());
    tRavixRequest login = makeRavixRequest(RAVIXREQ_LOGIN);
    // Six bytes are copied for each field, the exact length of "Player" and of "secret", without a
    // terminating zero. What follows them in the field is what makeRavixRequest put there.
    std::memcpy(login.bytes + kReqNameAt, "Player", 6);
    std::memcpy(login.bytes + kReqPasswordAt, "secret", 6);
    ASSERT_EQ(ravixClientLib->postRequest(login), 1);
    // postRequest only hands the request to the client's worker, so the result has to be waited
    // for. The loop polls every 10 ms for at most 300 rounds, about 3 seconds, and the ASSERT
    // after it decides whether the login came through.
    for (int i = 0; i < 300 && !ravixClientLib->isLoggedIn(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ravixClientLib->isLoggedIn(), 1);
    finish();
    // The logout travels over a connection to another thread, so it may arrive after finish() has
    // returned. The wait is at most 100 rounds of 10 ms, about one second. The server thread is
    // stopped only afterwards, or the logout could not be received.
    for (int i = 0; i < 100 && !server.loggedOut("Player"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(server.loggedOut("Player"));
    server.stopThread();
    // The password is in no line of the log.
    EXPECT_EQ(log().find("secret"), std::string::npos);
}

TEST_F(StartupTest, StartsRunsAndShutsDownWritingTheLog) {
    ASSERT_EQ(initApplication(), 1);
    EXPECT_EQ(appState.appMode, APP_MODE_INTRO);
    EXPECT_STREQ(pathApp, dir_.path().c_str());
    // The start-up changes the current directory of the whole process to the installation; the
    // fixture's keep_ member exists because of this.
    EXPECT_EQ(plat::currentDirectory(), dir_.path());
    EXPECT_TRUE(plat::directoryExists(dir_.file("Screenshots")));
    EXPECT_STREQ(onlineHostName, kDefaultOnlineHost);
    EXPECT_EQ(watchdogTimerId, 666u);
    EXPECT_EQ(systemCursorShown, 0);
    int iconWidth = 0, iconHeight = 0;
    plat::windowIconSize(iconWidth, iconHeight);
    EXPECT_EQ(iconWidth, 32) << "the window wears the game's icon";
    EXPECT_EQ(iconHeight, 32);
    // An ASSERT, because the rest of the test counts on a sound library: the release order
    // compared at the end contains soundLib, and without a device that entry would be missing.
    ASSERT_NE(soundLib, nullptr) << "the dummy audio driver counts as a sound card";
    ASSERT_NE(strings, nullptr);
    EXPECT_GE(strings->count(), 600);
    EXPECT_EQ(timerLib->rate(), 120);
    EXPECT_EQ(inputLib->repeatDelay(), 60);
    EXPECT_EQ(hotspotLib->caretBlink(), 30);
    EXPECT_EQ(hotspotLib->shortcutHold(), 16);
    EXPECT_EQ(graphicsLib->colourKey(), 0xF81F);
    EXPECT_EQ(graphicsLib->width(), 640);
    EXPECT_EQ(protocol->sizes().checksumDelay, 6);
    EXPECT_EQ(protocol->sizes().bytes[0], 65536);
    EXPECT_EQ(protocol->sizes().slots[3], 16);
    EXPECT_EQ(ravixClientLib->start().notifyMessage, int32_t(plat::MSG_USER));
    EXPECT_STREQ(ravixClientLib->start().hostName, kDefaultOnlineHost);
    EXPECT_EQ(ravixClientLib->start().one, 1);
    EXPECT_EQ(cryptographyLib->containerName(), "Veskarn");
    EXPECT_TRUE(cryptographyLib->hasExchangeKey());
    EXPECT_TRUE(socketLib->started());

    // The expected lines are built from what this run reported about itself, so the test passes on
    // machines with and without the online client or a lockable surface. The flags are compared
    // with the log separately below.
    const std::vector<std::string> startup =
        startupLines(appState.onlineAvailable != 0, primaryLockable != 0, soundLib != nullptr);
    // The banner exactly; then every start-up step in order (the libraries
    // may add lines of their own between them).
    const std::vector<std::string> afterStart = splitLines(log());
    // Matches the eight entries from the first row of equal signs to the blank line after the
    // memory size. The ASSERT that follows protects the iterator arithmetic against a log that is
    // too short.
    const size_t bannerLines = 8;
    ASSERT_GE(afterStart.size(), bannerLines);
    EXPECT_EQ(std::vector<std::string>(afterStart.begin(), afterStart.begin() + bannerLines),
              std::vector<std::string>(startup.begin(), startup.begin() + bannerLines));
    // firstMissingInOrder returns the first expected line that it cannot find after the previous
    // one, or an empty string when all were found. Extra lines in between are allowed, which the
    // exact banner comparison does not permit.
    EXPECT_EQ(firstMissingInOrder(afterStart, startup), "");
    EXPECT_EQ(afterStart.back(), "Initializing watchdog timer...") << "the last step";
    // The steps that may fail without ending the game log the failure and
    // leave their flag cleared, together.
    const std::string text = log();
    // Two booleans are compared, so both directions are covered: a cleared flag without its log
    // line fails, and so does the line with the flag still set.
    EXPECT_EQ(appState.onlineAvailable == 0,
              text.find("Ravix-Client library initialization failure\n") != std::string::npos);
    EXPECT_EQ(primaryLockable == 0,
              text.find("Cannot lock the primary surface, driver update recommended\n") != std::string::npos);

    runUntilEscape();
    EXPECT_STREQ(appState.playerName, "Player") << "the last player of the demo installation";
    finish();
    // The list is complete only after finish(), because the names are reported during the
    // shutdown. One start and one shutdown give exactly one round of names.
    EXPECT_EQ(released, kReleaseOrder);

    const std::vector<std::string> lines = splitLines(log());
    EXPECT_EQ(firstMissingInOrder(lines, startup), "");
    // Ties the two phases together in order: the start-up heading, later the closing heading, the
    // release of the watchdog, and then the statistics.
    EXPECT_EQ(firstMissingInOrder(lines, {"[Initializing Application]", "", "[Closing Application]",
                                          "Deallocating memory...", "Releasing watchdog timer...", "",
                                          "[Memory Statistics]"}),
              "");
    // The log ends with the heap's seven statistics lines.
    ASSERT_GE(lines.size(), 8u);
    // Eight lines are the heading and the seven figures below it. Taking them from the end also
    // proves that nothing is written to the log after the statistics.
    const std::vector<std::string> tail(lines.end() - 8, lines.end());
    const char* const prefixes[] = {"[Memory Statistics]",       "Maximum Allocated Memory: ",
                                    "Atual Allocated Memory:   ", "Maximum Number of Blocks: ",
                                    "Number of Blocks:         ", "Maximum Block Allocated:  ",
                                    "Minimum Block Allocated:  ", "Heaps Allocated:          "};
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The prefixes have to repeat the log's own spelling and padding, including "Atual",
    // letter for letter.
    for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(tail[i].rfind(prefixes[i], 0), 0u) << tail[i];
    // Both current figures, bytes and blocks, must be 0. A single block that a service fails to
    // give back during the shutdown raises them and fails here, even when its global pointer was
    // set to null.
    EXPECT_EQ(tail[2], "Atual Allocated Memory:   0") << "every service gave its memory back";
    EXPECT_EQ(tail[4], "Number of Blocks:         0");
    // Five figures for five arenas: the first has 25165824 bytes, which is 24 * 1024 * 1024, and
    // the other four are unused. A start-up that needs more memory shows up as a second figure
    // that is not 0.
    EXPECT_EQ(tail[7], "Heaps Allocated:          25165824 0 0 0 0")
        << "the start-up's objects fit the first arena";
}

namespace {
// Thrown in place of ending the process, it carries the exit code out of initApplication to the
// test's catch clause.
struct FatalExit {
    int code;
};
// The exit hook must not return to the code that reported the fatal error. Throwing fulfils this,
// and it is compatible with [[noreturn]], as that forbids only a normal return.
[[noreturn]] void throwFatalExit(int code) { throw FatalExit{code}; }
}  // namespace

// A data file cut short inside a section: the box says which file and which
// section, not only that the campaign lists cannot be read.
TEST_F(StartupTest, ADataFileCutShortNamesTheFileAndTheSectionInTheBox) {
    // A data file with just the strings and the campaigns. The strings stay readable, so the start
    // gets past them, and since the campaigns are the last section, a cut at the end of the file
    // damages nothing else.
    DataFileWriter data;
    addDemoStrings(data);
    addDemoCampaigns(data);  // the last section
    const std::string path = dir_.file("Veskarn.dat");
    ASSERT_TRUE(data.write(path));
    // Cut inside the campaign tracks: the directory still fits the file.
    const std::string bytes = testsupport::readFile(path);
    // Finds the section's entry in the file's directory by its name. The section's offset is
    // stored 32 bytes after the start of that name and is copied with memcpy, because the position
    // in the string need not be aligned for a uint32_t.
    const size_t entry = bytes.find("[CAMPAIGN]");
    ASSERT_NE(entry, std::string::npos);
    uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + entry + 32, 4);
    // Makes sure that the cut really shortens the file. With an offset of 5000, the first 6000
    // bytes are kept: the directory, the strings and the first 1000 bytes of the campaign section.
    ASSERT_LT(offset + 1000, bytes.size());
    testsupport::writeFile(path, bytes.substr(0, offset + 1000));
    plat::clearShownMessageBoxes();
    // The hook has to be in place before the start, since the fatal error is raised inside it and
    // would otherwise end the test process. It is removed again right after the catch, so that
    // later fatal errors do not throw.
    cErrorReporter::setExitHook(throwFatalExit);
    int code = 0;
    try {
        initApplication();
    } catch (const FatalExit& e) {
        code = e.code;
    }
    cErrorReporter::setExitHook(nullptr);
    // The record is copied before it is cleared; the checks further down work on the copy, while
    // the next test finds an empty record.
    const std::vector<plat::ShownMessageBox> shown = plat::shownMessageBoxes();
    plat::clearShownMessageBoxes();
    // The exception left initApplication half way, so the shutdown has to handle a state in which
    // some services were not created. finish() is not used here, so the messages that the window
    // leaves behind can be drained first.
    shutdownApplication();
    closeMainWindow();
    // The messages of the window the fatal end destroyed, the quit among them.
    for (int i = 0; i < 4 && pumpMessages() == 0; ++i) {
    }
    EXPECT_EQ(code, 1);
    // Exactly one box: the detailed text must not be followed by a second, general message for the
    // same failure.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Cannot read the campaign lists.\n\nthe section [CAMPAIGN] of the data file " + path +
                                 " is damaged");
}

TEST_F(StartupTest, TheRunningGamePlaysTheIntroWithSubtitlesAndTakesVolumesFromTheSettings) {
    soundManagerHooks().volumes = nullptr;
    soundManagerHooks().localSide = nullptr;
    videoHooks().subtitleDrawer = nullptr;
    videoHooks().subtitleCharWidth = nullptr;
    ASSERT_EQ(initApplication(), 1);
    ASSERT_NE(soundManagerHooks().volumes, nullptr);
    ASSERT_NE(soundManagerHooks().localSide, nullptr);
    ASSERT_NE(videoHooks().subtitleDrawer, nullptr);
    ASSERT_NE(videoHooks().subtitleCharWidth, nullptr);
    // Changed after the start and then read through the hook: a result of 40 proves that the sound
    // manager gets the player's current setting and not a copy taken during the start-up.
    configuration->settings().musicVolume = 40;
    tSoundVolumes volumes;
    ASSERT_TRUE(soundManagerHooks().volumes(volumes));
    EXPECT_EQ(volumes.music, 40);
    EXPECT_EQ(volumes.voice, configuration->settings().voiceVolume);
    EXPECT_GT(soundManager->musicStream(), 0) << "the music and voice streams exist";
    EXPECT_GT(soundManager->voiceStream(), 0);
    // The Escape queued by this helper is what cuts the intro short. The log line below proves
    // that the intro had begun to play before that.
    runUntilEscape();
    EXPECT_NE(log().find("Playing PAF file...\n"), std::string::npos) << "the intro was played, then skipped";
    finish();
}

TEST_F(StartupTest, RunsAgainInTheSameProcessWithAFreshLogAndKeepsThePreviousOne) {
    // Plays the part of a log left by an earlier run, so that the first start has something to set
    // aside.
    testsupport::writeFile(dir_.file("Veskarn.log"), "the log of a crash\n");
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(initApplication(), 1) << "run " << run;
        runUntilEscape();
        finish();
        // Traced over the two runs: after the first, Veskarn.log.1 holds the crash text; the
        // second start replaces that with the first run's log. Only one older log is kept under
        // this name, so the crash text can be checked in the first round alone.
        if (run == 0) {
            EXPECT_EQ(testsupport::readFile(dir_.file("Veskarn.log.1")), "the log of a crash\n");
        }
    }
    const std::string text = log();
    EXPECT_EQ(text.rfind("================\nVESKARN LOG FILE\n", 0), 0u);
    // Equal first and last positions mean that the heading occurs at most once. Had the second
    // start appended to the old log, the two searches would find different places.
    EXPECT_EQ(text.find("[Initializing Application]"), text.rfind("[Initializing Application]"))
        << "the second start truncated the first run's log";
    const std::string previous = testsupport::readFile(dir_.file("Veskarn.log.1"));
    EXPECT_NE(previous.find("[Initializing Application]"), std::string::npos) << "the first run's log was kept";
}

TEST_F(StartupTest, TheRunningGameHearsTheBattleAndItsUnitsSpeak) {
    creationHooks.playSoundAt = nullptr;
    actionHooks.flushSounds = nullptr;
    intelligenceHooks.playSound = nullptr;
    soundManagerHooks().view = nullptr;
    selectionHooks.playSelectionSound = nullptr;
    interfaceFrameHooks.orderAcknowledgement = nullptr;
    ASSERT_EQ(initApplication(), 1);
    for (const void* hook : {(const void*)creationHooks.playSoundAt, (const void*)actionHooks.flushSounds,
                             (const void*)intelligenceHooks.playSound, (const void*)soundManagerHooks().view})
        EXPECT_NE(hook, nullptr);
    EXPECT_EQ(selectionHooks.playSelectionSound, &playSelectionSound);
    EXPECT_EQ(interfaceFrameHooks.orderAcknowledgement, &acknowledgeOrderByVoice);
    // Outside a battle there is no view to place sounds in, and nothing to hear.
    tSoundView view;
    // False tells the sound manager that there is no place on the map to hear from. The structure
    // is left uninitialised by the test, so nothing may be read from it after this answer.
    EXPECT_FALSE(soundManagerHooks().view(view));
    creationHooks.playSoundAt(5, 10, 10, 0);
    actionHooks.flushSounds();
    // The sound asked for at cell 10, 10 must not wait in the queue, or it would be played later,
    // when a battle or a menu is on the screen.
    EXPECT_EQ(soundManager->queueCount(), 0);
    finish();
}

TEST_F(StartupTest, WithoutASoundCardTheGameRunsSilent) {
    // Names a driver that SDL does not have, so opening the audio device fails. It must be set
    // before the start, and the previous value returns when the object goes out of scope.
    apptest::ScopedEnv noAudio("SDL_AUDIODRIVER", "nonexistent");
    ASSERT_EQ(initApplication(), 1);
    EXPECT_EQ(soundLib, nullptr);
    // The sound manager exists even without a sound library and turns silent. Code that plays
    // sounds can therefore go on calling it, while code that uses soundLib directly has to test
    // for null.
    ASSERT_NE(soundManager, nullptr);
    EXPECT_TRUE(soundManager->silent());
    EXPECT_EQ(errorReporter->hooks().shutdownSound, nullptr) << "the reporter no longer refers to it";
    EXPECT_EQ(firstMissingInOrder(splitLines(log()), startupLines(appState.onlineAvailable != 0,
                                                                  primaryLockable != 0, false)),
              "");
    runUntilEscape();
    finish();
    std::vector<std::string> expected = kReleaseOrder;
    // Takes out just the one name and keeps the order of the others, so the remaining 23 releases
    // are still compared strictly.
    std::erase(expected, "soundLib");
    EXPECT_EQ(released, expected);
}

TEST_F(StartupTest, ALastPlayerNameThatIsNoPlainNameMeansNoPlayer) {
    // A player name is used as a folder name below Players, as in Players/Player/VESKARN.CFG. The
    // value written here would lead out of that folder, so it must not become the current player.
    apptest::writeUserValues({{"LastID", "../../etc"}});
    ASSERT_EQ(initApplication(), 1);
    runUntilEscape();
    // The stored value is kept as it was read; only playerName stays empty. The two fields must
    // not be taken for the same thing after the run loop has started.
    EXPECT_STREQ(appState.lastId, "../../etc");
    EXPECT_STREQ(appState.playerName, "");
    finish();
}

TEST_F(StartupTest, TheRunningGameKeepsTheLocalSelectionWhereTheWorldChangesIt) {
    removalHooks.toggleSelection = nullptr;
    removalHooks.removePartnerSelection = nullptr;
    removalHooks.addPartnerSelection = nullptr;
    damageHooks.selectionKind = nullptr;
    damageHooks.toggleSelection = nullptr;
    damageHooks.partnerSelectionCount = nullptr;
    damageHooks.removePartnerSelection = nullptr;
    behaviourHooks = {};
    triggerShowHooks.selectUnits = nullptr;
    triggerShowHooks.reselect = nullptr;
    selectionHooks.groupMembers = nullptr;
    ASSERT_EQ(initApplication(), 1);
    for (const void* hook : {(const void*)selectionHooks.groupMembers, (const void*)removalHooks.toggleSelection, (const void*)removalHooks.removePartnerSelection,
                             (const void*)removalHooks.addPartnerSelection, (const void*)damageHooks.selectionKind,
                             (const void*)damageHooks.toggleSelection, (const void*)damageHooks.partnerSelectionCount,
                             (const void*)damageHooks.removePartnerSelection, (const void*)behaviourHooks.toggleSelection,
                             (const void*)behaviourHooks.removePartnerSelection,
                             (const void*)behaviourHooks.addPartnerSelection, (const void*)triggerShowHooks.selectUnits,
                             (const void*)triggerShowHooks.reselect})
        EXPECT_NE(hook, nullptr);
    damageHooks.toggleSelection(7);  // no battle: nothing to change
    EXPECT_EQ(damageHooks.selectionKind(), 0);
    // In a battle an own unit enters the selection and leaves it again.
    auto view = std::make_unique<tInterf>();
    // A zeroed view means an empty selection and no pending orders, the state the selection calls
    // below start from. The hooks reach it through interf, which has to be set before they are
    // called.
    std::memset(view.get(), 0, sizeof(tInterf));
    interf = view.get();
    uint8_t saved[kObjectRecordBytes];
    // objectPool is a global, so the record of object 7 is saved as bytes here, reset for the test
    // and read back at the end. Without this the test's changes to the object would carry over
    // into later ones.
    writeObjectRecord(objectPool[7], saved);
    resetObjectRecord(objectPool[7]);
    // Makes the object one of the local player's, the case in which it counts as an own unit. The
    // first toggle takes the selection kind from 0 to 1 and sets the object's flag; the second
    // takes both back.
    objectPool[7].player = 0;
    damageHooks.toggleSelection(7);
    EXPECT_EQ(damageHooks.selectionKind(), 1);
    EXPECT_NE(objectPool[7].flags & OBJF_SELECTED, 0u);
    // The second toggle goes through the removal hooks, the first went through the damage hooks.
    // Both must act on the same selection, or the unit would stay selected.
    removalHooks.toggleSelection(7);
    EXPECT_EQ(damageHooks.selectionKind(), 0);
    EXPECT_EQ(objectPool[7].flags & OBJF_SELECTED, 0u);
    readObjectRecord(saved, objectPool[7]);
    interf = nullptr;
    // A group key's members come from the unit groups, in their order.
    cUnitGroups groups;
    unitGroups = &groups;
    const uint16_t ids[] = {9, 4};
    // The ids are stored in the order 9, 4 under key 6. The expectations below ask for the same
    // order, so a list sorted by id would fail.
    ASSERT_TRUE(groups.assign(ids, 2, SELKIND_SAME_TYPE, 6));
    uint16_t members[kMaxSelection] = {};
    EXPECT_EQ(selectionHooks.groupMembers(6, members, kMaxSelection), 2);
    EXPECT_EQ(members[0], 9);
    EXPECT_EQ(members[1], 4);
    // The last argument is the room in the caller's array. With two members and room for one, the
    // hook writes one and returns 1, not the full size of the group.
    EXPECT_EQ(selectionHooks.groupMembers(6, members, 1), 1) << "no more than the room given";
    // Key 10 was not assigned and gives 0, and so does key 6 once unitGroups is null. A caller
    // cannot tell an empty group from a missing battle by this result.
    EXPECT_EQ(selectionHooks.groupMembers(10, members, kMaxSelection), 0);
    unitGroups = nullptr;
    EXPECT_EQ(selectionHooks.groupMembers(6, members, kMaxSelection), 0);
    runUntilEscape();
    finish();
}

TEST_F(StartupTest, TheRunningGameReachesTheGuardMapThroughItsHooks) {
    playerTableHooks.setVisionShared = nullptr;
    researchTreeHooks.reregisterGuards = nullptr;
    listaHooks.effectSight = nullptr;
    moveGridHooks = {};
    powerGridHooks = {};
    ASSERT_EQ(initApplication(), 1);
    ASSERT_NE(playerTableHooks.setVisionShared, nullptr);
    EXPECT_EQ(listaHooks.effectSight, &effectSightOf) << "sharing vision reads the effects' sight";
    ASSERT_NE(researchTreeHooks.reregisterGuards, nullptr);
    // The movement grid reaches the guard lists, sight and the cell searches.
    for (const void* hook : {(const void*)moveGridHooks.onCellLeave, (const void*)moveGridHooks.onCellEnter,
                             (const void*)moveGridHooks.onCellCross,
                             (const void*)moveGridHooks.visionShareCount, (const void*)moveGridHooks.addSight,
                             (const void*)moveGridHooks.removeSight, (const void*)moveGridHooks.discShape,
                             (const void*)moveGridHooks.searchTargetAround, (const void*)moveGridHooks.inRangeRing,
                             (const void*)moveGridHooks.findFreeGroundCell,
                             (const void*)moveGridHooks.isResearchCompleted,
                             (const void*)powerGridHooks.sightDisc, (const void*)powerGridHooks.inCircle})
        EXPECT_NE(hook, nullptr);
    playerTableHooks.setVisionShared(3, 0);  // no battle: nothing to reach
    auto battle = std::make_unique<cLista>();
    // The hook worked as a no-op before this line and changes visionShare[3] after it, so it looks
    // at the global on each call. The pointer goes back to null before the run loop starts,
    // because battle belongs to the test.
    lista = battle.get();
    playerTableHooks.setVisionShared(3, 1);
    EXPECT_EQ(lista->visionShare[3], 1);
    researchTreeHooks.reregisterGuards(0, 4, 10);
    lista = nullptr;
    runUntilEscape();
    finish();
}

// The program as main runs it, in a process of its own: a normal quit
// (Escape in the menu) ends it with code 0.
TEST_F(StartupTest, TheProgramExitsWithZeroAfterANormalQuit) {
    // The statement runs in a child process, as veskarnMain is followed by an exit. The child
    // reads its log before deleting the folder and exits with 2 when the statistics are missing.
    // Code 0 in the parent therefore means both a normal quit and a complete log.
    EXPECT_EXIT(
        {
            plat::initVideo();  // so that the keys can be queued before the window exists
            plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_ESCAPE));  // skips the intro
            menuPassHook = escapeFromTheMenu;
            const int code = veskarnMain();
            // The child's own installation: the log must be complete.
            const bool logged = log().find("[Memory Statistics]") != std::string::npos;
            std::filesystem::remove_all(dir_.path());  // exit skips the folder's destructor
            std::exit(logged ? code : 2);
        },
        testing::ExitedWithCode(0), "");
}

// Before the error reporter exists the box is shown all the same; headless
// runs keep a record of it.
TEST_F(StartupTest, AFailureBeforeTheReporterShowsTheBox) {
    // Overrides the fixture's setting for the length of this test. The path lies in the test's own
    // folder, where no file of that name was created, so the start fails at its first look at the
    // settings.
    apptest::ScopedEnv missing("VESKARN_REGISTRY", dir_.file("missing.ini"));
    plat::clearShownMessageBoxes();
    // The failure also writes to standard error in a headless run; capturing it keeps the text out
    // of the test output. The content is not checked, only the recorded box is.
    testing::internal::CaptureStderr();
    EXPECT_EQ(initApplication(), INIT_FAILED);
    testing::internal::GetCapturedStderr();
    const std::vector<plat::ShownMessageBox> shown = plat::shownMessageBoxes();
    plat::clearShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].text, "System registry corrupted\n\nthe settings file " + dir_.file("missing.ini") +
                                 " does not exist; start the game with scripts/play, or set VESKARN_REGISTRY to its "
                                 "settings file")
        << "the box names the file and how to start the game";
    EXPECT_FALSE(plat::windowExists());
    // Taking the lock succeeds only if the failed start released it. The test now owns it and
    // hands it back on the next line, so that later starts are not taken for a second copy.
    EXPECT_TRUE(plat::acquireSingleInstance(plat::singleInstanceLockPath())) << "the lock was given back";
    plat::releaseSingleInstance();
}

TEST_F(StartupTest, ARelativeInstallationFolderIsMadeAbsolute) {
    const std::string parent = plat::parentPath(dir_.path());
    ASSERT_TRUE(plat::setCurrentDirectory(parent));
    // Leaves only the folder's own name: for "/tmp/abc" the parent is "/tmp", four characters
    // long, and substr(5) gives "abc". That resolves only from the parent folder, hence the change
    // of directory before the start.
    apptest::writeMachineValues({{"pathApp", dir_.path().substr(parent.size() + 1)}});
    ASSERT_EQ(initApplication(), INIT_READY);
    // The start-up changes the current directory later on, and a relative path would then point to
    // the wrong place. It therefore has to be made absolute before that change.
    EXPECT_STREQ(pathApp, dir_.path().c_str());
    EXPECT_EQ(plat::currentDirectory(), dir_.path());
    EXPECT_NE(log().find("Initializing watchdog timer..."), std::string::npos);
    runUntilEscape();
    finish();
}

TEST_F(StartupTest, ASecondCopyLeavesQuietly) {
    // The test takes the role of the first copy by holding the lock itself, so the start below
    // finds it occupied.
    ASSERT_TRUE(plat::acquireSingleInstance(plat::singleInstanceLockPath()));
    testing::internal::CaptureStderr();
    // A code of its own, different from INIT_FAILED: a second copy is not an error, and so it must
    // print nothing. No shutdown follows, because nothing was created before the lock was tried.
    EXPECT_EQ(initApplication(), INIT_SECOND_COPY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    plat::releaseSingleInstance();
    EXPECT_FALSE(plat::fileExists(dir_.file("Veskarn.log"))) << "nothing was started";
    EXPECT_FALSE(plat::windowExists());
}

TEST_F(StartupTest, TheConfigurationStepReadsTheCampaignsAndTheRunLoopThePlayersSettings) {
    mapReaderHooks.openPackedMap = nullptr;
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->campaigns().mapCount, 4);
    EXPECT_STREQ(configuration->campaigns().tracks[0].entries[1].name, "CAMP01.MAP");
    ASSERT_NE(mapReaderHooks.openPackedMap, nullptr) << "the map reader reaches the packed maps";
    int64_t bytes = 0;
    // The name is given in lower case, while the campaign list writes such names in capitals, so
    // the lookup must not depend on case. The hook returns an open stream that belongs to the
    // caller, who has to close it.
    std::FILE* map = mapReaderHooks.openPackedMap("camp03.map", &bytes);
    ASSERT_NE(map, nullptr);
    std::fclose(map);
    runUntilEscape();
    // The demo's player had no settings file yet: the defaults were written.
    EXPECT_EQ(testsupport::readBytes(dir_.file("Players/Player/VESKARN.CFG")).size(), 2344u);
    finish();
}

// What a player changed in one run is what the next start finds, even after
// the installation was regenerated: the brightness in the settings store, the
// progress and options in the player's settings file.
TEST_F(StartupTest, ThePlayersBrightnessProgressAndOptionsSurviveARestart) {
    ASSERT_EQ(initApplication(), INIT_READY);
    runUntilEscape();
    // The value is changed in memory first and then written by its key. The brightness goes to the
    // settings store, apart from the options that follow, which are kept in the player's file.
    appState.brightness = 7;
    writeUserSetting(USER_SETTING_BRIGHTNESS);
    // This assignment alone writes nothing. It must come before the unlock call, whose save
    // carries the new game speed into the file together with the progress.
    configuration->settings().gameSpeed = 1;
    configuration->unlockAllCampaignMaps();  // saves the file
    finish();
    std::string error;  // a newer data kit regenerates the installation
    // The generator runs over the folder that the first run has used. The checks after the second
    // start prove that it leaves the player's settings file and the settings store alone.
    ASSERT_TRUE(writeDemoInstallation(dir_.path(), error)) << error;

    ASSERT_EQ(initApplication(), INIT_READY);
    // The player's settings are read by the run loop and not by initApplication, so the values can
    // be checked only after this call.
    runUntilEscape();
    EXPECT_EQ(appState.brightness, 7);
    EXPECT_EQ(configuration->settings().gameSpeed, 1);
    const tCampaignProgress first = configuration->settings().progress[0][0];
    EXPECT_EQ(first.flag, CAMPAIGN_DONE);
    finish();
}

TEST_F(StartupTest, TheRunningGameAnswersCombatReachAndTheOrderStepFromTheOrderDispatch) {
    listaHooks.canAttackLayer = nullptr;
    moveGridHooks.weaponRange = nullptr;
    moveGridHooks.stepOrder = nullptr;
    moveGridHooks.orderWaits = nullptr;
    ASSERT_EQ(initApplication(), 1);
    ASSERT_NE(listaHooks.canAttackLayer, nullptr);
    ASSERT_NE(moveGridHooks.weaponRange, nullptr);
    ASSERT_NE(moveGridHooks.stepOrder, nullptr);
    ASSERT_NE(moveGridHooks.orderWaits, nullptr);
    // Outside a battle nobody is there to fire or to wait.
    EXPECT_EQ(listaHooks.canAttackLayer(5, 0), 0);
    // A range of 0 and a refusal to attack are the neutral answers for an object that is not
    // there; the order step also must not report that it is waiting.
    EXPECT_EQ(moveGridHooks.weaponRange(5), 0);
    EXPECT_FALSE(moveGridHooks.orderWaits(5));
    finish();
}

TEST_F(StartupTest, TheRunningGameLetsTheLookAskWhomTheLocalPlayerTreatsAsAFriend) {
    visualStateHooks.friendlyToLocal = nullptr;
    ASSERT_EQ(initApplication(), 1);
    ASSERT_NE(visualStateHooks.friendlyToLocal, nullptr);
    ASSERT_EQ(players->allocate(3), 1);
    // Makes player 1 the local one. The stances set below are then read from that player's point
    // of view.
    ASSERT_EQ(players->setLocal(1, 0), 1);
    // The second argument is the player being judged and the third the one who judges. Player 1
    // sees 2 as an ally and 0 as an enemy, while player 0 sees 1 as an ally. Only the local
    // player's own view counts, so 0 is not friendly although it offers an alliance.
    ASSERT_EQ(players->setStance(STATUS_ALLY, 2, 1), 1);
    ASSERT_EQ(players->setStance(STATUS_ENEMY, 0, 1), 1);
    ASSERT_EQ(players->setStance(STATUS_ALLY, 1, 0), 1);
    EXPECT_TRUE(visualStateHooks.friendlyToLocal(1)) << "its own units";
    EXPECT_TRUE(visualStateHooks.friendlyToLocal(2)) << "an ally of the local player";
    EXPECT_FALSE(visualStateHooks.friendlyToLocal(0)) << "an enemy that calls the local player its ally";
    EXPECT_FALSE(visualStateHooks.friendlyToLocal(kNeutralPlayer));
    finish();
}

// The game menu, the frame buttons and the economy panel run in the frame and
// draw in the panel pass; the menu reaches the player's settings.
TEST_F(StartupTest, TheRunningGameRunsTheGameMenuFrameButtonsAndEconomyPanel) {
    // Whole structures are reset where the start-up is expected to fill them again. The screen and
    // mouse hooks are cleared singly, so their other members keep the values of an earlier start.
    interfaceFrameHooks = {};
    screenInterfaceHooks.drawGameMenu = nullptr;
    screenInterfaceHooks.drawHotspotCaption = nullptr;
    screenInterfaceHooks.drawEconomyPanel = nullptr;
    gameMenuHooks = {};
    economyPanelHooks = {};
    mouseInputHooks.showRoutes = nullptr;
    ASSERT_EQ(initApplication(), 1);
    for (const void* hook :
         {(const void*)interfaceFrameHooks.gameMenu, (const void*)interfaceFrameHooks.economyPanel,
          (const void*)interfaceFrameHooks.frameButtons, (const void*)interfaceFrameHooks.refreshMoneyDisplay,
          (const void*)gameMenuHooks.applySetting,
          (const void*)gameMenuHooks.applyBrightness, (const void*)gameMenuHooks.switchDisplayMode,
          (const void*)economyPanelHooks.markRectDirty,
          (const void*)economyPanelHooks.markHotspotDirty, (const void*)economyPanelHooks.markRowDirty,
          (const void*)economyPanelHooks.showHotspots, (const void*)economyPanelHooks.panelMoved,
          (const void*)economyPanelHooks.playSound, (const void*)economyPanelHooks.moneyChanged})
        EXPECT_NE(hook, nullptr);
    EXPECT_EQ(screenInterfaceHooks.drawGameMenu, &drawGameMenu);
    EXPECT_EQ(screenInterfaceHooks.drawHotspotCaption, &drawHotspotCaption);
    EXPECT_EQ(screenInterfaceHooks.drawEconomyPanel, &drawEconomyPanel);
    ASSERT_NE(gameMenuHooks.settings, nullptr);
    // The addresses are compared, so the menu must work on the configuration's own settings
    // object. A copy with equal values would pass a comparison by value but lose the player's
    // changes.
    EXPECT_EQ(gameMenuHooks.settings(), &configuration->settings());
    // Route lines and route ends follow the player's setting.
    ASSERT_NE(mouseInputHooks.showRoutes, nullptr);
    // Both values are tried, so a hook that gives a fixed answer fails. The setting is changed on
    // the live object, as the game menu does it.
    configuration->settings().showRoutes = 0;
    EXPECT_FALSE(mouseInputHooks.showRoutes());
    configuration->settings().showRoutes = 1;
    EXPECT_TRUE(mouseInputHooks.showRoutes());
    finish();
}

// The frame's command step runs, and the market and espionage pages write
// the local player's pending order.
TEST_F(StartupTest, TheRunningGameGivesOrdersFromTheCommandStep) {
    interfaceFrameHooks = {};
    marketHooks.setPendingOrder = nullptr;
    marketHooks.playSound = nullptr;
    intelligenceHooks.sendOrder = nullptr;
    ASSERT_EQ(initApplication(), 1);
    EXPECT_EQ(interfaceFrameHooks.commandInput, &processCommandInput);
    ASSERT_NE(marketHooks.setPendingOrder, nullptr);
    ASSERT_NE(marketHooks.playSound, nullptr);
    ASSERT_NE(intelligenceHooks.sendOrder, nullptr);
    auto view = std::make_unique<tInterf>();
    std::memset(view.get(), 0, sizeof(tInterf));
    interf = view.get();
    // The order is stored in the view and not carried out at once. The 0x80 bit is part of the
    // order byte and has to arrive unchanged, so the check compares with the same combination.
    marketHooks.setPendingOrder(tOrder{ORDEM_BUY_UNIT | 0x80, 4, 1, 9, 0xFF});
    EXPECT_EQ(view->pendingOrder.order, ORDEM_BUY_UNIT | 0x80);
    EXPECT_EQ(view->pendingOrder.obj, 9);
    intelligenceHooks.sendOrder(5, ORDEM_SPY_SIGHT, 20, 21, 3);
    EXPECT_EQ(view->pendingOrder.order, ORDEM_SPY_SIGHT);
    // Packs two checks into one number: x = 20 and y = 21 give 20 * 100 + 21 = 2021, while swapped
    // coordinates would give 2120.
    EXPECT_EQ(view->pendingOrder.x * 100 + view->pendingOrder.y, 2021);
    EXPECT_EQ(view->pendingMarkerKind, 3);
    interf = nullptr;
    finish();
}

TEST_F(StartupTest, TheRunningGameShowsMessageLinesAndKeepsTheUnitGroupsClean) {
    // The structures reset as a whole lose the hooks of other features too. That does no harm,
    // because initApplication connects all of them again before anything is called.
    multiHooks = {};
    screenInterfaceHooks.drawMessageLines = nullptr;
    removalHooks = {};
    damageHooks = {};
    effectHooks = {};
    behaviourHooks.showText = nullptr;
    timerHooks.showMessage = nullptr;
    powerGridHooks.lowPowerMessage = nullptr;
    critterHooks.tellLocal = nullptr;
    upkeepHooks = {};
    intelligenceHooks.showMessage = nullptr;
    intelligenceHooks.victimReport = nullptr;
    intelligenceHooks.text = nullptr;
    triggerShowHooks.message = nullptr;
    triggerResultHooks.clockSeconds = nullptr;
    battleLoopHooks.runInterfaceFrame = nullptr;
    interfaceFrameHooks = {};
    ASSERT_EQ(initApplication(), 1);
    EXPECT_EQ(battleLoopHooks.runInterfaceFrame, &runInterfaceFrame);
    EXPECT_NE(interfaceFrameHooks.scrollSpeed, nullptr);
    for (const void* hook :
         {(const void*)multiHooks.messageLine, (const void*)screenInterfaceHooks.drawMessageLines,
          (const void*)triggerResultHooks.announce, (const void*)triggerResultHooks.clockSeconds,
          (const void*)removalHooks.showMessage, (const void*)damageHooks.showMessage,
          (const void*)behaviourHooks.showText, (const void*)timerHooks.showMessage,
          (const void*)powerGridHooks.lowPowerMessage, (const void*)critterHooks.tellLocal,
          (const void*)upkeepHooks.gameString, (const void*)upkeepHooks.showNotice, (const void*)upkeepHooks.tellOwner,
          (const void*)intelligenceHooks.showMessage, (const void*)intelligenceHooks.victimReport,
          (const void*)intelligenceHooks.text, (const void*)triggerShowHooks.message,
          (const void*)removalHooks.removeFromUnitGroups,
          (const void*)damageHooks.unitGroupsRemove, (const void*)effectHooks.leaveUnitGroups})
        EXPECT_NE(hook, nullptr);
    // They reach the battle's lines, history and groups.
    cMessageLines lines;
    // An empty function takes the place of the sound, so adding a line does not reach for the
    // sound manager.
    lines.setSoundPlayer([](uint16_t) {});
    cMessageHistory history;
    ASSERT_EQ(history.create(nullptr), 1);
    cUnitGroups groups;
    messageLines = &lines;
    messageHistory = &history;
    unitGroups = &groups;
    // The three texts fill slots 0, 1 and 2 in the order of the calls. The command layer's line is
    // looked up in the string table by its number and is not kept in the history, so the history
    // counts 1 after the announcement and 2 after the trigger's message.
    multiHooks.messageLine(441, 232);
    EXPECT_STREQ(lines.slotText(0), (*strings)[441]);
    triggerResultHooks.announce("Red is defeated");
    EXPECT_STREQ(lines.slotText(1), "Red is defeated");
    EXPECT_EQ(history.lines(), 1) << "an announcement is kept in the history";
    triggerShowHooks.message("Hold the bridge");
    EXPECT_STREQ(lines.slotText(2), "Hold the bridge");
    EXPECT_EQ(history.lines(), 2);
    const uint16_t ids[] = {5, 6};
    ASSERT_TRUE(groups.assign(ids, 2, SELKIND_SAME_TYPE, 3));
    // Two hooks from different modules each remove one member. The group goes from two ids to none
    // only if both act on the same unitGroups object.
    removalHooks.removeFromUnitGroups(5);
    damageHooks.unitGroupsRemove(6);
    EXPECT_EQ(groups.group(3).count, 0);
    messageLines = nullptr;
    messageHistory = nullptr;
    unitGroups = nullptr;
    // The pool outlives this test, so the two objects that were put into a group are reset, and no
    // group mark stays behind on them.
    resetObjectRecord(objectPool[5]);
    resetObjectRecord(objectPool[6]);
    finish();
}

TEST_F(StartupTest, TheRunningGameTellsTheLocalPlayerOfAttacksWorkFlagsMissilesAndSpies) {
    damageHooks.attackAlert = nullptr;
    behaviourHooks.attackAlert = nullptr;
    timerHooks.lowPowerAlert = nullptr;
    timerHooks.clearMinimapBlink = nullptr;
    upkeepHooks = {};
    buildingWorkHooks = {};
    routeHooks = {};
    creationHooks.announceMissile = nullptr;
    triggerShowHooks.centreView = nullptr;
    triggerShowHooks.blinkObject = nullptr;
    marketHooks.unitReady = nullptr;
    intelligenceHooks.setLastEvent = nullptr;
    intelligenceHooks.minimapPing = nullptr;
    intelligenceHooks.refreshRemembered = nullptr;
    ASSERT_EQ(initApplication(), 1);
    for (const void* hook :
         {(const void*)damageHooks.attackAlert, (const void*)behaviourHooks.attackAlert,
          (const void*)timerHooks.lowPowerAlert, (const void*)timerHooks.clearMinimapBlink,
          (const void*)upkeepHooks.unitProduced, (const void*)upkeepHooks.buildingCompleted,
          (const void*)upkeepHooks.critterAppears, (const void*)buildingWorkHooks.labStopped,
          (const void*)buildingWorkHooks.researchCompleted, (const void*)routeHooks.flagTaken,
          (const void*)creationHooks.announceMissile, (const void*)triggerShowHooks.centreView,
          (const void*)triggerShowHooks.blinkObject, (const void*)intelligenceHooks.setLastEvent,
          (const void*)intelligenceHooks.minimapPing, (const void*)intelligenceHooks.refreshRemembered,
          (const void*)marketHooks.unitReady})
        EXPECT_NE(hook, nullptr);
    // Outside a battle's view they reach only the message lines.
    cMessageLines lines;
    lines.setSoundPlayer([](uint16_t) {});
    messageLines = &lines;
    // A cell, a player and no view to show it in. The count of 0 checked further down proves that
    // this alert, like the low-power one, adds no text when the minimap is missing.
    damageHooks.attackAlert(3, 3, 1, 1);
    timerHooks.lowPowerAlert(10);
    timerHooks.clearMinimapBlink(1);
    triggerShowHooks.centreView(5, 5);
    cOrderEffects markers;
    // The markers are local as well and are set only for this one call, so the blink cannot be
    // mixed up with marks from the other hooks.
    orderEffects = &markers;
    triggerShowHooks.blinkObject(1);
    EXPECT_TRUE(markers.hasObject(1)) << "a trigger's blink is an order marker on the object";
    orderEffects = nullptr;
    intelligenceHooks.setLastEvent(5, 5);
    intelligenceHooks.minimapPing(5, 5);
    intelligenceHooks.refreshRemembered();
    EXPECT_EQ(lines.count(), 0) << "an attack alert needs the minimap's throttle";
    creationHooks.announceMissile(PLAYER_LOCAL);
    // An ASSERT, because the text of slot 0 is read next. The comparison looks only at the
    // beginning of the line: string 375 comes first and more may follow it.
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(std::string(lines.slotText(0)).rfind((*strings)[375], 0), 0u) << "a launch is told to every player";
    messageLines = nullptr;
    finish();
}

// Chat, the console, the message page and the debug overlay: the command
// layer, the macro keys and the mode switch reach them, and the console the
// player's settings.
TEST_F(StartupTest, TheRunningGameAnswersTheChatConsoleAndDebugOverlayHooks) {
    multiHooks.echoChat = nullptr;
    multiHooks.unlockCampaignMaps = nullptr;
    multiHooks.writeUnitDump = nullptr;
    multiHooks.fatal = nullptr;
    frameButtonHooks.sendChatMacro = nullptr;
    consoleHooks = {};
    onlineChatLink = {};
    screenInterfaceHooks.drawDebugOverlay = nullptr;
    mouseInputHooks.keyboardFocused = nullptr;
    ASSERT_EQ(initApplication(), 1);
    EXPECT_EQ(multiHooks.echoChat, &echoChatLine);
    EXPECT_EQ(multiHooks.writeUnitDump, &writeUnitDump);
    EXPECT_EQ(screenInterfaceHooks.drawDebugOverlay, &drawDebugOverlay);
    for (const void* hook :
         {(const void*)multiHooks.unlockCampaignMaps, (const void*)multiHooks.fatal,
          (const void*)frameButtonHooks.sendChatMacro, (const void*)consoleHooks.settingsChanged,
          (const void*)consoleHooks.pinConnectionPanel, (const void*)mouseInputHooks.keyboardFocused})
        EXPECT_NE(hook, nullptr);
    ASSERT_NE(consoleHooks.settings, nullptr);
    // The console gets the configuration's own object, the same one as the game menu, so a change
    // made in either place is seen by the other.
    EXPECT_EQ(consoleHooks.settings(), &configuration->settings());
    ASSERT_NE(onlineChatLink.loggedIn, nullptr);
    EXPECT_FALSE(onlineChatLink.loggedIn()) << "no online client logs in yet";
    // Macro key k (496 + k) sends chat macro k + 1 of the player's settings.
    auto view = std::make_unique<tInterf>();
    // Clears the pending command too, so the bytes checked below can only come from the macro
    // hook.
    std::memset(view.get(), 0, sizeof(tInterf));
    interf = view.get();
    // Macro numbers start at 1 in the settings and key numbers at 0, so macro 3 is sent by key 2.
    // An error of one here would send a different text.
    setChatMacro(configuration->settings(), 3, "good game");
    frameButtonHooks.sendChatMacro(2);
    // The hook queues a system command and does not send it itself. Its first byte is the command,
    // and the text begins at byte 3 and is closed by a zero, as the string comparison requires.
    EXPECT_EQ(view->pendingSystemCommand.bytes[0], CMD_CHAT);
    EXPECT_STREQ(reinterpret_cast<const char*>(view->pendingSystemCommand.bytes + 3), "good game");
    interf = nullptr;
    // The campaign maps open in the player's own settings.
    configuration->settings().progress[1][3].flag = CAMPAIGN_LOCKED;
    // The hook must change the settings in memory, not just the file: the entry that was locked a
    // line earlier reads as done right after the call.
    multiHooks.unlockCampaignMaps();
    EXPECT_EQ(configuration->settings().progress[1][3].flag, CAMPAIGN_DONE);
    // "#PING ON" and "#PING OFF" pin and release the battle's connection panel.
    cConnectionPanel pingPanel;
    connectionPanel = &pingPanel;
    // The commands are typed once in lower case and once in capitals, and both must be understood.
    // Each goes from the console through its hook to whatever panel the global names at that
    // moment.
    runConsoleLine("#ping on", 0);
    EXPECT_TRUE(pingPanel.shown());
    runConsoleLine("#PING OFF", 0);
    EXPECT_FALSE(pingPanel.shown());
    // pingPanel is a local object, so the global is cleared before the shutdown and before the
    // function returns.
    connectionPanel = nullptr;
    finish();
}
