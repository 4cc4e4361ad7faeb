// A player's road through the front end on the demo installation, driven by
// scripted keys: profile, main menu, single player, a demo map, the skirmish
// set-up, the battle, the results, and quitting from the main menu; and the
// demo campaign's first mission from the single-player menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/configuration.h"
#include "app/load_lib.h"
#include "app_test_support.h"
#include "battle_look.h"
#include "base/app_state.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/game_menu.h"
#include "battle/battle.h"
#include "battle/commands/battle_clock.h"
#include "battle/battle_loop.h"
#include "command_button_walk.h"
#include "battle/battle_setup.h"
#include "battle/commands/multi.h"
#include "app/save_hooks.h"
#include "save/save_control.h"
#include "save/save_game_feature.h"
#include "battle/panels/message_boxes.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/view_scroll.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/status_box.h"
#include "battle/panels/help_tips.h"
#include "battle/panels/unit_panel.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/sync/world_checksum.h"
#include "ai/ia.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/map/map_size.h"
#include "demo_copy.h"
#include "engine/bmp_file.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "frontend/game_room.h"
#include "frontend/menu.h"
#include "net/communication_lib.h"
#include "net/lan_transport.h"
#include "frontend/menu_objects.h"
#include "frontend/results_table.h"
#include "frontend/scroll_text.h"
#include "frontend/text_widgets.h"
#include "frontend/widget_support.h"
#include "engine/graphics_lib.h"
#include "engine/paf_lib.h"
#include "engine/surface.h"
#include "platform/window.h"
#include "save_header_writer.h"
#include "world/map/map_info_reader.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/map/max_hit_points.h"
#include "world/rules/trigger_data.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "platform/script_input.h"
#include "sim/battle_runner.h"
#include "sim/order_stream.h"
#include "test_support.h"
#include "tools/sim_time_scale.h"

using apptest::dropRowCentre;
using apptest::firstMissingInOrder;
using apptest::menuHotCentre;
using apptest::splitLines;

namespace {

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

// What the script saw, pass by pass.
struct Walk {
    std::vector<int> screens;     // each screen once, in the order met
    int passesOnScreen = 0;
    bool shotMain = false, shotSkirmish = false, shotResults = false;
    bool quitAsked = false, battleDone = false;
    bool resultBoxLeft = false;
    bool campaign = false;
    int turns = 0;
    // A scripted order stream played in the battle, and what the results
    // screen showed.
    std::vector<tScriptedOrder> orders;
    size_t nextOrder = 0;
    int shownResult = -1;
    int resultRows = -1;  // rows the results table showed
    // The player's money bars (units, buildings, upkeep, intelligence,
    // research, spent, income) as the results screen shows their values;
    // -1 for a value not found on the screen where its bar draws it.
    std::vector<int32_t> barsShown;
    int32_t madeShown = -1;  // the player's row's "made" as the screen shows it
    // The quit box's frame and its Yes and No buttons, as x, y, w, h.
    int quitBox[3][4] = {};
    bool quitBoxSeen = false;
    // The pointer held over the quit box's fill: passes since, and how many
    // pixels of its corner differ from the fill once the box was drawn.
    int pointerPasses = -1, pointerPixels = -1;
    std::string terrainName;  // the map summary's terrain of the chosen map
    const char* mapName = "Duel";  // the map list's entry taken; nullptr keeps the list's first
    // The most requests a computer opponent's script filed.
    int opponentRequests = 0;
} walk;

// The player leaves the battle after a few hundred turns, as the battle's own
// quit road does (the game menu comes with the battle interface); a battle
// whose turns do not come leaves after a few thousand passes.
void countTurn(int32_t turn) {
    walk.turns = turn;
    if (ia)
        for (int p = 0; p < IA_PLAYERS; ++p)
            walk.opponentRequests = std::max<int>(walk.opponentRequests, ia->dataIA[p].mod[IAMOD_SCRIPT].numReq);
    giveScriptedOrders(walk.orders, walk.nextOrder, turn);
}
int passes = 0;
void leaveBattle() {
    // A decided battle is left through its result box, as the player does.
    if (messageBoxes && messageBoxes->state() == BOXST_OPEN && messageBoxes->box(0).kind == BOX_RESULT) {
        walk.resultBoxLeft = true;
        messageBoxes->onButton(BOXBTN_CLOSE);
        return;
    }
    // A scripted battle ends by its own rules; the limits only stop a fault.
    // Only the turns bound a scripted one: its passes depend on how often the
    // clock is read between them.
    if (!walk.orders.empty()) {
        if (walk.turns >= 1200) batInfo->quit = 1;
        return;
    }
    if (walk.turns >= 300 || ++passes >= 600) batInfo->quit = 1;
}

// Presses one key per screen when that screen has settled a few passes.

// The chosen row's bars once grown, read off the results screen: each value
// is drawn centred in its bar.
void readTheBars() {
    walk.barsShown.clear();
    if (!resultsTable || !fontLib || resultsTable->barPhase != 3) return;
    constexpr uint16_t kBarValueColour = 0xE71C;
    const tResultRow& row = resultsTable->rows[resultsTable->currentRow];
    for (int k = 0; k < kResultBars; ++k) {
        const int32_t value = int32_t(row.bars[k].current);
        const std::string text = std::to_string(value);
        const int x = c16(358 + 2 * k) + c16(372) / 2 - fontLib->textWidth(0, text.c_str()) / 2;
        const int y = c16(359 + 2 * k) + 2;
        walk.barsShown.push_back(apptest::textShownAt(0, x, y, text, kBarValueColour) ? value : -1);
    }
    // The row's first column, in the grey its reveal reached.
    const uint16_t grey = uint16_t((row.fade & 0xF8) << 8 | (row.fade & 0xFC) << 3 | row.fade >> 3);
    const std::string made = std::to_string(row.made);
    const int y = c16(375) + resultsTable->currentRow * c16(377) + 2;
    if (apptest::textShownAt(0, c16(384) - fontLib->textWidth(0, made.c_str()) / 2, y, made, grey)) walk.madeShown = row.made;
}

void script(cMenu& m) {
    if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
        walk.screens.push_back(m.currentScreen);
        walk.passesOnScreen = 0;
        if (std::getenv("WALK_DEBUG")) std::fprintf(stderr, "screen %d\n", m.currentScreen);
    }
    if (++walk.passesOnScreen != 4) return;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;  // the last player, accepted
        case SCREEN_MAIN:
            if (walk.battleDone) {  // back from the battle: quit
                walk.quitAsked = true;
                press(plat::DIK_ESCAPE);
            } else if (!walk.shotMain) {
                walk.shotMain = true, walk.passesOnScreen = 0;
                press(plat::DIK_F12);
            } else {
                press(plat::DIK_S);
            }
            break;
        case SCREEN_SINGLE: press(walk.battleDone ? plat::DIK_B : walk.campaign ? plat::DIK_1 : plat::DIK_K); break;
        case SCREEN_INTRO_CRAWL: press(plat::DIK_ESCAPE); break;
        case SCREEN_MISSIONS: press(plat::DIK_ESCAPE); break;  // back from a retried mission's briefing
        case SCREEN_MAP_SINGLE:
            // A two-army skirmish map (the list puts the one-seat outpost first).
            if (walk.mapName) mapBrowser->selectText(walk.mapName);
            press(plat::DIK_RETURN);
            break;
        case SCREEN_SKIRMISH:
            walk.terrainName = menuText(19 + appState.mapInfo.terrainSet);
            if (!walk.shotSkirmish) {
                walk.shotSkirmish = true, walk.passesOnScreen = 0;
                press(plat::DIK_F12);
            } else {
                press(plat::DIK_RETURN);
            }
            break;
        case SCREEN_BRIEFING:
            // A mission retried after the battle: back to the menu instead.
            press(walk.battleDone ? plat::DIK_ESCAPE : plat::DIK_RETURN);
            walk.battleDone = true;
            break;
        case SCREEN_RESULTS:
            if (walk.shownResult < 0) walk.shownResult = appState.battleResult[0];
            if (resultsTable) walk.resultRows = std::max(walk.resultRows, int(resultsTable->rowCount));
            if (!walk.shotResults) {
                walk.shotResults = true, walk.passesOnScreen = -200;  // let the rows reveal first
                press(plat::DIK_F12);
            } else {
                readTheBars();
                press(plat::DIK_RETURN);
            }
            break;
        default: break;
    }
}

// In the quit box (no current screen change) the script answers Yes.

void scriptWithBox(cMenu& m) {
    const tHotspot* yes = hot(0);
    const tHotspot* no = hot(1);
    if (walk.quitAsked && !walk.quitBoxSeen && yes && no && !yes->disabled && !no->disabled) {
        const cGroupBox& f = m.boxFrames[0];
        const int rects[3][4] = {{f.x, f.y, f.w, f.h}, {yes->x, yes->y, yes->w, yes->h}, {no->x, no->y, no->w, no->h}};
        std::memcpy(walk.quitBox, rects, sizeof rects);
        walk.quitBoxSeen = true;
        // Over the fill, clear of the frame, the centred text and the buttons.
        inputLib->setCursorPos(f.x + 12, f.y + f.h / 2);
        walk.pointerPasses = 0;
    } else if (walk.pointerPasses >= 0 && walk.pointerPixels < 0 && ++walk.pointerPasses == 3) {
        constexpr uint16_t kBoxFill = 0x0841;
        const int x0 = inputLib->cursorX(), y0 = inputLib->cursorY();
        walk.pointerPixels = 0;
        for (int y = y0; y < y0 + 12; ++y)
            for (int x = x0; x < x0 + 12; ++x) walk.pointerPixels += graphicsLib->screen().pixel(x, y) != kBoxFill ? 1 : 0;
    }
    if (walk.quitAsked && walk.pointerPixels >= 0 && m.currentScreen == SCREEN_MAIN && walk.passesOnScreen > 4 &&
        walk.passesOnScreen % 8 == 0)
        press(plat::DIK_RETURN);
    script(m);
}

class MenuWalk : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        walk = Walk{};
        passes = 0;
        menuPassHook = scriptWithBox;
        battleLoopHooks.turnScript = countTurn;
        battleLoopHooks.readMouseInput = leaveBattle;
    }
    void TearDown() override {
        menuPassHook = nullptr;
        battleLoopHooks.turnScript = nullptr;
        battleLoopHooks.readMouseInput = nullptr;
    }

    // The shots the graphics library wrote, wherever it put them.
    std::vector<std::string> screenshots() const {
        std::vector<std::string> out;
        for (const std::string& folder : {dir_.file("Screenshots"), dir_.path()})
            for (const plat::DirEntry& e : plat::listDirectory(folder))
                if (e.name.rfind("SHOT", 0) == 0) out.push_back(plat::joinPath(folder, e.name));
        std::sort(out.begin(), out.end());
        return out;
    }

    apptest::KeepCurrentDirectory keep_;
    // The menus, films and battles wait for game time, which need not be the wall clock's.
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_F(MenuWalk, APlayerReachesASkirmishAndComesBackThroughTheResults) {
    ASSERT_EQ(initApplication(), INIT_READY);
    for (const void* hook : {(const void*)menuHooks.loadPlayerSettings, (const void*)menuHooks.playerDifficulty,
                             (const void*)menuHooks.readLastPlayer, (const void*)menuHooks.writeLastPlayer,
                             (const void*)menuHooks.settingsDifficulty, (const void*)menuHooks.storeDifficulty,
                             (const void*)menuHooks.deletePlayerFolder, (const void*)menuHooks.startMapEditor,
                             (const void*)mapReaderHooks.loadVoiceClips})
        EXPECT_NE(hook, nullptr) << "the running game answers the front end's hooks";
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    // After the battle the menu opens on the results.
    const bool results = std::find(walk.screens.begin(), walk.screens.end(), int(SCREEN_RESULTS)) != walk.screens.end();
    EXPECT_TRUE(results) << "the skirmish battle starts and its results follow";
    // The player gave no order: the units and buildings the map gave were
    // neither made nor bought by the player, and Spent is what the battle
    // cost (the upkeep, the intelligence and the research), read off the
    // results screen.
    EXPECT_EQ(walk.barsShown.size(), size_t(kResultBars)) << "the bars were read off the results screen";
    if (walk.barsShown.size() == size_t(kResultBars)) {
        EXPECT_EQ(walk.barsShown[0], 0) << "Units";
        EXPECT_EQ(walk.barsShown[1], 0) << "Buildings";
        for (int k = 2; k < 5; ++k) EXPECT_GE(walk.barsShown[size_t(k)], 0) << "bar " << k << " on the screen";
        EXPECT_EQ(walk.barsShown[5], walk.barsShown[2] + walk.barsShown[3] + walk.barsShown[4]) << "Spent";
    }
    EXPECT_EQ(walk.madeShown, 0) << "made";
    std::vector<int> road = {SCREEN_PROFILES, SCREEN_MAIN, SCREEN_SINGLE, SCREEN_MAP_SINGLE, SCREEN_SKIRMISH,
                             SCREEN_BRIEFING};
    if (results) road.push_back(SCREEN_RESULTS);
    road.push_back(SCREEN_MAIN);
    std::vector<int> met = walk.screens;
    met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
    ASSERT_GE(met.size(), road.size());
    EXPECT_EQ(std::vector<int>(met.begin(), met.begin() + long(road.size())), road);
    // The summary names the terrain set the battle draws.
    EXPECT_EQ(walk.terrainName, appState.mapInfo.terrainSet == TERRAIN_FOREST ? "Forest" : "Urban");
    // The quit box's Yes and No sit inside it, side by side.
    ASSERT_TRUE(walk.quitBoxSeen);
    const int(&box)[3][4] = walk.quitBox;
    for (int b = 1; b <= 2; ++b) {
        EXPECT_GE(box[b][0], box[0][0]) << b;
        EXPECT_GE(box[b][1], box[0][1]) << b;
        EXPECT_LE(box[b][0] + box[b][2], box[0][0] + box[0][2]) << b;
        EXPECT_LE(box[b][1] + box[b][3], box[0][1] + box[0][3]) << b;
    }
    EXPECT_LE(box[1][0] + box[1][2], box[2][0]) << "Yes left of No, apart";
    EXPECT_GE(walk.pointerPixels, 8) << "the pointer is drawn over the box";
    if (results) {
        EXPECT_GE(walk.turns, 1) << "the battle ran";
        EXPECT_GE(walk.resultRows, 2) << "the results table shows the player and the opponent";
    }
    // The skirmish set-up filled the record the battle started from.
    const tGameSetup& s = appState.gameSetup;
    EXPECT_EQ(s.singlePlayer, 1);
    EXPECT_EQ(s.fromSave, 0);
    const int32_t seed = s.randomSeed;
    EXPECT_LE(seed, 0x0FFFFFFF);
    EXPECT_TRUE(plat::isPlainName(s.mapFile)) << s.mapFile;
    EXPECT_TRUE(plat::equalsIgnoringCase(s.mapFile, "Duel.map")) << s.mapFile;
    ASSERT_GE(s.slotCount, 1);
    EXPECT_STREQ(s.slots[0].name, "Player");
    EXPECT_EQ(s.slots[0].kind, PLKIND_HUMAN);
    bool opponent = appState.mapInfo.otherCount > 0;
    for (int i = 1; i < s.slotCount; ++i) opponent = opponent || s.slots[i].kind == PLKIND_COMPUTER;
    EXPECT_TRUE(opponent) << "a skirmish starts only against a computer";
    if (results) {
        EXPECT_GT(walk.opponentRequests, 0) << "the computer opponent's script asks for its first works";
    }
    const std::vector<std::string> shots = screenshots();
    ASSERT_EQ(shots.size(), results ? 3u : 2u) << "main menu, skirmish set-up, results";
    for (const std::string& shot : shots) {
        const std::string bytes = testsupport::readFile(shot);
        ASSERT_GT(bytes.size(), 54u + 640u * 480u * 2u) << shot;
        EXPECT_EQ(bytes.substr(0, 2), "BM") << shot;
        if (std::getenv("WALK_DEBUG")) testsupport::writeFile("/tmp/walk-" + shot.substr(shot.size() - 12), bytes);
    }
    shutdownApplication();
    closeMainWindow();
    const std::vector<std::string> lines = splitLines(testsupport::readFile(dir_.file("Veskarn.log")));
    EXPECT_EQ(firstMissingInOrder(lines, {"[Initializing Menu]", "Reading hotspots...", "Reading menu information...",
                                          "Running menu...", "[Closing Menu]", "Deallocating memory...",
                                          "Releasing hotspots, fonts & menu graphics...", "[Initializing Menu]",
                                          "[Closing Menu]", "[Closing Application]"}),
              "");
}

TEST_F(MenuWalk, ThePlayerStartsTheCampaignsFirstMissionAndComesBackToTheMenu) {
    walk.campaign = true;
    ASSERT_EQ(initApplication(), INIT_READY);
    for (const void* hook : {(const void*)menuHooks.campaignLists, (const void*)menuHooks.playerSettings,
                             (const void*)menuHooks.savePlayerSettings, (const void*)menuHooks.setCampaignFlag,
                             (const void*)menuHooks.openPackedMap, (const void*)menuHooks.findMapFile})
        EXPECT_NE(hook, nullptr) << "the running game answers the campaign's hooks";
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    std::vector<int> met = walk.screens;
    met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
    // The track opens with its text crawl, then the briefing starts the
    // battle. A lost mission is retried from its briefing, which the script
    // leaves. The packed map is read from the data file.
    std::vector<int> road = {SCREEN_PROFILES, SCREEN_MAIN, SCREEN_SINGLE, SCREEN_INTRO_CRAWL, SCREEN_BRIEFING,
                             SCREEN_RESULTS};
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    EXPECT_EQ(log.find("Battle set-up failed"), std::string::npos) << log;
    // A mission not lost goes on to the next one, which the first map names
    // at its start: its opening crawl, then its briefing, which the script leaves.
    if (appState.battleResult[0] == 1)
        road.insert(road.end(), {SCREEN_BRIEFING, SCREEN_MISSIONS, SCREEN_SINGLE});
    else
        road.insert(road.end(), {SCREEN_INTRO_CRAWL, SCREEN_BRIEFING, SCREEN_MISSIONS, SCREEN_SINGLE});
    road.push_back(SCREEN_MAIN);
    EXPECT_EQ(met, road) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_NE(log.find("[Initializing Battle]"), std::string::npos) << "the briefing's start enters the battle";
    EXPECT_GE(walk.turns, 1) << "the battle ran";
    const tGameSetup& s = appState.gameSetup;
    EXPECT_EQ(s.campaignTrack, 1);
    EXPECT_EQ(s.packedMapFlag, 1);
    // The first map of the track after its opening text, or the next one.
    EXPECT_STREQ(s.mapFile, appState.battleResult[0] == 1 ? "CAMP01.MAP" : "CAMP02.MAP");
    ASSERT_EQ(s.slotCount, 1);
    EXPECT_STREQ(s.slots[0].name, "Player");
    // The progress is the player's: the opening seen, the mission reached.
    const tPlayerSettings* settings = menuHooks.playerSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->progress[0][0].flag, CAMPAIGN_LOCKED) << "the opening text, seen, is listed";
    EXPECT_EQ(settings->progress[0][1].flag, CAMPAIGN_OPEN);
    shutdownApplication();
    closeMainWindow();
}

// A track begun before opens on its mission list, which replays what the
// player has reached: the video between the missions, the opening text and a
// mission, whose briefing leads back to the list.
class MissionList : public MenuWalk {
protected:
    // Rows of the demo's first track: its opening text, CAMP01, the film, CAMP02.
    static void choose(int row) {
        listBox->select(row);
        press(plat::DIK_RETURN);
    }
    static void listScript(cMenu& m) {
        if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
            walk.screens.push_back(m.currentScreen);
            walk.passesOnScreen = 0;
        }
        ++walk.passesOnScreen;
        // In the quit box (no current screen change) the script answers Yes.
        if (walk.quitAsked && m.currentScreen == SCREEN_MAIN && walk.passesOnScreen > 4 && walk.passesOnScreen % 8 == 0)
            press(plat::DIK_RETURN);
        if (walk.passesOnScreen != 4) return;
        switch (m.currentScreen) {
            case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
            case SCREEN_MAIN:
                walk.quitAsked = walk.battleDone;
                press(walk.battleDone ? plat::DIK_ESCAPE : plat::DIK_S);
                break;
            case SCREEN_SINGLE: press(walk.battleDone ? plat::DIK_B : plat::DIK_1); break;
            case SCREEN_MISSIONS: {
                ++visits;
                if (visits == 1) rowsShown = shownRows();
                if (visits == 1) choose(2);
                else if (visits == 2) choose(0);
                else if (visits == 3) choose(3);
                else press(plat::DIK_ESCAPE), walk.battleDone = true;
                break;
            }
            case SCREEN_LIST_CRAWL:
                crawlText = appState.listCrawlText;
                press(plat::DIK_ESCAPE);
                break;
            case SCREEN_BRIEFING:
                briefingMap = appState.gameSetup.mapFile;
                press(plat::DIK_ESCAPE);
                break;
            default: break;
        }
    }
    static std::vector<std::string> shownRows() {
        std::vector<std::string> out;
        listBox->list.seek(0);
        while (const char* t = listBox->list.nextText(nullptr)) out.push_back(t);
        return out;
    }
    // Once a pass of the full-screen film: whether its subtitle band shows
    // anything, by the number of frames shown.
    static void watchSubtitleBand(uint32_t) {
        if (!pafLib || !graphicsLib) return;
        for (int slot = 1; slot <= 8; ++slot) {
            const int frames = pafLib->framesDecoded(slot);
            if (pafLib->language(slot) == -1 || frames == 0) continue;
            const cSurface& screen = graphicsLib->screen();
            bool lit = false;
            for (int y = 360; y < 400 && !lit; ++y)
                for (int x = 0; x < 640 && !lit; ++x) lit = screen.pixel(x, y) != 0;
            bandByFrame[frames] = lit;
        }
    }
    static int visits;
    static std::string crawlText, briefingMap;
    static std::vector<std::string> rowsShown;
    static std::map<int, bool> bandByFrame;
};
int MissionList::visits = 0;
std::string MissionList::crawlText, MissionList::briefingMap;
std::vector<std::string> MissionList::rowsShown;
std::map<int, bool> MissionList::bandByFrame;

TEST_F(MissionList, ReplaysTheFilmTheOpeningTextAndAMissionOfATrackBegunBefore) {
    visits = 0, crawlText.clear(), briefingMap.clear(), rowsShown.clear(), bandByFrame.clear();
    ASSERT_EQ(initApplication(), INIT_READY);
    // The player has reached the second mission of the first track.
    std::snprintf(appState.playerName, sizeof appState.playerName, "Player");
    configuration->loadPlayerSettings("Player");
    const uint8_t reached[4] = {CAMPAIGN_DONE, CAMPAIGN_DONE, CAMPAIGN_DONE, CAMPAIGN_OPEN};
    for (int i = 0; i < 4; ++i) configuration->settings().progress[0][i].flag = reached[i];
    ASSERT_EQ(configuration->savePlayerSettings(0), 1);
    menuPassHook = listScript;
    press(plat::DIK_ESCAPE);  // skips the intro
    testsupport::VirtualClock::onSleep(watchSubtitleBand);
    runApplication();
    testsupport::VirtualClock::onSleep(nullptr);
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    std::vector<int> met = walk.screens;
    met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
    const std::vector<int> road = {SCREEN_PROFILES, SCREEN_MAIN,     SCREEN_SINGLE,   SCREEN_MISSIONS,
                                   SCREEN_LIST_VIDEO, SCREEN_MISSIONS, SCREEN_LIST_CRAWL, SCREEN_MISSIONS,
                                   SCREEN_BRIEFING, SCREEN_MISSIONS, SCREEN_SINGLE,  SCREEN_MAIN};
    EXPECT_EQ(met, road);
    // The list names what each entry is, not the file that holds it.
    EXPECT_EQ(rowsShown, (std::vector<std::string>{"First Light: the orders", "First Light", "The crossing",
                                                   "Iron Bridge"}));
    EXPECT_EQ(crawlText, "The enemy is on the move, and the ford east of our camp is the only crossing for miles. Reach it first.")
        << "the opening text of the entry's map";
    EXPECT_EQ(briefingMap, "CAMP02.MAP") << "a replayed mission starts at its briefing";
    EXPECT_STREQ(appState.listVideoName, "ANIM01.PAF");
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    EXPECT_NE(log.find("Playing PAF file..."), std::string::npos) << "the chosen film played";
    EXPECT_EQ(log.find("Video ANIM01.PAF not played"), std::string::npos);
    // The film's subtitle is written in the menu's font under the picture for
    // its first five frames and wiped on the sixth.
    ASSERT_EQ(bandByFrame.size(), 12u);
    for (const auto& [frame, lit] : bandByFrame) EXPECT_EQ(lit, frame <= 5) << "frame " << frame;
    shutdownApplication();
    closeMainWindow();
}

// Campaign III before the first two are finished: the player is asked, says
// Yes, and the track's first mission opens with its text and briefing; a
// track that has no mission to open says so instead of doing nothing.
class CampaignThree : public MenuWalk {
protected:
    struct Seen {
        std::vector<std::string> boxTexts;  // each box's first line, in order
        std::string briefingMap;
        std::string question, noMission;  // the texts of menu strings 133 and 142
        bool asked = false, done = false;
        int boxPasses = 0;
    };
    static Seen seen;
    static tCampaignLists withoutThirdTrack;
    static bool boxOpen() {
        const tHotspot* b = hot(0);
        return b && !b->disabled;
    }
    static void script(cMenu& m) {
        if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
            walk.screens.push_back(m.currentScreen);
            walk.passesOnScreen = 0;
        }
        // The menu's texts are gone once the application has shut down.
        seen.question = menuText(133), seen.noMission = menuText(142);
        if (boxOpen()) {
            if (seen.boxTexts.empty() || seen.boxTexts.back() != m.descriptionLines[0][0])
                seen.boxTexts.push_back(m.descriptionLines[0][0]);
            if (++seen.boxPasses % 8 == 0) press(plat::DIK_RETURN);  // yes, or OK
            walk.passesOnScreen = 0;  // a box closed on the same screen: that screen is met anew
            return;
        }
        if (++walk.passesOnScreen != 4) return;
        switch (m.currentScreen) {
            case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
            case SCREEN_MAIN:
                walk.quitAsked = seen.done;
                press(seen.done ? plat::DIK_ESCAPE : plat::DIK_S);
                break;
            case SCREEN_SINGLE:
                seen.done = seen.asked;
                press(seen.asked ? plat::DIK_B : plat::DIK_3);
                seen.asked = true;
                break;
            case SCREEN_BRIEFING: seen.briefingMap = appState.gameSetup.mapFile; [[fallthrough]];
            case SCREEN_INTRO_CRAWL:
            case SCREEN_MISSIONS: press(plat::DIK_ESCAPE); break;
            default: break;
        }
    }
    std::vector<int> play() {
        seen = Seen{};
        menuPassHook = script;
        press(plat::DIK_ESCAPE);  // skips the intro
        runApplication();
        EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
        std::vector<int> met = walk.screens;
        met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
        shutdownApplication();
        closeMainWindow();
        return met;
    }
};
CampaignThree::Seen CampaignThree::seen;

// A box shows its text wrapped: its first line begins the text.
bool startsWith(const std::string& text, const std::string& line) { return !line.empty() && text.rfind(line, 0) == 0; }
tCampaignLists CampaignThree::withoutThirdTrack;

TEST_F(CampaignThree, YesOpensTheTracksFirstMissionOrSaysWhyNot) {
    ASSERT_EQ(initApplication(), INIT_READY);
    std::vector<int> met = play();
    EXPECT_EQ(met, (std::vector<int>{SCREEN_PROFILES, SCREEN_MAIN, SCREEN_SINGLE, SCREEN_INTRO_CRAWL, SCREEN_BRIEFING,
                                     SCREEN_MISSIONS, SCREEN_SINGLE, SCREEN_MAIN}));
    EXPECT_EQ(seen.briefingMap, "CAMP04.MAP");
    ASSERT_GE(seen.boxTexts.size(), 1u);
    EXPECT_TRUE(startsWith(seen.question, seen.boxTexts[0])) << "the question Yes answered: " << seen.boxTexts[0];

    // The same track without a mission: the answer is explained.
    walk = Walk{};
    ASSERT_EQ(initApplication(), INIT_READY);
    withoutThirdTrack = *menuHooks.campaignLists();
    withoutThirdTrack.tracks[2].count = 0;
    menuHooks.campaignLists = [] { return static_cast<const tCampaignLists*>(&withoutThirdTrack); };
    met = play();
    EXPECT_EQ(met, (std::vector<int>{SCREEN_PROFILES, SCREEN_MAIN, SCREEN_SINGLE, SCREEN_MAIN}));
    ASSERT_GE(seen.boxTexts.size(), 2u);
    EXPECT_TRUE(startsWith(seen.noMission, seen.boxTexts[1])) << "why Yes led back to the menu: " << seen.boxTexts[1];
}

// The single-player load screen on two saves of the player: the first is
// shown and deleted after the question, the second, written by a running
// battle, is loaded into a battle that goes on from its turn; after its
// results the player leaves through the main menu.
class LoadGame : public MenuWalk {
protected:
    struct Seen {
        int rowsAtStart = -1, rowsAfterDelete = -1;
        std::string title;
        int fromSave = -1;
        int loads = 0;
        uint64_t hashAfterLoad = 0;
        int32_t turnAfterLoad = -1;
    };
    static Seen seen;
    static int (*gameLoad)(const char*);
    static int loadAndLook(const char* name) {
        const int loaded = gameLoad(name);
        ++seen.loads;
        if (loaded) seen.hashAfterLoad = worldChecksum(), seen.turnAfterLoad = multi->tickSyncAtual;
        return loaded;
    }
    static bool boxOpen() {
        const tHotspot* b = hot(0);
        return b && !b->disabled;
    }
    static void script(cMenu& m) {
        if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
            walk.screens.push_back(m.currentScreen);
            walk.passesOnScreen = 0;
        }
        const int pass = ++walk.passesOnScreen;
        if (boxOpen()) {
            if (pass % 8 == 0) press(plat::DIK_RETURN);  // yes, or OK
            return;
        }
        if (m.currentScreen == SCREEN_LOAD_SINGLE) {
            if (pass == 4) {
                seen.rowsAtStart = listBox->list.count();
                seen.title = appState.mapInfo.title;
                seen.fromSave = appState.gameSetup.fromSave;
                press(plat::DIK_DELETE);
            } else if (pass == 60) {
                seen.rowsAfterDelete = listBox->list.count();
                press(plat::DIK_RETURN);
            } else if (pass == 120) {
                press(plat::DIK_ESCAPE);  // the load did not leave the screen
            }
            return;
        }
        // A screen reopened under a message box acts again once the box is gone.
        if (pass % 40 != 4) return;
        switch (m.currentScreen) {
            case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
            case SCREEN_MAIN:
                walk.quitAsked = walk.battleDone;
                press(walk.battleDone ? plat::DIK_ESCAPE : plat::DIK_S);
                break;
            case SCREEN_SINGLE: press(walk.battleDone ? plat::DIK_B : plat::DIK_L); break;
            case SCREEN_RESULTS: press(plat::DIK_RETURN); break;
            default: break;
        }
        if (m.currentScreen != SCREEN_LOAD_SINGLE && seen.loads > 0) walk.battleDone = true;
    }
};
LoadGame::Seen LoadGame::seen;
int (*LoadGame::gameLoad)(const char*) = nullptr;

TEST_F(LoadGame, ShowsDeletesAndLoadsASaveIntoABattleThatGoesOnFromItsTurn) {
    seen = Seen{};
    const std::string folder = dir_.file("Players/Player");
    ASSERT_TRUE(plat::createDirectories(folder));
    // A skirmish on Duel against a computer, saved by the game at turn 20
    // into the player's folder; the player's seat carries the player's name.
    uint64_t hashAtSave = 0;
    int32_t savedTurn = -1;
    {
        std::string error;
        BattleRunner seating;
        tRunnerSlots slots;
        slots.given = true, slots.computers = 0x2, slots.difficulty = 1;
        ASSERT_TRUE(seating.load(dir_.path(), "Duel.MAP", 1, error, slots)) << error;
        // The front end's summary of the chosen map, which the save carries.
        ASSERT_TRUE(readMapInfo(dir_.file("Maps/Duel.MAP").c_str(), &appState.mapInfo, 0));
        tGameSetup setup = appState.gameSetup;
        std::snprintf(setup.slots[0].name, sizeof setup.slots[0].name, "Player");
        ASSERT_EQ(setup.slots[0].kind, PLKIND_HUMAN);
        tBattleEnvironment env;
        env.installFolder = dir_.path().c_str();
        BattleRunner runner;
        ASSERT_TRUE(runner.load(setup, env, error)) << error;
        // A headless battle reads no texts: its computer player takes the
        // name the game's own text gives it.
        std::snprintf(players->info(1)->name, sizeof players->info(1)->name, "%s 1", "Computer");
        for (int t = 0; t < 20; ++t) runner.runTurn();
        // Saved through the battle's dialog: the name typed into the save
        // page's field, Save, and the command's turn writes the file.
        currentSaveControl().setPlayerFolder(folder);
        saveGameFeature->init(currentSaveControl(), 1);
        static uint64_t hashAtCommand;
        static int32_t turnAtCommand;
        static void (*saveGame)(const char*);
        saveGame = multiHooks.saveGame;
        multiHooks.saveGame = [](const char* name) {
            hashAtCommand = worldChecksum(), turnAtCommand = multi->tickSyncAtual;
            saveGame(name);
        };
        saveGameFeature->setFieldText("B");
        saveGameFeature->handleInput(186);
        for (int t = 0; t < 4; ++t) runner.runTurn();
        multiHooks.saveGame = saveGame;
        ASSERT_TRUE(plat::fileExists(folder + "/B.SAV"));
        hashAtSave = hashAtCommand;
        savedTurn = turnAtCommand;
    }
    // A save of the same player whose header alone is readable: the one
    // deleted. Its map is the duel's (a save of a missing map is not listed).
    tGameSetup setup{};
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "Duel.MAP");
    setup.singlePlayer = 1, setup.packedMapFlag = 0, setup.slotCount = 1;
    std::snprintf(setup.slots[0].name, sizeof setup.slots[0].name, "Player");
    tMapInfo map{};
    ASSERT_TRUE(readMapInfo(dir_.file("Maps/Duel.MAP").c_str(), &map, 0));
    std::snprintf(map.title, sizeof map.title, "River");
    const std::vector<uint8_t> bytes = buildSaveFile(makeSaveHeader("A.SAV", setup, map));
    testsupport::writeFile(folder + "/A.SAV", std::string(bytes.begin(), bytes.end()));
    battleLoopHooks.turnScript = countTurn;

    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_NE(savedBattleHooks.loadAtStart, nullptr);
    gameLoad = savedBattleHooks.loadAtStart;
    savedBattleHooks.loadAtStart = loadAndLook;
    menuPassHook = script;
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_EQ(seen.rowsAtStart, 2);
    EXPECT_EQ(seen.title, "River") << "the first save is selected and set up";
    EXPECT_EQ(seen.fromSave, 1);
    EXPECT_EQ(seen.rowsAfterDelete, 1);
    EXPECT_FALSE(plat::fileExists(folder + "/A.SAV")) << "the question's yes deletes the first save";
    EXPECT_TRUE(plat::fileExists(folder + "/B.SAV"));
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    EXPECT_EQ(log.find("Battle set-up failed"), std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_EQ(seen.loads, 1);
    EXPECT_EQ(seen.turnAfterLoad, savedTurn) << "the battle resumes at the saved turn";
    EXPECT_EQ(seen.hashAfterLoad, hashAtSave) << "with the saved state";
    EXPECT_GT(walk.turns, savedTurn + 10) << "and runs on from it";
    std::vector<int> met = walk.screens;
    met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
    EXPECT_EQ(met, (std::vector<int>{SCREEN_PROFILES, SCREEN_MAIN, SCREEN_SINGLE, SCREEN_LOAD_SINGLE, SCREEN_RESULTS,
                                     SCREEN_MAIN}));
    savedBattleHooks.loadAtStart = gameLoad;
    shutdownApplication();
    closeMainWindow();
}

// What the menu sets around its screens: the gamma of the stored brightness,
// the loading pictures of the last video background, and the window given up
// to the map editor.
TEST_F(MenuWalk, TheMenuSetsTheGammaOfTheBrightnessAndGivesTheScreenToTheMapEditor) {
    apptest::ScopedEnv editor("VESKARN_MAP_EDITOR", "/bin/true");
    ASSERT_EQ(initApplication(), INIT_READY);
    for (const void* hook : {(const void*)menuHooks.showLoadingScreen, (const void*)menuHooks.setLoadingPictureSet,
                             (const void*)menuHooks.releaseLoadingScreen, (const void*)menuHooks.minimiseWindow})
        EXPECT_NE(hook, nullptr) << "the running game answers the menu's screen hooks";
    // A menu started by hand on the brightest screen sets its gamma at once.
    appState.brightness = 8;
    appState.startScreen = SCREEN_MAIN;
    initMenu();
    EXPECT_DOUBLE_EQ(graphicsLib->gamma(), cGraphicsLib::gammaByBrightness(8));
    closeMenu();
    appState.startScreen = SCREEN_PROFILES;
    const int minimisedBefore = plat::minimiseCount();
    static double gammaSeen = 0;
    static int loadingSet = -9;
    gammaSeen = 0, loadingSet = -9;
    menuPassHook = [](cMenu& m) {
        if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
            walk.screens.push_back(m.currentScreen);
            walk.passesOnScreen = 0;
        }
        const int pass = ++walk.passesOnScreen;
        if (m.currentScreen == SCREEN_PROFILES && pass == 4) press(plat::DIK_RETURN);
        if (m.currentScreen != SCREEN_MAIN) return;
        if (pass == 4) {
            gammaSeen = graphicsLib->gamma();
            loadingSet = loadLib->pictureSet();
            press(plat::DIK_E);
        } else if (pass % 40 == 30) {
            press(plat::DIK_Q);
        } else if (pass > 30 && pass % 8 == 0) {
            press(plat::DIK_RETURN);
        }
    };
    press(plat::DIK_ESCAPE);
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_DOUBLE_EQ(gammaSeen, cGraphicsLib::gammaByBrightness(appState.brightness));
    EXPECT_LT(cGraphicsLib::gammaByBrightness(8), cGraphicsLib::gammaByBrightness(4));
    EXPECT_EQ(cGraphicsLib::gammaByBrightness(4), 1.0) << "the stored default leaves the colours";
    EXPECT_EQ(loadingSet, cLoadLib::SET_MULTI) << "the main menu's film background chooses the next loading pictures";
    EXPECT_EQ(plat::minimiseCount(), minimisedBefore + 1) << "the started editor takes the screen";
    shutdownApplication();
    closeMainWindow();
}

// The multiplayer menu is reached here through a lobby launch; the road
// then goes on over a LAN connection opened by the test, as the connection
// screen would.
void openLoopbackConnection() {
    tLanSettings lan;
    constexpr uint32_t kWalkLoopback = 0x7F000001;
    lan.bindAddress = kWalkLoopback, lan.hostPort = 0, lan.discovery = {{kWalkLoopback, 0}};
    communicationLib->setLanSettings(lan);
    ASSERT_EQ(communicationLib->openConnection(CONN_LAN, nullptr), 1);
    appState.lobbyLaunched = 0;
}

// A co-op campaign hosted from the multiplayer menu: the track's first
// mission is set up for two, the game's name is asked with the player's
// preset, and the room opens for the partner.
class CoopStart : public MenuWalk {
protected:
    static void script(cMenu& m) {
        if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
            walk.screens.push_back(m.currentScreen);
            walk.passesOnScreen = 0;
        }
        const int pass = ++walk.passesOnScreen;
        const tHotspot* nameField = hot(186);
        if (nameField && !nameField->disabled && nameField->editBuffer) askedName = nameField->editBuffer;
        if (m.currentScreen == SCREEN_COOP_WAIT && gameRoom && !walk.battleDone) {
            walk.battleDone = true;
            roomHost = gameRoom->hostId, sessionOpen = communicationLib->sessionOpen();
        }
        bool box = false;
        for (int n : {0, 1, 2, 186})
            if (const tHotspot* b = hot(n); b && !b->disabled) box = true;
        if (box) {
            if (pass % 8 == 0) ++boxesAnswered, press(plat::DIK_RETURN);
            return;
        }
        // The boxes end on the same screen: it acts again after them.
        const bool again = boxesAnswered > 0 && pass % 8 == 4;
        if (pass != 4 && !again) return;
        switch (m.currentScreen) {
            case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
            case SCREEN_MAIN: press(walk.battleDone ? plat::DIK_Q : plat::DIK_M); break;
            case SCREEN_MULTI:
                if (walk.battleDone) {
                    press(plat::DIK_ESCAPE);
                } else {
                    openLoopbackConnection();
                    press(plat::DIK_1);
                }
                break;
            // Nobody joins: the host gives up the wait and the way back leads home.
            case SCREEN_COOP_WAIT: case SCREEN_SESSIONS: case SCREEN_CONNECTION: press(plat::DIK_ESCAPE); break;
            default: break;
        }
    }
    static std::string askedName;
    static int boxesAnswered;
    static int32_t roomHost;
    static bool sessionOpen;
};
std::string CoopStart::askedName;
int CoopStart::boxesAnswered = 0;
int32_t CoopStart::roomHost = 0;
bool CoopStart::sessionOpen = false;

TEST_F(CoopStart, AsksTheGameNameAndOpensTheRoomForThePartner) {
    askedName.clear(), boxesAnswered = 0, roomHost = 0, sessionOpen = false;
    ASSERT_EQ(initApplication(), INIT_READY);
    appState.lobbyLaunched = 1, appState.lobbyHost = 1;
    menuPassHook = script;
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    std::vector<int> met = walk.screens;
    met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
    ASSERT_GE(met.size(), 3u);
    // The lobby's host goes from its profile straight to the multiplayer menu.
    EXPECT_EQ(std::vector<int>(met.begin(), met.begin() + 3),
              (std::vector<int>{SCREEN_PROFILES, SCREEN_MULTI, SCREEN_COOP_WAIT}));
    EXPECT_EQ(askedName, "Player") << "the game's name is preset to the player's";
    EXPECT_TRUE(sessionOpen) << "the room hosts a session";
    EXPECT_NE(roomHost, 0);
    const tGameSetup& s = appState.gameSetup;
    EXPECT_EQ(s.singlePlayer, 0);
    EXPECT_EQ(s.campaignTrack, 1);
    EXPECT_EQ(s.hostId, roomHost);
    EXPECT_STREQ(s.mapFile, "CAMP01.MAP");
    ASSERT_EQ(s.slotCount, 2) << "the partner's slot waits for the partner";
    EXPECT_STREQ(s.slots[0].name, "Player");
    EXPECT_EQ(s.slots[0].netId, roomHost);
    EXPECT_EQ(appState.sessionMaxPlayers, 2);
    appState.lobbyLaunched = 0, appState.lobbyHost = 0;
    shutdownApplication();
    closeMainWindow();
}

// A new multiplayer game: the map chosen on screen 11 is hosted, the room
// seats the host alone (nobody to play against yet: start stays greyed),
// and leaving the room of a lobby launch closes the connection. The room's
// frame is read for the ready marks' legend: where the font drew texts, and
// whether the screen shows them there.
class HostNewGame : public MenuWalk {
protected:
    struct DrawnText {
        int font = 0, x = 0, y = 0;
        std::string text;
    };
    static void noteText(int font, int x, int y, const char* text) { drawn.push_back({font, x, y, text}); }
    // The next frame draws everything anew, its texts noted.
    static void noteTheNextFrame(cMenu& m) {
        drawn.clear();
        fontLib->setTextListener(noteText);
        m.markAll();
    }
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool meets(const Rect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
        bool inside(const Rect& o) const { return left >= o.left && right <= o.right && top >= o.top && bottom <= o.bottom; }
    };
    static Rect rectOf(const DrawnText& t) {
        return {t.x, t.y, t.x + fontLib->textWidth(t.font, t.text.c_str()), t.y + fontLib->lineHeight(t.font)};
    }
    static Rect rectOf(const tHotspot& h) { return {h.x, h.y, h.x + h.w, h.y + h.h}; }
    // The legend of the ready marks on the frame noted: its lines in a row of
    // the font's draws that together say the whole text, each shown on the
    // screen in the hint colour; and what it runs into: a used row, another
    // text (the line beside Start, a caption) or a box's outline.
    static void lookAtTheLegend() {
        constexpr uint16_t kHint = 0xE71C;
        const std::string legend = menuText(291);
        for (size_t first = 0; first < drawn.size() && seen.legendLines.empty(); ++first) {
            std::string said;
            for (size_t k = first; k < drawn.size() && said.size() < legend.size(); ++k) {
                said += (said.empty() ? "" : " ") + drawn[k].text;
                if (said == legend) seen.legendLines.assign(drawn.begin() + long(first), drawn.begin() + long(k) + 1);
            }
        }
        if (seen.legendLines.empty()) return;
        Rect area = rectOf(seen.legendLines[0]);
        seen.legendShown = true;
        for (const DrawnText& line : seen.legendLines) {
            seen.legendShown = seen.legendShown && apptest::textShownAt(line.font, line.x, line.y, line.text, kHint);
            const Rect r = rectOf(line);
            area = {std::min(area.left, r.left), std::min(area.top, r.top), std::max(area.right, r.right),
                    std::max(area.bottom, r.bottom)};
        }
        seen.legendArea = area;
        for (int r = 0; r < gameRoom->usedRecords(); ++r)
            for (int h : {57 + 2 * r, 73 + 4 * r, 75 + 4 * r, 111 + 2 * r, 112 + 2 * r})
                if (hot(h) && area.meets(rectOf(*hot(h)))) seen.legendRunsInto += "row " + std::to_string(r + 1) + "; ";
        for (const DrawnText& t : drawn)
            if (std::find_if(seen.legendLines.begin(), seen.legendLines.end(), [&](const DrawnText& l) {
                    return l.x == t.x && l.y == t.y && l.text == t.text;
                }) == seen.legendLines.end() && !t.text.empty() && area.meets(rectOf(t)))
                seen.legendRunsInto += "\"" + t.text + "\"; ";
        for (int b = 0; b < 4; ++b) {
            const cGroupBox& box = groupBoxes[b];
            const Rect outer{box.x, box.y, box.x + box.w, box.y + box.h};
            const Rect inner{box.x + 1, box.y + 1, box.x + box.w - 1, box.y + box.h - 1};
            if (area.meets(outer) && !area.inside(inner)) seen.legendRunsInto += "box " + std::to_string(b + 1) + "; ";
        }
        if (!area.inside(Rect{0, 0, 640, 480})) seen.legendRunsInto += "the screen's edge; ";
    }
    static void script(cMenu& m) {
        if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
            walk.screens.push_back(m.currentScreen);
            walk.passesOnScreen = 0;
        }
        const int pass = ++walk.passesOnScreen;
        bool box = false;
        for (int n : {0, 1, 2, 186})
            if (const tHotspot* b = hot(n); b && !b->disabled) box = true;
        if (box) {
            if (pass % 8 == 0) press(plat::DIK_RETURN);
            return;
        }
        if (m.currentScreen == SCREEN_ROOM_NEW && pass == 5) return noteTheNextFrame(m);
        if (pass != 6) return;
        switch (m.currentScreen) {
            case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
            case SCREEN_MAIN: press(walk.battleDone ? plat::DIK_Q : plat::DIK_M); break;
            case SCREEN_MULTI:
                openLoopbackConnection();
                press(plat::DIK_K);
                break;
            case SCREEN_MAP_MULTI:
                mapBrowser->selectText(walk.mapName);
                press(plat::DIK_RETURN);
                break;
            case SCREEN_ROOM_NEW:
                fontLib->setTextListener(nullptr);
                lookAtTheLegend();
                seen.hosted = communicationLib->sessionOpen();
                seen.host = gameRoom->records[0].pos[0];
                seen.second = gameRoom->records[0].pos[1];
                seen.rows = gameRoom->usedRecords();
                seen.startState = hot(109) ? hot(109)->state : -1;
                seen.maxPlayers = appState.sessionMaxPlayers;
                walk.battleDone = true;
                appState.lobbyLaunched = 1;  // leaving goes back through the lobby's road
                press(plat::DIK_ESCAPE);
                break;
            default: break;
        }
    }
    struct Seen {
        bool hosted = false;
        tRoomPosition host{}, second{};
        int rows = 0, startState = -1, maxPlayers = 0;
        std::vector<DrawnText> legendLines;  // the legend's lines as drawn
        bool legendShown = false;            // every line is on the screen
        Rect legendArea;
        std::string legendRunsInto;          // what the legend meets, if anything
    };
    // The legend is there, whole, on the screen, and meets nothing else.
    static void expectTheLegendClear() {
        ASSERT_FALSE(seen.legendLines.empty()) << "no ready legend drawn";
        EXPECT_TRUE(seen.legendShown) << "the legend's lines are not on the screen";
        EXPECT_EQ(seen.legendRunsInto, "") << "the legend at (" << seen.legendArea.left << "," << seen.legendArea.top
                                           << ")-(" << seen.legendArea.right << "," << seen.legendArea.bottom << ")";
    }
    // Hosts `mapName` and looks at its room.
    void hostAndLeave(const char* mapName) {
        seen = Seen{};
        walk.mapName = mapName;
        ASSERT_EQ(initApplication(), INIT_READY);
        appState.lobbyLaunched = 1, appState.lobbyHost = 1;
        menuPassHook = script;
        press(plat::DIK_ESCAPE);
        runApplication();
    }
    static Seen seen;
    static std::vector<DrawnText> drawn;
};
HostNewGame::Seen HostNewGame::seen;
std::vector<HostNewGame::DrawnText> HostNewGame::drawn;

TEST_F(HostNewGame, TheChosenMapOpensARoomThatSeatsTheHost) {
    hostAndLeave("Duel");
    std::vector<int> met = walk.screens;
    met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
    // The lobby's host goes from its profile straight to the multiplayer menu.
    EXPECT_EQ(met, (std::vector<int>{SCREEN_PROFILES, SCREEN_MULTI, SCREEN_MAP_MULTI, SCREEN_ROOM_NEW, SCREEN_MAIN}));
    EXPECT_TRUE(seen.hosted);
    EXPECT_EQ(seen.host.state, ROOMPOS_TAKEN);
    EXPECT_NE(seen.host.id, 0);
    EXPECT_EQ(seen.second.state, ROOMPOS_OPEN);
    EXPECT_EQ(seen.rows, 2);
    EXPECT_EQ(seen.maxPlayers, 2);
    EXPECT_EQ(seen.startState, HOT_UNAVAILABLE) << "nobody to play against yet";
    expectTheLegendClear();
    const tGameSetup& s = appState.gameSetup;
    EXPECT_EQ(s.singlePlayer, 0);
    EXPECT_EQ(s.pauseRule, 2);
    EXPECT_FALSE(communicationLib->sessionOpen()) << "leaving the room closed the connection";
    appState.lobbyLaunched = 0, appState.lobbyHost = 0;
    shutdownApplication();
    closeMainWindow();
}

// A map of eight seats fills the players' box with rows: the ready marks'
// legend still shows, whole, clear of the last row, the line beside Start,
// every other text and every box's outline.
TEST_F(HostNewGame, ARoomOfEightRowsShowsTheReadyLegendClearOfTheRows) {
    hostAndLeave("Crossroads");
    EXPECT_EQ(seen.rows, 8);
    EXPECT_EQ(seen.startState, HOT_UNAVAILABLE);
    expectTheLegendClear();
    appState.lobbyLaunched = 0, appState.lobbyHost = 0;
    shutdownApplication();
    closeMainWindow();
}

// A saved multiplayer game hosted from screen 12: the room seats the host
// where its name was saved and keeps the other saved player's place open.
class HostSavedGame : public MenuWalk {
protected:
    static void script(cMenu& m) {
        if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
            walk.screens.push_back(m.currentScreen);
            walk.passesOnScreen = 0;
        }
        const int pass = ++walk.passesOnScreen;
        bool box = false;
        for (int n : {0, 1, 2, 186})
            if (const tHotspot* b = hot(n); b && !b->disabled) box = true;
        if (box) {
            if (pass % 8 == 0) press(plat::DIK_RETURN);
            return;
        }
        if (pass != 6) return;
        switch (m.currentScreen) {
            case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
            case SCREEN_MAIN: press(walk.battleDone ? plat::DIK_Q : plat::DIK_M); break;
            case SCREEN_MULTI:
                openLoopbackConnection();
                press(plat::DIK_L);
                break;
            case SCREEN_LOAD_MULTI: press(plat::DIK_RETURN); break;
            case SCREEN_ROOM_SAVED:
                for (int p = 0; p < 2; ++p) seen[p] = gameRoom->records[p].pos[0];
                sideLocked = hot(57) && hot(57)->state == HOT_UNAVAILABLE;
                walk.battleDone = true;
                appState.lobbyLaunched = 1;
                press(plat::DIK_ESCAPE);
                break;
            default: break;
        }
    }
    static tRoomPosition seen[2];
    static bool sideLocked;
};
tRoomPosition HostSavedGame::seen[2];
bool HostSavedGame::sideLocked = false;

TEST_F(HostSavedGame, TheSavedGamesRoomSeatsTheHostUnderItsSavedName) {
    seen[0] = seen[1] = tRoomPosition{}, sideLocked = false;
    const std::string folder = dir_.file("Players/Player");
    ASSERT_TRUE(plat::createDirectories(folder));
    tGameSetup setup{};
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "Duel.MAP");
    setup.pauseRule = 3, setup.slotCount = 2;
    std::snprintf(setup.slots[0].name, sizeof setup.slots[0].name, "Bea");
    std::snprintf(setup.slots[1].name, sizeof setup.slots[1].name, "player");
    setup.slots[1].mapPlayer = 1, setup.slots[1].side = 1;
    tMapInfo map{};
    // The duel of the installation, found by its id (the lists leave out
    // saves of missing maps).
    {
        tMapInfo duel{};
        ASSERT_TRUE(readMapInfo(dir_.file("Maps/Duel.MAP").c_str(), &duel, 0));
        std::memcpy(map.mapId, duel.mapId, sizeof map.mapId);
    }
    std::snprintf(map.title, sizeof map.title, "Duel");
    map.humanCount = 2, map.humanSlots[1] = {1, 1};
    const std::vector<uint8_t> bytes = buildSaveFile(makeSaveHeader("M.SAV", setup, map));
    testsupport::writeFile(folder + "/M.SAV", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(initApplication(), INIT_READY);
    appState.lobbyLaunched = 1, appState.lobbyHost = 1;
    menuPassHook = script;
    press(plat::DIK_ESCAPE);
    runApplication();
    std::vector<int> met = walk.screens;
    met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
    EXPECT_EQ(met, (std::vector<int>{SCREEN_PROFILES, SCREEN_MULTI, SCREEN_LOAD_MULTI, SCREEN_ROOM_SAVED,
                                     SCREEN_MAIN}));
    EXPECT_EQ(seen[0].state, ROOMPOS_OPEN) << "Bea's place waits for Bea";
    EXPECT_EQ(seen[1].state, ROOMPOS_TAKEN) << "the host's saved name, in another case";
    EXPECT_NE(seen[1].id, 0);
    EXPECT_TRUE(sideLocked) << "a saved game's sides stay";
    EXPECT_EQ(appState.gameSetup.fromSave, 1);
    appState.lobbyLaunched = 0, appState.lobbyHost = 0;
    shutdownApplication();
    closeMainWindow();
}

// The campaign's first mission played with a scripted stream: the column
// reaching the ford wins, the settings file then holds the mission flags and
// the carried switch word; the column staying home loses when the timer runs out.
class CampaignMission : public MenuWalk {
protected:
    void play(const char* stream) {
        walk.campaign = true;
        std::string error;
        ASSERT_TRUE(parseOrderStream(testsupport::readFile(dir_.file("Maps/" + std::string(stream))), walk.orders, error))
            << error;
        ASSERT_FALSE(walk.orders.empty());
        ASSERT_EQ(initApplication(), INIT_READY);
        press(plat::DIK_ESCAPE);
        runApplication();
        log_ = testsupport::readFile(dir_.file("Veskarn.log"));
    }
    std::string log_;
};

TEST_F(CampaignMission, TheVictoryStreamWinsAndTheSettingsKeepTheFlagsAndTheCarriedSwitch) {
    play("CAMP01.win.orders");
    EXPECT_EQ(appState.battleResult[0], 0) << log_.substr(log_.size() > 3000 ? log_.size() - 3000 : 0);
    EXPECT_EQ(appState.battleResult[1], 0) << "the rules ended the battle, not the player";
    EXPECT_LT(walk.turns, 1200) << "the battle ended by its rules";
    EXPECT_TRUE(walk.resultBoxLeft) << "the player left it through the result box";
    EXPECT_EQ(walk.shownResult, 0) << "the results screen shows the win";
    EXPECT_STREQ(appState.gameSetup.mapFile, "CAMP02.MAP") << "the next mission follows";
    // The settings file as a later start reads it.
    ASSERT_TRUE(configuration);
    configuration->loadPlayerSettings("Player");
    const tPlayerSettings& s = configuration->settings();
    EXPECT_EQ(s.progress[0][1].flag, CAMPAIGN_DONE) << "CAMP01 won";
    EXPECT_NE(s.progress[0][3].flag, CAMPAIGN_LOCKED) << "CAMP02 open";
    EXPECT_EQ(s.progress[0][3].switches, 0x0002) << "switch 241 carried";
    shutdownApplication();
    closeMainWindow();
}

TEST_F(CampaignMission, TheDefeatStreamLosesWhenTheTimerRunsOut) {
    play("CAMP01.lose.orders");
    EXPECT_EQ(appState.battleResult[0], 1) << log_.substr(log_.size() > 3000 ? log_.size() - 3000 : 0);
    EXPECT_EQ(appState.battleResult[1], 0);
    EXPECT_EQ(walk.shownResult, 1) << "turns " << walk.turns << " passes " << passes;
    EXPECT_STREQ(appState.gameSetup.mapFile, "CAMP01.MAP") << "a lost mission is played again";
    shutdownApplication();
    closeMainWindow();
}

// The one-seat outpost's own game has objectives: its briefing scrolls the
// orders and its objectives column names them.
struct OutpostBriefing {
    int briefingLines = -1, objectiveLines = -1;
    std::string objectives;
} outpostBriefing;

void outpostMenu(cMenu& m) {
    if (m.currentScreen == SCREEN_BRIEFING && outpostBriefing.briefingLines < 0 && briefingText &&
        walk.passesOnScreen == 3) {
        outpostBriefing.briefingLines = briefingText->lines.count();
        outpostBriefing.objectiveLines = m.lineCounts[1];
        for (int i = 0; i < m.lineCounts[1] && i < 16; ++i) outpostBriefing.objectives += std::string(m.descriptionLines[1][i]) + " ";
    }
    scriptWithBox(m);
}

TEST_F(MenuWalk, TheOutpostBriefingSaysItsObjective) {
    outpostBriefing = OutpostBriefing{};
    walk.mapName = "Outpost";
    menuPassHook = outpostMenu;
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    shutdownApplication();
    closeMainWindow();
    EXPECT_GT(outpostBriefing.briefingLines, 1) << "the orders scroll, not \"No briefing.\"";
    EXPECT_GT(outpostBriefing.objectiveLines, 0);
    EXPECT_NE(outpostBriefing.objectives.find("Destroy every"), std::string::npos) << outpostBriefing.objectives;
}

// The skirmish road as a new player takes it, every default left alone: the
// map list's first map (the outpost), the set-up's first game type (the
// map's own game), the difficulty of the player's profile and the first row.
// The player gives no order. The computer builds, its units come and hit a
// building of the player's within twenty game minutes, and the battle ends
// by play in a defeat box with the rules' text and the objective failed;
// Enter closes the box and the results show the defeat.
struct DefaultsWalk {
    int gameType = -1, difficulty = -1;  // the set-up when Start was pressed
    int localSeat = -1, opponentKind = -1;  // in the battle: the player's seat, the other seat's kind
    std::string map, objectives;
    uint32_t buildingHp[2] = {};  // the player's buildings' hit points and their maximum, summed
    int firstHitTurn = -1;        // the first turn a building of the player's had lost hit points
    int computerBuilt = 0;        // buildings the computer put up
    int boxTurn = -1, passesOpen = 0;
    std::string boxTitle, boxText, panelObjective;
    int panelStatus = -1;
    bool enterPressed = false;
} defaultsWalk;

// Twenty game minutes, and a bound well past the battle's end that only
// stops a fault.
constexpr int kAttackTurns = 20 * 60 * kTurnsPerSecond;
constexpr int kDefaultsTurnLimit = 30000;
constexpr int32_t kDefaultsSeed = 4242;

void defaultsMenu(cMenu& m) {
    DefaultsWalk& w = defaultsWalk;
    if (m.currentScreen == SCREEN_SKIRMISH) {
        // The seed comes from the clock, which the sound and video threads
        // read too: pinned, the walk plays the same battle every time.
        appState.gameSetup.randomSeed = kDefaultsSeed;
        const tGameSetup& s = appState.gameSetup;
        w.gameType = s.gameType, w.difficulty = s.aiDifficulty, w.map = s.mapFile;
    }
    if (m.currentScreen == SCREEN_BRIEFING && w.objectives.empty() && walk.passesOnScreen == 3)
        for (int i = 0; i < m.lineCounts[1] && i < 16; ++i) w.objectives += std::string(m.descriptionLines[1][i]) + " ";
    scriptWithBox(m);
}

void defaultsTurn(int32_t turn) {
    countTurn(turn);
    DefaultsWalk& w = defaultsWalk;
    if (!players || w.firstHitTurn >= 0) return;
    const int32_t local = players->localPlayer();
    if (w.localSeat < 0 && players->count() == 2) w.localSeat = local, w.opponentKind = players->kind(1 - local);
    int built = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const tTypeInfo* type = typeInfo(o.tipo);
        if (!type || type->kind != TYPEKIND_BUILDING) continue;
        if (o.player != local) {
            built += o.player < 8 && o.state != ST_INCOMPLETE;
            continue;
        }
        if (o.hp < maxHpOf(o) && o.state != ST_INCOMPLETE) w.firstHitTurn = turn;
    }
    w.computerBuilt = std::max(w.computerBuilt, built);
}

void defaultsBattle() {
    DefaultsWalk& w = defaultsWalk;
    const bool open = messageBoxes && messageBoxes->state() == BOXST_OPEN && messageBoxes->box(0).kind == BOX_RESULT;
    if (!open) {
        if (walk.turns >= kDefaultsTurnLimit) batInfo->quit = 1;  // only a fault gets here
        return readMouseInput();
    }
    if (w.boxTurn < 0) {
        w.boxTurn = walk.turns;
        w.boxTitle = messageBoxes->box(0).title;
        w.boxText = messageBoxes->box(0).text;
    }
    // The objective as the rules left it, which the unit panel shows while
    // nothing is selected.
    if (++w.passesOpen == 40 && players) {
        char text[kObjectiveTextSize];
        w.panelStatus = players->objective(text, 0, players->localPlayer());
        w.panelObjective = text;
    }
    if (w.passesOpen == 60) press(plat::DIK_RETURN), w.enterPressed = true;
    readMouseInput();
}

TEST_F(MenuWalk, WithEveryDefaultTheComputerAttacksWithinTwentyMinutesAndBeatsAnIdlePlayer) {
    defaultsWalk = DefaultsWalk{};
    walk.mapName = nullptr;
    menuPassHook = defaultsMenu;
    battleLoopHooks.turnScript = defaultsTurn;
    battleLoopHooks.readMouseInput = defaultsBattle;
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    shutdownApplication();
    closeMainWindow();
    const DefaultsWalk& w = defaultsWalk;
    if (std::getenv("WALK_DEBUG"))
        std::printf("map %s type %d difficulty %d hit %d built %d box %d '%s' '%s'\n", w.map.c_str(), w.gameType,
                    w.difficulty, w.firstHitTurn, w.computerBuilt, w.boxTurn, w.boxTitle.c_str(), w.boxText.c_str());
    EXPECT_EQ(w.map, "Outpost.map") << "the map list's first";
    EXPECT_EQ(w.gameType, 0) << "the set-up's first game type: the map's own game";
    EXPECT_EQ(w.difficulty, 1) << "the new profile's difficulty";
    EXPECT_EQ(w.localSeat, 0) << "the player in the first row, on the map's first seat";
    EXPECT_EQ(w.opponentKind, PLKIND_COMPUTER) << "a computer on the other";
    EXPECT_NE(w.objectives.find("Destroy every"), std::string::npos) << "the briefing's objectives: " << w.objectives;
    EXPECT_GT(w.computerBuilt, 1) << "the computer builds past its given buildings";
    ASSERT_GE(w.firstHitTurn, 0) << "no attack on the player's base; turns " << walk.turns;
    EXPECT_LE(w.firstHitTurn, kAttackTurns) << "the attack comes within twenty game minutes";
    ASSERT_GE(w.boxTurn, 0) << "a result box; turns " << walk.turns;
    EXPECT_GT(w.boxTurn, w.firstHitTurn);
    EXPECT_EQ(w.boxTitle, "Defeat");
    EXPECT_TRUE(w.boxText.find("Nothing of yours is left on the field.") != std::string::npos ||
                w.boxText.find("Your last building has fallen.") != std::string::npos)
        << w.boxText;
    EXPECT_NE(w.panelObjective.find("Destroy every"), std::string::npos) << w.panelObjective;
    EXPECT_EQ(w.panelStatus, 3) << "failed, as the rules marked it";
    EXPECT_TRUE(w.enterPressed);
    EXPECT_EQ(walk.shownResult, 1) << "the results show the defeat";
    std::vector<int> met = walk.screens;
    met.erase(std::remove(met.begin(), met.end(), int(SCREEN_NONE)), met.end());
    const std::vector<int> road = {SCREEN_PROFILES, SCREEN_MAIN,     SCREEN_SINGLE, SCREEN_MAP_SINGLE,
                                   SCREEN_SKIRMISH, SCREEN_BRIEFING, SCREEN_RESULTS};
    ASSERT_GT(met.size(), road.size());
    EXPECT_EQ(std::vector<int>(met.begin(), met.begin() + long(road.size())), road);
    EXPECT_EQ(met.back(), SCREEN_MAIN) << "the menu after the results";
}

// A mission lost behind its result box: the battle stands still behind the
// box, Enter closes it, and the results show the time of the defeat.
struct BoxWalk {
    int boxTurn = -1, passesOpen = 0, lastTurn = -1;
    int32_t boxSeconds = -1, lastSeconds = -1;  // the battle clock
    std::string clockAtBox;
    bool enterPressed = false, closedByHand = false;
} boxWalk;

void resultBoxByEnter() {
    BoxWalk& b = boxWalk;
    const bool open = messageBoxes && messageBoxes->state() == BOXST_OPEN && messageBoxes->box(0).kind == BOX_RESULT;
    if (!open) {
        if (walk.turns >= 1200 || ++passes >= 200000) batInfo->quit = 1;  // only a fault gets here
        return readMouseInput();
    }
    if (b.boxTurn < 0) {
        b.boxTurn = walk.turns, b.boxSeconds = battleClock ? battleClock->totalSeconds() : -1;
        b.clockAtBox = battleClock ? battleClock->text() : "";
    }
    b.lastTurn = walk.turns, b.lastSeconds = battleClock ? battleClock->totalSeconds() : -1;
    ++b.passesOpen;
    // The box stays open a while, as a player reads it; then Enter.
    if (b.passesOpen == 2000) press(plat::DIK_RETURN), b.enterPressed = true;
    if (b.passesOpen == 2400) b.closedByHand = true, messageBoxes->onButton(BOXBTN_CLOSE);
    readMouseInput();
}

TEST_F(CampaignMission, TheBattleStandsStillBehindTheDefeatBoxWhichEnterCloses) {
    boxWalk = BoxWalk{};
    battleLoopHooks.readMouseInput = resultBoxByEnter;
    play("CAMP01.lose.orders");
    EXPECT_EQ(appState.battleResult[0], 1) << "lost";
    ASSERT_GE(boxWalk.boxTurn, 0) << "the defeat box opened";
    EXPECT_TRUE(boxWalk.enterPressed);
    EXPECT_FALSE(boxWalk.closedByHand) << "Enter closed the box";
    EXPECT_EQ(walk.shownResult, 1) << "the results followed";
    EXPECT_GT(boxWalk.lastTurn, boxWalk.boxTurn + 100) << "the box stayed open a while";
    ASSERT_GE(boxWalk.boxSeconds, 0);
    EXPECT_LE(boxWalk.lastSeconds, boxWalk.boxSeconds + 6) << "the battle stood still behind the box";
    // The clock stops with the battle, a few seconds after the defeat.
    const auto seconds = [](const std::string& t) {
        int h = 0, m = 0, s = 0;
        return std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
    };
    const int atBox = seconds(boxWalk.clockAtBox), shown = seconds(appState.battleTimeText);
    ASSERT_GE(atBox, 0) << boxWalk.clockAtBox;
    EXPECT_GE(shown, atBox) << appState.battleTimeText;
    EXPECT_LE(shown, atBox + 6) << "the results show the time of the defeat: " << appState.battleTimeText << " against "
                                << boxWalk.clockAtBox;
    shutdownApplication();
    closeMainWindow();
}

// The first track's two missions played by what their briefings say: each
// briefing and its objectives column name the place and the time limit, the
// battle shows the objective and the clock and flashes the place on the
// minimap, and the player's units sent to the flashing place win the mission.
struct BriefedMission {
    std::string map, briefing, objectives, objective, statusLine;
    int pingX = -1, pingY = -1, orderTurn = -1, endTurn = -1;
    int result = -1;
    bool factoryResearched = false;  // the engineer's factory button is not greyed for research
};
struct BriefedWalk {
    std::vector<BriefedMission> missions;
    int passesOnScreen = 0, lastScreen = -1;
    bool done = false;
} briefed;

void briefedMenu(cMenu& m) {
    BriefedWalk& b = briefed;
    if (m.currentScreen != b.lastScreen) b.lastScreen = m.currentScreen, b.passesOnScreen = 0;
    ++b.passesOnScreen;
    if (b.done && m.currentScreen == SCREEN_MAIN && b.passesOnScreen > 4 && b.passesOnScreen % 8 == 0)
        press(plat::DIK_RETURN);  // yes, leave
    if (b.passesOnScreen != 4) return;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(b.done ? plat::DIK_ESCAPE : plat::DIK_S); break;
        case SCREEN_SINGLE: press(b.done ? plat::DIK_B : plat::DIK_1); break;
        case SCREEN_MISSIONS: b.done = true, press(plat::DIK_ESCAPE); break;
        case SCREEN_BRIEFING: {
            const bool lost = !b.missions.empty() && b.missions.back().result != 0;
            if (b.missions.size() >= 2 || lost) {
                b.done = true;
                press(plat::DIK_ESCAPE);
                break;
            }
            BriefedMission mission;
            mission.map = appState.gameSetup.mapFile;
            mission.briefing = std::string(appState.mapInfo.briefingText, strnlen(appState.mapInfo.briefingText, sizeof appState.mapInfo.briefingText));
            mission.objectives = std::string(appState.mapInfo.description, strnlen(appState.mapInfo.description, sizeof appState.mapInfo.description));
            b.missions.push_back(mission);
            press(plat::DIK_RETURN);
            break;
        }
        case SCREEN_RESULTS:
            if (!b.missions.empty() && b.missions.back().result < 0) b.missions.back().result = appState.battleResult[0];
            press(plat::DIK_RETURN);
            break;
        default: press(plat::DIK_ESCAPE); break;  // the crawls and films between
    }
}

void briefedTurn(int32_t turn) {
    walk.turns = turn;
    if (briefed.missions.empty()) return;
    BriefedMission& m = briefed.missions.back();
    giveScriptedOrders(walk.orders, walk.nextOrder, turn);
    if (m.orderTurn >= 0) return;
    const cMinimap* mini = battleMinimap();
    if (!mini || turn < 2) return;
    for (int i = 0; i < kMinimapPings && m.pingX < 0; ++i) {
        const tMinimapPing& p = mini->pingAt(i);
        if (p.state == 0 || p.x < 0 || p.y < 0 || p.x >= mini->width() || p.y >= mini->height()) continue;
        m.pingX = mini->pixelToCellX(p.x), m.pingY = mini->pixelToCellY(p.y);
    }
    if (m.pingX < 0) return;
    if (const tPlayerState* st = players->state(players->localPlayer()))
        m.objective = std::string(st->objectives[0].text, strnlen(st->objectives[0].text, sizeof st->objectives[0].text));
    if (statusBox) m.statusLine = statusBox->line(0);
    m.factoryResearched = researchTree && researchTree->isCompleted(5, players->localPlayer());
    // Every unit of the player to the flashing place, as a player orders them.
    std::string error;
    walk.orders.clear(), walk.nextOrder = 0;
    const std::string order = std::to_string(turn + 1) + " 0 MOVE " + std::to_string(m.pingX) + " " + std::to_string(m.pingY) + " 0 all\n";
    if (parseOrderStream(order, walk.orders, error)) m.orderTurn = turn;
}

void briefedBattle() {
    if (messageBoxes && messageBoxes->state() == BOXST_OPEN && messageBoxes->box(0).kind == BOX_RESULT) {
        if (!briefed.missions.empty() && briefed.missions.back().endTurn < 0) briefed.missions.back().endTurn = walk.turns;
        messageBoxes->onButton(BOXBTN_CLOSE);
        return;
    }
    if (walk.turns >= 2000 || ++passes >= 200000) batInfo->quit = 1;  // only a fault gets here
}

class CampaignByBriefing : public MenuWalk {};

TEST_F(CampaignByBriefing, TheFirstTwoMissionsAreWonByWhatTheirBriefingsSay) {
    briefed = BriefedWalk{};
    menuPassHook = briefedMenu;
    battleLoopHooks.turnScript = briefedTurn;
    battleLoopHooks.readMouseInput = briefedBattle;
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    shutdownApplication();
    closeMainWindow();
    ASSERT_EQ(briefed.missions.size(), 2u);
    const struct {
        const char* map;
        const char* place;  // what the briefing asks to reach
    } kMissions[2] = {{"CAMP01.MAP", "ford"}, {"CAMP02.MAP", "bridge"}};
    for (size_t n = 0; n < 2; ++n) {
        const BriefedMission& m = briefed.missions[n];
        SCOPED_TRACE(m.map);
        EXPECT_EQ(m.map, kMissions[n].map);
        for (const std::string* text : {&m.briefing, &m.objectives, &m.objective}) {
            EXPECT_NE(text->find(kMissions[n].place), std::string::npos) << "names the place: " << *text;
            EXPECT_NE(text->find("east of your camp"), std::string::npos) << "says where it lies: " << *text;
            EXPECT_NE(text->find("1:30"), std::string::npos) << "says the time limit: " << *text;
        }
        // The status box: the short objective and the clock counting down.
        EXPECT_NE(m.statusLine.find(kMissions[n].place), std::string::npos) << m.statusLine;
        EXPECT_NE(m.statusLine.find("(01:2"), std::string::npos) << m.statusLine;
        EXPECT_TRUE(m.factoryResearched) << "the basic base is researched, as in a skirmish";
        ASSERT_GE(m.pingX, 0) << "the place flashes on the minimap";
        EXPECT_GT(m.pingX, 6 + 8) << "east of the camp";
        EXPECT_EQ(m.result, 0) << "won by going there";
        EXPECT_LT(m.endTurn, 90 * 5) << "within 1:30";
    }
}

}  // namespace

namespace {

// What the menu's boxes said after a battle could not start.
struct RefusalWalk {
    std::string shown;
    int passes = 0;
} refusal;

std::string boxText(const cMenu& m) {
    std::string text;
    for (int i = 0; i < m.lineCounts[0] && i < 16; ++i) text += std::string(m.descriptionLines[0][i]) + " ";
    return text;
}

// Answers every open box with Enter and then leaves from the main menu.
void answerBoxesAndQuit(cMenu& m) {
    const tHotspot* ok = hot(0);
    const bool boxOpen = ok && !ok->disabled;
    if (boxOpen && boxText(m).find("Broken.MAP") != std::string::npos) refusal.shown = boxText(m);
    if (++refusal.passes % 8 != 0) return;
    if (boxOpen) press(plat::DIK_RETURN);
    else if (m.currentScreen == SCREEN_MAIN) press(plat::DIK_ESCAPE);
}

}  // namespace

// A map the battle refuses at set-up takes the player back to the menu, which
// says why.
TEST_F(MenuWalk, AMapRefusedAtBattleSetUpIsExplainedInTheMenu) {
    std::vector<uint8_t> map = testsupport::readBytes(dir_.file("Maps/Skirmish.MAP"));
    map[0] = 'X';
    testsupport::writeBytes(dir_.file("Maps/Broken.MAP"), map);
    apptest::ScopedEnv battle("VESKARN_BATTLE", "Broken.MAP");
    refusal = RefusalWalk{};
    menuPassHook = answerBoxesAndQuit;
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_NE(refusal.shown.find("map header"), std::string::npos) << refusal.shown;
    shutdownApplication();
    closeMainWindow();
}

namespace {

// A box's lines read as one text: the breaks the box chose are single spaces.
std::string asOneLine(const std::string& text) {
    std::string line;
    for (char c : text)
        if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The box the menu showed after a refused load, and the loads tried.
struct RefusedLoad {
    std::string box;
    bool loadPressed = false;
} refusedLoad;

void loadTheOnlySave(cMenu& m) {
    if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
        walk.screens.push_back(m.currentScreen);
        walk.passesOnScreen = 0;
    }
    const int pass = ++walk.passesOnScreen;
    const tHotspot* ok = hot(0);
    if (ok && !ok->disabled) {
        if (refusedLoad.loadPressed && refusedLoad.box.empty()) refusedLoad.box = boxText(m);
        if (pass % 8 == 0) press(plat::DIK_RETURN);
        return;
    }
    if (pass % 40 != 4) return;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(refusedLoad.loadPressed ? plat::DIK_ESCAPE : plat::DIK_S); break;
        case SCREEN_SINGLE: press(refusedLoad.loadPressed ? plat::DIK_B : plat::DIK_L); break;
        case SCREEN_LOAD_SINGLE:
            if (!refusedLoad.loadPressed) press(plat::DIK_RETURN), refusedLoad.loadPressed = true;
            else press(plat::DIK_ESCAPE);
            break;
        default: break;
    }
}

// A save of the duel with only its header, in the file `path`, holding the
// set-up `setup` (its map file is set here).
void writeDuelSaveHeader(const std::string& installation, const std::string& path, const char* saveName,
                         tGameSetup setup) {
    std::snprintf(setup.mapFile, sizeof setup.mapFile, "Duel.MAP");
    tMapInfo map{};
    ASSERT_TRUE(readMapInfo((installation + "/Maps/Duel.MAP").c_str(), &map, 0));
    const std::vector<uint8_t> bytes = buildSaveFile(makeSaveHeader(saveName, setup, map));
    testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

// A save whose header reads but whose body is refused: the box after the
// load blames the saved game, naming its file and what the log names, not
// the map, in the words of the load pages.
TEST_F(MenuWalk, ASaveWhoseBodyIsRefusedIsBlamedInTheBoxAsInTheLog) {
    refusedLoad = RefusedLoad{};
    const std::string folder = dir_.file("Players/Player");
    ASSERT_TRUE(plat::createDirectories(folder));
    tGameSetup setup{};
    setup.singlePlayer = 1, setup.slotCount = 1;
    std::snprintf(setup.slots[0].name, sizeof setup.slots[0].name, "Player");
    writeDuelSaveHeader(dir_.path(), folder + "/A.SAV", "A.SAV", setup);
    ASSERT_FALSE(HasFatalFailure());
    menuPassHook = loadTheOnlySave;
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    ASSERT_TRUE(refusedLoad.loadPressed);
    EXPECT_EQ(refusedLoad.box.find("map"), std::string::npos) << refusedLoad.box;
    // The box names what the log names.
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    const std::string failedLine = "Battle set-up failed: the saved game A.SAV cannot be loaded: ";
    const size_t failed = log.find(failedLine);
    ASSERT_NE(failed, std::string::npos) << log;
    const size_t from = failed + failedLine.size();
    const std::string reason = log.substr(from, log.find('\n', from) - from);
    EXPECT_NE(reason.find(": "), std::string::npos) << "the reason names the part refused: " << reason;
    EXPECT_EQ(asOneLine(refusedLoad.box), "This saved game cannot be loaded. A.SAV: " + reason);
    shutdownApplication();
    closeMainWindow();
}

// A save with no player of this name nor of this machine cannot be played
// alone: the box says which file was refused and why, as the battle's load
// page says it, and the load screen stays.
TEST_F(MenuWalk, ASaveRefusedAtLoadNamesItsFileAndWhyInTheBox) {
    refusedLoad = RefusedLoad{};
    const std::string folder = dir_.file("Players/Player");
    ASSERT_TRUE(plat::createDirectories(folder));
    tGameSetup setup{};
    setup.singlePlayer = 1, setup.slotCount = 1, setup.localId = 0;
    std::snprintf(setup.slots[0].name, sizeof setup.slots[0].name, "Stranger");
    setup.slots[0].kind = PLKIND_HUMAN, setup.slots[0].netId = 7, setup.slots[0].mapPlayer = 0;
    writeDuelSaveHeader(dir_.path(), folder + "/Stranger.SAV", "Away", setup);
    ASSERT_FALSE(HasFatalFailure());
    menuPassHook = loadTheOnlySave;
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    ASSERT_TRUE(refusedLoad.loadPressed);
    EXPECT_EQ(asOneLine(refusedLoad.box),
              "This saved game cannot be loaded. Stranger.SAV: it has no player named Player");
    EXPECT_EQ(std::count(walk.screens.begin(), walk.screens.end(), int(SCREEN_RESULTS)), 0) << "no battle started";
    shutdownApplication();
    closeMainWindow();
}

namespace {

// What the load screen shows of a damaged save: its row and the summary.
struct DamagedRow {
    bool seen = false, listedMarked = false;
    int summaryValuePixels = -1;
} damagedRow;

void lookAtADamagedSave(cMenu& m) {
    if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
        walk.screens.push_back(m.currentScreen);
        walk.passesOnScreen = 0;
    }
    const int pass = ++walk.passesOnScreen;
    const tHotspot* ok = hot(0);
    if (ok && !ok->disabled) {
        if (pass % 8 == 0) press(plat::DIK_RETURN);
        return;
    }
    if (m.currentScreen == SCREEN_LOAD_SINGLE && pass == 20) {
        damagedRow.seen = true;
        damagedRow.listedMarked = listBox->list.find("BROKEN.SAV (damaged)") != 0;
        // The summary's values are drawn in their own colour right of the
        // summary's centre; a save without a header has none to show.
        const cSurface& screen = graphicsLib->screen();
        const int x0 = c16(216), y0 = c16(217), x1 = x0 + c16(218), y1 = std::min(y0 + 200, screen.height());
        damagedRow.summaryValuePixels = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, screen.width()); ++x)
                damagedRow.summaryValuePixels += screen.pixel(x, y) == 0x071C;
    }
    if (pass % 40 != 4) return;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(damagedRow.seen ? plat::DIK_ESCAPE : plat::DIK_S); break;
        case SCREEN_SINGLE: press(damagedRow.seen ? plat::DIK_B : plat::DIK_L); break;
        case SCREEN_LOAD_SINGLE: if (damagedRow.seen) press(plat::DIK_ESCAPE); break;
        default: break;
    }
}

}  // namespace

// A save file that is no save: the load screen lists it marked as damaged
// and shows no details for it (there are none to read).
TEST_F(MenuWalk, ADamagedSaveIsListedMarkedAndWithoutDetails) {
    damagedRow = DamagedRow{};
    const std::string folder = dir_.file("Players/Player");
    ASSERT_TRUE(plat::createDirectories(folder));
    testsupport::writeFile(folder + "/BROKEN.SAV", "not a save at all");
    menuPassHook = lookAtADamagedSave;
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    ASSERT_TRUE(damagedRow.seen) << "the load screen was not reached";
    EXPECT_TRUE(damagedRow.listedMarked);
    EXPECT_EQ(damagedRow.summaryValuePixels, 0) << "details shown for a save without a header";
    shutdownApplication();
    closeMainWindow();
}

// The last player's damaged settings are replaced as the game starts (the
// file kept beside), and the menu says so over the profiles before the
// player goes on with the defaults.
TEST_F(MenuWalk, TheLastPlayersDamagedSettingsAreSaidWhenTheMenuOpens) {
    const std::string settings = dir_.file("Players/Player/VESKARN.CFG");
    testsupport::writeFile(settings, "two");
    refusal = RefusalWalk{};
    menuPassHook = [](cMenu& m) {
        const tHotspot* ok = hot(0);
        if (ok && !ok->disabled && refusal.shown.empty())
            refusal.shown = std::to_string(m.currentScreen) + ": " + boxText(m);
        if (++refusal.passes % 8 != 0) return;
        if (ok && !ok->disabled) press(plat::DIK_RETURN);
        else if (m.currentScreen == SCREEN_PROFILES) press(plat::DIK_ESCAPE);
    };
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_EQ(refusal.shown.rfind(std::to_string(SCREEN_PROFILES) + ": The settings of the player Player were damaged", 0),
              0u)
        << refusal.shown;
    EXPECT_TRUE(plat::fileExists(settings + ".bad"));
    shutdownApplication();
    closeMainWindow();
}

namespace {

// What a battle started by the switch showed, and when its window was closed.
struct CloseWalk {
    int passes = 0, answeredAt = 0;
    bool sawOwnSight = false;
} closing;

void closeTheWindowMidBattle() {
    if (++closing.passes == 5) press(plat::DIK_F12);
    if (closing.passes == 20) {
        closing.sawOwnSight = lista && players && lista->sightCounts(players->localPlayer());
        plat::postMessage({plat::MSG_CLOSE, 0, 0});
    }
    // The game menu asks "Leave the game?": Yes.
    if (!closing.answeredAt && interf && interf->menuState == MENU_OPEN && interf->menuPage == 8) {
        const tHotspot& yes = hotspotLib->hotspot(223);
        plat::injectMousePosition(yes.x + yes.w / 2, yes.y + yes.h / 2);
        plat::injectMouseButton(1, true);
        plat::injectMouseButton(1, false);
        closing.answeredAt = closing.passes;
    }
    readMouseInput();
    if (closing.passes > 2000) batInfo->quit = 1;  // stops a battle that ignores the request
}

}  // namespace

// The battle that --battle starts seats the player as the set-up screen
// does (its own sight on) and takes a screenshot on F12; closing its window
// asks, and Yes ends the battle and the game.
TEST_F(MenuWalk, ClosingTheWindowAsksAndYesEndsTheBattleAndTheGame) {
    apptest::ScopedEnv battle("VESKARN_BATTLE", "Skirmish.MAP");
    closing = CloseWalk{};
    battleLoopHooks.readMouseInput = closeTheWindowMidBattle;
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    // The battle's player is the last player, whose load page then lists its saves.
    int humans = 0;
    for (int i = 0; i < appState.gameSetup.slotCount; ++i) {
        const tPlayerSlot& slot = appState.gameSetup.slots[i];
        if (slot.kind != PLKIND_HUMAN) continue;
        ++humans;
        EXPECT_STREQ(slot.name, "Player");
    }
    EXPECT_EQ(humans, 1);
    runApplication();
    EXPECT_GT(closing.answeredAt, 0) << "the close request was not asked about";
    EXPECT_LT(closing.passes, closing.answeredAt + 100) << "Yes did not end the game";
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_TRUE(closing.sawOwnSight) << "the local player's sight was off: a black battle";
    EXPECT_EQ(screenshots().size(), 1u) << "F12 photographs the battle";
    shutdownApplication();
    closeMainWindow();
    const std::vector<std::string> lines = splitLines(testsupport::readFile(dir_.file("Veskarn.log")));
    EXPECT_EQ(firstMissingInOrder(lines, {"Running battle...", "[Closing Battle]", "[Closing Application]"}), "");
}

namespace {

// The player's mouse in the battle: a box over the whole view, then a
// right press on the minimap's middle cell; the units boxed walk there.
struct MouseWalk {
    int phase = 0, passesInPhase = 0, passes = 0;
    std::vector<uint16_t> boxed;
    std::vector<std::pair<int, int>> from;
    int targetX = 0, targetY = 0, orderTurn = 0;
    bool moved = false, closer = false;
} mouseWalk;

int distanceToTarget() {
    int sum = 0;
    for (uint16_t id : mouseWalk.boxed)
        sum += std::abs(objectPool[id].xCel - mouseWalk.targetX) + std::abs(objectPool[id].yCel - mouseWalk.targetY);
    return sum;
}

// One step of the player's hand per few passes: each injected change reaches
// the mouse record on a later pass.
void nextPhase() {
    ++mouseWalk.phase;
    mouseWalk.passesInPhase = 0;
}

void handOnTheMouse() {
    MouseWalk& w = mouseWalk;
    const int width = graphicsLib->width(), height = graphicsLib->height();
    switch (w.phase) {
    case 0:
        if (walk.turns < 3 || !battleMinimap()) return;
        inputLib->setCursorPos(12, 12);  // inside the scroll strips
        plat::injectMouseButton(1, true);
        return nextPhase();
    case 1:
        inputLib->setCursorPos(width - 12, height - 12);
        return nextPhase();
    case 2:
        plat::injectMouseButton(1, false);
        return nextPhase();
    case 3: {
        if (interf->selectionKind == 1) w.boxed = {interf->selectionSingle};
        else w.boxed.assign(interf->selectionIds, interf->selectionIds + interf->selectionCount);
        const cMinimap& m = *battleMinimap();
        w.targetX = battleMapSize.width / 2, w.targetY = battleMapSize.height / 2;
        inputLib->setCursorPos(m.originX() + m.cellToPixelX(w.targetX), m.originY() + m.cellToPixelY(w.targetY));
        plat::injectMouseButton(3, true);
        return nextPhase();
    }
    case 4:
        plat::injectMouseButton(3, false);
        for (uint16_t id : w.boxed) w.from.push_back({objectPool[id].xCel, objectPool[id].yCel});
        w.orderTurn = walk.turns;
        return nextPhase();
    case 5: {
        if (walk.turns < w.orderTurn + 150) return;
        const int before = [&] {
            int sum = 0;
            for (const auto& [x, y] : w.from) sum += std::abs(x - w.targetX) + std::abs(y - w.targetY);
            return sum;
        }();
        for (size_t i = 0; i < w.boxed.size(); ++i)
            w.moved = w.moved || objectPool[w.boxed[i]].xCel != w.from[i].first ||
                      objectPool[w.boxed[i]].yCel != w.from[i].second;
        w.closer = distanceToTarget() < before;
        batInfo->quit = 1;
        return nextPhase();
    }
    default: return;
    }
}

void mouseInTheBattle() {
    MouseWalk& w = mouseWalk;
    // Limits that only stop a fault.
    if (++w.passes > 20000 || walk.turns > 1000) batInfo->quit = 1;
    if (++w.passesInPhase >= 4) handOnTheMouse();
    readMouseInput();
}

}  // namespace

// Through the menus to a skirmish, where the player boxes the units in view
// and sends them across the map with a right press on the minimap.
TEST_F(MenuWalk, APlayerSendsUnitsAcrossTheSkirmishWithTheMouse) {
    mouseWalk = MouseWalk{};
    walk.mapName = "Skirmish";  // its armies stand on the map
    battleLoopHooks.readMouseInput = mouseInTheBattle;
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_GE(mouseWalk.phase, 6) << "the battle ended before the script did";
    EXPECT_FALSE(mouseWalk.boxed.empty()) << "the box selected the player's units";
    EXPECT_TRUE(mouseWalk.moved) << "the units took the minimap's order";
    EXPECT_TRUE(mouseWalk.closer) << "toward the minimap's cell";
    // The computer opponent plays: its script asks for its first works.
    EXPECT_GT(walk.opponentRequests, 0);
    shutdownApplication();
    closeMainWindow();
}

namespace {

int lossPasses = 0;
void loseTheDisplayMidBattle() {
    if (++lossPasses == 20) plat::simulateDisplayLoss();
}

}  // namespace

// A display that goes away mid-battle (the X server stops) ends the game
// with the reason and code 1, not with a crash in the teardown.
TEST_F(MenuWalk, LosingTheDisplayMidBattleEndsWithAMessageAndCodeOne) {
    EXPECT_EXIT(
        {
            apptest::ScopedEnv battle("VESKARN_BATTLE", "Skirmish.MAP");
            battleLoopHooks.readMouseInput = loseTheDisplayMidBattle;
            veskarnMain();
            std::exit(3);  // the loss went unnoticed
        },
        testing::ExitedWithCode(1), "lost its display");
}

namespace {

// Leaving from the profile screen by Escape, by the quit square or by closing
// the window: the first question is answered No, the second Yes.
enum QuitBy { QUIT_BY_ESCAPE, QUIT_BY_SQUARE, QUIT_BY_WINDOW_CLOSE };
struct ProfileQuit {
    QuitBy by = QUIT_BY_ESCAPE;
    int passes = 0, asked = 0;
    int step = 0;            // passes since the last action
    bool boxWasOpen = false;
    bool leftProfiles = false;
} profileQuit;

bool quitBoxOpen() {
    const tHotspot* yes = hot(0);
    return yes && !yes->disabled;
}

// A click on the square, its press and release a few passes apart.
void clickQuitSquare() {
    const tHotspot* square = hot(kMenuHotQuit);
    if (!square || !inputLib) return;
    inputLib->setCursorPos(square->x + square->w / 2, square->y + square->h / 2);
    plat::injectMouseButton(1, true);
}

void quitFromProfiles(cMenu& m) {
    ProfileQuit& q = profileQuit;
    if (m.currentScreen != SCREEN_PROFILES && m.currentScreen != SCREEN_NONE) q.leftProfiles = true;
    const bool open = quitBoxOpen();
    if (open && !q.boxWasOpen) ++q.asked, q.step = 0;
    q.boxWasOpen = open;
    ++q.passes;
    ++q.step;
    if (q.step == 3 && q.by == QUIT_BY_SQUARE) plat::injectMouseButton(1, false);
    if (q.step % 8 != 0) return;
    // A walk gone astray answers whatever box is open and leaves, never waits.
    if (q.passes > 4000) {
        if (open) press(plat::DIK_RETURN);
        else appState.appMode = APP_MODE_EXIT, m.changeScreen(SCREEN_LEAVE);
        return;
    }
    if (open) press(q.asked == 1 ? plat::DIK_ESCAPE : plat::DIK_RETURN);
    else if (m.currentScreen == SCREEN_PROFILES) {
        q.step = 0;
        if (q.by == QUIT_BY_SQUARE) clickQuitSquare();
        else if (q.by == QUIT_BY_WINDOW_CLOSE) plat::injectCloseRequest();
        else press(plat::DIK_ESCAPE);
    }
}

}  // namespace

// Escape also skips the intro, so a late press lands on the profile screen;
// there, as from the unlabelled square and the window's close button, the
// game is left only when the player says so.
class ProfileScreenQuit : public MenuWalk {
protected:
    void leave(QuitBy by) {
        profileQuit = ProfileQuit{};
        profileQuit.by = by;
        menuPassHook = quitFromProfiles;
        ASSERT_EQ(initApplication(), INIT_READY);
        press(plat::DIK_ESCAPE);  // skips the intro
        runApplication();
        EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
        EXPECT_EQ(profileQuit.asked, 2) << "No keeps the game, Yes leaves it";
        EXPECT_FALSE(profileQuit.leftProfiles);
        EXPECT_LT(profileQuit.passes, 4000);
        shutdownApplication();
        closeMainWindow();
    }
};

TEST_F(ProfileScreenQuit, EscapeAsksBeforeLeaving) { leave(QUIT_BY_ESCAPE); }
TEST_F(ProfileScreenQuit, TheQuitSquareAsksBeforeLeaving) { leave(QUIT_BY_SQUARE); }
TEST_F(ProfileScreenQuit, ClosingTheWindowAsksBeforeLeaving) { leave(QUIT_BY_WINDOW_CLOSE); }

namespace {

// --- a Duel skirmish of game type 1, set up and played with the mouse ---------------

// What the walk did and saw. On the skirmish screen the player sets the game
// type list to its second entry, the second row's side to the robots, then
// starts; the lists open on a click of their button and choose on a click of
// a row. In the battle the player watches the opponent, or builds.
struct DuelWalk {
    int menuStep = 0, menuWait = 0;
    bool released = true;
    int gameTypeShown = -1;
    // The set-up's Description: its lines under the scenario, then under the
    // game type chosen, and whether each line stood on the screen where the
    // set-up draws it (an old line left standing counts as shown).
    std::vector<std::string> scenarioLines, chosenLines;
    std::string standardObjective;  // the game's text of the standard rules' objective
    bool chosenLinesShown = false, scenarioLineLeft = false;
    // In the battle.
    int32_t local = -1, opponent = -1;
    std::vector<uint16_t> startBuildings;  // the opponent's at turn 1
    // The opponent's first new building, as the player's world holds it.
    uint16_t newBuilding = 0;
    int builtTurn = 0, standingTurn = 0;
    int32_t builtType = -1, builtOwner = -1, builtX = -1, builtY = -1;
    int opponentStartX = -1, opponentStartY = -1, opponentSide = -1;
    bool building = false;  // the player builds (else only watches)
    int32_t pinnedSeed = 0;  // the battle's seed in place of the clock's, when not 0
    // The side the player's row takes (-1: as the list shows it), the builder
    // type, its build-page button and the one button to press (-1: the first
    // the panel does not grey); with `skipHelp` the hand goes without help mode.
    int playerSide = -1;
    int32_t builderType = 0;
    int buildPage = 31, wantedButton = -1;
    bool skipHelp = false;
    bool refusedClicked = false;
    std::string refusedMessage;  // the message line after a click on a refused site
    int stoppedAt = -1;  // the phase where the hand lost its way
    int32_t wantedState = -1;  // the wanted button's state when the page opened
    std::vector<uint64_t> sums;  // the world's checksum as each turn begins
    // The player's own building.
    int phase = 0, passesInPhase = 0, passes = 0, tries = 0;
    uint16_t builder = 0;
    std::vector<std::pair<int, int>> candidates;  // screen points, or cells while placing
    int pageAfter31 = -1, pickedButton = -1, refused = 0;
    std::string panelTitle, builderName;  // the unit panel's title, the builder's name
    std::string helpText;                 // the help box's lines
    int32_t helpMode = -1, helpModeAfter = -1, helpSubject = -1, builderHelp = -2, helpLines = 0;
    int32_t placedType = -1, placedKind = -1;
    int siteX = -1, siteY = -1;
    bool previewAllowed = false;
    uint16_t site = 0;
    int siteTurn = 0, siteStandingTurn = 0;
    int shots = 0;
    // A long watch: the battle runs to this turn (0 = until the factory stands)
    // while the opponent's economy, research and repairs are followed.
    int watchUntil = 0;
    bool hitDone = false;
    int32_t bestIncome = 0, mostGatherWorks = 0, researchedAtStart = -1, researched = 0;
    int32_t repairsAsked = 0, repaired = 0;
    std::set<uint16_t> repairing;  // buildings and vehicles the opponent asked to repair
    // Builds after the first, each with the next builder; then the building
    // of `makerType` is selected and its `makeButton` pressed for a new builder.
    std::vector<int> nextButtons;
    std::vector<int32_t> builtTypes;
    int32_t makerType = -1;
    int makeButton = -1;
    uint16_t maker = 0, madeBuilder = 0;
    int buildersLeft = -1, madeTurn = 0;
    // The unit the make button makes (-1: a builder), and how many of them
    // the player had when it was pressed: the walk waits for one more.
    int32_t madeType = -1;
    int madeBefore = 0;
    int32_t makeState = -1;  // the make button's state when the page showed it
    int turnLimit = 2000;
} duel;

// A click: the press on this pass, the release a few passes later.
void menuClickAt(int x, int y) {
    inputLib->setCursorPos(x, y);
    plat::injectMouseButton(1, true);
    duel.released = false;
}

// The set-up's Description as its lines, and whether line `i` of `lines`
// stands on the screen where the set-up draws it.
std::vector<std::string> descriptionOf(const cMenu& m) {
    std::vector<std::string> lines;
    for (int i = 0; i < m.lineCounts[0]; ++i) lines.emplace_back(m.descriptionLines[0][i]);
    return lines;
}
bool descriptionLineShown(const std::vector<std::string>& lines, size_t i) {
    constexpr uint16_t kDescriptionColour = 0x0618;
    const int x = c16(328) - fontLib->textWidth(0, lines[i].c_str()) / 2;
    const int y = c16(329) + int(i) * fontLib->lineHeight(0);
    return apptest::textShownAt(0, x, y, lines[i], kDescriptionColour);
}

void lookAtTheDescription(const cMenu& m, DuelWalk& d) {
    if (strings) d.standardObjective = (*strings)[cTriggers::standardObjectiveText(1)];
    d.chosenLines = descriptionOf(m);
    d.chosenLinesShown = !d.chosenLines.empty();
    for (size_t i = 0; i < d.chosenLines.size(); ++i)
        d.chosenLinesShown = d.chosenLinesShown && descriptionLineShown(d.chosenLines, i);
    for (size_t i = 0; i < d.scenarioLines.size(); ++i)
        if ((i >= d.chosenLines.size() || d.chosenLines[i] != d.scenarioLines[i]) &&
            descriptionLineShown(d.scenarioLines, i))
            d.scenarioLineLeft = true;
}

// The skirmish screen by the mouse, one action every few passes.
void chooseDuelOfGameTypeOne(cMenu& m) {
    DuelWalk& d = duel;
    if (++d.menuWait < 4) return;
    d.menuWait = 0;
    if (!d.released) {
        plat::injectMouseButton(1, false);
        d.released = true;
        return;
    }
    int x = 0, y = 0;
    cChoiceList& types = choiceLists[16];
    cChoiceList& rowTwoSide = choiceLists[1];
    switch (d.menuStep) {
    case 0:  // the game type list opens
        d.scenarioLines = descriptionOf(m);
        if (menuHotCentre(types.button(), x, y)) menuClickAt(x, y), ++d.menuStep;
        return;
    case 1:  // its second entry
        if (types.isOpen() && dropRowCentre(163, 1, x, y)) menuClickAt(x, y), ++d.menuStep;
        return;
    case 2:
        if (d.gameTypeShown < 0) lookAtTheDescription(m, d);
        d.gameTypeShown = appState.gameSetup.gameType;
        if (d.playerSide >= 0) {  // the player's row takes the side
            cChoiceList& own = choiceLists[0];
            if (own.getSelected(nullptr) == d.playerSide) d.menuStep = 4;
            else if (menuHotCentre(own.button(), x, y)) menuClickAt(x, y), d.menuStep = 5;
            return;
        }
        // The second row plays the robots: its side list, if it shows the humans.
        if (rowTwoSide.getSelected(nullptr) == 1) d.menuStep = 4;
        else if (menuHotCentre(rowTwoSide.button(), x, y)) menuClickAt(x, y), ++d.menuStep;
        return;
    case 3:
        if (rowTwoSide.isOpen() && dropRowCentre(133, 1, x, y)) menuClickAt(x, y), ++d.menuStep;
        return;
    case 4:  // start
        if (d.pinnedSeed) appState.gameSetup.randomSeed = d.pinnedSeed;
        if (menuHotCentre(164, x, y)) menuClickAt(x, y), d.menuStep = 6;
        return;
    case 5:  // the player's side in its row's list
        if (choiceLists[0].isOpen() && dropRowCentre(131, d.playerSide, x, y)) menuClickAt(x, y), d.menuStep = 2;
        return;
    default: return;
    }
}

void duelMenu(cMenu& m) {
    if (m.currentScreen != SCREEN_SKIRMISH) return scriptWithBox(m);
    if (walk.screens.back() != SCREEN_SKIRMISH) walk.screens.push_back(SCREEN_SKIRMISH);
    walk.battleDone = true;  // no briefing at game type 1: the results follow the battle
    chooseDuelOfGameTypeOne(m);
}

bool liveOf(uint16_t id, int32_t player, int32_t type) {
    return objectLists->isLive(id) && objectPool[id].player == player && objectPool[id].tipo == type;
}

bool stands(uint16_t id) {
    const tObject& o = objectPool[id];
    return o.state != ST_INCOMPLETE && o.state != ST_INIT_BUILD && o.hp >= maxHpOf(o);
}

// Each turn: the checksum, and the opponent's buildings as the player's world holds them.
int32_t completedResearches(int32_t player) {
    int32_t n = 0;
    for (int32_t r = 1; r < kMaxResearch; ++r) n += researchTree->isCompleted(r, player);
    return n;
}

// What the opponent's side shows over a long watch: its income, its gathering
// works, its finished researches, and the buildings and vehicles it asked to
// repair that are whole again.
void followOpponent(DuelWalk& d) {
    const int32_t p = d.opponent;
    const int32_t done = completedResearches(p);
    if (d.researchedAtStart < 0) d.researchedAtStart = done;
    d.researched = done;
    if (economy) d.bestIncome = std::max(d.bestIncome, economy->averageIncome(p));
    if (!ia) return;
    const tDataIA& data = ia->dataIA[p];
    d.mostGatherWorks = std::max<int32_t>(d.mostGatherWorks, data.gather.numWork);
    for (auto it = d.repairing.begin(); it != d.repairing.end();) {
        const tObject& o = objectPool[*it];
        const bool standing = objectLists->isLive(*it) && o.player == p && o.state != ST_DYING;
        if (standing && o.hp >= maxHpOf(o)) ++d.repaired;
        if (!standing || o.hp >= maxHpOf(o)) it = d.repairing.erase(it);
        else ++it;
    }
    // A work stays listed for a while after its building is whole: only a
    // damaged one counts as asked for.
    const auto ask = [&](uint16_t req) {
        if (req == 0 || req >= IA_REQUESTS) return;
        const uint16_t id = ia->reqList[req].transp[0];
        if (objectPool[id].hp < maxHpOf(objectPool[id]) && d.repairing.insert(id).second) ++d.repairsAsked;
    };
    for (int k = 0; k < data.maint.numWorkConstr && k < 4; ++k) ask(data.maint.workConstr[k].nReq);
    for (int k = 0; k < data.maint.numWorkVeic && k < 6; ++k) ask(data.maint.workVeic[k].nReq);
}

constexpr int32_t kHitTurn = 600;

void watchDuelTurn(int32_t turn) {
    DuelWalk& d = duel;
    walk.turns = turn;
    d.sums.push_back(worldChecksum());
    if (d.local < 0) {
        d.local = players->localPlayer();
        for (int32_t p = 0; p < players->count(); ++p)
            if (players->kind(p) == PLKIND_COMPUTER) d.opponent = p;
        if (d.opponent >= 0)
            d.opponentStartX = players->info(d.opponent)->startX, d.opponentStartY = players->info(d.opponent)->startY,
            d.opponentSide = players->info(d.opponent)->side;
    }
    const auto isOpponentBuilding = [&](uint16_t id) {
        return objectLists->isLive(id) && objectPool[id].player == d.opponent &&
               typeInfoOrEmpty(objectPool[id].tipo).kind == TYPEKIND_BUILDING;
    };
    if (turn == 1) {
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            if (isOpponentBuilding(id)) d.startBuildings.push_back(id);
    } else if (!d.newBuilding) {
        for (uint16_t id = 1; id < kObjectPoolSize && !d.newBuilding; ++id)
            if (isOpponentBuilding(id) &&
                std::find(d.startBuildings.begin(), d.startBuildings.end(), id) == d.startBuildings.end()) {
                const tObject& o = objectPool[id];
                d.newBuilding = id, d.builtTurn = turn;
                d.builtType = o.tipo, d.builtOwner = o.player, d.builtX = o.xCel, d.builtY = o.yCel;
            }
    } else if (!d.standingTurn && liveOf(d.newBuilding, d.opponent, d.builtType) && stands(d.newBuilding)) {
        d.standingTurn = turn;
    }
    if (d.site && !d.siteStandingTurn && liveOf(d.site, d.local, d.placedType) && stands(d.site))
        d.siteStandingTurn = turn;
    if (d.watchUntil && d.opponent >= 0) {
        // A hit on the opponent's factory, as the player's fire would leave it.
        if (turn == kHitTurn && d.standingTurn && liveOf(d.newBuilding, d.opponent, d.builtType)) {
            const int32_t full = maxHpOf(objectPool[d.newBuilding]);
            objectPool[d.newBuilding].hp = uint16_t(full - full / 10);
            d.hitDone = true;
        }
        followOpponent(d);
    }
}

}  // namespace

namespace {

// Screen points that the game's hit test may give to object `id`, the
// picture's middle first.
std::vector<std::pair<int, int>> pointsOnObject(uint16_t id) {
    const tObject& o = objectPool[id];
    const cVideoControl& v = *battleScreen();
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    std::vector<std::pair<int, int>> out;
    for (int dy = 0; dy < t.picHeight; dy += 2)
        for (int dx = 0; dx < t.picWidth; dx += 2) {
            const int px = o.xPix + dx, py = o.yPix + o.altitude + dy;
            const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
            if (sx < 16 || sy < 16 || sx >= v.viewWidth - 16 || sy >= v.viewHeight - 16) continue;
            if (typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) out.push_back({sx + v.viewX, sy});
        }
    const int cx = (o.xPix - v.scrollCellX * kScreenCellWidth) + t.picWidth / 2 + v.viewX;
    const int cy = (o.yPix + o.altitude - v.scrollCellY * kScreenCellHeight) + t.picHeight / 2;
    std::stable_sort(out.begin(), out.end(), [&](auto a, auto b) {
        return std::abs(a.first - cx) + std::abs(a.second - cy) < std::abs(b.first - cx) + std::abs(b.second - cy);
    });
    return out;
}

// The screen point of a map cell's middle; false when it lies outside the view.
bool cellOnScreen(int cx, int cy, int& x, int& y) {
    const cVideoControl& v = *battleScreen();
    const int sx = (cx - v.scrollCellX) * kScreenCellWidth + kScreenCellWidth / 2;
    const int sy = (cy - v.scrollCellY) * kScreenCellHeight + kScreenCellHeight / 2;
    x = sx + v.viewX, y = sy;
    return sx >= 16 && sy >= 16 && sx < v.viewWidth - 16 && sy < v.viewHeight - 16;
}

// The centre of a command button the side panel shows, as the game places it.
bool commandButtonCentre(int id, int& x, int& y) {
    if (!hotspotLib || !sidePanel || !sidePanel->shows(uint16_t(id))) return false;
    const tHotspot& h = hotspotLib->hotspot(id);
    x = h.x + h.w / 2, y = h.y + h.h / 2;
    return true;
}

// The view with cell (x, y) in its middle, as a player scrolls it there.
void viewAround(int x, int y) {
    const cVideoControl& v = *battleScreen();
    viewScroll().setViewOrigin(x - v.cols / 2, y - v.rows / 2);
}

void nextDuelPhase(int phase) {
    if (phase == 99 && duel.stoppedAt < 0) duel.stoppedAt = duel.phase;
    duel.phase = phase;
    duel.passesInPhase = 0;
}

// The player's hand: the builder clicked on the map, its build page, the
// first building it may build, the site under the preview, then watching it rise.
void buildFromThePanel() {
    DuelWalk& d = duel;
    int x = 0, y = 0;
    switch (d.phase) {
    case 0:  // the builder, in view
        if (walk.turns < 3) return;
        for (uint16_t id = 1; id < kObjectPoolSize && !d.builder; ++id)
            if (liveOf(id, d.local, d.builderType)) d.builder = id;
        if (!d.builder) return nextDuelPhase(99);
        viewAround(objectPool[d.builder].xCel, objectPool[d.builder].yCel);
        return nextDuelPhase(1);
    case 1:
        d.candidates = pointsOnObject(d.builder);
        d.tries = 0;
        return nextDuelPhase(2);
    case 2:  // the cursor over the builder, where the game's hit test finds it
        if (d.tries >= int(d.candidates.size())) return nextDuelPhase(99);
        inputLib->setCursorPos(d.candidates[size_t(d.tries)].first, d.candidates[size_t(d.tries)].second);
        return nextDuelPhase(3);
    case 3:
        if (mouseState.hitKind != HIT_FRIEND || mouseState.hitObject != d.builder) return ++d.tries, nextDuelPhase(2);
        plat::injectMouseButton(1, true);
        return nextDuelPhase(4);
    case 4:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(d.skipHelp ? 5 : 20);
    case 20: {  // the unit panel names it; the help button
        d.panelTitle = unitPanel ? unitPanel->title : "";
        d.builderName = displayName(d.builder);
        const tHotspot* help = hotspotLib ? &hotspotLib->hotspot(kHelpButtonHotspot) : nullptr;
        if (!help || help->disabled || help->hidden) return nextDuelPhase(99);
        inputLib->setCursorPos(help->x + help->w / 2, help->y + help->h / 2);
        plat::injectMouseButton(1, true);
        return nextDuelPhase(21);
    }
    case 21:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(22);
    case 22:  // help mode, the cursor back over the builder
        d.helpMode = helpTips->mode();
        inputLib->setCursorPos(d.candidates[size_t(d.tries)].first, d.candidates[size_t(d.tries)].second);
        return nextDuelPhase(23);
    case 23:
        d.helpSubject = helpTips->subject(), d.helpLines = helpTips->lineCount();
        for (int i = 0; i < d.helpLines; ++i) d.helpText += std::string(helpTips->line(i)) + " ";
        d.builderHelp = helpIndexOfType(objectPool[d.builder].tipo, false);
        press(plat::DIK_F12);  // the help box on the screenshot
        ++d.shots;
        return nextDuelPhase(24);
    case 24:  // the next press ends help mode and selects nothing
        plat::injectMouseButton(1, true);
        return nextDuelPhase(25);
    case 25:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(26);
    case 26:
        d.helpModeAfter = helpTips->mode();
        return nextDuelPhase(5);
    case 5:  // its build page
        if (interf->selectionKind != 1 || interf->selectionSingle != d.builder) return nextDuelPhase(99);
        if (!commandButtonCentre(d.buildPage, x, y)) return nextDuelPhase(99);
        inputLib->setCursorPos(x, y);
        plat::injectMouseButton(1, true);
        return nextDuelPhase(6);
    case 6:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(7);
    case 7: {  // the next building the panel does not grey
        if (d.pageAfter31 < 0) d.pageAfter31 = sidePanel->page();
        const int tried = d.pickedButton;
        if (d.wantedButton >= 0) {  // that one button, or the hand stops here
            if (tried == d.wantedButton || !commandButtonCentre(d.wantedButton, x, y)) return nextDuelPhase(99);
            d.wantedState = hotspotLib->hotspot(d.wantedButton).state;
            if (d.wantedState == HOT_UNAVAILABLE) return nextDuelPhase(99);
            d.pickedButton = d.wantedButton;
        }
        for (int id = std::max(34, tried + 1); id <= 46 && d.pickedButton == tried; ++id)
            if (commandButtonCentre(id, x, y) && hotspotLib->hotspot(id).state != HOT_UNAVAILABLE) d.pickedButton = id;
        if (d.pickedButton == tried) return nextDuelPhase(99);
        commandButtonCentre(d.pickedButton, x, y);
        inputLib->setCursorPos(x, y);
        plat::injectMouseButton(1, true);
        return nextDuelPhase(8);
    }
    case 8:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(9);
    case 9: {  // sites around the builder, nearest first
        // A building the player may have only one of is refused: the next one.
        if (!interf->placementActive) return ++d.refused, nextDuelPhase(7);
        d.placedType = interf->buildType;
        d.placedKind = typeInfoOrEmpty(d.placedType).kind;
        d.candidates.clear();
        const int bx = objectPool[d.builder].xCel, by = objectPool[d.builder].yCel;
        for (int r = 2; r <= 8; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (std::max(std::abs(dx), std::abs(dy)) == r) d.candidates.push_back({bx + dx, by + dy});
        d.tries = 0;
        return nextDuelPhase(10);
    }
    case 10:  // the cursor over the next site on screen
        while (d.tries < int(d.candidates.size()) &&
               !cellOnScreen(d.candidates[size_t(d.tries)].first, d.candidates[size_t(d.tries)].second, x, y))
            ++d.tries;
        if (d.tries >= int(d.candidates.size())) return nextDuelPhase(99);
        inputLib->setCursorPos(x, y);
        return nextDuelPhase(11);
    case 11: {  // the preview says whether it may stand there
        const cPlacementOverlay& p = battleScreen()->placement;
        // Once, a hand that names its button clicks a refused site first.
        if (p.shown() && !p.allowed() && d.wantedButton >= 0 && !d.refusedClicked) return nextDuelPhase(30);
        if (!p.shown() || !p.allowed()) return ++d.tries, nextDuelPhase(10);
        d.previewAllowed = true;
        d.siteX = d.candidates[size_t(d.tries)].first, d.siteY = d.candidates[size_t(d.tries)].second;
        press(plat::DIK_F12);  // the preview on the screenshot
        ++d.shots;
        return nextDuelPhase(12);
    }
    case 12:
        plat::injectMouseButton(1, true);
        return nextDuelPhase(13);
    case 13:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(14);
    case 14:  // the site rises where it was placed
        for (uint16_t id = 1; id < kObjectPoolSize && !d.site; ++id)
            if (liveOf(id, d.local, d.placedType) && objectPool[id].xCel == d.siteX && objectPool[id].yCel == d.siteY)
                d.site = id, d.siteTurn = walk.turns;
        if (!d.siteStandingTurn) return;
        viewAround(d.siteX, d.siteY);
        return nextDuelPhase(15);
    case 15:
        press(plat::DIK_F12);  // the building standing
        ++d.shots;
        return nextDuelPhase(16);
    case 16:
        if (!d.nextButtons.empty() || d.makerType >= 0) d.builtTypes.push_back(d.placedType);
        if (!d.nextButtons.empty()) {  // the next building, with the next builder
            d.wantedButton = d.nextButtons.front();
            d.nextButtons.erase(d.nextButtons.begin());
            d.builder = d.site = 0;
            d.siteTurn = d.siteStandingTurn = 0;
            d.pickedButton = d.placedType = -1;
            d.previewAllowed = false;
            return nextDuelPhase(0);
        }
        if (d.makerType >= 0) return nextDuelPhase(40);
        batInfo->quit = 1;
        return;
    case 40: {  // the builders left, and the building that makes one, in view
        d.buildersLeft = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            d.buildersLeft += liveOf(id, d.local, d.builderType);
            if (!d.maker && liveOf(id, d.local, d.makerType) && stands(id)) d.maker = id;
        }
        if (!d.maker) return nextDuelPhase(99);
        viewAround(objectPool[d.maker].xCel, objectPool[d.maker].yCel);
        return nextDuelPhase(41);
    }
    case 41:
        d.candidates = pointsOnObject(d.maker);
        d.tries = 0;
        return nextDuelPhase(42);
    case 42:  // the cursor over it, where the game's hit test finds it
        if (d.tries >= int(d.candidates.size())) return nextDuelPhase(99);
        inputLib->setCursorPos(d.candidates[size_t(d.tries)].first, d.candidates[size_t(d.tries)].second);
        return nextDuelPhase(43);
    case 43:
        if (mouseState.hitKind != HIT_FRIEND || mouseState.hitObject != d.maker) return ++d.tries, nextDuelPhase(42);
        plat::injectMouseButton(1, true);
        return nextDuelPhase(44);
    case 44:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(45);
    case 45:  // its page shows the make button
        if (interf->selectionKind != 1 || interf->selectionSingle != d.maker) return nextDuelPhase(99);
        if (!commandButtonCentre(d.makeButton, x, y)) return nextDuelPhase(99);
        d.makeState = hotspotLib->hotspot(d.makeButton).state;
        if (d.makeState == HOT_UNAVAILABLE) return nextDuelPhase(99);
        if (d.madeType < 0) d.madeType = d.builderType;
        d.madeBefore = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) d.madeBefore += liveOf(id, d.local, d.madeType);
        inputLib->setCursorPos(x, y);
        plat::injectMouseButton(1, true);
        return nextDuelPhase(46);
    case 46:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(47);
    case 47: {  // a new unit of the made type comes out
        int live = 0;
        uint16_t last = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            if (liveOf(id, d.local, d.madeType)) ++live, last = id;
        if (live <= d.madeBefore) return;
        d.madeBuilder = last, d.madeTurn = walk.turns;
        batInfo->quit = 1;
        return;
    }
    case 30:
        plat::injectMouseButton(1, true);
        return nextDuelPhase(31);
    case 31:
        plat::injectMouseButton(1, false);
        return nextDuelPhase(32);
    case 32:  // the message line says why
        d.refusedClicked = true;
        for (int n = 0; messageLines && n < kMessageSlots; ++n)
            if (const char* t = messageLines->slotText(n)) d.refusedMessage += t;
        return ++d.tries, nextDuelPhase(10);
    default:
        batInfo->quit = 1;  // the hand lost its way: the test says where
        return;
    }
}

void duelBattle() {
    DuelWalk& d = duel;
    if (messageBoxes && messageBoxes->state() == BOXST_OPEN && messageBoxes->box(0).kind == BOX_RESULT) {
        messageBoxes->onButton(BOXBTN_CLOSE);
        return;
    }
    // Limits that only stop a fault.
    if (++d.passes > 40000 + 20 * std::max(d.watchUntil, d.turnLimit - 2000) || walk.turns > std::max(d.turnLimit, d.watchUntil))
        batInfo->quit = 1;
    if (d.watchUntil) {
        if (walk.turns >= d.watchUntil) batInfo->quit = 1;
    } else if (d.building) {
        if (++d.passesInPhase >= 3) buildFromThePanel();
    } else if (d.standingTurn && !d.shots) {
        press(plat::DIK_F12);  // the player's battle as the opponent's factory stands
        ++d.shots;
    } else if (d.shots) {
        batInfo->quit = 1;
    }
    readMouseInput();
}

}  // namespace

// A Duel skirmish set up with the mouse at game type 1: the player on the
// humans' side, the computer on the robots'. Each walk is played twice and
// gives the same turns.
class DuelSkirmish : public MenuWalk {
protected:
    // The battle's seed is pinned: the clock it comes from is read by the
    // sound and video threads too, so two plays would start two battles.
    static constexpr int32_t kSeed = 4242;
    static constexpr int kWatchTurns = 3000;
    DuelWalk play(bool building, int32_t seed = kSeed, int watchUntil = 0) {
        DuelWalk start;
        start.building = building;
        start.watchUntil = watchUntil;
        start.pinnedSeed = seed;
        return play(start, "Duel");
    }
    // `battleHand` drives the battle's mouse in place of the duel's hand.
    DuelWalk play(const DuelWalk& start, const char* mapName, void (*battleHand)() = duelBattle) {
        walk = Walk{};
        walk.mapName = mapName;
        passes = 0;
        duel = start;
        menuPassHook = duelMenu;
        battleLoopHooks.turnScript = watchDuelTurn;
        battleLoopHooks.readMouseInput = battleHand;
        EXPECT_EQ(initApplication(), INIT_READY);
        press(plat::DIK_ESCAPE);  // skips the intro
        runApplication();
        EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
        shutdownApplication();
        closeMainWindow();
        return duel;
    }
};

TEST_F(DuelSkirmish, TheComputerOpponentPlacesItsFactoryAndBuildsItTheSameWayTwice) {
    const DuelWalk d = play(false);
    EXPECT_EQ(d.gameTypeShown, 1) << "the game type list's second entry";
    EXPECT_EQ(appState.gameSetup.gameType, 1);
    // The Description follows the game type: the standard rules' objective,
    // drawn in place of the scenario's summary, none of whose lines stays.
    std::string described;
    for (const std::string& line : d.chosenLines) described += (described.empty() ? "" : " ") + line;
    EXPECT_FALSE(d.standardObjective.empty());
    EXPECT_EQ(described, d.standardObjective);
    EXPECT_NE(d.chosenLines, d.scenarioLines);
    EXPECT_TRUE(d.chosenLinesShown) << "the standard rules' objective is drawn";
    EXPECT_FALSE(d.scenarioLineLeft) << "a line of the scenario's summary stays on the screen";
    ASSERT_GE(d.opponent, 0) << "a computer slot reached the battle";
    EXPECT_NE(d.opponent, d.local);
    EXPECT_EQ(d.opponentSide, 1) << "the robots' side, as the second row's list chose";
    ASSERT_NE(d.newBuilding, 0) << "turns " << walk.turns << " passes " << d.passes;
    EXPECT_EQ(d.builtOwner, d.opponent);
    EXPECT_EQ(d.builtType, 37) << "the factory the robots' script asks for";
    EXPECT_LE(std::abs(d.builtX - d.opponentStartX) + std::abs(d.builtY - d.opponentStartY), 16)
        << "at its own base";
    EXPECT_GT(d.standingTurn, d.builtTurn) << "and it is built";
    EXPECT_EQ(screenshots().size(), 3u) << "the main menu, the battle, the results";
    ASSERT_GT(d.sums.size(), 100u);
    const DuelWalk again = play(false);
    EXPECT_EQ(again.sums, d.sums) << "the same battle, turn by turn";
    EXPECT_EQ(again.newBuilding, d.newBuilding);
}

// Watched for some thousands of turns, the computer opponent of a skirmish
// started from the menu earns from its sites, researches, and repairs its
// factory after a hit.
TEST_F(DuelSkirmish, TheComputerOpponentGathersResearchesAndRepairsOverAFewThousandTurns) {
    const DuelWalk d = play(false, kSeed, kWatchTurns);
    ASSERT_GE(d.opponent, 0) << "a computer slot reached the battle";
    EXPECT_GE(walk.turns, kWatchTurns) << "passes " << d.passes;
    EXPECT_GE(d.mostGatherWorks, 1) << "it claims a site";
    EXPECT_GT(d.bestIncome, 300) << "its gatherers and site buildings earn";
    EXPECT_GT(d.researched, d.researchedAtStart) << "it finishes researches";
    ASSERT_TRUE(d.hitDone) << "its factory stood at turn " << kHitTurn;
    EXPECT_GE(d.repairsAsked, 1) << "it asks for a repair";
    EXPECT_GE(d.repaired, 1) << "and its factory stands whole again";
    if (std::getenv("WALK_DEBUG"))
        std::printf("turns %d passes %d income %d works %d research %d->%d repairs %d/%d\n", walk.turns, d.passes, d.bestIncome,
                    d.mostGatherWorks, d.researchedAtStart, d.researched, d.repaired, d.repairsAsked);
}

TEST_F(DuelSkirmish, ThePlayerBuildsABuildingFromTheCommandPanelOverThePreviewTheSameWayTwice) {
    const DuelWalk d = play(true);
    EXPECT_EQ(d.gameTypeShown, 1);
    ASSERT_NE(d.builder, 0) << "the humans' side starts with a builder";
    EXPECT_FALSE(d.builderName.empty());
    EXPECT_EQ(d.panelTitle, d.builderName) << "the unit panel shows the builder";
    EXPECT_EQ(d.helpMode, HELP_CHOOSING) << "the help button turns help mode on";
    EXPECT_EQ(d.helpSubject, d.builderHelp) << "the box explains the builder under the cursor";
    // Lower case, without the codes that colour the highlighted words.
    const auto lower = [](const std::string& t) {
        std::string out;
        for (unsigned char c : t)
            if (c >= ' ') out += char(std::tolower(c));
        return out;
    };
    EXPECT_NE(lower(d.helpText).find(lower(d.builderName)), std::string::npos)
        << "the box names the builder (" << d.builderName << "): " << d.helpText;
    EXPECT_NE(d.helpModeAfter, HELP_CHOOSING) << "a press ends it";
    EXPECT_EQ(d.pageAfter31, 2) << "the build button opens the builder's build page";
    ASSERT_GE(d.pickedButton, 34) << "a building the player may build";
    EXPECT_TRUE(d.previewAllowed) << "the preview showed a site where it may stand";
    ASSERT_NE(d.site, 0) << "the builder began it where the preview stood";
    EXPECT_GT(d.siteStandingTurn, d.siteTurn) << "and finished it";
    EXPECT_EQ(d.phase, 16) << "the hand went the whole way";
    EXPECT_EQ(d.placedKind, TYPEKIND_BUILDING);
    EXPECT_GE(d.refused, 1) << "the headquarters the humans start with is not built twice";
    // The main menu, help mode, the preview, the building standing, the results.
    const std::vector<std::string> shots = screenshots();
    EXPECT_EQ(shots.size(), 5u);
    for (const std::string& shot : shots)
        if (std::getenv("WALK_DEBUG")) testsupport::writeFile("/tmp/duel-" + shot.substr(shot.size() - 12), testsupport::readFile(shot));
    ASSERT_GT(d.sums.size(), 100u);
    const DuelWalk again = play(true);
    EXPECT_EQ(again.sums, d.sums) << "the same input gives the same turns";
    EXPECT_EQ(again.site, d.site);
}


// Each side builds its unit factory from its start on every skirmish map: the
// player takes the side in the set-up (a built-in rule set, whose start
// gives every side alike), selects its builder, opens its build page, presses
// the factory's button, finds a site the preview allows near the builder and
// places it there, and the factory rises.
TEST_F(DuelSkirmish, EachSideBuildsItsUnitFactoryFromItsStartOnEverySkirmishMap) {
    struct tSide {
        int side;
        int32_t builder, factory;
        int page, button;
    };
    const tSide kSides[2] = {{0, 0, 13, 31, 38}, {1, 25, 37, 77, 83}};
    // The maps the skirmish list offers that a rule set can fight on.
    std::vector<std::string> maps;
    for (const plat::DirEntry& e : plat::listDirectory(dir_.file("Maps"))) {
        if (e.name.size() < 5 || e.name.substr(e.name.size() - 4) != ".MAP") continue;
        tMapInfo info{};
        const std::string path = plat::joinPath(dir_.file("Maps"), e.name);
        if (!readMapInfo(path.c_str(), &info, 0) || info.spare53 || info.humanCount == 0 || info.playableCount < 2) continue;
        maps.push_back(e.name.substr(0, e.name.size() - 4));
    }
    std::sort(maps.begin(), maps.end());
    ASSERT_GE(maps.size(), 5u);
    EXPECT_NE(std::find(maps.begin(), maps.end(), "Duel"), maps.end());
    EXPECT_NE(std::find(maps.begin(), maps.end(), "Frontier"), maps.end());
    // Under the sanitizers, where a walk costs several times more, one map
    // a side, of the two kinds of start: the humans with a base of their own
    // (the duel), the robots with builders alone (the frontier). The release
    // run walks both sides on every map.
    const auto walked = [](const std::string& map, int side) {
        return !kSimSanitized || map == (side == 0 ? "Duel" : "Frontier");
    };
    int refusalsSeen = 0;
    for (const std::string& map : maps)
        for (const tSide& s : kSides) {
            if (!walked(map, s.side)) continue;
            SCOPED_TRACE(map + (s.side ? ", the robots" : ", the humans"));
            DuelWalk start;
            start.building = true;
            start.skipHelp = s.side == 0;  // the robots' walk reads its builder's help
            start.pinnedSeed = kSeed;
            start.playerSide = s.side;
            start.builderType = s.builder;
            start.buildPage = s.page;
            start.wantedButton = s.button;
            const DuelWalk d = play(start, map.c_str());
            EXPECT_EQ(d.gameTypeShown, 1);
            ASSERT_NE(d.builder, 0) << "the side starts with a builder";
            EXPECT_NE(d.wantedState, HOT_UNAVAILABLE) << "the factory's button is not greyed";
            EXPECT_EQ(d.placedType, s.factory) << "the factory's outline follows the cursor (stopped at phase " << d.stoppedAt << ")";
            EXPECT_TRUE(d.previewAllowed) << "the preview allows a site near the builder";
            if (d.refusedClicked) {
                EXPECT_NE(d.refusedMessage.find("Cannot build there: "), std::string::npos)
                    << "a refused site says why: " << d.refusedMessage;
            }
            EXPECT_NE(d.site, 0) << "the factory is begun where it was placed";
            EXPECT_GT(d.siteStandingTurn, d.siteTurn) << "and finished";
            EXPECT_EQ(d.phase, 16) << "stopped at phase " << d.stoppedAt;
            refusalsSeen += d.refusedClicked;
            if (s.side == 1) {
                EXPECT_NE(d.helpText.find("becomes the robot building it builds"), std::string::npos)
                    << "the constructor's help says it becomes the building: " << d.helpText;
            }
        }
    EXPECT_GT(refusalsSeen, 0) << "some walk met a refused site near its builder";
}

// Each side under the duel's built-in rules, set up through the menu: every
// greyed button of its builder's own page (the mine it lays) and of its two
// build pages says what it waits for in its hover box, in help mode and, when
// clicked, on the message line. Under the sanitizers each side walks its first
// build page only.
TEST_F(DuelSkirmish, EveryGreyedBuildButtonOfEachSideSaysWhatItWaitsFor) {
    struct tPage {
        int side;
        int32_t builder;
        int page;
        std::map<int, std::pair<std::string, std::string>> greyed;  // button: title, reason
    };
    const tPage pages[] = {
        {0, 0, -1, {{33, {"Lay mine", "Needs research: Mine Laying"}}}},
        {0, 0, 31, {{37, {"Build Processor", "Needs research: Processor"}},
                    {39, {"Build Air Factory", "Needs research: Air Factory"}},
                    {40, {"Build Defence Tower", "Needs research: Defence Tower"}},
                    {41, {"Build Market", "Needs research: Market"}},
                    {43, {"Build Intelligence Centre", "Needs research: Intelligence Centre"}}}},
        {0, 0, 32, {{46, {"Build Power Relay", "Needs research: Power Relay"}}}},
        {1, 25, -1, {{156, {"Lay freeze field", "Needs research: Freeze Traps"}}}},
        {1, 25, 77, {{82, {"Build Smelter", "Needs research: Smelter"}},
                     {84, {"Build Heavy Assembly", "Needs research: Heavy Assembly"}},
                     {85, {"Build Turret", "Needs research: Turret"}},
                     {86, {"Build Recycler", "Needs research: Recycler"}},
                     {88, {"Build Spy Node", "Needs research: Spy Node"}}}},
        {1, 25, 78, {{96, {"Build Flak Spire", "Needs research: Flak Spire"}}}},
    };
    for (const tPage& row : pages) {
        if (kSimSanitized && row.page != 31 && row.page != 77) continue;
        SCOPED_TRACE("side " + std::to_string(row.side) + ", page " + std::to_string(row.page));
        DuelWalk start;
        start.pinnedSeed = kSeed;
        start.playerSide = row.side;
        buttonwalk::walk = buttonwalk::tButtonWalk{};
        buttonwalk::walk.selectType = row.builder, buttonwalk::walk.page = row.page;
        buttonwalk::walk.greyedOnly = true, buttonwalk::walk.startTurn = 0;
        play(start, "Duel", buttonwalk::walkPass);
        ASSERT_EQ(buttonwalk::walk.stoppedAt, "");
        std::map<int, buttonwalk::tSeen> seen;
        for (const buttonwalk::tSeen& s : buttonwalk::walk.seen) seen[s.button] = s;
        std::vector<int> greyed, expected;
        for (const auto& [button, s] : seen) greyed.push_back(button);
        for (const auto& [button, text] : row.greyed) expected.push_back(button);
        EXPECT_EQ(greyed, expected) << "the greyed buttons";
        for (const auto& [button, text] : row.greyed) {
            if (!seen.count(button)) continue;
            SCOPED_TRACE("button " + std::to_string(button));
            const buttonwalk::tSeen& s = seen[button];
            EXPECT_TRUE(s.framed);
            EXPECT_EQ(s.hover, text.first + "|" + text.second);
            EXPECT_NE(s.help.find(". " + text.second + "."), std::string::npos) << s.help;
            EXPECT_EQ(s.message, text.second);
        }
    }
}

// A robot player whose start holds only builders spends both on buildings
// (the core, then a silo), is left without a builder, selects the core, and
// the core's make button gives a new constructor.
TEST_F(DuelSkirmish, ARobotPlayerWhoSpentEveryConstructorMakesANewOneAtTheCore) {
    DuelWalk start;
    start.building = true;
    start.skipHelp = true;
    start.pinnedSeed = kSeed;
    start.playerSide = 1;
    start.builderType = 25;
    start.buildPage = 77;
    start.wantedButton = 79;     // the core
    start.nextButtons = {80};    // a silo
    start.makerType = 36;
    start.makeButton = 114;      // make a constructor
    start.turnLimit = 4000;
    const DuelWalk d = play(start, "Frontier");
    ASSERT_NE(d.builder, 0) << "the robots start with builders";
    EXPECT_EQ(d.builtTypes, (std::vector<int32_t>{36, 39})) << "stopped at phase " << d.stoppedAt;
    EXPECT_EQ(d.buildersLeft, 0) << "both constructors became buildings";
    ASSERT_NE(d.maker, 0) << "the core stands";
    EXPECT_NE(d.makeState, HOT_UNAVAILABLE) << "the core's make button is not greyed";
    EXPECT_NE(d.madeBuilder, 0) << "a new constructor came out (stopped at phase " << d.stoppedAt << ", turn "
                                << walk.turns << ")";
    EXPECT_EQ(d.phase, 47);
}

// A human player with a base builds a factory, selects the headquarters, and
// its page makes an engineer: the headquarters makes what the rules let it.
TEST_F(DuelSkirmish, AHumanPlayerMakesAnEngineerAtTheHeadquarters) {
    DuelWalk start;
    start.building = true;
    start.skipHelp = true;
    start.pinnedSeed = kSeed;
    start.playerSide = 0;
    start.builderType = 0;
    start.buildPage = 31;
    start.wantedButton = 38;     // the factory
    start.makerType = 12;
    start.makeButton = 66;       // make an engineer
    start.turnLimit = 4000;
    const DuelWalk d = play(start, "Duel");
    ASSERT_NE(d.maker, 0) << "the headquarters stands (stopped at phase " << d.stoppedAt << ")";
    EXPECT_NE(d.makeState, HOT_UNAVAILABLE) << "its make button is not greyed";
    EXPECT_NE(d.madeBuilder, 0) << "an engineer came out (stopped at phase " << d.stoppedAt << ", turn " << walk.turns
                                << ")";
    EXPECT_EQ(d.phase, 47);
}

// Without a core, a robot player who spent both constructors (a silo, then a
// research node) scraps the silo from its page: it takes itself down and a
// constructor comes out.
TEST_F(DuelSkirmish, ARobotPlayerWithoutACoreScrapsABuildingForANewConstructor) {
    DuelWalk start;
    start.building = true;
    start.skipHelp = true;
    start.pinnedSeed = kSeed;
    start.playerSide = 1;
    start.builderType = 25;
    start.buildPage = 77;
    start.wantedButton = 80;     // a silo
    start.nextButtons = {87};    // a research node
    start.makerType = 39;
    start.makeButton = 111;      // scrap
    start.turnLimit = 4000;
    const DuelWalk d = play(start, "Frontier");
    EXPECT_EQ(d.builtTypes, (std::vector<int32_t>{39, 44})) << "stopped at phase " << d.stoppedAt;
    EXPECT_EQ(d.buildersLeft, 0) << "both constructors became buildings";
    ASSERT_NE(d.maker, 0) << "the silo stands";
    EXPECT_NE(d.makeState, HOT_UNAVAILABLE) << "its scrap button is not greyed";
    EXPECT_NE(d.madeBuilder, 0) << "a constructor came out (stopped at phase " << d.stoppedAt << ", turn "
                                << walk.turns << ")";
    EXPECT_EQ(d.phase, 47);
}
