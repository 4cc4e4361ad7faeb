// The local player's side of espionage: the centre's command lists, the checks
// a spy command makes before it becomes an order, the targeting tooltip, the
// ICBM button, the LOCK preview, the steal list and the victim's reports.
// Nothing here changes synchronised state; accepted commands leave as orders.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/empty_hook.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/intel/intelligence.h"
#include "world/intel/intelligence_internal.h"
#include "world/map/cell_grid.h"
#include "world/player_table.h"
#include "world/sight/lista.h"

namespace {

// Turns a spy command into an order, or into a refusal text, and feeds the panel views around it.
// issueSpyCommand and tooltipLines both ask refusalOf, which takes 140 off the command to get the
// operation, then checks the target, the operation's own rule and last the price. Operations 0 to
// 5 and 6 to 11 are the same six kinds, so op % 6 gives the kind, and the upper six are paid from
// the centre's virus instead of credits. The LOCK check and its preview judge cells only by what
// the player may know. The preview, the scroll positions and the ICBM text live on between calls,
// and initPanel resets them.
constexpr int kFirstSpyCommand = 140;
constexpr int kStealRows = 5;
constexpr int kPreviewMax = 32;

// Without a hook, or when the hook has no such text, the index itself is shown: 531 gives "#531".
std::string textOf(int32_t index) {
    if (intelligenceHooks.text)
        if (const char* t = intelligenceHooks.text(index)) return t;
    return "#" + std::to_string(index);
}

bool needsTargetObject(int op) {
    const int kind = op % 6;
    return kind == SPYOP_INFO || kind == SPYOP_RESEARCH || kind == SPYOP_SIGHT;
}

int32_t clampPercent(int32_t v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

// The spy's name as the victim sees it: both names when two humans share him.
std::string spyName(int32_t spy) {
    const tPlayerInfo* info = players ? players->info(spy) : nullptr;
    if (!info) return "";
    // Each buffer has one byte more than is copied, so a name that fills all 32 bytes still ends
    // in a zero.
    char name[33] = {}, second[33] = {};
    std::memcpy(name, info->name, 32);
    std::memcpy(second, info->secondName, 32);
    if (info->shared && second[0]) return std::string(name) + " & " + second;
    return name;
}

// The target-object refusals shared by the checks and the tooltip.
int32_t targetRefusal(int32_t spy, uint16_t target) {
    // This test comes before the pool is read, so each later line may index it with the target.
    // Callers rely on it too: once 0 is returned, the target is a unit on the list with an owner
    // among the spy players.
    if (target == 0 || !objectLists || !objectLists->isUnit(target)) return 230;
    const int32_t owner = objectPool[target].player;
    if (owner == kNeutralPlayer || owner >= kSpyPlayers) return 230;
    if (owner == spy) return 229;
    // Without a player table this test and the hidden one below are passed over, not refused.
    if (players && players->battleStatus(owner) != PLSTATUS_PLAYING) return 235;
    const tPlayerInfo* info = players ? players->info(owner) : nullptr;
    if (info && info->hidden) return 236;
    return 0;
}

}  // namespace

void cIntelligence::initPanel() {
    // The shown odds run from -1 (no missile) to 100, so -2 matches none of them and the first
    // refreshIcbmButton must rebuild the text.
    icbmShownOdds_ = -2;
    icbmText_ = textOf(531) + '\x02' + "$" + std::to_string(tuning_.opCost[SPYOP_ICBM]);
    preview_.clear();
    stealScroll_ = {};
}

int cIntelligence::getTargetingCommands(uint16_t* out) const {
    out[0] = 155;
    return 1;
}

int cIntelligence::getCentreModeCommands(uint16_t centre, uint16_t* out) const {
    if (!spy::liveCentre(centre)) return 0;
    const tObject& c = objectPool[centre];
    if (c.get<uint8_t>(OFS_SPY_SHOWN) == SPYPHASE_FOLLOW_UP || spy::sideOf(centre) == 1) return 0;
    out[0] = 154;
    return 1;
}

// The scroll commands 372 to 374 come first, and only when the rows do not all fit. With 7 entries
// out gets 372, 373, 374 and then 367 to 371, with 3 entries just 367 to 369. So out needs room
// for eight.
int cIntelligence::getStealListCommands(uint16_t centre, uint16_t* out) const {
    if (!spy::liveCentre(centre)) return 0;
    const int32_t n = stealCount(spy::ownerOf(centre), spy::sideOf(centre));
    int count = 0;
    if (n > kStealRows)
        for (uint16_t h = 372; h <= 374; ++h) out[count++] = h;
    for (int i = 0; i < std::min(n, kStealRows); ++i) out[count++] = uint16_t(367 + i);
    return count;
}

// The refusal text of a command (140..151) from the centre against the target
// object or cell; 0 when it may become an order. `mask` gets the LOCK's players.
int32_t cIntelligence::refusalOf(int command, uint16_t centre, uint16_t target, int x, int y, uint32_t* mask) const {
    const int op = command - kFirstSpyCommand;
    if (op < 0 || op >= kSpyOps || !spy::liveCentre(centre)) return 230;
    const int32_t s = spy::ownerOf(centre);
    // The kinds that need an object are settled here, so the cases below can read
    // objectPool[target] without testing it again.
    if (needsTargetObject(op))
        if (const int32_t r = targetRefusal(s, target)) return r;
    switch (op % 6) {
    case SPYOP_RESEARCH: {
        const tTypeInfo* t = objectPool[target].info();
        if (!t || t->side != spy::sideOf(centre)) return 233;
        break;
    }
    case SPYOP_SIGHT:
        if (players && players->relation(players->localPlayer(), objectPool[target].player) == STATUS_ALLY) return 231;
        break;
    case SPYOP_LOCK: {
        uint32_t m = 0;
        const int area = checkTargetArea(s, x, y, m);
        // The players are handed over before the area result is judged, so the caller's mask is
        // filled on a refusal as well.
        if (mask) *mask = m;
        if (area == 0) return 232;
        if (area == 2) return 236;
        break;
    }
    case SPYOP_ICBM:
        if (hostileMissile(s) < 0) return 234;
        break;
    default: break;
    }
    // The price comes last on purpose: 239 or 361 tells the caller that everything else was in
    // order, and tooltipLines depends on that. The upper six operations compare the centre's virus
    // byte with the cost, so at a cost of 20 a byte of 19 is refused and 20 passes. The others
    // need the credits, and a missing economy counts as too few.
    if (op >= 6) return objectPool[centre].get<uint8_t>(OFS_VIRUS_READY) < tuning_.opCost[op] ? 239 : 0;
    return (!economy || economy->available(s) < tuning_.opCost[op]) ? 361 : 0;
}

// The result tells whether the command was dealt with, not whether an order left: a refused
// command shows its message and still returns 1. Only a number outside the spy commands or a
// centre that is not live gives 0.
int cIntelligence::issueSpyCommand(int command, uint16_t centre, uint16_t target, int x, int y) {
    const int op = command - kFirstSpyCommand;
    if (op < 0 || op >= kSpyOps || !spy::liveCentre(centre)) return 0;
    uint32_t mask = 0;
    const int32_t refusal = refusalOf(command, centre, target, x, y, &mask);
    if (refusal) {
        if (intelligenceHooks.showMessage) intelligenceHooks.showMessage(refusal, 232);
        return 1;
    }
    const int kind = op % 6;
    const bool carriesCell = kind == SPYOP_FOG || kind == SPYOP_LOCK || kind == SPYOP_ICBM;
    uint16_t obj = 0;
    // The order's object field carries a player here, the owner of the target, and for a LOCK the
    // mask of players. The id of the target object is not sent.
    if (needsTargetObject(op)) obj = objectPool[target].player;
    if (kind == SPYOP_LOCK) obj = uint16_t(mask);
    if (hookInstalled(intelligenceHooks.sendOrder, "intelligence.sendOrder"))
        intelligenceHooks.sendOrder(centre, 42 + op, carriesCell ? x : 0, carriesCell ? y : 0, obj);
    if (kind == SPYOP_LOCK) updateAreaPreview(command, spy::ownerOf(centre), x, y);
    return 1;
}

int cIntelligence::issueSpyCommandAtCursor(int command, uint16_t centre, uint16_t hovered, int x, int y) {
    return issueSpyCommand(command, centre, hovered, x, y);
}

// Like findAreaBuilding, but with what the local player knows: cells in sight
// use the real ground object, explored cells the remembered building there,
// and cells never seen count for nothing.
int cIntelligence::checkTargetArea(int32_t spyPlayer, int x, int y, uint32_t& mask) const {
    // Cleared before the early return, so the caller never reads an old mask.
    mask = 0;
    int result = 0;
    if (!lista || !cellGrid) return 0;
    const bool revealAll = intelligenceHooks.revealAll && intelligenceHooks.revealAll();
    // The result so far goes into classifyBuilding and comes back for each cell, so the verdict is
    // on the whole disc and not on the last building met.
    lista->forEachDiscCell(x, y, cLista::clampRadius(tuning_.areaRadius), [&](int cx, int cy) {
        const uint8_t sight = lista->sightAt(cx, cy);
        if (revealAll || (sight != 0 && sight != kSightNeverExplored)) {
            const uint16_t id = cellGrid->objTer(cx, cy);
            if (id && objectLists && objectLists->isLive(id))
                result = classifyBuilding(objectPool[id].tipo, objectPool[id].player, spyPlayer, mask, result);
        } else if (sight == 0 && hookInstalled(intelligenceHooks.rememberedAt, "intelligence.rememberedAt")) {
            uint16_t type = 0;
            int32_t owner = -1;
            if (intelligenceHooks.rememberedAt(cx, cy, &type, &owner))
                result = classifyBuilding(type, owner, spyPlayer, mask, result);
        }
    });
    return result;
}

std::vector<std::string> cIntelligence::tooltipLines(int command, uint16_t centre, uint16_t hovered, int x,
                                                     int y) const {
    const int op = command - kFirstSpyCommand;
    if (op < 0 || op >= kSpyOps || !spy::liveCentre(centre)) return {};
    uint32_t mask = 0;
    const int32_t refusal = refusalOf(command, centre, hovered, x, y, &mask);
    // A missing price is no reason shown under the cursor; the odds are.
    if (refusal && refusal != 361 && refusal != 239) return {textOf(refusal)};
    const int32_t s = spy::ownerOf(centre);
    // Reading the hovered object is allowed here because refusalOf has passed it: the two price
    // refusals let through above come only after the target check.
    int32_t target = needsTargetObject(op) ? int32_t(objectPool[hovered].player) : 0;
    if (op % 6 == SPYOP_LOCK) target = int32_t(mask);
    char line[100];
    std::snprintf(line, sizeof line, "%s: %d%%", textOf(240).c_str(),
                  clampPercent(operationOdds(op, s, spy::sideOf(centre), target)));
    return {line};
}

const std::string& cIntelligence::refreshIcbmButton(int32_t player, int32_t side) {
    const bool missile = hostileMissile(player) >= 0;
    const int32_t odds = missile ? clampPercent(operationOdds(SPYOP_ICBM, player, side, 0)) : -1;
    // Player and side reach the text only through the odds, so equal odds mean the old text still
    // holds and no string is built.
    if (odds == icbmShownOdds_) return icbmText_;
    icbmShownOdds_ = odds;
    icbmText_ = textOf(531) + '\x02' + "$" + std::to_string(tuning_.opCost[SPYOP_ICBM]);
    if (missile) {
        char line[100];
        std::snprintf(line, sizeof line, "%s: %d%%", textOf(240).c_str(), odds);
        icbmText_ += '\x02';
        icbmText_ += line;
    }
    return icbmText_;
}

// The buildings a LOCK at the cell would hit, recorded (at most 32) while
// command 144 or 150 is chosen; anything else clears the preview.
const std::vector<tAreaPreview>& cIntelligence::updateAreaPreview(int command, int32_t spyPlayer, int x, int y) {
    // The hover flags set by the last call are taken back before the list that remembers them is
    // cleared. A building may have gone since then, hence the test that it is live.
    for (const tAreaPreview& p : preview_)
        if (p.object && objectLists && objectLists->isLive(p.object)) objectPool[p.object].flags &= ~OBJF_HOVER;
    preview_.clear();
    if ((command != 144 && command != 150) || !lista || !cellGrid) return preview_;
    const bool revealAll = intelligenceHooks.revealAll && intelligenceHooks.revealAll();
    lista->forEachDiscCell(x, y, cLista::clampRadius(tuning_.areaRadius), [&](int cx, int cy) {
        // This return leaves only the current cell. The walk goes on, and once 32 are recorded the
        // remaining cells fall out here.
        if (int(preview_.size()) >= kPreviewMax) return;
        const uint8_t sight = lista->sightAt(cx, cy);
        tAreaPreview p;
        int32_t owner = -1;
        if (revealAll || (sight != 0 && sight != kSightNeverExplored)) {
            const uint16_t id = cellGrid->objTer(cx, cy);
            if (!id || !objectLists || !objectLists->isLive(id)) return;
            p.object = id;
            p.type = objectPool[id].tipo;
            owner = objectPool[id].player;
        } else if (sight != 0 || !intelligenceHooks.rememberedAt ||
                   !intelligenceHooks.rememberedAt(cx, cy, &p.type, &owner)) {
            return;
        } else {
            p.remembered = true;
        }
        uint32_t mask = 0;
        // A fresh mask and a result of 0 judge this building alone, unlike checkTargetArea, which
        // carries both through the disc.
        if (classifyBuilding(p.type, owner, spyPlayer, mask, 0) != 1) return;
        // A building on several cells is met once for each of them. A real one is known again by
        // its id and keeps the first cell visited, a remembered one has no id and is compared by
        // cell.
        for (const tAreaPreview& q : preview_)
            if ((p.object && q.object == p.object) || (!p.object && q.remembered && q.x == cx && q.y == cy)) return;
        p.x = cx;
        p.y = cy;
        if (p.object) objectPool[p.object].flags |= OBJF_HOVER;
        preview_.push_back(p);
    });
    return preview_;
}

// --- the steal list --------------------------------------------------------------------

std::vector<int32_t> cIntelligence::refreshStealListRows(int32_t player, int32_t side) const {
    std::vector<int32_t> rows;
    const int32_t n = stealCount(player, side);
    // With 7 entries and a scroll of 2 the rows are entries 2 to 6. Near the end of the list fewer
    // than five may come back.
    for (int32_t i = stealScroll(side); i < n && int(rows.size()) < kStealRows; ++i)
        rows.push_back(stealEntry(player, side, i));
    return rows;
}

void cIntelligence::scrollStealListDown(int32_t player, int32_t side) {
    if (side != 0 && side != 1) return;
    // The furthest scroll still fills all five rows: 2 for 7 entries, 0 for 5 or fewer. The change
    // hook is called even when the position stays.
    const int32_t last = std::max(0, stealCount(player, side) - kStealRows);
    if (stealScroll_[side] < last) ++stealScroll_[side];
    if (intelligenceHooks.stealListChanged) intelligenceHooks.stealListChanged();
}

void cIntelligence::scrollStealListUp(int32_t side) {
    if (side != 0 && side != 1) return;
    if (stealScroll_[side] > 0) --stealScroll_[side];
    if (intelligenceHooks.stealListChanged) intelligenceHooks.stealListChanged();
}

void cIntelligence::dragStealListThumb(int32_t player, int32_t side, int percent) {
    if (side != 0 && side != 1) return;
    const int32_t last = std::max(0, stealCount(player, side) - kStealRows);
    // The percentage is of the furthest scroll, rounded down: with 15 entries that is 10, and 37
    // percent gives 3.
    stealScroll_[side] = last * std::clamp(percent, 0, 100) / 100;
    if (intelligenceHooks.stealListChanged) intelligenceHooks.stealListChanged();
}

// --- the victim's report ---------------------------------------------------------------

std::string cIntelligence::victimReportText(int op, bool success, bool identified, int32_t spyPlayer, bool stolen,
                                            bool byAlly, int32_t* sound) const {
    // Folds both sets of operations onto one run of texts, 257 + k for a success and 264 + k for a
    // failure. Only operation 11 has texts apart from its counterpart: operation 5 uses 262 and
    // 269, operation 11 uses 263 and 270.
    static constexpr int kOffset[kSpyOps] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 6};
    if (op < 0 || op >= kSpyOps) return "";
    const int k = kOffset[op];
    const int kind = op % 6;
    const std::string n = spyName(spyPlayer);
    // Both helpers store the sound while building the text, so sound must point somewhere whenever
    // a text results. An empty report leaves it as it was.
    auto named = [&](int text, int32_t constant) {
        *sound = constant;
        return n + " " + textOf(text);
    };
    auto alone = [&](int text, int32_t constant) {
        *sound = constant;
        return textOf(text);
    };
    // The ally cases go first, since they replace the victim's wording. An ally hears of research
    // only when something was stolen.
    if (byAlly && kind == SPYOP_INFO) return named(272, 273);
    if (kind == SPYOP_RESEARCH) {
        if (byAlly) return stolen ? named(271, 272) : "";
        return success ? named(257 + k, 261) : named(264 + k, 267);
    }
    if (kind == SPYOP_LOCK) {
        // A successful LOCK names the spy whether or not he was identified, a failed one only when
        // he was.
        if (success) return named(257 + k, 263);
        return identified ? named(264 + k, 269) : alone(256, 259);
    }
    if (kind == SPYOP_ICBM) return success ? named(257 + k, op == 5 ? 264 : 265) : named(264 + k, op == 5 ? 270 : 271);
    static constexpr int32_t kWonSound[3] = {260, 235, 262}, kLostSound[3] = {266, 235, 268};
    const int row = kind == SPYOP_INFO ? 0 : kind == SPYOP_FOG ? 1 : 2;
    // What remains here is info, fog and sight. An unidentified spy gets one common text per
    // outcome, so the wording does not give away the operation.
    if (!identified) return success ? alone(255, 258) : alone(256, 259);
    return success ? named(257 + k, kWonSound[row]) : named(264 + k, kLostSound[row]);
}
