// The briefing screen on the demo installation's menu data: its replay, start
// and back buttons, and where they sit among the screen's other hotspots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/player_settings.h"
#include "base/timer_lib.h"
#include "data_file_writer.h"
#include "demo_menu.h"
#include "engine/hotspot_lib.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "frontend/connections.h"
#include "frontend/join.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/scroll_text.h"
#include "global_heap.h"
#include "music_writer.h"
#include "platform/key_codes.h"
#include "test_support.h"

namespace {

// Runs the briefing screen of a real menu object against a menu data file written for the test, a
// clock moved by hand and a silent sound device. SetUp puts the fixture's own objects behind the
// global pointers and hooks of the menu, and TearDown takes them away again. A test enters with
// changeScreen, then calls pass to press a button or let time go by, and reads the outcome from
// the scrolling text, the current voice clip, the hotspot states and the current screen. The three
// numbers are indexes into the hotspots of [HOT_MENU].
constexpr int kReplay = 127, kStart = 128, kBack = 129;

// Kept outside the fixture because the playerSettings hook is a lambda without captures and can
// reach only objects of static lifetime. SetUp clears it for the next test.
tPlayerSettings settings{};

// Leaving a multiplayer game from the briefing starts the communication
// library afresh: here there is none to start.
class QuietNetwork final : public cMenuNetwork {
public:
    int reinitialise() override { return 1; }
};

class BriefingScreen : public testing::Test {
protected:
    void SetUp() override {
        timer.init(120);
        timer.setTicks(1000);
        timerLib = &timer;
        ensureHeap();
        DataFileWriter data;
        addDemoMenu(data);
        ASSERT_TRUE(data.write(dir.file("menu.dat")));
        ASSERT_EQ(table.load(dir.file("menu.dat"), "[CONST_MENU]"), 1);
        constants = &table;
        // Only the clock is passed. Display, input and fonts stay null because the tests write
        // their button events straight into the menu instead of producing them from a pointer.
        hotspots.init(nullptr, nullptr, nullptr, &timer);
        ASSERT_EQ(hotspots.load(dir.file("menu.dat"), "[HOT_MENU]"), 1);
        hotspotLib = &hotspots;
        createMenuObjects();
        menu = &m;
        startSound();
        // The hooks and the network pointer are global, so the old values are saved before they
        // are replaced and TearDown can put them back.
        savedHooks = menuHooks;
        menuHooks.playerSettings = [] { return &settings; };
        savedNetwork = menuNetwork;
        menuNetwork = &network;
        settings = {};
        // Game setup and map info outlive a test. Without clearing, ids, a campaign track or a
        // description set by one test would still be there in the next.
        std::memset(&appState.gameSetup, 0, sizeof appState.gameSetup);
        std::memset(&appState.mapInfo, 0, sizeof appState.mapInfo);
        appState.gameSetup.singlePlayer = 1;
        appState.lobbyLaunched = 0;
        appState.appMode = APP_MODE_MENU;
        std::strcpy(appState.mapInfo.briefingText, "Hold the ford\nuntil the rain\nends the attack.");
        // The name has to match the clip that startSound writes into map.dat; that clip is number
        // 0 in the checks on currentClip().
        std::strcpy(appState.mapInfo.briefingVoice, "Brief");
    }
    void TearDown() override {
        // The screen is left first, while the menu objects, tables and sound it may still use
        // exist. After that the globals are cleared, since the objects behind them die with the
        // fixture.
        m.changeScreen(SCREEN_NONE);
        menuHooks = savedHooks;
        menuNetwork = savedNetwork;
        // The manager was initialised on the sound library, so it is released before the library
        // shuts down.
        manager.release();
        sound.shutdown();
        soundManager = nullptr;
        soundManagerHooks() = savedSoundHooks;
        menu = nullptr;
        destroyMenuObjects();
        hotspotLib = nullptr;
        constants = nullptr;
        timerLib = nullptr;
        appState.appMode = APP_MODE_MENU;
    }
    // A silent device with the map's one voice clip, "Brief".
    void startSound() {
        savedSoundHooks = soundManagerHooks();
        // The comma expression clears the volumes first and then returns true.
        soundManagerHooks().volumes = [](tSoundVolumes& out) { return out = {}, true; };
        ASSERT_EQ(sound.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true), 1);
        ASSERT_EQ(manager.init(&sound), 1);
        // The clip's samples start at 16 + 4 + 184 = 204 and the file is 204 + 1000 = 1204 bytes
        // long, so the 1000 bytes the clip claims end exactly at the end of the file. The local
        // name hides the fixture's constant table.
        const uint32_t table = 16, data = table + 4 + 184;
        std::vector<uint8_t> file(data + 1000, 7);
        const auto clips = buildVoiceTable({{"Brief", 1000, int32_t(data)}});
        std::copy(clips.begin(), clips.end(), file.begin() + table);
        testsupport::writeBytes(dir.file("map.dat"), file);
        ASSERT_EQ(manager.loadVoiceClips(dir.file("map.dat"), table, 0), 1);
        soundManager = &manager;
    }
    // One pass of the screen with `hotspot` pressed, `ticks` after the last.
    void pass(int hotspot, int32_t ticks = 0) {
        // With the default of 0 ticks the clock stands still, so a change seen after such a pass
        // comes from the button and not from time passing.
        timer.setTicks(timer.getTicks() + ticks);
        // The event is rebuilt from its defaults, so nothing of the previous pass's press is
        // carried over.
        m.hotspotEvent = tHotspotEvent{};
        m.hotspotEvent.hotspot = hotspot;
        m.runScreen();
    }
    int32_t firstLineY() { return briefingText->lines.value(briefingText->lines.seek(0)); }

    testsupport::TempDir dir;
    cTimerLib timer;
    cConstTable table;
    cHotspotLib hotspots;
    cSoundLib sound;
    cSoundManager manager;
    tSoundManagerHooks savedSoundHooks;
    tMenuHooks savedHooks;
    QuietNetwork network;
    cMenuNetwork* savedNetwork = nullptr;
    cMenu m;
};

TEST_F(BriefingScreen, ReplayStartsTheTextAndItsVoiceAgainFromTheBeginning) {
    m.changeScreen(SCREEN_BRIEFING);
    ASSERT_EQ(briefingText->state, SCROLL_RUNNING);
    const int32_t top = briefingText->area.y + briefingText->area.h;
    EXPECT_EQ(firstLineY(), top);
    // One tick more than the voice delay makes sure it has run out. The scroll step is 20 times
    // constant 148, taken as at least 1: a value of 3 gives 60 ticks, and a value of 0 still gives
    // 20, so the clock moves forward.
    const int32_t waitForVoice = c32(263) + 1, scroll = 20 * std::max(c32(148), 1);
    pass(NO_HOTSPOT, waitForVoice);
    EXPECT_EQ(manager.currentClip(), 0) << "the voice starts after its delay";
    pass(NO_HOTSPOT, scroll);
    pass(NO_HOTSPOT, 1);
    ASSERT_LT(firstLineY(), top) << "the text has scrolled";

    // No time passes here, so the first line must stand exactly at the bottom edge of the area
    // again, not a little above it.
    pass(kReplay);
    EXPECT_EQ(firstLineY(), top);
    EXPECT_EQ(briefingText->state, SCROLL_RUNNING);
    EXPECT_EQ(manager.currentClip(), -1) << "the clip starts again, not on from where it was";
    EXPECT_EQ(briefingText->voiceStarted, 0);
    // The full delay is needed a second time, which shows that replay restarted the wait for the
    // voice as well as the text.
    pass(NO_HOTSPOT, waitForVoice);
    EXPECT_EQ(manager.currentClip(), 0);
    EXPECT_EQ(m.currentScreen, SCREEN_BRIEFING);

    // A finished briefing is replayed too.
    for (int i = 0; i < 2000 && briefingText->state == SCROLL_RUNNING; ++i) pass(NO_HOTSPOT, scroll);
    // The loop above is limited to 2000 passes; a text that does not finish fails here instead of
    // hanging the run.
    ASSERT_EQ(briefingText->state, SCROLL_FINISHED);
    pass(kReplay);
    EXPECT_EQ(briefingText->state, SCROLL_RUNNING);
    EXPECT_EQ(firstLineY(), top);
}

TEST_F(BriefingScreen, TheBriefingAndTheObjectivesStandInTheirOwnBoxes) {
    // The description has to be in place before the screen is entered: the line count is checked
    // below without a single pass, so the wrapping is done on entry.
    std::strcpy(appState.mapInfo.description, "Hold the ford until the relief column arrives.");
    m.changeScreen(SCREEN_BRIEFING);
    const cGroupBox& brief = groupBoxes[0];
    const cGroupBox& goals = groupBoxes[1];
    EXPECT_EQ(brief.x, px(142));
    EXPECT_EQ(brief.w, px(144));
    EXPECT_STREQ(brief.captionText(), menuText(63));
    EXPECT_EQ(goals.y, py(143));
    EXPECT_EQ(goals.h, py(145));
    EXPECT_STREQ(goals.captionText(), menuText(64));
    EXPECT_EQ(briefingText->area.x, px(146));
    EXPECT_EQ(briefingText->area.w, px(147));
    EXPECT_EQ(briefingText->colour, 0x0618);
    EXPECT_GE(m.lineCounts[1], 1) << "the objectives are wrapped into the second box";
    EXPECT_LE(m.lineCounts[1], 7);
}

TEST_F(BriefingScreen, StartSilencesTheVoiceGreysReplayAndStartAndEntersTheBattle) {
    // Both ids start at 3, so finding 0 later shows that Start cleared them.
    appState.gameSetup.hostId = appState.gameSetup.localId = 3;
    m.changeScreen(SCREEN_BRIEFING);
    // The voice must be playing first; otherwise a current clip of -1 after Start would prove
    // nothing.
    pass(NO_HOTSPOT, c32(263) + 1);
    ASSERT_EQ(manager.currentClip(), 0);
    pass(kStart);
    EXPECT_EQ(manager.currentClip(), -1);
    EXPECT_EQ(hotspots.hotspot(kReplay).state, HOT_UNAVAILABLE);
    EXPECT_EQ(hotspots.hotspot(kStart).state, HOT_UNAVAILABLE);
    EXPECT_NE(hotspots.hotspot(kBack).state, HOT_UNAVAILABLE);
    EXPECT_EQ(appState.appMode, APP_MODE_BATTLE);
    EXPECT_EQ(appState.startScreen, SCREEN_RESULTS);
    EXPECT_EQ(m.currentScreen, SCREEN_LEAVE);
    // The checks take their arguments by reference, which cannot bind to a field of a packed
    // structure, so the values are copied first.
    const int32_t hostId = appState.gameSetup.hostId, localId = appState.gameSetup.localId;  // packed
    EXPECT_EQ(hostId, 0);
    EXPECT_EQ(localId, 0);
    // Entered again, the briefing's buttons are usable once more.
    m.changeScreen(SCREEN_BRIEFING);
    for (int n : {kReplay, kStart, kBack}) {
        EXPECT_EQ(hotspots.hotspot(n).disabled, 0) << n;
        EXPECT_EQ(hotspots.hotspot(n).state, HOT_NORMAL) << n;
    }
}

// In a multiplayer game the host's Start waits for the others to say they
// are ready: the briefing says so, blinking, in place of its text.
TEST_F(BriefingScreen, StartInAMultiplayerGameWaitsSayingSo) {
    // SetUp chose single player. The change is made before changeScreen so that the screen is
    // entered as the host of a multiplayer game.
    appState.gameSetup.singlePlayer = 0;
    appState.isHost = 1;
    m.changeScreen(SCREEN_BRIEFING);
    ASSERT_EQ(briefingText->state, SCROLL_RUNNING);
    // The host alone has said it is ready; no session carries the partner's word.
    cRoomJoin* join = menuRoomJoin();
    ASSERT_NE(join, nullptr);
    join->hostId = 1;
    join->readyCount = 2;
    // The entries carry the ids 1 and 2; the first equals hostId, so the second stands for the
    // partner being waited for.
    join->readyTable[0] = {1, 0}, join->readyTable[1] = {2, 0};
    pass(kStart);
    EXPECT_EQ(m.currentScreen, SCREEN_BRIEFING) << "the battle waits for the partner";
    EXPECT_EQ(briefingText->state, SCROLL_BLINKING) << "the briefing shows that it waits";
    // The host flag is global and SetUp does not reset it, so it is cleared here. The two checks
    // before it are EXPECTs, which carry on after a failure, so this cleanup is still reached.
    join->readyCount = 0;
    appState.isHost = 0;
}

TEST_F(BriefingScreen, BackLeadsWhereTheGameCameFrom) {
    // In single player the track decides: 1 and 3 lead to the mission list, 0 and the unknown 4 to
    // the single-player screen, whatever the connection. In multiplayer the lobby comes first,
    // even with track 2 and a modem set; without it a modem leads to the connection screen and IPX
    // to the sessions.
    struct Case {
        uint8_t singlePlayer, track;
        int32_t lobby, connection, screen;
    } cases[] = {
        {1, 0, 0, CONNECTION_SERIAL, SCREEN_SINGLE},
        {1, 1, 0, CONNECTION_SERIAL, SCREEN_MISSIONS},
        {1, 3, 0, CONNECTION_MODEM, SCREEN_MISSIONS},
        {1, 4, 0, CONNECTION_SERIAL, SCREEN_SINGLE},  // no such track
        {0, 2, 1, CONNECTION_MODEM, SCREEN_MAIN},
        {0, 0, 0, CONNECTION_MODEM, SCREEN_CONNECTION},
        {0, 1, 0, CONNECTION_IPX, SCREEN_SESSIONS},
    };
    for (const Case& c : cases) {
        appState.gameSetup.singlePlayer = c.singlePlayer;
        appState.lobbyLaunched = c.lobby;
        settings.connectionKind = c.connection;
        m.changeScreen(SCREEN_BRIEFING);
        // The track is set once the screen is up: entering a campaign
        // briefing reads the packed map, which this fixture does not have.
        appState.gameSetup.campaignTrack = c.track;
        pass(kBack);
        EXPECT_EQ(m.currentScreen, c.screen) << int(c.singlePlayer) << " " << int(c.track) << " " << c.lobby;
        EXPECT_EQ(appState.appMode, APP_MODE_MENU);
        // The track goes back to 0 before the next round, because the briefing must be entered
        // without one.
        appState.gameSetup.campaignTrack = 0;
        m.changeScreen(SCREEN_NONE);
    }
}

// The demo's briefing shows its three buttons apart from each other and from
// every other hotspot the screen leaves usable; Enter starts, Escape goes back
// and R replays.
TEST_F(BriefingScreen, TheDemoButtonsStandApartAndAnswerTheirKeys) {
    m.changeScreen(SCREEN_BRIEFING);
    std::vector<int> usable;
    for (int n = 0; n < hotspots.count(); ++n) {
        const tHotspot& h = hotspots.hotspot(n);
        // Disabled hotspots and those without an area cannot be hit, so they are left out of the
        // overlap check.
        if (!h.disabled && h.w > 0 && h.h > 0) usable.push_back(n);
    }
    for (int n : {kReplay, kStart, kBack}) {
        EXPECT_NE(std::find(usable.begin(), usable.end(), n), usable.end()) << n;
        EXPECT_EQ(hotspots.hotspot(n).type, HOT_RELEASE_BUTTON) << n;
    }
    for (size_t i = 0; i < usable.size(); ++i)
        for (size_t j = i + 1; j < usable.size(); ++j) {
            const tHotspot &a = hotspots.hotspot(usable[i]), &b = hotspots.hotspot(usable[j]);
            // Two boxes are apart when one ends at or before the start of the other on either
            // axis. Touching edges count as apart: x 10 with width 20 and a neighbour at x 30
            // pass.
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << usable[i] << " overlaps " << usable[j];
        }
    auto answers = [&](int key, int hotspot) {
        // A key has several shortcut entries, and a match in one of them is enough.
        for (int e = 0; e < kShortcutsPerKey; ++e)
            if (hotspots.shortcut(key, e).hotspot == hotspot) return true;
        return false;
    };
    EXPECT_TRUE(answers(plat::DIK_RETURN, kStart));
    EXPECT_TRUE(answers(plat::DIK_ESCAPE, kBack));
    EXPECT_TRUE(answers(plat::DIK_R, kReplay));
    EXPECT_FALSE(answers(plat::DIK_RETURN, kReplay)) << "Enter must not replay";
}

}  // namespace
