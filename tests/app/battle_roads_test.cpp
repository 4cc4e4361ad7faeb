// Every road a player takes into a battle on the demo installation (the
// --battle switch on each demo map, the skirmish set-up with each game type
// it offers, each campaign mission from the menu, a load from the menu, a
// multiplayer game hosted for a second machine, and the battle's own load
// page with a save of each road), started the way that road starts it: on
// the first frames the map view and the minimap show the local player's own
// units or buildings, and the player holds the credits the set-up gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/configuration.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/view_scroll.h"
#include "battle/frame/game_menu.h"
#include "battle_look.h"
#include "lan_walk.h"
#include "save/save_game_feature.h"
#include "sim/battle_runner.h"
#include "sim/order_stream.h"
#include "tools/sim_time_scale.h"
#include "demo_copy.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/surface.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/widget_support.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "platform/text.h"
#include "platform/window.h"
#include "test_support.h"
#include "demo_content.h"
#include "campaign_section_writer.h"
#include "base/player_settings.h"
#include "world/economy/economy.h"
#include "world/map/map_header.h"
#include "world/movement/cell_search.h"
#include "world/player_table.h"

namespace battleroads {

using apptest::dropRowCentre;
using apptest::menuHotCentre;

// How the player comes into the battle.
enum class Way {
    Switch,     // scripts/play --battle <map>: the VESKARN_BATTLE start
    Skirmish,   // Single player, Skirmish, the map, the set-up's game type, start
    Campaign,   // Single player, a track key (asked first when earlier tracks are open)
    Missions,   // Single player, the first track's mission list, a mission reached before
    Load,       // Single player, Load game, a save the player made in a battle
    Host,       // Multiplayer, LAN, host a game on the map from a room row, a second machine joins, start
    LoadInBattle,  // in a --battle battle, F6, a save made by another road, Load
    Sim,        // (a save's road only) veskarn-sim --save-every in the player's folder
};

struct Road {
    Way way;
    const char* map;   // a map of the Maps folder, or a campaign map
    int choice = 0;    // the game type, the track key, or the host's room row
    // The road that made the save a load road takes, and the map of the
    // battle the in-battle load starts from.
    Way savedBy = Way::Skirmish;
    const char* into = nullptr;
};

std::string wayName(Way way) {
    switch (way) {
        case Way::Switch: return "Switch";
        case Way::Skirmish: return "Skirmish";
        case Way::Campaign: return "Track";
        case Way::Missions: return "MissionList";
        case Way::Load: return "Load";
        case Way::Host: return "Host";
        case Way::LoadInBattle: return "LoadInBattle";
        case Way::Sim: return "Sim";
    }
    return "";
}

std::string roadName(const testing::TestParamInfo<Road>& info) {
    std::string map = info.param.map;
    map = map.substr(0, map.find('.'));
    const std::string way = wayName(info.param.way);
    switch (info.param.way) {
        case Way::Skirmish: return way + map + "Type" + std::to_string(info.param.choice);
        case Way::Campaign: return way + std::to_string(info.param.choice) + map;
        case Way::Host: return way + map + "Row" + std::to_string(info.param.choice);
        case Way::LoadInBattle: {
            const std::string into = info.param.into;
            return way + into.substr(0, into.find('.')) + "SavedBy" + wayName(info.param.savedBy) + map;
        }
        default: return way + map;
    }
}

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

// The road's state: the script's steps and what it saw.
struct Walk {
    Road road;
    int menuScreen = -1, menuPasses = 0;
    int clickStep = 0, clickWait = 0;
    bool released = true;
    bool notOffered = false;  // the set-up's start stays greyed for this game type
    int battlePasses = 0, turns = 0;
    apptest::tBattleLook look;
    // The saving battle of a load road: the view the player scrolled to,
    // and whether the battle has been left after its save.
    bool saving = false, saved = false;
    int savedViewX = -1, savedViewY = -1;
    // The in-battle load: the save's name on the load page, whether the page
    // listed it, and the pass its Load was clicked on.
    std::string saveName;
    bool listed = false;
    int chosenAt = 0, loadAt = 0, closedAt = 0, turnsAtLoad = 0;
} walk;

// The battle that makes the load road's save: the player scrolls the view a
// little off its start, quick-saves (F7), lets the save's turn come and
// closes the window.
void saveTheBattle() {
    const int pass = walk.battlePasses;
    if (pass == 6) {
        const cVideoControl& v = *battleScreen();
        viewScroll().setViewOrigin(v.scrollCellX + 3, v.scrollCellY + 2);
    } else if (pass == 10) {
        walk.savedViewX = battleScreen()->scrollCellX, walk.savedViewY = battleScreen()->scrollCellY;
        walk.saveName = cSaveGameFeature::quickSaveName();
        press(plat::DIK_F7);
    } else if (pass == 200) {
        walk.saved = true;
        plat::postMessage({plat::MSG_CLOSE, 0, 0});
    }
}

// A click on a battle hotspot: down on this pass, up on the next.
void clickHotspot(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
    plat::injectMouseButton(1, true);
    walk.released = false;
}

// The in-battle load: F6 opens the load page, the save's row is chosen and
// Load clicked; the menu is put away (Escape) and the player looks at the
// first frames after a turn of the loaded battle ran, with the save's credits.
void loadInTheBattle() {
    constexpr int kFirstRow = 204, kLoad = 202, kRows = 5;
    const int pass = walk.battlePasses;
    if (!walk.released) {
        plat::injectMouseButton(1, false);
        walk.released = true;
        return;
    }
    if (pass == 6) return press(plat::DIK_F6);
    const bool pageOpen = interf && interf->menuState == MENU_OPEN && interf->menuPage == 3;
    if (!walk.chosenAt && pageOpen && saveGameFeature) {
        const std::vector<std::string>& list = saveGameFeature->list();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == walk.saveName && int(i) < kRows) {
                walk.listed = true, walk.chosenAt = pass;
                return clickHotspot(kFirstRow + int(i));
            }
        if (pass > 60) walk.chosenAt = pass, plat::postMessage({plat::MSG_CLOSE, 0, 0});  // not listed
        return;
    }
    if (walk.listed && !walk.loadAt && pass >= walk.chosenAt + 4) {
        walk.loadAt = pass, walk.turnsAtLoad = walk.turns;
        return clickHotspot(kLoad);
    }
    if (!walk.loadAt || walk.look.battle || pass < walk.loadAt + 2) return;
    if (interf && interf->menuState == MENU_OPEN) {
        if ((pass - walk.loadAt) % 10 == 2) press(plat::DIK_ESCAPE);
        return;
    }
    if (!interf || interf->menuState != MENU_CLOSED) return;
    if (!walk.closedAt) walk.closedAt = pass;
    if (pass >= walk.closedAt + 3 && walk.turns != walk.turnsAtLoad) {
        walk.look = apptest::lookAtTheBattle();
        plat::postMessage({plat::MSG_CLOSE, 0, 0});
    }
}

void countTurn(int32_t turn) { walk.turns = turn; }

// In the battle: the player looks at the frame after the first turn, then
// closes the window.
// A close request in a battle asks "Leave the game?" on the game menu's
// page 8: the walk says Yes, a click every few passes while it is open.
void answerTheLeaveQuestion() {
    static int lastClick = 0;
    if (!interf || interf->menuState != MENU_OPEN || interf->menuPage != 8) return;
    if (walk.battlePasses - lastClick < 8 && walk.battlePasses >= lastClick) return;
    lastClick = walk.battlePasses;
    const tHotspot& yes = hotspotLib->hotspot(223);
    plat::injectMousePosition(yes.x + yes.w / 2, yes.y + yes.h / 2);
    plat::injectMouseButton(1, true);
    plat::injectMouseButton(1, false);
}

void watchTheBattle() {
    answerTheLeaveQuestion();
    readMouseInput();
    const int pass = ++walk.battlePasses;
    if (walk.saving) saveTheBattle();
    else if (walk.road.way == Way::LoadInBattle) loadInTheBattle();
    else if (!walk.look.battle && walk.turns >= 1 && pass >= 4) walk.look = apptest::lookAtTheBattle(), plat::postMessage({plat::MSG_CLOSE, 0, 0});
    if (pass > 2000) batInfo->quit = 1;  // a battle that ignores the close request
}

bool boxOpen() {
    for (int n : {0, 1, 2})
        if (const tHotspot* b = hot(n); b && !b->disabled) return true;
    return false;
}

void clickAt(int x, int y) {
    inputLib->setCursorPos(x, y);
    plat::injectMouseButton(1, true);
    walk.released = false;
}

// The skirmish set-up by the mouse: the game type list opens, its entry is
// chosen, and start is clicked, or the walk goes back when start stays greyed.
void setUpTheSkirmish() {
    constexpr int kTypeButton = 162, kTypeDrop = 163, kStart = 164;
    if (++walk.clickWait < 4) return;
    walk.clickWait = 0;
    if (!walk.released) {
        plat::injectMouseButton(1, false);
        walk.released = true;
        return;
    }
    int x = 0, y = 0;
    const int type = walk.road.choice;
    switch (walk.clickStep) {
        case 0:
            if (type == 0) walk.clickStep = 2;
            else if (menuHotCentre(kTypeButton, x, y)) clickAt(x, y), ++walk.clickStep;
            return;
        case 1:
            if (choiceLists[16].isOpen() && dropRowCentre(kTypeDrop, type, x, y)) clickAt(x, y), ++walk.clickStep;
            return;
        case 2:
            if (appState.gameSetup.gameType != type) return;
            if (hot(kStart) && hot(kStart)->state == HOT_UNAVAILABLE) {
                walk.notOffered = true;
                plat::postMessage({plat::MSG_CLOSE, 0, 0});
            } else if (menuHotCentre(kStart, x, y)) {
                clickAt(x, y);
            }
            ++walk.clickStep;
            return;
        default: return;
    }
}

// The menu by the keys a player presses, one every few passes of a screen.
void walkTheMenu(cMenu& m) {
    if (m.currentScreen != walk.menuScreen) walk.menuScreen = m.currentScreen, walk.menuPasses = 0;
    const int pass = ++walk.menuPasses;
    // After the battle, or on a screen that does not let the road go on: out.
    if (walk.look.battle || walk.saved || walk.battlePasses > 2000 || pass > 2000) {
        if (pass % 40 == 0) plat::postMessage({plat::MSG_CLOSE, 0, 0});
        return;
    }
    if (boxOpen()) {
        if (pass % 8 == 0) press(plat::DIK_RETURN);  // yes, or OK
        return;
    }
    if (m.currentScreen == SCREEN_SKIRMISH) return setUpTheSkirmish();
    if (pass % 40 != 4) return;
    const Road& road = walk.road;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(plat::DIK_S); break;
        case SCREEN_SINGLE: {
            const int keys[] = {plat::DIK_1, plat::DIK_2, plat::DIK_3};
            const bool skirmish = road.way == Way::Skirmish;
            press(skirmish                ? plat::DIK_K
                  : road.way == Way::Load ? plat::DIK_L
                                          : keys[std::clamp(road.choice, 1, 3) - 1]);
            break;
        }
        case SCREEN_MAP_SINGLE: {
            const std::string name = road.map;
            mapBrowser->selectText(name.substr(0, name.find('.')).c_str());
            press(plat::DIK_RETURN);
            break;
        }
        case SCREEN_MISSIONS:
            // The list's rows: the opening text, the first mission, the film, the second.
            for (int row = 0; row < listBox->list.count(); ++row) {
                listBox->list.seek(row);
                const char* text = listBox->list.nextText(nullptr);
                if (text && std::string(text) == "Iron Bridge") listBox->select(row);
            }
            press(plat::DIK_RETURN);
            break;
        case SCREEN_LOAD_SINGLE:
            if (listBox->list.count() == 0) plat::postMessage({plat::MSG_CLOSE, 0, 0});  // no save to load
            press(plat::DIK_RETURN);
            break;
        case SCREEN_BRIEFING: press(plat::DIK_RETURN); break;
        case SCREEN_INTRO_CRAWL: press(plat::DIK_ESCAPE); break;
        default: break;
    }
}

std::vector<uint8_t> campaignMapBytes(const std::string& name) {
    for (const PackedMapParts& m : demoCampaigns().maps)
        if (m.name == name) return m.bytes;
    return {};
}

class BattleRoads : public testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        walk = Walk{};
        walk.road = GetParam();
        battleLoopHooks.readMouseInput = watchTheBattle;
        battleLoopHooks.turnScript = countTurn;
        menuPassHook = walkTheMenu;
    }
    void TearDown() override {
        battleLoopHooks.readMouseInput = nullptr;
        battleLoopHooks.turnScript = nullptr;
        menuPassHook = nullptr;
    }

    // The game as the player starts it: by the switch, or from the menu.
    void play(const char* battleSwitch) {
        std::unique_ptr<apptest::ScopedEnv> battle;
        if (battleSwitch) battle = std::make_unique<apptest::ScopedEnv>("VESKARN_BATTLE", battleSwitch);
        ASSERT_EQ(initApplication(), INIT_READY);
        if (!battleSwitch) press(plat::DIK_ESCAPE);  // skips the intro
        runApplication();
        shutdownApplication();
        closeMainWindow();
    }

    // The player has reached the second mission of the first track.
    void reachTheSecondMission() {
        ASSERT_EQ(initApplication(), INIT_READY);
        std::snprintf(appState.playerName, sizeof appState.playerName, "Player");
        configuration->loadPlayerSettings("Player");
        const uint8_t reached[4] = {CAMPAIGN_DONE, CAMPAIGN_DONE, CAMPAIGN_DONE, CAMPAIGN_OPEN};
        for (int i = 0; i < 4; ++i) configuration->settings().progress[0][i].flag = reached[i];
        ASSERT_EQ(configuration->savePlayerSettings(0), 1);
        shutdownApplication();
        closeMainWindow();
    }

    // The save a load road takes: a battle of the saving road in which the
    // player quick-saves (F7), or veskarn-sim's periodic save copied into the
    // player's folder. The walk is then ready for the loading road.
    void makeTheSave(const Road& saving) {
        const Road loading = walk.road;
        if (saving.way == Way::Sim) {
            {
                BattleRunner runner;
                std::string error;
                ASSERT_TRUE(runner.load(dir_.path(), saving.map, saving.choice, error)) << error;
                runner.setSaveEvery(4, dir_.file("Players/Player"), "SIMSAVE");
                for (int t = 0; t < 4; ++t) ASSERT_TRUE(runner.advanceTurn());
                ASSERT_EQ(runner.saveFailures(), 0);
                savedCredits = economy->available(players->localPlayer());
            }
            walk.saveName = "SIMSAVE";
            battleLoopHooks.turnScript = countTurn;  // the runner took it for its own orders
        } else {
            walk.road = saving, walk.saving = true;
            play(saving.way == Way::Switch ? saving.map : nullptr);
            ASSERT_GE(walk.savedViewX, 0) << "the saving battle never showed";
        }
        const std::string name = walk.saveName;
        const int viewX = walk.savedViewX, viewY = walk.savedViewY;
        walk = Walk{};
        walk.road = loading, walk.saveName = name, walk.savedViewX = viewX, walk.savedViewY = viewY;
    }

    // The credits the battle's set-up gives the local player: the map's
    // record for the player's seat in the map's own game, the built-in
    // rules' start in theirs; a save's, when it was made after turns of
    // upkeep. Nobody spends in these battles, and the map's own rules may pay
    // more at once.
    int32_t givenCredits(const apptest::tBattleLook& look) {
        if (savedCredits >= 0) return savedCredits;
        if (look.gameType != 0) return kStartCredits;
        const std::string map = look.map;
        std::vector<uint8_t> bytes = campaignMapBytes(map);
        if (bytes.empty()) bytes = testsupport::readBytes(plat::resolvePath(dir_.file("Maps/" + map.substr(map.rfind('/') + 1))));
        const int32_t given = apptest::recordCredits(bytes, look.local);
        EXPECT_GE(given, 0) << "the map's record of the player's seat";
        return given;
    }

    // The credits of a save made after turns of upkeep, -1 for the others.
    int32_t savedCredits = -1;

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_P(BattleRoads, TheFirstFramesShowThePlayersOwnForcesAndCredits) {
    const Road road = GetParam();
    std::vector<apptest::tBattleLook> looks;
    switch (road.way) {
        case Way::Switch: play(road.map); break;
        case Way::Load:
            // The player's battle, saved with the view off its start, then
            // the game started anew and the save loaded from the menu.
            ASSERT_NO_FATAL_FAILURE(makeTheSave({Way::Skirmish, road.map}));
            play(nullptr);
            break;
        case Way::LoadInBattle:
            // A save made by another road, loaded from the load page of a
            // battle started by the switch.
            ASSERT_NO_FATAL_FAILURE(makeTheSave({road.savedBy, road.map, road.choice}));
            play(road.into);
            EXPECT_TRUE(walk.listed) << "the load page lists \"" << walk.saveName << "\"";
            break;
        case Way::Host: {
            // The host's battle and the joiner's, two machines on one clock.
            lanwalk::TwoMachines machines;
            ASSERT_NO_FATAL_FAILURE(machines.prepare());
            machines.play(lanwalk::NEW_GAME, 5, 0, road.choice);
            // The duel's rows are its two sides in order: the host sits on its row's.
            EXPECT_EQ(lanwalk::shared->rowSide[lanwalk::kHost], road.choice);
            EXPECT_EQ(lanwalk::shared->rowSide[lanwalk::kJoiner], 1 - road.choice);
            for (int m : {lanwalk::kHost, lanwalk::kJoiner}) {
                looks.push_back(lanwalk::shared->look[m]);
                // Each machine's battle gives its player the side its room row showed.
                EXPECT_GE(lanwalk::shared->rowSide[m], 0) << "machine " << m << " saw its row";
                EXPECT_EQ(looks.back().side, lanwalk::shared->rowSide[m]) << "machine " << m << ": " << looks.back().detail();
            }
            break;
        }
        case Way::Missions: reachTheSecondMission(); [[fallthrough]];
        default: play(nullptr); break;
    }
    if (walk.notOffered) {
        std::printf("the set-up does not offer game type %d on %s\n", road.choice, road.map);
        return;
    }
    if (looks.empty()) looks.push_back(walk.look);
    for (const apptest::tBattleLook& look : looks) {
        SCOPED_TRACE(look.detail());
        ASSERT_TRUE(look.battle) << "the battle never showed";
        // The joiner keeps the downloaded map in a folder of its own.
        const std::string map = look.map;
        EXPECT_TRUE(plat::equalsIgnoringCase(map.substr(map.rfind('/') + 1), road.map));
        if (road.way == Way::Skirmish) {
            EXPECT_EQ(look.gameType, road.choice);
        }
        if (road.way == Way::Load) {
            EXPECT_EQ(look.viewX, walk.savedViewX) << "the view is where it was saved";
            EXPECT_EQ(look.viewY, walk.savedViewY) << "the view is where it was saved";
        }
        expectOwnForcesShown(look, givenCredits(look));
    }
}

const char* const kDemoMaps[] = {"Abilities.MAP", "Crossroads.MAP", "Duel.MAP",  "Effects.MAP",
                                 "Frontier.MAP",  "Market.MAP",     "Melee.MAP", "Outpost.MAP",
                                 "Skirmish.MAP",  "Wilds.MAP",      "Works.MAP"};

std::vector<Road> allRoads() {
    std::vector<Road> roads;
    // Under the sanitizers, where each road costs several times more, every
    // map starts once: the switch takes every other map, and the skirmish
    // set-up the maps between them with one game type each, in turn, so that
    // every game type still starts there too. The release run takes every
    // map both ways and every game type of each.
    for (size_t m = 0; m < std::size(kDemoMaps); ++m)
        if (!kSimSanitized || m % 2 == 0) roads.push_back({Way::Switch, kDemoMaps[m]});
    for (size_t m = 0; m < std::size(kDemoMaps); ++m)
        for (int type = 0; type < 4; ++type)
            if (!kSimSanitized || (m % 2 == 1 && type == int(m / 2 % 4)))
                roads.push_back({Way::Skirmish, kDemoMaps[m], type});
    // Each track's first mission from its key (the later tracks ask first),
    // and the first track's second mission from its list.
    roads.push_back({Way::Campaign, "CAMP01.MAP", 1});
    roads.push_back({Way::Campaign, "CAMP03.MAP", 2});
    roads.push_back({Way::Campaign, "CAMP04.MAP", 3});
    roads.push_back({Way::Missions, "CAMP02.MAP", 1});
    roads.push_back({Way::Load, "Duel.MAP"});
    // The host on each row of the room: the map's two sides.
    roads.push_back({Way::Host, "Duel.MAP", 0});
    roads.push_back({Way::Host, "Duel.MAP", 1});
    // The in-battle load page takes a save of every road, of the battle's
    // own map or another.
    roads.push_back({Way::LoadInBattle, "Duel.MAP", 0, Way::Switch, "Skirmish.MAP"});
    roads.push_back({Way::LoadInBattle, "Duel.MAP", 1, Way::Sim, "Skirmish.MAP"});
    roads.push_back({Way::LoadInBattle, "CAMP01.MAP", 1, Way::Campaign, "Skirmish.MAP"});
    roads.push_back({Way::LoadInBattle, "Duel.MAP", 0, Way::Skirmish, "Duel.MAP"});
    return roads;
}

INSTANTIATE_TEST_SUITE_P(DemoInstallation, BattleRoads, testing::ValuesIn(allRoads()), roadName);


// On the duel under Standard rules, set up by the player's road: the player's
// Engineer puts up a Factory and stays beside it, under the reach of its
// roof. The screen shows the Engineer there once the Factory stands, not the
// roof over it: the spot looks different after the Engineer walked away.
namespace underroof {

constexpr uint16_t kEngineer = 0, kFactory = 13;
constexpr int kTurnLimit = 3000, kPassLimit = 200000;
// Frames drawn after a change before the screen is read.
constexpr int kSettleFrames = 10;

struct RoofWalk {
    int32_t turn = 0;
    int phase = 0, passes = 0, waited = 0;
    uint16_t engineer = 0, factory = 0;
    int builtX = 0, builtY = 0;  // the Engineer's cell once the Factory stands
    bool roofReaches = false;    // the Factory's picture meets the Engineer's there
    std::vector<std::pair<int, int>> spot;  // screen points of the Engineer's picture
    std::vector<uint16_t> withEngineer, afterIt;
    std::vector<tScriptedOrder> orders;
    size_t nextOrder = 0;
} roofWalk;

uint16_t firstOwn(uint16_t type) {
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id))
        if (objectPool[id].player == players->localPlayer() && objectPool[id].tipo == type) return id;
    return 0;
}

void order(uint16_t unit, uint8_t code, int x, int y, uint16_t target) {
    tScriptedOrder o;
    o.turn = roofWalk.turn + 1;
    o.player = players->localPlayer();
    o.order = tOrder{code, uint8_t(x), uint8_t(y), target, PATH_NONE};
    o.units = {unit};
    roofWalk.orders.push_back(o);
}

void onRoofTurn(int32_t turn) {
    roofWalk.turn = turn;
    giveScriptedOrders(roofWalk.orders, roofWalk.nextOrder, turn);
}

void endTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
    walk.look.battle = true;  // and the menu is left at once
}

bool picturesMeet(const tObject& a, const tObject& b) {
    const tTypeInfo& ta = typeInfoOrEmpty(a.tipo);
    const tTypeInfo& tb = typeInfoOrEmpty(b.tipo);
    return a.xPix < b.xPix + tb.picWidth && b.xPix < a.xPix + ta.picWidth && a.yPix < b.yPix + tb.picHeight &&
           b.yPix < a.yPix + ta.picHeight;
}

// The screen points inside the map view where the Engineer's picture is.
void takeTheSpot() {
    const tObject& o = objectPool[roofWalk.engineer];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const cVideoControl& v = *battleScreen();
    for (int dy = 0; dy < t.picHeight; ++dy)
        for (int dx = 0; dx < t.picWidth; ++dx) {
            const int px = o.xPix + dx, py = o.yPix + dy;
            const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
            if (sx < 0 || sy < 0 || sx >= v.viewWidth || sy >= v.viewHeight) continue;
            if (typeClickHit(o.tipo, o.xPix, o.yPix, px, py)) roofWalk.spot.push_back({sx + v.viewX, sy});
        }
}

std::vector<uint16_t> readTheSpot() {
    std::vector<uint16_t> pixels;
    for (const auto& [x, y] : roofWalk.spot) pixels.push_back(graphicsLib->screen().pixel(x, y));
    return pixels;
}

void buildThenStepAway() {
    RoofWalk& w = roofWalk;
    readMouseInput();
    if (++w.passes > kPassLimit || w.turn > kTurnLimit) return endTheGame();
    ++w.waited;
    switch (w.phase) {
    case 0: {  // the Engineer is sent to put up a Factory a few cells away
        if (w.turn < 3) return;
        w.engineer = firstOwn(kEngineer);
        if (w.engineer == 0) return endTheGame();
        const tObject& e = objectPool[w.engineer];
        int x = e.xCel + 3, y = e.yCel + 3;
        findClearArea(2, x, y, 8);
        order(w.engineer, ORDEM_BUILD, x, y, kFactory);
        w.phase = 1;
        return;
    }
    case 1:  // until the Factory stands
        w.factory = firstOwn(kFactory);
        if (w.factory == 0 || objectPool[w.factory].state == ST_INCOMPLETE) return;
        w.phase = 2, w.waited = 0;
        return;
    case 2: {  // the finished Factory drawn beside its builder
        if (w.waited < kSettleFrames) return;
        const tObject& e = objectPool[w.engineer];
        w.builtX = e.xCel, w.builtY = e.yCel;
        w.roofReaches = picturesMeet(e, objectPool[w.factory]);
        takeTheSpot();
        w.withEngineer = readTheSpot();
        order(w.engineer, ORDEM_MOVE, std::max(1, e.xCel - 5), e.yCel, 0);
        w.phase = 3, w.waited = 0;
        return;
    }
    case 3: {  // the Engineer has walked off the spot
        const tObject& e = objectPool[w.engineer];
        if (e.xCel + 3 > w.builtX || e.xNext != e.xCel) return;
        w.phase = 4, w.waited = 0;
        return;
    }
    case 4:
        if (w.waited < kSettleFrames) return;
        w.afterIt = readTheSpot();
        return endTheGame();
    default: return;
    }
}

}  // namespace underroof

TEST(BuilderUnderRoof, TheEngineerShowsBesideTheFactoryItFinished) {
    using namespace underroof;
    apptest::KeepCurrentDirectory keep;
    testsupport::VirtualClock clock;
    testsupport::TempDir dir;
    apptest::ScopedEnv registry{"VESKARN_REGISTRY", dir.file("registry.ini")};
    apptest::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path()};
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    walk = Walk{};
    walk.road = {Way::Skirmish, "Duel.MAP", 1};
    roofWalk = RoofWalk{};
    battleLoopHooks.readMouseInput = buildThenStepAway;
    battleLoopHooks.turnScript = onRoofTurn;
    menuPassHook = walkTheMenu;
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    shutdownApplication();
    closeMainWindow();
    battleLoopHooks.readMouseInput = nullptr;
    battleLoopHooks.turnScript = nullptr;
    menuPassHook = nullptr;
    const RoofWalk& w = roofWalk;
    ASSERT_NE(w.engineer, 0) << "the player has no Engineer";
    ASSERT_GE(w.phase, 2) << "the Factory was not finished by turn " << w.turn;
    ASSERT_TRUE(w.roofReaches) << "the Engineer finished the Factory away from its roof";
    ASSERT_EQ(w.phase, 4) << "the Engineer did not walk away by turn " << w.turn;
    ASSERT_FALSE(w.spot.empty()) << "the Engineer stood outside the map view";
    size_t changed = 0;
    for (size_t n = 0; n < w.spot.size(); ++n) changed += w.withEngineer[n] != w.afterIt[n];
    EXPECT_GT(changed * 2, w.spot.size()) << "of the " << w.spot.size() << " points of the Engineer's picture at "
                                          << w.builtX << "," << w.builtY << " only " << changed
                                          << " changed when it left: the roof stood over it";
}

}  // namespace battleroads
