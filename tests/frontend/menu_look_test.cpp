// What a player reads on the demo installation's menu, measured on composed
// frames: button labels stand out from their faces, no two texts of the
// results screen run into each other or hide under a button, and the game
// room's line beside Start says what Start waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/timer_lib.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "demo_menu.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/menu.h"
#include "frontend/game_room.h"
#include "frontend/menu_objects.h"
#include "frontend/game_room.h"
#include "frontend/results_table.h"
#include "frontend/widget_support.h"
#include "global_heap.h"
#include "room_session.h"
#include "platform/window.h"
#include "test_support.h"
#include "world/player_table.h"

namespace {

// WCAG's relative luminance of an RGB565 colour.
double luminance(uint16_t c) {
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double r = ((c >> 11) & 31) / 31.0, g = ((c >> 5) & 63) / 63.0, b = (c & 31) / 31.0;
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(uint16_t a, uint16_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct DrawnText {
    int font, x, y;
    std::string text;
    bool operator<(const DrawnText& o) const {
        return std::tie(font, x, y, text) < std::tie(o.font, o.x, o.y, o.text);
    }
};
std::vector<DrawnText> drawn;
void noteText(int font, int x, int y, const char* text) { drawn.push_back({font, x, y, text}); }

// Half-open pixel rectangle.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool meets(const Box& o) const {
        return !empty() && !o.empty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// The whole menu started as the game starts it, on the demo's menu data,
// with no sound, video or input.
class MenuLook : public testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("menu look", plat::defaultWindowProc));
        ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        lib.setScreenFormat(tPixelFormat::rgb565());
        ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
        DataFileWriter data;
        addDemoGraphics(data);
        addDemoMenu(data);
        ASSERT_TRUE(data.write(dir.file("menu.dat")));
        timer.init(120);
        hotspots.init(&lib, nullptr, &fonts, &timer);
        graphicsLib = &lib, fontLib = &fonts, hotspotLib = &hotspots, constants = &table, timerLib = &timer;
        savedPath = dataFilePath, dataFilePath = dir.file("menu.dat");
        savedActive = appActive, appActive = 1;
        savedStart = appState.startScreen;
    }
    void TearDown() override {
        fonts.setTextListener(nullptr);
        if (menu) closeMenu();
        players = nullptr;
        graphicsLib = nullptr, fontLib = nullptr, hotspotLib = nullptr, constants = nullptr, timerLib = nullptr;
        dataFilePath = savedPath, appActive = savedActive, appState.startScreen = savedStart;
        lib.releaseSpriteBanks(0, 0);
        lib.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
    void open(int32_t screen) {
        appState.startScreen = screen;
        initMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->currentScreen, screen);
        timer.stop();
        timer.setTicks(1000);
    }
    // One whole frame as the player sees it.
    std::vector<uint16_t> frame() {
        menu->markAll();
        menu->drawFrame();
        std::vector<uint16_t> pixels(size_t(640 * 480));
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pixels[size_t(y * 640 + x)] = lib.screen().pixel(x, y);
        return pixels;
    }
    // The texts of one frame, each once.
    std::vector<DrawnText> textsOfFrame() {
        drawn.clear();
        fonts.setTextListener(noteText);
        frame();
        fonts.setTextListener(nullptr);
        std::vector<DrawnText> texts = drawn;
        std::sort(texts.begin(), texts.end());
        texts.erase(std::unique(texts.begin(), texts.end(),
                                [](const DrawnText& a, const DrawnText& b) { return !(a < b) && !(b < a); }),
                    texts.end());
        return texts;
    }
    // Where a text puts ink: drawn alone on a black screen.
    Box inkOf(const DrawnText& t) {
        lib.selectScreenTarget();
        lib.fill(0);
        fonts.drawTextInColour(t.font, t.x, t.y, t.text.c_str(), 0xFFFF, 0xFFFF);
        Box ink{640, 480, 0, 0};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (lib.screen().pixel(x, y) != 0)
                    ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                           std::max(ink.bottom, y + 1)};
        return ink;
    }
    // The buttons that show a label: enabled, with a face and a text.
    std::vector<int> labelledButtons() {
        std::vector<int> out;
        for (int n = 0; n < hotspots.count(); ++n) {
            const tHotspot& h = hotspots.hotspot(n);
            if (!h.disabled && h.text && h.text[0] && h.cell[0] >= 0) out.push_back(n);
        }
        return out;
    }
    // The lowest contrast between a button's full-ink label colour and the
    // face under the label, for every labelled button in every state.
    void expectReadableLabels(const char* screenName) {
        const std::vector<int> buttons = labelledButtons();
        ASSERT_FALSE(buttons.empty()) << screenName;
        static const char* const states[4] = {"normal", "lit", "pressed", "unavailable"};
        for (uint8_t state = 0; state < 4; ++state) {
            for (int n : buttons) hotspots.hotspot(n).state = state;
            const std::vector<uint16_t> withText = frame();
            fontLib = nullptr;
            const std::vector<uint16_t> face = frame();
            fontLib = &fonts;
            for (int n : buttons) {
                const tHotspot& h = hotspots.hotspot(n);
                // The label's pixels are those the text changed inside the button.
                std::map<uint16_t, int> inkCount;
                std::vector<size_t> at;
                for (int y = std::max(0, h.y); y < std::min(480, h.y + h.h); ++y)
                    for (int x = std::max(0, h.x); x < std::min(640, h.x + h.w); ++x) {
                        const size_t i = size_t(y * 640 + x);
                        if (withText[i] != face[i]) ++inkCount[withText[i]], at.push_back(i);
                    }
                ASSERT_FALSE(at.empty()) << screenName << " button " << n << " shows no label";
                const uint16_t ink = std::max_element(inkCount.begin(), inkCount.end(), [](auto& a, auto& b) {
                                         return a.second < b.second;
                                     })->first;
                double lowest = 100;
                for (size_t i : at) lowest = std::min(lowest, contrast(ink, face[i]));
                EXPECT_GE(lowest, 4.5) << screenName << " button " << n << " \"" << h.text << "\" "
                                       << states[state] << ": ink " << std::hex << ink;
            }
        }
    }

    testsupport::TempDir dir;
    cGraphicsLib lib;
    cFontLib fonts;
    cHotspotLib hotspots;
    cConstTable table;
    cTimerLib timer;
    std::string savedPath;
    int32_t savedActive = 0, savedStart = 0;
};

TEST_F(MenuLook, ButtonLabelsOfTheMainMenuStandOutFromTheirFaces) {
    open(SCREEN_MAIN);
    expectReadableLabels("main menu");
}

// Two players with numbers of several digits, so a value that runs into a
// label shows.
class ResultsLook : public MenuLook {
protected:
    void SetUp() override {
        MenuLook::SetUp();
        ASSERT_EQ(table_.allocate(2), 1);
        const char* names[2] = {"Aldric", "Brannoch"};
        for (int p = 0; p < 2; ++p) {
            tPlayerInfo* info = table_.info(p);
            std::snprintf(info->name, sizeof info->name, "%s", names[p]);
            info->score = 12345 + p;
            tPlayerState* state = table_.state(p);
            for (int row = 52; row <= 54; ++row)
                for (uint16_t& word : state->stats[row].words) word = uint16_t(480 + row + p);
            for (int k = 0; k < kResultBars; ++k) state->creditStats[k] = 88000 + k * 1111;
        }
        players = &table_;
        std::snprintf(appState.battleTimeText, sizeof appState.battleTimeText, "%s", "01:23:45");
        open(SCREEN_RESULTS);
        // Every row revealed and the bars grown.
        for (int pass = 0; pass < 2000 && (resultsTable->phase < 3 || resultsTable->barPhase < 3); ++pass) {
            timer.setTicks(timer.getTicks() + 5);
            menu->hotspotEvent = tHotspotEvent{};
            menu->runScreen();
        }
        ASSERT_EQ(resultsTable->rowCount, 2);
        ASSERT_EQ(resultsTable->barPhase, 3);
    }
    cPlayerTable table_;
};

TEST_F(ResultsLook, ContinueStandsOutFromItsFace) { expectReadableLabels("results"); }

TEST_F(ResultsLook, NoTwoTextsOverlapAndNoButtonCoversAText) {
    const std::vector<DrawnText> texts = textsOfFrame();
    std::vector<Box> ink;
    for (const DrawnText& t : texts) ink.push_back(inkOf(t));
    const std::string version = std::string("v") + menuText(111);
    bool versionSeen = false;
    for (size_t a = 0; a < texts.size(); ++a) {
        versionSeen |= texts[a].text == version;
        for (size_t b = a + 1; b < texts.size(); ++b)
            EXPECT_FALSE(ink[a].meets(ink[b])) << "\"" << texts[a].text << "\" " << ink[a] << " and \""
                                               << texts[b].text << "\" " << ink[b];
    }
    EXPECT_TRUE(versionSeen) << "the version text is drawn";
    EXPECT_GE(texts.size(), 30u) << "title, time, labels, headers, rows and bar values";
    // A button hides every text under it but its own label.
    for (int n : labelledButtons()) {
        const tHotspot& h = hotspots.hotspot(n);
        const Box face{h.x, h.y, h.x + h.w, h.y + h.h};
        for (size_t a = 0; a < texts.size(); ++a) {
            if (texts[a].text == h.text) continue;
            EXPECT_FALSE(face.meets(ink[a])) << "button \"" << h.text << "\" " << face << " covers \""
                                             << texts[a].text << "\" " << ink[a];
        }
    }
}

// Every column header stands over the texts of the rows under it, and every
// text of a row stands under a header: no empty column, no value without its
// heading.
TEST_F(ResultsLook, EveryHeaderStandsOverTheValuesOfItsColumn) {
    const std::vector<DrawnText> texts = textsOfFrame();
    std::vector<std::pair<std::string, Box>> headers, cells;
    const int firstRowY = constants->value16(375);
    for (const DrawnText& t : texts) {
        const Box ink = inkOf(t);
        bool header = false;
        for (int n : {91, 92, 94, 95, 96, 97, 98, 99, 100}) header |= t.text == menuText(n) && ink.bottom <= firstRowY;
        if (header) headers.push_back({t.text, ink});
        else if (ink.top >= firstRowY && ink.bottom <= firstRowY + 2 * constants->value16(377)) cells.push_back({t.text, ink});
    }
    ASSERT_EQ(headers.size(), 9u);
    ASSERT_EQ(cells.size(), 16u) << "two rows of a name and seven values";
    auto under = [](const Box& head, const Box& cell) {
        return cell.top >= head.bottom && cell.left < head.right && head.left < cell.right;
    };
    for (const auto& [text, head] : headers) {
        bool over = false;
        for (const auto& cell : cells) over |= under(head, cell.second);
        EXPECT_TRUE(over) << "header \"" << text << "\" " << head << " has no value under it";
    }
    for (const auto& [text, cell] : cells) {
        bool headed = false;
        for (const auto& head : headers) headed |= under(head.second, cell);
        EXPECT_TRUE(headed) << "\"" << text << "\" " << cell << " stands under no header";
    }
}

// After a battle the winner razed four of the loser's buildings and lost one;
// the loser built five and razed one. Under each buildings header a row shows
// its own statistic of buildings (row 54): built = made, fallen = its own
// lost, razed = the other side's it destroyed; the unit columns read rows 52
// and 53 together.
class ResultsColumns : public MenuLook {
protected:
    enum Word { kMake = 1, kDeath = 2, kKill = 3 };
    struct Counts {
        uint16_t units[4], buildings[4];  // by word: buy, make, death, kill
    };
    static constexpr Counts kCounts[2] = {{{0, 9, 2, 7}, {0, 3, 1, 4}}, {{0, 6, 7, 2}, {0, 5, 4, 1}}};
    void SetUp() override {
        MenuLook::SetUp();
        ASSERT_EQ(table_.allocate(2), 1);
        const char* names[2] = {"Winner", "Loser"};
        for (int p = 0; p < 2; ++p) {
            std::snprintf(table_.info(p)->name, sizeof table_.info(p)->name, "%s", names[p]);
            tPlayerState* state = table_.state(p);
            for (int w = kMake; w <= kKill; ++w) {
                // Ground units in row 52, air units in row 53: one of each kind.
                state->stats[52].words[w] = uint16_t(kCounts[p].units[w] - 1);
                state->stats[53].words[w] = 1;
                state->stats[54].words[w] = kCounts[p].buildings[w];
            }
        }
        players = &table_;
        open(SCREEN_RESULTS);
        for (int pass = 0; pass < 2000 && (resultsTable->phase < 3 || resultsTable->barPhase < 3); ++pass) {
            timer.setTicks(timer.getTicks() + 5);
            menu->hotspotEvent = tHotspotEvent{};
            menu->runScreen();
        }
        ASSERT_EQ(resultsTable->rowCount, 2);
    }
    // The value that row `r` shows under the header `header`, "" for none.
    std::string valueUnder(const std::vector<DrawnText>& texts, const std::string& header, int r) {
        const int firstRowY = constants->value16(375), height = constants->value16(377);
        Box head;
        for (const DrawnText& t : texts)
            if (t.text == header && inkOf(t).bottom <= firstRowY) head = inkOf(t);
        if (head.empty()) return "";
        for (const DrawnText& t : texts) {
            const Box ink = inkOf(t);
            if (ink.top >= firstRowY + r * height && ink.bottom <= firstRowY + (r + 1) * height &&
                ink.left < head.right && head.left < ink.right)
                return t.text;
        }
        return "";
    }
    cPlayerTable table_;
};

TEST_F(ResultsColumns, EachColumnShowsItsOwnStatisticOfEveryRow) {
    const std::vector<DrawnText> texts = textsOfFrame();
    const struct {
        const char* header;
        bool buildings;
        Word word;
    } kColumns[] = {{"Made", false, kMake},  {"Lost", false, kDeath},  {"Killed", false, kKill},
                    {"Built", true, kMake},  {"Fallen", true, kDeath}, {"Razed", true, kKill}};
    for (int r = 0; r < 2; ++r) {
        const int p = resultsTable->rows[r].player;
        for (const auto& c : kColumns) {
            const uint16_t want = c.buildings ? kCounts[p].buildings[c.word] : kCounts[p].units[c.word];
            EXPECT_EQ(valueUnder(texts, c.header, r), std::to_string(want))
                << "the row of player " << p << " under \"" << c.header << "\"";
        }
    }
}

// The rows are tinted in their players' colours over the menu's background:
// the blend never carries one channel into the next (which showed as dark
// lines across a red row), the two players' rows differ, and the chosen
// row's marker stands at the row's two ends, clear of its values.
TEST_F(ResultsLook, RowsShowTheirColourWithoutStrayLinesAndTheMarkerAtTheirEnds) {
    const std::vector<DrawnText> texts = textsOfFrame();
    std::vector<Box> inks;
    for (const DrawnText& t : texts) inks.push_back(inkOf(t));
    const std::vector<uint16_t> shown = frame();
    auto inText = [&](int x, int y) {
        for (const Box& b : inks)
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
        return false;
    };
    const int x0 = constants->value16(374), width = constants->value16(376), height = constants->value16(377);
    const uint16_t marker = graphicsLib->sprite(constants->value32(204)).palette[150];
    auto channels = [](uint16_t c) { return std::array<int, 3>{c >> 11, (c >> 5) & 63, c & 31}; };
    std::array<long, 3> sums[2] = {};
    for (int r = 0; r < 2; ++r) {
        const int y0 = constants->value16(375) + r * height;
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0 + 1; x < x0 + width; ++x) {
                const uint16_t a = shown[size_t(y * 640 + x - 1)], b = shown[size_t(y * 640 + x)];
                if (a == marker || b == marker || inText(x - 1, y) || inText(x, y)) continue;
                const auto ca = channels(a), cb = channels(b);
                for (int k = 0; k < 3; ++k) {
                    ASSERT_LE(std::abs(ca[k] - cb[k]), k == 1 ? 16 : 8) << "row " << r << " jumps at (" << x << "," << y << ")";
                    sums[r][k] += cb[k];
                }
            }
    }
    EXPECT_NE(sums[0], sums[1]) << "the two players' rows look alike";
    const int chosenY = constants->value16(375) + resultsTable->currentRow * height + height / 2;
    EXPECT_EQ(shown[size_t(chosenY * 640 + x0)], marker) << "marker at the row's left end";
    EXPECT_EQ(shown[size_t(chosenY * 640 + x0 + width - 1)], marker) << "marker at the row's right end";
    for (size_t k = 0; k < texts.size(); ++k)
        for (int y = inks[k].top; y < inks[k].bottom; ++y)
            for (int x = inks[k].left; x < inks[k].right; ++x)
                ASSERT_NE(shown[size_t(y * 640 + x)], marker) << "the marker covers \"" << texts[k].text << "\"";
}

// Each bar stands level with its label and behind its value: the value's
// letters lie inside the bar's segments from top to foot, and the bar area's
// picture surrounds every bar and label rather than standing apart from them.
TEST_F(ResultsLook, EachBarStandsBehindItsValueInsideTheBarArea) {
    const std::vector<DrawnText> texts = textsOfFrame();
    const tRleSprite& segment = graphicsLib->sprite(constants->value32(199));
    const tRleSprite& area = graphicsLib->sprite(constants->value32(203));
    const Box areaBox{constants->value16(354), constants->value16(355), constants->value16(354) + area.width,
                      constants->value16(355) + area.height};
    const tPlayerState* state = table_.state(resultsTable->rows[resultsTable->currentRow].player);
    // Each text's ink once: finding it draws the text alone on a whole screen.
    std::vector<Box> inks;
    for (const DrawnText& t : texts) inks.push_back(inkOf(t));
    for (int k = 0; k < kResultBars; ++k) {
        const int x = constants->value16(358 + 2 * k), y = constants->value16(359 + 2 * k);
        const Box bar{x, y, x + constants->value16(372), y + segment.height};
        const std::string value = std::to_string(state->creditStats[k]), label = menuText(83 + k);
        bool valueSeen = false;
        for (size_t n = 0; n < texts.size(); ++n) {
            const DrawnText& t = texts[n];
            const Box& ink = inks[n];
            if (t.text == value && bar.meets(ink)) {
                valueSeen = true;
                EXPECT_TRUE(ink.top >= bar.top && ink.bottom <= bar.bottom) << "bar " << k << " " << bar << " and its value " << ink;
            }
            const bool onTheBarsLine = ink.top < bar.bottom && bar.top < ink.bottom;
            if ((t.text == label || t.text == value) && onTheBarsLine) {
                EXPECT_TRUE(ink.left >= areaBox.left && ink.right <= areaBox.right && ink.top >= areaBox.top && ink.bottom <= areaBox.bottom)
                    << "\"" << t.text << "\" " << ink << " lies outside the bar area's picture " << areaBox;
            }
        }
        EXPECT_TRUE(valueSeen) << "bar " << k << " shows its value " << value;
        EXPECT_TRUE(bar.left >= areaBox.left && bar.right <= areaBox.right && bar.top >= areaBox.top && bar.bottom <= areaBox.bottom)
            << "bar " << k << " " << bar << " lies outside the bar area's picture " << areaBox;
    }
}

// A room of eight rows just hosted, as its host sees it: the host's own name
// stands in its row from the first frame.
TEST_F(MenuLook, TheHostsNameShowsInItsRowAsTheRoomOpens) {
    constexpr int kFirstPosition = 73;  // the first row's first place: the host's
    RoomSession session;
    tMapInfo map{};
    map.humanCount = 8, map.playableCount = 8;
    for (uint8_t i = 0; i < 8; ++i) map.humanSlots[i] = map.playableSlots[i] = {i, uint8_t(i & 1)};
    appState.gameSetup = tGameSetup{};
    appState.mapInfo = map;
    appState.isHost = 0, appState.lobbyLaunched = 0, appState.sessionMaxPlayers = 8;
    std::snprintf(appState.playerName, sizeof appState.playerName, "Hostname");
    session.add("Hostname", 1);
    open(SCREEN_MAIN);
    gameRoom->setLink(std::make_unique<ScriptedLink>(session));
    ASSERT_EQ(gameRoom->host("Game", "", map, 0), 1);
    ASSERT_EQ(gameRoom->usedRecords(), 8);
    menu->changeScreen(SCREEN_ROOM_NEW);
    menu->hotspotEvent = tHotspotEvent{};
    menu->runScreen();
    const std::vector<DrawnText> texts = textsOfFrame();
    const tHotspot* row = hot(kFirstPosition);
    ASSERT_NE(row, nullptr);
    bool named = false;
    for (const DrawnText& t : texts)
        named |= t.text == "Hostname" && inkOf(t).meets(Box{row->x, row->y, row->x + row->w, row->y + row->h});
    EXPECT_TRUE(named) << "the host's row shows no name";
    menu->changeScreen(SCREEN_NONE);
    appState.mapInfo = tMapInfo{};
}

// Every name the demo's campaign lists give a mission row fits its row, after
// the row's icon: none runs under the list's scroll buttons beside it.
TEST_F(MenuLook, EveryMissionNameFitsTheMissionList) {
    open(SCREEN_MISSIONS);
    const tHotspot& list = hotspots.hotspot(4);
    const int textLeft = constants->value16(540) + 4;
    const CampaignSectionParts campaigns = demoCampaigns();
    int names = 0;
    for (const auto& track : campaigns.tracks)
        for (const auto& entry : track) {
            ++names;
            const std::string& shown = entry.title.empty() ? entry.name : entry.title;
            EXPECT_LE(textLeft + fonts.textWidth(1, shown.c_str()), list.w - 2) << "\"" << shown << "\"";
        }
    EXPECT_GT(names, 0);
}


// The game room as its host or a joined player sees it, with a scripted
// session: the line beside Start says what Start waits for, in the menu's
// own words, standing between Leave and Start; once the host may start it
// says nothing.
class RoomLook : public MenuLook {
protected:
    void SetUp() override {
        MenuLook::SetUp();
        open(SCREEN_MAIN);
        gameRoom->setLink(std::make_unique<ScriptedLink>(session));
        appState.gameSetup = tGameSetup{};
        appState.lobbyLaunched = 0;
        std::snprintf(appState.gameSetup.mapFile, sizeof appState.gameSetup.mapFile, "DUEL.MAP");
        map.humanCount = 2, map.playableCount = 2;
        for (uint8_t i = 0; i < 2; ++i) map.humanSlots[i] = map.playableSlots[i] = {i, uint8_t(i & 1)};
        appState.mapInfo = map;
        appState.sessionMaxPlayers = 2;
        session.add("Host", 1), session.add("Bea", 2);
    }
    void TearDown() override {
        appState.isHost = 0;
        MenuLook::TearDown();
    }
    // The texts drawn on the row of Start, between Leave and Start.
    std::vector<std::string> besideStart() {
        menu->hotspotEvent = tHotspotEvent{};
        menu->runScreen();
        const tHotspot& start = hotspots.hotspot(kStart);
        const tHotspot& leave = hotspots.hotspot(kLeave);
        std::vector<std::string> out;
        for (const DrawnText& t : textsOfFrame()) {
            if (t.y < start.y || t.y >= start.y + start.h) continue;
            const Box ink = inkOf(t);
            if (ink.left >= leave.x + leave.w && ink.right <= start.x) out.push_back(t.text);
        }
        return out;
    }
    static constexpr int kStart = 109, kLeave = 110, kHostMark = 111;
    RoomSession session;
    tMapInfo map{};
};

TEST_F(RoomLook, TheLineBesideStartSaysWhatStartWaitsFor) {
    using Texts = std::vector<std::string>;
    const std::string waitReady = "Start waits until every player is ready.";
    const std::string waitOpponent = "Start waits for an opponent or a computer.";
    const std::string hostStarts = "The host starts once every player is ready.";
    // The host with Bea, neither ready.
    appState.isHost = 1;
    ASSERT_EQ(gameRoom->host("Game", "", map, 0), 1);
    gameRoom->records[1].pos[0] = {2, ROOMPOS_TAKEN, 0};
    gameRoom->addPeer(2);
    gameRoom->playerCount();
    menu->changeScreen(SCREEN_ROOM_NEW);
    EXPECT_EQ(besideStart(), Texts{waitReady}) << "nobody is ready";
    gameRoom->records[1].pos[0].ready = 1;
    EXPECT_EQ(besideStart(), Texts{waitReady}) << "Bea is ready, the host is not";
    gameRoom->records[0].pos[0].ready = 1;
    refreshRoomRows(*menu);
    EXPECT_EQ(besideStart(), Texts{}) << "everyone is ready: Start may be pressed";
    // Bea leaves her place: the host, ready, is alone.
    gameRoom->records[1].pos[0] = {0, ROOMPOS_OPEN, 0};
    refreshRoomRows(*menu);
    EXPECT_EQ(besideStart(), Texts{waitOpponent}) << "nobody to play against";
    // A joined player's room.
    appState.isHost = 0;
    gameRoom->localId = 2, gameRoom->hostId = 1;
    session.localId = 2;
    gameRoom->records[1].pos[0] = {2, ROOMPOS_TAKEN, 0};
    menu->changeScreen(SCREEN_ROOM_NEW);
    EXPECT_EQ(besideStart(), Texts{hostStarts}) << "a joined player";
}

}  // namespace
