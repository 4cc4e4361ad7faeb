// The demo installation's "[HELP]" table, the battle's help texts indexed by
// help subject (code 3 marks the highlighted words), and the short hover
// texts of the command and frame buttons. Subjects the demo never reaches
// name their index.
#include <iterator>
#include <string>
#include <vector>

#include "demo_content.h"

namespace {

// Subjects 0..403.
constexpr int kDemoHelpCount = 404;
// A type's subject is its id plus 252 (types 0..42).
constexpr int kTypeSubjects = 252;

// One help text and the number that places it. Three tables use this type, and they don't number
// alike: in kControlHelp and kMoreHelp the number is the help subject itself, while in kTypeHelp
// it is a unit or building type id that addDemoHelpTexts turns into a subject. An entry moved from
// one table to another needs its number converted.
struct DemoHelp {
    // A subject from 0 to 403, or a type id in kTypeHelp. It ends up as a vector index without a
    // range check, so an entry above the last subject would write outside the table. The order of
    // the entries is free, but a number used twice keeps only the text written last.
    int index;
    // A string literal, so nothing owns or frees it. The \3 marks come in pairs, one before and
    // one after the highlighted words. In C++ an octal escape takes up to three octal digits, so a
    // highlighted word that began with a digit from 0 to 7 would merge with the mark: "\34" is one
    // character of code 28, not the mark and a 4. Split the literal in such a case, as "\3" "4".
    const char* text;
};

// The controls of the battle screen.
const DemoHelp kControlHelp[] = {
    {0, "The \3minimap\3 shows the whole battlefield. Click it to move the view there."},
    {1, "The \3unit panel\3: what the selected units and buildings are doing, and their commands."},
    {2, "The \3route editor\3: draw routes that your units and factories can follow."},
    {3, "\3Messages\3: write to the other players of the battle."},
    {4, "\3Diplomacy\3: see who is your ally or enemy, and send tribute."},
    {5, "\3Move\3: click a place on the map and the selected units go there."},
    {6, "\3Guard\3: the selected units stay where they are and fight what comes near."},
    {7, "\3Hold position\3: the selected units do not move, not even to chase an enemy."},
    {8, "\3Attack\3: click an enemy unit or building for the selected units to attack."},
    {9, "\3Patrol\3: click a place; the selected units walk back and forth between it and here."},
    {10, "\3Scatter\3: the selected units spread out, away from each other."},
    {11, "\3Retreat\3: the selected units fall back to your base."},
    {12, "\3Escort\3: click a friendly unit for the selected units to follow and defend."},
    {13, "\3Harass\3: click a place; the units attack what they meet there and come back."},
    {14, "\3Scout\3: the selected units wander off to explore the map."},
    {15, "\3Exit point\3: click the place where the units this building makes will gather."},
    {16, "\3Settings\3 of the selected units: when they retreat, how far they pursue, and more."},
    {17, "\3Settings\3 of the selected building: where its new units go, and more."},
    {18, "\3Repair\3: click a damaged building of yours for the engineer to mend."},
    {19, "\3Demolish\3: click a building of yours to tear it down and get part of its price back."},
    {20, "\3Build\3: the first page of buildings the engineer can put up."},
    {21, "\3Build\3: the second page of buildings, the power and support buildings."},
    {22, "\3Lay a mine\3: click a place to hide a mine there that blows up under enemies."},
    {36, "\3Gather\3: click a resource site for the harvester to fill up at."},
    {37, "\3Return\3: the harvester brings what it carries to the nearest depot now."},
    {38, "\3Sabotage\3: when its charge is full, click an enemy building to blow it up."},
    {39, "\3Nitro on\3: the trooper runs faster, spending energy while it moves."},
    {40, "\3Nitro off\3: the trooper walks at its normal pace again."},
    {41, "\3Domination\3: click an enemy unit to take it over. Costs energy."},
    {42, "\3Incubation\3: click an enemy unit to plant a creature that hatches from it. Costs energy."},
    {43, "\3Rapid fire\3: with full energy the rocket squad fires much faster for a while."},
    {44, "\3Incendiary shot\3: with full energy, click a place to set it on fire."},
    {45, "\3Napalm\3: the flamer's flames burn hotter for a while. Costs energy."},
    {46, "\3Invulnerability\3: with full energy the unit takes no damage for a while."},
    {47, "\3Invulnerability\3 is running: the unit takes no damage until it wears off."},
    {48, "\3Load\3: click your units for the airlift to pick them up."},
    {49, "\3Unload\3: click a place for the airlift to land and set its passengers down."},
    {50, "\3Airstrike\3: when its charge is full, click a place for the plane to bomb."},
    {51, "\3Stealth on\3: the gunship turns invisible to enemies, spending energy."},
    {52, "\3Stealth off\3: the gunship can be seen again."},
    {53, "\3Missile\3: when the headquarters' missile is charged, click a place to strike it."},
    {66, "\3Build\3: the first page of buildings the constructor can put up."},
    {67, "\3Build\3: the second page of buildings, the power and support buildings."},
    {80, "\3Camouflage on\3: the unit hides among the scenery while no enemy is near."},
    {81, "\3Camouflage off\3: the unit shows itself again."},
    {82, "\3Nova\3: the pulsar bursts, hitting everything around it. Costs energy."},
    {83, "\3Drain\3: click an enemy unit to steal its energy."},
    {84, "\3Quad damage\3: with full energy the unit's shots hit four times as hard for a while."},
    {86, "\3Radioactive fog\3: with full energy, click a place to cover it in a harmful fog."},
    {87, "\3Incinerate\3: with full energy, click a target to burn it."},
    {88, "\3Gather\3: click a resource site for the collector to fill up at."},
    {89, "\3Return\3: the collector brings what it carries to the nearest silo now."},
    {90, "\3Load\3: click your units for the transport to take on board."},
    {91, "\3Unload\3: click a place to set the passengers down."},
    {92, "\3Teleport\3: click a place the teleporter has seen to jump there. Costs energy."},
    {93, "\3Shield on\3: a shield takes the hits meant for the unit, spending energy."},
    {94, "\3Shield off\3: the unit lowers its shield."},
    {95, "\3Amplifier\3: when charged, the warden makes nearby friendly units stronger for a while."},
    {96, "\3Self-repair on\3: the unit mends itself while it is damaged."},
    {97, "\3Self-repair off\3: the unit stops mending itself."},
    {98, "\3Scrap\3: tear this building down and get part of its price back."},
    {99, "\3Hologram\3: when charged, click a place to show a false unit there to fool the enemy."},
    {100, "\3Clone\3: when the core is charged, click a unit of yours to make a copy of it."},
    {112, "\3Repair\3: click a damaged unit of yours for the constructor to mend."},
    {113, "\3Recycle\3: click a unit of yours to take it apart and get resources back."},
    {114, "\3Sell\3: click a unit of yours to sell it at the market."},
    {115, "\3Buy\3: buy this offer of the market, if you have the credits."},
    {116, "\3Back\3: stop choosing a target and return to the commands."},
    {117, "\3Espionage\3 operation, paid in credits: click the player to work against."},
    {118, "\3Espionage\3 operation, paid in credits: click the player to work against."},
    {119, "\3Espionage\3 operation, paid in credits: click the player to work against."},
    {120, "\3Espionage\3 operation, paid in credits: click the player to work against."},
    {121, "\3Espionage\3 operation, paid in credits: click the player to work against."},
    {122, "\3Espionage\3 operation on the selected building, started at once."},
    {123, "\3Virus\3 operation, paid in viruses: click the target to infect."},
    {124, "\3Virus\3 operation, paid in viruses: click the target to infect."},
    {125, "\3Virus\3 operation, paid in viruses: click the target to infect."},
    {126, "\3Virus\3 operation, paid in viruses: click the target to infect."},
    {127, "\3Virus\3 operation, paid in viruses: click the target to infect."},
    {128, "\3Missile virus\3: spoil an enemy missile that is on its way."},
    {129, "\3Make a virus\3 for the spy node's operations. Costs credits."},
    {130, "\3Cancel\3 the espionage operation under way."},
    {131, "\3Back\3: return to the commands."},
    {132, "\3Back\3: return to the commands."},
    {133, "The \3production queue\3: click an item to cancel it and get its price back."},
    {134, "The \3passengers\3: click one to set it down here."},
    {135, "\3Pause\3 stops the battle for every player while pause time is left."},
    {136, "\3Help\3: point at anything on the screen to learn what it is. Any click ends help."},
    {137, "\3Hide\3 the side panel to see more of the map."},
    {138, "\3Show\3 the side panel again."},
    {139, "The \3game menu\3: save, load, settings and leaving the battle."},
    {214, "The \3information lines\3 of the selection: point at one for its tooltip."},
    {215, "The \3research\3 under way: point at a slot for its tooltip."},
    {216, "\3Stop research\3: the laboratory stops its current research."},
    {224, "Raise the \3health\3 at which the selected units retreat."},
    {225, "Lower the \3health\3 at which the selected units retreat."},
    {226, "Drag to set the \3health\3 at which the selected units retreat."},
    {227, "Raise how far the selected units \3pursue\3 an enemy."},
    {228, "Lower how far the selected units \3pursue\3 an enemy."},
    {229, "Drag to set how far the selected units \3pursue\3 an enemy."},
    {230, "Switch the selected units' \3automatic abilities\3 on or off."},
    {231, "\3Exit point\3: click the place on the map where new units gather."},
    {232, "\3Apply\3 the settings to the selected units."},
    {233, "\3Close\3 the settings without changing them."},
    {234, "\3Back\3 to the settings page."},
    {250, "The \3repair bays\3: click a unit to take it out before it is mended."},
    {251, "\3Next\3: centre the view on the next selected unit."},
    {318, "The \3virus queue\3: click a virus to cancel it."},
    {319, "\3Kamikaze\3: click a target for the unit to crash into it and blow up."},
    {328, "\3All research\3: the list of everything this laboratory can still research."},
    {379, "\3Automatic research\3 on: the laboratory picks its next research by itself."},
    {380, "\3Automatic research\3 off: you choose what the laboratory researches."},
    {381, "\3Back\3 to the laboratory's research pages."},
    {382, "\3Lay a freeze mine\3: click a place; enemies that step on it are frozen for a while."},
};

// The types the demo shows, by type id: what a player can do with them.
const DemoHelp kTypeHelp[] = {
    {0, "An \3engineer\3 builds and repairs buildings and lays mines. Select it and press its build buttons."},
    {1, "A \3harvester\3 gathers resources at a site and brings them to a depot."},
    {2, "A \3trooper\3: cheap infantry. With nitro it runs fast; when charged it can sabotage a building."},
    {3, "A \3mesmerist\3 takes over enemy units, or plants creatures in them, with its energy."},
    {4, "A \3rocket squad\3: infantry strong against vehicles and aircraft; it can fire rapidly."},
    {5, "A \3flamer\3 burns infantry and buildings at short range; napalm makes it hotter."},
    {6, "A \3battle tank\3: heavy armour and a strong gun; it charges an armour shield."},
    {8, "An \3airlift\3 carries units over the map and can call an airstrike when charged."},
    {9, "A \3firebomber\3 sets the ground on fire where it is sent."},
    {10, "A \3gunship\3: an attack aircraft that can turn invisible."},
    {12, "The \3headquarters\3: the heart of a human base. It stores resources, charges a missile and makes engineers, "
         "harvesters, airlifts and hounds."},
    {13, "A \3factory\3 makes the humans' ground units."},
    {14, "An \3air factory\3 makes the humans' aircraft."},
    {15, "A \3depot\3 stores the resources your harvesters bring."},
    {16, "An \3extractor\3 mines a resource site it stands on."},
    {17, "A \3processor\3 refines resources at a site it stands on."},
    {18, "A \3defence tower\3 shoots at enemies in its range. It needs power."},
    {19, "A \3laboratory\3 researches upgrades and new abilities for your units."},
    {20, "The \3market\3 sells units for credits and buys yours. Its offers change over time."},
    {21, "An \3intelligence centre\3 spies on enemies and works against them."},
    {22, "A \3wind generator\3 makes power; how much depends on the wind."},
    {24, "A \3power relay\3 carries power to buildings farther from the generators."},
    {25, "A \3constructor\3 becomes the robot building it builds, and is used up by it: make more at "
         "the core or an assembly. It also repairs units and recycles them."},
    {26, "A \3stalker\3 can disguise itself as an enemy unit."},
    {27, "A \3pulsar\3 can burst in a nova that hits everything around it."},
    {28, "A \3volley gun\3 fires volleys at enemies near it; quad damage makes them deadly."},
    {29, "A \3crusher\3: a heavy robot that can cover an area in radioactive fog."},
    {30, "A \3drone\3: a flying robot that can burn a target."},
    {31, "A \3collector\3 gathers resources for the robots and brings them to a silo."},
    {32, "A \3teleporter\3 carries units and can jump to places it has seen."},
    {33, "A \3guardian\3: a robot that raises a shield and shows holograms to fool the enemy."},
    {34, "A \3warden\3 amplifies the strength of the friendly units near it."},
    {35, "A \3bastion\3: a robot fortress with an armour reserve that it recharges."},
    {36, "The \3core\3: the heart of a robot base. It stores resources and makes constructors, collectors "
         "and teleporters."},
    {37, "An \3assembly\3 makes the robots' light units."},
    {38, "A \3heavy assembly\3 makes the robots' heavy units."},
    {39, "A \3silo\3 stores the resources your collectors bring."},
    {40, "A \3drill\3 mines a resource site it stands on."},
    {41, "A \3smelter\3 refines resources at a site it stands on."},
    {42, "A \3turret\3 shoots at enemies in its range. It needs power."},
    {43, "A \3flak spire\3 shoots down aircraft."},
    {44, "A \3research node\3 researches upgrades for the robots."},
    {45, "A \3recycler\3 takes units apart for resources and mends units in its bays."},
    {46, "A \3spy node\3 spies on enemies and makes viruses to work against them."},
    {47, "A \3reactor\3 makes power for the robot base."},
};

// Subjects that belong to no button and no type id: things met on the map, states of the ground
// and route points. The numbers are subjects already and are used unchanged. They have to stay
// clear of those computed for types: 302 is missing here because type 43 lands on it, and 295 to
// 298 are taken by types 44 to 47.
const DemoHelp kMoreHelp[] = {
    {301, "An allied \3abomination\3: a creature that hatched from an incubated unit and fights for its player."},
    {306, "An \3enemy\3 unit. Select your units and click it to attack it."},
    {307, "A \3hound\3 on your side: a creature that attacks the enemies that come near."},
    {308, "An allied \3hologram\3: it looks like a real unit but cannot fight or be repaired."},
    {309, "A \3resource site\3: send harvesters or collectors to gather here, or build an extractor on it."},
    {310, "A \3scrap heap\3: gather from it for a few resources."},
    {311, "A \3tree\3: scenery that units walk around. It can burn, leaving a dead tree."},
    {312, "A \3dead tree\3 or stump: scenery that units walk around."},
    {313, "\3Unexplored\3 ground: send a unit there to see what lies in it."},
    {314, "Ground under the \3fog of war\3: you saw it once, but not what moves there now. Buildings you saw "
          "stay as you last saw them; units that move there are hidden until one of your units or buildings "
          "sees the place again. Keep scouts and towers spread out to watch more of the battlefield at once."},
    {317, "A \3route waypoint\3: drag it to move the route, or right-click it to remove it."},
    {383, "A \3rock\3 or barrels: scenery that blocks the way."},
};

// A short hover text and the button it belongs to. findTip searches arrays of this type by
// hotspot. For kTypeButtons the same entries also feed addDemoHelpTexts, which derives a full help
// text from each, so one edit there changes both the hover text and the help.
struct DemoTip {
    // The button's number on the screen, which is not its help subject. The repair command, for
    // example, is hotspot 29 here but subject 18 in kControlHelp. A hotspot should stand in just
    // one of the two tip tables, because a second entry would never be found.
    int hotspot;
    // Must not be null, since demoButtonTip takes a null result to mean that the table has no
    // entry. In kTypeButtons the first word also matters: buttonHelp reads it to tell construction
    // from production.
    const char* text;
};

// The hover texts of the command and frame buttons; the build and
// production buttons name their type.
const DemoTip kTips[] = {
    {13, "Unit panel"}, {14, "Routes"}, {15, "Messages"}, {16, "Diplomacy"},
    {17, "Move"}, {18, "Guard"}, {19, "Hold position"}, {20, "Attack"}, {21, "Patrol"}, {22, "Scatter"},
    {23, "Retreat"}, {24, "Escort"}, {25, "Harass"}, {26, "Scout"}, {27, "Exit point"}, {28, "Settings"},
    {29, "Repair"}, {30, "Demolish"}, {31, "Build"}, {32, "Build power and support"}, {33, "Lay a mine"},
    {47, "Gather"}, {48, "Return the load"}, {49, "Sabotage"}, {50, "Nitro on"}, {51, "Nitro off"},
    {52, "Domination"}, {53, "Incubation"}, {54, "Rapid fire"}, {55, "Incendiary shot"}, {56, "Napalm"},
    {57, "Invulnerability"}, {58, "Invulnerability"}, {59, "Load"}, {60, "Unload"}, {61, "Airstrike"},
    {62, "Stealth on"}, {63, "Stealth off"}, {64, "Missile"}, {77, "Build"}, {78, "Build power and support"},
    {91, "Camouflage on"}, {92, "Camouflage off"}, {93, "Nova"}, {94, "Drain energy"}, {95, "Quad damage"},
    {97, "Quad damage"}, {98, "Amplifier"}, {99, "Radioactive fog"}, {100, "Incinerate"}, {101, "Gather"},
    {102, "Return the load"}, {103, "Load"}, {104, "Unload"}, {105, "Teleport"}, {106, "Shield on"},
    {107, "Shield off"}, {108, "Amplifier"}, {109, "Self-repair on"}, {110, "Self-repair off"}, {111, "Scrap"},
    {112, "Hologram"}, {113, "Clone"}, {125, "Repair unit"}, {126, "Recycle"}, {127, "Napalm"},
    {128, "Sell a unit"}, {137, "Kamikaze"}, {138, "Rapid fire"}, {139, "Back"}, {140, "Espionage"},
    {141, "Espionage"}, {142, "Espionage"}, {143, "Espionage"}, {144, "Espionage"}, {145, "Espionage"},
    {146, "Virus"}, {147, "Virus"}, {148, "Virus"}, {149, "Virus"}, {150, "Virus"}, {151, "Missile virus"},
    {152, "Make a virus"}, {154, "Cancel operation"}, {155, "Back"}, {156, "Lay a freeze mine"}, {158, "Back"},
    {171, "Pause"}, {172, "Help: point at anything (F1). Shortcut keys: F2"}, {173, "Hide the panel"},
    {174, "Show the panel"}, {175, "Game menu"}, {327, "Stop research"}, {342, "Retreat sooner"},
    {343, "Retreat later"}, {344, "Retreat at"}, {345, "Pursue farther"}, {346, "Pursue less"}, {347, "Pursuit"},
    {349, "Exit point"}, {350, "Apply"}, {351, "Close"}, {352, "Back"}, {407, "Next selected"},
    {279, "More for maintenance"}, {280, "Less for maintenance"}, {282, "More for research"},
    {283, "Less for research"}, {285, "Economy: maintenance and research"}, {286, "Close the economy panel"},
    {440, "All research"},
    // The bars, clicked or dragged at the level they set, and the lists' scroll tracks.
    {233, "Brightness"}, {238, "Game speed"}, {241, "Mouse speed"}, {244, "Scroll speed"}, {251, "Voice volume"},
    {254, "Effects volume"}, {257, "Music volume"}, {281, "Maintenance level"}, {284, "Research level"},
    {195, "Scroll the saved games"}, {211, "Scroll the saved games"}, {265, "Scroll the messages"},
    {326, "Scroll the research list"}, {410, "Scroll the shortcut keys"}, {491, "Automatic research on"}, {492, "Automatic research off"},
    {493, "Automatic research on"}, {494, "Automatic research off"}, {495, "Back"},
};

// Build and production buttons, by the type they build or make.
const DemoTip kTypeButtons[] = {
    {34, "Build Headquarters"}, {35, "Build Depot"}, {36, "Build Extractor"}, {37, "Build Processor"},
    {38, "Build Factory"}, {39, "Build Air Factory"}, {40, "Build Defence Tower"}, {41, "Build Market"},
    {42, "Build Laboratory"}, {43, "Build Intelligence Centre"}, {44, "Build Wind Generator"},
    {45, "Build Power Plant"}, {46, "Build Power Relay"}, {79, "Build Core"}, {80, "Build Silo"},
    {81, "Build Drill"}, {82, "Build Smelter"}, {83, "Build Assembly"}, {84, "Build Heavy Assembly"},
    {85, "Build Turret"}, {86, "Build Recycler"}, {87, "Build Research Node"}, {88, "Build Spy Node"},
    {89, "Build Reactor"}, {90, "Build Power Plant"}, {96, "Build Flak Spire"},
    {65, "Make Hound"}, {66, "Make Engineer"}, {67, "Make Harvester"}, {68, "Make Trooper"},
    {69, "Make Mesmerist"}, {70, "Make Rocket Squad"}, {71, "Make Flamer"}, {72, "Make Battle Tank"},
{74, "Make Airlift"}, {75, "Make Firebomber"}, {76, "Make Gunship"},
    {157, "Make Airlift"}, {114, "Make Constructor"}, {115, "Make Stalker"}, {116, "Make Pulsar"},
    {117, "Make Volley Gun"}, {118, "Make Crusher"}, {119, "Make Drone"}, {120, "Make Collector"},
    {121, "Make Teleporter"}, {122, "Make Guardian"}, {123, "Make Warden"}, {124, "Make Bastion"},
};

// The build and production buttons' subjects: 23..35 build 12, 15, 16, 17,
// 13, 14, 18, 20, 19, 21, 22, 23, 24; 68..79 and 85 build the robots'; 54..65
// and 101..111 make units.
std::string buttonHelp(const char* tip) {
    // Copied into a std::string both for the prefix test and so that the + below joins strings;
    // two bare char pointers could not be added. The tip has to be non-null for this constructor.
    const std::string t = tip;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that doesn't scan the rest. The space is part of the prefix and makes it a whole word.
    // "Build Core" takes this branch and becomes "\3Build Core\3: choose the place on the map;
    // ...", with the whole tip highlighted.
    if (t.rfind("Build ", 0) == 0)
        return "\3" + t + "\3: choose the place on the map; your builder puts it up there if you have the credits.";
    // Whatever does not start with "Build " is treated as production, with no test for "Make ".
    // "Make Hound" ends here as intended, but a new button with any other verb would also be
    // described as adding to a production queue.
    return "\3" + t + "\3: the building adds one to its production queue if you have the credits.";
}

// Looks a hotspot up in the half-open range from first up to, but not including, last. Taking two
// pointers lets one function serve both tip tables, whatever their lengths. The result points at
// the table's own literal, so it stays valid for the whole run and the caller must not free it.
const char* findTip(const DemoTip* first, const DemoTip* last, int hotspot) {
    // A plain scan from the front, because the tables are not sorted: in kTips hotspot 407 is
    // followed by 279, and 440 by 233. A binary search would miss entries. If a hotspot stood
    // twice, the first entry would win.
    for (const DemoTip* t = first; t != last; ++t)
        if (t->hotspot == hotspot) return t->text;
    // No entry matched. demoButtonTip relies on this null to go on to its next source.
    return nullptr;
}

// The subject of a build or production button (the hotspot runs 29..96 and
// 99..126 map on).
int buttonSubject(int hotspot) {
    // A second "Make Airlift" button. It lies outside both ranges below, so it is given the
    // subject of the first one by hand: hotspot 74 yields 74 - 11 = 63 as well. Both entries in
    // kTypeButtons have the same text, so it makes no difference which of them writes subject 63
    // last.
    if (hotspot == 157) return 63;
    // Build Headquarters, hotspot 34, gives 23, and Build Flak Spire, hotspot 96, gives 85. The
    // range also takes in command buttons, for which the same shift holds: hotspot 47, Gather,
    // gives 36, its entry in kControlHelp.
    if (hotspot >= 29 && hotspot <= 96) return hotspot - 11;
    // Hotspots 97 and 98 have no subject of their own, so the shift grows by two and the subjects
    // run on without a gap: 96 gives 85 and 99 gives 86. Make Constructor, hotspot 114, becomes
    // 101, and Make Bastion, 124, becomes 111.
    if (hotspot >= 99 && hotspot <= 126) return hotspot - 13;
    // No subject for this hotspot. addDemoHelpTexts does not test for -1 but casts the result
    // straight to size_t, where it would become a huge index. So every hotspot in kTypeButtons
    // must fall in one of the cases above; a new button outside them needs its own case here
    // first.
    return -1;
}

}  // namespace

// Finds the hover text of a button, or null if it has none. The two tables are asked first, for
// buttons with a text of their own, and then the number ranges, for groups of buttons that share
// one. The texts are literals, so the caller may keep the pointer and must not free it.
const char* demoButtonTip(int hotspot) {
    // The pointer serves as the test too: a non-null result is returned at once, and null falls
    // through to the next lookup. As the tables come before the ranges, an entry added to a table
    // for one button of a group would replace the group's shared text for that button alone.
    if (const char* t = findTip(std::begin(kTips), std::end(kTips), hotspot)) return t;
    // No hotspot stands in both tables, so the order of these two lookups does not affect the
    // result today.
    if (const char* t = findTip(std::begin(kTypeButtons), std::end(kTypeButtons), hotspot)) return t;
    // Eight hotspots, both ends included. They fit exactly between 128, Sell a unit, and 137,
    // Kamikaze, in kTips.
    if (hotspot >= 129 && hotspot <= 136) return "Buy this offer";
    if (hotspot >= 159 && hotspot <= 164) return "Cancel this item";
    // Eight page buttons, as many as the subjects 320 to 327 that addDemoHelpTexts fills with the
    // research page text. Hotspot 440 is left out of both research ranges because kTips names it
    // "All research".
    if (hotspot >= 432 && hotspot <= 439) return "Research page";
    // Fifty buttons, matching the fifty subjects 329 to 378 that get the text on one kind of unit.
    // The range stops at 490 because 491 and the hotspots after it have their own entries in
    // kTips.
    if (hotspot >= 441 && hotspot <= 490) return "Research for this kind of unit";
    // Hotspots that are in no table and no range, such as 73 or 153, end here, so callers have to
    // be ready for null.
    return nullptr;
}

// Builds the whole help table in memory and hands it to the writer as one section. The position in
// the vector is the subject number, so texts may be filled in any order, but none may be inserted
// or removed, as that would shift all subjects after it. Each subject gets a placeholder first,
// then the tables and the two research loops overwrite those that have a real text.
void addDemoHelpTexts(DataFileWriter& data) {
    // Sized in full at once, because the steps below assign by index and operator[] neither grows
    // the vector nor checks the range. The highest subject written after the placeholders is 383,
    // so the table has room up to 403. A larger subject needs kDemoHelpCount raised first.
    std::vector<std::string> texts(static_cast<size_t>(kDemoHelpCount));
    // This has to run before the other steps, since it writes to every subject and would wipe out
    // their texts. What no later step reaches keeps its number as its text: subject 62, for
    // example, stays "Help subject 62." because no entry of kTypeButtons has hotspot 73.
    for (int i = 0; i < kDemoHelpCount; ++i) texts[static_cast<size_t>(i)] = "Help subject " + std::to_string(i) + ".";
    // The one table whose texts are composed here instead of copied. {34, "Build Headquarters"}
    // goes to subject 34 - 11 = 23 with the sentence buttonHelp makes from it.
    for (const DemoTip& b : kTypeButtons) texts[static_cast<size_t>(buttonSubject(b.hotspot))] = buttonHelp(b.text);
    // These subjects fill the gaps that the button subjects leave, for example 36 to 53 between
    // the buildings up to 35 and the units from 54. The two sets do not overlap. An entry added to
    // kControlHelp with a button's subject would replace the text composed above.
    for (const DemoHelp& h : kControlHelp) texts[static_cast<size_t>(h.index)] = h.text;
    for (const DemoHelp& h : kTypeHelp) {
        // Type subjects are not one unbroken run. Types 0 to 42 take 252 to 294, types 44 to 47 go
        // on at 295 to 298, and type 43, the flak spire, stands apart at 302. The recycler, type
        // 45, gives 295 + (45 - 44) = 296. Take care when adding types: 48 and 49 would get the
        // free subjects 299 and 300, but 50 would land on 301, which kMoreHelp overwrites, and 51
        // on the flak spire's 302.
        const int subject = h.index <= 42 ? kTypeSubjects + h.index : h.index == 43 ? 302 : 295 + (h.index - 44);
        texts[static_cast<size_t>(subject)] = h.text;
    }
    // Used without conversion, and after the types, so an entry here would win if it shared a
    // subject with one.
    for (const DemoHelp& h : kMoreHelp) texts[static_cast<size_t>(h.index)] = h.text;
    // One text shared by all page buttons. Each assignment below makes its own std::string copy,
    // so the table does not depend on this pointer afterwards.
    const char* page = "A \3research page\3 of the laboratory: click it to list the upgrades it holds.";
    // Both ends count. The loop must not reach down to 319, Kamikaze, or up to 328, All research:
    // kControlHelp has already filled those two, and this step runs later and would overwrite
    // them.
    for (int s = 320; s <= 327; ++s) texts[static_cast<size_t>(s)] = page;
    const char* kind = "\3Research\3 for one kind of unit: click it to list that kind's upgrades, then pick one.";
    // Starts just after 328 and stops just before 379, the first of the automatic research texts
    // in kControlHelp, for the same reason.
    for (int s = 329; s <= 378; ++s) texts[static_cast<size_t>(s)] = kind;
    // Comes last, when all texts are in place. The strings are passed in subject order and without
    // any numbers, so a text's place in the list is all that ties it to its subject.
    data.addSection("[HELP]", buildStringSection(texts));
}
