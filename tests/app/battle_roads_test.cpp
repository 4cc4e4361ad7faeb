// Every road a player takes into a battle on the demo installation (the
// --battle switch on each demo map, the skirmish set-up with each game type
// it offers, each campaign mission from the menu, a load from the menu),
// started the way that road starts it: on the first frames the map view and
// the minimap show the local player's own units or buildings, and the player
// holds the credits the set-up gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/configuration.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/battle_screen.h"
#include "battle/minimap.h"
#include "battle/mouse_input.h"
#include "battle/screen_composition.h"
#include "battle/view_scroll.h"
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
};

struct Road {
    Way way;
    const char* map;   // a map of the Maps folder, or a campaign map
    int choice = 0;    // the game type, or the track key
};

std::string roadName(const testing::TestParamInfo<Road>& info) {
    std::string map = info.param.map;
    map = map.substr(0, map.find('.'));
    switch (info.param.way) {
        case Way::Switch: return "Switch" + map;
        case Way::Skirmish: return "Skirmish" + map + "Type" + std::to_string(info.param.choice);
        case Way::Campaign: return "Track" + std::to_string(info.param.choice) + map;
        case Way::Missions: return "MissionList" + map;
        case Way::Load: return "Load" + map;
    }
    return map;
}

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

// What the first frames of the battle showed.
struct Look {
    bool battle = false;
    int32_t local = -1, credits = -1, gameType = -1;
    int own = 0, ownInView = 0, ownDrawn = 0, ownOnMinimap = 0;
    int viewX = -1, viewY = -1;
    std::string map, detail;
};

// The road's state: the script's steps and what it saw.
struct Walk {
    Road road;
    int menuScreen = -1, menuPasses = 0;
    int clickStep = 0, clickWait = 0;
    bool released = true;
    bool notOffered = false;  // the set-up's start stays greyed for this game type
    int battlePasses = 0, turns = 0;
    Look look;
    // The saving battle of the load road: the view the player scrolled to.
    bool saving = false;
    int savedViewX = -1, savedViewY = -1;
} walk;

// Whether the screen shows object `id` in the map view: most pixels of its
// picture inside the view are lit, not the black of fog.
bool drawnInView(uint16_t id) {
    const tObject& o = objectPool[id];
    const cVideoControl& v = *battleScreen();
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const cSurface& screen = graphicsLib->screen();
    int points = 0, lit = 0;
    for (int dy = 0; dy < t.picHeight; dy += 2)
        for (int dx = 0; dx < t.picWidth; dx += 2) {
            const int px = o.xPix + dx, py = o.yPix + o.altitude + dy;
            const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
            if (sx < 0 || sy < 0 || sx >= v.viewWidth || sy >= v.viewHeight) continue;
            if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) continue;
            ++points;
            lit += screen.pixel(sx + v.viewX, sy) != 0;
        }
    return points > 0 && lit * 2 > points;
}

// Whether the minimap on the screen shows the owner's dot at the object's cell.
bool dotOnMinimap(uint16_t id) {
    const cMinimap* m = battleMinimap();
    const tObject& o = objectPool[id];
    if (!m || m->width() == 0 || typeInfoOrEmpty(o.tipo).minimapValue) return false;
    const uint16_t colour = m->playerColours[std::clamp<int>(players->colour(o.player), 0, 7)];
    const cSurface& screen = graphicsLib->screen();
    const int cx = m->originX() + m->cellToPixelX(o.xCel), cy = m->originY() + m->cellToPixelY(o.yCel);
    for (int y = cy - 2; y <= cy + 3; ++y)
        for (int x = cx - 2; x <= cx + 3; ++x)
            if (x >= 0 && y >= 0 && x < screen.width() && y < screen.height() && screen.pixel(x, y) == colour)
                return true;
    return false;
}

void lookAtTheBattle() {
    Look& look = walk.look;
    look.battle = true;
    look.map = appState.gameSetup.mapFile;
    look.gameType = appState.gameSetup.gameType;
    look.local = players->localPlayer();
    look.credits = economy ? economy->available(look.local) : -1;
    const cVideoControl& v = *battleScreen();
    look.viewX = v.scrollCellX, look.viewY = v.scrollCellY;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        if (o.player != look.local || (t.kind != TYPEKIND_UNIT && t.kind != TYPEKIND_BUILDING)) continue;
        ++look.own;
        const bool inView = o.xCel >= v.scrollCellX && o.yCel >= v.scrollCellY && o.xCel < v.scrollCellX + v.cols &&
                            o.yCel < v.scrollCellY + v.rows;
        look.ownInView += inView;
        look.ownDrawn += inView && drawnInView(id);
        look.ownOnMinimap += dotOnMinimap(id);
    }
    look.detail = "map " + look.map + ", game type " + std::to_string(look.gameType) + ", local player " +
                  std::to_string(look.local) + ", view at " + std::to_string(look.viewX) + "," +
                  std::to_string(look.viewY) + ", own objects " + std::to_string(look.own) + " (in view " +
                  std::to_string(look.ownInView) + ")";
}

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
        press(plat::DIK_F7);
    } else if (pass == 200) {
        plat::postMessage({plat::MSG_CLOSE, 0, 0});
    }
}

void countTurn(int32_t turn) { walk.turns = turn; }

// In the battle: the player looks at the frame after the first turn, then
// closes the window.
void watchTheBattle() {
    readMouseInput();
    const int pass = ++walk.battlePasses;
    if (walk.saving) saveTheBattle();
    else if (!walk.look.battle && walk.turns >= 1 && pass >= 4) lookAtTheBattle(), plat::postMessage({plat::MSG_CLOSE, 0, 0});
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
    if (walk.look.battle || pass > 2000) {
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
            // The load road's save is made in a skirmish on its map first.
            const bool skirmish = road.way == Way::Skirmish || (road.way == Way::Load && walk.saving);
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

// The credits a map's player record gives, from the map's own bytes.
int32_t recordCredits(const std::vector<uint8_t>& map, int32_t player) {
    const size_t at = size_t(kMapHeaderSize) + size_t(player) * size_t(kMapPlayerRecordSize);
    tPlayerInfo info{};
    if (player < 0 || map.size() < at + size_t(kMapPlayerRecordSize) || !decodePlayerInfo(map.data() + at, info))
        return -1;
    return info.credits;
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

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_P(BattleRoads, TheFirstFramesShowThePlayersOwnForcesAndCredits) {
    const Road road = GetParam();
    switch (road.way) {
        case Way::Switch: play(road.map); break;
        case Way::Load:
            // The player's battle, saved with the view off its start, then
            // the game started anew and the save loaded from the menu.
            walk.saving = true;
            play(nullptr);
            ASSERT_GE(walk.savedViewX, 0) << "the saving battle never showed";
            walk.saving = false, walk.battlePasses = walk.turns = 0, walk.menuScreen = -1;
            play(nullptr);
            break;
        case Way::Missions: reachTheSecondMission(); [[fallthrough]];
        default: play(nullptr); break;
    }
    if (walk.notOffered) {
        std::printf("the set-up does not offer game type %d on %s\n", road.choice, road.map);
        return;
    }
    const Look& look = walk.look;
    ASSERT_TRUE(look.battle) << "the battle never showed";
    EXPECT_TRUE(plat::equalsIgnoringCase(look.map, road.map)) << look.detail;
    if (road.way == Way::Skirmish) {
        EXPECT_EQ(look.gameType, road.choice) << look.detail;
    }
    EXPECT_GT(look.own, 0) << "the local player has nothing of its own: " << look.detail;
    EXPECT_GT(look.ownDrawn, 0) << "the map view shows nothing of the player's own: " << look.detail;
    EXPECT_GT(look.ownOnMinimap, 0) << "the minimap shows nothing of the player's own: " << look.detail;
    if (road.way == Way::Load) {
        EXPECT_EQ(look.viewX, walk.savedViewX) << "the view is where it was saved";
        EXPECT_EQ(look.viewY, walk.savedViewY) << "the view is where it was saved";
    }
    // The credits: the map's record for the player's seat in the map's own
    // game, the built-in rules' start (and what could not be built) in theirs.
    if (look.gameType != 0) {
        EXPECT_GE(look.credits, kStartCredits) << look.detail;
    } else if (road.way != Way::Load) {  // the save's credits are the saving battle's
        const bool packed = road.way == Way::Campaign || road.way == Way::Missions;
        const std::vector<uint8_t> bytes =
            packed ? campaignMapBytes(road.map) : testsupport::readBytes(dir_.file(std::string("Maps/") + road.map));
        const int32_t given = recordCredits(bytes, look.local);
        ASSERT_GE(given, 0) << "the map's record of the player's seat";
        // The map's own rules may pay more at once.
        EXPECT_GE(look.credits, given) << look.detail;
    }
}

const char* const kDemoMaps[] = {"Abilities.MAP", "Crossroads.MAP", "Duel.MAP",  "Effects.MAP",
                                 "Frontier.MAP",  "Market.MAP",     "Melee.MAP", "Outpost.MAP",
                                 "Skirmish.MAP",  "Wilds.MAP",      "Works.MAP"};

std::vector<Road> allRoads() {
    std::vector<Road> roads;
    for (const char* map : kDemoMaps) roads.push_back({Way::Switch, map});
    for (const char* map : kDemoMaps)
        for (int type = 0; type < 4; ++type) roads.push_back({Way::Skirmish, map, type});
    // Each track's first mission from its key (the later tracks ask first),
    // and the first track's second mission from its list.
    roads.push_back({Way::Campaign, "CAMP01.MAP", 1});
    roads.push_back({Way::Campaign, "CAMP03.MAP", 2});
    roads.push_back({Way::Campaign, "CAMP04.MAP", 3});
    roads.push_back({Way::Missions, "CAMP02.MAP", 1});
    roads.push_back({Way::Load, "Duel.MAP"});
    return roads;
}

INSTANTIATE_TEST_SUITE_P(DemoInstallation, BattleRoads, testing::ValuesIn(allRoads()), roadName);

}  // namespace battleroads
