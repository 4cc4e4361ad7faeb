// The laboratory panel's steps and their drawing.
#include "battle/panels/lab_panel_draw.h"

#include <algorithm>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/panels/lab_panel.h"
#include "battle/commands/local_player.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "objects/object.h"
#include "objects/order.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

// Layout constants: 16-bit places (x at n, y at n + 1) and 32-bit values.
constexpr int32_t kLabelAt = 454, kNoneLeftAt = 414, kHeaderAt[3] = {292, 294, 296};
// kRowRect starts four consecutive places: the left, top, right and bottom of row 0. The other
// rows have no places of their own and are found by moving these down.
constexpr int32_t kRowRect = 300, kNameAt = 304, kCreditsAt = 306, kTimeAt = 308, kHighlightAt[2] = {318, 320};
constexpr int32_t kLineStep = 228, kNameClip = 70, kRowStep = 155, kRowSprite = 149, kThumbSprite = 156,
                  kHighlightSprite = 158;

// A missing table or entry gives an empty string, so a step can still be planned before the
// strings are loaded.
std::string str(int32_t i) {
    const char* t = strings ? (*strings)[i] : nullptr;
    return t ? t : "";
}

// Turns the hotspot's position and size into edges; right and bottom lie just past the last pixel.
// A number outside the library gives a default rectangle instead of reading past its end.
tRect hotspotRect(int n) {
    if (!hotspotLib || n < 0 || n >= hotspotLib->count()) return {};
    const tHotspot& h = hotspotLib->hotspot(n);
    return {h.x, h.y, h.x + h.w, h.y + h.h};
}

// The plan under construction.
struct tPlan {
    std::vector<tLabDrawStep> steps;
    void text(const std::string& t, int x, int y, LabTextAlign align, int side = 0, int clip = 0) {
        tLabDrawStep s;
        s.kind = LABDRAW_TEXT, s.text = t, s.x = x, s.y = y, s.align = align, s.colourSide = side, s.clipWidth = clip;
        steps.push_back(s);
    }
    void sprite(int32_t id, int x, int y) {
        tLabDrawStep s;
        s.kind = LABDRAW_SPRITE, s.id = id, s.x = x, s.y = y;
        steps.push_back(s);
    }
    // Only the id is set: the painter called for the step has to find the place itself from the
    // hotspot or lab number.
    void of(LabDrawKind kind, int32_t id) {
        tLabDrawStep s;
        s.kind = kind, s.id = id;
        steps.push_back(s);
    }
};

// The count test must stay ahead of the disabled test, since it keeps hotspot(n) inside the
// library when fewer hotspots are loaded.
void planButtons(tPlan& plan, const tLabDirtyTest& dirty) {
    auto button = [&](int n) {
        if (hotspotLib && n < hotspotLib->count() && !hotspotLib->hotspot(n).disabled && dirty(hotspotRect(n)))
            plan.of(LABDRAW_BUTTON, n);
    };
    button(327);
    for (int n = 432; n <= 495; ++n) button(n);
}

// The progress of a research under way, and the final target when the lab
// works on a step toward it.
void planProgress(tPlan& plan, uint16_t lab, const tObject& o) {
    plan.of(LABDRAW_PROGRESS, lab);
    // Equal values mean the step under way is itself the target, so the progress line already says
    // everything and no second name is planned.
    const int32_t target = o.get<int32_t>(OFS_LAB_GOAL_SHOWN), step = o.get<int32_t>(OFS_LAB_STEP_SHOWN);
    if (target == step || !researchTree) return;
    const int x = constant16(kLabelAt), y = constant16(kLabelAt + 1);
    plan.text(str(556), x, y, LABALIGN_LEFT);
    plan.text(researchTree->name(target), x, y + constant32(kLineStep), LABALIGN_LEFT, 0, constant32(kNameClip));
}

void planRow(tPlan& plan, const cLabPanel& panel, uint16_t lab, int32_t research, int k, int side, int highlighted,
             const tLabDirtyTest& dirty) {
    // Every place in the row gets the same shift, so row 3 is row 0 moved down by three row steps.
    const int dy = k * constant32(kRowStep);
    const tRect row = {constant16(kRowRect), constant16(kRowRect + 1) + dy, constant16(kRowRect + 2), constant16(kRowRect + 3) + dy};
    if (!dirty(row)) return;
    const int32_t owner = objectPool[lab].player;
    const std::string name = researchTree->name(research);
    // Completion is judged for the lab's owner. A completed row returns here, without highlight or
    // credits, and puts a fixed text in the time column.
    if (researchTree->isCompleted(research, owner)) {
        plan.sprite(constant32(kRowSprite), row.left, row.top);
        plan.text(name, constant16(kNameAt), constant16(kNameAt + 1) + dy, LABALIGN_LEFT, side);
        plan.text(str(557), constant16(kTimeAt), constant16(kTimeAt + 1) + dy, LABALIGN_RIGHT, side);
        return;
    }
    // Row hotspots run on from kLabFirstRow, so hotspot 321 lights row 2. The two highlight
    // sprites have consecutive ids and come before the row sprite, which is therefore drawn over
    // them where they overlap.
    if (highlighted == kLabFirstRow + k)
        for (int h = 0; h < 2; ++h) plan.sprite(constant32(kHighlightSprite) + h, constant16(kHighlightAt[h]), constant16(kHighlightAt[h] + 1) + dy);
    plan.sprite(constant32(kRowSprite), row.left, row.top);
    // The chain count includes the research itself: a research not yet available with a chain of 3
    // shows " (2)" after its name. The lower bound of 0 keeps an empty chain from showing a
    // negative number.
    int32_t chain = 0;
    const int32_t credits = panel.remainingCreditsWithPrerequisites(research, lab, &chain);
    std::string shown = name;
    // The chain holds the research itself and its open prerequisites.
    if (!researchTree->isAvailable(research, owner)) shown += " (" + std::to_string(std::max(0, chain - 1)) + ")";
    plan.text(shown, constant16(kNameAt), constant16(kNameAt + 1) + dy, LABALIGN_LEFT, side);
    plan.text(formatResearchCredits(credits), constant16(kCreditsAt), constant16(kCreditsAt + 1) + dy, LABALIGN_RIGHT, side);
    // Times are stored by visible row and not by research, so they have to be refreshed for the
    // rows now in view before this is planned.
    plan.text(panel.rowTime(k), constant16(kTimeAt), constant16(kTimeAt + 1) + dy, LABALIGN_RIGHT, side);
}

// The lab's side serves both as the list's kind and as the text colour.
void planList(tPlan& plan, const cLabPanel& panel, uint16_t lab, int side, int highlighted, const tLabDirtyTest& dirty) {
    const int32_t count = panel.listCount(side);
    if (count > kLabRows)
        for (int n : {kLabScrollUp, kLabScrollDown, kLabScrollBar})
            if (dirty(hotspotRect(n))) plan.of(LABDRAW_BUTTON, n);
    plan.text(str(215), constant16(kHeaderAt[0]), constant16(kHeaderAt[0] + 1), LABALIGN_LEFT, side);
    plan.text(str(216), constant16(kHeaderAt[1]), constant16(kHeaderAt[1] + 1), LABALIGN_CENTRE, side);
    plan.text(str(217), constant16(kHeaderAt[2]), constant16(kHeaderAt[2] + 1), LABALIGN_CENTRE, side);
    for (int k = 0; k < kLabRows; ++k) {
        // With scroll 3, row 2 shows list position 5. Past the end entry gives -1, which leaves
        // the remaining rows of a short list blank.
        const int32_t research = panel.entry(side, panel.listScroll(side) + k);
        if (research >= 0) planRow(plan, panel, lab, research, k, side, highlighted, dirty);
    }
    // The thumb is planned after the bar's button so that it is drawn on top of it. Its position
    // is a pixel offset from the bar's top.
    const tRect bar = hotspotRect(kLabScrollBar);
    if (count > kLabRows && dirty(bar)) plan.sprite(constant32(kThumbSprite), bar.left, bar.top + panel.thumbPos(side));
}

}  // namespace

std::vector<tLabDrawStep> planLabPanel(const cLabPanel& panel, uint16_t lab, int32_t mode, int highlighted,
                                       const tLabDirtyTest& dirty) {
    tPlan plan;
    const int32_t side = labKindOf(lab);
    // The kind is tested first because -1 means the id is no live laboratory, and its object must
    // not be looked at then.
    if (side < 0 || objectPool[lab].state != ST_RESEARCH || !researchTree) return plan.steps;
    const tObject& o = objectPool[lab];
    planButtons(plan, dirty);
    const int32_t local = localPlayer();
    // Allies may see the progress of a research, but the checks further down keep the list and its
    // messages to the owner.
    const bool allied = players && (o.player == local || players->relation(local, o.player) == STATUS_ALLY);
    if (o.get<int32_t>(OFS_LAB_STEP_SHOWN) != 0 && allied) {
        planProgress(plan, lab, o);
        return plan.steps;
    }
    if (o.player != local) return plan.steps;
    // This comes before the mode test, so the two lines saying that nothing is left appear in
    // every interface mode.
    if (!researchTree->hasOpenResearch(local, side)) {
        const int x = constant16(kNoneLeftAt), y = constant16(kNoneLeftAt + 1);
        plan.text(str(355), x, y, LABALIGN_CENTRE, side);
        plan.text(str(356), x, y + constant32(kLineStep), LABALIGN_CENTRE, side);
        return plan.steps;
    }
    // A frozen laboratory, or a mode other than 13 and 14, keeps its buttons but shows no list.
    if (o.freeze != 0 || (mode != 13 && mode != 14)) return plan.steps;
    planList(plan, panel, lab, side, highlighted, dirty);
    return plan.steps;
}

// The comparisons are strict, so rectangles that only touch do not count: one ending at x = 100
// does not meet one starting there.
bool labRectDirty(const cGraphicsLib& lib, const tRect& r) {
    const tRect* rects = lib.dirtyCurrent();
    for (int i = 0; i < lib.dirtyCurrentCount(); ++i)
        if (rects[i].left < r.right && r.left < rects[i].right && rects[i].top < r.bottom && r.top < rects[i].bottom)
            return true;
    return false;
}

void drawLabPanel(cGraphicsLib& lib, cFontLib* fonts, int font, const uint16_t* const colours[2],
                  const std::vector<tLabDrawStep>& steps, const tLabPanelPainters& painters) {
    // Steps are drawn in list order, so a later step covers an earlier one; the planning order is
    // the stacking order.
    for (const tLabDrawStep& s : steps) {
        switch (s.kind) {
        case LABDRAW_BUTTON:
            if (painters.button) painters.button(s.id);
            break;
        case LABDRAW_PROGRESS:
            if (painters.progress) painters.progress(uint16_t(s.id));
            break;
        case LABDRAW_SPRITE:
            lib.drawSpriteClipped(s.id, s.x, s.y, nullptr);
            break;
        case LABDRAW_TEXT: {
            // The mask keeps the colour index at 0 or 1. Without a font or that side's colours the
            // text is skipped and the other steps still draw.
            if (!fonts || !colours || !colours[s.colourSide & 1]) break;
            const int w = fonts->textWidth(font, s.text.c_str());
            // The x of the step is the left edge, middle or right edge of the text, measured on
            // the full text before any clipping.
            const int x = s.align == LABALIGN_CENTRE ? s.x - w / 2 : s.align == LABALIGN_RIGHT ? s.x - w : s.x;
            std::string shown = s.text;
            // Drops characters from the end until the rest fits. A clip width of 0 leaves the text
            // whole, and the empty test ends the loop when not even one character fits.
            while (s.clipWidth > 0 && !shown.empty() && fonts->textWidth(font, shown.c_str()) > s.clipWidth)
                shown.pop_back();
            fonts->drawText(font, x, s.y, shown.c_str(), colours[s.colourSide & 1], colours[s.colourSide & 1]);
            break;
        }
        }
    }
}
