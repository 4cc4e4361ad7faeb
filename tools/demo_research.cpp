// The demo installation's research tree over the demo types. Research ids are
// the ones the rules read: the tied research of every unit and building type,
// the range, damage and power upgrades, and the espionage levels. Lab kind 0 is
// the human laboratory's list, 1 the robot research node's. The basic base of
// each side is completed by default (the built-in game types start with it);
// ids the demo gives no meaning to are forbidden placeholders.
#include <map>
#include <string>
#include <vector>

#include "demo_content.h"
#include "research_section_writer.h"
#include "world/economy/research_tree.h"

namespace {

constexpr uint8_t kHuman = 0;
constexpr uint8_t kRobot = 1;
constexpr uint8_t kForbidden = 0;
constexpr uint8_t kOpen = RSF_ALLOWED;
constexpr uint8_t kDone = RSF_ALLOWED | RSF_COMPLETED;
// One past the highest id the rules read (the robot counter-spy levels end at 151).
constexpr int32_t kDemoResearchCount = 152;

struct tDemoResearch {
    int32_t id;
    const char* name;
    uint16_t price;
    int32_t duration;          // turns, five a second
    std::vector<uint8_t> prerequisites;
    uint16_t priority;
    int32_t effect;
    uint8_t lab;
    std::vector<uint16_t> unitTypes;
    uint8_t state;
};

// Effect values: ranges in cells, damage in 256ths (320 = +25 %), espionage
// factors in percent, power in units of power; the recycler's (84) is the
// repair bay's cost in sixteenths of the unit's price for a full repair.
const tDemoResearch kResearch[] = {
    // id  name                     price  turns  prerequisites  prio effect lab  unit types  state
    // Human buildings and units.
    {1,   "Headquarters",            0,     1,    {},            90,  0,   kHuman, {12},      kDone},
    {2,   "Laboratory",              0,     1,    {1},           85,  0,   kHuman, {19},      kDone},
    {3,   "Intelligence Centre",     1000,  500,  {2},           40,  0,   kHuman, {21},      kOpen},
    {4,   "Market",                  800,   500,  {5},           45,  0,   kHuman, {20},      kOpen},
    {5,   "Factory",                 0,     1,    {1},           85,  0,   kHuman, {13},      kDone},
    {6,   "Air Factory",             1200,  600,  {5},           60,  0,   kHuman, {14},      kOpen},
    {7,   "Defence Tower",           600,   400,  {5},           70,  0,   kHuman, {18},      kOpen},
    {8,   "Depot",                   0,     1,    {1},           85,  0,   kHuman, {15},      kDone},
    {9,   "Extractor",               0,     1,    {1},           85,  0,   kHuman, {16},      kDone},
    {10,  "Processor",               800,   500,  {9},           55,  0,   kHuman, {17},      kOpen},
    {11,  "Power Relay",             300,   250,  {12},          50,  0,   kHuman, {24},      kOpen},
    {12,  "Wind Generator",          0,     1,    {1},           85,  20,  kHuman, {22},      kDone},
    {14,  "Engineer",                0,     1,    {1},           80,  0,   kHuman, {0},       kDone},
    {15,  "Harvester",               0,     1,    {1},           80,  0,   kHuman, {1},       kDone},
    {16,  "Trooper",                 0,     1,    {5},           80,  0,   kHuman, {2},       kDone},
    {17,  "Airlift",                 900,   500,  {6},           70,  0,   kHuman, {8},       kOpen},
    {19,  "Flamer",                  600,   400,  {5},           55,  0,   kHuman, {5},       kOpen},
    {20,  "Rocket Squad",            500,   350,  {5},           65,  0,   kHuman, {4},       kOpen},
    {22,  "Battle Tank",             1000,  600,  {5, 20},       60,  0,   kHuman, {6},       kOpen},
    {23,  "Gunship",                 1400,  700,  {6},           50,  0,   kHuman, {10},      kOpen},
    {25,  "Hound Training",          400,   300,  {1},           40,  0,   kHuman, {50},      kOpen},
    {28,  "Mine Laying",             600,   400,  {14},          35,  0,   kHuman, {0},       kOpen},
    {107, "Freeze Traps",            700,   450,  {94},          35,  15,  kRobot, {25},      kOpen},
    {26,  "Refinery Overdrive",      700,   450,  {9},           35,  0,   kHuman, {12},      kOpen},
    {46,  "Tower Range",             600,   400,  {7},           30,  2,   kHuman, {18},      kOpen},
    {50,  "Wind Turbines",           500,   350,  {12},          30,  20,  kHuman, {22},      kOpen},
    {56,  "Hardened Bullets",        500,   350,  {16},          30,  320, kHuman, {2},       kOpen},
    {57,  "Heavy Shells",            700,   450,  {22},          30,  320, kHuman, {6, 10, 18}, kOpen},
    {60,  "Rocket Guidance",         600,   400,  {20},          30,  1,   kHuman, {4, 10},   kOpen},
    {63,  "Warheads",                800,   500,  {20},          25,  320, kHuman, {4},       kOpen},
    // Human espionage: spy levels 65..69 and counter-spy levels 70..74.
    {65,  "Informants",              500,   400,  {2},           20,  110, kHuman, {},        kOpen},
    {66,  "Agents",                  700,   500,  {65},          20,  120, kHuman, {},        kOpen},
    {67,  "Saboteurs",               900,   600,  {66},          20,  130, kHuman, {},        kOpen},
    {68,  "Infiltrators",            1100,  700,  {67},          20,  140, kHuman, {},        kOpen},
    {69,  "Master Spies",            1300,  800,  {68},          20,  150, kHuman, {},        kOpen},
    {70,  "Watchmen",                500,   400,  {2},           20,  90,  kHuman, {},        kOpen},
    {71,  "Patrols",                 700,   500,  {70},          20,  80,  kHuman, {},        kOpen},
    {72,  "Checkpoints",             900,   600,  {71},          20,  70,  kHuman, {},        kOpen},
    {73,  "Counter Intelligence",    1100,  700,  {72},          20,  60,  kHuman, {},        kOpen},
    {74,  "Secret Police",           1300,  800,  {73},          20,  50,  kHuman, {},        kOpen},
    // Robot buildings and units.
    {81,  "Core",                    0,     1,    {},            90,  0,   kRobot, {36},      kDone},
    {82,  "Research Node",           0,     1,    {81},          85,  0,   kRobot, {44},      kDone},
    {83,  "Spy Node",                1000,  500,  {82},          40,  0,   kRobot, {46},      kOpen},
    {84,  "Recycler",                700,   450,  {81},          55,  8,   kRobot, {45},      kOpen},
    {85,  "Assembly",                0,     1,    {81},          85,  0,   kRobot, {37},      kDone},
    {86,  "Heavy Assembly",          1200,  600,  {85},          60,  0,   kRobot, {38},      kOpen},
    {87,  "Turret",                  600,   400,  {85},          70,  0,   kRobot, {42},      kOpen},
    {89,  "Silo",                    0,     1,    {81},          85,  0,   kRobot, {39},      kDone},
    {90,  "Drill",                   0,     1,    {81},          85,  0,   kRobot, {40},      kDone},
    {91,  "Smelter",                 800,   500,  {90},          55,  0,   kRobot, {41},      kOpen},
    {92,  "Reactor",                 0,     1,    {81},          85,  20,  kRobot, {47},      kDone},
    {94,  "Constructor",             0,     1,    {81},          80,  0,   kRobot, {25},      kDone},
    {95,  "Collector",               0,     1,    {81},          80,  0,   kRobot, {31},      kDone},
    {96,  "Stalker",                 0,     1,    {85},          80,  0,   kRobot, {26, 51},  kDone},
    {97,  "Teleporter",              900,   500,  {85},          70,  0,   kRobot, {32},      kOpen},
    {100, "Guardian",                1000,  600,  {85},          60,  0,   kRobot, {33},      kOpen},
    {101, "Crusher",                 1200,  650,  {86},          55,  0,   kRobot, {29},      kOpen},
    {103, "Drone",                   1300,  700,  {86},          50,  0,   kRobot, {30},      kOpen},
    {124, "Turret Range",            600,   400,  {87},          30,  2,   kRobot, {42},      kOpen},
    {128, "Reactor Cores",           500,   350,  {92},          30,  20,  kRobot, {47},      kOpen},
    {131, "Plasma Focus",            800,   500,  {100},         25,  320, kRobot, {29, 30, 33, 42}, kOpen},
    {141, "Long Sensors",            600,   400,  {100},         30,  1,   kRobot, {30, 33},  kOpen},
    {102, "Warden",                  1100,  600,  {100},         50,  0,   kRobot, {34},      kOpen},
    {104, "Bastion",                 1300,  700,  {101},         45,  0,   kRobot, {35},      kOpen},
    // The shield of types 33..35: its effect value is the upkeep per turn, 16.16.
    {136, "Shield Matrix",           900,   500,  {100},         30,  1 << 16, kRobot, {33, 34, 35}, kOpen},
    // Robot espionage: spy levels 142..146 and counter-spy levels 147..151.
    {142, "Probes",                  500,   400,  {82},          20,  110, kRobot, {},        kOpen},
    {143, "Listeners",               700,   500,  {142},         20,  120, kRobot, {},        kOpen},
    {144, "Mimics",                  900,   600,  {143},         20,  130, kRobot, {},        kOpen},
    {145, "Phantoms",                1100,  700,  {144},         20,  140, kRobot, {},        kOpen},
    {146, "Ghost Network",           1300,  800,  {145},         20,  150, kRobot, {},        kOpen},
    {147, "Firewalls",               500,   400,  {82},          20,  90,  kRobot, {},        kOpen},
    {148, "Scramblers",              700,   500,  {147},         20,  80,  kRobot, {},        kOpen},
    {149, "Decoys",                  900,   600,  {148},         20,  70,  kRobot, {},        kOpen},
    {150, "Sentinels",               1100,  700,  {149},         20,  60,  kRobot, {},        kOpen},
    {151, "Black Ice",               1300,  800,  {150},         20,  50,  kRobot, {},        kOpen},
    // The ability units, and their abilities: mines laid in half the time (27, in sixteenths), mines that
    // see 2 cells (29), the mesmerist's incubation (35) and domination (37),
    // the pulsar's nova and siphon (113), the volley (114) and quad damage (115).
    {18,  "Mesmerist",               900,   500,  {5},           50,  0,   kHuman, {3},       kOpen},
    {98,  "Pulsar",                  1000,  550,  {85},          50,  0,   kRobot, {27},      kOpen},
    {99,  "Volley Gun",              1000,  550,  {85},          50,  0,   kRobot, {28},      kOpen},
    {27,  "Quick Mines",             500,   350,  {28},          30,  8,   kHuman, {0},       kOpen},
    {29,  "Watching Mines",          500,   350,  {28},          30,  2,   kHuman, {0},       kOpen},
    {35,  "Incubation",              800,   450,  {2},           35,  0,   kHuman, {3},       kOpen},
    {37,  "Domination",              1000,  550,  {35},          35,  0,   kHuman, {3},       kOpen},
    {113, "Power Siphon",            900,   500,  {82},          35,  0,   kRobot, {27},      kOpen},
    {114, "Volley",                  800,   450,  {82},          35,  0,   kRobot, {28},      kOpen},
    {115, "Quad Damage",             900,   500,  {114},         35,  0,   kRobot, {28},      kOpen},
    // The area-ability strike units and their abilities: the firebomber (21)
    // with its incendiary bombs (40), the crusher's radioactive fog (117); and
    // the robot side's anti-air tower (88), taken up right after the turret.
    // A lab steps toward its goal through the goal's own prerequisites only:
    // the fog, which the robots' advice rates above the turret, waits behind
    // the turret (87), one step away, not behind the crusher's longer chain.
    {21,  "Firebomber",              1200,  650,  {6},           50,  0,   kHuman, {9},       kOpen},
    {40,  "Incendiary Bombs",        900,   500,  {21},          35,  0,   kHuman, {9},       kOpen},
    {117, "Radioactive Fog",         900,   500,  {87},          35,  0,   kRobot, {29},      kOpen},
    {88,  "Flak Spire",              700,   450,  {87},          65,  0,   kRobot, {43},      kOpen},
};

// The factory and build-menu buttons and the types they make or place: the
// button needs the type's research, so the buttons of types the demo lacks
// (whose research is a forbidden placeholder) are hidden.
struct tMakeButton {
    int32_t command;
    int32_t type;
};
const tMakeButton kMakeButtons[] = {
    // Factories.
    {65, 50}, {66, 0},  {67, 1},   {68, 2},   {69, 3},   {70, 4},   {71, 5},   {72, 6},   {73, 7},
    {74, 8},  {75, 9},  {76, 10},  {157, 8},  {114, 25}, {115, 26}, {116, 27}, {117, 28}, {118, 29},
    {119, 30}, {120, 31}, {121, 32}, {122, 33}, {123, 34}, {124, 35},
    // Build menus.
    {34, 12}, {35, 15}, {36, 16}, {37, 17}, {38, 13}, {39, 14}, {40, 18}, {41, 20}, {42, 19},
    {43, 21}, {44, 22}, {45, 23}, {46, 24}, {79, 36}, {80, 39}, {81, 40}, {82, 41}, {83, 37},
    {84, 38}, {85, 42}, {86, 45}, {87, 44}, {88, 46}, {89, 47}, {90, 48}, {96, 43}};

// The build menus' mine buttons and the research their orders need: the
// engineer's mine, the constructor's freeze field.
struct tMineButton {
    int32_t command;
    int32_t research;
};
const tMineButton kMineButtons[] = {{33, 28}, {156, 107}};

// Researches of types the demo has no record of yet, whose build and factory
// buttons still stand on the demo's pages (greyed or hidden): a map that
// allows every research shows the button greyed, and its reason names them.
// They stay forbidden placeholders otherwise.
struct tButtonOnlyResearch {
    int32_t id;
    const char* name;
};
const tButtonOnlyResearch kButtonOnlyResearch[] = {
    {13, "Power Plant"},   // the humans' Power Plant (build button 45, type 23)
    {24, "Siege Tank"},    // the humans' factory button 73 (type 7)
    {93, "Power Plant"},   // the robots' Power Plant (build button 90, type 48)
};

std::string placeholderName(int32_t id) {
    for (const tButtonOnlyResearch& r : kButtonOnlyResearch)
        if (r.id == id) return r.name;
    return "Reserved " + std::to_string(id);
}

tResearchDef placeholder(int32_t id) {
    tResearchDef def;
    def.name = placeholderName(id);
    def.listText = def.name;
    def.price = 100;
    def.duration = 100;
    def.labKind = id >= 81 ? kRobot : kHuman;
    def.defaultState = kForbidden;
    return def;
}

}  // namespace

void setDemoStartResearch(uint8_t* states, size_t count) {
    for (size_t id = 0; id < count; ++id) states[id] = uint8_t(RSTATE_FORBID);
    for (const tDemoResearch& r : kResearch) {
        if (r.id < 0 || size_t(r.id) >= count) continue;
        states[r.id] = uint8_t(r.state == kDone ? RSTATE_COMPLETE : r.state == kOpen ? RSTATE_ALLOW : RSTATE_FORBID);
    }
}

void completeDemoBaseResearch(uint8_t* states, size_t count) {
    std::vector<uint8_t> start(count);
    setDemoStartResearch(start.data(), count);
    for (size_t id = 0; id < count; ++id)
        if (states[id] != uint8_t(RSTATE_COMPLETE)) states[id] = start[id];
}

void addDemoResearch(DataFileWriter& data) {
    std::map<int32_t, const tDemoResearch*> byId;
    for (const tDemoResearch& r : kResearch) byId[r.id] = &r;

    ResearchSectionWriter writer;
    for (int32_t id = 0; id < kDemoResearchCount; ++id) {
        auto found = byId.find(id);
        if (found == byId.end()) {
            writer.add(placeholder(id));
            continue;
        }
        const tDemoResearch& r = *found->second;
        tResearchDef def;
        def.name = r.name;
        def.listText = r.name;
        def.thirdText = "";
        def.price = r.price;
        def.duration = r.duration;
        def.prerequisites = r.prerequisites;
        def.priority = r.priority;
        def.effect = r.effect;
        def.labKind = r.lab;
        def.unitTypes = r.unitTypes;
        def.defaultState = r.state;
        writer.add(def);
    }
    data.addSection("[RESEARCH]", writer.build());

    // Every interface command gets a record, so that each has its help text;
    // only the factory and build buttons ask for research. A button whose type
    // needs a research the demo forbids is hidden in battle.
    std::vector<std::vector<int32_t>> buttons(kMaxResearchButtons);
    for (const tMakeButton& b : kMakeButtons) {
        const int32_t research = requiredResearchForType(b.type);
        if (research != 0) buttons[size_t(b.command)] = {research};
    }
    // The build menus' mines wait for the research that lets their builder
    // lay them, as the orders do: greyed until then, and saying so.
    for (const tMineButton& b : kMineButtons) buttons[size_t(b.command)] = {b.research};
    data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection(buttons));
}
