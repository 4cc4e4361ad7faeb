// The espionage report box (kind 5): what it learnt of the spied player, the
// players allied with it on their buttons, and the report's lines.
#include <cstdio>
#include <cstring>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/panels/message_boxes.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "objects/object.h"
#include "world/economy/economy.h"
#include "world/player_table.h"

namespace {

constexpr int32_t kSpyTextName = 336, kSpyTextCredits = 337, kSpyTextUnits = 338, kSpyTextBuildings = 339;
constexpr int32_t kSpyTextAllies = 340, kSpyTextNoAllies = 341, kSpyTextAllied = 344, kSpyTextNotAllied = 345;
constexpr int kSpyConstSquares = 102;
constexpr int kSpyFont = 0;
constexpr uint16_t kSpyWhite = 0xFFFF;

const char* spyReportText(int32_t n) { return strings ? (*strings)[n] : ""; }

// "<name>" or "<name> & <second name>"; a full name field has no end.
void spiedNames(const tPlayerInfo& info, char* out, size_t size) {
    // Each name is read for at most 32 bytes. The longest result is 32 + 3 + 32 characters and the
    // closing zero, 68 bytes, which fits the 72-byte buffers used here.
    if (info.shared) std::snprintf(out, size, "%.32s & %.32s", info.name, info.secondName);
    else std::snprintf(out, size, "%.32s", info.name);
}

}  // namespace

// The spy's own centre is the box's object; what it reports is about the
// player the mission went against (the centre's target).
void cMessageBoxQueue::fillSpyReport(tMessageBox& b) {
    // Each early return leaves `spied` at -1, and drawSpyReport() then prints nothing below the
    // body.
    if (!players || !isObjectIdInRange(b.object)) return;
    const int32_t spied = objectPool[b.object].get<uint8_t>(OFS_SPY_TARGET);
    const tPlayerInfo* info = players->info(spied);
    if (!info || spied >= 8) return;
    b.spied = spied;
    spiedNames(*info, b.spiedName, sizeof b.spiedName);
    // The figures are copied when the box is posted. A report that waits in the queue shows the
    // state of that moment, not of its opening.
    b.spiedCredits = economy ? economy->available(spied) : info->credits;
    b.spiedUnits = players->statistic(STAT_TOTAL, STATROW_GROUND, spied) + players->statistic(STAT_TOTAL, STATROW_AIR, spied);
    b.spiedBuildings = players->statistic(STAT_TOTAL, STATROW_BUILDINGS, spied);
    for (int32_t p = 0; p < players->count() && p < 8; ++p) {
        if (p == spied || players->kind(p) == PLKIND_NONE || players->battleStatus(p) != PLSTATUS_PLAYING) continue;
        // Everyone who is not an enemy of the spied player is listed, so a neutral player gets a
        // button too; its caption tells the difference.
        if (players->relation(p, spied) == STATUS_ENEMY) continue;
        b.allies[b.allyCount++] = p;
        // Player 3 gets button 363. At most seven players can be listed beside the spied one, and
        // post() adds two more buttons afterwards, so nine of the twelve places are used at most.
        b.buttons[b.buttonCount++] = BOXBTN_FIRST_ALLY + p;
    }
}

void cMessageBoxQueue::labelAllyButtons(const tMessageBox& b) const {
    if (!hotspotLib || !players) return;
    for (int k = 0; k < b.allyCount; ++k) {
        const int32_t p = b.allies[k];
        const tPlayerInfo* info = players->info(p);
        if (!info || BOXBTN_FIRST_ALLY + p >= hotspotLib->count()) continue;
        char names[72], label[160];
        spiedNames(*info, names, sizeof names);
        // The relation is read anew here, so the caption follows a change made since the report
        // was posted, while the list of players stays as it was.
        const bool allied = players->relation(p, b.spied) == STATUS_ALLY;
        // The byte of value 2 stands between the names and the status text in the caption.
        std::snprintf(label, sizeof label, "%s%c%s", names, 2, spyReportText(allied ? kSpyTextAllied : kSpyTextNotAllied));
        hotspotLib->setText(BOXBTN_FIRST_ALLY + p, label);
    }
}

void cMessageBoxQueue::drawSpyReport(const tMessageBox& b) const {
    if (b.spied < 0) return;
    const int lineHeight = fontLib->lineHeight(kSpyFont);
    const int x = videoControl->viewX + layout_.bodyX;
    // The report starts below the wrapped body: two body lines of height 14 move it down by 28. It
    // also follows the panel's slide.
    int y = layout_.bodyTop + (y_ - layout_.openY) + b.lineCount * lineHeight;
    char line[256];
    // Each call moves y on by a line, so the order of the calls is the order on the screen.
    auto say = [&](const char* text) {
        fontLib->drawTextInColour(kSpyFont, x, y, text, kSpyWhite, kSpyWhite);
        y += lineHeight;
    };
    std::snprintf(line, sizeof line, "%s %s", spyReportText(kSpyTextName), b.spiedName);
    say(line);
    std::snprintf(line, sizeof line, "%s%d", spyReportText(kSpyTextCredits), int(b.spiedCredits));
    say(line);
    std::snprintf(line, sizeof line, "%s %d/%s %d", spyReportText(kSpyTextUnits), int(b.spiedUnits),
                  spyReportText(kSpyTextBuildings), int(b.spiedBuildings));
    say(line);
    if (b.allyCount == 0) {
        std::snprintf(line, sizeof line, "%s %s", spyReportText(kSpyTextAllies), spyReportText(kSpyTextNoAllies));
        say(line);
        return;
    }
    say(spyReportText(kSpyTextAllies));
    const int32_t squares = constant32(kSpyConstSquares);
    for (int k = 0; k < b.allyCount && hotspotLib; ++k) {
        const int32_t button = BOXBTN_FIRST_ALLY + b.allies[k];
        const tPlayerInfo* info = players ? players->info(b.allies[k]) : nullptr;
        // The buttons are hidden during a slide, so the symbols beside them appear only once the
        // box is open.
        if (!info || button >= hotspotLib->count() || hotspotLib->hotspot(button).hidden) continue;
        const tHotspot& h = hotspotLib->hotspot(button);
        // Each side has a run of 16 sprites. Side 1 with colour 3 gives 16 + 3 + 8 = 27 past the
        // base constant.
        const int n = squares + info->side * 16 + info->colour + 8;
        // The palette is looked up only for a sprite number within the library, otherwise none is
        // passed.
        graphicsLib->drawSpriteClipped(n, h.x, h.y, n >= 0 && n < graphicsLib->spriteCount() ? graphicsLib->sprite(n).palette : nullptr);
    }
}
