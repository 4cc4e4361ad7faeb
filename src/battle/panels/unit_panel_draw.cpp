// The unit panel's drawing: the frame, the title, the selection's portrait,
// lines and slots, the queues and progress line, the settings pages and the
// command buttons. Only what lies under dirty screen cells is drawn.
#include "battle/panels/unit_panel.h"

#include "battle/panels/unit_panel_bars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/screen/dirty_cells.h"
#include "battle/panels/lab_panel.h"
#include "battle/panels/lab_panel_draw.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/spy_panel_draw.h"
#include "battle/panels/symbol_lib.h"
#include "battle/commands/local_player.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/intel/intelligence.h"
#include "world/player_table.h"

namespace {
namespace panel_draw {

// These are entry numbers in the constant table, not pixels; they are read through constant32,
// lowHalf or highHalf. Positions pack x in the low 16 bits and y in the high 16, and kPortraitSize
// and kFrameTile pack a width and a height the same way, while the other widths and kLineStep are
// plain values. kSlotTextAt is the first of six entries in a row, 55 to 60, one for each slot, so
// 56 to 60 are taken as well.
constexpr int32_t kPortraitAt = 48, kPortraitSize = 49, kStatusAt = 50, kStatusWidth = 51, kStatusTextAt = 52,
                  kHealthAt = 53, kHealthWidth = 54, kSlotTextAt = 55, kLineTextWidth = 61, kProgressTextAt = 67,
                  kProgressTextWidth = 68, kProgressTitleAt = 69, kProgressTitleWidth = 70, kFrameAt = 71,
                  kFrameTile = 72, kLabelAt = 91, kValueAt = 92, kLineStep = 93, kLabelWidth = 94;
// Hotspot numbers, both ends included. The offer range lies inside the command range, so
// drawCommandButtons meets it within its loop and has to treat it apart.
constexpr int32_t kCommandFirst = 17, kCommandLast = 158, kOfferFirst = 129, kOfferLast = 136;
// kProgressSteps is 101 because planBar takes values from 0 to steps - 1: a percentage has 101
// values, and only the last, 100, may show a full bar.
constexpr int32_t kGenericRemap = 385, kVirusRecord = 34, kProgressSteps = 101;

// The cast to int16_t restores the sign of a packed coordinate: a low half of 0xFFFE reads as -2,
// not as 65534.
int32_t lowHalf(int32_t n) { return int16_t(uint32_t(constant32(n)) & 0xFFFF); }
// The shift works on the unsigned value, so a negative x in the low half does not disturb y:
// 0x0064FFFE gives x = -2 and y = 100.
int32_t highHalf(int32_t n) { return int16_t(uint32_t(constant32(n)) >> 16); }
// A missing table or entry gives an empty string, never null, so callers can measure, compare and
// draw the result without a test.
const char* text(int32_t n) {
    const char* t = strings ? (*strings)[n] : nullptr;
    return t ? t : "";
}
// A screen rectangle due for redraw (the grid counts from the view's left edge).
bool dirty(int32_t x, int32_t y, int32_t w, int32_t h) { return dirtyCells && dirtyCells->hotspotDirty(false, x, y, w, h); }

// Null for a number outside the library or when no library is loaded; callers test the pointer
// before they use it.
const tHotspot* hotspotAt(int32_t n) {
    return hotspotLib && n >= 0 && n < hotspotLib->count() ? &hotspotLib->hotspot(n) : nullptr;
}
// A present hotspot due for redraw, with its background drawn.
const tHotspot* slotBackground(int32_t n) {
    const tHotspot* h = hotspotAt(n);
    // The null result also tells the caller to leave out its symbol: a symbol goes on only after
    // the background under it was repainted, and an unchanged slot adds nothing to the draw count.
    if (!h || h->hidden || !dirtyCells || !dirtyCells->hotspotDirty(h->disabled != 0, h->x, h->y, h->w, h->h)) return nullptr;
    // The mask keeps the index between 0 and 3 whatever else the state holds. A cell of -1 means
    // there is no background, but the hotspot is still returned so that its symbol gets drawn.
    const int32_t cell = h->cell[h->state & 3];
    if (cell != -1 && graphicsLib) graphicsLib->drawCellClipped(cell, h->x, h->y);
    countPanelDrawCall();
    return h;
}

bool ownOrAllied(const tObject& o) {
    const int32_t local = localPlayerIndex();
    // The local player's own objects match by index and pass even without a player table; an
    // alliance can only be found with one.
    return o.player == local || (players && players->relation(local, o.player) == STATUS_ALLY);
}
const uint16_t* localRemap(int32_t remap) { return typeColourRemap(remap, players ? players->colour(localPlayerIndex()) : 0); }

// Text in the line font, `align` 0 left, 1 centred, 2 right of (x, y).
void drawText(const cUnitPanel& p, int32_t font, const char* t, int32_t x, int32_t y, int align, const uint16_t* palette) {
    if (!fontLib || !t) return;
    // The width is measured first because the font library draws from the left edge. With x = 100
    // and a text 31 wide, centred text starts at 85 and right-aligned text at 69.
    const int32_t w = fontLib->textWidth(font, t);
    fontLib->drawText(font, align == 1 ? x - w / 2 : align == 2 ? x - w : x, y, t, palette, palette);
    (void)p;
    countPanelDrawCall();
}

// A sprite of the loaded banks (the frame's tiles come from a data file).
bool isSprite(int32_t n) { return graphicsLib && n >= 0 && n < graphicsLib->spriteCount(); }

// An object id of the pool, or 0.
uint16_t validObject(uint16_t id) { return isObjectIdInRange(id) ? id : 0; }

void drawTitle(const cUnitPanel& p) {
    // The panel holds the numbers of the constants, not the position itself. x is the title's
    // centre, so the rectangle tested for redraw starts half the width to its left.
    const int32_t x = lowHalf(p.titlePosConst), y = highHalf(p.titlePosConst), w = constant32(p.titleWidthConst);
    if (p.title[0] && dirty(x - w / 2, y, w, p.titleHeight)) drawText(p, p.titleFont, p.title, x, y, 1, p.whitePalette[1]);
}

const uint16_t* labelColours(int32_t kind) {
    if (!interf) return nullptr;
    return kind == 1 ? interf->greenTextColours : kind == 2 ? interf->redTextColours : interf->yellowTextColours;
}

// Nothing selected: the mission objectives as info lines. A text broken
// into lines takes rows of the font's height; the next objective follows a
// step below its last row. Rows past the frame's foot are not drawn.
void drawInfoLines(const cUnitPanel& p) {
    // The count is held to the size of the objective arrays, since it indexes all of them below.
    const int32_t lines = std::clamp(p.objectiveCountSeen, 0, int32_t(kPanelObjectives));
    // The last y at which a row may start, two text lines above the frame's lower edge. With the
    // frame at 100, ten rows of 16 and a line height of 12 it is 100 + 160 - 24 = 236.
    const int32_t foot = highHalf(kFrameAt) + highHalf(kFrameTile) * std::clamp(p.frameRows, 0, kPanelFrameMaxTiles) - 2 * p.lineHeight;
    int32_t dy = 0;
    for (int32_t k = 0; k < lines && highHalf(kLabelAt) + dy <= foot; ++k) {
        // The status picks both the label and its colour: 0 gives text 200 in yellow, 1 gives 201
        // in green, 2 gives 202 in red. Higher values stay yellow, and the clamp keeps the text
        // number from 200 to 299.
        const int32_t kind = p.objectiveStatus[k];
        if (dirty(lowHalf(kLabelAt), highHalf(kLabelAt) + dy, constant32(kLabelWidth), p.lineHeight))
            drawText(p, p.lineFont, text(200 + std::clamp(kind, 0, 99)), lowHalf(kLabelAt), highHalf(kLabelAt) + dy, 0,
                     labelColours(kind));
        const char* row = p.objectiveText[k];
        const int32_t x = p.objectiveTextX(), width = p.objectiveTextWidth();
        // The first row shares its dy with the label; each later row moves dy down before it is
        // drawn. dy advances even for rows that are clean or past the foot, so the place of the
        // next objective does not depend on what was drawn.
        for (bool first = true;; first = false) {
            if (!first) dy += p.lineHeight;
            // The character 2 separates rows. For "AB\x02CD" the length is 2, "AB" is shown and
            // row moves on by 3 to "CD", where the terminator ends the loop.
            const size_t n = std::strcspn(row, "\x02");
            // The copy gives the row its own terminator without cutting the stored text, which is
            // needed whole at the next drawing.
            const std::string shown(row, n);
            if (highHalf(kValueAt) + dy <= foot && dirty(x, highHalf(kValueAt) + dy, width, p.lineHeight))
                drawText(p, p.lineFont, shown.c_str(), x, highHalf(kValueAt) + dy, 0, p.whitePalette[0]);
            if (row[n] == '\0') break;
            row += n + 1;
        }
        dy += constant32(kLineStep);
    }
}

void drawPortrait(uint16_t object) {
    // Object 0 stands for no valid object, as validObject returns it, and leaves the portrait's
    // place untouched.
    if (!object || !symbols || !dirty(lowHalf(kPortraitAt), highHalf(kPortraitAt), lowHalf(kPortraitSize), highHalf(kPortraitSize)))
        return;
    symbols->drawObjectSymbol(object, lowHalf(kPortraitAt), highHalf(kPortraitAt));
    countPanelDrawCall();
}

// "Selected" on the health row, its count right of the status text's place.
// Both are drawn whenever any cell under either of them is drawn anew: the
// label reaches left under the portrait, whose cells are redrawn on their
// own (the pointer over it), and a cell redrawn there without the label
// would leave it cut.
void drawCountRow(const cUnitPanel& p, int32_t count) {
    // Label and number are both right-aligned, at equal distances either side of the centre. With
    // the centre at 200 and half at 20, the label ends at 180 and the number at 220, so digits are
    // added to the left and the last one stays in place.
    const int32_t centre = lowHalf(kStatusTextAt), half = p.labelHalfWidth[PLW_COUNT], y = highHalf(kHealthAt);
    const int32_t w = constant32(kHealthWidth);
    const char* label = text(96);
    const int32_t labelLeft = centre - half - (fontLib ? fontLib->textWidth(p.lineFont, label) : 0);
    // The tested rectangle joins the health row's width with the real reach of both texts. With
    // the centre at 200, a row width of 80, half at 20 and a label 50 wide, it runs from 130 to
    // 240 rather than from 160.
    const int32_t left = std::min(centre - w / 2, labelLeft), right = std::max(centre + w / 2, centre + half);
    if (!dirty(left, y, right - left, p.lineHeight)) return;
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(count));
    drawText(p, p.lineFont, label, centre - half, y, 2, p.whitePalette[0]);
    drawText(p, p.lineFont, number, centre + half, y, 2, p.whitePalette[0]);
}

// Slot `slot` (0..5) of the lines: background, symbol, and its text, all of
// it whenever any of it lies under a dirty cell. The text stands right of
// the symbol's box and may reach cells the box does not: a tooltip going
// from over the text, or the line above redrawn, must not leave it cut.
template <class Symbol>
void drawSlot(const cUnitPanel& p, int32_t slot, const char* shown, Symbol&& symbol) {
    const tHotspot* h = hotspotAt(kHotLineFirst + slot);
    if (!h || h->hidden) return;
    const int32_t tx = lowHalf(kSlotTextAt + slot), ty = highHalf(kSlotTextAt + slot);
    const bool boxDirty = dirtyCells && dirtyCells->hotspotDirty(h->disabled != 0, h->x, h->y, h->w, h->h);
    // A dirty text area alone is enough to redraw an enabled slot, while a disabled one is redrawn
    // only when its box is dirty.
    if (!boxDirty && (h->disabled || !dirty(tx, ty, constant32(kLineTextWidth), p.lineHeight))) return;
    const int32_t cell = h->cell[h->state & 3];
    if (cell != -1 && graphicsLib) graphicsLib->drawCellClipped(cell, h->x, h->y);
    countPanelDrawCall();
    // The callback runs at once, between background and text, and only when the slot is redrawn.
    // Callers can therefore capture locals by reference and need no dirty test of their own.
    symbol(h->x, h->y);
    drawText(p, p.lineFont, shown, tx, ty, 0, p.whitePalette[0]);
}

void drawHealthAndStatus(const cUnitPanel& p, const tObject& o) {
    // Types 54 to 62 and 255 show no hit points, but may still show a status line below.
    const bool noHealth = (o.tipo >= 54 && o.tipo <= 62) || o.tipo == 255;
    const int32_t w = constant32(kHealthWidth), x = lowHalf(kHealthAt), y = highHalf(kHealthAt);
    if (!noHealth && dirty(x - w / 2, y, w, p.lineHeight)) {
        char hp[32];
        std::snprintf(hp, sizeof hp, "%d/%d", int(p.hpShown), int(p.maxHpShown));
        drawText(p, p.lineFont, hp, x, y, 1, p.whitePalette[0]);
    }
    // The refresh leaves the label empty for an object without a status bar.
    // The status line is one text line of the width in constant 51, as the
    // refresh marks it.
    if (!p.statusLabel[0] || !dirty(lowHalf(kStatusAt), highHalf(kStatusAt), constant32(kStatusWidth), p.lineHeight)) return;
    // The label ends at tx and the percentage starts 4 pixels right of it, so both can change
    // length without moving the gap between them.
    const int32_t tx = lowHalf(kStatusTextAt), ty = highHalf(kStatusTextAt);
    drawText(p, p.lineFont, p.statusLabel, tx, ty, 2, p.whitePalette[0]);
    // A status with text 204 as its label is shown without a percentage. The contents are
    // compared, since statusLabel is not the string table's own pointer.
    if (std::string(p.statusLabel) == text(204)) return;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", int(p.statusPercent));
    drawText(p, p.lineFont, percent, tx + 4, ty, 0, p.whitePalette[0]);
}

// Together with paintLabProgress this is handed to drawLabPanel as a painter. Neither receives the
// panel, which is why the progress painter goes through the global unitPanel.
void paintLabButton(int hotspot) {
    const tHotspot* h = slotBackground(hotspot);
    if (h && symbols) symbols->drawHotspotSymbol(hotspot, h->x + 1, h->y + 1, 0);
}
void paintLabProgress(uint16_t) {
    if (unitPanel) unitPanel->drawProgress();
}

void drawLab(cUnitPanel& p, uint16_t lab) {
    if (!labPanel || !graphicsLib || !interf) return;
    const int highlighted = hotspotLib ? hotspotLib->current() : NO_HOTSPOT;
    // The plan receives the dirty test and is made before anything is painted; its steps are then
    // counted here, so an empty plan adds nothing to the draw count.
    const auto steps = planLabPanel(*labPanel, lab, interf->interfaceMode, highlighted,
                                    [](const tRect& r) { return dirty(r.left, r.top, r.width(), r.height()); });
    const uint16_t* colours[2] = {p.whitePalette[0], p.whitePalette[0]};
    for (size_t i = 0; i < steps.size(); ++i) countPanelDrawCall();
    drawLabPanel(*graphicsLib, fontLib, p.lineFont, colours, steps, tLabPanelPainters{paintLabButton, paintLabProgress});
}

void drawSingle(cUnitPanel& p, uint16_t id) {
    // The id indexes the pool directly and must already be valid; draw() passes it through
    // validObject and skips 0.
    const tObject& o = objectPool[id];
    drawPortrait(id);
    drawHealthAndStatus(p, o);
    for (int32_t k = 0; k < std::clamp(p.lineCount, 0, int32_t(kPanelLines)); ++k)
        drawSlot(p, k, p.lineValue[k], [&](int x, int y) {
            if (symbols) symbols->drawRecordSmallSymbol(p.lineIcon[k], kHotLineFirst + k, x + 1, y + 1);
        });
    // The order of the branches matters: repair bay, laboratory and intelligence types have to be
    // tested before the general building case, which would otherwise send them to
    // drawFactoryQueue.
    const bool building = command_orders::typeOf(o).kind == TYPEKIND_BUILDING;
    const uint16_t t = o.tipo;
    if (building && t == 45) p.drawRepairBayQueue(id);
    else if (t == 19 || t == 44) drawLab(p, id);
    else if (t == 21 || t == 46) p.drawIntelligenceQueue(id);
    else if (building) p.drawFactoryQueue(id);
    else if (t == 1 || t == 8 || t == 31 || t == 32) p.drawCargo(id);
    else if (t == 0 || t == 25) p.drawGathererLoad(id);
}

void drawSameType(const cUnitPanel& p) {
    // An invalid first id becomes 0, which leaves out portrait and symbol while both counts are
    // still drawn. interf is used without a test here and in drawMixed, because draw() returns
    // early when it is null.
    const uint16_t first = validObject(interf->selectionIds[0]);
    drawPortrait(first);
    drawCountRow(p, interf->selectionCount);
    char count[16];
    std::snprintf(count, sizeof count, "%d", int(interf->selectionCount));
    drawSlot(p, 0, count, [&](int x, int y) {
        if (symbols && first) symbols->drawSmallObjectSymbol(first, x + 1, y + 1);
    });
}

void drawMixed(const cUnitPanel& p) {
    // Several kinds have no common portrait, so a general sprite is drawn, remapped to the local
    // player's colour.
    if (graphicsLib && dirty(lowHalf(kPortraitAt), highHalf(kPortraitAt), lowHalf(kPortraitSize), highHalf(kPortraitSize))) {
        graphicsLib->drawSpriteClipped(constant32(kConstGenericPortrait), lowHalf(kPortraitAt), highHalf(kPortraitAt),
                                       localRemap(kGenericRemap));
        countPanelDrawCall();
    }
    drawCountRow(p, interf->selectionCount);
    // Six kinds fill six lines; more leave the sixth to the rest.
    const int32_t kinds = std::clamp(p.kindsShown, 0, int32_t(kPanelLines));
    char count[16];
    for (int32_t l = 0; l < kinds; ++l) {
        const uint16_t first = validObject(p.kindLine[l].firstId);
        std::snprintf(count, sizeof count, "%d", int(p.kindLine[l].countShown));
        drawSlot(p, l, count, [&](int x, int y) {
            if (symbols && first) symbols->drawSmallObjectSymbol(first, x + 1, y + 1);
        });
    }
    // The line for the rest is drawn only while the kinds leave a slot free; with all slots taken
    // it would paint over one of them.
    if (!p.othersLineShown || kinds >= kPanelLines) return;
    std::snprintf(count, sizeof count, "%d", int(p.othersCount));
    // drawSlot adds kHotLineFirst itself, so the hotspot number is turned back into a slot index
    // first.
    drawSlot(p, kHotOthersLine - kHotLineFirst, count, [&](int x, int y) {
        if (graphicsLib) graphicsLib->drawSpriteClipped(constant32(kConstGenericSmallSymbol), x + 1, y + 1, localRemap(kGenericRemap));
    });
}

bool marketOfferPage() {
    if (!sidePanel || sidePanel->page() != SIDEPAGE_MARKET || !interf || interf->selectionKind != SELKIND_SINGLE) return false;
    return true;
}

void drawCommandButtons() {
    const bool offers = marketOfferPage();
    for (int32_t n = kCommandFirst; n <= kCommandLast; ++n) {
        // The background is drawn before the offers are sorted out, so on the market page hotspots
        // 129 to 136 still get their background here and lack only the symbol.
        const tHotspot* h = slotBackground(n);
        // The market page draws its offers' unit symbols itself.
        if (!h || (offers && n >= kOfferFirst && n <= kOfferLast) || !symbols) continue;
        symbols->drawHotspotSymbol(n, h->x + 1, h->y + 1, 0);
    }
}

}  // namespace panel_draw
}  // namespace

// --- cUnitPanel's drawing -------------------------------------------------------

void cUnitPanel::draw() {
    using namespace panel_draw;
    if (!graphicsLib || !interf) return;
    // The frame comes first because title, lines and buttons lie on top of it.
    drawFrame();
    drawTitle(*this);
    const uint16_t single = validObject(interf->selectionSingle);
    switch (interf->selectionKind) {
        case SELKIND_NONE:
            // The key help takes the place of the objectives, so it appears only while nothing is
            // selected.
            if (sidePanel && sidePanel->page() == SIDEPAGE_HELP_KEYS) drawHelpKeys();
            else drawInfoLines(*this);
            break;
        case SELKIND_SINGLE: if (single) drawSingle(*this, single); break;
        case SELKIND_SAME_TYPE: drawSameType(*this); break;
        case SELKIND_MIXED: drawMixed(*this); break;
        default: break;
    }
    drawSettingsPages();
    if (symbols) symbols->updateHighlight();
    drawCommandButtons();
}

void cUnitPanel::drawFrame() {
    using namespace panel_draw;
    if (!graphicsLib) return;
    const int32_t ox = lowHalf(kFrameAt), oy = highHalf(kFrameAt), tw = lowHalf(kFrameTile), th = highHalf(kFrameTile);
    const int32_t cols = std::clamp(frameColumns, 0, kPanelFrameMaxTiles), rows = std::clamp(frameRows, 0, kPanelFrameMaxTiles);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            // Only the border has tiles; inside it tile stays -1 and nothing is drawn. A frame of
            // 4 columns and 3 rows uses 4 + 2 + 4 = 10 tiles. With a single row the top pieces
            // win, with a single column the left ones.
            const bool top = r == 0, bottom = r == rows - 1, left = c == 0, right = c == cols - 1;
            int32_t tile = -1;
            if (top || bottom) tile = left ? (top ? FRAME_TOP_LEFT : FRAME_BOTTOM_LEFT)
                                    : right ? (top ? FRAME_TOP_RIGHT : FRAME_BOTTOM_RIGHT)
                                            : (top ? FRAME_TOP : FRAME_BOTTOM);
            else if (left || right) tile = left ? FRAME_LEFT : FRAME_RIGHT;
            // The sprite number is checked before graphicsLib->sprite() is asked for its palette,
            // since the number comes from a data file.
            if (tile < 0 || !isSprite(frameTile[tile]) || !dirty(ox + c * tw, oy + r * th, tw, th)) continue;
            // The tiles keep their own colours.
            const int32_t sprite = frameTile[tile];
            graphicsLib->drawSpriteClipped(sprite, ox + c * tw, oy + r * th, graphicsLib->sprite(sprite).palette);
            countPanelDrawCall();
        }
}

void cUnitPanel::drawProgress() {
    using namespace panel_draw;
    // Title, bar and text have separate dirty tests, so a change in one does not redraw the
    // others. progressShown is not looked at here; the queue and load functions test it before
    // they call.
    const int32_t tx = lowHalf(kProgressTitleAt), ty = highHalf(kProgressTitleAt);
    if (dirty(tx, ty, constant32(kProgressTitleWidth), lineHeight)) drawText(*this, lineFont, progressName, tx, ty, 0, whitePalette[0]);
    drawProgressBar(kHotProgress, progressPercent, kProgressSteps);
    const int32_t px = lowHalf(kProgressTextAt), py = highHalf(kProgressTextAt), w = constant32(kProgressTextWidth);
    if (dirty(px - w, py, w, lineHeight)) drawText(*this, lineFont, progressText, px, py, 2, whitePalette[0]);
}

void cUnitPanel::drawProgressBar(int32_t hotspot, int32_t value, int32_t steps) {
    using namespace panel_draw;
    const tHotspot* h = hotspotAt(hotspot);
    // One dirty pixel area redraws the whole bar. A minimum of one filled segment lets even a
    // value of 0 show that work has begun.
    if (!h || !graphicsLib || !dirty(h->x, h->y, h->w, h->h)) return;
    const tRect area{h->x, h->y, h->x + h->w, h->y + h->h};
    drawBarSegments(*graphicsLib, planBar(area, value, steps, 1, localBarRamp()));
}

void cUnitPanel::drawRepairBayQueue(uint16_t object) {
    using namespace panel_draw;
    if (!validObject(object) || !isLocalPlayer(objectPool[object].player)) return;
    const tObject& o = objectPool[object];
    for (int32_t j = 0; j < std::clamp(repairButtons, 0, 6); ++j) {
        const tHotspot* h = slotBackground(kHotRepairFirst + j);
        // The queue holds 16-bit object ids, so button 3 reads 6 bytes in. An empty place still
        // gets its background, but no symbol.
        const uint16_t unit = validObject(o.get<uint16_t>(OFS_PROD_QUEUE + 2 * size_t(j)));
        if (h && unit && symbols) symbols->drawSmallObjectSymbol(unit, h->x + 1, h->y + 1);
    }
}

void cUnitPanel::drawFactoryQueue(uint16_t object) {
    using namespace panel_draw;
    if (!validObject(object) || !ownOrAllied(objectPool[object])) return;
    const tObject& o = objectPool[object];
    // Allies see the progress line too; the queue buttons after the next test are for the owner
    // alone.
    if (progressShown) drawProgress();
    if (!isLocalPlayer(o.player)) return;
    for (int32_t j = 0; j < std::clamp(queueButtons, 0, 6); ++j) {
        const tHotspot* h = slotBackground(kHotQueueFirst + j);
        // These entries are unit types, not object ids. Type 0 is a real unit, so unlike the
        // repair bay's ids a 0 is not skipped.
        const uint16_t type = o.get<uint16_t>(OFS_PROD_SHOWN + 2 * size_t(j));
        if (h && symbols) symbols->drawSmallUnitSymbol(type, h->x + 1, h->y + 1, o.player);
    }
}

void cUnitPanel::drawCargo(uint16_t object) {
    using namespace panel_draw;
    if (!validObject(object)) return;
    const tObject& o = objectPool[object];
    // Types 1 and 31 carry a single object, drawn with that object's own type and player rather
    // than the carrier's. Without one, not even the background is painted.
    if (o.tipo == 1 || o.tipo == 31) {
        const uint16_t flag = validObject(o.get<uint16_t>(OFS_CARRIED_OBJECT));
        const tHotspot* h = cargoButtons > 0 && flag ? slotBackground(kHotCargoFirst) : nullptr;
        if (h && symbols) symbols->drawSmallUnitSymbol(objectPool[flag].tipo, h->x + 1, h->y + 1, objectPool[flag].player);
        return;
    }
    if (!isLocalPlayer(o.player)) return;
    for (int32_t j = 0; j < std::clamp(cargoButtons, 0, 6); ++j) {
        const tHotspot* h = slotBackground(kHotCargoFirst + j);
        // For the other carriers this offset holds a row of 16-bit object ids;
        // unit_panel_lines.cpp reads it as 32-bit amounts for types that gather.
        const uint16_t unit = validObject(o.get<uint16_t>(OFS_UNIT_KIND + 2 * size_t(j)));
        if (h && unit && symbols) symbols->drawSmallObjectSymbol(unit, h->x + 1, h->y + 1);
    }
}

void cUnitPanel::drawIntelligenceQueue(uint16_t object) {
    using namespace panel_draw;
    if (!validObject(object) || !ownOrAllied(objectPool[object])) return;
    const tObject& o = objectPool[object];
    const bool own = isLocalPlayer(o.player);
    const int32_t mission = o.get<uint8_t>(OFS_SPY_PHASE);
    // While the owner has the steal page open in phase 3, its list replaces queue and progress
    // line. The return stands outside the inner test, so a frozen centre or a clean area draws
    // neither.
    if (own && mission == 3 && sidePanel && sidePanel->page() == SIDEPAGE_SPY_STEAL) {
        if (o.freeze == 0 && intelligence && graphicsLib && dirty(lowHalf(kLabelAt), highHalf(kLabelAt), constant32(kLabelWidth), lineHeight)) {
            tStealPanelLayout layout;
            layout.x = lowHalf(kLabelAt), layout.y = highHalf(kLabelAt), layout.font = lineFont, layout.text = whitePalette[0];
            drawStealPanel(*graphicsLib, fontLib, layout, *intelligence, o.player, command_orders::typeOf(o).side);
            countPanelDrawCall();
        }
        return;
    }
    // A centre with virus buttons shows its progress line in every phase and to allies as well,
    // its buttons only to the owner. Without such buttons the line needs phase 1 or 2.
    if (virusButtons > 0) {
        if (progressShown) drawProgress();
        if (!own) return;
        for (int32_t j = 0; j < std::clamp(virusButtons, 0, 6); ++j) {
            const tHotspot* h = slotBackground(kHotVirusFirst + j);
            if (h && symbols) symbols->drawRecordSmallSymbol(kVirusRecord, kHotVirusFirst + j, h->x + 1, h->y + 1);
        }
        return;
    }
    if ((mission == 1 || mission == 2) && progressShown) drawProgress();
}

void cUnitPanel::drawGathererLoad(uint16_t object) {
    using namespace panel_draw;
    // The refresh shows the line only while the load is below the capacity.
    if (validObject(object) && ownOrAllied(objectPool[object]) && progressShown) drawProgress();
}
