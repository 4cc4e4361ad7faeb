// The demo maps, laid out by hand: open ground with rocky patches and woods,
// resource sites near every start and a few decorations.
#include "demo_maps.h"
#include "demo_wilds.h"
#include "demo_market_battle.h"
#include "demo_abilities_battle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "demo_battles.h"
#include "demo_skirmish.h"
#include "platform/files.h"
#include "demo_scenario_rules.h"
#include "demo_triggers.h"
#include "market_section_writer.h"
#include "tileset_writer.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/player_table.h"

namespace {

constexpr uint16_t kRocky = (1 << TERRAIN_CLASS_SHIFT) | DEMO_TILE_ROCK;
constexpr int32_t kEffectsCredits = 20000;
constexpr int kHumanRelayResearch = 11;

}  // namespace

MapFileParts titledMap(int width, int height, const char* title) {
    MapFileParts m;
    m.header = makeMapHeader(width, height);
    std::snprintf(m.header.title, sizeof m.header.title, "%s", title);
    m.terrain.assign(size_t(width) * size_t(height), 0);
    return m;
}

void varyGround(MapFileParts& map, int xStep, int yStep) {
    const int w = map.header.width, h = map.header.height;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) map.terrain[size_t(x) * size_t(h) + size_t(y)] = uint16_t((x * xStep + y * yStep) % 4);
}

void rockyPatch(MapFileParts& map, int x0, int y0, int w, int h) {
    for (int x = x0; x < x0 + w; ++x)
        for (int y = y0; y < y0 + h; ++y) map.terrain[size_t(x) * size_t(map.header.height) + size_t(y)] = kRocky;
}

void makeEnemies(std::vector<tPlayerInfo>& players) {
    for (size_t p = 0; p < players.size(); ++p)
        for (size_t q = 0; q < players.size(); ++q) players[p].stance[q] = p == q ? STATUS_ALLY : STATUS_ENEMY;
}

void addOpposedPlayers(MapFileParts& map, int x0, int y0, int x1, int y1) {
    map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, x0, y0));
    map.players.push_back(makeMapPlayer(1, PLKIND_HUMAN, 1, x1, y1));
    makeEnemies(map.players);
}

tMapObject placed(uint8_t player, uint16_t type, int x, int y, int32_t value, int32_t index) {
    return makeMapObject(player, type, x, y, value, index);
}

tMapObject resourceSite(int x, int y, int32_t richness, int32_t kind) { return makeMapObject(8, 255, x, y, richness, kind); }

void addStartSites(std::vector<tMapObject>& objects, int x0, int y0, int x1, int y1) {
    objects.push_back(resourceSite(x0, y0, 90, 0));
    objects.push_back(resourceSite(x1, y1, 60, 1));
}

tMapObject charged(uint8_t player, uint16_t type, int x, int y, uint16_t energy) {
    tMapObject r = makeMapObject(player, type, x, y);
    r.energy = energy;
    return r;
}

namespace {

// Open ground whose tiles vary by place.
MapFileParts blankMap(int w, int h, const char* title) {
    MapFileParts m = titledMap(w, h, title);
    varyGround(m, 7, 13);
    return m;
}

// A start for player p with two resource sites and a small wood nearby. The
// scenario seats the player there with a builder, `fighters` fighters and the
// money of a new base, so the map's own game starts as the built-in ones do
// (those ignore the units and give their own start).
void start(MapFileParts& m, MapBody& body, int p, int x, int y, int fighters = 2) {
    const int side = p % 2;
    m.players.push_back(makeMapPlayer(p, PLKIND_HUMAN, side, x, y));
    m.players.back().credits = kSkirmishStartCredits;
    body.markers.push_back(placed(uint8_t(p), 137, x, y));
    const uint16_t builder = side == 0 ? 0 : 25, fighter = side == 0 ? 2 : 26;
    body.objects.push_back(placed(uint8_t(p), builder, x, y));
    for (int k = 0; k < fighters; ++k) body.objects.push_back(placed(uint8_t(p), fighter, x - 1 + 2 * k, y + 2));
    addStartSites(body.objects, x + 3, y + 1, x - 3, y - 1);
    for (int k = 0; k < 3; ++k) body.objects.push_back(placed(8, uint16_t(224 + k), x - 2 + 2 * k, y + 4));
}

MapFileParts duel() {
    MapFileParts m = blankMap(48, 40, "Duel");
    MapBody body;
    // A builder each, no fighters: the two bases stand close, and the
    // robots' two Stalkers (700 credits against the humans' two Troopers'
    // 300) took the other base, idle or played, before either side had a
    // soldier made; the duel is won with the army a side builds.
    start(m, body, 0, 8, 8, 0);
    start(m, body, 1, 39, 31, 0);
    // The humans start with the power relay: their first buildings stand on
    // two power networks, which the computer joins with a relay. While the
    // relay still had to be researched their base stood short of power for
    // thousands of turns, their lab crawled, and their first soldier came
    // after the robots' army.
    m.players[0].research[kHumanRelayResearch] = RSTATE_COMPLETE;
    rockyPatch(m, 20, 16, 8, 8);
    body.objects.push_back(placed(8, 256, 24, 8, 5000, 1));
    body.objects.push_back(placed(8, 257, 16, 30));
    body.objects.push_back(placed(8, 258, 32, 10));
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

MapFileParts crossroads() {
    MapFileParts m = blankMap(96, 96, "Crossroads");
    MapBody body;
    const int starts[8][2] = {{10, 10}, {85, 85}, {85, 10}, {10, 85}, {48, 8}, {48, 87}, {8, 48}, {87, 48}};
    for (int p = 0; p < 8; ++p) start(m, body, p, starts[p][0], starts[p][1]);
    rockyPatch(m, 40, 40, 16, 16);
    rockyPatch(m, 20, 60, 6, 6);
    rockyPatch(m, 70, 28, 6, 6);
    for (int k = 0; k < 4; ++k) body.objects.push_back(placed(8, 256, 30 + 12 * k, 30 + 12 * k, 3000, k & 3));
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

// The outpost's ground: the human outpost in the north-west, the robots' base
// in the south-east, a rocky patch between them.
MapFileParts outpostGround(const char* title) {
    MapFileParts m = blankMap(40, 32, title);
    m.header.maxAbo = 3;
    m.header.spawnRate = 2;
    m.header.revoltRate = 1;
    demoMarketSettings(m.header.market);
    rockyPatch(m, 16, 12, 6, 6);
    return m;
}

// The outpost's column, the robots' base and the sites beside each start.
void outpostForces(MapBody& body) {
    body.objects = {placed(0, 0, 6, 8), placed(0, 1, 8, 8, 20, 0), placed(0, 12, 6, 5, 200, 0),
                    placed(0, 2, 9, 6), placed(1, 36, 32, 24), placed(1, 33, 30, 22), placed(1, 26, 29, 24),
                    placed(8, 255, 12, 8, 30, 0), placed(1, 16, 28, 20, 26, 0), placed(8, 225, 20, 4)};
    // A second site beside each start, off the column's road to the beacon.
    // With one site each, the built-in games' extractors took both, and a
    // computer with no site left to claim set out at once with the start's
    // units: the battle was over before either side researched. Player 1's
    // lies by the bottom edge, where a base's silo stands against it.
    body.objects.push_back(resourceSite(3, 11, 60, 1));
    body.objects.push_back(resourceSite(35, 28, 60, 1));
}

// "Outpost.MAP": the human outpost against the robots' base on a small field.
// Its own game is a skirmish for both seats, as on the other maps: the
// robots' seat is a computer's unless the set-up gives it to a person. Each
// side starts alike: its main building, a builder, and a rich and a poorer
// site beside its base; its army is what it makes. (The race's column and
// guard were no even start: the robots' guardian held off the humans'
// computer for good, the given gatherers stood idle while the extractors
// they were to serve were pulled down unused, and the robots won with the
// units they were given before they made any.)
MapFileParts outpost() {
    MapFileParts m = outpostGround("Outpost");
    m.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 6, 6));
    m.players.push_back(makeMapPlayer(1, PLKIND_COMPUTER, 1, 32, 24));
    MapBody body;
    body.objects = {placed(0, 12, 6, 5), placed(0, 0, 6, 8), placed(1, 36, 32, 24), placed(1, 25, 29, 26),
                    placed(8, 225, 20, 4)};
    body.objects.push_back(resourceSite(12, 8, 90, 0));
    body.objects.push_back(resourceSite(3, 11, 60, 1));
    body.objects.push_back(resourceSite(27, 23, 90, 0));
    body.objects.push_back(resourceSite(35, 19, 60, 1));
    body.markers = {placed(0, 137, 6, 6), placed(1, 137, 32, 24)};
    for (tPlayerInfo& p : m.players) p.credits = kSkirmishStartCredits;
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

// "Beacon.MAP": the outpost's race, a scenario with a hero, a question, a
// countdown and rules of every condition and action family. Both seats race
// for the beacon: the first side there wins, and when the clock runs out
// first both lose. The computer does not run races, so the map stays out of
// the map list (the skirmish set-up would offer it first); the headless
// runner and the battle's own start play it by name.
MapFileParts beacon() {
    MapFileParts m = outpostGround("Beacon");
    m.header.spare53 = 1;
    m.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 6, 6));
    m.players.push_back(makeMapPlayer(1, PLKIND_COMPUTER, 1, 32, 24));
    // The briefing and its objectives column say what the scenario's rules ask.
    std::snprintf(m.header.description, kMapDescriptionLength, "%s",
                  "Reach the beacon within 2:00, before the enemy and before the storm.");
    std::snprintf(m.players[0].briefingText, sizeof m.players[0].briefingText, "%s",
                  "A storm is coming. Reach the beacon within 2:00: scouts report it north-east of your outpost, "
                  "and it flashes on the minimap. The first of your units to reach it wins the battle, unless the "
                  "robots get there first; when the clock runs out first, the storm catches both sides and both lose.");
    std::snprintf(m.players[1].briefingText, sizeof m.players[1].briefingText, "%s",
                  "A storm is coming. Reach the beacon within 2:00: it lies north-west of your base and flashes on "
                  "the minimap. The first of your units to reach it wins the battle, unless the humans' column gets "
                  "there first; when the clock runs out first, the storm catches both sides and both lose.");
    MapBody body;
    body.scenario = true;
    std::snprintf(body.heroes[0].name, sizeof body.heroes[0].name, "Captain Arlo");
    body.heroes[0].maxHp = 400;
    body.heroes[0].range = 5;
    body.heroes[0].sight = 8;
    outpostForces(body);
    body.objects[3].groups = 0x00;  // the trooper is hero 0, of trigger group 0
    body.markers = {placed(0, 137, 6, 6), placed(1, 137, 32, 24), placed(1, 79, 24, 20)};
    addOutpostRules(body);
    setMapBody(m, body);
    return m;
}

// Two armies facing each other across a rocky middle, for the headless
// battle runner's scripted demo battle (played with the map's own objects).
MapFileParts skirmish() {
    MapFileParts m = blankMap(48, 32, "Skirmish");
    addOpposedPlayers(m, 6, 16, 41, 16);
    rockyPatch(m, 22, 4, 4, 8);
    rockyPatch(m, 22, 20, 4, 8);
    MapBody body;
    body.scenario = true;
    // Combat types of the demo data only: every unit can fight.
    const uint16_t human[] = {2, 4, 6, 2, 4, 6, 2, 4, 6, 10, 2, 4};
    const uint16_t robot[] = {26, 29, 30, 26, 29, 30, 26, 29, 30, 33, 26, 29};
    for (int k = 0; k < 12; ++k) {
        body.objects.push_back(placed(0, human[k], 6 + (k % 3) * 2, 10 + (k / 3) * 3));
        body.objects.push_back(placed(1, robot[k], 41 - (k % 3) * 2, 10 + (k / 3) * 3));
    }
    body.objects.push_back(placed(0, 18, 12, 16));
    body.objects.push_back(placed(1, 42, 36, 16));
    for (int k = 0; k < 6; ++k) body.objects.push_back(placed(8, uint16_t(224 + (k % 3)), 18 + 2 * k, 2));
    // The economy, behind each army: a drop-off, a gatherer and a scrap heap
    // (ids 33..38).
    body.objects.push_back(placed(0, 15, 3, 25));
    body.objects.push_back(placed(0, 1, 6, 28));
    body.objects.push_back(placed(8, 256, 10, 29, 6000, 0));
    body.objects.push_back(placed(1, 39, 44, 25));
    body.objects.push_back(placed(1, 31, 41, 28));
    body.objects.push_back(placed(8, 256, 37, 29, 6000, 0));
    // Sites behind each army (ids 39..42), for the built-in games' bases.
    addStartSites(body.objects, 3, 12, 3, 20);
    addStartSites(body.objects, 44, 12, 44, 20);
    body.markers = {placed(0, 137, 6, 16), placed(1, 137, 41, 16)};
    // The map's own game: builders (ids 43 and 44), enemies, the deciding
    // rules; the armies' upkeep eats the money of a new base, as on the
    // effects map, so each side starts as rich.
    for (tPlayerInfo& p : m.players) p.credits = kEffectsCredits;
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

// A small field where every kind of effect shows: rockets that leave trails
// and homing seekers (human), guided missiles and shield bearers (robot, with
// the shield research completed at the start), and robot collectors that see
// less far than the rockets reach, so each rocket volley leaves a sight
// marker on the shooter.
MapFileParts effects() {
    MapFileParts m = blankMap(40, 24, "Effects");
    addOpposedPlayers(m, 8, 11, 31, 11);
    m.players[1].research[136] = RSTATE_COMPLETE;
    rockyPatch(m, 18, 2, 4, 5);
    MapBody body;
    body.scenario = true;
    // Ids 1..6: Rocket Squads, Gunships and a Trooper.
    body.objects = {placed(0, 4, 8, 8), placed(0, 4, 8, 11), placed(0, 4, 8, 14),
                    placed(0, 10, 6, 9), placed(0, 10, 6, 13), placed(0, 2, 10, 11),
                    // Ids 7..13: Guardians, Wardens, a Bastion and two Collectors.
                    placed(1, 33, 31, 8), placed(1, 33, 31, 14), placed(1, 34, 30, 10), placed(1, 34, 30, 12),
                    placed(1, 35, 32, 11), placed(1, 31, 33, 6), placed(1, 31, 33, 16)};
    // Ids 14..17: sites behind each side, for the built-in games' bases.
    addStartSites(body.objects, 3, 7, 3, 15);
    addStartSites(body.objects, 36, 7, 36, 15);
    body.markers = {placed(0, 137, 8, 11), placed(1, 137, 31, 11)};
    // The map's own game: the armies' upkeep eats the money of a new base
    // before a side gathers, so each starts richer; the builders and main
    // buildings the scenario adds are ids 18..21.
    for (tPlayerInfo& p : m.players) p.credits = kEffectsCredits;
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

}  // namespace

// The effects battle on "Effects.MAP": the robots switch their automatic
// abilities on (advanced settings: home cell, automatic abilities 0x8000,
// pursuit 100 << 7), then the sides attack each other; the humans start with
// the collectors, which cannot see the rockets' range. The Gunships take off
// first and take no orders before they are airborne: theirs come later.
const char* demoEffectsOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Effects.MAP <installation>/Maps/Effects.orders 2000 0\n"
           "1 1 ADV_SETTINGS 31 11 45568 all\n"
           "2 0 ATTACK 0 0 12 all\n"
           "2 0 ATTACK+ 0 0 13 all\n"
           "2 0 ATTACK+ 0 0 9 all\n"
           "2 0 ATTACK+ 0 0 10 all\n"
           "2 0 ATTACK+ 0 0 11 all\n"
           "2 0 ATTACK+ 0 0 7 all\n"
           "2 0 ATTACK+ 0 0 8 all\n"
           "30 0 ATTACK 0 0 12 4,5\n"
           "30 0 ATTACK+ 0 0 13 4,5\n"
           "30 0 ATTACK+ 0 0 9 4,5\n"
           "30 0 ATTACK+ 0 0 10 4,5\n"
           "30 0 ATTACK+ 0 0 11 4,5\n"
           "30 0 ATTACK+ 0 0 7 4,5\n"
           "30 0 ATTACK+ 0 0 8 4,5\n"
           "40 1 ATTACK 0 0 1 all\n"
           "40 1 ATTACK+ 0 0 2 all\n"
           "40 1 ATTACK+ 0 0 3 all\n"
           "40 1 ATTACK+ 0 0 4 all\n"
           "40 1 ATTACK+ 0 0 5 all\n"
           "40 1 ATTACK+ 0 0 6 all\n";
}

// The scripted order stream of the demo battle on "Skirmish.MAP" (the map's
// objects get the ids 1..26 in their order: units of players 0 and 1 by
// turns, then the two towers 25 and 26): both armies fight to the end.
const char* demoBattleOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Skirmish.MAP <installation>/Maps/Skirmish.orders 1000 0\n"
           "# each army attacks the other's units one after another (queued behind), then its tower;\n"
           "# an order whose target has died is dropped and the next one starts\n"
           "2 0 ATTACK 0 0 2 all\n"
           "2 0 ATTACK+ 0 0 4 all\n"
           "2 0 ATTACK+ 0 0 6 all\n"
           "2 0 ATTACK+ 0 0 8 all\n"
           "2 0 ATTACK+ 0 0 10 all\n"
           "2 0 ATTACK+ 0 0 12 all\n"
           "2 0 ATTACK+ 0 0 14 all\n"
           "2 1 ATTACK 0 0 1 all\n"
           "2 1 ATTACK+ 0 0 3 all\n"
           "2 1 ATTACK+ 0 0 5 all\n"
           "2 1 ATTACK+ 0 0 7 all\n"
           "2 1 ATTACK+ 0 0 9 all\n"
           "2 1 ATTACK+ 0 0 11 all\n"
           "2 1 ATTACK+ 0 0 13 all\n"
           "# the gatherers (34, 37) work their scrap heaps (35, 38) and bring the loads home\n"
           "3 0 GATHER 10 29 35 34\n"
           "3 1 GATHER 37 29 38 37\n"
           "400 0 ATTACK+ 0 0 16 all\n"
           "400 0 ATTACK+ 0 0 18 all\n"
           "400 0 ATTACK+ 0 0 20 all\n"
           "400 0 ATTACK+ 0 0 22 all\n"
           "400 0 ATTACK+ 0 0 24 all\n"
           "400 0 ATTACK+ 0 0 26 all\n"
           "400 1 ATTACK+ 0 0 15 all\n"
           "400 1 ATTACK+ 0 0 17 all\n"
           "400 1 ATTACK+ 0 0 19 all\n"
           "400 1 ATTACK+ 0 0 21 all\n"
           "400 1 ATTACK+ 0 0 23 all\n"
           "400 1 ATTACK+ 0 0 25 all\n";
}

namespace {

bool writeOrderStream(const std::string& path, const std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if ((f && std::fclose(f) != 0) || !ok) return error = "Cannot write the order stream " + path, false;
    return true;
}

}  // namespace

std::vector<std::pair<std::string, MapFileParts>> demoMaps() {
    std::vector<std::pair<std::string, MapFileParts>> maps = {{"Duel.MAP", duel()}, {"Crossroads.MAP", crossroads()}, {"Outpost.MAP", outpost()},
            {"Beacon.MAP", beacon()},
            {"Skirmish.MAP", skirmish()}, {"Effects.MAP", effects()}, {"Melee.MAP", meleeMap()},
            {"Works.MAP", worksMap()},    {"Wilds.MAP", wildsMap()},
            {"Market.MAP", marketBattleMap()}, {"Abilities.MAP", abilitiesMap()}};
    maps.push_back({"Frontier.MAP", frontierMap()});
    // Machines match maps by id, never by name: each map has an id of its own
    // ('D', then its name), so a joiner that lacks one cannot mistake another for it.
    for (auto& [name, parts] : maps) {
        std::memset(parts.header.mapId, 0, sizeof parts.header.mapId);
        parts.header.mapId[0] = 'D';
        std::memcpy(parts.header.mapId + 1, name.data(), std::min(name.size(), sizeof parts.header.mapId - 1));
    }
    return maps;
}

bool writeDemoMaps(const std::string& mapsFolder, std::string& error) {
    for (const auto& [name, parts] : demoMaps()) {
        const std::string path = plat::joinPath(mapsFolder, name);
        if (!writeMapFile(path, parts)) {
            error = "Cannot write the map " + path;
            return false;
        }
    }
    const std::pair<const char*, const char*> streams[] = {{"Skirmish.orders", demoBattleOrders()},
                                                          {"Effects.orders", demoEffectsOrders()},
                                                          {"Beacon.win.orders", outpostVictoryOrders()},
                                                          {"Beacon.lose.orders", outpostDefeatOrders()},
                                                          {"CAMP01.win.orders", campaignVictoryOrders()},
                                                          {"CAMP01.lose.orders", campaignDefeatOrders()},
                                                          {"Works.orders", demoWorksOrders()},
                                                          {"Wilds.orders", wildsOrders()},
                                                          {"Market.orders", marketBattleOrders()},
                                                          {"Frontier.orders", frontierOrders()},
                                                          {"Abilities.orders", abilitiesOrders()},
                                                          {"Melee.orders", meleeOrders()}};
    for (const auto& [name, text] : streams)
        if (!writeOrderStream(plat::joinPath(mapsFolder, name), text, error)) return false;
    return true;
}
