// The information lines of a single selected unit or building: which lines a
// type shows in which order, who may see each value, and how the values,
// countdowns and progress sources are worked out. Values are formatted into
// fixed fields and always cut to them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_parts.h"
#include "battle/commands/local_player.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/combat/ability_energy.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/combat/weapons.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/sight/targeting.h"

namespace {

// The game runs at 5 ticks a second here, so a minute is 60 x 5 = 300 ticks and an hour 3600 x 5 =
// 18000.
constexpr int32_t kTicksPerSecond = 5, kTicksPerMinute = 300, kTicksPerHour = 18000;
// Ticks are shown rounded: a countdown at 297 reads a full minute.
constexpr int32_t kTimeRounding = 3;

// Numbers in the string table. kTextWindFirst starts a run of 16 direction names, 116 to 131,
// picked by the low four bits of the wind direction.
constexpr int32_t kTextFull = 134, kTextBusy = 192, kTextNoTime = 218, kTextWindFirst = 116;
// Indexed by the operation's kind. The gaps at 242 and 245 are the wordings of kinds 0 and 2
// against an allied target, chosen in progressOperation.
constexpr int32_t kTextOperationName[6] = {241, 243, 244, 246, 247, 248};
constexpr int32_t kTextOperationActive = 250, kTextVirusOperation = 249;
constexpr int32_t kTextChargeWorker = 136, kTextChargeRobotWorker = 211;
constexpr int32_t kIconTime = 25, kIconPower = 26, kIconStock = 24, kIconSite = 57;
// Stored amounts are divided by these to give the units shown: 180 of kind 1 reads as 180 / 90 =
// 2.
constexpr int32_t kResourceUnit[3] = {60, 90, 40};
constexpr int32_t kSiteAmountMax = 9999999;
constexpr int32_t kLabResearchPages[2] = {13, 14};
constexpr int32_t kChargeResearch = 27;
// Building 12's work charge: its research, labels (charging, work under way) and icon.
constexpr int32_t kWorkResearch = 26, kTextWorkCharge = 108, kTextWorkUnderWay = 109, kIconWork = 32;

const char* text(int32_t n) {
    const char* t = strings ? (*strings)[n] : nullptr;
    return t ? t : "";
}

// Without a player table nobody counts as allied, so the values guarded by this test stay hidden.
bool alliedOwner(const tObject& o) { return players && players->relation(o.player, localPlayer()) == STATUS_ALLY; }
bool hologram(const tObject& o) { return (o.flags & OBJF_HOLOGRAM) != 0; }
const tTypeInfo& typeOf(const tObject& o) { return typeInfoOrEmpty(o.tipo); }

// Without a research tree nothing is allowed or completed, so lines that depend on a research
// disappear instead of failing.
bool allowed(int32_t r, int32_t player) { return researchTree && researchTree->isAllowed(r, player); }
bool completed(int32_t r, int32_t player) { return researchTree && researchTree->isCompleted(r, player); }

// A value formatted into a field of the line's size.
struct tValue {
    // Zero-filled, so a value that was never formatted is an empty string.
    char text[kPanelValueSize] = {};
};

template <typename... A>
tValue format(const char* f, A... args) {
    // snprintf cuts to the field and always terminates. Callers pass the result's text straight to
    // addLine; the temporary dies at the end of that statement, so the pointer is good only during
    // the call.
    tValue v;
    std::snprintf(v.text, sizeof v.text, f, args...);
    return v;
}

// sp is a 16.16 fixed-point number and its upper half holds the whole points: 0x00328000, or 50.5,
// gives 50.
int32_t energy(const tObject& o) { return o.sp >> 16; }

// Energy as a percentage of the ability's capacity; a capacity of 0 (no
// ability) shows 0 rather than dividing by it.
int32_t energyPercent(const tObject& o) {
    const int32_t capacity = abilityCapacity(o);
    // The product is made in 64 bits so that large energies cannot overflow, and the result is
    // rounded down: 100 of 150 gives 66.
    return capacity > 0 ? int32_t(int64_t(energy(o)) * 100 / capacity) : 0;
}

// --- the catalogue's line kinds --------------------------------------------------------

enum eLine : uint8_t {
    // Being zero, this is what the unused places of a type's line array hold, and addLineOf passes
    // over it. A kind without its own case there is treated as a research line, and its value then
    // has to come from researchValue.
    L_NONE,
    L_WEAPON0,
    L_WEAPON1,
    L_ARMOUR,
    L_ABILITY_READY,
    L_ENERGY_PERCENT,
    L_ENERGY_PAIR,
    L_ENERGY_STATE,       // busy, else percent
    L_ENERGY_STATE_FULL,  // busy, else full text or percent
    L_ENERGY_FULL,        // full text or percent
    L_HOLOGRAM_PAIR,
    L_CARGO_PERCENT,
    L_CARGO_PAIR,
    // Shown only while bit 23 of the object's flags is set.
    L_FLAGGED_COUNTDOWN,
    L_POWER,
    L_PRODUCTION,
    L_WIND,
    L_NETWORK,
    L_STORED,
    L_SITE_PERCENT,
    L_SITE_AMOUNT,
    L_CHARGE_D,
    L_CHARGE_E,
    L_OFFER_TIME,
    // A stored countdown of 0xFFFF means that none is running, and the line is left out.
    L_COUNTDOWN,
    L_CHARGE_A,     // type 2: full at 100 x the type's reserve factor
    L_CHARGE_B,     // type 8: the airstrike, full at 100.0
    L_CHARGE_C,     // type 34: busy, else percent
    L_SHIELD_PAIR,  // type 6
    L_TYPE_VALUE,   // type 27: its ability's strength
    L_RESERVE_PAIR, // type 35
    L_WORK_CHARGE,  // building 12
};

// Lines such as armour and power choose label and icon in their own functions, so their specs give
// the kind alone.
struct tLineSpec {
    eLine kind = L_NONE;
    int32_t research = 0;
    int32_t label = 0;  // available (or completed) label
    int32_t icon = 0;
    int32_t missingLabel = 0;  // label while the research is missing; 0: the same
};

constexpr int kSpecs = 5;
struct tTypeLines {
    uint16_t type;
    bool freeze;  // the freeze line comes first and hides the rest
    tLineSpec lines[kSpecs];
};

// The order inside a row is the order on the panel; the order of the rows is free, since they are
// searched by type. In type 9's row {L_WEAPON1, 41, 166, 18, 152} means research 41, label 166
// once it is completed, icon 18, and label 152 until then.
const tTypeLines kUnitLines[] = {
    {0, true, {{L_WEAPON0, 0, 159, 1}, {L_ARMOUR}, {L_ABILITY_READY, 28, 136, 68}}},
    {1, true, {{L_WEAPON0, 0, 159, 1}, {L_ARMOUR}, {L_CARGO_PERCENT, 0, 137, 3}}},
    {2, true, {{L_WEAPON0, 0, 159, 1}, {L_ARMOUR}, {L_ENERGY_PERCENT, 30, 138, 5}, {L_CHARGE_A, 31, 139, 4}}},
    {3, true, {{L_WEAPON0, 0, 161, 6}, {L_ARMOUR}, {L_ENERGY_PAIR, 37, 141, 7}}},
    {4, true, {{L_WEAPON0, 0, 165, 9}, {L_ARMOUR}, {L_ENERGY_STATE_FULL, 39, 145, 10}}},
    {5, true, {{L_WEAPON0, 0, 162, 12}, {L_ARMOUR}, {L_ENERGY_STATE, 38, 144, 13}}},
    {6, true, {{L_WEAPON0, 0, 161, 6}, {L_ARMOUR}, {L_SHIELD_PAIR, 42, 147, 14}}},
    {7, true, {{L_WEAPON0, 0, 163, 15}, {L_ARMOUR}, {L_ENERGY_PERCENT, 45, 148, 16}}},
    {8, true, {{L_WEAPON0, 0, 159, 2}, {L_ARMOUR}, {L_CARGO_PAIR, 0, 149, 3}, {L_CHARGE_B, 34, 151, 17}}},
    {9, true, {{L_WEAPON0, 0, 159, 2}, {L_ARMOUR}, {L_WEAPON1, 41, 166, 18, 152}, {L_ENERGY_FULL, 40, 146, 11}}},
    {10, true, {{L_WEAPON0, 0, 164, 19}, {L_ARMOUR}, {L_WEAPON1, 43, 167, 20, 153}, {L_ENERGY_PERCENT, 44, 154, 21}}},
    {11, true, {{L_WEAPON0, 0, 168, 22}, {L_ARMOUR}, {L_ABILITY_READY, 36, 155, 23}}},
    {25, true, {{L_WEAPON0, 0, 170, 58}, {L_ARMOUR}, {L_ABILITY_READY, 107, 211, 69}}},
    {26, true, {{L_WEAPON0, 0, 171, 59}, {L_ARMOUR}, {L_ENERGY_PERCENT, 108, 191, 39}}},
    {27, true, {{L_WEAPON0, 0, 172, 60}, {L_ARMOUR}, {L_TYPE_VALUE, 112, 190, 41}, {L_ENERGY_PAIR, 113, 187, 42, 186}}},
    {28, true, {{L_WEAPON0, 0, 173, 61}, {L_ARMOUR}, {L_WEAPON1, 114, 183, 43, 184}, {L_ENERGY_STATE_FULL, 115, 182, 44}}},
    {29, true, {{L_WEAPON0, 0, 174, 62}, {L_ARMOUR}, {L_ENERGY_FULL, 117, 185, 46}}},
    {30, true, {{L_WEAPON0, 0, 175, 63}, {L_ARMOUR}, {L_ENERGY_FULL, 119, 198, 49}}},
    {31, true, {{L_WEAPON0, 0, 170, 58}, {L_ARMOUR}, {L_CARGO_PERCENT, 0, 137, 38}}},
    {32, true, {{L_WEAPON0, 0, 170, 58}, {L_ARMOUR}, {L_CARGO_PAIR, 0, 149, 3}, {L_ENERGY_PAIR, 111, 195, 40, 194}}},
    {33, true, {{L_WEAPON0, 0, 176, 64}, {L_ARMOUR}, {L_WEAPON1, 116, 196, 45, 197}, {L_HOLOGRAM_PAIR, 136, 181, 48}}},
    {34, true, {{L_WEAPON0, 0, 177, 65}, {L_ARMOUR}, {L_CHARGE_C, 118, 189, 47, 188}, {L_HOLOGRAM_PAIR, 136, 181, 48}}},
    {35, true, {{L_WEAPON0, 0, 178, 66}, {L_ARMOUR}, {L_RESERVE_PAIR, 0, 199, 50}, {L_HOLOGRAM_PAIR, 136, 181, 48}}},
    {49, true, {{L_WEAPON0, 0, 160, 56}, {L_ARMOUR}}},
    {50, true, {{L_WEAPON0, 0, 169, 36}, {L_ARMOUR}, {L_FLAGGED_COUNTDOWN, 0, 143, kIconTime}}},
    {51, true, {{L_WEAPON0, 0, 171, 59}, {L_ARMOUR}, {L_ENERGY_PERCENT, 108, 191, 39}}},
};

// Laboratories (19, 44) and intelligence centres (21, 46) have no row because addBuildingLines
// sends them to functions of their own. Types 255 and 256 never show a freeze line.
const tTypeLines kBuildingLines[] = {
    {12, true, {{L_POWER}, {L_STORED, 0, 101}, {L_WORK_CHARGE}}},
    {13, true, {{L_POWER}}},
    {14, true, {{L_POWER}}},
    {37, true, {{L_POWER}}},
    {38, true, {{L_POWER}}},
    {15, true, {{L_POWER}, {L_STORED, 0, 101}}},
    {39, true, {{L_POWER}, {L_STORED, 0, 101}}},
    {256, false, {{L_STORED, 0, 100}}},
    {16, true, {{L_POWER}, {L_SITE_PERCENT}, {L_SITE_AMOUNT}}},
    {17, true, {{L_POWER}, {L_SITE_PERCENT}, {L_SITE_AMOUNT}}},
    {40, true, {{L_POWER}, {L_SITE_PERCENT}, {L_SITE_AMOUNT}}},
    {41, true, {{L_POWER}, {L_SITE_PERCENT}, {L_SITE_AMOUNT}}},
    {18, true, {{L_WEAPON0, 0, 161, 37}, {L_ARMOUR}, {L_POWER}}},
    {20, true, {{L_POWER}, {L_OFFER_TIME}}},
    {22, true, {{L_PRODUCTION}, {L_NETWORK}, {L_WIND}}},
    {23, true, {{L_PRODUCTION}, {L_NETWORK}}},
    {47, true, {{L_PRODUCTION}, {L_NETWORK}}},
    {48, true, {{L_PRODUCTION}, {L_NETWORK}}},
    {24, true, {{L_NETWORK}}},
    {36, true, {{L_POWER}, {L_STORED, 0, 101}, {L_CHARGE_E, 105, 111, 51}, {L_CHARGE_D, 106, 110, 52}}},
    {42, true, {{L_WEAPON0, 0, 179, 67}, {L_ARMOUR}, {L_POWER}}},
    {43, true, {{L_WEAPON0, 0, 179, 67}, {L_ARMOUR}, {L_POWER}}},
    {45, true, {{L_POWER}, {L_STORED, 0, 102}}},
    {63, false, {{L_COUNTDOWN, 0, 140, kIconTime}}},
    {255, false, {{L_SITE_PERCENT}}},
};

template <size_t N>
const tTypeLines* linesOf(const tTypeLines (&table)[N], uint16_t type) {
    // The first match wins, so a second row for the same type would never be reached. A type
    // without a row gives null, which addTypeLines takes as no lines at all.
    for (const tTypeLines& t : table)
        if (t.type == type) return &t;
    return nullptr;
}

// Research lines: none for a research the technology owner may not have, nor
// for an allied hologram; unavailable while missing; the value for allies only.
struct tResearchView {
    bool shown = false, done = false;
};

tResearchView researchView(const tObject& o, int32_t r) {
    tResearchView v;
    // Both answers stay false here, which drops the line for allies of the hologram's owner; other
    // viewers get the line as for a real unit and are not told the difference.
    if (hologram(o) && alliedOwner(o)) return v;
    // Research is looked up for the technology owner, which is a separate field from the player
    // who holds the object.
    const int32_t tech = o.techOwner;
    // The energy pair of type 3 follows either of its two researches.
    const int32_t alt = o.tipo == 3 && r == 37 ? 35 : r;
    v.shown = allowed(r, tech) || allowed(alt, tech);
    v.done = completed(r, tech) || completed(alt, tech);
    return v;
}

tValue energyStateValue(const tObject& o, bool withFull, bool busyFirst) {
    // Being busy outranks being full: with busyFirst a nonzero first ability byte hides the energy
    // even at full capacity.
    if (busyFirst && o.abilityBytes[0] != 0) return format("%s", text(kTextBusy));
    if (withFull && abilityCapacity(o) == energy(o)) return format("%s", text(kTextFull));
    return format("%d%%", energyPercent(o));
}

// A 16.16 charge: the full text at `full`, else its whole part in percent.
tValue chargeValue(int32_t charge, int64_t full) {
    // Only the exact value counts as full; a charge of 99.9 still reads 99%, because the shift
    // drops the fraction.
    return charge == full ? format("%s", text(kTextFull)) : format("%d%%", charge >> 16);
}

tValue researchValue(const tObject& o, eLine kind) {
    const int32_t capacity = abilityCapacity(o);
    const tTypeInfo& t = typeOf(o);
    switch (kind) {
    case L_ABILITY_READY: return format("%s", text(kTextFull));
    case L_ENERGY_PERCENT: return format("%d%%", energyPercent(o));
    case L_ENERGY_PAIR: return format("%d/%d", energy(o), capacity);
    case L_ENERGY_STATE: return energyStateValue(o, false, true);
    case L_ENERGY_STATE_FULL: return energyStateValue(o, true, true);
    case L_ENERGY_FULL: return energyStateValue(o, true, false);
    // A hologram shows none of its capacity here, and likewise for the shield pair below.
    case L_HOLOGRAM_PAIR: return format("%d/%d", hologram(o) ? 0 : energy(o), capacity);
    case L_CHARGE_D: return format("%d%%", o.get<int32_t>(OFS_MISSILE_CHARGE) >> 16);
    case L_CHARGE_E: return format("%d%%", o.get<int32_t>(OFS_HOLOGRAM_CHARGE) >> 16);
    // The factor scales the full mark, so the percentage can pass 100. With a factor of 2 the
    // charge is full at 200.0, and a charge of 150.0 reads 150%.
    case L_CHARGE_A: return chargeValue(o.get<int32_t>(OFS_SABOTAGE_CHARGE), (int64_t(t.u8At(626)) * 100) << 16);
    case L_CHARGE_B: return chargeValue(o.get<int32_t>(OFS_STRIKE_CHARGE), kFullCharge);
    case L_CHARGE_C:
        if (o.abilityBytes[0] != 0) return format("%s", text(kTextBusy));
        return format("%d%%", o.get<int32_t>(OFS_AMPLIFY_CHARGE) >> 16);
    case L_SHIELD_PAIR: return format("%d/%d", hologram(o) ? 0 : o.get<int32_t>(OFS_ARMOUR_CHARGE) >> 16, int32_t(t.u16At(613)));
    // The same type field gives the shield's maximum for type 6 and the strength for type 27.
    case L_TYPE_VALUE: return format("%d", int32_t(t.u16At(613)));
    default: return {};
    }
}

void addResearchLine(cUnitPanel& p, const tObject& o, const tLineSpec& s) {
    // Viewers who are not allied see type 51 with type 50's weapon and armour values. Type 50 has
    // no energy line, so showing one would give the unit away.
    if (o.tipo == 51 && s.kind == L_ENERGY_PERCENT && !alliedOwner(o)) return;
    const tResearchView v = researchView(o, s.research);
    if (!v.shown) return;
    const int32_t missing = s.missingLabel ? s.missingLabel : s.label;
    // The last argument is either kLineAvailable or the number of the research still missing,
    // which marks the line as unavailable. There is no value yet, hence the null.
    if (!v.done) return p.addLine(s.icon, missing, nullptr, s.research);
    // The hologram and shield pairs and the type value are worked out for every viewer.
    const bool valueShown = alliedOwner(o) || s.kind == L_HOLOGRAM_PAIR || s.kind == L_SHIELD_PAIR || s.kind == L_TYPE_VALUE;
    // Other viewers get an empty value rather than none: they see that the ability is there, but
    // not its state.
    p.addLine(s.icon, s.label, valueShown ? researchValue(o, s.kind).text : "", kLineAvailable);
}

// The kind comes from the object's data, so it is held to the three known ones before it indexes
// the table.
int32_t unitSize(int32_t kind) { return kResourceUnit[std::clamp(kind, 0, 2)]; }

int32_t storedUnits(const tObject& o) {
    // These two types hold one resource, with its kind stored beside the amount.
    if (o.tipo == 45 || o.tipo == 256) return o.get<int32_t>(OFS_SITE_AMOUNT) / unitSize(o.get<uint8_t>(OFS_SITE_KIND));
    int32_t sum = 0;
    // Each kind is converted separately, so leftovers do not add up: 59, 89 and 39 give 0, while
    // 120, 180 and 80 give 2 + 2 + 2 = 6.
    for (int k = 0; k < 3; ++k) sum += o.get<int32_t>(uint16_t(OFS_STORED + 4 * k)) / kResourceUnit[k];
    return sum;
}

int32_t cargoCapacity(const tObject& o) {
    int32_t capacity = typeOf(o).carryCapacity();
    // Type 8 gains capacity from research 32 and type 32 from research 109; 0 stands for no such
    // research. The bonus counts only once the research is completed.
    const int32_t r = o.tipo == 8 ? 32 : o.tipo == 32 ? 109 : 0;
    if (r && completed(r, o.techOwner) && researchTree) capacity += researchTree->effectValue(r);
    return capacity;
}

void addCargoLine(cUnitPanel& p, const tObject& o, const tLineSpec& s) {
    if (!alliedOwner(o) || hologram(o)) return;
    if (s.kind == L_CARGO_PAIR)
        return p.addLine(s.icon, s.label, format("%d/%d", o.get<uint8_t>(OFS_CARRIED_COUNT), cargoCapacity(o)).text,
                         kLineAvailable);
    int64_t load = 0;
    // Three 32-bit amounts in a row are added in 64 bits, since the sum is multiplied by 100
    // below.
    for (int k = 0; k < 3; ++k) load += o.get<int32_t>(uint16_t(OFS_UNIT_KIND + 4 * k));
    const int64_t capacity = typeOf(o).gatherCapacity();
    int64_t percent = capacity > 0 ? load * 100 / capacity : 0;
    // A load that rounds down to 0 still reads 1%, to tell it from an empty carrier: 3 of 900
    // would otherwise show 0%.
    if (load != 0) percent = std::max<int64_t>(percent, 1);
    p.addLine(s.icon, s.label, format("%d%%", int32_t(percent)).text, kLineAvailable);
}

// Type 35's armour reserve, for allies; a hologram shows it full.
void addReserveLine(cUnitPanel& p, const tObject& o, const tLineSpec& s) {
    if (!alliedOwner(o)) return;
    const int32_t most = typeOf(o).u16At(617);
    const int32_t reserve = hologram(o) ? most : o.get<int32_t>(OFS_ARMOUR_CHARGE) >> 16;
    p.addLine(s.icon, s.label, format("%d/%d", reserve, most).text, kLineAvailable);
}

// Building 12's work charge; while its work (the missile it fired) is under
// way the line counts down that work's time instead.
void addWorkChargeLine(cUnitPanel& p, const tObject& o) {
    if (!allowed(kWorkResearch, o.techOwner) || (hologram(o) && alliedOwner(o))) return;
    if (!completed(kWorkResearch, o.techOwner)) return p.addLine(kIconWork, kTextWorkCharge, nullptr, kWorkResearch);
    const uint16_t work = o.get<uint16_t>(OFS_LAUNCHED_MISSILE);
    // The remembered id is trusted only while the object lists still know it as an effect; its
    // timer is read from the pool after that.
    const bool working = work != 0 && objectLists && objectLists->isFx(work);
    // Viewers who are not allied get the same label and an empty value whether or not work is
    // running, so the line tells them nothing about the charge. This test must stay ahead of the
    // two lines with values.
    if (!alliedOwner(o)) return p.addLine(kIconWork, kTextWorkUnderWay, "", kLineAvailable);
    if (working)
        return p.addLine(kIconWork, kTextWorkUnderWay, panelTimeText(objectPool[work].get<int32_t>(OFS_FX_TIMER), false).c_str(),
                         kLineAvailable);
    p.addLine(kIconWork, kTextWorkCharge, chargeValue(o.get<int32_t>(OFS_MISSILE_CHARGE), kFullCharge).text, kLineAvailable);
}

void addPowerLine(cUnitPanel& p, uint16_t id, bool produced) {
    // The three figures start at 0 and stay there without a power grid. Producers show their
    // output alone, consumers what they receive against what they need.
    int32_t production = 0, demand = 0, received = 0;
    if (powerGrid) powerGrid->query(id, &production, &demand, &received);
    if (produced) return p.addLine(kIconPower, 98, format("%d", production).text, kLineAvailable);
    p.addLine(kIconPower, 97, format("%d/%d", received, demand).text, kLineAvailable);
}

// The supply of the building's power network; a building outside the grid
// or a network without demand shows text 200.
void addNetworkLine(cUnitPanel& p, uint16_t id) {
    // Group 0 means that the building belongs to no network. Its demand then counts as 0, which
    // also keeps the division below from meeting a zero.
    const int32_t network = powerGrid ? powerGrid->group(id) : 0;
    const int32_t demand = network ? powerGrid->networkDemand(network) : 0;
    if (demand == 0) return p.addLine(27, 99, text(200), kLineAvailable);
    // Supply above demand is not capped: 150 for a demand of 200 gives 75%, 300 gives 150%.
    const int64_t percent = int64_t(powerGrid->networkProduction(network)) * 100 / demand;
    p.addLine(27, 99, format("%d%%", int32_t(percent)).text, kLineAvailable);
}

void addLineOf(cUnitPanel& p, uint16_t id, const tLineSpec& s) {
    const tObject& o = objectPool[id];
    switch (s.kind) {
    case L_WEAPON0: return p.lineWeapon(id, 0, s.label, s.icon, 0);
    case L_WEAPON1: {
        const tResearchView v = researchView(o, s.research);
        // Other viewers learn of the second weapon only once its research is completed. This is
        // stricter than addResearchLine, which shows a missing ability to every viewer.
        if (!v.shown || (!v.done && !alliedOwner(o))) return;
        return p.lineWeapon(id, 1, v.done ? s.label : s.missingLabel, s.icon, s.research);
    }
    case L_ARMOUR: return p.lineArmour(id);
    case L_CARGO_PERCENT:
    case L_CARGO_PAIR: return addCargoLine(p, o, s);
    case L_FLAGGED_COUNTDOWN:
        if (!(o.flags & (1u << 23))) return;
        return p.addLine(s.icon, s.label, panelTimeText(o.get<uint16_t>(OFS_INCUBATION_COUNTDOWN), false).c_str(),
                         kLineAvailable);
    case L_POWER: return addPowerLine(p, id, false);
    case L_PRODUCTION: return addPowerLine(p, id, true);
    case L_WIND:
        if (!batInfo) return;
        return p.addLine(33, 132, format("%d %s", batInfo->windForce, text(kTextWindFirst + (batInfo->windDir & 15))).text,
                         kLineAvailable);
    case L_NETWORK: return addNetworkLine(p, id);
    case L_STORED:
        // Type 256 shows its stock to everybody, buildings only to allies.
        if (o.tipo != 256 && !alliedOwner(o)) return;
        return p.addLine(kIconStock, s.label, format("%d", storedUnits(o)).text, kLineAvailable);
    case L_SITE_PERCENT: return addSitePercentLine(p, id);
    case L_SITE_AMOUNT: {
        if (!alliedOwner(o)) return;
        const int32_t amount = o.get<int32_t>(OFS_SITE_AMOUNT) / unitSize(o.get<uint8_t>(OFS_SITE_KIND));
        // The cap holds the amount to seven digits.
        return p.addLine(kIconStock, 104, format("%d", std::min(amount, kSiteAmountMax)).text, kLineAvailable);
    }
    case L_OFFER_TIME: {
        int32_t production = 0, demand = 0, received = 0;
        if (powerGrid) powerGrid->query(id, &production, &demand, &received);
        // The time to the next offer is shown only while the building receives power.
        if (!alliedOwner(o) || received <= 0 || !market) return;
        return p.addLine(kIconTime, 112, panelTimeText(market->tickSubst(), false).c_str(), kLineAvailable);
    }
    case L_COUNTDOWN: {
        const uint16_t t = o.get<uint16_t>(OFS_COUNTDOWN_A);
        if (t == 0xFFFF) return;
        return p.addLine(s.icon, s.label, panelTimeText(t, false).c_str(), kLineAvailable);
    }
    case L_RESERVE_PAIR: return addReserveLine(p, o, s);
    case L_WORK_CHARGE: return addWorkChargeLine(p, o);
    case L_NONE: return;
    default: return addResearchLine(p, o, s);
    }
}

void addTypeLines(cUnitPanel& p, uint16_t id, const tTypeLines* lines) {
    if (!lines) return;
    // addFreezeLine both adds the line and reports it. The table's flag has to be tested first, or
    // types without a freeze line would gain one from the call.
    if (lines->freeze && addFreezeLine(p, id)) return;
    for (const tLineSpec& s : lines->lines) addLineOf(p, id, s);
}

// --- laboratories and intelligence centres ---------------------------------------------

int32_t currentResearch(const tObject& o) {
    // The owner reads the working field, everybody else the copy meant for them, so the two can
    // see different goals.
    return isLocalPlayer(o.player) ? o.get<int32_t>(OFS_LAB_GOAL) : o.get<int32_t>(OFS_LAB_GOAL_SHOWN);
}

void addLabLines(cUnitPanel& p, uint16_t id) {
    const tObject& o = objectPool[id];
    if (addFreezeLine(p, id)) return;
    const int32_t r = currentResearch(o);
    const bool ally = alliedOwner(o);
    const tPlayerState* owner = players ? players->state(o.player) : nullptr;
    // This return leaves out the power line as well. It applies only with no research chosen, so a
    // running research keeps its lines while the list is open.
    if (r == 0 && isLocalPlayer(o.player) && sidePanel &&
        (sidePanel->page() == kLabResearchPages[0] || sidePanel->page() == kLabResearchPages[1]))
        return;  // the research list shows instead
    addPowerLine(p, id, false);
    if (ally && owner) p.addLine(28, 219, format("%d%%", owner->res).text, kLineAvailable);
    // Cost and time are for allies and need a research in progress; power is already on the panel
    // for every viewer by now.
    if (r == 0 || !ally || !researchTree) return;
    p.addLine(kIconStock, 220, format("%d", researchTree->remainingCreditsForObject(r, id)).text, kLineAvailable);
    // A negative answer means that no time can be given, and text 218 stands in its place.
    const int32_t ticks = researchTree->remainingTicks(r, id);
    p.addLine(kIconTime, 221, ticks < 0 ? text(kTextNoTime) : panelTimeText(ticks, true).c_str(), kLineAvailable);
}

struct tSpyFields {
    int32_t phase, active, kind, target;
};

// The local fields for the owner, the public copies for everybody else; the
// virus work counts as the operation being active.
tSpyFields spyFields(const tObject& o) {
    if (isLocalPlayer(o.player))
        return {o.get<uint8_t>(OFS_SPY_PHASE), o.get<uint8_t>(OFS_VIRUS_QUEUED) != 0, o.get<uint8_t>(OFS_SPY_OP),
                o.get<uint8_t>(OFS_SPY_TARGET)};
    return {o.get<uint8_t>(OFS_SPY_SHOWN), o.get<uint8_t>(OFS_VIRUS_QUEUED_SHOWN) != 0,
            o.get<uint8_t>(OFS_SPY_SHOWN + 1), o.get<uint8_t>(OFS_SPY_SHOWN + 2)};
}

void addSpyLevels(cUnitPanel& p, const tObject& o) {
    if (!researchTree) return;
    // The levels depend on the side of the building's type as well as on the player, so two
    // centres of one player can show different figures.
    const int32_t side = typeOf(o).side;
    p.addLine(29, 113, format("%d", researchTree->spyLevel(o.player, side)).text, kLineAvailable);
    p.addLine(30, 114, format("%d", researchTree->counterSpyLevel(o.player, side)).text, kLineAvailable);
}

void addSpyLines(cUnitPanel& p, uint16_t id) {
    const tObject& o = objectPool[id];
    const int32_t phase = spyFields(o).phase;
    // A frozen centre shows the freeze line in place of levels and power, but its buttons and
    // progress are still brought up to date, except in phase 3.
    if (addFreezeLine(p, id)) {
        if (phase != 3) {
            p.syncVirusButtons(id);
            p.progressOperation(id);
        }
        return;
    }
    if (phase == 3) {
        // In phase 3 the owner gets no information lines, which leaves their place to the steal
        // list that drawIntelligenceQueue puts there. Other viewers see levels and power, but
        // nothing of an operation.
        if (isLocalPlayer(o.player)) return;
        addSpyLevels(p, o);
        return addPowerLine(p, id, false);
    }
    addSpyLevels(p, o);
    addPowerLine(p, id, false);
    if (o.tipo == 21) {
        const int32_t local = o.get<uint8_t>(OFS_SPY_PHASE);
        const int32_t seconds = operationSecondsLeft(id);
        // Needs a running phase and a known time, since operationSecondsLeft answers -1 when it
        // has none. 130 seconds read 02:10.
        if (alliedOwner(o) && (local == 1 || local == 2) && seconds >= 0)
            p.addLine(kIconTime, local == 1 ? 251 : 252, format("%02d:%02d", seconds / 60, seconds % 60).text,
                      kLineAvailable);
        return p.progressOperation(id);
    }
    // Only type 46 comes this far: the return above ends the work for type 21, which has no virus
    // queue line.
    if (alliedOwner(o))
        p.addLine(34, 115, format("%d/%d", o.get<uint8_t>(OFS_VIRUS_QUEUED), typeOf(o).virusLimit()).text,
                  kLineAvailable);
    p.syncVirusButtons(id);
    p.progressOperation(id);
}

bool isFactory(int32_t t) { return t == 12 || t == 13 || t == 14 || t == 36 || t == 37 || t == 38; }

}  // namespace

// --- shared pieces ---------------------------------------------------------------------

std::string panelTimeText(int32_t ticks, bool withHours) {
    // Negative ticks count as 0, and the rounding is added before the split: 2 ticks become 5 and
    // read 00:01, while 0 becomes 3 and still reads 00:00.
    const int32_t t = std::max(ticks, 0) + kTimeRounding;
    char buffer[32];
    // Without hours the minutes simply run on: 18000 ticks read 60:00 instead of 1:00:00.
    if (withHours && t >= kTicksPerHour)
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", t / kTicksPerHour, t % kTicksPerHour / kTicksPerMinute,
                      t % kTicksPerMinute / kTicksPerSecond);
    else
        std::snprintf(buffer, sizeof buffer, "%02d:%02d", t / kTicksPerMinute, t % kTicksPerMinute / kTicksPerSecond);
    return buffer;
}

bool addFreezeLine(cUnitPanel& panel, uint16_t id) {
    // The freeze field counts the ticks left, with 0 for an object that is not frozen. A true
    // result means that a line was added, and callers then hold back their usual ones.
    const uint16_t t = objectPool[id].freeze;
    if (t == 0) return false;
    panel.addLine(kIconTime, 106, panelTimeText(t, false).c_str(), kLineAvailable);
    return true;
}

void addSitePercentLine(cUnitPanel& panel, uint16_t id) {
    panel.addLine(kIconSite, 103, format("%d%%", objectPool[id].get<uint8_t>(OFS_SITE_RICHNESS)).text, kLineAvailable);
}

int32_t operationSecondsLeft(uint16_t centre) {
    const tObject& o = objectPool[centre];
    const int32_t phase = o.get<uint8_t>(OFS_SPY_PHASE), kind = o.get<uint8_t>(OFS_SPY_OP);
    // The stored remaining time belongs to the published phase and kind, so it is used only while
    // both match the working ones. After a change it is stale, and the time is estimated from the
    // rate below.
    if (phase == o.get<uint8_t>(OFS_SPY_SHOWN) && kind == o.get<uint8_t>(OFS_SPY_SHOWN + 1))
        return o.get<uint16_t>(OFS_SPY_REMAINING);
    int32_t rate = powerGrid ? powerGrid->workRate(centre) : 256;
    clampRateByDamage(centre, rate);
    const int32_t h = intelligence ? intelligence->operationTicks(kind, o.player) : 0;
    // The divisor is 0 when the operation outlasts 100 x the rate: no time.
    const int64_t step = h > 0 ? int64_t(rate) * 100 / h * 5 : 0;
    return step > 0 ? int32_t(25600 / step) : -1;
}

int32_t panelArmourValue(uint16_t id) {
    const tObject& o = objectPool[id];
    // Type 51 passes for type 50 with viewers who are not allied; lineWeapon, lineArmour and
    // addResearchLine have to agree with this, or one line would contradict the others.
    if (o.tipo == 51 && !alliedOwner(o)) return typeInfoOrEmpty(50).armour;
    return armourOf(o);
}

int32_t weaponEffectType(uint16_t object, int32_t slot) {
    if (!isObjectIdInRange(object)) return 0;
    const tObject& o = objectPool[object];
    // Until research 43 is completed, type 10 has the first weapon's effect in either slot.
    if (o.tipo == 10 && !completed(43, o.techOwner)) slot = 0;
    return typeOf(o).weaponFx[slot & 1];
}

// --- the catalogue ---------------------------------------------------------------------

void cUnitPanel::addUnitLines(uint16_t object) {
    const tObject& o = objectPool[object];
    addTypeLines(*this, object, linesOf(kUnitLines, o.tipo));
    // These two types show their load as a progress bar rather than a line, which drawGathererLoad
    // then draws.
    if (o.tipo == 0 || o.tipo == 25) progressCharge(object);
    if (o.tipo == 1 || o.tipo == 8 || o.tipo == 31 || o.tipo == 32) syncCargoButtons(object);
}

void cUnitPanel::addBuildingLines(uint16_t object) {
    const tObject& o = objectPool[object];
    if (o.tipo == 19 || o.tipo == 44) {
        // The progress is worked out even when addLabLines stopped early for a freeze or for the
        // open research list.
        addLabLines(*this, object);
        return progressResearch(object);
    }
    if (o.tipo == 21 || o.tipo == 46) return addSpyLines(*this, object);
    addTypeLines(*this, object, linesOf(kBuildingLines, o.tipo));
    // Only these types get queue buttons and production progress; their table lines are already in
    // place by then.
    if (isFactory(o.tipo)) {
        syncQueueButtons(object);
        progressProduction(object);
    }
    if (o.tipo == 45) syncRepairButtons(object);
}

void cUnitPanel::lineWeapon(uint16_t object, int32_t slot, int32_t label, int32_t icon, int32_t research) {
    const tObject& o = objectPool[object];
    if (o.tipo == 51 && !alliedOwner(o)) {
        // Label 169 and icon 36 are those of type 50's own row, and the damage comes from its type
        // record, without the object's real figure.
        addLine(36, 169, format("%d", typeInfoOrEmpty(50).weaponDamage[0]).text, kLineAvailable);
        return;
    }
    const tValue damage = format("%d", weaponDamage(object, slot));
    if (slot == 0) return addLine(icon, label, damage.text, kLineAvailable);
    // A player who has lost the battle no longer has the second weapon ready. The damage is still
    // passed on, but the line is marked with its research instead of as available.
    const bool lost = players && players->battleStatus(o.player) == PLSTATUS_LOST;
    const bool ready = completed(research, o.techOwner) && !lost;
    addLine(icon, label, damage.text, ready ? kLineAvailable : research);
}

void cUnitPanel::lineArmour(uint16_t object) {
    const tObject& o = objectPool[object];
    const bool foreign51 = o.tipo == 51 && !alliedOwner(o);
    int32_t label = 156, icon = 0;
    // Types 11 and 50, and a type 51 that passes for 50, have their own armour label and icon;
    // type 49 has another pair, and the rest use the common one.
    if (foreign51 || o.tipo == 11 || o.tipo == 50) label = 157, icon = 54;
    else if (o.tipo == 49) label = 158, icon = 55;
    addLine(icon, label, format("%d", uint8_t(panelArmourValue(object))).text, kLineAvailable);
}

void cUnitPanel::progressCharge(uint16_t object) {
    const tObject& o = objectPool[object];
    if (!alliedOwner(o)) return;
    const int64_t counter = o.get<int32_t>(OFS_UNIT_KIND);
    int64_t capacity = typeOf(o).gatherCapacity();
    // The research effect is a factor in sixteenths: a capacity of 100 with an effect of 24
    // becomes 100 x 24 / 16 = 150.
    if (completed(kChargeResearch, o.techOwner) && researchTree)
        capacity = capacity * researchTree->effectValue(kChargeResearch) >> 4;
    // Nothing is shown for an empty or a full load. Past this test the capacity is greater than a
    // positive counter, so the division below cannot meet zero.
    if (counter <= 0 || counter >= capacity) return hideProgress();
    const int32_t percent = int32_t(std::max<int64_t>(counter * 100 / capacity, 1));
    showProgress(text(o.tipo == 0 ? kTextChargeWorker : kTextChargeRobotWorker), percent);
}

void cUnitPanel::progressOperation(uint16_t object) {
    const tObject& o = objectPool[object];
    if (!alliedOwner(o)) return;
    const tSpyFields f = spyFields(o);
    // With no phase under way and no virus work active, a bar left from an earlier refresh has to
    // be taken away.
    if (f.phase != 1 && f.phase != 2 && !f.active) return hideProgress();
    int32_t name = kTextVirusOperation;
    // Active virus work outranks the phase for both the name and the percentage. Phase 2 without
    // it keeps the default name.
    if (f.active) name = kTextOperationActive;
    else if (f.phase == 1) {
        // Kinds 0 and 2 are worded differently against an ally of the centre's owner. The clamp
        // keeps unknown kinds inside the name table.
        const bool alliedTarget = players && players->relation(f.target, o.player) == STATUS_ALLY;
        switch (f.kind) {
        case 0: name = alliedTarget ? 242 : 241; break;
        case 2: name = alliedTarget ? 245 : 244; break;
        default: name = kTextOperationName[std::clamp(f.kind, 0, 5)]; break;
        }
    }
    const int32_t progress = o.get<uint16_t>(OFS_SPY_PROGRESS);
    // Both progress counters are in 256ths of a percent, so 12800 reads 50%. Where the published
    // copy does not yet match the working fields, the counter may belong to earlier work, and 1%
    // is shown until they agree.
    int32_t percent = 1;
    if (f.active) percent = o.get<uint8_t>(OFS_VIRUS_QUEUED_SHOWN) ? o.get<uint16_t>(OFS_VIRUS_PROGRESS) >> 8 : 1;
    else if (f.phase == o.get<uint8_t>(OFS_SPY_SHOWN) && f.kind == o.get<uint8_t>(OFS_SPY_SHOWN + 1) && progress > 255)
        percent = progress >> 8;
    showProgress(text(name), std::max(percent, 1));
}
