// The game menu's save and load pages as a player meets them in a battle
// started by the game's own road: every control of the page in its own
// place and showing what it is for, the name field framed before any key is
// typed, and a save from the page confirmed on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/game_menu.h"
#include "battle/screen/message_lines.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "platform/files.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"

// Named: the unity build puts this file beside the other walks.
namespace save_page_walk {

constexpr int kOpenSave = 176, kOpenLoad = 177, kNameField = 185, kSave = 186, kFirstSaveRow = 188, kSaveBack = 200;
constexpr int kChosenName = 201, kFirstLoadRow = 204;
constexpr char kSaveName[] = "Alpha";

struct tSaveWalk {
    int step = 0, wait = 0, passes = 0, framesAtOpen = 0, line = 0;
    bool done = false, confirmed = false;
    std::vector<std::string> faults;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back(what);
}

const cSurface& shown() { return graphicsLib->screen(); }

void pressAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
    plat::injectMouseButton(1, true);
}

bool overlap(const tHotspot& a, const tHotspot& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool shownOnThePage(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    return !h.disabled && !h.hidden;
}

// A control's rectangle shows more than one colour in its inside: a caption,
// a mark or a frame's text, not a bare face.
bool showsSomething(const tHotspot& h) {
    const uint16_t first = shown().pixel(h.x + 3, h.y + 3);
    for (int y = h.y + 3; y < h.y + h.h - 3; ++y)
        for (int x = h.x + 3; x < h.x + h.w - 3; ++x)
            if (shown().pixel(x, y) != first) return true;
    return false;
}

// A box the dialog writes in (the name, a row of the list) shows a frame:
// its edges differ from the band's fill.
void checkFramed(int n, const std::string& where) {
    const tHotspot& f = hotspotLib->hotspot(n);
    const uint16_t band = shown().pixel(constants->value16(2 * 10) + 4, interf->menuTop + 6);
    for (const auto& [x, y] : {std::pair{f.x, f.y + f.h / 2}, {f.x + f.w - 1, f.y + f.h / 2}, {f.x + f.w / 2, f.y},
                               {f.x + f.w / 2, f.y + f.h - 1}})
        if (shown().pixel(x, y) == band)
            fault(where + ": box " + std::to_string(n) + " has no frame at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

// The page as it opens: no control lies over another, the name box and the
// rows in use are framed, and every button with a face of its own shows a
// caption or a mark.
void checkPage(int page) {
    const std::string where = "page " + std::to_string(page);
    for (int a = interf->menuFirstHotspot; a <= interf->menuLastHotspot; ++a)
        for (int b = a + 1; b <= interf->menuLastHotspot; ++b)
            if (shownOnThePage(a) && shownOnThePage(b) && overlap(hotspotLib->hotspot(a), hotspotLib->hotspot(b)))
                fault(where + ": control " + std::to_string(a) + " lies over " + std::to_string(b));
    checkFramed(page == 2 ? kNameField : kChosenName, where);
    const int firstRow = page == 2 ? kFirstSaveRow : kFirstLoadRow;
    for (int n = firstRow; n < firstRow + 5; ++n)
        if (shownOnThePage(n)) checkFramed(n, where);
    for (int n = interf->menuFirstHotspot; n <= interf->menuLastHotspot; ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (shownOnThePage(n) && h.cell[h.state & 3] >= 0 && !showsSomething(h))
            fault(where + ": control " + std::to_string(n) + " is a bare face");
    }
}

// The line that confirms the save shows its letters on the screen, not
// under the open page.
void checkSaveLineShown(int slot) {
    std::set<uint16_t> letters;
    for (const tColourTable& table : interf->whiteTextColours)
        for (int k = 128; k < 256; ++k) letters.insert(table[k]);
    int x = 0, y = 0, w = 0, h = 0, lettered = 0;
    if (!messageLines->slotRect(slot, x, y, w, h)) return fault("the save's line has no place");
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w && px < graphicsLib->width(); ++px) lettered += letters.count(shown().pixel(px, py)) ? 1 : 0;
    if (lettered < 10) fault("the save's line \"" + std::string(messageLines->slotText(slot)) + "\" is not seen");
}

void leave() {
    walk.done = true;
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

// One step of the player's hand per pass: open the save page, look at it,
// type a name, save; then the load page.
void hand() {
    ++walk.wait;
    const auto next = [] { ++walk.step, walk.wait = 0; };
    const bool open = interf->menuState == MENU_OPEN;
    switch (walk.step) {
        case 0: if (interf->menuState == MENU_CLOSED && walk.wait > 4) pressAt(kMenuButton), next(); return;
        case 2: if (open && interf->menuPage == 1) pressAt(kOpenSave), next(); return;
        case 1: case 3: plat::injectMouseButton(1, false); return next();
        case 4:
            if (!open || interf->menuPage != 2) return;
            walk.framesAtOpen = batInfo->frameCount;
            return next();
        case 5:
            if (batInfo->frameCount < walk.framesAtOpen + 3) return;
            checkPage(2);
            plat::injectText(kSaveName);
            return next();
        case 6: if (walk.wait > 4) pressAt(kSave), next(); return;
        case 7: plat::injectMouseButton(1, false); return next();
        case 8:
            // The save runs on a later turn; its line then stays a few seconds.
            for (int n = 0; n < kMessageSlots; ++n) {
                const char* text = messageLines->slotText(n);
                if (text && std::string(text).find(kSaveName) != std::string::npos) {
                    walk.framesAtOpen = batInfo->frameCount, walk.line = n;
                    return next();
                }
            }
            if (walk.wait > 3000) fault("the save from the page never ran"), leave();
            return;
        case 9:
            if (batInfo->frameCount < walk.framesAtOpen + 5) return;
            checkSaveLineShown(walk.line);
            pressAt(kSaveBack);
            return next();
        case 11: if (open && interf->menuPage == 1) pressAt(kOpenLoad), next(); return;
        case 10: case 12: plat::injectMouseButton(1, false); return next();
        case 13:
            if (!open || interf->menuPage != 3) return;
            walk.framesAtOpen = batInfo->frameCount;
            return next();
        case 14:
            if (batInfo->frameCount < walk.framesAtOpen + 3) return;
            checkPage(3);
            if (!shownOnThePage(kFirstLoadRow)) fault("the load page does not list the save");
            return next();
        default: return leave();
    }
}

void saveWalkInTheBattle() {
    if (++walk.passes > 20000) leave();
    if (!walk.done) hand();
    readMouseInput();
}

class SavePageWalk : public apptest::SkirmishBattleWalk {
protected:
    SavePageWalk() : SkirmishBattleWalk(saveWalkInTheBattle) {}
    void SetUp() override {
        walk = tSaveWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace save_page_walk

using save_page_walk::SavePageWalk;

TEST_F(SavePageWalk, TheSavePageShowsItsControlsAndConfirmsTheSave) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(save_page_walk::walk.done);
    std::string all;
    for (const std::string& f : save_page_walk::walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}
