// The demo installation's battle interface sections for each side and
// display mode: constants, interface sprites and hotspots, and the battle's
// sound bank, all of our own making.
#include <algorithm>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "command_page_writer.h"
#include "platform/key_codes.h"
#include "demo_content.h"
#include "demo_message_panel.h"
#include "demo_side_panel.h"
#include "sound_bank_writer.h"
#include "sprite_bank_writer.h"
#include "widget_section_writer.h"
#include "world/economy/maintenance.h"

namespace {

constexpr const char* kSides[2] = {"HUM", "ROB"};
constexpr int kModes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
constexpr int kConstantCount = 288;
static_assert(kConstantCount >= kMaintenanceConstCount);
static_assert(kDemoHeroVoiceBase + 16 <= kDemoBattleSounds);
constexpr int kHotspotCount = 509;
// Room for a command button's written text: a title, a break and a value line.
constexpr int32_t kCommandTextCapacity = 160;
// Every battle's scroll strips are this thick, in pixels.
constexpr int kEdge = 8, kCorner = 32;
// Where the minimap sits in each mode: its side and its margin from the corner.
constexpr int kMinimapSize[3] = {96, 112, 128};
constexpr int kMinimapMargin = 4, kViewLeft[3] = {8, 16, 8};

std::string suffix(int side, int mode) {
    return std::string(kSides[side]) + "_" + std::to_string(kModes[mode][0]) + "]";
}

// The bottom message line's top: four lines of 12 pixels under the message
// box, which opens over the top of the view.
constexpr int kMessageLinesBottom = kDemoMessageBoxRows * 24 + 4 + 3 * 12;

int32_t point(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }

// The simulation's constants (upkeep tuning 192..196) are the same in every
// table: each machine reads them from the same section whatever its side.
std::vector<int32_t> battleConstants(int mode) {
    std::vector<int32_t> c(kConstantCount, 0);
    c[4] = c[5] = -1000;  // no bar sprites in the demo bank: the bars are drawn filled
    c[7] = 96;            // the panel's full slide, in pixels
    c[42] = point(kViewLeft[mode] + 8, 160);  // the debug overlay's text
    c[45] = 8;            // the economy panel's slide speed
    // Message lines: x, the bottom line's y. They stand under the message box,
    // clear of it and above every page of the game menu's band, which rises
    // from the foot of the view and would cover them while a page is open.
    c[96] = point(16, kMessageLinesBottom);
    c[98] = point(kModes[mode][0] - 200, 12);     // their width and line height
    c[115] = kPlacementMarkerKey;  // the placement markers' sub-palettes: blocked, then free
    c[142] = -1;          // no minimap ping sprites
    c[192] = 8000;        // upkeep divisor
    c[193] = 4;           // turns between upward maintenance steps
    c[194] = 2;           // and downward ones
    c[195] = 64;          // surcharge coefficients of class 0 and class 1 units
    c[196] = 96;
    c[229] = point(16, kModes[mode][1] - 40);  // the research tooltips' fixed place
    c[231] = 30;                               // placement blink, ticks
    // Interface sounds: refusals, the default selection voice, messages.
    c[232] = 232;
    c[234] = 234;
    c[235] = 235;
    c[274] = kDemoHeroVoiceBase;               // the heroes' voice lines
    setMessagePanelConstants(c, mode);
    return c;
}

// The twelve scroll strips around the screen, clockwise from the top edge:
// each corner has two, one on each of its sides.
std::vector<HotspotSpec> edgeHotspots(int w, int h) {
    const int rects[12][4] = {
        {kCorner, 0, w - 2 * kCorner, kEdge},      {w - kCorner, 0, kCorner, kEdge},
        {w - kEdge, kEdge, kEdge, kCorner - kEdge}, {w - kEdge, kCorner, kEdge, h - 2 * kCorner},
        {w - kEdge, h - kCorner, kEdge, kCorner - kEdge}, {w - kCorner, h - kEdge, kCorner, kEdge},
        {kCorner, h - kEdge, w - 2 * kCorner, kEdge}, {0, h - kEdge, kCorner, kEdge},
        {0, h - kCorner, kEdge, kCorner - kEdge},   {0, kCorner, kEdge, h - 2 * kCorner},
        {0, kEdge, kEdge, kCorner - kEdge},         {0, 0, kCorner, kEdge},
    };
    std::vector<HotspotSpec> hot;
    for (const auto& r : rects) {
        HotspotSpec s;
        s.type = 3;  // repeats while the cursor rests on it
        s.x = r[0], s.y = r[1], s.w = r[2], s.h = r[3];
        hot.push_back(s);
    }
    return hot;
}

// The command buttons sit in a 4 x 4 grid below the minimap. Each id keeps
// one slot wherever it shows, so the ids that one page lists (a type's page,
// a laboratory's) must take different slots: each gets the first slot that
// none of its page's earlier ids holds. Ids on no page take none.
constexpr int kGridSide = 4, kGridSlots = kGridSide * kGridSide;

std::vector<std::vector<uint16_t>> commandButtonPages() {
    std::vector<std::vector<uint16_t>> pages;
    for (const tCommandPagesDef& def : demoCommandPages())
        for (const std::vector<uint16_t>& page : def.pages) pages.push_back(page);
    // The laboratories' pages: the page choice, the list with its scroll
    // controls, the upgrade pages with the way back.
    pages.push_back({432, 433, 434, 435, 440, 491, 492});
    pages.push_back({436, 437, 438, 439, 440, 493, 494, 109, 110, 111});
    pages.push_back({319, 320, 321, 322, 323, 324, 325, 326, 327});
    pages.push_back({441, 442, 443, 444, 445, 446, 447, 448, 449, 450, 451, 452, 453, 495});
    pages.push_back({454, 455, 456, 457, 458, 459, 460, 461, 462, 463, 464, 465, 466, 495});
    pages.push_back({467, 468, 469, 470, 471, 472, 473, 474, 475, 476, 477, 478, 479, 495, 109, 110});
    pages.push_back({480, 481, 482, 483, 484, 485, 486, 487, 488, 489, 490, 495, 109, 110, 111});
    // The advanced settings page and the exit point's way back.
    pages.push_back({342, 343, 344, 345, 346, 347, 348, 349, 350, 351});
    pages.push_back({352});
    return pages;
}

std::vector<int> commandSlots() {
    std::vector<int> slot(kHotspotCount, -1);
    for (const std::vector<uint16_t>& page : commandButtonPages()) {
        std::vector<bool> taken(kGridSlots, false);
        for (uint16_t id : page)
            if (id < kHotspotCount && slot[id] >= 0) taken[size_t(slot[id])] = true;
        for (uint16_t id : page) {
            if (id >= kHotspotCount || slot[id] >= 0) continue;
            const auto free = std::find(taken.begin(), taken.end(), false);
            if (free == taken.end()) break;
            slot[id] = int(free - taken.begin());
            *free = true;
        }
    }
    return slot;
}

// Ids 0..11 scroll, 12 is the minimap; the command buttons have their places
// (drawn by the panels); the other panels' controls are inert and empty.
std::vector<HotspotSpec> battleHotspots(int mode) {
    const int w = kModes[mode][0], h = kModes[mode][1];
    std::vector<HotspotSpec> hot = edgeHotspots(w, h);
    HotspotSpec minimap;
    minimap.type = 5;  // an area: reports where it was pressed
    minimap.w = minimap.h = kMinimapSize[mode];
    minimap.x = kViewLeft[mode] + (w - 2 * kViewLeft[mode]) - minimap.w - kMinimapMargin;
    minimap.y = kMinimapMargin;
    hot.push_back(minimap);
    HotspotSpec inert;
    inert.type = 8;
    inert.disabled = inert.hidden = 1;
    hot.resize(kHotspotCount, inert);
    const std::vector<int> slots = commandSlots();
    const int buttonW = minimap.w / kGridSide, buttonH = 24, gridY = minimap.y + minimap.h + 8;
    for (size_t id = 13; id < hot.size(); ++id) {
        if (slots[id] < 0) continue;
        hot[id].x = minimap.x + slots[id] % kGridSide * buttonW;
        hot[id].y = gridY + slots[id] / kGridSide * buttonH;
        hot[id].w = buttonW, hot[id].h = buttonH;
        // A click completes on release; the list's arrows repeat while held
        // and its bar is dragged.
        hot[id].type = id == 326 ? 4 : id == 324 || id == 325 ? 2 : 1;
    }
    // The command buttons take the texts the battle writes over them: the
    // price of what they make, or the research a greyed one waits for.
    for (size_t id = 13; id < hot.size(); ++id)
        if (slots[id] >= 0) hot[id].textCapacity = kCommandTextCapacity;
    // The laboratory list's five rows take their research's list text.
    for (int n = 319; n <= 323; ++n) hot[size_t(n)].textCapacity = 64;
    // The unit panel's lines and slots take their hover texts, the settings switch its state.
    for (int first : {312, 159, 165, 392}) for (int n = first; n < first + 6; ++n) hot[size_t(n)].textCapacity = 160;
    hot[348].textCapacity = 160;
    // The pause key: the pause button's twin, live from the start.
    hot[341].type = 1;
    hot[341].disabled = hot[341].hidden = 0;
    // The save and load keys: live from the start, reached by their keys only.
    for (int n : {412, 413, 415, 416}) hot[size_t(n)].type = 1, hot[size_t(n)].disabled = hot[size_t(n)].hidden = 0;
    // The save page's name field holds a save name (69 characters and the end);
    // the load page's chosen name is written into its display.
    hot[185].type = 9;
    hot[185].hasEditBuffer = true;
    hot[185].editCapacity = 70;
    hot[201].textCapacity = 70;
    placeMessagePanelHotspots(hot, mode);
    // The command and frame buttons name what they do when the cursor rests on them.
    for (size_t id = 13; id < hot.size(); ++id)
        if (const char* tip = demoButtonTip(int(id)); tip && hot[id].text.empty()) hot[id].text = tip;
    return hot;
}

// The battle's keys. The unit group keys: ctrl and a digit stores group
// 0..9, the digit alone recalls it, shift and the digit adds it to the
// selection; then the help keys, the pause key, the save keys and the
// message box's OK.
std::vector<ShortcutSpec> groupKeys() {
    constexpr int kKeyOne = 2, kKeyZero = 11;  // scan codes of the digit row
    constexpr uint16_t kStore = 287, kRecall = 297, kShift = 2, kCtrl = 4;
    std::vector<ShortcutSpec> keys;
    for (int group = 0; group < 10; ++group) {
        const int key = group == 0 ? kKeyZero : kKeyOne + group - 1;
        keys.push_back({key, uint16_t(kStore + group), kCtrl});
        keys.push_back({key, uint16_t(kRecall + group), 0});
        keys.push_back({key, uint16_t(kRecall + group), kShift});
    }
    // F1 the help button, F2 the shortcut list.
    keys.push_back({plat::DIK_F1, 172, 0});
    keys.push_back({plat::DIK_F2, 411, 0});
    keys.push_back({plat::DIK_PAUSE, 341, 0});
    // F5 the save page, F6 the load page, F7 quick save, F8 quick load.
    keys.push_back({plat::DIK_F5, 412, 0});
    keys.push_back({plat::DIK_F6, 413, 0});
    keys.push_back({plat::DIK_F7, 415, 0});
    keys.push_back({plat::DIK_F8, 416, 0});
    // Enter answers a message box's OK (the result box's too), as in the menus.
    keys.push_back({plat::DIK_RETURN, 356, 0});
    return keys;
}

// A frame cell and a button cell in the side's colour.
BankPage interfacePage(int side) {
    const int r = side ? 32 : 200, g = side ? 188 : 140, b = side ? 200 : 0;
    BankPage page{48, 24, 2, 1, 0, std::vector<uint16_t>(size_t(96 * 24))};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 96; ++x) {
            const int cx = x % 48;
            const bool rim = cx < 2 || y < 2 || cx > 45 || y > 21;
            const int k = rim ? 255 : x < 48 ? 96 : 160;
            page.pixels[size_t(y * 96 + x)] =
                uint16_t(((r * k / 255) >> 3) << 11 | ((g * k / 255) >> 2) << 5 | ((b * k / 255) >> 3));
        }
    return page;
}

}  // namespace

void addDemoBattleConstants(DataFileWriter& data) {
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode)
            data.addSection("[CONST_" + suffix(side, mode), buildConstSection(battleConstants(mode)));
}

void addDemoBattleHotspots(DataFileWriter& data) {
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode)
            data.addSection("[HOT_" + suffix(side, mode), buildHotspotSection(battleHotspots(mode), groupKeys()));
}

void addDemoInterfaceSprites(DataFileWriter& data, const std::vector<uint8_t>& spriteBank) {
    std::vector<SpriteBankWriter> banks(6);
    std::vector<SpriteBankWriter*> each;
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            // Bank 1 of a battle: its numbers follow the battle sprites'.
            SpriteBankWriter& bank = banks[size_t(side * 3 + mode)];
            bank.setNumberBase(loadLe<int32_t>(&spriteBank[12]), loadLe<int32_t>(&spriteBank[8]));
            bank.addPage(interfacePage(side));
            each.push_back(&bank);
        }
    addDemoSymbols(each, data);
    addDemoSidePanel(each, data);
    addDemoBattlePanels(each, data);
    addDemoFrameButtons(each, data);
    addDemoEconomyPanel(each, data);
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode)
            data.addSection("[GRAPH_INT_" + suffix(side, mode), banks[size_t(side * 3 + mode)].build());
}

// Sound n is a short tone whose pitch climbs with n, so every id a battle
// may name plays something.
void addDemoBattleSounds(DataFileWriter& data) {
    SoundBankWriter bank;
    for (int n = 0; n < kDemoBattleSounds; ++n) {
        BankSound sound;
        sound.maxInstances = 2;
        sound.priority = 50;
        sound.pcm = synthTone(22050, 40, 220 + n * 8, 60);
        bank.sounds.push_back(sound);
    }
    bank.sets = {{{2, 4096}, {2, 4096}, {2, 16384}}};
    data.addSection("[SOUND]", bank.section());
}
