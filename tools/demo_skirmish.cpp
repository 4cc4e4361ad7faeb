// The demo skirmish "Frontier.MAP": each side starts with its builders and the
// money of a base (every site is too far for one). The robot side morphs
// its constructors into an assembly and a reactor, makes three stalkers and
// sends them across to destroy the human side's engineer, so the built-in
// rules decide the battle.
#include "demo_skirmish.h"

#include "demo_maps.h"
#include "demo_scenario_rules.h"
#include "world/player_table.h"

MapFileParts frontierMap() {
    MapFileParts m = titledMap(40, 24, "Frontier");
    varyGround(m, 5, 11);
    rockyPatch(m, 18, 2, 4, 5);
    rockyPatch(m, 18, 17, 4, 5);
    // Player 0 plays the robots, player 1 the humans; the start shuffle of
    // the built-in games puts player 0 on the east start.
    m.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 1, 5, 12));
    m.players.push_back(makeMapPlayer(1, PLKIND_HUMAN, 0, 34, 12));
    for (tPlayerInfo& p : m.players) p.credits = kSkirmishStartCredits;
    MapBody body;
    body.scenario = true;
    // Units the author placed are not part of a built-in game: the standard
    // start ignores them. The sites and the woods stay; the middle site lies
    // 14 and 15 cells from the starts, beyond the 12 a base needs, so each
    // side gets its builders and the money of a base instead.
    body.objects = {placed(0, 2, 8, 12), placed(1, 2, 31, 12), placed(8, 255, 20, 12, 30)};
    for (int k = 0; k < 3; ++k) {
        body.objects.push_back(placed(8, uint16_t(224 + k), 19 + k, 8));
        body.objects.push_back(placed(8, uint16_t(224 + k), 19 + k, 16));
    }
    // A site of each side's own in its northern corner, 12.8 cells from its
    // start: still beyond the base's 12, so the built-in games give builders
    // and money as before, but near enough that each side claims one before
    // it sets out, and earns enough to research. With the middle site alone,
    // a side that had taken it had nothing left to claim and set out at once
    // with its first units: the battle was over before either researched.
    body.objects.push_back(resourceSite(13, 2, 90, 0));
    body.objects.push_back(resourceSite(26, 2, 90, 0));
    body.markers = {placed(0, 137, 5, 12), placed(1, 137, 34, 12)};
    // The map's own game: builders (ids 10 and 11), enemies, the deciding rules.
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

// Ids: 1 the middle site, 2..7 the woods, 8 and 9 the sides' own sites, 10
// and 11 player 0's constructors, 12 player 1's engineer; the reactor
// becomes 16, the assembly 18 and the stalkers 21, 22 and 23.
const char* frontierOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Frontier.MAP <installation>/Maps/Frontier.orders 2000 1\n"
           "# (game types 1..3; lines in turn order)\n"
           "# the constructors morph into an assembly and a reactor that powers it\n"
           "2 0 MORPH 30 12 37 10\n"
           "2 0 MORPH 34 8 47 11\n"
           "# three stalkers, once the assembly stands\n"
           "395 0 MAKE 0 0 26 18\n"
           "396 0 MAKE 0 0 26 18\n"
           "397 0 MAKE 0 0 26 18\n"
           "# they cross the field and destroy the engineer, player 1's last object\n"
           "760 0 ATTACK 0 0 12 21,22,23\n";
}
