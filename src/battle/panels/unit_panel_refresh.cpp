// The unit panel's per-frame refresh: what changed in the selection, the
// title, health and status bar, the information lines and their hotspot
// states, the kind lines of a mixed selection, narrowing a selection by a
// kind line, the list buttons and the progress line. Every step compares
// with what is shown and redraws only what changed, so a steady frame costs
// a few comparisons.
#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_parts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle/commands/local_player.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/tooltip_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/map/max_hit_points.h"
#include "world/player_table.h"
#include "world/sight/targeting.h"
#include "world/rules/trigger_data.h"

namespace {

// Layout constants.
constexpr int32_t kConstPanelPos = 40, kConstPanelSize = 41;
// These are indexes for constant32, not pixels. An entry for a position packs x in its low half
// and y in its high half; an entry for a width is a plain number.
constexpr int32_t kConstStatusRect = 50, kConstStatusWidth = 51;
constexpr int32_t kConstHealthPos = 53, kConstHealthWidth = 54;
// Six position entries in a row, 55 to 60, one for each line slot, then the width they share at
// 61. Slot 2 is read from entry 57.
constexpr int32_t kConstLineRect = 55, kConstLineWidth = 61;
constexpr int32_t kConstTitleNarrowPos = 62, kConstTitleNarrowWidth = 63;
constexpr int32_t kConstTitleWidePos = 64, kConstTitleWideWidth = 65;
constexpr int32_t kConstProgressText = 67, kConstProgressTextWidth = 68;
constexpr int32_t kConstProgressName = 69, kConstProgressNameWidth = 70;
// Two blocks of nine entries, 73 to 81 and 82 to 90, laid out alike. chooseLayout picks one by its
// first index, so both must keep the same order.
constexpr int32_t kConstLayoutNarrow = 73, kConstLayoutWide = 82;
constexpr int32_t kConstObjectiveLabel = 91, kConstObjectiveText = 92, kConstFitWidth = 95;
constexpr int32_t kObjectiveGap = 4;  // pixels between a status word and its objective
constexpr int32_t kConstResearchName = 227, kConstResearchNameStep = 228;

// Texts.
constexpr int32_t kTextObjectivesTitle = 78, kTextHelpKeysTitle = 79, kTextSiteTitle = 80;
constexpr int32_t kTextSelectionTitle = 91, kTextMaint = 92, kTextPower = 93, kTextProduction = 94;
constexpr int32_t kTextConstruction = 95, kTextProgress = 105, kTextQueued = 133, kTextOthers = 135;
constexpr int32_t kTextCarried = 150, kTextFrozen = 204, kTextNoValue = 206, kTextUnavailable = 363;
// An objective's status words: open, done, failed.
constexpr int32_t kTextObjectiveOpen = 201, kTextObjectiveFailed = 203;

// Side panel pages the title and the narrow layout look at.
constexpr int32_t kPageCommands = 0, kPageHelpKeys = 4, kPageLabListA = 13, kPageLabListB = 14, kPageSteal = 22;

// Hotspot states of a line.
constexpr uint8_t kStateNormal = 0, kStateDisabledLook = 3;

constexpr uint8_t kTextLineBreak = 2;  // the tooltip's line break
constexpr int32_t kSiteState = 25;     // a type-255 site in this state resets the panel once
constexpr int32_t kConstructionStateA = 12, kConstructionStateB = 17;

// The narrowing to int16_t keeps the sign, so a packed half may be negative: 0xFFFE0010 gives 16
// for the low half and -2 for the high half.
int32_t lowHalf(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int32_t highHalf(int32_t v) { return int16_t(uint32_t(v) >> 16); }

// Gives an empty string when the table or the entry is missing, so callers can hand the result
// straight to strncmp and snprintf.
const char* text(int32_t n) {
    const char* t = strings ? (*strings)[n] : nullptr;
    return t ? t : "";
}

void markRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (graphicsLib) graphicsLib->addDirtyRect(x, y, w, h);
}

// The range check behind the hotspot helpers below. Code that reaches into hotspotLib->hotspot
// itself has to ask this first.
bool hotspotExists(int n) { return hotspotLib && n >= 0 && n < hotspotLib->count(); }

void enableHotspot(int n) {
    if (!hotspotExists(n)) return;
    tHotspot& h = hotspotLib->hotspot(n);
    // The look is cleared together with the flags, so a caller that wants the disabled look has to
    // set it after enabling, as applyLineStates does.
    h.disabled = h.hidden = h.state = 0;
    hotspotLib->markDirty(n);
}

void disableHotspot(int n) {
    if (!hotspotExists(n)) return;
    hotspotLib->releaseClip(n);
    // hidden and state keep their values here; enableHotspot is what clears them when the control
    // comes back.
    hotspotLib->hotspot(n).disabled = 1;
    hotspotLib->markDirty(n);
}

const char* hotspotText(int n) {
    // The pointer is the hotspot's own text, not a copy. addLine copies it first because it
    // compares and then replaces it.
    const char* t = hotspotExists(n) ? hotspotLib->hotspot(n).text : nullptr;
    return t ? t : "";
}

void markHotspot(int n) {
    if (hotspotExists(n)) hotspotLib->markDirty(n);
}

void setHotspotText(int n, const char* t) {
    if (hotspotExists(n)) hotspotLib->setText(n, t);
}

// Bounded copy into a fixed field: a longer text is cut to the field.
template <size_t N>
void copyField(char (&to)[N], const char* from) {
    // The result is terminated even when cut, and a null source gives an empty field. Passing the
    // text as an argument keeps a percent sign in a name from being read as a format.
    std::snprintf(to, N, "%s", from ? from : "");
}


bool allied(int32_t owner) { return players && players->relation(owner, localPlayer()) == STATUS_ALLY; }

const tObject* selectedObject(uint16_t id) {
    // The range check has to come first, since the id is then used as an index. Without object
    // lists the liveness test is skipped and a range check is all that is left.
    if (!isObjectIdInRange(id) || (objectLists && !objectLists->isLive(id))) return nullptr;
    return &objectPool[id];
}

int32_t sidePage() { return sidePanel ? sidePanel->page() : kPageCommands; }

bool isBuildingObject(const tObject& o) { return typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING; }

// The byte of a site or resource building that picks its title (0 or 1).
int32_t siteByte(const tObject& o) { return o.get<uint8_t>(OFS_SITE_KIND); }
// The kind byte of types 26 and 51.
int32_t kindByte(const tObject& o) { return o.get<uint8_t>(OFS_ABILITY_ON); }

// The line rectangle of slot n (0..5).
void markLine(const cUnitPanel& p, int32_t n) {
    const int32_t at = constant32(kConstLineRect + n);
    markRect(lowHalf(at), highHalf(at), constant32(kConstLineWidth), p.lineHeight);
}

void markPanel() {
    const int32_t at = constant32(kConstPanelPos), size = constant32(kConstPanelSize);
    markRect(lowHalf(at), highHalf(at), lowHalf(size), highHalf(size));
}

void markCountRect(int32_t lineHeight) {
    // The count takes its x and width from the status bar but its y from the health row, so moving
    // either constant moves this rectangle too.
    markRect(lowHalf(constant32(kConstStatusRect)), highHalf(constant32(kConstHealthPos)), constant32(kConstStatusWidth),
             lineHeight);
}

// What decides whether a single selection must be rebuilt.
tPanelWatch watchOf(const tObject& o, uint16_t id, int32_t kind) {
    // Fields that do not apply to the object's type stay at their defaults and so compare equal.
    // constructionState and siteSeenExhausted are not filled here: the first belongs to
    // addConstructionLines, the second to detectChange.
    tPanelWatch w;
    w.object = id;
    w.selectionKind = kind;
    w.state = o.state;
    w.owner = o.player;
    w.relation = players ? players->relation(o.player, localPlayer()) : 0;
    // Reduced to 0 or 1, so a freeze value that moves from one non-zero number to another does not
    // rebuild the panel; the change to or from zero does.
    w.frozen = isBuildingObject(o) && o.freeze != 0 ? 1 : 0;
    // For an own object of these types the open side page decides what the panel shows, so turning
    // the page counts as a change. For another player's object the value held in the object itself
    // is watched instead.
    const bool own = isLocalPlayer(o.player);
    if (o.tipo == 19 || o.tipo == 44) w.labView = own ? sidePage() : o.get<int32_t>(OFS_LAB_GOAL_SHOWN);
    if (o.tipo == 21 || o.tipo == 46) w.spyView = own ? sidePage() : o.get<uint8_t>(OFS_SPY_SHOWN);
    if (o.tipo == 26 || o.tipo == 51) w.holoByte = kindByte(o);
    return w;
}

// selectionKind is left out because detectChange deals with it beforehand. constructionState and
// siteSeenExhausted are left out because watchOf does not fill them, and comparing them would
// report a change on frames where nothing happened.
bool sameWatch(const tPanelWatch& a, const tPanelWatch& b) {
    return a.object == b.object && a.state == b.state && a.owner == b.owner && a.relation == b.relation &&
           a.frozen == b.frozen && a.labView == b.labView && a.spyView == b.spyView && a.holoByte == b.holoByte;
}

// Kinds of a mixed selection: the first object and count of each, in
// selection order (an object joins an earlier kind only when neither is a hero).
int32_t collectKinds(uint16_t* firsts, int32_t* counts) {
    // Both arrays need room for kMaxSelection entries, because a selection of heroes gives one
    // kind per object. Ordinary objects of types 5, 5, 7, 5 give two kinds with counts 3 and 1.
    int32_t kinds = 0;
    const int32_t n = std::min(interf->selectionCount, kMaxSelection);
    for (int32_t i = 0; i < n; ++i) {
        const tObject& o = objectPool[interf->selectionIds[i]];
        int32_t k = 0;
        // The search runs on until an earlier kind fits or the list ends. A hero on either side
        // rules out a match, even between two objects of the same type.
        while (k < kinds && !(o.variant == kNoHero && objectPool[firsts[k]].variant == kNoHero &&
                              objectPool[firsts[k]].tipo == o.tipo))
            ++k;
        // No earlier kind fitted, so a new one opens at count 0; the increment below, shared by
        // both cases, makes it 1.
        if (k == kinds) {
            firsts[kinds] = interf->selectionIds[i];
            counts[kinds++] = 0;
        }
        ++counts[k];
    }
    return kinds;
}

bool matchesKind(uint16_t id, uint16_t first) {
    // The same grouping rule as collectKinds, asked for one object: a hero's line stands for that
    // hero alone, another line for the non-heroes of its type. A line without an object matches
    // nothing.
    if (first == kNoPanelObject || !isObjectIdInRange(first)) return false;
    const tObject& k = objectPool[first];
    const tObject& o = objectPool[id];
    if (k.variant != kNoHero) return id == first;
    return o.variant == kNoHero && o.tipo == k.tipo;
}

// Declared ahead because the class methods come before these bodies. The unnamed namespace is
// reopened several times below and stays one namespace within this source file.
void refreshObjectives(cUnitPanel& p);
void refreshSingle(cUnitPanel& p, uint16_t id);
void refreshSameType(cUnitPanel& p);
void refreshMixed(cUnitPanel& p);
void applyLineStates(cUnitPanel& p, int32_t count);
const char* singleTitle(const tObject& o, uint16_t id);
void rebuildProgressText(cUnitPanel& p);
void addConstructionLines(cUnitPanel& p, uint16_t id);
void refreshStatus(cUnitPanel& p, const tObject& o, uint16_t id);
int32_t workingPercent(const tObject& o, uint16_t id, int32_t& label);
void showKindLine(cUnitPanel& p, int32_t k, uint16_t first, int32_t count);

}  // namespace

// --- the frame ------------------------------------------------------------------------

void cUnitPanel::refresh() {
    if (!interf) return;
    // Changes are detected first, since a rebuild resets what later steps compare with. The
    // selection's own step then counts its lines in newLineCount, and applyLineStates comes last
    // because it needs the final count. With nothing selected the count stays 0, which switches
    // off the lines left from the previous selection.
    detectChange();
    refreshTitle();
    newLineCount = 0;
    switch (interf->selectionKind) {
    case SELKIND_NONE: refreshObjectives(*this); break;
    case SELKIND_SINGLE: refreshSingle(*this, interf->selectionSingle); break;
    case SELKIND_SAME_TYPE: refreshSameType(*this); break;
    case SELKIND_MIXED: refreshMixed(*this); break;
    default: break;
    }
    applyLineStates(*this, newLineCount);
}

void cUnitPanel::detectChange() {
    // Two levels of change: another kind of selection resets the panel at once, and a single
    // selection is then compared field by field. In both, the watch is stored after reset, so it
    // describes the new selection whatever reset did to it.
    const int32_t kind = interf ? interf->selectionKind : SELKIND_NONE;
    bool kindChanged = false;
    if (kind != watch.selectionKind) {
        // An unset kind (before the first refresh) counts as nothing selected.
        if (kind != SELKIND_NONE && watch.selectionKind <= SELKIND_NONE) enableHotspot(kHotListControl);
        // The control is switched on when a selection appears and off when it goes. Moving between
        // two kinds of selection leaves it alone.
        if (kind == SELKIND_NONE) disableHotspot(kHotListControl);
        reset();
        watch.selectionKind = kind;
        chooseLayout();
        // The watch now holds the new kind but no details of the object. The flag forces a single
        // selection on to the full rebuild below instead of trusting a comparison with those
        // incomplete fields.
        kindChanged = true;
    }
    if (kind != SELKIND_SINGLE) return;
    const uint16_t id = interf->selectionSingle;
    const tObject* o = selectedObject(id);
    if (!o) return;
    const tPanelWatch now = watchOf(*o, id, kind);
    // True until the rebuild below records the state, so such a site causes one reset and not one
    // per frame. If the state changes later, sameWatch notices it and the flag is worked out anew.
    const bool siteNewlySeen = o->tipo == 255 && o->state == kSiteState && !watch.siteSeenExhausted;
    if (!kindChanged && sameWatch(now, watch) && !siteNewlySeen) return;
    reset();
    // This also puts constructionState and siteSeenExhausted back to their defaults, since watchOf
    // leaves them unset. The site flag therefore has to be assigned after this line.
    watch = now;
    // A rebuilt panel has seen the site's state: it resets for it once.
    watch.siteSeenExhausted = o->tipo == 255 && o->state == kSiteState;
    chooseLayout();
}

void cUnitPanel::chooseLayout() {
    // With nothing selected the narrow frame is used. A single object gets it just when its title
    // is narrow, so frame and title agree; several objects get the wide one.
    const bool narrow = !interf || interf->selectionKind == SELKIND_NONE ||
                        (interf->selectionKind == SELKIND_SINGLE && titleIsNarrow(interf->selectionSingle));
    const int32_t first = narrow ? kConstLayoutNarrow : kConstLayoutWide;
    const int32_t pair = constant32(first);
    // The constant holds counts and the layout holds the last column and row: a pair of 10 and 6
    // becomes 9 and 5. adoptFrameLayout adds the 1 back.
    layout[0] = lowHalf(pair) - 1;
    layout[1] = highHalf(pair) - 1;
    // Words 0 and 1 came out of one packed entry, so from here the source index lags by one: word
    // 2 of the narrow layout is entry 74, word 9 is entry 81.
    for (int i = 2; i < kPanelLayoutWords; ++i) layout[i] = constant32(first + i - 1);
    adoptFrameLayout();
    // A new layout can move the frame and the title, so the whole panel is marked and not single
    // lines.
    markPanel();
}

// The layout block is the frame: its last column and row, then the edge
// tiles (top, bottom, left, right) and the corners (top left, bottom left,
// top right, bottom right), as the route panel's frame reads the same block.
void cUnitPanel::adoptFrameLayout() {
    static constexpr ePanelFrameTile kOrder[8] = {FRAME_TOP,      FRAME_BOTTOM,      FRAME_LEFT,      FRAME_RIGHT,
                                                  FRAME_TOP_LEFT, FRAME_BOTTOM_LEFT, FRAME_TOP_RIGHT, FRAME_BOTTOM_RIGHT};
    // Counts from a data file: a frame never spans more than the screen's cells.
    frameColumns = std::clamp(layout[0] + 1, 0, kPanelFrameMaxTiles);
    // The low bound matters as well: a packed count of 0 was stored as -1 and comes back as 0
    // rows, and a negative one is raised to 0.
    frameRows = std::clamp(layout[1] + 1, 0, kPanelFrameMaxTiles);
    // kOrder maps the block's order to the tile names, so frameTile is filled by name and not by
    // position. Negative numbers are all stored as -1, which leaves readers one value to test for
    // no tile.
    for (int k = 0; k < 8; ++k) frameTile[kOrder[k]] = layout[2 + k] < 0 ? -1 : layout[2 + k];
}

bool cUnitPanel::titleIsNarrow(uint16_t object) const {
    const tObject* o = selectedObject(object);
    // A frozen or foreign object keeps the wide title whatever page is open, because the pages
    // tested below matter for own working buildings.
    if (!o || !isLocalPlayer(o->player) || o->freeze != 0) return false;
    const int32_t page = sidePage();
    // For these types it takes both an empty research goal and one of the two list pages; as soon
    // as a goal is set the title is wide again.
    if (o->tipo == 19 || o->tipo == 44)
        return o->get<int32_t>(OFS_LAB_GOAL) == 0 && (page == kPageLabListA || page == kPageLabListB);
    if (o->tipo == 21 || o->tipo == 46) return o->get<uint8_t>(OFS_SPY_PHASE) == 3 && page == kPageSteal;
    return false;
}

void cUnitPanel::refreshTitle() {
    if (!interf) return;
    const int32_t kind = interf->selectionKind;
    // Staying null means keep the title that is shown, as happens with nothing selected on a page
    // other than the two handled below.
    const char* shown = nullptr;
    int32_t pos = kConstTitleWidePos, width = kConstTitleWideWidth;
    if (kind == SELKIND_NONE) {
        pos = kConstTitleNarrowPos, width = kConstTitleNarrowWidth;
        const int32_t page = sidePage();
        // Other pages keep the title: the side panel goes back to page 0 in
        // the same pass.
        if (page == kPageCommands) shown = text(kTextObjectivesTitle);
        else if (page == kPageHelpKeys) shown = text(kTextHelpKeysTitle);
    } else if (kind == SELKIND_SINGLE) {
        const tObject* o = selectedObject(interf->selectionSingle);
        if (!o) return;
        shown = singleTitle(*o, interf->selectionSingle);
        if (titleIsNarrow(interf->selectionSingle)) pos = kConstTitleNarrowPos, width = kConstTitleNarrowWidth;
    } else if (kind == SELKIND_SAME_TYPE || kind == SELKIND_MIXED) {
        shown = text(kTextSelectionTitle);
    } else {
        return;
    }
    // Stored before the text is compared, because the place can change while the wording stays the
    // same.
    titlePosConst = pos;
    titleWidthConst = width;
    // The comparison stops where copyField cuts. Compared in full, a title longer than the field
    // would differ on each frame and be redrawn each time.
    if (!shown || std::strncmp(shown, title, kPanelTitleSize - 1) == 0) return;
    copyField(title, shown);
    const int32_t at = constant32(pos), w = constant32(width);
    // The title's x is its centre, so the rectangle starts half a width to the left: x 100 with
    // width 60 starts at 70.
    markRect(lowHalf(at) - w / 2, highHalf(at), w, titleHeight);
}

namespace {

const char* singleTitle(const tObject& o, uint16_t id) {
    // The listed types own two neighbouring texts, and the site byte picks between them: type 16
    // with byte 0 gives text 82, with byte 1 text 83. Other types go by the object's own name.
    int32_t base = -1;
    switch (o.tipo) {
    case 16: base = 82; break;
    case 17: base = 86; break;
    case 40: base = 84; break;
    case 41: base = 88; break;
    case 255: base = kTextSiteTitle; break;
    default: return displayName(id);
    }
    // A kind byte above 1 (not made by the game) takes the title of byte 1.
    return text(base + std::min(siteByte(o), 1));
}

}  // namespace

void cUnitPanel::refreshHealth(uint16_t object) {
    const tObject* o = selectedObject(object);
    if (!o) return;
    int32_t hp = o->hp, maxHp = maxHpOf(*o);
    // For a player who is not an ally, a type 51 shows type 50's full hit points as both figures,
    // so damage to it does not show here.
    if (o->tipo == 51 && !allied(o->player)) hp = maxHp = typeInfoOrEmpty(50).maxHp;
    if (hp == hpShown && maxHp == maxHpShown) return;
    hpShown = hp;
    maxHpShown = maxHp;
    const int32_t at = constant32(kConstHealthPos), w = constant32(kConstHealthWidth);
    // As with the title, x is the centre of the figures. hpShown and maxHpShown are already
    // stored, so an unchanged pair ends at the test above on the next frame.
    markRect(lowHalf(at) - w / 2, highHalf(at), w, lineHeight);
}

int32_t cUnitPanel::objectiveTextX() const {
    const int32_t labelX = lowHalf(constant32(kConstObjectiveLabel)), textX = lowHalf(constant32(kConstObjectiveText));
    // The widest of the three status words decides, so the objective texts line up whichever
    // status each has. Without a font library the loop does not run and the width counts as 0.
    int32_t widest = 0;
    for (int32_t status = kTextObjectiveOpen; fontLib && status <= kTextObjectiveFailed; ++status)
        widest = std::max(widest, fontLib->textWidth(lineFont, text(status)));
    // The constant column is a minimum. With the label at 10, a widest word of 40 and the gap of
    // 4, the text starts at 54 even if the constant says 50.
    return std::max(textX, labelX + widest + kObjectiveGap);
}

int32_t cUnitPanel::objectiveTextWidth() const {
    const int32_t shift = objectiveTextX() - lowHalf(constant32(kConstObjectiveText));
    return std::max(constant32(kConstFitWidth) - shift, 0);
}

void cUnitPanel::fitTextToWidth(char* t) const {
    if (!t || !fontLib) return;
    // The text is wrapped into a separate string and copied back at the end, because line still
    // points into t while the result grows.
    const int32_t limit = objectiveTextWidth();
    std::string out;
    const char* line = t;  // where the line being filled starts in `t`
    while (*line) {
        // The longest run of whole words that fits; else the first word, cut.
        size_t fits = 0;
        // n stops at word ends alone, and fits remembers the last one within the limit. In "take
        // the hill" the ends are 4, 8 and 13; if 13 is too wide, fits stays 8, the line is "take
        // the" and "hill" starts the next one.
        for (size_t n = 0;; ++n) {
            if (line[n] != ' ' && line[n] != '\0') continue;
            if (fontLib->textWidth(lineFont, line, n) > limit) break;
            fits = n;
            if (line[n] == '\0') break;
        }
        size_t next = fits;
        // Not even the first word fits, so it is taken character by character up to the limit.
        // next still moves past the whole word: its tail is dropped, and the loop gets on even
        // when no character fits.
        if (fits == 0) {
            while (fits < std::strlen(line) && fontLib->textWidth(lineFont, line, fits + 1) <= limit) ++fits;
            next = std::strcspn(line, " ");
        }
        // The break goes in front of each line after the first, so the text does not end with one.
        if (!out.empty()) out += char(kTextLineBreak);
        out.append(line, fits);
        line += next;
        while (*line == ' ') ++line;
    }
    std::memcpy(t, out.c_str(), out.size() + 1);
}

// --- nothing selected: the objectives -----------------------------------------------

namespace {

void refreshObjectives(cUnitPanel& p) {
    if (!players) return;
    const int32_t local = localPlayer();
    bool changed = false;
    const tPlayerState* state = players->state(local);
    const int32_t count = state ? state->objectiveCount : 0;
    // The count is compared separately because a drop need not alter a slot that is still compared
    // below; without this test an objective that went away could stay on the screen.
    if (count != p.objectiveCountSeen) {
        p.objectiveCountSeen = count;
        changed = true;
    }
    // j walks the objectives and slot the lines shown. Objectives with status 0 are passed over
    // without using a slot, so the list has no gaps: with 0 and 2 present, number 2 lands in slot
    // 1.
    int32_t slot = 0;
    for (int32_t j = 0; j < kPanelObjectives; ++j) {
        char buffer[kObjectiveTextSize];
        const uint8_t status = players->objective(buffer, j, local);
        if (status == 0) continue;
        // Same size as the stored text, and wrapped before the comparison, so both sides were cut
        // and broken alike. Comparing the raw text would report a change for each objective that
        // needed wrapping.
        char fitted[sizeof p.objectiveText[0]];
        copyField(fitted, buffer);
        p.fitTextToWidth(fitted);
        if (status != p.objectiveStatus[slot] || std::strcmp(fitted, p.objectiveText[slot]) != 0) {
            p.objectiveStatus[slot] = status;
            copyField(p.objectiveText[slot], fitted);
            changed = true;
        }
        ++slot;
    }
    // One changed entry repaints the whole panel, since a text with more or fewer line breaks can
    // move what stands below it.
    if (changed) markPanel();
}

}  // namespace

// --- one object -------------------------------------------------------------------------

namespace {

void refreshSingle(cUnitPanel& p, uint16_t id) {
    // An object that is no longer live leaves newLineCount at the 0 set by refresh, so its lines
    // are switched off at the end of the frame.
    const tObject* o = selectedObject(id);
    if (!o) return;
    p.refreshHealth(id);
    p.newLineCount = 0;
    const uint8_t kind = typeInfoOrEmpty(o->tipo).kind;
    if (kind == TYPEKIND_UNIT) {
        refreshStatus(p, *o, id);
        p.addUnitLines(id);
    } else if (kind == TYPEKIND_BUILDING) {
        refreshStatus(p, *o, id);
        // In the two construction states the building's usual lines are replaced by the short list
        // of addConstructionLines.
        if (o->state == kConstructionStateA || o->state == kConstructionStateB) addConstructionLines(p, id);
        else p.addBuildingLines(id);
    }
}

void addConstructionLines(cUnitPanel& p, uint16_t id) {
    const tObject& o = objectPool[id];
    // The percent line comes before the freeze line because lines take their slots in the order
    // they are added.
    if (o.tipo == 16 || o.tipo == 17 || o.tipo == 40 || o.tipo == 41) addSitePercentLine(p, id);
    addFreezeLine(p, id);
    // Repaints the whole panel once on entering a construction state and once more on a change
    // between the two; later frames find the state already recorded.
    if (p.watch.constructionState != o.state) {
        p.watch.constructionState = o.state;
        markPanel();
    }
}

void refreshStatus(cUnitPanel& p, const tObject& o, uint16_t id) {
    // The cases are tried in order: a unit, then construction, then frozen, then working. A
    // building that is both frozen and under construction therefore shows its construction
    // percent.
    int32_t label = kTextPower, value = p.statusPercent, width = PLW_POWER;
    const bool unit = typeInfoOrEmpty(o.tipo).kind == TYPEKIND_UNIT;
    if (unit) {
        label = kTextMaint, value = o.get<uint8_t>(OFS_MAINT), width = PLW_MAINT;
    } else if (o.state == kConstructionStateA || o.state == kConstructionStateB) {
        label = kTextConstruction, value = o.get<uint8_t>(OFS_PERCENT_SHOWN), width = PLW_CONSTRUCTION;
    } else if (o.freeze != 0) {
        // value keeps the percent already shown, so for a frozen building the label alone decides
        // whether the bar is redrawn.
        label = kTextFrozen, width = PLW_FROZEN;
    } else {
        // workingPercent sets label as well as the percent, so the width can be chosen only after
        // the call.
        value = workingPercent(o, id, label);
        width = label == kTextProduction ? PLW_PRODUCTION : PLW_POWER;
    }
    const char* l = text(label);
    if (value == p.statusPercent && std::strncmp(l, p.statusLabel, kPanelLabelSize - 1) == 0) return;
    copyField(p.statusLabel, l);
    p.statusPercent = value;
    // Taken from a table by label kind, so the width entry chosen above has to match the label
    // chosen with it.
    p.statusHalfWidth = p.labelHalfWidth[width];
    const int32_t at = constant32(kConstStatusRect);
    markRect(lowHalf(at), highHalf(at), constant32(kConstStatusWidth), p.lineHeight);
}

int32_t workingPercent(const tObject& o, uint16_t id, int32_t& label) {
    // Without a power grid these stay 0: type 20 then shows 0, and a building measured by power
    // starts from 25 before the damage limit.
    int32_t production = 0, demand = 0, received = 0;
    if (powerGrid) powerGrid->query(id, &production, &demand, &received);
    label = kTextPower;
    // Type 20 shows just on or off and returns before the damage limit further down.
    if (o.tipo == 20) return received > 0 ? 100 : 0;
    // Production types start from 100 and are limited by damage alone. Others show the share of
    // their demand that arrives: 30 received of 40 gives 75. With no demand the share cannot be
    // formed, so 100 stands for some power received and 25 for none. The product is formed in 64
    // bits so that it cannot overflow.
    int32_t percent = 100;
    if (o.tipo == 22 || o.tipo == 23 || o.tipo == 24 || o.tipo == 47 || o.tipo == 48) label = kTextProduction;
    else if (demand != 0) percent = int32_t(int64_t(received) * 100 / demand);
    else percent = received == 0 ? 25 : 100;
    clampPercentByDamage(id, percent);
    return percent;
}

}  // namespace

// --- several objects ----------------------------------------------------------------

namespace {

void refreshSameType(cUnitPanel& p) {
    const int32_t count = interf->selectionCount;
    // selectionCountSeen is shared with the mixed selection, so the number at the top is redrawn
    // just when it differs from the one last shown.
    if (count != p.selectionCountSeen) {
        p.selectionCountSeen = count;
        markCountRect(p.lineHeight);
    }
    const uint16_t first = interf->selectionIds[0];
    tPanelKindLine& line = p.kindLine[0];
    // The line remembers an object and not a type, so the two types are compared through the pool;
    // the id has to be checked before it is used as an index.
    const bool newKind = line.firstId == kNoPanelObject || !isObjectIdInRange(line.firstId) ||
                         objectPool[line.firstId].tipo != objectPool[first].tipo;
    if (newKind || line.countShown != count) {
        line.firstId = first;
        setHotspotText(kHotLineFirst, displayName(first));
        if (hotspotExists(kHotLineFirst)) hotspotLib->markDirty(kHotLineFirst);
        // Tested again inside because the block is also entered for a new type with an unchanged
        // count, where the number needs no redraw.
        if (line.countShown != count) {
            line.countShown = count;
            markLine(p, 0);
        }
    }
    // The kind line stands for real objects: drawn active, whatever the line
    // built last in this place was.
    p.lineActive[0] = 1;
    p.newLineCount = 1;
}

void refreshMixed(cUnitPanel& p) {
    // Scratch space filled anew on each call. Nothing in it lasts to the next frame, and
    // showKindLine gets its values as arguments.
    static uint16_t firsts[kMaxSelection];
    static int32_t counts[kMaxSelection];
    const int32_t kinds = collectKinds(firsts, counts);
    // The two arrays run in parallel, entry k of each describing the same kind, so they are handed
    // over together and have to stay in step.
    sortPanelKinds(counts, firsts, kinds);
    // When the kinds outnumber the lines, the first kPanelKindLinesShown keep their own line and
    // the slot after them stands for the rest.
    const bool others = kinds > kPanelLines;
    const int32_t shown = others ? kPanelKindLinesShown : kinds;
    int32_t rest = 0;
    // The last line counts objects, not kinds: two kinds left over with 4 and 1 objects give 5.
    for (int32_t k = shown; k < kinds; ++k) rest += counts[k];
    for (int32_t k = 0; k < shown; ++k) showKindLine(p, k, firsts[k], counts[k]);
    if (others) {
        // The slot stands for no single kind. selectFromLine recognises it by othersLineShown and
        // its hotspot before it looks at this id.
        p.kindLine[kPanelKindLinesShown].firstId = 0;
        setHotspotText(kHotOthersLine, text(kTextOthers));
        p.lineActive[kPanelKindLinesShown] = 1;
    }
    if (int32_t(others) != p.othersLineShown) {
        p.othersLineShown = others;
        if (hotspotExists(kHotOthersLine)) hotspotLib->markDirty(kHotOthersLine);
    }
    if (rest != p.othersCount) {
        p.othersCount = rest;
        markLine(p, kPanelKindLinesShown);
    }
    if (interf->selectionCount != p.selectionCountSeen) {
        p.selectionCountSeen = interf->selectionCount;
        markCountRect(p.lineHeight);
    }
    // Counts the lines that stand for a kind, without the others line. selectFromLine uses it to
    // refuse slots that still hold a kind from an earlier, longer list.
    p.kindsShown = shown;
    p.newLineCount = others ? kPanelLines : kinds;
}

void showKindLine(cUnitPanel& p, int32_t k, uint16_t first, int32_t count) {
    tPanelKindLine& line = p.kindLine[k];
    const int hotspot = kHotLineFirst + k;
    // The hero variant counts as well as the type, so a hero and an ordinary object of the same
    // type do not pass for the same line.
    const bool newKind = line.firstId == kNoPanelObject || !isObjectIdInRange(line.firstId) ||
                         objectPool[line.firstId].tipo != objectPool[first].tipo ||
                         objectPool[line.firstId].variant != objectPool[first].variant;
    if (newKind) {
        line.firstId = first;
        setHotspotText(hotspot, displayName(first));
        if (hotspotExists(hotspot)) hotspotLib->markDirty(hotspot);
        if (tooltipLib) tooltipLib->refresh();
    } else {
        // The same kind may now start at another object (the first one left).
        line.firstId = first;
    }
    if (line.countShown != count) {
        // The text is set again with the count because the line may now start at a different
        // object, whose name is the one to show.
        setHotspotText(hotspot, displayName(first));
        line.countShown = count;
        markLine(p, k);
    }
    p.lineActive[k] = 1;
}

}  // namespace

// --- lines ------------------------------------------------------------------------------

void cUnitPanel::addLine(int32_t icon, int32_t label, const char* value, int32_t research) {
    // The next free slot, so the order of the calls is the order on the screen. refresh sets the
    // count back to 0 before a new round.
    const int32_t n = newLineCount;
    if (n >= kPanelLines) return;  // the catalogue never asks for a seventh
    const int hotspot = kHotLineFirst + n;
    const bool available = research == kLineAvailable;
    const char* hover = text(label);
    // An unavailable line still takes its slot, but the caller's value gives way to a fixed text
    // and the hover text gets a second line saying so. hover then points at the member buffer,
    // which has to stay unchanged until the text is set below.
    if (!available) {
        std::snprintf(unavailableText, sizeof unavailableText, "%s%c%s", text(label), char(kTextLineBreak),
                      text(kTextUnavailable));
        hover = unavailableText;
        value = text(kTextNoValue);
    }
    if (!value) value = "";
    // Copied into a field so that both texts can be compared up to the same length. The copy also
    // outlives setHotspotText, which may replace the hotspot's text.
    copyField(hotspotTextCopy, hotspotText(hotspot));
    const bool valueChanged = std::strncmp(value, lineValue[n], kPanelValueSize - 1) != 0;
    const bool labelChanged = std::strncmp(hover, hotspotTextCopy, kPanelTextSize - 1) != 0;
    if (valueChanged || labelChanged) {
        copyField(lineValue[n], value);
        setHotspotText(hotspot, hover);
        lineIcon[n] = icon;
        // The slot is drawn with its control: the value's rectangle alone
        // lies beside the control and would leave the old value on the
        // screen until the pointer passed over the line.
        if (valueChanged) markLine(*this, n), markHotspot(hotspot);
        // A value can change often while the pointer rests on the line, so the tooltip is told
        // about a new label and not about a new value.
        if (labelChanged && tooltipLib) tooltipLib->update(0xFFFF);
    }
    // Set outside the test above, so it is right on each frame even when the texts are unchanged.
    // applyLineStates turns it into the hotspot's look.
    lineActive[n] = available ? 1 : 0;
    newLineCount = n + 1;
}

namespace {

void applyLineStates(cUnitPanel& p, int32_t count) {
    count = std::clamp(count, 0, int32_t(kPanelLines));
    // lineCount is still the number from the last frame. Going from 5 lines to 3 disables slots 3
    // and 4 and marks their places so the old text is cleared.
    for (int32_t n = count; n < p.lineCount; ++n) {
        disableHotspot(kHotLineFirst + n);
        markLine(p, n);
    }
    for (int32_t n = 0; n < count; ++n) {
        const int hotspot = kHotLineFirst + n;
        if (!hotspotExists(hotspot)) continue;
        // A slot that was not in use last frame is enabled before its look is set below; the other
        // way round, enableHotspot would wipe the look.
        if (n >= p.lineCount) {
            enableHotspot(hotspot);
            markLine(p, n);
        }
        const uint8_t state = p.lineActive[n] ? kStateNormal : kStateDisabledLook;
        tHotspot& h = hotspotLib->hotspot(hotspot);
        // Written on a difference only, which keeps a steady line from being marked on each frame.
        if (h.state != state) {
            h.state = state;
            hotspotLib->markDirty(hotspot);
        }
    }
    p.lineCount = count;
}

}  // namespace

// --- narrowing and centring -----------------------------------------------------------

void cUnitPanel::selectFromLine(int32_t hotspot) {
    // Lines of a single object or of one type narrow nothing, so other kinds of selection leave at
    // once.
    if (!interf || interf->selectionKind != SELKIND_MIXED) return;
    const int32_t line = hotspot - kHotLineFirst;
    if (line < 0 || line >= kPanelLines) return;
    const bool others = othersLineShown && hotspot == kHotOthersLine;
    const uint16_t kind = kindLine[line].firstId;
    // The others line has no kind of its own, so the checks on the id and on kindsShown apply to
    // the kind lines alone.
    if (!others && (kind == kNoPanelObject || line >= kindsShown)) return;
    const bool shift = mouseState.input.shift != 0;
    // Collected in a local array, because the selection being read here is cleared before the new
    // one is set.
    uint16_t kept[kMaxSelection];
    int32_t n = 0;
    const int32_t count = std::min(interf->selectionCount, kMaxSelection);
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t id = interf->selectionIds[i];
        bool match;
        if (others) {
            // An object belongs to the others line when none of the shown kind lines claims it,
            // hence the reversal after the loop.
            match = false;
            for (int32_t k = 0; k < kPanelKindLinesShown && !match; ++k) match = matchesKind(id, kindLine[k].firstId);
            match = !match;
        } else {
            match = matchesKind(id, kind);
        }
        // Without shift the matching objects stay; with shift they are the ones removed. For three
        // of type 5 and two of type 7, a click on the first line keeps three and a shift click
        // keeps two.
        if (match != shift) kept[n++] = id;
    }
    clearSelection();
    setSelection(kept, n, false);
    // Comes after setSelection, as does the side panel's choice below, because both concern the
    // new selection.
    tellPartnerOfSelection();
    interf->orderMode = 0xFFFF;
    interf->boxSelectEnabled = 1;
    if (sidePanel) sidePanel->chooseForSelection();
    markPanel();
}

// The result is passed back in on the next call, so repeated calls carry on from the object
// centred last. The leading :: picks the free function; without it the method's own name would
// hide it.
void cUnitPanel::centreOnNextSelected() { lastCentred = ::centreOnNextSelected(lastCentred); }

bool cUnitPanel::showsStatusBar(uint16_t object) const {
    const tObject* o = selectedObject(object);
    if (!o) return false;
    const int32_t t = o->tipo;
    // These types have no status bar in any state; the cases below depend on the state or on who
    // is looking.
    if (t == 11 || t == 49 || t == 50 || (t >= 54 && t <= 63) || (t >= 224 && t <= 383)) return false;
    // The types labelled with production in workingPercent show the bar just while they are under
    // construction.
    if (t == 22 || t == 23 || t == 24 || t == 47 || t == 48)
        return o->state == kConstructionStateA || o->state == kConstructionStateB;
    // Hidden from players who are not allies, which matches type 50 above; refreshHealth shows
    // type 50's hit points to the same players.
    if (t == 51) return allied(o->player);
    return true;
}

// --- list buttons ----------------------------------------------------------------------

namespace {

// Buttons beyond the new count are disabled, new ones enabled.
void syncButtons(int first, int32_t capacity, int32_t& shown, int32_t count) {
    // The count comes from the object's data, so it is held to the number of buttons before it
    // serves as an index.
    count = std::clamp(count, 0, capacity);
    // At most one of the two loops has work to do. Going from 4 buttons to 2 disables numbers 2
    // and 3; going back enables them again. shown refers to the caller's member, so it is up to
    // date on return.
    for (int32_t k = count; k < shown; ++k) disableHotspot(first + k);
    for (int32_t k = shown; k < count; ++k) enableHotspot(first + k);
    shown = count;
}

bool isFactory(int32_t t) { return t == 12 || t == 13 || t == 14 || t == 36 || t == 37 || t == 38; }

}  // namespace

void cUnitPanel::syncQueueButtons(uint16_t object) {
    const tObject* o = selectedObject(object);
    if (!o || !isFactory(o->tipo)) return;
    if (isLocalPlayer(o->player)) {
        // Updates queueButtons first, because refreshQueueTexts loops up to that number.
        syncButtons(kHotQueueFirst, kPanelLines, queueButtons, o->get<uint8_t>(OFS_PROD_COUNT));
        refreshQueueTexts(object);
    }
    // An ally's queue shows no buttons: its progress line reads the public
    // count directly.
}

// Runs on every frame of a selected factory: only a text that changed touches
// the tooltip, else the hover delay of every button would start over each
// frame and no hover text would ever show.
void cUnitPanel::refreshQueueTexts(uint16_t object) {
    const tObject& o = objectPool[object];
    for (int32_t k = 0; k < queueButtons; ++k) {
        // Queue entries are 16-bit type numbers stored one after the other, so entry 3 lies 6
        // bytes past the start.
        const uint16_t type = o.get<uint16_t>(uint16_t(OFS_PROD_QUEUE + 2 * k));
        std::snprintf(scratch, sizeof scratch, "%s %s", text(kTextQueued), typeInfoOrEmpty(type).name);
        if (std::strcmp(scratch, hotspotText(kHotQueueFirst + k)) == 0) continue;
        setHotspotText(kHotQueueFirst + k, scratch);
        if (tooltipLib) tooltipLib->refresh();
    }
}

void cUnitPanel::syncCargoButtons(uint16_t object) {
    const tObject* o = selectedObject(object);
    if (!o) return;
    if (o->tipo == 1 || o->tipo == 31) {
        // These two types carry one object at most, with 0 standing for none, and their button is
        // shown whoever owns them. The types in the next branch hold a list, whose buttons are for
        // the owner.
        syncButtons(kHotCargoFirst, 1, cargoButtons, o->get<uint16_t>(OFS_CARRIED_OBJECT) != 0 ? 1 : 0);
    } else if ((o->tipo == 8 || o->tipo == 32) && isLocalPlayer(o->player)) {
        syncButtons(kHotCargoFirst, kPanelLines, cargoButtons, o->get<uint8_t>(OFS_CARRIED_COUNT));
    } else {
        return;
    }
    refreshCargoTexts(object);
}

void cUnitPanel::refreshCargoTexts(uint16_t object) {
    const tObject& o = objectPool[object];
    for (int32_t k = 0; k < cargoButtons; ++k) {
        // The same split by type as in syncCargoButtons: one field, or entry k of a list of 16-bit
        // ids. The two have to agree, or the count would belong to the wrong field.
        const uint16_t carried = o.tipo == 1 || o.tipo == 31 ? o.get<uint16_t>(OFS_CARRIED_OBJECT)
                                                             : o.get<uint16_t>(uint16_t(OFS_UNIT_KIND + 2 * k));
        // An id out of range leaves just the leading word, with no name after it.
        std::snprintf(scratch, sizeof scratch, "%s %s", text(kTextCarried),
                      isObjectIdInRange(carried) ? displayName(carried) : "");
        setHotspotText(kHotCargoFirst + k, scratch);
    }
}

void cUnitPanel::syncRepairButtons(uint16_t object) {
    const tObject* o = selectedObject(object);
    if (!o || o->tipo != 45 || !isLocalPlayer(o->player)) return;
    // Uses the same count and queue fields as a factory, but here the entries are ids of objects
    // and not type numbers, as the texts below show.
    syncButtons(kHotRepairFirst, kPanelLines, repairButtons, o->get<uint8_t>(OFS_PROD_COUNT));
    refreshRepairTexts(object);
}

void cUnitPanel::refreshRepairTexts(uint16_t object) {
    const tObject& o = objectPool[object];
    for (int32_t k = 0; k < repairButtons; ++k) {
        const uint16_t unit = o.get<uint16_t>(uint16_t(OFS_PROD_QUEUE + 2 * k));
        // Such an entry keeps whatever text its button had; the check guards the pool accesses
        // that follow.
        if (!isObjectIdInRange(unit)) continue;
        const int32_t maxHp = maxHpOf(objectPool[unit]);
        // Rounded down: 150 of 400 gives 37. A maximum of 0 gives 0 instead of a division by zero.
        const int32_t percent = maxHp > 0 ? objectPool[unit].hp * 100 / maxHp : 0;
        std::snprintf(scratch, sizeof scratch, "%s %s (%d%%)", text(kTextQueued), displayName(unit), percent);
        if (std::strcmp(scratch, hotspotText(kHotRepairFirst + k)) == 0) continue;
        setHotspotText(kHotRepairFirst + k, scratch);
        if (hotspotExists(kHotRepairFirst + k)) hotspotLib->markDirty(kHotRepairFirst + k);
        if (tooltipLib) tooltipLib->refresh();
    }
}

void cUnitPanel::syncVirusButtons(uint16_t object) {
    const tObject* o = selectedObject(object);
    if (!o || (o->tipo != 21 && o->tipo != 46) || !isLocalPlayer(o->player)) return;
    syncButtons(kHotVirusFirst, kPanelLines, virusButtons, o->get<uint8_t>(OFS_VIRUS_QUEUED));
}

// --- the progress line ------------------------------------------------------------------

void cUnitPanel::showProgress(const char* name, int32_t percent) {
    // Tested first because enableHotspot also resets the look and marks the control, which would
    // otherwise happen on each frame.
    if (hotspotExists(kHotProgress) && hotspotLib->hotspot(kHotProgress).disabled) enableHotspot(kHotProgress);
    progressShown = 1;
    // Name and percent are compared separately since they have separate rectangles; a step in the
    // percent leaves the name undrawn.
    if (std::strncmp(name ? name : "", progressName, kPanelValueSize - 1) != 0) {
        copyField(progressName, name);
        const int32_t at = constant32(kConstProgressName);
        markRect(lowHalf(at), highHalf(at), constant32(kConstProgressNameWidth), lineHeight);
    }
    // hideProgress leaves 0 here, and the callers below pass at least 1. A line that comes back
    // therefore differs and gets its text rebuilt.
    if (percent == progressPercent) return;
    progressPercent = percent;
    rebuildProgressText(*this);
}

void cUnitPanel::hideProgress() {
    if (!progressShown) return;
    progressShown = 0;
    // Cleared before the rebuild, which prints this value, and so that the next showProgress sees
    // both name and percent as new.
    progressPercent = 0;
    progressName[0] = '\0';
    rebuildProgressText(*this);
    const int32_t at = constant32(kConstProgressName);
    markRect(lowHalf(at), highHalf(at), constant32(kConstProgressNameWidth), lineHeight);
    disableHotspot(kHotProgress);
}

namespace {

void rebuildProgressText(cUnitPanel& p) {
    std::snprintf(p.progressText, sizeof p.progressText, "%d%% %s", p.progressPercent, text(kTextProgress));
    if (hotspotExists(kHotProgress)) hotspotLib->markDirty(kHotProgress);
    const int32_t at = constant32(kConstProgressText), w = constant32(kConstProgressTextWidth);
    // x is the right edge here, so the rectangle runs to the left: x 300 with width 80 starts at
    // 220.
    markRect(lowHalf(at) - w, highHalf(at), w, p.lineHeight);
}

}  // namespace

void cUnitPanel::progressProduction(uint16_t object) {
    const tObject* o = selectedObject(object);
    if (!o) return;
    const bool own = isLocalPlayer(o->player);
    // The owner's panel reads the real queue; for others the count and type come from the fields
    // that hold what is shown publicly.
    const int32_t queued = own ? o->get<uint8_t>(OFS_PROD_COUNT) : o->get<uint8_t>(OFS_PROD_SHOWN_COUNT);
    if (queued == 0) return hideProgress();
    const uint16_t producing = o->get<uint16_t>(OFS_PROD_SHOWN);
    const uint16_t type = own ? o->get<uint16_t>(OFS_PROD_QUEUE) : producing;
    int32_t percent = 0;
    const int32_t maxHp = typeInfoOrEmpty(type).maxHp;
    // If the head of the own queue is not yet the type being produced, the progress belongs to
    // something else and counts as 0. Otherwise its low 8 bits are a fraction: 25600 is 100 hit
    // points, which for a type with 400 gives 25 percent.
    if (type == producing && maxHp > 0)
        percent = int32_t(int64_t(o->get<int32_t>(OFS_PROD_PROGRESS) >> 8) * 100 / maxHp);
    // At least 1, so that the first frame differs from the 0 left by hideProgress and the text is
    // built.
    showProgress(typeInfoOrEmpty(type).name, std::max(percent, 1));
}

void cUnitPanel::progressResearch(uint16_t object) {
    const tObject* o = selectedObject(object);
    // For a player who is not an ally the progress line is left as it is, neither shown nor
    // hidden.
    if (!o || !allied(o->player) || !researchTree) return;
    const int32_t r = isLocalPlayer(o->player) ? o->get<int32_t>(OFS_LAB_GOAL) : o->get<int32_t>(OFS_LAB_GOAL_SHOWN);
    // Goal 0 means no research, so the tree is asked for positive numbers only; no record hides
    // the line.
    const tResearchInfo* rec = r > 0 ? researchTree->record(r) : nullptr;
    if (!rec) return hideProgress();
    const char* name = researchTree->name(r);
    // Worked out before showProgress, which copies the new name into progressName and would make
    // the two equal.
    const bool renamed = std::strncmp(name, progressName, kPanelValueSize - 1) != 0;
    const int32_t percent = researchTree->progressPercent(r, o->player);
    showProgress(name, percent > 0 ? percent : 1);
    if (!renamed) return;
    // A research name also has an area of its own with two rows, the second a constant step below
    // the first. Both are marked when the name changes, so a shorter name leaves nothing of the
    // old one behind.
    const int32_t at = constant32(kConstResearchName), w = constant32(kConstProgressNameWidth);
    markRect(lowHalf(at), highHalf(at), w, lineHeight);
    markRect(lowHalf(at), highHalf(at) + constant32(kConstResearchNameStep), w, lineHeight);
}
