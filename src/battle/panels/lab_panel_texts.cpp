// The command buttons' help texts: a title, the separator (byte 2) and a value
// part, the price while some player of the set may use the command, or what
// research is missing while none may.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/string_table.h"
#include "battle/panels/lab_panel.h"
#include "engine/hotspot_lib.h"
#include "engine/tooltip_lib.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"

namespace {

constexpr char kSeparator = '\x02';
constexpr int32_t kMissingValue = 363, kMissingValue84 = 532, kNothingOpen = 535, kVirusUnit = 530;
constexpr int32_t kNotInThisBattle = 604;

struct tTextPair {
    int32_t command, text;
};

// The title of a command while no player of the set meets its requirements.
constexpr tTextPair kMissingTitles[] = {
    {33, 485},  {49, 489},  {50, 487},  {52, 491},  {53, 493},  {54, 497},  {55, 499},
    {56, 495},  {57, 501},  {61, 503},  {62, 505},  {64, 482},  {91, 511},  {93, 513},
    {94, 515},  {95, 517},  {99, 519},  {100, 521}, {105, 523}, {106, 525}, {108, 527},
    {112, 507}, {113, 509}, {137, 529}, {156, 534}};
// The whole text of a command while some player meets them.
constexpr tTextPair kFixedTexts[] = {
    {49, 488},  {50, 486},  {54, 496},  {55, 498},  {56, 494},  {57, 500},  {61, 502},
    {62, 504},  {64, 481},  {91, 510},  {94, 514},  {95, 516},  {99, 518},  {100, 520},
    {106, 524}, {108, 526}, {112, 506}, {113, 508}, {137, 528}};
// The building type behind each build button.
constexpr tTextPair kBuildTypes[] = {
    {34, 12}, {35, 15}, {36, 16}, {37, 17}, {38, 13}, {39, 14}, {40, 18}, {41, 20}, {42, 19},
    {43, 21}, {44, 22}, {45, 23}, {46, 24}, {79, 36}, {80, 39}, {81, 40}, {82, 41}, {83, 37},
    {84, 38}, {85, 42}, {86, 45}, {87, 44}, {88, 46}, {89, 47}, {90, 48}, {96, 43}};

int32_t lookup(const tTextPair* table, size_t n, int32_t command) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].command == command) return table[i].text;
    return -1;
}
template <size_t N>
int32_t lookup(const tTextPair (&table)[N], int32_t command) {
    return lookup(table, N, command);
}

std::string labText(int32_t index) {
    const char* t = strings ? (*strings)[index] : nullptr;
    return t ? t : "";
}

// Build buttons and factory production buttons: they show a unit type's price.
bool pricedButton(int32_t c) {
    return (c >= 34 && c <= 46) || (c >= 65 && c <= 76) || (c >= 79 && c <= 90) || c == 96 ||
           (c >= 114 && c <= 124) || c == 157;
}

// The unit type a priced button shows: the building it places, or the unit
// it produces.
int32_t shownType(int32_t c) {
    if (const int32_t t = lookup(kBuildTypes, c); t >= 0) return t;
    if (c == 65) return 50;
    if (c == 66) return 0;
    if (c >= 67 && c <= 76) return c - 66;
    if (c == 157) return 8;
    return c - 89;  // 114..124 make 25..35
}

int32_t typePrice(int32_t type) { return typeInfoOrEmpty(type).price; }

// The values of the type table some texts name.
int32_t typeValue(int32_t command) {
    switch (command) {
    case 33: return typeInfoOrEmpty(0).devicePrice();    // a mine
    case 52: return typeInfoOrEmpty(3).dominationCost();
    case 53: return typeInfoOrEmpty(3).incubationCost();
    case 93: return typeInfoOrEmpty(27).novaCost();
    case 105: return typeInfoOrEmpty(32).abilityCost;   // the teleport
    case 156: return typeInfoOrEmpty(25).devicePrice();  // a freeze field
    default: return 0;
    }
}

std::string titleOf(const char* current) {
    const char* sep = current ? std::strchr(current, kSeparator) : nullptr;
    return current ? std::string(current, sep ? size_t(sep - current) : std::strlen(current)) : "";
}

// "Needs research", naming the first missing research of the player's when
// it has a name: the player then knows what to research (or build) first.
// A research this battle's rules forbid can never be had: the button says so
// rather than send the player to a laboratory that will never list it.
std::string missingValue(int32_t text, int32_t c, int32_t player) {
    const int32_t research = researchTree && player >= 0 ? researchTree->firstMissingResearch(c, player) : -1;
    if (research >= 0 && !researchTree->isAllowed(research, player)) return labText(kNotInThisBattle);
    const char* name = research >= 0 ? researchTree->name(research) : "";
    return name && *name ? labText(text) + ": " + name : labText(text);
}

std::string missingText(int32_t c, const char* current, int32_t player) {
    if (const int32_t title = lookup(kMissingTitles, c); title >= 0)
        return labText(title) + kSeparator + missingValue(kMissingValue, c, player);
    if (c == 84) return titleOf(current) + kSeparator + missingValue(kMissingValue84, c, player);
    if (pricedButton(c)) return titleOf(current) + kSeparator + missingValue(kMissingValue, c, player);
    return current ? current : "";
}

std::string spyCost(int32_t op) {
    return intelligence && op >= 0 && op < kSpyOps ? std::to_string(intelligence->tuning().opCost[size_t(op)]) : "0";
}

std::string metText(int32_t c, const char* current) {
    const std::string title = titleOf(current);
    if (pricedButton(c)) return title + kSeparator + "$" + std::to_string(typePrice(shownType(c)));
    if (c >= 140 && c <= 144) return title + kSeparator + "$" + spyCost(c - 140);
    if (c >= 146 && c <= 151) return title + kSeparator + spyCost(c - 140) + " " + labText(kVirusUnit);
    if (c == 152)
        return title + kSeparator + "$" + std::to_string(intelligence ? intelligence->tuning().virusPrice : 0);
    if (c >= 432 && c <= 490)
        return researchTree && researchTree->upgradeDone(c) ? title + kSeparator + labText(kNothingOpen) : title;
    if (const int32_t fixed = lookup(kFixedTexts, c); fixed >= 0) return labText(fixed);
    const std::string value = std::to_string(typeValue(c));
    switch (c) {
    case 33: return labText(483) + "$" + value + " " + labText(484);
    case 52: return labText(490) + " " + value;
    case 53: return labText(492) + " " + value;
    case 93: return labText(512) + " " + value;
    case 105: return labText(522) + " " + value;
    case 156: return labText(533) + "$" + value;
    default: return current ? current : "";
    }
}

}  // namespace

std::string cLabPanel::buttonText(int32_t command, const char* current, const uint8_t* playerSet) const {
    bool met = false;
    int32_t first = -1;  // the first player of the set, whose missing research is named
    for (int32_t p = 0; p < kResearchPlayers && researchTree && playerSet && !met; ++p) {
        if (playerSet[p] && first < 0) first = p;
        met = playerSet[p] && researchTree->buttonRequirementsMet(command, p);
    }
    return met ? metText(command, current) : missingText(command, current, first);
}

void cLabPanel::refreshButtonTexts(const uint8_t* playerSet) {
    if (tooltipLib) tooltipLib->clear();
    if (!researchTree || !hotspotLib) return;
    const int32_t n = std::min(researchTree->buttonCount(), int32_t(hotspotLib->count()));
    for (int32_t c = 0; c < n; ++c) {
        const std::string t = buttonText(c, hotspotLib->hotspot(c).text, playerSet);
        hotspotLib->setText(c, t.c_str());
    }
}
