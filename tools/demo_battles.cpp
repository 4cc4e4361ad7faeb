// The demo work battle "Works.MAP": an engineer builds a depot and
// another a wind generator, a harvester
// works a scrap heap for its depot, an airlift carries two troopers across,
// the factory makes troopers for its rally point, an engineer lays a mine
// that a robot stalker walks onto, the recycler repairs the hurt stalker in
// its bay, a constructor morphs into a silo that
// builds itself, a reactor dismantles itself, the teleporter jumps and the
// airlift bombs the silo.
#include "demo_battles.h"

#include "demo_maps.h"
#include "demo_scenario_rules.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

// Research completed at the start: the basic bases of both sides (what is
// built, made and morphed here needs its research), and what the special
// orders need: mines (28), the airstrike (34) and the teleport (111).
constexpr int kStartResearch[] = {1, 5, 8, 12, 14, 15, 16, 81, 85, 89, 92, 94, 96, 28, 34, 111};

}  // namespace

MapFileParts worksMap() {
    MapFileParts m = titledMap(48, 32, "Works");
    addOpposedPlayers(m, 6, 16, 41, 16);
    for (tPlayerInfo& info : m.players) {
        info.credits = 20000;
        for (int r : kStartResearch) info.research[r] = RSTATE_COMPLETE;
    }
    MapBody body;
    body.scenario = true;
    body.objects = {
        // 1: the engineer that builds, 2: one standing by; 3, 4, 5: harvester, depot, scrap heap.
        placed(0, 0, 6, 5), placed(0, 0, 6, 8), placed(0, 1, 6, 28), placed(0, 15, 3, 25), placed(8, 256, 10, 29, 6000),
        // 6: the airlift; 7, 8: its passengers; 9: the factory; 10: the mine layer.
        placed(0, 8, 4, 14), placed(0, 2, 3, 18), placed(0, 2, 5, 18), placed(0, 13, 14, 15), placed(0, 0, 8, 5),
        // 11: the constructor that morphs; 12: the reactor that dismantles; 13: the recycler.
        placed(1, 25, 40, 8), placed(1, 47, 44, 21), placed(1, 45, 36, 27),
        // 14: the stalker; 15: a constructor standing by; 16: the teleporter.
        placed(1, 26, 44, 12), placed(1, 25, 40, 3), placed(1, 32, 44, 28)};
    // 17..20: sites off every road of the stream, for the built-in games' bases.
    addStartSites(body.objects, 2, 10, 9, 21);
    addStartSites(body.objects, 45, 16, 39, 21);
    body.markers = {placed(0, 137, 6, 16), placed(1, 137, 41, 16)};
    addSkirmishScenario(m, body);
    setMapBody(m, body);
    return m;
}

const char* demoWorksOrders() {
    return "# veskarn-sim order stream: <turn> <player> <order> <x> <y> <target> <units>\n"
           "# play: veskarn-sim <installation> Works.MAP <installation>/Maps/Works.orders 2000 0\n"
           "# (lines in turn order)\n"
           "# an engineer builds a depot; the harvester works its heap\n"
           "2 0 BUILD 12 5 15 1\n"
           "2 0 BUILD 12 11 22 2\n"
           "2 0 GATHER 10 29 5 3\n"
           "# the factory's rally point, then two troopers\n"
           "2 0 EXIT_POINT 18 20 0 9\n"
           "# a mine on the stalker's way\n"
           "2 0 INSTALL_MINE 24 10 0 10\n"
           "# the constructor morphs into a silo that builds itself; the reactor takes itself down\n"
           "2 1 MORPH 40 8 39 11\n"
           "2 1 DEMOLISH_RB 0 0 0 12\n"
           "3 0 MAKE 0 0 2 9\n"
           "4 0 MAKE 0 0 2 9\n"
           "# the airlift, airborne, takes both troopers aboard, then sets them down across the field\n"
           "30 0 LOAD 0 0 7 6\n"
           "30 0 LOAD+ 0 0 8 6\n"
           "30 0 UNLOAD+ 24 22 0 6\n"
           "# the mine layer steps off its mine; the stalker walks over it\n"
           "130 0 MOVE 8 3 0 10\n"
           "200 1 MOVE 20 10 0 14\n"
           "# the recycler calls the hurt stalker into its bay and repairs it\n"
           "400 1 REPAIR_UNIT 0 0 14 13\n"
           "# the teleporter jumps once its energy has filled\n"
           "700 1 TELEPORT 34 12 0 16\n"
           "# the airlift, its strike charge full, bombs the finished silo\n"
           "1200 0 AIRSTRIKE 40 8 0 6\n";
}
