// Two machines of one networked battle, each a process with its own window
// on the dummy video driver and its own battle screen, joined by the pipe
// transport, each played by its own injected mouse and keys: chat typed on
// one shows on the other, a stance and a tribute go through the diplomacy
// page, a box answered on one machine sets its switch on both, and one
// machine switches to 1024x768 from the game menu in the middle of the
// battle. Every turn's checksums agree. Each step is tied to a turn number
// (or waits, turn by turn, for the panel it needs), never to the wall clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_menu_hooks.h"
#include "app/screen_hooks.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "base/data_file.h"
#include "base/player_settings.h"
#include "battle/frame/battle_interface.h"
#include "battle/screen/battle_screen.h"
#include "battle/commands/running_battle.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/frame/game_menu.h"
#include "battle/frame/interface_frame.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/message_boxes.h"
#include "battle/panels/message_history.h"
#include "battle/panels/message_panel.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/multi.h"
#include "battle/panels/side_panel.h"
#include "demo_copy.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "platform/window.h"
#include "sim/machines.h"
#include "sim/order_stream.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/sight/lista.h"

// Named: the unity build puts this file beside the headless two-machine test.
namespace twin_screens {

using testsupport::TempDir;

constexpr int kTurns = 300;
constexpr int kChatTurn = 6, kStanceTurn = 20, kTributeTurn = 30, kBoxTurn = 40, kMenuTurn = 50;
constexpr int kShuttleSwitch = 10;  // the outpost's question sets it
constexpr const char* kChat = "Hold the ridge";
// As every machine shows it: the sender's name once, then the text.
constexpr const char* kChatShown = "<Machine 2> Hold the ridge";

// The demo data gives the game menu's controls no place on the screen yet:
// the harness lays out the one it is about to press, at a spot in the open
// view, and takes it away again after the press. The message page, the
// diplomacy page and the box are pressed where the data puts them.
// Everything else (the hit test, the press, the panel's answer) is the
// game's own.
constexpr int kSpotX = 200, kSpotY = 200, kSpotW = 360, kSpotH = 20;
constexpr int kUnplaced[] = {kMenuButton, 178, 215, 228, 229};

// One machine's window and battle screen, in that machine's process.
class cTwinScreen {
public:
    explicit cTwinScreen(const std::string& dataFile) {
        installScreenHooks();
        // The menu stores the chosen resolution in the player's settings.
        gameMenuHooks.settings = [] { return &settings(); };
        plat::initVideo();
        plat::createWindow("twin", windowProc);
        appState.displayMode = 1;
        // As start-up finds them on a machine that offers all three modes.
        appState.has800x600 = appState.has1024x768 = 1;
        dataFilePath = dataFile;
        lib.init(cGraphicsLib::MODE_PRIMARY_ONLY);
        lib.setDisplayMode(640, 480, 16);
        input.init(&lib, battleTimer(), 0);
        input.setSensitivity(1 << cInputLib::kFineShift);
        hot.init(&lib, &input, &fonts, battleTimer());
        graphicsLib = &lib, fontLib = &fonts, hotspotLib = &hot, constants = &table, inputLib = &input;
        openBattleScreen();
        // The runner's battle is set up headless: this one has a screen.
        diplomacyPanel->useHotspots(true);
        diplomacyPanel->init();
        // The menu's controls are live in a full data file: the menu shows
        // and hides them, and disables them when they do not apply.
        for (int n : kUnplaced) hot.hotspot(n).disabled = 0;
        frame();
    }

    static tPlayerSettings& settings() {
        static tPlayerSettings s = {};
        return s;
    }

    // One frame of a windowed battle's pass, without its game step.
    void frame() {
        plat::Message m;
        while (plat::peekMessage(m) && plat::getMessage(m)) plat::dispatchMessage(m);
        readMouseInput();
        runInterfaceFrame();
        multi->sendLocalCommands();
        if (sidePanel) sidePanel->update();
        drawBattleScreenWith(*lista);
    }
    void moveTo(int x, int y) {
        for (int tries = 0; tries < 12 && (input.cursorX() != x || input.cursorY() != y); ++tries) {
            const auto step = [](int d) { return d == 0 ? 0 : std::abs(d) < 2 ? d : d * 4 / 5; };
            plat::injectMouseMotion(step(x - input.cursorX()), step(y - input.cursorY()));
            frame();
        }
    }
    // A left click on control n: where the data puts it, or laid out for
    // the press when it has no place.
    void press(int n) {
        tHotspot& h = hot.hotspot(n);
        const bool placed = h.w > 0 && h.h > 0;
        if (!placed) h.x = kSpotX, h.y = kSpotY, h.w = kSpotW, h.h = kSpotH, h.type = HOT_RELEASE_BUTTON;
        moveTo(h.x + h.w / 2, h.y + h.h / 2);
        plat::injectMouseButton(1, true);
        frame();
        plat::injectMouseButton(1, false);
        frame();
        if (!placed) hot.hotspot(n).w = hot.hotspot(n).h = 0;
        moveTo(kSpotX + 10, kSpotY + 60);
    }
    // Typed into the focused field a few characters a frame, then Enter.
    void type(const std::string& text) {
        for (size_t at = 0; at < text.size(); at += 8) {
            plat::injectText(text.substr(at, 8));
            frame();
        }
        plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_RETURN));
        frame();
    }

    cGraphicsLib lib;
    cFontLib fonts;
    cHotspotLib hot;
    cConstTable table;
    cInputLib input;
};

cTwinScreen* screen = nullptr;
std::string dataFile;

bool menuOpenOn(int page) { return interf->menuState == MENU_OPEN && interf->menuPage == page; }

// The game menu's way to 1024x768, one step a turn as the menu allows: the
// menu button, "options" (page 4), "display" (page 9), the third resolution,
// "apply".
void switchFromTheMenu(int turn) {
    static int step = 0;
    if (turn < kMenuTurn) return;
    switch (step) {
    case 0: screen->press(kMenuButton), ++step; break;
    case 1: if (menuOpenOn(1)) screen->press(178), ++step; break;
    case 2: if (menuOpenOn(4)) screen->press(215), ++step; break;
    case 3: if (menuOpenOn(9)) screen->press(228), screen->press(229), ++step; break;
    default: break;
    }
}

// Machine 2 plays player 1: it types a chat line on the message page and
// offers player 0 an alliance. Machine 1 plays player 0: it pays player 1 a
// tribute of 300, answers the briefing's question (its only box) and
// switches the display mode.
void playersInput(int machine, int turn) {
    if (turn == 1) screen = new cTwinScreen(dataFile);
    if (machine == 1) {
        if (turn == kChatTurn) screen->press(kMessageToggle), screen->press(MSGBTN_LINE), screen->type(kChat);
        if (turn == kStanceTurn) screen->press(IMODE_DIPLOMACY), screen->press(DIPLO_ALLY);
    } else {
        if (turn == kTributeTurn) {
            screen->press(IMODE_DIPLOMACY);
            screen->press(DIPLO_TRIBUTE_UP), screen->press(DIPLO_TRIBUTE_UP), screen->press(DIPLO_GIVE);
        }
        static bool answered = false;
        if (turn >= kBoxTurn && !answered && messageBoxes->state() == BOXST_OPEN)
            screen->press(BOXBTN_CLOSE), answered = true;
        switchFromTheMenu(turn);
    }
    screen->frame();
}

bool chatShown() {
    char text[160];
    for (int n = 0; n < kHistoryVisibleLines; ++n)
        if (messageHistory->line(n, text, sizeof text) && std::strstr(text, kChatShown)) return true;
    return false;
}

// What each machine sees after a turn: both players' credits, player 1's
// stance toward player 0 and the question's switch (the world, the same on
// both), and its own chat history and display mode.
struct tView {
    int64_t credits0, credits1;
    int stance, shuttle, chat, mode;
};
uint64_t pack(const tView& v) {
    return uint64_t(v.credits0 & 0xFFFFFF) | uint64_t(v.credits1 & 0xFFFFFF) << 24 | uint64_t(v.stance & 3) << 48 |
           uint64_t(v.shuttle & 1) << 50 | uint64_t(v.chat & 1) << 51 | uint64_t(v.mode & 3) << 52;
}
tView unpack(uint64_t r) {
    return {int64_t(r & 0xFFFFFF), int64_t(r >> 24 & 0xFFFFFF), int(r >> 48 & 3),
            int(r >> 50 & 1),      int(r >> 51 & 1),            int(r >> 52 & 3)};
}
uint64_t machineView(int) {
    tView v{};
    v.credits0 = economy->available(0);
    v.credits1 = economy->available(1);
    v.stance = players->stance(0, 1);
    v.shuttle = triggers->sw[kShuttleSwitch];
    v.chat = chatShown();
    // The mode as the screen shows it.
    v.mode = screen->lib.width() == 1024 ? 2 : screen->lib.width() == 800 ? 1 : 0;
    return pack(v);
}
uint64_t worldPart(uint64_t r) { return r & ((uint64_t(1) << 51) - 1); }

// The first turn (1-based) after which `seen` holds on that machine, 0 never.
template <class F>
int firstTurn(const std::vector<uint64_t>& reports, F seen) {
    for (size_t t = 0; t < reports.size(); ++t)
        if (seen(unpack(reports[t]))) return int(t) + 1;
    return 0;
}

// The outpost's scenario starts without credits (the tribute is refused on
// the giver's machine and nothing is sent) and asks its question in a box;
// the skirmish starts with credits and asks nothing, and its units fight
// while each screen shows its own side of the battle.
TEST(TwinScreens, ChatStanceTributeABoxAndAModeSwitchOnOneMachineKeepBothInStep) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    dataFile = dir.file("Veskarn.dat");
    const struct {
        const char* map;
        int gameType;
        const char* orders;  // a battle the two players fight meanwhile
        bool tribute, box;
    } cases[] = {{"Beacon.MAP", 0, nullptr, false, true}, {"Skirmish.MAP", 1, "Maps/Skirmish.orders", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        tMachinesRun run;
        run.installFolder = dir.path();
        run.mapName = c.map;
        run.gameType = c.gameType;
        run.machines = 2;
        run.turns = kTurns;
        if (c.orders) {
            ASSERT_TRUE(parseOrderStream(testsupport::readFile(dir.file(c.orders)), run.orders, error)) << error;
        }
        run.input = playersInput;
        run.report = machineView;
        std::vector<std::vector<uint64_t>> reports;
        run.reports = &reports;
        std::vector<std::vector<uint64_t>> sums;
        std::vector<int32_t> splits, splitSeen;
        ASSERT_TRUE(runMachines(run, sums, splits, splitSeen, error)) << error;
        int a = 0, b = 0;
        EXPECT_EQ(firstDifference(sums, a, b), 0) << "machines " << a << " and " << b;
        EXPECT_EQ(splits, (std::vector<int32_t>{0, 0})) << "the sessions' own sync checks found no split";
        ASSERT_EQ(reports.size(), 2u);
        ASSERT_EQ(reports[0].size(), size_t(kTurns));
        ASSERT_EQ(reports[1].size(), size_t(kTurns));
        for (int t = 0; t < kTurns; ++t)
            ASSERT_EQ(worldPart(reports[0][size_t(t)]), worldPart(reports[1][size_t(t)])) << "turn " << t + 1;

        // The typer sees its line at once. Chat runs as it arrives, outside
        // the turns, and the typer may be up to the command delay of turns
        // ahead of the other machine: that one sees it within a few turns
        // of the typed one, either side.
        const auto chat = [](const tView& v) { return v.chat != 0; };
        EXPECT_EQ(firstTurn(reports[1], chat), kChatTurn);
        EXPECT_GE(firstTurn(reports[0], chat), kChatTurn - 3);
        EXPECT_LE(firstTurn(reports[0], chat), kChatTurn + 3);

        const int stanceAt = firstTurn(reports[0], [](const tView& v) { return v.stance == STATUS_ALLY; });
        EXPECT_GT(stanceAt, kStanceTurn);
        EXPECT_LE(stanceAt, kStanceTurn + 6);

        int tributeAt = 0;
        for (int t = 1; t < kTurns && !tributeAt; ++t) {
            const tView before = unpack(reports[0][size_t(t - 1)]), now = unpack(reports[0][size_t(t)]);
            // 300 moves; both pay their few credits of upkeep that turn too.
            if (now.credits1 - before.credits1 > 250 && before.credits0 - now.credits0 > 250) tributeAt = t + 1;
        }
        if (c.tribute) {
            EXPECT_GT(tributeAt, kTributeTurn);
            EXPECT_LE(tributeAt, kTributeTurn + 6);
        } else {
            EXPECT_EQ(tributeAt, 0);
        }

        const int answerAt = firstTurn(reports[0], [](const tView& v) { return v.shuttle != 0; });
        if (c.box) {
            EXPECT_GT(answerAt, kBoxTurn);
            EXPECT_EQ(unpack(reports[1].back()).shuttle, 1) << "the answer set the switch on both machines";
        } else {
            EXPECT_EQ(answerAt, 0);
        }

        // Machine 1 alone changed its display mode, before the last turns.
        const int switchedAt = firstTurn(reports[0], [](const tView& v) { return v.mode == 2; });
        EXPECT_GT(switchedAt, kMenuTurn);
        EXPECT_LT(switchedAt, kTurns - 10) << "turns are played at 1024x768 after the switch";
        EXPECT_EQ(unpack(reports[1].back()).mode, 1);
    }
}

}  // namespace twin_screens
