// The side panel's page and command list, and keeping the battle's command
// hotspots in step with it.
#include "battle/panels/side_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/hotspot_groups.h"
#include "battle/input/interface_modes.h"
#include "battle/input/selection.h"
#include "battle/commands/local_player.h"
#include "engine/hotspot_lib.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/works/market.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/player_table.h"

// Keeps the list of command ids for the current page and selection, and makes the battle's
// hotspots follow it. A new selection picks the page through chooseForSelection; each update then
// corrects that page, rebuilds the list, and compares it with the previous list to disable buttons
// that went, reset those that came and grey those that may not be used. The current list and page
// are saved as the previous ones at the very end, since every comparison depends on them. Page
// contents come from type data, fixed ids, the market, intelligence or the hooks in
// sidePanelHooks.
tSidePanelHooks sidePanelHooks;
cSidePanel* sidePanel = nullptr;

namespace {

constexpr int32_t kPanelNoOrderMode = 0xFFFF;
constexpr uint8_t kPanelGreyed = HOT_UNAVAILABLE;
constexpr int32_t kPanelPlayerSetSize = 9;  // players 0..7 and the neutral 8
constexpr uint32_t kPanelHologramFlag = 1u << 31;
// Commands greyed while the selection holds only gatherers and builders.
constexpr int32_t kPanelWorkerCommandFirst = 345, kPanelWorkerCommandLast = 347;
// Why those are greyed: builders and gatherers do not pursue.
constexpr int32_t kPanelWorkerCommandReason = 606;
constexpr char kPanelTextBreak = '\x02';  // a hover text's line break

// The selected objects in the selection's order.
int32_t panelSelectedIds(const uint16_t*& ids) {
    // On an empty selection ids is left untouched, so callers must go by the returned count.
    if (!interf || interf->selectionKind == SELKIND_NONE) return 0;
    if (interf->selectionKind == SELKIND_SINGLE) {
        // Lets a single selection be read as an array of one; the pointer leads into interf
        // itself.
        ids = &interf->selectionSingle;
        return 1;
    }
    ids = interf->selectionIds;
    return std::clamp(interf->selectionCount, 0, kMaxSelection);
}

const tObject* panelObjectAt(uint16_t id) { return isObjectIdInRange(id) ? &objectPool[id] : nullptr; }

const tObject* panelSingleSelected() {
    // Several selected objects give null as well, which keeps the lab, market and spy centre pages
    // to a selection of one.
    return interf && interf->selectionKind == SELKIND_SINGLE ? panelObjectAt(interf->selectionSingle) : nullptr;
}


bool panelIsLab(int32_t type) { return type == 19 || type == 44; }
bool panelIsSpyCentre(int32_t type) { return type == 21 || type == 46; }
constexpr int32_t kPanelMarketType = 20;

bool panelLabResearching(const tObject& lab) { return lab.get<int32_t>(OFS_LAB_GOAL_SHOWN) != 0; }
// Phase 0 leads to the default or targeting page, 1 and 2 to the busy page and 3 to the steal
// list.
uint8_t panelSpyPhase(const tObject& centre) { return centre.get<uint8_t>(OFS_SPY_SHOWN); }

bool panelAllHolograms() {
    const uint16_t* ids = nullptr;
    const int32_t n = panelSelectedIds(ids);
    for (int32_t i = 0; i < n; ++i) {
        const tObject* o = panelObjectAt(ids[i]);
        if (!o || !(o->flags & kPanelHologramFlag)) return false;
    }
    // An empty selection does not count as holograms.
    return n > 0;
}

void panelCancelWaitingOrder() {
    interf->orderMode = kPanelNoOrderMode;
    // clearPage runs on every update outside the unit panel, route mode included, so setting 1
    // here without the check would switch box selection back on while routes are edited.
    interf->boxSelectEnabled = interf->interfaceMode == IMODE_ROUTES ? 0 : 1;
}

// Two ids for one command of which the list shows one at a time; applyToggles picks which.
struct tPanelToggle {
    uint16_t off, on;
};
// Pairs that show `on` when most non-hologram objects have their first
// toggle byte set (98/108 reads the other way round).
constexpr tPanelToggle kPanelFirstByteToggles[] = {{50, 51}, {54, 138}, {56, 127}, {57, 58},
                                            {62, 63}, {91, 92},  {95, 97},  {108, 98}};
constexpr uint16_t kPanelHologramToAttack[] = {29, 47, 59, 77, 101, 103};
constexpr uint16_t kPanelHologramToMove[] = {30, 48, 60, 78, 102, 104};
constexpr uint16_t kPanelHologramRemoved[] = {31, 32, 33, 49, 50, 51, 52, 53, 54, 55, 56,  57,  58,  61, 62,
                                         63, 91, 92, 93, 94, 95, 97, 98, 99, 100, 105, 106, 107, 108, 127, 138, 156};
constexpr uint16_t kPanelHologramCommand = 26, kPanelHologramAttack = 24, kPanelHologramMove = 25;

}  // namespace

void cSidePanel::reset() {
    // Old ids may stay in the arrays, as shows and wasShown search only up to the counts. The next
    // sync disables nothing and takes every command for a new one.
    count_ = previousCount_ = 0;
    panel_ = previousPanel_ = 0;
}

bool cSidePanel::shows(uint16_t id) const { return std::find(commands_, commands_ + count_, id) != commands_ + count_; }

bool cSidePanel::wasShown(uint16_t id) const {
    return std::find(previousCommands_, previousCommands_ + previousCount_, id) != previousCommands_ + previousCount_;
}

void cSidePanel::chooseForSelection() {
    const tObject* o = panelSingleSelected();
    // Set first, so that no selection, several objects or a type without a page of its own end up
    // here.
    panel_ = SIDEPAGE_DEFAULT;
    if (!o) return;
    if (panelIsLab(o->tipo)) panel_ = panelLabResearching(*o) ? SIDEPAGE_LAB_BUSY : SIDEPAGE_LAB_FIRST;
    else if (o->tipo == kPanelMarketType) panel_ = SIDEPAGE_MARKET;
    else if (panelIsSpyCentre(o->tipo)) {
        const uint8_t phase = panelSpyPhase(*o);
        panel_ = phase == 1 || phase == 2 ? SIDEPAGE_SPY_BUSY : phase == 3 ? SIDEPAGE_SPY_STEAL : SIDEPAGE_DEFAULT;
    }
}

void cSidePanel::update() {
    buildCommandList();
    syncButtons();
    // The page's contents are refreshed when it opens, not on every update.
    if (interf && interf->interfaceMode == IMODE_UNIT_PANEL && panel_ != previousPanel_) {
        // Leaving the targeting page cancels the order that waited for a target.
        if (previousPanel_ == SIDEPAGE_TARGETING) interf->orderMode = kPanelNoOrderMode, interf->boxSelectEnabled = 1;
        openPage();
    }
    // Must come after syncButtons, which needs the old list to tell which buttons went and which
    // are new.
    previousCount_ = count_;
    std::copy(commands_, commands_ + kSidePanelCommands, previousCommands_);
    previousPanel_ = panel_;
}

void cSidePanel::openPage() {
    const tObject* o = panelSingleSelected();
    switch (panel_) {
    case SIDEPAGE_SETTINGS:
        if (sidePanelHooks.refreshSettingsPage) sidePanelHooks.refreshSettingsPage();
        break;
    case 13:
    case 14:
        if (o && sidePanelHooks.refreshLabRows) sidePanelHooks.refreshLabRows(typeInfoOrEmpty(o->tipo).side);
        break;
    case SIDEPAGE_MARKET:
        if (market) market->refreshOfferTexts();
        break;
    case SIDEPAGE_SPY_STEAL:
        if (o && intelligence) intelligence->refreshStealListRows(o->player, typeInfoOrEmpty(o->tipo).side);
        break;
    default: break;
    }
}

// --- the list ---------------------------------------------------------------------

void cSidePanel::clearPage() {
    // With the list empty, the following syncButtons disables every button shown until now.
    count_ = 0;
    panel_ = SIDEPAGE_DEFAULT;
    if (interf) panelCancelWaitingOrder();
}

bool cSidePanel::pageBlocked() const {
    // Returning true without interf lets the methods that build the list use it unchecked.
    if (!interf || interf->interfaceMode != IMODE_UNIT_PANEL) return true;
    const tPlayerState* local = players ? players->state(PLAYER_LOCAL) : nullptr;
    if (local && local->controlMode != 0) return true;
    // With nothing selected, the help keys page is the one page allowed.
    if (interf->selectionKind == SELKIND_NONE) return panel_ != SIDEPAGE_HELP_KEYS;
    const tObject* o = panelSingleSelected();
    // The checks below apply to a lone object; a group is not blocked by the state or owner of its
    // members.
    if (!o) return false;
    const tTypeInfo& t = typeInfoOrEmpty(o->tipo);
    const bool frozenBuilding = t.kind == TYPEKIND_BUILDING && o->freeze != 0;
    // Freezing blocks a building's page but not a unit's.
    return o->state == ST_INCOMPLETE || o->state == ST_DEMOLISHED || !isLocalPlayer(o->player) || frozenBuilding ||
           (o->tipo == kPanelMarketType && !cMarket::marketPowered(interf->selectionSingle));
}

void cSidePanel::correctSinglePage() {
    const tObject* o = panelSingleSelected();
    if (!o) return;
    if (o->tipo == kPanelMarketType) {
        // A waiting order or the settings page keeps the current page; otherwise the market
        // returns to its main one.
        if (interf->orderMode == kPanelNoOrderMode && panel_ != SIDEPAGE_SETTINGS) panel_ = SIDEPAGE_MARKET;
    } else if (panelIsLab(o->tipo)) {
        // Running research overrides the page. Without it, a page above SIDEPAGE_LAB_FIRST up to
        // SIDEPAGE_LAB_LAST stays as chosen, and everything else falls back to the first.
        if (panelLabResearching(*o)) panel_ = SIDEPAGE_LAB_BUSY;
        else if (panel_ <= SIDEPAGE_LAB_FIRST || panel_ > SIDEPAGE_LAB_LAST) panel_ = SIDEPAGE_LAB_FIRST;
    } else if (panelIsSpyCentre(o->tipo)) {
        const uint8_t phase = panelSpyPhase(*o);
        if (phase == 0) {
            // An idle centre shows the targeting page just as long as an order waits for its
            // target.
            panel_ = interf->orderMode != kPanelNoOrderMode ? SIDEPAGE_SPY_TARGET : SIDEPAGE_DEFAULT;
        } else if (phase <= 3) {
            // Once the centre is at work, an order still waiting for a target is dropped.
            panelCancelWaitingOrder();
            panel_ = phase == 3 ? SIDEPAGE_SPY_STEAL : SIDEPAGE_SPY_BUSY;
        }
    }
}

void cSidePanel::buildCommandList() {
    if (pageBlocked()) return clearPage();
    // Has to run before the page is tested below, since it may change panel_.
    correctSinglePage();
    if (panel_ >= SIDEPAGE_DEFAULT && panel_ <= 3) buildUnitPage();
    else buildOtherPage();
}

void cSidePanel::append(uint16_t id) {
    // A full list or an id already shown leaves the list as it was.
    if (count_ < kSidePanelCommands && !shows(id)) commands_[count_++] = id;
}

void cSidePanel::remove(uint16_t id) {
    uint16_t* end = std::remove(commands_, commands_ + count_, id);
    count_ = int32_t(end - commands_);
}

// A command that becomes one already shown goes instead of showing twice.
void cSidePanel::replace(uint16_t from, uint16_t to) {
    // With 21 becoming 22, {21, 5} turns into {22, 5}, but {21, 5, 22} into {5, 22}. After a
    // removal the index steps back, because the next command has moved into this slot.
    for (int32_t i = 0; i < count_; ++i) {
        if (commands_[i] != from) continue;
        if (shows(to)) {
            std::copy(commands_ + i + 1, commands_ + count_, commands_ + i);
            --count_;
            --i;
        } else {
            commands_[i] = to;
        }
    }
}

void cSidePanel::intersectWith(const uint16_t* page, int32_t n) {
    // Filters in place and keeps the order of the first list: {10, 11, 12} against {12, 10} leaves
    // {10, 12}.
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++i)
        if (std::find(page, page + n, commands_[i]) != page + n) commands_[kept++] = commands_[i];
    count_ = kept;
}

// The type's page as the type data gives it, at most a page's worth.
static int32_t panelTypePage(int32_t type, int32_t page, uint16_t (&out)[kSidePanelCommands]) {
    if (!sidePanelHooks.commandPage) return 0;
    return std::clamp(sidePanelHooks.commandPage(type, page, out), 0, kTypeCommandPageSize);
}

void cSidePanel::buildUnitPage() {
    const uint16_t* ids = nullptr;
    const int32_t n = panelSelectedIds(ids);
    count_ = 0;
    const tObject* first = n > 0 ? panelObjectAt(ids[0]) : nullptr;
    // The first object's page is the base of the list, so without that object the page stays
    // empty.
    if (!first) return;
    uint16_t page[kSidePanelCommands];
    const int32_t firstType = first->tipo;
    count_ = panelTypePage(firstType, panel_, page);
    std::copy(page, page + count_, commands_);
    if (interf->selectionKind == SELKIND_MIXED) {
        int32_t lastType = firstType;
        // A mixed group offers what all its types share. Types equal to the first or the previous
        // one are skipped, as cutting with the same page again changes nothing, and the loop ends
        // once nothing is left.
        for (int32_t i = 1; i < n && count_ > 0; ++i) {
            const tObject* o = panelObjectAt(ids[i]);
            if (!o || o->tipo == firstType || o->tipo == lastType) continue;
            lastType = o->tipo;
            // The page buffer is refilled before intersectWith reads it; the list so far lives in
            // commands_ and is not disturbed.
            intersectWith(page, panelTypePage(o->tipo, panel_, page));
        }
    }
    if (interf->selectionKind == SELKIND_SAME_TYPE || interf->selectionKind == SELKIND_MIXED) {
        // More than one object selected swaps 21 for 22 and drops three commands that are kept for
        // a single one.
        replace(21, 22);
        for (uint16_t c : {77, 78, 156}) remove(c);
    }
    if (researchTree)
        for (int32_t i = count_ - 1; i >= 0; --i)
            if (researchTree->buttonForbidden(commands_[i], localPlayerIndex())) remove(commands_[i]);
    // Holograms come before toggles: the removed ids include both halves of every toggle pair
    // except 109/110, so the toggles cannot bring those back.
    if (panelAllHolograms()) applyHolograms();
    applyToggles();
}

void cSidePanel::applyHolograms() {
    for (uint16_t c : kPanelHologramRemoved) remove(c);
    // The first of these ids in the list becomes the attack command, and replace drops the others,
    // so it shows once. The move ids work the same way.
    for (uint16_t c : kPanelHologramToAttack) replace(c, kPanelHologramAttack);
    for (uint16_t c : kPanelHologramToMove) replace(c, kPanelHologramMove);
    append(kPanelHologramCommand);
}

void cSidePanel::applyToggles() {
    const uint16_t* ids = nullptr;
    const int32_t n = panelSelectedIds(ids);
    // Holograms are left out of all three counts, so they cannot sway the majority.
    int32_t real = 0, first = 0, second = 0;
    for (int32_t i = 0; i < n; ++i) {
        const tObject* o = panelObjectAt(ids[i]);
        if (!o || (o->flags & kPanelHologramFlag)) continue;
        ++real;
        first += o->abilityBytes[1];
        second += o->abilityBytes[2];
    }
    // Swaps whichever half of the pair is listed for the right one; a pair that is not listed
    // stays absent.
    const auto show = [this](tPanelToggle p, bool on) { replace(on ? p.off : p.on, on ? p.on : p.off); };
    // More than half must have it set: with bytes of 0 or 1, 3 of 4 or 3 of 5, while 2 of 4 is not
    // enough. With no real objects, 0 > 0 shows the off half.
    for (tPanelToggle p : kPanelFirstByteToggles) show(p, first > real / 2);
    show({106, 107}, second > real / 2);
    const tObject* lead = n > 0 ? panelObjectAt(ids[0]) : nullptr;
    // This pair follows the first selected object alone, even if it is a hologram.
    show({109, 110}, lead && lead->abilityBytes[2] != 0);
}

void cSidePanel::buildOtherPage() {
    uint16_t list[kSidePanelCommands] = {};
    // A count of 0 empties the list, while -1 leaves it as it stands.
    int32_t n = -1;  // pages 5, 18, 19 and unknown ones keep the list
    const tObject* o = panelSingleSelected();
    const uint16_t single = interf->selectionSingle;
    switch (panel_) {
    case SIDEPAGE_HELP_KEYS: n = 0; for (uint16_t c : {408, 409, 410}) list[n++] = c; break;
    case SIDEPAGE_SETTINGS:
        n = 0;
        // Ten commands, or nine when the selection is all holograms and 348 is left out.
        for (uint16_t c = 342; c <= 351; ++c)
            if (c != 348 || !panelAllHolograms()) list[n++] = c;
        break;
    case SIDEPAGE_EXIT_POINT: n = 1, list[0] = 352; break;
    case SIDEPAGE_LAB_BUSY: n = o && sidePanelHooks.labFixedCommands ? sidePanelHooks.labFixedCommands(single, list) : 0; break;
    case SIDEPAGE_MARKET:
        n = 0;
        // Stops at the list's size, however many commands the market reports.
        if (market)
            for (int32_t i = 0; i < market->commandCount() && n < kSidePanelCommands; ++i) list[n++] = uint16_t(market->command(i));
        break;
    case SIDEPAGE_MARKET_SELL: n = 1, list[0] = MARKETCMD_SELL_MODE; break;
    case SIDEPAGE_SPY_TARGET: n = intelligence ? intelligence->getTargetingCommands(list) : 0; break;
    case SIDEPAGE_SPY_BUSY: n = o && intelligence ? intelligence->getCentreModeCommands(single, list) : 0; break;
    case SIDEPAGE_SPY_STEAL: n = o && intelligence ? intelligence->getStealListCommands(single, list) : 0; break;
    default:
        // Busy, market and other pages with a case above are already handled, so this takes the
        // remaining lab pages in the range.
        if (panel_ >= SIDEPAGE_LAB_FIRST && panel_ <= SIDEPAGE_LAB_LAST)
            n = o && sidePanelHooks.labCommands ? sidePanelHooks.labCommands(single, panel_, list) : 0;
        break;
    }
    if (n < 0) return;
    count_ = std::clamp(n, 0, kSidePanelCommands);
    std::copy(list, list + count_, commands_);
}

// --- the buttons ------------------------------------------------------------------

namespace {

// A pursuit button greyed for a selection of workers names why after its
// title, as a button waiting for research names what it waits for: the hover
// text, help mode and a click then say it.
void sayWhyWorkersGrey(cHotspotLib& lib, int32_t id, bool grey) {
    const char* text = lib.hotspot(id).text;
    std::string shown = text ? text : "";
    // Cuts off a reason added earlier, so that greying twice does not repeat it and ungreying
    // leaves the bare title. Without a break the whole text is kept.
    shown = shown.substr(0, shown.find(kPanelTextBreak));
    const char* reason = strings ? (*strings)[kPanelWorkerCommandReason] : nullptr;
    if (grey && reason && *reason) shown += kPanelTextBreak + std::string(reason);
    lib.setText(id, shown.c_str());
}

}  // namespace

void cSidePanel::syncButtons() {
    cHotspotLib* lib = hotspotLib;
    // Ids come from type data and hooks, so each is checked against the hotspot count before it is
    // used as an index.
    const auto usable = [lib](uint16_t id) { return lib && id < lib->count(); };
    bool changed = false;
    // Buttons that left the list go first; those still shown keep their state.
    for (int32_t i = 0; i < previousCount_; ++i) {
        const uint16_t id = previousCommands_[i];
        if (shows(id) || !usable(id)) continue;
        disableHotspot(*lib, id);
        changed = true;
    }
    uint8_t set[kPanelPlayerSetSize] = {};
    bool onlyWorkers = true;
    const uint16_t* ids = nullptr;
    const int32_t n = panelSelectedIds(ids);
    // With nothing selected, requirements are judged for the local player.
    if (n == 0) set[std::clamp(localPlayerIndex(), 0, kPanelPlayerSetSize - 1)] = 1;
    for (int32_t i = 0; i < n; ++i) {
        const tObject* o = panelObjectAt(ids[i]);
        if (!o) continue;
        // Owners are collected by techOwner, not by player; values of 8 and above share the last
        // slot.
        set[std::min<int32_t>(o->techOwner, kPanelPlayerSetSize - 1)] = 1;
        const int32_t t = o->tipo;
        // One object of any other type is enough to make the pursuit commands usable.
        if (t != 0 && t != 1 && t != 25 && t != 31) onlyWorkers = false;
    }
    const auto met = [&set](uint16_t id) {
        // An object in the last slot lifts the research requirement for the whole selection.
        // Otherwise one owner who meets it is enough: with owners 2 and 5 selected, either will
        // do.
        if (set[kPanelPlayerSetSize - 1] || !researchTree) return true;
        for (int32_t p = 0; p < kPanelPlayerSetSize - 1; ++p)
            if (set[p] && researchTree->buttonRequirementsMet(id, p)) return true;
        return false;
    };
    for (int32_t i = 0; i < count_; ++i) {
        const uint16_t id = commands_[i];
        if (!usable(id)) continue;
        // The reset has to come before the grey test, which compares against the state the button
        // has now.
        if (!wasShown(id)) {
            resetHotspot(*lib, id);
            changed = true;
        }
        // The pursuit commands depend on the selected types alone and the others on research
        // alone.
        const bool grey = id >= kPanelWorkerCommandFirst && id <= kPanelWorkerCommandLast ? onlyWorkers : !met(id);
        tHotspot& h = lib->hotspot(id);
        // Returning early when the greying already fits leaves other states, and the button's
        // picture, undisturbed.
        if ((h.state == kPanelGreyed) == grey) continue;
        h.state = grey ? kPanelGreyed : uint8_t(HOT_NORMAL);
        if (id >= kPanelWorkerCommandFirst && id <= kPanelWorkerCommandLast) sayWhyWorkersGrey(*lib, id, grey);
        lib->markDirty(id);
        changed = true;
    }
    // Runs once after all changes and gets the owner set, not once for every button.
    if (changed && sidePanelHooks.refreshButtonTexts) sidePanelHooks.refreshButtonTexts(set);
}

const char* greyedCommandReason(int32_t hotspot) {
    if (!sidePanel || !hotspotLib || hotspot < 0 || hotspot >= hotspotLib->count()) return nullptr;
    const tHotspot& h = hotspotLib->hotspot(hotspot);
    // A reason is given just for a visible, greyed button that is on the current list.
    if (h.disabled || h.hidden || h.state != kPanelGreyed || !h.text || !sidePanel->shows(uint16_t(hotspot))) return nullptr;
    const char* value = std::strchr(h.text, kPanelTextBreak);
    // "Title\x02Reason" gives "Reason"; no break, or nothing after it, gives null. The result
    // points into the hotspot's own text, so it should not be kept beyond a change of that text.
    return value && value[1] ? value + 1 : nullptr;
}

void chooseSidePanelForSelection() {
    if (sidePanel) sidePanel->chooseForSelection();
}
