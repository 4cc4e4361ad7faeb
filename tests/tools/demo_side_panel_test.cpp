// The demo installation's side panel as the game reads it back: for every
// side and display mode the frame fits the panel's column and the screen,
// the unit panel's controls lie inside the frame without covering each
// other, the controls and the placed command buttons have their faces, and
// the interface cells cover the panel's column and nothing else. The frame's
// hide and show buttons, the pause key and the economy panel at the top of
// the view are read back the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/const_table.h"
#include "base/data_section.h"
#include "base/memory_heap.h"
#include "battle/frame/game_menu.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/unit_panel.h"
#include "demo_installation.h"
#include "demo_side_panel.h"
#include "engine/hotspot_lib.h"
#include "platform/key_codes.h"
#include "test_support.h"

namespace {

const char* const kSides[2] = {"HUM", "ROB"};
const char* const kWidths[3] = {"640", "800", "1024"};

int lowHalf(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int highHalf(int32_t v) { return int16_t(uint32_t(v) >> 16); }

struct tBox {
    int x, y, w, h;
    bool inside(const tBox& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
    bool overlaps(const tBox& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// The unit panel's own controls.
std::vector<int> panelControls() {
    std::vector<int> ids = {kHotListControl, kHotProgress};
    for (int k = 0; k < kPanelLines; ++k) ids.push_back(kHotLineFirst + k);
    for (int first : {kHotQueueFirst, kHotCargoFirst, kHotRepairFirst, kHotVirusFirst})
        for (int j = 0; j < 6; ++j) ids.push_back(first + j);
    return ids;
}

// The four queue rows share their place: one object shows one of them.
int queueRow(int id) {
    for (int first : {kHotQueueFirst, kHotCargoFirst, kHotRepairFirst, kHotVirusFirst})
        if (id >= first && id < first + 6) return first;
    return -1;
}
bool showTogether(int a, int b) { return queueRow(a) < 0 || queueRow(b) < 0 || queueRow(a) == queueRow(b); }

class DemoSidePanel : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const int32_t arenaKb[] = {1024};
        memoryHeap.init(1, arenaKb);
        dir = new testsupport::TempDir;
        std::string error;
        ASSERT_TRUE(writeDemoInstallation(dir->file("game"), error)) << error;
    }
    static void TearDownTestSuite() {
        delete dir;
        memoryHeap.releaseAll();
    }
    static std::string data() { return dir->file("game") + "/Veskarn.dat"; }
    static testsupport::TempDir* dir;
};
testsupport::TempDir* DemoSidePanel::dir = nullptr;

TEST_F(DemoSidePanel, TheFrameAndItsControlsFitThePanelOfEveryMode) {
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            const std::string suffix = std::string(kSides[side]) + "_" + kWidths[mode] + "]";
            SCOPED_TRACE(suffix);
            const tScreenMode& screen = screenModeFor(mode);
            const tDemoPanelPlace place = demoPanelPlace(mode);
            cConstTable c;
            ASSERT_EQ(c.load(data(), ("[CONST_" + suffix).c_str()), 1);
            const tBox column{lowHalf(c.value32(40)), highHalf(c.value32(40)), lowHalf(c.value32(41)), highHalf(c.value32(41))};
            EXPECT_EQ(column.x, place.x);
            EXPECT_TRUE(column.inside({0, 0, screen.screenWidth, screen.screenHeight}));
            EXPECT_LE(column.x + column.w, screen.viewX + screen.viewWidth) << "the panel ends with the view";
            // The frame: both layout blocks alike, inside the column, below the command grid.
            const int tw = lowHalf(c.value32(72)), th = highHalf(c.value32(72));
            const tBox frame{lowHalf(c.value32(71)), highHalf(c.value32(71)), tw * lowHalf(c.value32(82)), th * highHalf(c.value32(82))};
            EXPECT_EQ(c.value32(73), c.value32(82));
            EXPECT_GT(frame.h, 240);
            EXPECT_TRUE(frame.inside(column)) << frame.x << "," << frame.y << " " << frame.w << "x" << frame.h;
            EXPECT_LE(frame.y + frame.h, screen.screenHeight - 8) << "clear of the bottom scroll strip";
            for (int k = 0; k < 8; ++k) {
                EXPECT_EQ(c.value32(74 + k), c.value32(83 + k));
                EXPECT_GE(c.value32(83 + k), 0);
                for (int j = 0; j < k; ++j) EXPECT_NE(c.value32(83 + k), c.value32(83 + j)) << "tiles " << j << ", " << k;
            }
            // The texts' places lie inside the frame.
            const tBox inner{frame.x + 2, frame.y + 2, frame.w - 4, frame.h - 4};
            for (int k : {48, 50, 52, 53, 55, 56, 57, 58, 59, 60, 62, 64, 67, 69, 91, 92, 227})
                EXPECT_TRUE((tBox{lowHalf(c.value32(k)), highHalf(c.value32(k)), 1, 1}.inside(inner))) << "constant " << k;
            EXPECT_LE(lowHalf(c.value32(55)) + c.value32(61), inner.x + inner.w) << "the line texts end inside";

            const std::vector<uint8_t> bytes = testsupport::sectionBytes(data(), ("[HOT_" + suffix).c_str());
            tHotspotSection hot;
            std::string why;
            ASSERT_TRUE(parseHotspotSection(bytes.data(), bytes.size(), hot, why)) << why;
            const std::vector<int> ids = panelControls();
            for (size_t a = 0; a < ids.size(); ++a) {
                const tHotspot& h = hot.hotspots[size_t(ids[a])];
                const tBox box{h.x, h.y, h.w, h.h};
                EXPECT_TRUE(box.inside(inner)) << "control " << ids[a];
                EXPECT_EQ(h.disabled, 1) << "control " << ids[a] << " waits for the panel";
                if (ids[a] != kHotProgress) {
                    EXPECT_GE(h.cell[0], 0) << "control " << ids[a];
                    for (int s = 0; s < 4; ++s) EXPECT_EQ(h.cell[s], h.cell[0] + s) << "control " << ids[a];
                }
                for (size_t b = 0; b < a; ++b) {
                    const tHotspot& o = hot.hotspots[size_t(ids[b])];
                    if (!showTogether(ids[a], ids[b])) continue;
                    EXPECT_FALSE(box.overlaps({o.x, o.y, o.w, o.h})) << ids[a] << " covers " << ids[b];
                }
            }
            // Pages 6 and 7 take the grid's place above the frame; page 6's
            // controls and texts do not cover each other.
            std::vector<tBox> page6;
            for (int at : {199, 201})
                page6.push_back({lowHalf(c.value32(at)), highHalf(c.value32(at)), lowHalf(c.value32(at + 1)) - lowHalf(c.value32(at)), 12});
            for (int id = 342; id <= 352; ++id) {
                const tHotspot& h = hot.hotspots[size_t(id)];
                const tBox box{h.x, h.y, h.w, h.h};
                EXPECT_TRUE(box.inside(column)) << "control " << id;
                EXPECT_LE(box.y + box.h, frame.y) << "control " << id;
                EXPECT_GT(box.w, 0) << "control " << id;
                if (id == kHotExitPick) continue;  // page 7 alone
                for (const tBox& other : page6) EXPECT_FALSE(box.overlaps(other)) << "control " << id;
                page6.push_back(box);
            }
            EXPECT_EQ(hot.hotspots[344].type, HOT_AREA) << "a slider reports where it is pressed";
            EXPECT_EQ(hot.hotspots[348].type, HOT_TOGGLE);
            // Every placed command button has a face; it stays outside the frame.
            for (int id = 17; id <= 158; ++id) {
                const tHotspot& h = hot.hotspots[size_t(id)];
                if (h.w <= 0) continue;
                EXPECT_GE(h.cell[0], 0) << "button " << id;
                EXPECT_TRUE((tBox{h.x, h.y, h.w, h.h}.inside(column))) << "button " << id;
                EXPECT_FALSE((tBox{h.x, h.y, h.w, h.h}.overlaps(frame))) << "button " << id;
            }

            const std::vector<uint8_t> cells = testsupport::sectionBytes(data(), interfaceCellsTag(side, mode));
            auto decoded = std::make_unique<tInterfaceCells>();
            ASSERT_TRUE(decodeInterfaceCells(cells.data(), cells.size(), *decoded));
            for (int col = 0; col < kScreenColumns; ++col) {
                const bool panel = col >= place.firstColumn && col < screen.cols;
                for (int r = 0; r < screen.rows; ++r)
                    EXPECT_EQ(decoded->panelCells[col * kScreenRows + r] >= 0, panel) << col << "," << r;
            }
            EXPECT_EQ(screen.viewX + place.firstColumn * 48, column.x) << "the cells cover the column";
        }
}

// The save and load pages' questions: their Yes and No show in the place of
// the two buttons they hide while asked (save and delete, load and delete),
// and the save page asks one question at a time.
bool shownInTurn(int a, int b) {
    const auto yesOrNo = [](int id) { return (id >= 196 && id <= 199) || id == 212 || id == 213; };
    const auto hiddenWhileAsked = [](int id) { return id == 186 || id == 187 || id == 202 || id == 203; };
    return (yesOrNo(a) && (yesOrNo(b) || hiddenWhileAsked(b))) || (yesOrNo(b) && hiddenWhileAsked(a));
}

// The frame row (the tabs, pause, help and menu buttons) shows with the unit
// panel; each page of the game menu shows alone, where its slide stops.
TEST_F(DemoSidePanel, TheFrameRowAndEveryGameMenuPageHavePlacesInEveryMode) {
    const std::vector<int> row = {13, 14, 15, 16, 171, 172, 173, kMenuButton};
    const std::vector<int> sliders = {233, 238, 241, 244, 251, 254, 257};
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            const std::string suffix = std::string(kSides[side]) + "_" + kWidths[mode] + "]";
            SCOPED_TRACE(suffix);
            const tScreenMode& screen = screenModeFor(mode);
            const tDemoPanelPlace place = demoPanelPlace(mode);
            const tBox open{0, 0, screen.screenWidth, screen.screenHeight - 8};  // clear of the bottom scroll strip
            cConstTable c;
            ASSERT_EQ(c.load(data(), ("[CONST_" + suffix).c_str()), 1);
            const std::vector<uint8_t> bytes = testsupport::sectionBytes(data(), ("[HOT_" + suffix).c_str());
            tHotspotSection hot;
            std::string why;
            ASSERT_TRUE(parseHotspotSection(bytes.data(), bytes.size(), hot, why)) << why;
            const auto boxOf = [&](int id, int dy) {
                const tHotspot& h = hot.hotspots[size_t(id)];
                return tBox{h.x, h.y + dy, h.w, h.h};
            };

            std::vector<int> shown = panelControls();
            for (int id : row) {
                const tBox box = boxOf(id, 0);
                EXPECT_TRUE(box.w > 0 && box.h > 0) << "control " << id;
                EXPECT_TRUE(box.inside(open)) << "control " << id;
                // The menu, hide and pause buttons stand off the panel, on the view beside it.
                const tBox column{place.x, 0, 144, screen.screenHeight};
                const bool offPanel = id == kMenuButton || id == 173 || id == 171;
                EXPECT_EQ(box.inside(column), !offPanel) << "control " << id;
                EXPECT_TRUE(!offPanel || !box.overlaps(column));
                EXPECT_EQ(hot.hotspots[size_t(id)].disabled, 0) << "control " << id;
                EXPECT_GE(hot.hotspots[size_t(id)].cell[0], 0) << "control " << id;
                for (int other : shown)
                    EXPECT_FALSE(box.overlaps(boxOf(other, 0))) << id << " covers " << other;
                shown.push_back(id);
            }

            // Each page as its slide leaves it: moved from the closed top to the page's top.
            const int closedTop = highHalf(c.value32(10)), bottom = highHalf(c.value32(23));
            EXPECT_GE(closedTop, screen.screenHeight) << "the closed menu lies below the screen";
            // The band's rows reach the screen's foot (no strip of the view
            // left under an open page); its controls stay clear of the strip.
            EXPECT_GE(bottom, screen.screenHeight) << "the band's rows end above the screen's foot";
            for (int page = 1; page <= kMenuPages; ++page) {
                SCOPED_TRACE("page " + std::to_string(page));
                int first = 0, last = 0;
                ASSERT_TRUE(menuPageRange(page, first, last));
                const int top = highHalf(c.value32(10 + page)), dy = top - closedTop;
                const tBox band{lowHalf(c.value32(10 + page)), top, place.x - lowHalf(c.value32(10 + page)),
                                std::min(bottom, open.y + open.h) - top};
                EXPECT_TRUE(band.inside(open));
                for (int id = first; id <= last; ++id) {
                    const tBox box = boxOf(id, dy);
                    EXPECT_TRUE(box.w > 0 && box.h > 0) << "control " << id;
                    EXPECT_TRUE(box.inside(band)) << "control " << id << " at " << box.x << "," << box.y;
                    EXPECT_EQ(hot.hotspots[size_t(id)].hidden, 1) << "control " << id << " waits for its page";
                    for (int other = first; other < id; ++other)
                        EXPECT_FALSE(!shownInTurn(id, other) && box.overlaps(boxOf(other, dy))) << id << " covers " << other;
                    for (int other : row) EXPECT_FALSE(box.overlaps(boxOf(other, 0))) << id << " covers " << other;
                    // The show button moves with the frame and the pages alike.
                    EXPECT_FALSE(box.overlaps(boxOf(174, 0))) << id << " covers 174";
                }
            }
            for (int id : sliders) EXPECT_EQ(hot.hotspots[size_t(id)].type, HOT_AREA) << "slider " << id;

            // Hidden, the frame has moved down by the slide (entry 7): the show
            // button then stands on screen where the hide button stood.
            const int slide = c.value32(7);
            ASSERT_GT(slide, 0);
            const tHotspot& show = hot.hotspots[174];
            EXPECT_EQ(show.disabled, 1) << "the panel starts shown";
            EXPECT_GE(show.cell[0], 0);
            EXPECT_TRUE(boxOf(174, slide).inside(open));
            EXPECT_EQ(boxOf(174, slide).x * 10000 + boxOf(174, slide).y, boxOf(173, 0).x * 10000 + boxOf(173, 0).y);
            EXPECT_NE(show.cell[0], hot.hotspots[173].cell[0]) << "hide and show look different";
            for (int other : panelControls()) EXPECT_FALSE(boxOf(174, 0).overlaps(boxOf(other, 0))) << "174 covers " << other;
            // The pause key is the pause button's twin, live from the start.
            const auto pauseKey = [&] {
                for (int e = 0; e < kShortcutsPerKey; ++e)
                    if (hot.shortcuts[size_t(plat::DIK_PAUSE * kShortcutsPerKey + e)].hotspot == 341) return true;
                return false;
            };
            EXPECT_TRUE(pauseKey());
            EXPECT_EQ(hot.hotspots[341].disabled + hot.hotspots[341].hidden, 0);
        }
}

// The economy panel at the top of the view, left of the side panel: closed,
// the credits and the open button on a strip clear of the top scroll strip;
// open, every control lies inside the panel where the slide leaves it, the
// texts' rows clear of the controls, nothing covers another control, and
// the interface cells cover exactly the panel's columns and rows.
TEST_F(DemoSidePanel, TheEconomyPanelHasPlacesFacesAndCellsInEveryMode) {
    constexpr int kMoney = 278, kOpen = 285, kClose = 286;
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            const std::string suffix = std::string(kSides[side]) + "_" + kWidths[mode] + "]";
            SCOPED_TRACE(suffix);
            const tScreenMode& screen = screenModeFor(mode);
            cConstTable c;
            ASSERT_EQ(c.load(data(), ("[CONST_" + suffix).c_str()), 1);
            const int x = c.value16(234), w = c.value16(238), closed = c.value16(235), open = c.value16(237);
            const int drop = open - closed;
            ASSERT_TRUE(closed > 8 && drop > 0) << closed << ".." << open;
            const tBox panel{x, 0, w, open};
            EXPECT_TRUE(panel.inside({screen.viewX, 0, screen.viewWidth, screen.viewHeight}));
            EXPECT_LE(x + w, demoPanelPlace(mode).x) << "left of the side panel";
            EXPECT_GE(x, screen.viewX + demoMessageBoxColumns(mode) * 48) << "right of the message box";

            const std::vector<uint8_t> bytes = testsupport::sectionBytes(data(), ("[HOT_" + suffix).c_str());
            tHotspotSection hot;
            std::string why;
            ASSERT_TRUE(parseHotspotSection(bytes.data(), bytes.size(), hot, why)) << why;
            const auto boxOf = [&](int id, int dy) {
                const tHotspot& h = hot.hotspots[size_t(id)];
                return tBox{h.x, h.y + dy, h.w, h.h};
            };
            // Closed: only the credits and the open button, on the strip.
            const tBox strip{x, 8, w, closed - 8};
            for (int id = kMoney; id <= kClose; ++id) {
                const tHotspot& h = hot.hotspots[size_t(id)];
                const bool live = id == kMoney || id == kOpen;
                EXPECT_EQ(h.disabled, live ? 0 : 1) << "control " << id;
                EXPECT_EQ(h.hidden, live ? 0 : 1) << "control " << id;
                EXPECT_GE(h.cell[0], 0) << "control " << id;
                for (int s = 0; s < 4; ++s) EXPECT_EQ(h.cell[s], h.cell[0] + s) << "control " << id;
                EXPECT_TRUE(!live || boxOf(id, 0).inside(strip)) << "control " << id;
                // Open: everything but the open button, inside the panel.
                EXPECT_TRUE(id == kOpen || boxOf(id, drop).inside(panel)) << "control " << id;
                for (int other = kMoney; other < id; ++other)
                    EXPECT_TRUE((id == kClose && other == kOpen) || !boxOf(id, 0).overlaps(boxOf(other, 0))) << id << " covers " << other;
            }
            EXPECT_EQ(hot.hotspots[281].type, HOT_AREA);
            EXPECT_EQ(hot.hotspots[284].type, HOT_AREA);
            EXPECT_NE(hot.hotspots[kOpen].cell[0], hot.hotspots[kClose].cell[0]);
            // The credits' right end inside their display; the rows' labels and
            // values inside the open panel, clear of every control.
            const tBox money = boxOf(kMoney, 0);
            EXPECT_TRUE((tBox{c.value16(232) - 1, c.value16(233), 1, 1}.inside(money)));
            for (int row : {240, 242}) {
                const tBox text{c.value16(row), c.value16(row + 1) + drop, c.value16(248), c.value16(249)};
                EXPECT_TRUE(text.inside(panel)) << "row " << row;
                EXPECT_EQ(c.value16(row + 5), c.value16(row + 1)) << "value beside label, row " << row;
                EXPECT_LE(c.value16(row + 4), text.x + text.w);
                for (int id = kMoney; id <= kClose; ++id)
                    EXPECT_TRUE(id == kOpen || !text.overlaps(boxOf(id, drop))) << "row " << row << ", control " << id;
            }
            // No other placed control lies under the panel or its controls
            // (the top scroll strip runs along the screen's edge above them).
            for (int id = 0; id < int(hot.hotspots.size()); ++id) {
                const tBox other = boxOf(id, 0);
                if ((id >= kMoney && id <= kClose) || other.w <= 0 || other.h <= 0) continue;
                EXPECT_TRUE(id < 12 || !other.overlaps(panel)) << "control " << id;
                for (int own = kMoney; own <= kClose; ++own) {
                    EXPECT_FALSE(other.overlaps(boxOf(own, 0))) << own << " covers " << id;
                    EXPECT_FALSE(other.overlaps(boxOf(own, drop))) << own << " covers " << id;
                }
            }

            const std::vector<uint8_t> cells = testsupport::sectionBytes(data(), interfaceCellsTag(side, mode));
            auto decoded = std::make_unique<tInterfaceCells>();
            ASSERT_TRUE(decodeInterfaceCells(cells.data(), cells.size(), *decoded));
            EXPECT_EQ(screen.viewX + decoded->econFirstColumn * 48, x);
            EXPECT_EQ(decoded->econColumns * 48, w);
            EXPECT_EQ(decoded->econTopFirstX * 10000 + decoded->econTopCount, x * 10000 + w);
            for (int col = decoded->econFirstColumn; col < decoded->econFirstColumn + decoded->econColumns; ++col)
                for (int r = 0; r < kScreenRows; ++r) {
                    EXPECT_EQ(decoded->econCells1[col * kScreenRows + r] >= 0, r * 24 < closed) << col << "," << r;
                    EXPECT_EQ(decoded->econCells2[col * kScreenRows + r] >= 0, r * 24 < open) << col << "," << r;
                }
            // The file holds the open panel's map edge; the reader lifts it to the closed one.
            EXPECT_EQ(decoded->mapTop[x], open - 1);
            EXPECT_EQ(decoded->mapTop[x + w - 1], open - 1);
            EXPECT_EQ(decoded->mapTop[x + w], decoded->mapTop[demoPanelPlace(mode).x]) << "the side panel's own";
        }
}

}  // namespace
