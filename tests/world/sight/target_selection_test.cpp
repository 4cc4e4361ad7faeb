// Target selection: ratings and categories of a guard's choice, the scans
// around a moving unit, and the special searches and counts.
#include <string>
#include <utility>
#include <vector>

#include "spatial_fixture.h"
#include "world/life/critters.h"
#include "world/life/map_presence.h"
#include "world/orders/order_dispatch.h"
#include "world/rules/trigger_data.h"
#include "test_support.h"

namespace {

class TargetSelectionTest : public SpatialFixture {
protected:
    // A tank guard of player 0 at (30, 30) with the given objects in range.
    uint16_t guardWith(std::initializer_list<uint16_t> targets) {
        const uint16_t g = spawn(T_TANK, 0, 30, 30);
        for (uint16_t t : targets) lista->listInsert(lista->listaGuard[g], t);
        return g;
    }
};

TEST_F(TargetSelectionTest, AnArmedEnemyIsPreferredToAWeakerUnarmedOne) {
    const uint16_t harvester = spawn(T_HARVESTER, 1, 32, 30, 10);
    const uint16_t tank = spawn(T_TANK, 1, 33, 30, 120);
    const uint16_t g = guardWith({harvester, tank});
    EXPECT_EQ(lista->pickBestTarget(g), tank);
    EXPECT_EQ(lista->guardBest[g], tank);
}

// The game's own weapon-layer rule numbers its layers 0 ground, 1 air, apart
// from the cell grid's layers: a ground-only tank must still count as a threat.
TEST_F(TargetSelectionTest, WithTheGamesLayerRuleAnArmedGroundEnemyIsAThreat) {
    listaHooks.canAttackLayer = canAttackLayer;
    const uint16_t harvester = spawn(T_HARVESTER, 1, 32, 30, 10);
    const uint16_t tank = spawn(T_TANK, 1, 33, 30, 120);
    const uint16_t g = guardWith({harvester, tank});
    EXPECT_EQ(lista->pickBestTarget(g), tank);
}

TEST_F(TargetSelectionTest, RatingsAndCategoriesDecideTheChoice) {
    struct Case {
        const char* what;
        void (*prepare)(tObject& first, tObject& second);
        int chosen;  // 0 first, 1 second
    } cases[] = {
        {"equal hit points: the earlier in the list", [](tObject&, tObject&) {}, 0},
        {"fewer hit points win", [](tObject&, tObject& b) { b.hp = 49; }, 1},
        {"an escaping threat falls to the other category",
         [](tObject& a, tObject& b) { a.state = ST_ESCAPING; b.hp = 90; }, 1},
        {"a special target only when nothing else",
         [](tObject& a, tObject&) { a.setType(T_SPECIAL); a.set<uint8_t>(OFS_ABILITY_ON, 1); a.hp = 1; }, 1},
        {"dying targets are skipped", [](tObject& a, tObject&) { a.state = ST_DYING; }, 1},
        {"untargetable targets are skipped", [](tObject& a, tObject&) { a.flags |= OBJF_UNTARGETABLE; }, 1},
        {"off-map targets are skipped", [](tObject& a, tObject&) { a.flags |= OBJF_OFF_MAP; }, 1},
    };
    for (const auto& c : cases) {
        // A fresh world per case: undo the fixture's set-up before redoing it, so the
        // saved globals stay those from before the test and every SetUp has its TearDown.
        TearDown();
        SetUp();
        const uint16_t a = spawn(T_TANK, 1, 32, 30, 50);
        const uint16_t b = spawn(T_TANK, 1, 33, 30, 50);
        c.prepare(objectPool[a], objectPool[b]);
        const uint16_t g = guardWith({a, b});
        EXPECT_EQ(lista->pickBestTarget(g), c.chosen == 0 ? a : b) << c.what;
    }
}

TEST_F(TargetSelectionTest, AShieldedEnemyOfAnAlliedTechnologyOwnerIsRatedByItsShield) {
    const uint16_t plain = spawn(T_TANK, 1, 32, 30, 20);
    const uint16_t shielded = spawn(T_TANK, 1, 33, 30, 90);
    objectPool[shielded].fxAttached = 200;
    objectPool[shielded].techOwner = 2;  // allied with player 0; the shield reads 7
    const uint16_t g = guardWith({plain, shielded});
    EXPECT_EQ(lista->pickBestTarget(g), shielded);
    objectPool[shielded].techOwner = 1;
    EXPECT_EQ(lista->pickBestTarget(g), plain);
}

TEST_F(TargetSelectionTest, AFlamerDemotesABurningThreat) {
    const uint16_t burning = spawn(T_TANK, 1, 32, 30, 10);
    objectPool[burning].impactFx[0] = 300;
    const uint16_t other = spawn(T_TANK, 1, 33, 30, 80);
    const uint16_t flamer = spawn(T_FLAMER, 0, 30, 30);
    lista->listInsert(lista->listaGuard[flamer], burning);
    lista->listInsert(lista->listaGuard[flamer], other);
    EXPECT_EQ(lista->pickBestTarget(flamer), other);
}

TEST_F(TargetSelectionTest, SearchersThatNeverTargetAndPlayersOutOfTheGameChooseNothing) {
    const uint16_t enemy = spawn(T_TANK, 1, 32, 30);
    const uint16_t g = guardWith({enemy});
    objectPool[g].setType(51);
    EXPECT_EQ(lista->pickBestTarget(g), 0);
    objectPool[g].setType(T_TANK);
    const testsupport::AllowEmptyHook noComputerPlayers("playerTable.disableComputerPlayer");
    table_->setBattleStatus(PLSTATUS_LOST, 0);
    EXPECT_EQ(cLista::groundMask(g), 0);
    EXPECT_EQ(lista->pickBestTarget(g), 0);
    EXPECT_EQ(lista->countTargets(g), 0);
    EXPECT_EQ(lista->countSurfaceTargets(g), 1);  // whatever its weapons
}

// The neutral owner of wild critters has no row in the player table: that
// must not count as having lost, or a provoked wild critter never fights.
TEST_F(TargetSelectionTest, AProvokedWildCritterChoosesAPlayerObject) {
    types_[50].kind = TYPEKIND_UNIT;
    types_[50].ground = 1;
    types_[50].weaponMask[0] = TARGET_GROUND | TARGET_BUILDING;
    types_[50].range = 4;
    const uint16_t tank = spawn(T_TANK, 0, 32, 30);
    const uint16_t critter = spawn(50, kNeutralPlayer, 30, 30);
    objectPool[critter].set<uint8_t>(OFS_CRITTER_MARK, 1);
    lista->listInsert(lista->listaGuard[critter], tank);
    EXPECT_EQ(cLista::groundMask(critter), TARGET_GROUND | TARGET_BUILDING);
    EXPECT_EQ(lista->pickBestTarget(critter), tank);
}

// The search passes a crowd's friends by their owner bytes kept beside the
// pool: a capture shows at once, and a provoked wild critter, whose class its
// owner alone does not tell, is still asked.
TEST_F(TargetSelectionTest, TheSearchAroundSeesACaptureAndAProvokedCritter) {
    types_[50].kind = TYPEKIND_UNIT;
    types_[50].ground = 1;
    const uint16_t unit = spawn(T_TANK, 0, 30, 30);
    const uint16_t comrade = spawn(T_TANK, 0, 31, 30, 50);
    spawn(T_TANK, 0, 29, 30, 20);
    EXPECT_EQ(lista->searchTargetAround(unit, 4, 0), 0);
    objectPool[comrade].player = 1;
    EXPECT_EQ(lista->searchTargetAround(unit, 4, 0), comrade);
    objectPool[comrade].player = 0;
    const uint16_t critter = spawn(50, kNeutralPlayer, 30, 32, 40);
    EXPECT_EQ(lista->searchTargetAround(unit, 4, 0), 0);
    objectPool[critter].set<uint8_t>(OFS_CRITTER_MARK, 1);
    EXPECT_EQ(lista->searchTargetAround(unit, 4, 0), critter);
}

// Near the map's edge the border cells are never searched, however weak
// what stands there; in the open every cell of the disc is.
TEST_F(TargetSelectionTest, TheSearchAroundPassesTheBorderCells) {
    const uint16_t unit = spawn(T_TANK, 0, 3, 30);
    spawn(T_TANK, 1, 0, 30, 5);
    const uint16_t inside = spawn(T_TANK, 1, 1, 30, 80);
    EXPECT_EQ(lista->searchTargetAround(unit, 4, 0), inside);
    const uint16_t open = spawn(T_TANK, 0, 30, 30);
    const uint16_t weak = spawn(T_TANK, 1, 33, 30, 5);
    spawn(T_TANK, 1, 27, 30, 80);
    EXPECT_EQ(lista->searchTargetAround(open, 4, 0), weak);
}

// Each edge and a corner: a run of the disc that crosses the border is cut
// there, and the cell next to the border is still searched.
TEST_F(TargetSelectionTest, TheSearchAroundNearEachEdgeStopsAtTheBorderCells) {
    constexpr int kLast = kMapSide - 1;
    struct Case {
        const char* edge;
        int unitX, unitY, borderX, borderY, insideX, insideY;
    };
    const Case cases[] = {
        {"right", kLast - 3, 30, kLast, 30, kLast - 1, 30},
        {"top", 30, 3, 30, 0, 30, 1},
        {"bottom", 30, kLast - 3, 30, kLast, 30, kLast - 1},
        {"top left corner", 2, 2, 0, 1, 1, 1},
        {"bottom right corner", kLast - 2, kLast - 2, kLast, kLast - 1, kLast - 1, kLast - 1},
    };
    for (const Case& c : cases) {
        const uint16_t unit = spawn(T_TANK, 0, c.unitX, c.unitY);
        spawn(T_TANK, 1, c.borderX, c.borderY, 5);
        const uint16_t inside = spawn(T_TANK, 1, c.insideX, c.insideY, 80);
        EXPECT_EQ(lista->searchTargetAround(unit, 4, 0), inside) << c.edge;
    }
}

// Over discs of every run length: each cell is searched, and of two equal
// enemies in cells next in the disc's order the earlier one is chosen,
// whichever id is the larger.
TEST_F(TargetSelectionTest, TheSearchAroundSeesEveryCellOfTheDiscInItsOrder) {
    const uint16_t unit = spawn(T_TANK, 0, 32, 32);
    const uint16_t low = spawn(T_TANK, 1, 0, 0, 50), high = spawn(T_TANK, 1, 0, 0, 50);
    cellGrid->setObjTer(0, 0, 0);
    for (int radius : {1, 2, 3, 4, 5, 6, 7, 9, 12, 15}) {
        std::vector<std::pair<int, int>> cells;
        lista->forEachDiscCell(32, 32, radius, [&](int x, int y) {
            if (x != 32 || y != 32) cells.emplace_back(x, y);
        });
        ASSERT_FALSE(cells.empty());
        for (size_t k = 0; k < cells.size(); ++k) {
            const auto [x, y] = cells[k];
            cellGrid->setObjTer(x, y, high);
            EXPECT_EQ(lista->searchTargetAround(unit, radius, 0), high) << radius << " " << x << "," << y;
            if (k + 1 < cells.size()) {
                const auto [nx, ny] = cells[k + 1];
                cellGrid->setObjTer(nx, ny, low);
                EXPECT_EQ(lista->searchTargetAround(unit, radius, 0), high) << radius << " " << x << "," << y;
                cellGrid->setObjTer(nx, ny, 0);
            }
            cellGrid->setObjTer(x, y, 0);
        }
    }
}

TEST_F(TargetSelectionTest, TheSearchAroundAMovingUnitScansItsNextCell) {
    const uint16_t unit = spawn(T_TANK, 0, 30, 30);
    const uint16_t nearEnemy = spawn(T_TANK, 1, 31, 30, 90);
    const uint16_t farEnemy = spawn(T_TANK, 1, 36, 30, 10);
    spawn(T_FLYER, 1, 32, 30);  // air: the tank cannot hit it
    EXPECT_EQ(lista->searchTargetAround(unit, 6, 0), farEnemy);
    EXPECT_EQ(lista->searchTargetAround(unit, 4, 0), nearEnemy);
    EXPECT_EQ(lista->searchTargetAround(unit, 4, 1), 0);  // inside the minimum range
    objectPool[unit].xNext = 40;
    EXPECT_EQ(lista->searchTargetAround(unit, 4, 0), farEnemy);
    EXPECT_EQ(lista->findTargetAround(unit, 4), 1);
    objectPool[unit].xNext = 55;
    EXPECT_EQ(lista->findTargetAround(unit, 4), 0);
}

// A cell is passed by its owners only when neither layer holds a target: an
// enemy above or beneath a friend is still found.
TEST_F(TargetSelectionTest, TheSearchAroundFindsAnEnemyInEitherLayerOfAFriendsCell) {
    const uint16_t tank = spawn(T_TANK, 0, 30, 30);
    spawn(T_FLYER, 0, 32, 30);
    const uint16_t beneath = spawn(T_TANK, 1, 32, 30);
    EXPECT_EQ(lista->searchTargetAround(tank, 4, 0), beneath);
    const uint16_t aa = spawn(T_AA, 0, 40, 40);
    spawn(T_TANK, 0, 42, 40);
    const uint16_t above = spawn(T_FLYER, 1, 42, 40);
    EXPECT_EQ(lista->searchTargetAround(aa, 4, 0), above);
}

TEST_F(TargetSelectionTest, AnAntiAirUnitSeesOnlyAirAndFiresAtTargetsInTurn) {
    const uint16_t aa = spawn(T_AA, 0, 30, 30);
    const uint16_t f1 = spawn(T_FLYER, 1, 31, 30);
    const uint16_t f2 = spawn(T_FLYER, 1, 32, 30);
    const uint16_t tank = spawn(T_TANK, 1, 33, 30);
    for (uint16_t t : {f2, tank, f1}) lista->listInsert(lista->listaGuard[aa], t);
    EXPECT_EQ(lista->searchTargetAround(aa, 5, 0), f1);
    EXPECT_EQ(lista->nextTargetAfter(aa, 0), f1);
    EXPECT_EQ(lista->nextTargetAfter(aa, f1), f2);
    EXPECT_EQ(lista->nextTargetAfter(aa, f2), f1);  // wraps to the smallest
    EXPECT_EQ(lista->countTargets(aa), 2);
}

TEST_F(TargetSelectionTest, TheStrongestTargetIgnoresHologramsAndHeroes) {
    const uint16_t flyer = spawn(T_FLYER, 1, 31, 30, 10);   // damage 20 + 10
    const uint16_t tank = spawn(T_TANK, 1, 32, 30, 50);     // damage 30, more hp
    const uint16_t hero = spawn(T_TANK, 1, 33, 30, 99);
    objectPool[hero].variant = 0;
    const uint16_t holo = spawn(T_TANK, 1, 34, 30, 99);
    objectPool[holo].flags |= OBJF_HOLOGRAM;
    cTriggers heroes;
    heroes.heroes[0].range = 5;
    cTriggers* const savedTriggers = triggers;
    triggers = &heroes;
    const uint16_t g = guardWith({flyer, hero, holo, tank});
    EXPECT_EQ(lista->pickStrongestTarget(g), tank);
    EXPECT_EQ(lista->pickStrongestGroundTarget(g), tank);
    objectPool[tank].hp = 5;  // equal scores: the higher hit points, here the first
    EXPECT_EQ(lista->pickStrongestTarget(g), flyer);
    EXPECT_EQ(lista->pickStrongestGroundTarget(g), tank);
    EXPECT_EQ(lista->findGroundTargetInRange(g), hero);
    triggers = savedTriggers;
}

// An object entering a guard's ring is listed and the guard chooses in one
// walk: the nodes, lists, free list and choices must come out as the insert
// followed by a full choice leaves them, whatever shape the list has.
TEST_F(TargetSelectionTest, ListingAnEnteringObjectAndChoosingInOneWalkMatchesTheTwoSteps) {
    struct Case {
        const char* what;
        int listed;            // objects listed before, enemies and friends in turn
        uint8_t newcomerOwner;
        uint16_t newcomerHp;
        bool gap;              // the last node holds an id behind an empty slot
        bool fullPool;
        bool newcomerChosen;
    } cases[] = {
        {"an empty list", 0, 1, 40, false, false, true},
        {"a free slot in the last node, the newcomer weakest", 3, 1, 5, false, false, true},
        {"a full last node: a fresh node", 4, 1, 5, false, false, true},
        {"a friend entering a long list", 7, 0, 5, false, false, false},
        {"a stronger enemy entering", 7, 1, 99, false, false, false},
        {"the newcomer already listed", -3, 1, 5, false, false, true},
        // The newcomer takes the gap, ahead of the enemy as weak as it.
        {"an id behind a gap in the last node", 3, 1, 50, true, false, true},
        {"a full pool refuses the newcomer", 4, 1, 5, false, true, false},
        {"an unarmed guard", 3, 1, 5, false, false, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> saved[2];
        uint16_t chosen[2] = {0, 0}, newcomers[2] = {0, 0};
        int32_t refused[2] = {0, 0};
        for (int oneWalk = 0; oneWalk < 2; ++oneWalk) {
            TearDown();
            SetUp();
            const bool unarmed = std::string(c.what) == "an unarmed guard";
            const uint16_t g = spawn(unarmed ? T_HARVESTER : T_TANK, 0, 30, 30);
            const int listed = c.listed < 0 ? -c.listed : c.listed;
            for (int k = 0; k < listed; ++k) {
                const uint16_t t = spawn(T_TANK, uint8_t((k + 1) % 2), 31 + k, 31, uint16_t(60 - 5 * k));
                lista->listInsert(lista->listaGuard[g], t);
            }
            uint16_t newcomer = 0;
            if (c.listed < 0) newcomer = lista->listIds(lista->listaGuard[g]).back();
            else newcomer = spawn(T_TANK, c.newcomerOwner, 32, 29, c.newcomerHp);
            // Taking out an empty id moves the last id past the empty slot: [a, b, 0, c].
            if (c.gap) lista->listRemove(lista->listaGuard[g], 0);
            std::vector<uint16_t> heads;
            while (c.fullPool && lista->nodeFree != 0) {
                heads.push_back(0);
                lista->listInsert(heads.back(), 1);
            }
            if (oneWalk) {
                lista->insertAndPick(g, newcomer);
            } else {
                lista->listInsert(lista->listaGuard[g], newcomer);
                lista->pickBestTarget(g);
            }
            newcomers[oneWalk] = newcomer;
            saved[oneWalk] = lista->save();
            chosen[oneWalk] = lista->guardBest[g];
            refused[oneWalk] = lista->refusedInserts();
        }
        EXPECT_TRUE(saved[0] == saved[1]) << c.what;
        EXPECT_EQ(chosen[0], chosen[1]) << c.what;
        EXPECT_EQ(refused[0], refused[1]) << c.what;
        EXPECT_EQ(chosen[0] == newcomers[0], c.newcomerChosen) << c.what;
    }
}

TEST_F(TargetSelectionTest, TheFirstUnalliedCritterInRangeIsFound) {
    const uint16_t tame = spawn(50, 0, 31, 30);
    const uint16_t wild = spawn(50, 8, 32, 30);
    objectPool[wild].set<uint8_t>(OFS_INCUBATOR, 8);
    objectPool[tame].set<uint8_t>(OFS_INCUBATOR, 8);
    const uint16_t g = guardWith({tame, wild});
    EXPECT_EQ(lista->findCritterInRange(g), wild);
}


TEST_F(TargetSelectionTest, AFullTieInTheStrongestChoiceKeepsTheFirstInWalkOrder) {
    const uint16_t a = spawn(T_TANK, 1, 31, 30, 50);
    const uint16_t b = spawn(T_TANK, 1, 32, 30, 50);
    const uint16_t c = spawn(T_TANK, 1, 33, 30, 50);
    const uint16_t g = guardWith({a, b, c});
    std::vector<uint16_t> walk;
    lista->forEachId(lista->listaGuard[g], [&](uint16_t t) { walk.push_back(t); });
    ASSERT_EQ(walk.size(), 3u);
    EXPECT_EQ(lista->pickStrongestTarget(g), walk.front());
    EXPECT_EQ(lista->pickStrongestGroundTarget(g), walk.front());
    objectPool[walk.back()].hp = 51;
    EXPECT_EQ(lista->pickStrongestTarget(g), walk.back()) << "the higher hit points";
}

// Among equally weak enemies the first in list order is chosen, so the
// choice shows whether the entries target choice walks keep the list's order
// while removals move the last id into the removed one's place.
TEST_F(TargetSelectionTest, TheChoiceKeepsTheListOrderThroughRemovals) {
    std::vector<uint16_t> ids;
    for (int k = 0; k < 11; ++k) ids.push_back(spawn(T_TANK, uint8_t(k % 3 == 0 ? 0 : 1), 31 + k % 4, 31 + k / 4, 50));
    const uint16_t g = spawn(T_TANK, 0, 30, 30);
    auto firstEnemy = [&] {
        for (uint16_t t : lista->listIds(lista->listaGuard[g]))
            if (objectPool[t].player == 1) return t;
        return uint16_t(0);
    };
    for (uint16_t t : ids) {
        lista->insertAndPick(g, t);
        ASSERT_EQ(lista->guardBest[g], firstEnemy()) << "after listing " << t;
    }
    // Friends and enemies, first, middle and last, with an enemy or a friend
    // coming last each time.
    for (int k : {0, 1, 10, 4, 2, 9, 5, 3, 7, 6, 8}) {
        lista->listRemove(lista->listaGuard[g], ids[size_t(k)]);
        EXPECT_EQ(lista->pickBestTarget(g), firstEnemy()) << "after removing the " << k << "th";
    }
    EXPECT_EQ(lista->guardBest[g], 0);
}

// What a guard may attack changes with a capture, a provoked critter and a
// stance: the next choice must see it.
TEST_F(TargetSelectionTest, TheChoiceFollowsCapturesCrittersAndStances) {
    types_[50].kind = TYPEKIND_UNIT;
    types_[50].ground = 1;
    types_[50].weaponMask[0] = TARGET_GROUND | TARGET_BUILDING;  // a threat, as the tanks
    const uint16_t enemy = spawn(T_TANK, 1, 32, 30, 90);
    const uint16_t friendly = spawn(T_TANK, 0, 33, 30, 60);
    const uint16_t critter = spawn(50, kNeutralPlayer, 31, 31, 30);
    const uint16_t ally = spawn(T_TANK, 2, 31, 29, 10);
    const uint16_t g = guardWith({friendly, enemy, critter, ally});
    EXPECT_EQ(lista->pickBestTarget(g), enemy);
    ASSERT_TRUE(changeOwner(friendly, 1));
    EXPECT_EQ(lista->pickBestTarget(g), friendly) << "captured by the enemy";
    provokeCritter(critter, 1);
    EXPECT_EQ(lista->pickBestTarget(g), critter) << "a provoked wild critter";
    provokeCritter(critter, 0);
    EXPECT_EQ(lista->pickBestTarget(g), friendly) << "calmed again";
    stance(0, 2, STATUS_ENEMY);
    EXPECT_EQ(lista->pickBestTarget(g), ally) << "the alliance broken";
}

}  // namespace
