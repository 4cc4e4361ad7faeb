// The laboratory's research lists, their times and credits, the command lists
// of its pages and the command buttons' help texts.
#include "battle/panels/lab_panel.h"
#include "battle/commands/local_player.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/const_table.h"
#include "base/saturate.h"
#include "base/string_table.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/tooltip_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

// Keeps one research list per laboratory kind, shows a window of kLabRows rows of it through the
// hotspots, and works out the times, credits and command ids that go with it. buildResearchList
// fills entries_ and count_; the rows, the thumb, the times and the list page of getLabCommands
// all read them, so it has to run before they show anything. Scrolling changes scroll_ and then
// refreshes the rows and the thumb. The research tree is only read here; the changes go to the
// panel's own state and the hotspots.
cLabPanel* labPanel = nullptr;

namespace {

constexpr int32_t kHumanLab = 19, kRobotLab = 44;
// An index into the constant table, not a height in pixels.
constexpr int32_t kThumbHeightConstant = 315;
constexpr int32_t kNoTimeText = 218;
// Five turns make a second, so 300 make a minute and 18000 an hour.
constexpr int32_t kTurnsPerHour = 18000, kTurnsPerMinute = 300, kLabTurnsPerSecond = 5;

// The upgrade pages' commands (modes 9..12) per side, in the order shown.
const std::vector<uint16_t> kUpgradePages[4][2] = {
    {{441, 445, 446, 447, 448, 449, 450}, {467, 471, 472, 473, 474, 475, 476, 479}},
    {{442, 443, 444, 451, 452, 453}, {468, 469, 470, 477, 478}},
    {{454, 455, 456, 457, 459, 458, 460, 461, 462}, {480, 486, 481, 487, 482, 483, 488}},
    {{463, 464, 465, 466}, {484, 489, 485, 490}},
};

// Commands 441..490 cover one unit type each, in this order.
constexpr int32_t kSingleUpgradeTypes[50] = {
    12, 15, 16, 17, 13, 14, 18, 20, 19, 21, 22, 23, 24,  // 441..453
    0,  1,  2,  3,  4,  5,  6,  7,  50, 8,  9,  10, 11,  // 454..466
    36, 39, 40, 41, 37, 38, 42, 45, 44, 46, 47, 48, 43,  // 467..479
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};         // 480..490


const char* text(int32_t index) {
    // Callers can use the result as a string without a check: a missing table or entry gives "".
    const char* t = strings ? (*strings)[index] : nullptr;
    return t ? t : "";
}

bool hotspotExists(int n) { return hotspotLib && n >= 0 && n < hotspotLib->count(); }

void markHotspot(int n) {
    if (hotspotExists(n)) hotspotLib->markDirty(n);
}

void setHotspotText(int n, const char* t) {
    if (hotspotExists(n)) hotspotLib->setText(n, t);
}

// The scroll bar's length (hotspot 326's height) less the thumb's height.
int32_t thumbRange() {
    const int32_t bar = hotspotExists(kLabScrollBar) ? hotspotLib->hotspot(kLabScrollBar).h : 0;
    const int32_t thumb = constant16(kThumbHeightConstant);
    // Without the hotspot, or with a bar shorter than the thumb, the range is 0 and the thumb
    // stays at the top.
    return std::max(0, bar - thumb);
}

// The research and its allowed prerequisites the local player has not
// completed, each once.
std::vector<int32_t> openChain(int32_t research) {
    std::vector<int32_t> chain;
    const int32_t local = localPlayer();
    const tResearchInfo* rec = researchTree ? researchTree->record(research) : nullptr;
    // An unknown research, or no tree at all, gives an empty chain, so callers that loop over it
    // need no check of their own.
    if (!rec) return chain;
    auto addUnique = [&](int32_t r) {
        if (std::find(chain.begin(), chain.end(), r) == chain.end()) chain.push_back(r);
    };
    if (!researchTree->isCompleted(research, local)) addUnique(research);
    // Reads the record's own list and does not descend into the prerequisites of prerequisites.
    for (int32_t i = 0; i < rec->prereqCount; ++i) {
        const int32_t q = rec->prereqs[i];
        if (researchTree->isAllowed(q, local) && !researchTree->isCompleted(q, local)) addUnique(q);
    }
    return chain;
}

// The local player's research level is 0: nothing progresses.
bool researchStopped() {
    const tPlayerState* st = players ? players->state(localPlayer()) : nullptr;
    // A player without a state counts as stopped, so the rows show no time rather than a wrong
    // one.
    return !st || st->res == 0;
}

uint16_t autoCommand(int32_t side, const tObject& lab) {
    const bool on = lab.abilityBytes[1] != 0;  // the shown automatic-research flag
    // The higher id of each pair is used while automatic research is on.
    return uint16_t(side == 0 ? (on ? 492 : 491) : (on ? 494 : 493));
}

uint16_t repairCommand(const tObject& lab) { return lab.abilityBytes[2] != 0 ? 110 : 109; }

}  // namespace

int32_t labKindOf(uint16_t lab) {
    // The range is checked first because the id then indexes the pool. Without object lists the
    // check for a live object is skipped.
    if (!isObjectIdInRange(lab) || (objectLists && !objectLists->isLive(lab))) return -1;
    const int32_t type = objectPool[lab].tipo;
    return type == kHumanLab ? 0 : type == kRobotLab ? 1 : -1;
}

std::string formatResearchTime(int32_t t) {
    char buf[32];
    // 19505 turns give "1:05:01": one hour, 1505 turns left for five minutes, and 5 turns for one
    // second. 1505 turns alone give "05:01". Turns short of a full second are dropped.
    if (t >= kTurnsPerHour)
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", t / kTurnsPerHour, t % kTurnsPerHour / kTurnsPerMinute,
                      t % kTurnsPerMinute / kLabTurnsPerSecond);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d", t / kTurnsPerMinute, t % kTurnsPerMinute / kLabTurnsPerSecond);
    return buf;
}

std::string formatResearchCredits(int32_t credits) {
    char buf[32];
    // 12045 becomes "12 045"; the zero padding keeps it from reading "12 45". There is a single
    // gap, so 1234567 becomes "1234 567".
    if (credits >= 1000) std::snprintf(buf, sizeof buf, "%d %03d", credits / 1000, credits % 1000);
    else std::snprintf(buf, sizeof buf, "%d", credits);
    return buf;
}

void cLabPanel::reset() {
    // The entries themselves stay, but with a count of 0 entry answers -1 for every index.
    for (int32_t k = 0; k < kLabKinds; ++k) count_[k] = scroll_[k] = thumb_[k] = 0;
    for (std::string& t : rowTimes_) t.clear();
    unitType_ = kEveryUnitType;
    upgradePage_ = 8;
}

int32_t cLabPanel::entry(int32_t kind, int32_t i) const {
    // -1 covers a bad kind and an index outside the list alike, so callers may ask for rows past
    // the end.
    return validKind(kind) && i >= 0 && i < count_[kind] ? entries_[kind][i] : -1;
}

// --- the list ----------------------------------------------------------------

void cLabPanel::buildResearchList(int32_t unitType, int32_t kind) {
    if (!validKind(kind)) return;
    count_[kind] = scroll_[kind] = thumb_[kind] = 0;
    const int32_t local = localPlayer();
    // The cap is on the ids examined, which also keeps count_ within the capacity; a research with
    // a higher id is not listed.
    const int32_t n = researchTree ? std::min(researchTree->researchCount(), kLabListCapacity) : 0;
    for (int32_t r = 0; r < n; ++r) {
        const tResearchInfo* rec = researchTree->record(r);
        if (rec->labKind != kind || !researchTree->isAllowed(r, local)) continue;
        bool listed = false;
        // For kEveryUnitType the open researches are listed. For a particular type the loop below
        // lists those that name it, completed ones too.
        if (unitType == kEveryUnitType) listed = !researchTree->isCompleted(r, local);
        for (int32_t i = 0; i < rec->unitTypeCount && !listed; ++i) listed = rec->unitTypes[i] == unitType;
        if (listed) entries_[kind][count_[kind]++] = r;
    }
    refreshListRows(kind);
}

void cLabPanel::refreshListRows(int32_t kind) {
    if (!validKind(kind) || !researchTree) return;
    for (int32_t k = 0; k < kLabRows; ++k) {
        const int32_t research = entry(kind, scroll_[kind] + k);
        // Rows past the end of a short list are left as they are, with their former text.
        if (research < 0) continue;
        setHotspotText(kLabFirstRow + k, researchTree->listText(research));
        markHotspot(kLabFirstRow + k);
    }
}

int32_t cLabPanel::thumbFor(int32_t kind) const {
    const int32_t count = count_[kind], scroll = scroll_[kind];
    if (count <= kLabRows || scroll == 0) return 0;
    const int32_t range = thumbRange();
    // The end is answered directly, because the rounding below could leave the thumb short of the
    // bar's bottom.
    if (scroll + kLabRows >= count) return range;
    // With 7 hidden rows, scroll 3 and range 90: 300 / 7 = 42 percent, and 42 * 90 / 100 = 37
    // pixels.
    return scroll * 100 / (count - kLabRows) * range / 100;
}

void cLabPanel::scrolled(int32_t kind) {
    refreshListRows(kind);
    if (researchTreeHooks.markLabPanelDirty) researchTreeHooks.markLabPanelDirty();
    thumb_[kind] = thumbFor(kind);
}

void cLabPanel::scrollListDown(int32_t kind) {
    if (!validKind(kind) || count_[kind] <= kLabRows) return;
    // At the end of the list the position stays, but the rows and the thumb are still refreshed.
    if (scroll_[kind] + kLabRows < count_[kind]) ++scroll_[kind];
    scrolled(kind);
}

void cLabPanel::scrollListUp(int32_t kind) {
    if (!validKind(kind) || count_[kind] <= kLabRows) return;
    if (scroll_[kind] > 0) --scroll_[kind];
    scrolled(kind);
}

void cLabPanel::dragListThumb(int32_t kind, int percent, int cursorOffset) {
    if (!validKind(kind) || count_[kind] <= kLabRows) return;
    markHotspot(kLabScrollBar);
    const int32_t last = count_[kind] - kLabRows;
    // With 7 hidden rows, 50 percent asks for 350 / 100 = row 3. The loops below then step there
    // one row at a time, refreshing at each step.
    const int32_t wanted = std::clamp(last * std::clamp(percent, 0, 100) / 100, 0, last);
    while (scroll_[kind] < wanted) scrollListDown(kind);
    while (scroll_[kind] > wanted) scrollListUp(kind);
    const int32_t thumb = constant16(kThumbHeightConstant);
    // Set after the loops, since each step there places the thumb by row. During a drag it is
    // centred on the cursor instead: a thumb of 20 at offset 50 starts at 40.
    thumb_[kind] = std::clamp(cursorOffset - thumb / 2, 0, thumbRange());
}

void cLabPanel::updateScrollThumbs() {
    // Places both thumbs by their scroll positions again, replacing a position left by a drag.
    for (int32_t k = 0; k < kLabKinds; ++k) thumb_[k] = thumbFor(k);
}

// --- times and credits -------------------------------------------------------

int32_t cLabPanel::remainingCreditsWithPrerequisites(int32_t research, uint16_t lab, int32_t* count) const {
    const std::vector<int32_t> chain = openChain(research);
    // Written even when nothing is open, as 0.
    if (count) *count = int32_t(chain.size());
    // Summed in 64 bits and limited once at the end, so a long chain cannot overflow.
    int64_t sum = 0;
    for (int32_t r : chain) sum += researchTree->remainingCreditsForObject(r, lab);
    return saturateToInt32(sum);
}

void cLabPanel::refreshRemainingTimes(uint16_t lab) {
    const int32_t kind = labKindOf(lab);
    if (kind < 0 || !researchTree) return;
    const int32_t owner = objectPool[lab].player;
    for (int32_t i = 0; i < kLabRows; ++i) {
        const int32_t research = entry(kind, scroll_[kind] + i);
        // An empty row or a completed research keeps its last time text.
        if (research < 0 || researchTree->isCompleted(research, owner)) continue;
        bool stuck = researchStopped();
        int64_t turns = 0;
        for (int32_t r : openChain(research)) {
            const int32_t t = researchTree->remainingTicks(r, lab);
            // A negative answer means no time can be given; one such step makes the whole row show
            // the no-time text, whatever the others add.
            stuck = stuck || t < 0;
            turns += t;
        }
        const std::string shown = stuck ? text(kNoTimeText) : formatResearchTime(saturateToInt32(turns));
        // The row is marked for drawing only when its text differs, since most refreshes fall
        // within the same second.
        if (shown == rowTimes_[i]) continue;
        rowTimes_[i] = shown;
        markHotspot(kLabFirstRow + i);
    }
}

// --- command lists -----------------------------------------------------------

int cLabPanel::getLabCommands(uint16_t lab, int32_t mode, uint16_t* out) const {
    const int32_t side = labKindOf(lab);
    if (side < 0 || !researchTree) return 0;
    const tObject& o = objectPool[lab];
    int n = 0;
    // There is no bound here: out must hold the longest page, which is 11 ids on mode 9 for side
    // 1, or kLabRows + 3 on a list page.
    auto add = [&](int c) { out[n++] = uint16_t(c); };
    // With nothing left to research the mode no longer matters: side 1 keeps its two building
    // commands and side 0 gets an empty list.
    if (!researchTree->hasOpenResearch(localPlayer(), side)) {
        if (side == 1) add(repairCommand(o)), add(111);
        return n;
    }
    if (mode == 8) {
        // Side 0 gets 432..435 and side 1 gets 436..439.
        for (int c = 0; c < 4; ++c) add((side == 0 ? 432 : 436) + c);
        add(440);
        add(autoCommand(side, o));
        if (side == 1) add(repairCommand(o)), add(111);
    } else if (mode >= 9 && mode <= 12) {
        // Mode 9 reads the first page. A command appears when the research tied to its unit type
        // is allowed to the local player.
        for (uint16_t c : kUpgradePages[mode - 9][side])
            if (researchTree->isAllowed(researchTiedToUnitType(commandUnitKind(c)), localPlayer())) add(c);
        if (side == 1) add(repairCommand(o)), add(111);
        add(495);
    } else if (mode == 13 || mode == 14) {
        const int32_t count = count_[side];
        for (int32_t k = 0; k < std::min(count, kLabRows); ++k) add(kLabFirstRow + k);
        // The scroll controls appear only for a list longer than its rows, the same limit at which
        // the scroll methods start to act.
        if (count > kLabRows) add(kLabScrollUp), add(kLabScrollDown), add(kLabScrollBar);
    }
    return n;
}

int cLabPanel::getLabFixedCommands(uint16_t lab, uint16_t* out) const {
    const int32_t side = labKindOf(lab);
    if (side < 0) return 0;
    const tObject& o = objectPool[lab];
    if (side == 0) {
        out[0] = 327, out[1] = autoCommand(0, o);
        return 2;
    }
    // out needs room for four ids, although side 0 fills two.
    out[0] = repairCommand(o), out[1] = 111, out[2] = 327, out[3] = autoCommand(1, o);
    return 4;
}

int32_t cLabPanel::commandUnitKind(int32_t command) {
    if (command == 440) return kEveryUnitType;
    // Command 443 gives index 2 and so type 16.
    if (command >= 441 && command <= 490) return kSingleUpgradeTypes[command - 441];
    // 0 is also the type of command 454, so the result alone does not tell an unknown command from
    // that one.
    return 0;
}
