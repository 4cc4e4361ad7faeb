// The diplomacy page's drawing: the player rows' colour squares, the scale of
// stances with both markers, the texts about the chosen player and the tribute.
#include <algorithm>
#include <cstdio>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/screen/dirty_cells.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "world/player_table.h"

namespace {

// Paints the diplomacy page from values the panel object already holds and changes none of them.
// draw() checks the libraries, the constants table and the chosen player once, then calls
// drawTexts, drawScale and drawTribute, which use those pointers unchecked and so must be reached
// through it. Nearly every place comes from the constants table, one 32-bit entry holding x in its
// low half and y in its high half.
constexpr int kDpDrawFont = 0, kDpDrawAmountFont = 2;
constexpr uint16_t kDpDrawWhite = 0xFFFF;
constexpr int32_t kDpDrawHeading = 290, kDpDrawLabel = 293;
constexpr int kDpConstSquares = 168, kDpConstTextPlace = 169, kDpConstTextStep = 170, kDpConstTextArea = 171;
constexpr int kDpConstTextAreaSize = 172, kDpConstRelationPlace = 173, kDpConstTributeCell = 174, kDpConstHeading = 175;
constexpr int kDpConstTributePlace = 176, kDpConstAmountEnd = 178, kDpConstFrame = 179, kDpConstFrameSize = 180;
constexpr int kDpConstMarker = 181, kDpConstTheirMarker = 182, kDpConstOurMarker = 183, kDpConstMarkerStep = 184;
constexpr int kDpConstLabel = 186, kDpConstMark = 187, kDpConstMarkPlace = 188, kDpConstMarkStep = 190, kDpConstCorner = 191;

// Each half is read as a signed 16-bit number, so places left of or above the origin work:
// 0x0064FFF0 gives x -16 here and y 100 from dpHighOf.
int dpLowOf(int j) { return int16_t(uint32_t(constant32(j)) & 0xFFFF); }
int dpHighOf(int j) { return int16_t(uint32_t(constant32(j)) >> 16); }
const char* dpDrawText(int32_t n) { return strings ? (*strings)[n] : ""; }

// A sprite number outside the library yields a null palette instead of an out-of-range read.
const uint16_t* dpPaletteOf(int n) {
    return graphicsLib && n >= 0 && n < graphicsLib->spriteCount() ? graphicsLib->sprite(n).palette : nullptr;
}

// The entry's x is the middle of the text, not its start: at x 100 a text 41 wide begins at 80,
// the half being rounded down.
void dpCentred(int font, int j, const char* text) {
    fontLib->drawTextInColour(font, dpLowOf(j) - fontLib->textWidth(font, text) / 2, dpHighOf(j), text, kDpDrawWhite, kDpDrawWhite);
}

void dpDrawButtons(int32_t first, int32_t last) {
    // Both ends are included, and the count check keeps a shorter hotspot table from being read
    // past its end.
    for (int32_t n = first; n <= last && n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        // The low two bits of the state pick one of four cells, so the index stays within 0 to 3;
        // -1 there means no picture for that state.
        if (h.hidden || h.cell[h.state & 3] == -1) continue;
        graphicsLib->drawCellClipped(h.cell[h.state & 3], h.x, h.y);
    }
}

}  // namespace

// The page is redrawn whole when anything on it changes: its texts, the scale
// and the tribute are few and small, and all lie inside its frame.
void cDiplomacyPanel::redrawTexts() const {
    if (dirtyCells && constants)
        dirtyCells->redrawScreenRect(dpLowOf(kDpConstFrame), dpHighOf(kDpConstFrame), dpLowOf(kDpConstFrameSize),
                                     dpHighOf(kDpConstFrameSize));
}

void cDiplomacyPanel::drawScale() const {
    const int step = constant32(kDpConstMarkerStep);
    // Stance 2 sits at the top of the scale and 0 at the bottom: with a step of 12, stances 2, 1
    // and 0 lie 0, 12 and 24 below the entry's y.
    const int theirY = dpHighOf(kDpConstTheirMarker) + (2 - theirStance_) * step;
    const int marker = constant32(kDpConstMarker);
    graphicsLib->drawSpriteClipped(marker, dpLowOf(kDpConstTheirMarker), theirY, dpPaletteOf(marker));
    // From just past the name across to the corner, then down to the marker.
    const int nameEnd = dpLowOf(kDpConstTextPlace) + fontLib->textWidth(kDpDrawFont, name_) + 2;
    const int cornerX = dpLowOf(kDpConstCorner), cornerY = dpHighOf(kDpConstCorner);
    // A name reaching past the corner leaves no room for the horizontal stretch, so it is left out
    // rather than drawn with a zero or negative width. The vertical one below has the same guard.
    if (cornerX > nameEnd) graphicsLib->drawFrame(nameEnd, cornerY, cornerX - nameEnd, 2, frameColour_);
    if (theirY + 5 > cornerY) graphicsLib->drawFrame(cornerX, cornerY, 2, theirY + 5 - cornerY, frameColour_);
    const int ourY = dpHighOf(kDpConstOurMarker) + (2 - ourStance_) * step;
    graphicsLib->drawSpriteMirroredClipped(marker, dpLowOf(kDpConstOurMarker), ourY, dpPaletteOf(marker));
    // The label uses the same stance offset as our marker, so the two move together.
    fontLib->drawTextInColour(kDpDrawFont, dpLowOf(kDpConstLabel), dpHighOf(kDpConstLabel) + (2 - ourStance_) * step,
                              dpDrawText(kDpDrawLabel), kDpDrawWhite, kDpDrawWhite);
}

void cDiplomacyPanel::drawTexts() const {
    const char* lines[4] = {name_, secondName_, side_, credits_};
    int line = 0;
    for (int k = 0; k < 4; ++k) {
        if (k == 1 && secondName_[0] == 0) continue;  // only a shared player has a second line
        fontLib->drawTextInColour(kDpDrawFont, dpLowOf(kDpConstTextPlace), dpHighOf(kDpConstTextPlace) + line * constant32(kDpConstTextStep),
                                  lines[k], kDpDrawWhite, kDpDrawWhite);
        ++line;
    }
    dpCentred(kDpDrawFont, kDpConstRelationPlace, relationText_);
    dpCentred(kDpDrawFont, kDpConstHeading, dpDrawText(kDpDrawHeading));
}

void cDiplomacyPanel::drawTribute() const {
    graphicsLib->drawCellClipped(constant32(kDpConstTributeCell), dpLowOf(kDpConstTributePlace), dpHighOf(kDpConstTributePlace));
    char amount[16];
    std::snprintf(amount, sizeof amount, "%d", int(tribute_));
    // The entry holds the right end of the number, so a longer amount grows to the left and the
    // last digit stays in place.
    fontLib->drawTextInColour(kDpDrawAmountFont, dpLowOf(kDpConstAmountEnd) - fontLib->textWidth(kDpDrawAmountFont, amount),
                              dpHighOf(kDpConstAmountEnd), amount, kDpDrawWhite, kDpDrawWhite);
    dpDrawButtons(DIPLO_TRIBUTE_UP, DIPLO_GIVE);
}

void cDiplomacyPanel::draw() {
    // The string table is not asked for here, because dpDrawText falls back to an empty text
    // without it.
    if (!graphicsLib || !fontLib || !hotspotLib || !constants || !players || chosen_ < 0) return;
    for (int k = 0; k < listedCount_ && DIPLO_FIRST_ROW + k < hotspotLib->count(); ++k) {
        const tHotspot& h = hotspotLib->hotspot(DIPLO_FIRST_ROW + k);
        const tPlayerInfo* info = players->info(listed_[k]);
        if (h.hidden || !info) continue;
        // Cells are grouped by 16 per side, with the chosen row's variants 8 further on: colour 3,
        // side 1, chosen gives the base entry + 3 + 16 + 8, that is base + 27.
        graphicsLib->drawCellClipped(constant32(kDpConstSquares) + info->colour + info->side * 16 + (k == row_ ? 8 : 0), h.x, h.y);
    }
    graphicsLib->drawCellClipped(constant32(kDpConstMark), dpLowOf(kDpConstMarkPlace) + row_ * constant32(kDpConstMarkStep),
                                 dpHighOf(kDpConstMarkPlace));
    graphicsLib->drawFrame(dpLowOf(kDpConstFrame), dpHighOf(kDpConstFrame), dpLowOf(kDpConstFrameSize), dpHighOf(kDpConstFrameSize),
                           frameColour_);
    drawTexts();
    dpDrawButtons(DIPLO_ALLY, DIPLO_ENEMY);
    drawScale();
    drawTribute();
}
