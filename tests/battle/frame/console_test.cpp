// The message line's console: keywords as debug commands, chat macros, and
// chat through the command layer to the other machines.
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "base/player_settings.h"
#include "battle/frame/console.h"
#include "battle/panels/message_panel.h"
#include "battle/input/mouse_input.h"
#include "chat_fixture.h"
#include "world/sync/unit_dump.h"

namespace {

// Feeds typed lines to the console and checks where they end up: in the view's pending system
// command, in the lines shown, in the stored macros or in a hook. The global hooks point at static
// counters for the length of a test and are put back afterwards. Typing a line places its command
// without running it; deliver() then runs that command through a new cMulti whose local player the
// test chooses. Those machines share one setup, battle info and view, so what a peer shows joins
// the same history. The pending slot keeps its last command, so tests that check several lines
// clear it in between.
struct Console : ChatFixture {
    // Static because the hook lambdas below capture nothing and can reach only static data. The
    // values outlive a test, so SetUp starts them afresh.
    static inline tPlayerSettings settings;
    static inline int saves = 0;
    static inline std::vector<int32_t> pins;
    static inline int unlocks = 0;
    tConsoleHooks savedHooks = consoleHooks;
    tMultiHooks savedMultiHooks = multiHooks;
    cMessagePanel panel;

    void SetUp() override {
        ChatFixture::SetUp();
        defaultPlayerSettings(settings);
        saves = unlocks = 0;
        pins.clear();
        consoleHooks.settings = [] { return &settings; };
        consoleHooks.settingsChanged = [] { ++saves; };
        consoleHooks.pinConnectionPanel = [](int32_t on) { pins.push_back(on); };
        multiHooks.echoChat = echoChatLine;
        multiHooks.unlockCampaignMaps = [] { ++unlocks; };
        panel.initRecipients();
        messagePanel = &panel;
    }
    void TearDown() override {
        // The panel is a member of this fixture, so the global pointer must be dropped before the
        // fixture is destroyed.
        messagePanel = nullptr;
        consoleHooks = savedHooks;
        multiHooks = savedMultiHooks;
        ChatFixture::TearDown();
    }
    // A zero in byte 0 is what the tests read as "nothing pending".
    void clearPending() { std::memset(v->view->pendingSystemCommand.bytes, 0, kSystemMsgBytes); }
    std::string macro(int n) {
        char text[kChatMacroBytes];
        chatMacro(settings, n, text);
        return text;
    }
    // The pending command as it leaves, run on a machine whose local player is `local`.
    void deliver(int32_t local, int32_t sender) {
        const uint8_t* m = v->view->pendingSystemCommand.bytes;
        const int32_t length = systemMsgLength(m, kSystemMsgBytes);
        // A failed ASSERT leaves deliver() alone, not the test that called it; the caller's later
        // checks still run.
        ASSERT_EQ(checkSystemMsg(m, length), 1);
        cMulti machine;
        machine.bind(&setup, nullptr, &info, v->view.get());
        machine.localPlayer = local;
        machine.executeSystemCommand(m, length, 0, sender);
    }
    // The text starts at byte 3, behind the command code, the recipient mask and the sender byte,
    // and is read up to its terminating zero.
    std::string pendingChatText() const { return reinterpret_cast<const char*>(v->view->pendingSystemCommand.bytes + 3); }
};

TEST_F(Console, KeywordsBecomeDebugCommandsWhateverTheirCase) {
    // Both flags start at 1 so that the toggles reading them must send 0. A toggle that sent a
    // fixed 1 would fail here.
    v->view->fogOfWar = 1;
    v->view->fastOwnWork = 1;
    struct Case {
        const char* line;
        uint8_t subCode;
        uint16_t value;
    } cases[] = {
        {"#DEBUG NONE", 1, 0},      {"#debug profile", 1, 1},   {"#DEBUG TIMER", 1, 7},
        {"#DEBUG CEL", 1, 2},       {"#Debug CelFog", 1, 3},    {"#DEBUG OBJ", 1, 4},
        {"#DEBUG MEM", 1, 5},       {"#debug net", 1, 6},       {"#UNIT DUMP", 9, 0},
        {"#STORMCLOUDS", 6, 0},     {"#GLASS HEN BLUES", 5, 0},
        // The toggles send the opposite of this machine's flag.
        {"#OPEN SKY RIVERS", 2, 0}, {"#LOST IN RED MIST", 3, 1}, {"#WALK THE COLD GREY PIER", 8, 1},
        {"#SILVER RAIN ON HILL", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        clearPending();
        EXPECT_EQ(runConsoleLine(c.line, 0), 1);
        const std::vector<uint8_t> m = pending();
        EXPECT_EQ(m[0], CMD_DEBUG);
        EXPECT_EQ(m[1], c.subCode);
        // The value lies in bytes 2 and 3, low byte first: "#DEBUG TIMER" gives sub-code 1, then 7
        // and 0, then the sender byte at 4.
        EXPECT_EQ(loadLe<uint16_t>(m.data() + 2), c.value);
        EXPECT_EQ(m[4], senderByteOf(0, 0));
    }
    EXPECT_TRUE(historyLines().empty()) << "no keyword is shown as chat";
}

TEST_F(Console, LinesThatAreNoKeywordOrNotConfirmedGoElsewhere) {
    struct Case {
        const char* line;
        // 0 is a confirmed edit. A keyword has to match the whole line, so the trailing space in
        // "#DEBUG NET " is enough to turn it into chat, and 0 is no macro number, so "#0 zero" is
        // chat too.
        int32_t editResult;
        uint8_t code;  // 0: nothing pending
    } cases[] = {
        {"#DEBUG NET", 3, 0},  // the edit was cancelled
        {"", 0, 0},
        {"#DEBUG NET ", 0, CMD_CHAT},
        {"#DEBUG", 0, CMD_CHAT},
        {"#0 zero", 0, CMD_CHAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        clearPending();
        EXPECT_EQ(runConsoleLine(c.line, c.editResult), 1) << "every reported line is consumed";
        EXPECT_EQ(pending()[0], c.code);
    }
}

TEST_F(Console, InAMultiplayerGameOfTheFirstKindCheatPhrasesAreChat) {
    setup.singlePlayer = 0;
    for (uint8_t kind : {0, 1}) {
        setup.gameType = kind;
        SCOPED_TRACE(int(kind));
        clearPending();
        runConsoleLine("#GLASS HEN BLUES", 0);
        EXPECT_EQ(pending()[0], kind == 0 ? CMD_CHAT : CMD_DEBUG);
        if (kind == 0) {
            EXPECT_EQ(pendingChatText(), "#GLASS HEN BLUES");
        }
        // Without this the command of the first phrase would still be in the slot, and for kind 1
        // the next check would pass on it.
        clearPending();
        runConsoleLine("#stormclouds", 0);
        EXPECT_EQ(pending()[0], CMD_DEBUG) << "the campaign maps open in every game";
    }
}

TEST_F(Console, PingPinsTheConnectionPanelOfThisMachineOnly) {
    runConsoleLine("#ping on", 0);
    runConsoleLine("#PING OFF", 0);
    // The two lines differ in case as well as in their last word, so this covers both the value
    // handed over (1 for on, 0 for off) and the order of the calls.
    EXPECT_EQ(pins, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(pending()[0], 0) << "nothing goes to the other machines";
}

TEST_F(Console, MacroLinesStoreTheTextAfterTheirNumber) {
    struct Case {
        const char* line;
        int macro;
        std::string text;
    } cases[] = {
        {"#11 hello", 11, "hello"},  {"#1word", 1, "word"},    {"#12   padded", 12, "padded"},
        {"#13 x", 1, "3 x"},         {"#9 nine", 9, "nine"},   {"#10", 10, ""},
        {"#2 Mixed Case", 2, "Mixed Case"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The old text makes a line that stores nothing visible, above all "#10", whose expected
        // result is an empty macro.
        setChatMacro(settings, c.macro, "old");
        const int before = saves;
        clearPending();
        runConsoleLine(c.line, 0);
        EXPECT_EQ(macro(c.macro), c.text);
        EXPECT_EQ(saves, before + 1);
        EXPECT_EQ(pending()[0], 0) << "a macro is not sent";
    }
    EXPECT_STREQ(lines.slotText(0), "Macro stored");
    const std::string longText(300, 'm');
    storeChatMacro(("#5 " + longText).c_str());
    EXPECT_EQ(macro(5), longText.substr(0, 159)) << "a macro fits a chat command with its end";
    EXPECT_EQ(macro(4), "") << "its neighbour keeps its bytes";
}

TEST_F(Console, ChatCarriesTheTextAloneAndEveryMachineNamesTheVerifiedSenderOnce) {
    runConsoleLine("hello all", 0);
    const std::vector<uint8_t> m = pending();
    EXPECT_EQ(m[0], CMD_CHAT);
    // One bit per player: players 0, 1 and 2 give 1 + 2 + 4 = 7.
    EXPECT_EQ(m[1], 0x07) << "the three humans receive; the computer does not";
    EXPECT_EQ(m[2], senderByteOf(0, 0));
    EXPECT_EQ(pendingChatText(), "hello all");
    EXPECT_EQ(historyLines(), std::vector<std::string>{"<Ann> hello all"}) << "shown here at once";
    // Player 1's machine writes into the shared history, so its line appears as a second copy
    // behind the one shown while typing.
    deliver(1, 0);
    EXPECT_EQ(historyLines(), (std::vector<std::string>{"<Ann> hello all", "<Ann> hello all"}))
        << "the receiver shows the sender's name once";
    deliver(0, 0);
    EXPECT_EQ(historyLines().size(), 2u) << "the sender's own machine skips its echo";
}

TEST_F(Console, ALongChatLineFitsTheCommandAndNoRecipientStillSends) {
    for (int32_t k = 0; k < panel.otherCount(); ++k) {
        // The other players start out as recipients, and one click on a player's button takes that
        // player off the list.
        mouseState.event.hotspot = MSGBTN_FIRST_HUMAN + k;
        panel.handleInput();
    }
    // mouseState is global; a hotspot left in it would count as a further click on the last
    // button.
    mouseState.event.hotspot = NO_HOTSPOT;
    const std::string text(300, 'c');
    sendChatLine(text.c_str());
    const uint8_t* m = v->view->pendingSystemCommand.bytes;
    EXPECT_EQ(m[1], 0x01) << "only the local player is left";
    EXPECT_EQ(systemMsgLength(m, kSystemMsgBytes), kSystemMsgBytes);
    EXPECT_EQ(pendingChatText(), text.substr(0, 159));
    const std::vector<std::string> shown = historyLines();
    ASSERT_EQ(shown.size(), 2u);
    // Six characters of each line come before the text, as many as "<Ann> " has. What remains must
    // add up to the 159 characters sent, so the wrap loses none.
    EXPECT_EQ(shown[0].size() - 6 + shown[1].size() - 6, 159u);
    // Player 1's bit is clear in the mask 0x01, so the command runs there without showing a line.
    deliver(1, 0);
    EXPECT_EQ(historyLines(), shown) << "a player left out shows nothing";
}

TEST_F(Console, MacroKeysSendTheStoredTextOrSayItIsEmpty) {
    setChatMacro(settings, 3, "good game");
    sendChatMacro(3);
    EXPECT_EQ(pending()[0], CMD_CHAT);
    EXPECT_EQ(pendingChatText(), "good game");
    clearPending();
    sendChatMacro(4);
    EXPECT_EQ(pending()[0], 0);
    EXPECT_STREQ(lines.slotText(1), "No macro");
}

TEST_F(Console, UnitDumpRunsThroughTheCommandAndWritesTheFile) {
    // Static so that the hook, which captures nothing, can read it; it is assigned on each run
    // because the directory belongs to the fixture.
    static std::string folder;
    folder = dir.path();
    multiHooks.writeUnitDump = [] { writeUnitDumpTo(folder); };
    runConsoleLine("#unit dump", 0);
    deliver(0, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("UNITDUMP.TXT")));
}

TEST_F(Console, ACampaignUnlockChangesOnlyTheSendersOwnSettings) {
    runConsoleLine("#STORMCLOUDS", 0);
    struct Case {
        const char* name;
        int32_t local;
        int32_t sender;
        int unlocks;
    } cases[] = {
        {"on the sender's machine", 0, 0, 1},
        {"on a peer's machine", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same pending command is delivered for both rows, as running it leaves the slot as it
        // was; the counter therefore has to restart for each row.
        unlocks = 0;
        deliver(c.local, c.sender);
        EXPECT_EQ(unlocks, c.unlocks);
    }
}

}  // namespace
