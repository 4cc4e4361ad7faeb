// The demo installation's maps: two skirmish maps of our own design (2 and 8
// players) and a short scenario with locations and triggers.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map_writer.h"

// The shared pieces of the demo maps.
// A map of width x height cells with its title; every cell plain ground (tile 0).
MapFileParts titledMap(int width, int height, const char* title);
// Varies the ground tile by place, (x * xStep + y * yStep) % 4: the tile is
// only the look of a cell.
void varyGround(MapFileParts& map, int xStep, int yStep);
// A rocky patch of w x h cells from (x0, y0) (scenery grows on it).
void rockyPatch(MapFileParts& map, int x0, int y0, int w, int h);
// Every player of the list is its own ally and the enemy of every other.
void makeEnemies(std::vector<tPlayerInfo>& players);
// Player 0 (side 0) starting at (x0, y0) and player 1 (side 1) at (x1, y1),
// enemies of each other. Both are seats (kind human): the skirmish set-up
// gives each to the player or a computer, and the map list counts them.
void addOpposedPlayers(MapFileParts& map, int x0, int y0, int x1, int y1);
// An object record of `player` at cell (x, y), with the value and index its
// type reads.
tMapObject placed(uint8_t player, uint16_t type, int x, int y, int32_t value = 0, int32_t index = 0);
// The same for a unit that starts with `energy`.
tMapObject charged(uint8_t player, uint16_t type, int x, int y, uint16_t energy);
// A neutral resource site of `kind` at (x, y). The built-in games build a
// side's extractor on the site nearest its start (when every side has one
// within 12 cells) and leave the others for the sides to claim: a map gives
// each start two, so a computer can claim one, earn, and research.
tMapObject resourceSite(int x, int y, int32_t richness, int32_t kind);
// Two sites for a start, the richer first; appended after a map's own
// objects, so the ids its order stream names stay where they were.
void addStartSites(std::vector<tMapObject>& objects, int x0, int y0, int x1, int y1);

// File name and content of each demo map, in a fixed order.
std::vector<std::pair<std::string, MapFileParts>> demoMaps();

// A skirmish side's money at the start of a map's own game: twice a new
// base's. With a new base's 5,000 a computer spent it on its first
// buildings, and at the easier difficulties its gatherers' upkeep took most
// of what its first extractor earned, so its first factory waited for
// thousands of turns and its soldiers came after half an hour or never.
constexpr int32_t kSkirmishStartCredits = 10000;

// The side of the demo melee's square armies: 9 units each, under both sides'
// unit limits (150 and 100 units) and with an upkeep a new base pays. Armies
// of 256 units stood past the limits, so no side could make a unit, and their
// upkeep took every credit the sides earned; with 16 units a computer alone
// beat the seven idle sides about half as often.
constexpr int kMeleeArmySide = 3;
// The eight-side melee (Maps/Melee.MAP): eight armies of armySide x armySide
// units (at most 16), each in the middle of its place. Its own game is a
// skirmish: every seat also has a builder, a main building and money, and
// the map's rules decide the battle.
MapFileParts meleeMap(int armySide = kMeleeArmySide);
// The same armies and sites with no scenario of their own (no builders,
// buildings, rules or extra money): the battle benchmark's melee, whose work
// is the armies' alone. Not one of the demo's maps.
MapFileParts plainMeleeMap(int armySide = 16);
// Its order stream (Maps/Melee.orders): every army moves to the middle.
const char* meleeOrders();
// The order stream of the demo battle (Maps/Skirmish.orders), for veskarn-sim.
const char* demoBattleOrders();
// The order stream of the effects battle (Maps/Effects.orders).
const char* demoEffectsOrders();
// Writes them into `mapsFolder`.
bool writeDemoMaps(const std::string& mapsFolder, std::string& error);
