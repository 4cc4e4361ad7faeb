// The guard map: packed id lists, guard squares, range rings, enter and leave
// notifications, the threat queries and the "[GUARD_MSK]" reader.
#include "world/sight/lista.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/byte_codec.h"
#include "data_file_writer.h"
#include "spatial_fixture.h"
#include "test_support.h"

namespace {

using ListaTest = SpatialFixture;

TEST_F(ListaTest, AFifthIdTakesASecondNodeAndAnyRemovalRepacksIntoTheFirst) {
    for (int removed = 0; removed < 5; ++removed) {
        uint16_t head = 0;
        const int32_t before = lista->nodeCount;
        for (uint16_t id = 11; id <= 15; ++id) ASSERT_EQ(lista->listInsert(head, id), 1);
        EXPECT_EQ(lista->nodeCount, before + 2);
        lista->listRemove(head, uint16_t(11 + removed));
        std::vector<uint16_t> expected = {11, 12, 13, 14};
        if (removed < 4) expected[size_t(removed)] = 15;
        EXPECT_EQ(lista->listIds(head), expected) << "removed " << 11 + removed;
        EXPECT_EQ(lista->nodeCount, before + 1);
        lista->listFree(head);
        EXPECT_EQ(head, 0);
        EXPECT_EQ(lista->nodeCount, before);
    }
}

// The guards' and squares' lists are kept flat and write their nodes only for
// the saved form: the saved nodes, free list and count must come out exactly
// as plain chains of nodes (other heads) leave them through the same inserts,
// removals and frees: the removed id's place taken by the last, a node emptied
// given back, the pool counted by ceil(length / 4); and the same after a restore.
TEST_F(ListaTest, GuardAndSquareListsKeepTheirNodesThroughInsertsRemovalsAndARestore) {
    uint16_t* heads[] = {&lista->listaGuard[5], &lista->listaGuard[6], &lista->mapaGuard[3]};
    auto plain = std::make_unique<cLista>();
    uint16_t plainHeads[3] = {0, 0, 0};
    std::vector<uint16_t> model[3];
    const int32_t before = lista->nodeCount;
    const auto sameNodes = [&](int op) {
        const std::vector<uint8_t> a = lista->save(), b = plain->save();
        const size_t nodeBytes = size_t(kGuardNodes) * 8;
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + nodeBytes, b.begin())) << "nodes after op " << op;
        EXPECT_EQ(lista->nodeFree, plain->nodeFree) << "after op " << op;
        for (size_t j = 0; j < 3; ++j) EXPECT_EQ(*heads[j], plainHeads[j]) << "list " << j << " after op " << op;
    };
    uint32_t seed = 12345;
    for (int op = 0; op < 1500; ++op) {
        seed = seed * 1103515245u + 12345u;
        const size_t k = (seed >> 8) % 3;
        const uint16_t id = uint16_t(1 + (seed >> 12) % 23);
        std::vector<uint16_t>& m = model[k];
        const auto at = std::find(m.begin(), m.end(), id);
        // More inserts than removals early, the reverse late, so lists grow
        // past several nodes and shrink back to nothing; now and then a
        // whole list is freed.
        if (op % 211 == 210) {
            lista->listFree(*heads[k]);
            plain->listFree(plainHeads[k]);
            m.clear();
        } else if (((seed >> 20) % 10) < (op < 750 ? 6u : 3u)) {
            ASSERT_EQ(lista->listInsert(*heads[k], id), 1);
            plain->listInsert(plainHeads[k], id);
            if (at == m.end()) m.push_back(id);
        } else {
            lista->listRemove(*heads[k], id);
            plain->listRemove(plainHeads[k], id);
            if (at != m.end()) *at = m.back(), m.pop_back();
        }
        int32_t nodes = 0;
        for (size_t j = 0; j < 3; ++j) {
            ASSERT_EQ(lista->listIds(*heads[j]), model[j]) << "list " << j << " after op " << op;
            nodes += int32_t((model[j].size() + 3) / 4);
        }
        ASSERT_EQ(lista->nodeCount, before + nodes) << "after op " << op;
        if (op % 97 == 0) sameNodes(op);
        if (op == 700) {
            const std::vector<uint8_t> saved = lista->save();
            ASSERT_EQ(lista->restore(saved.data(), saved.size()), 1);
            sameNodes(op);
        }
    }
    sameNodes(1500);
    lista->writeNodes();
    plain->writeNodes();
    EXPECT_TRUE(std::equal(lista->idNodes, lista->idNodes + kGuardNodes, plain->idNodes,
                           [](const tGuardNode& a, const tGuardNode& b) { return a.w0 == b.w0 && a.w1 == b.w1; }));
}

TEST_F(ListaTest, AnIdIsListedOnceAndRemovingAnAbsentIdChangesNothing) {
    uint16_t head = 0;
    EXPECT_EQ(lista->listInsert(head, 7), 1);
    EXPECT_EQ(lista->listInsert(head, 7), 1);
    lista->listRemove(head, 9);
    EXPECT_EQ(lista->listIds(head), std::vector<uint16_t>{7});
    lista->listRemove(head, 7);
    EXPECT_EQ(head, 0);
    EXPECT_EQ(lista->nodeCount, 0);
}

TEST_F(ListaTest, AGuardListFindsAnIdAtEveryPlaceForEveryLength) {
    // Lengths around the searches' blocks of eight and sixteen ids: a
    // removal puts the last id into the removed one's place, a second
    // insert of a listed id and the removal of an absent one change nothing.
    uint16_t& head = lista->listaGuard[100];
    for (uint16_t length = 1; length <= 40; ++length) {
        for (uint16_t place = 0; place < length; ++place) {
            std::vector<uint16_t> ids;
            for (uint16_t k = 0; k < length; ++k) ids.push_back(uint16_t(200 + 7 * k));
            for (const uint16_t id : ids) lista->listInsert(head, id);
            lista->listInsert(head, ids[place]);
            lista->listRemove(head, 199);
            ASSERT_EQ(lista->listIds(head), ids) << "length " << length << ", place " << place;
            lista->listRemove(head, ids[place]);
            ids[place] = ids.back();
            ids.pop_back();
            ASSERT_EQ(lista->listIds(head), ids) << "length " << length << ", place " << place;
            lista->listFree(head);
        }
    }
    EXPECT_EQ(lista->nodeCount, 0);
}

TEST_F(ListaTest, AFullPoolRefusesTheInsertCountsItAndKeepsEveryList) {
    std::vector<uint16_t> heads(kGuardNodes - 1, 0);
    for (size_t i = 0; i < heads.size(); ++i) ASSERT_EQ(lista->listInsert(heads[i], uint16_t(1 + i % 4000)), 1);
    EXPECT_EQ(lista->nodeFree, 0);
    EXPECT_EQ(lista->nodeCount, kGuardNodes - 1);
    uint16_t extra = 0;
    EXPECT_EQ(lista->listInsert(extra, 5), 0);
    EXPECT_EQ(lista->listInsert(heads[0], 1), 0);  // refused even when already listed
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(lista->refusedInserts(), 2);
    EXPECT_EQ(lista->nodeHighWater(), kGuardNodes - 1);
    for (size_t i = 0; i < heads.size(); i += 997)
        EXPECT_EQ(lista->listIds(heads[i]), std::vector<uint16_t>{uint16_t(1 + i % 4000)});
    lista->listFree(heads[3]);
    EXPECT_EQ(lista->listInsert(extra, 5), 1);
}

std::vector<int> squaresOf(const cLista& l, uint16_t id) {
    std::vector<int> squares;
    for (int sq = 0; sq < kGuardSquares; ++sq)
        if (l.listContains(l.mapaGuard[sq], id)) squares.push_back(sq);
    return squares;
}

TEST_F(ListaTest, AGuardSitsInTheSquaresItsRangeTouches) {
    battleMapSize.set(256, 256);
    const uint16_t g = spawn(T_TANK, 0, 20, 20);
    lista->addGuard(g, 5, 0);
    EXPECT_EQ(squaresOf(*lista, g), (std::vector<int>{0, 1, 16, 17}));
    EXPECT_EQ(lista->isGuard(g), 1);
    lista->removeGuard(g);
    lista->addGuard(g, 12, 0);
    EXPECT_EQ(squaresOf(*lista, g), (std::vector<int>{0, 1, 2, 16, 17, 18, 32, 33, 34}));
    // Removed with a range that has shrunk since: still gone from every square.
    lista->removeGuard(g, 5);
    EXPECT_TRUE(squaresOf(*lista, g).empty());
    EXPECT_EQ(lista->isGuard(g), 0);
    EXPECT_EQ(lista->nodeCount, 0);
}

TEST_F(ListaTest, AGuardWhoseRegisteredRangeIsUnknownIsRemovedFromEverySquare) {
    const uint16_t g = spawn(T_TANK, 0, 20, 20);
    lista->addGuard(g, 12, 0);
    cLista restored;  // the lists as a restored game holds them, without the ranges
    const std::vector<uint8_t> saved = lista->save();
    ASSERT_EQ(restored.restore(saved.data(), saved.size()), 1);
    restored.removeGuard(g, 3);
    EXPECT_TRUE(squaresOf(restored, g).empty());
}

TEST_F(ListaTest, TheGuardSquaresAreClippedToTheMap) {
    const uint16_t g = spawn(T_TANK, 0, 62, 1);
    lista->addGuard(g, 15, 0);  // map is 64 x 64: x 47..63, y 0..16
    EXPECT_EQ(squaresOf(*lista, g), (std::vector<int>{2 * 16, 2 * 16 + 1, 3 * 16, 3 * 16 + 1}));
}

TEST_F(ListaTest, TheRingSkipsCellsInsideTheMinimumRange) {
    const uint16_t g = spawn(T_TANK, 0, 30, 30);
    const uint16_t near = spawn(T_HARVESTER, 1, 32, 30);
    const uint16_t far = spawn(T_HARVESTER, 1, 33, 30);
    lista->addGuard(g, 6, 2);
    EXPECT_FALSE(lista->listContains(lista->listaGuard[g], near));
    EXPECT_TRUE(lista->listContains(lista->listaGuard[g], far));
    EXPECT_EQ(lista->inRangeRing(g, 32, 30, 6, 2), 0);
    EXPECT_EQ(lista->inRangeRing(g, 33, 30, 6, 2), 1);
}

TEST_F(ListaTest, ABuildingTargetIsInRangeWhenAnyFootprintCellIs) {
    const uint16_t tower = spawn(T_TOWER, 0, 20, 20);  // cells (20..21, 20..21)
    EXPECT_EQ(lista->inRangeRing(tower, 28, 21, 7, 0), 1);  // 7 from (21, 21)
    EXPECT_EQ(lista->inRangeRing(tower, 29, 21, 7, 0), 0);
    EXPECT_EQ(lista->inRangeRing(tower, 13, 20, 7, 0), 1);  // 7 from (20, 20)
}

TEST_F(ListaTest, InCircleBeyondTheMasksIsASquareTest) {
    EXPECT_EQ(lista->inCircle(100, 100, 120, 80, 20), 1);
    EXPECT_EQ(lista->inCircle(100, 100, 121, 80, 20), 0);
    EXPECT_EQ(lista->inCircle(100, 100, 110, 110, 10), 0);  // a disc within the masks
    EXPECT_EQ(lista->inCircle(100, 100, 107, 107, 10), 1);
}

TEST_F(ListaTest, AnEnteringObjectJoinsTheListsOfEveryGuardWhoseRingHoldsIt) {
    const uint16_t a = spawn(T_TANK, 0, 20, 20);
    const uint16_t b = spawn(T_TANK, 0, 24, 20);
    const uint16_t enemy = spawn(T_TANK, 1, 10, 20);
    guard(a);
    guard(b);
    guard(enemy);
    EXPECT_EQ(lista->guardBest[a], 0);
    for (int i = 0; i < 8; ++i) step(enemy, 2);  // east to (18, 20)
    EXPECT_EQ(lista->guardBest[a], enemy);
    EXPECT_EQ(lista->guardBest[b], enemy);
    // The moving guard is skipped in its own square's notifications.
    EXPECT_FALSE(lista->listContains(lista->listaGuard[enemy], enemy));
    for (int i = 0; i < 8; ++i) step(enemy, 6);  // back west
    EXPECT_EQ(lista->guardBest[a], 0);
    EXPECT_EQ(lista->guardBest[b], 0);
    EXPECT_FALSE(lista->listContains(lista->listaGuard[a], enemy));
}

// A guard's scan lists each object in its ring once, a building met in
// several cells too, after what its list held; a second scan adds nothing.
TEST_F(ListaTest, AScanListsEachObjectInTheRingOnceAfterWhatTheListHeld) {
    const uint16_t g = spawn(T_TANK, 0, 20, 20);
    const uint16_t held = spawn(T_TANK, 1, 60, 60);
    const uint16_t tower = spawn(T_TOWER, 1, 22, 21);  // cells (22..23, 21..22)
    const uint16_t near = spawn(T_TANK, 1, 18, 19, 50), friendly = spawn(T_TANK, 0, 20, 17);
    lista->listInsert(lista->listaGuard[g], held);
    guard(g);
    std::vector<uint16_t> listed = lista->listIds(lista->listaGuard[g]);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), held);
    std::vector<uint16_t> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint16_t>{held, tower, near, friendly}));
    EXPECT_EQ(lista->guardBest[g], near);  // the weaker of the two foes
    guard(g);
    EXPECT_EQ(lista->listIds(lista->listaGuard[g]), listed);
}

TEST_F(ListaTest, ALeavingTargetMakesItsGuardChooseAgain) {
    const uint16_t g = spawn(T_TANK, 0, 20, 20);
    const uint16_t weak = spawn(T_TANK, 1, 23, 20, 40);
    const uint16_t strong = spawn(T_TANK, 1, 20, 23, 90);
    guard(g);
    EXPECT_EQ(lista->guardBest[g], weak);
    for (int i = 0; i < 6; ++i) step(weak, 2);
    EXPECT_EQ(lista->guardBest[g], strong);
    lista->removeGuard(g);
    EXPECT_EQ(lista->guardBest[g], 0);
    EXPECT_EQ(lista->listaGuard[g], 0);
}

TEST_F(ListaTest, ThreatQueriesNameTheGuardsCoveringACell) {
    const uint16_t tower = spawn(T_TOWER, 1, 40, 40);
    guard(tower);
    EXPECT_EQ(lista->isCellThreatened(44, 40, 0), 1);
    EXPECT_EQ(lista->isCellThreatened(44, 40, 1), 0);  // its own player
    EXPECT_EQ(lista->isCellThreatened(50, 40, 0), 0);
    EXPECT_EQ(lista->isCellGuardedByType(44, 40, 1, T_TOWER), tower);
    EXPECT_EQ(lista->isCellGuardedByType(44, 40, 1, T_TANK), 0);
    EXPECT_EQ(lista->isCellGuardedByType(44, 40, 0, T_TOWER), 0);
}

// A crowded square's guards are first sorted out by their reach, several at
// a time: each cell's query must still name exactly the guards listed in its
// square whose ring holds it, whatever a guard's place in the list, for
// units of every range, a building, and guards whose range a restored game
// does not know.
TEST_F(ListaTest, ACellIsGuardedByExactlyTheListedGuardsWhoseRingHoldsIt) {
    std::vector<uint16_t> guards;
    for (int k = 0; k < 21; ++k) {
        const uint16_t type = uint16_t(30 + k);
        types_[type] = types_[T_TANK];
        types_[type].range = uint8_t(1 + k % 15);
        types_[type].minRange = uint8_t(k % 3);
        guards.push_back(spawn(type, uint8_t(k % 3), 14 + (k * 7) % 23, 12 + (k * 5) % 27));
    }
    guards.push_back(spawn(T_TOWER, 1, 27, 20));
    for (uint16_t g : guards) guard(g);
    cLista restored;  // the same lists without the registered ranges
    const std::vector<uint8_t> saved = lista->save();
    ASSERT_EQ(restored.restore(saved.data(), saved.size()), 1);
    for (const cLista* l : {static_cast<const cLista*>(lista), static_cast<const cLista*>(&restored)}) {
        for (int x = 0; x < kMapSide; ++x)
            for (int y = 0; y < kMapSide; ++y)
                for (uint16_t g : guards) {
                    const tObject& o = objectPool[g];
                    const bool holds = l->listContains(l->mapaGuard[cLista::squareOf(x, y)], g) &&
                                       l->inRangeRing(g, x, y, cLista::guardRangeOf(g), cLista::guardMinRangeOf(g));
                    ASSERT_EQ(l->isCellGuardedByType(x, y, o.player, o.tipo), holds ? g : 0)
                        << "guard " << g << " at (" << x << ", " << y << ")";
                }
        // A cell far off the map shares the square's list but no ring.
        for (uint16_t g : guards)
            EXPECT_EQ(l->isCellGuardedByType(27 + 256 * 20, 20, objectPool[g].player, objectPool[g].tipo), 0);
    }
}

TEST_F(ListaTest, RangesOutsideTheMasksAreClamped) {
    types_[T_TANK].range = 200;
    const uint16_t g = spawn(T_TANK, 0, 30, 30);
    EXPECT_EQ(cLista::guardRangeOf(g), 15);
    lista->addGuard(g, 200, 0);
    EXPECT_EQ(lista->inRangeRing(g, 45, 30, 200, 0), 1);  // used as radius 15
    EXPECT_EQ(lista->inRangeRing(g, 46, 30, 200, 0), 0);
    EXPECT_EQ(lista->inRangeRing(g, 45, 30, 200, 99), 0);  // minimum range 15 too
    lista->removeGuard(g);
    EXPECT_EQ(lista->nodeCount, 0);
}

TEST_F(ListaTest, ResearchRescanWidensTheRangesOfTheGuardsOfTwoTypes) {
    const uint16_t g = spawn(T_TANK, 0, 30, 30);
    const uint16_t far = spawn(T_HARVESTER, 1, 38, 30);
    guard(g);
    EXPECT_FALSE(lista->listContains(lista->listaGuard[g], far));
    types_[T_TANK].range = 9;
    lista->rescanGuardsOfTypes(0, T_AA, T_TANK);
    EXPECT_TRUE(lista->listContains(lista->listaGuard[g], far));
    lista->removeGuard(g);
    EXPECT_EQ(lista->nodeCount, 0);
}

// --- "[GUARD_MSK]" ---

TEST_F(ListaTest, TheSectionIsReadFromTheDataFile) {
    testsupport::TempDir dir;
    DataFileWriter data;
    data.addSection("[GUARD_MSK]", buildGuardMaskSection(makeGuardMasks()));
    ASSERT_TRUE(data.write(dir.file("v.dat")));
    cLista fresh;
    ASSERT_EQ(fresh.loadSightShapes(dir.file("v.dat")), 1);
    EXPECT_EQ(std::memcmp(fresh.circleMask, lista->circleMask, sizeof fresh.circleMask), 0);
    EXPECT_EQ(std::memcmp(fresh.shapeCount, lista->shapeCount, sizeof fresh.shapeCount), 0);
    EXPECT_GT(fresh.shapeCount[15][kFullDisc], 600);
    fresh.freeSightShapes();
    EXPECT_FALSE(fresh.hasSightShapes());

    DataFileWriter empty;
    empty.addSection("[OTHER]", {1, 2, 3});
    ASSERT_TRUE(empty.write(dir.file("e.dat")));
    EXPECT_EQ(fresh.loadSightShapes(dir.file("e.dat")), 0);
}

TEST_F(ListaTest, ASectionWhoseShapesLeaveTheBlobIsRefusedAndChangesNothing) {
    const tGuardMaskParts good = makeGuardMasks();
    const int32_t blob = int32_t(good.blob.size());
    struct Case {
        const char* what;
        void (*spoil)(tGuardMaskParts&, int32_t);
    } cases[] = {
        {"offset past the blob", [](tGuardMaskParts& p, int32_t n) { p.offsets[20] = n; }},
        {"negative offset", [](tGuardMaskParts& p, int32_t) { p.offsets[3] = -2; }},
        {"count past the blob", [](tGuardMaskParts& p, int32_t) { p.counts[143] = 0xFFFF; }},
        {"pair outside the masks", [](tGuardMaskParts& p, int32_t) { p.blob[0] = 40; }},
    };
    for (const auto& c : cases) {
        tGuardMaskParts bad = good;
        c.spoil(bad, blob);
        const auto bytes = buildGuardMaskSection(bad);
        cLista fresh;
        EXPECT_EQ(fresh.adoptSightShapes(bytes.data(), bytes.size()), 0) << c.what;
        EXPECT_FALSE(fresh.hasSightShapes()) << c.what;
        EXPECT_EQ(fresh.shapeCount[15][8], 0) << c.what;
    }
    auto bytes = buildGuardMaskSection(good);
    storeLe<int32_t>(bytes.data() + kGuardMskBlobSizeOffset, blob + 2);  // claims more than follows
    EXPECT_EQ(lista->adoptSightShapes(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(lista->adoptSightShapes(bytes.data(), 100), 0);  // short
    EXPECT_TRUE(lista->hasSightShapes());  // the shapes adopted before stay
}

TEST_F(ListaTest, AnIdCountsAsListedWhileAnyGuardListHoldsItAndARestoreCountsAgain) {
    const uint16_t a = spawn(T_TANK, 0, 20, 20), b = spawn(T_TANK, 0, 40, 40);
    constexpr uint16_t kId = 77;
    lista->listInsert(lista->mapaGuard[3], kId);  // a square's list is not a guard's
    EXPECT_FALSE(lista->mayBeListed(kId));
    lista->listInsert(lista->listaGuard[a], kId);
    lista->listInsert(lista->listaGuard[a], kId);  // already listed: counted once
    lista->insertAndPick(b, kId);
    lista->listRemove(lista->listaGuard[a], kId);
    EXPECT_TRUE(lista->mayBeListed(kId));
    const std::vector<uint8_t> bytes = lista->save();
    lista->listFree(lista->listaGuard[b]);
    EXPECT_FALSE(lista->mayBeListed(kId));
    ASSERT_EQ(lista->restore(bytes.data(), bytes.size()), 1);
    EXPECT_TRUE(lista->mayBeListed(kId));
    lista->removeGuard(b);
    EXPECT_FALSE(lista->mayBeListed(kId));
}

// Emptying the lists in place must leave exactly what a new guard map holds
// (the node words, heads and free list, no id counted as listed, no guard
// registered), and the next inserts must take the same nodes as on a new one.
TEST_F(ListaTest, ClearedListsAreThoseOfANewGuardMapAndTakeItsNodesAgain) {
    const uint16_t g = spawn(T_TANK, 0, 20, 20), other = spawn(T_TANK, 1, 22, 20);
    lista->addGuard(g, 6, 0);
    lista->insertAndPick(g, other);
    for (uint16_t id = 30; id < 60; ++id) lista->listInsert(lista->mapaGuard[7], id);
    lista->listRemove(lista->mapaGuard[7], 41);  // a node given back, out of order
    ASSERT_TRUE(lista->mayBeListed(other));
    lista->clearGuardLists();
    auto fresh = std::make_unique<cLista>();
    const auto sameAsFresh = [&](const char* when) {
        const std::vector<uint8_t> a = lista->save(), b = fresh->save();
        const size_t nodeBytes = size_t(kGuardNodes) * 8, listsAt = nodeBytes + size_t(kMaskRadii) * kMaskBytes;
        const size_t listBytes = 2 * size_t(kGuardSquares) + 4 * size_t(kGuardObjects) + 2 + 4;
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + long(nodeBytes), b.begin())) << "nodes " << when;
        EXPECT_TRUE(std::equal(a.begin() + long(listsAt), a.begin() + long(listsAt + listBytes), b.begin() + long(listsAt)))
            << "heads, choices and pool " << when;
        EXPECT_EQ(lista->syncChecksum(1), fresh->syncChecksum(1)) << when;
    };
    sameAsFresh("after the clear");
    EXPECT_FALSE(lista->mayBeListed(other));
    EXPECT_EQ(lista->isGuard(g), 0);
    for (uint16_t id = 1; id < 20; ++id) {
        ASSERT_EQ(lista->listInsert(lista->listaGuard[9], id), 1);
        fresh->listInsert(fresh->listaGuard[9], id);
    }
    sameAsFresh("after new inserts");
    EXPECT_TRUE(lista->hasSightShapes());  // the data file's shapes stay
}

// Writes `to` over the first slot of guard g's list that holds `from`,
// through the saved form, which a restore takes without asking whether an
// id comes twice.
void respellThroughSave(uint16_t g, uint16_t from, uint16_t to) {
    std::vector<uint8_t> bytes = lista->save();
    for (uint16_t n = lista->listaGuard[g]; n != 0;) {
        uint8_t* at = bytes.data() + 8 * size_t(n);
        const uint32_t w[2] = {loadLe<uint32_t>(at), loadLe<uint32_t>(at + 4)};
        for (int s = 0; s < 4; ++s) {
            const int shift = (s & 1) * 12;
            if (((w[s / 2] >> shift) & 0xFFF) != from) continue;
            storeLe<uint32_t>(at + 4 * (s / 2), (w[s / 2] & ~(0xFFFu << shift)) | (uint32_t(to) << shift));
            ASSERT_EQ(lista->restore(bytes.data(), bytes.size()), 1);
            return;
        }
        n = uint16_t((w[0] >> 24) | ((w[1] >> 24) << 8));
    }
    FAIL() << from << " is not listed";
}

// A step read in one walk of the square must change the lists, the pool and
// the choices exactly as leaving the old cell and then entering the new one
// do: every removal before every insert, each in the square's guard order;
// also for a restored list that holds the walker twice, and with a pool so
// full that some of the step's inserts are refused.
TEST_F(ListaTest, AStepReadInOneWalkChangesEverythingAsLeavingThenEnteringDo) {
    // East across the square edge at x = 32, north, then back west.
    std::vector<int> path(14, 2);
    path.insert(path.end(), 3, 0);
    path.insert(path.end(), 14, 6);
    for (const int freeNodes : {-1, 3}) {
        // Each state kept as a hash of its saved bytes.
        std::vector<size_t> states[2];
        int32_t refused[2] = {0, 0};
        for (int oneWalk = 0; oneWalk < 2; ++oneWalk) {
            TearDown();
            SetUp();
            std::vector<uint16_t> walkers;
            for (int k = 0; k < 3; ++k)
                walkers.push_back(spawn(T_TANK, uint8_t(k % 2), 22, 26 + 3 * k, uint16_t(50 + k)));
            for (int x = 24; x <= 40; x += 4)
                for (int y = 22; y <= 38; y += 4) guard(spawn(T_TANK, uint8_t((x + y) / 4 % 2), x, y, uint16_t(x + y)));
            guard(spawn(T_TOWER, 1, 36, 30));
            guard(walkers[2]);  // a guard that walks is passed over in its own square
            const uint16_t twice = spawn(T_TANK, 1, 23, 27), stand = spawn(T_TANK, 0, 30, 31);
            guard(twice);
            lista->listInsert(lista->listaGuard[twice], stand);
            respellThroughSave(twice, stand, walkers[0]);
            const std::vector<uint16_t> listed = lista->listIds(lista->listaGuard[twice]);
            ASSERT_EQ(std::count(listed.begin(), listed.end(), walkers[0]), 2);
            // Plain chains of one node fill the pool but for a few nodes.
            std::vector<uint16_t> filler(kGuardNodes, 0);
            for (size_t i = 0; freeNodes >= 0 && lista->nodeFree != 0; ++i) lista->listInsert(filler[i], 7);
            for (int i = 0; i < freeNodes; ++i) lista->listFree(filler[size_t(i)]);
            for (int d : path) {
                for (uint16_t w : walkers) {
                    tObject& o = objectPool[w];
                    const int x = o.xCel, y = o.yCel, nx = x + kDirX[d], ny = y + kDirY[d];
                    if (!oneWalk) {
                        step(w, d);
                    } else {
                        grid_->setObject(LAYER_GROUND, x, y, 0);
                        grid_->setObject(LAYER_GROUND, nx, ny, w);
                        o.xCel = o.xNext = uint8_t(nx);
                        o.yCel = o.yNext = uint8_t(ny);
                        lista->objectCrossesCell(w, x, y, nx, ny);
                    }
                    const std::vector<uint8_t> saved = lista->save();
                    states[oneWalk].push_back(std::hash<std::string_view>{}(
                        std::string_view(reinterpret_cast<const char*>(saved.data()), saved.size())));
                }
            }
            refused[oneWalk] = lista->refusedInserts();
        }
        ASSERT_EQ(states[0].size(), states[1].size());
        for (size_t k = 0; k < states[0].size(); ++k)
            ASSERT_EQ(states[0][k], states[1][k]) << "after step " << k << ", free nodes " << freeNodes;
        EXPECT_EQ(refused[0], refused[1]);
        EXPECT_EQ(refused[0] > 0, freeNodes >= 0);
    }
}

}  // namespace

// --- saved form ---

namespace {

using ListaSavedTest = SpatialFixture;

TEST_F(ListaSavedTest, ASavedStateRestoresWithItsListsChoicesAndSight) {
    const uint16_t g = spawn(T_TANK, 0, 20, 20);
    const uint16_t enemy = spawn(T_TANK, 1, 23, 20);
    guard(g);
    lista->shareVision(0);
    lista->addSight(20, 20, 6, kFullDisc);
    const std::vector<uint8_t> bytes = lista->save();
    ASSERT_EQ(bytes.size(), cLista::kSavedBytes);
    cLista restored;  // the masks and shapes come from the data file
    const auto section = buildGuardMaskSection(makeGuardMasks());
    ASSERT_EQ(restored.adoptSightShapes(section.data(), section.size()), 1);
    ASSERT_EQ(restored.restore(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(restored.save(), bytes);
    EXPECT_EQ(restored.guardBest[g], enemy);
    EXPECT_EQ(restored.isGuard(g), 1);
    EXPECT_EQ(restored.sightAt(20, 20), 2);  // the guard's own sight and the extra source
    restored.removeGuard(g);
    EXPECT_EQ(restored.nodeCount, 0);
}

TEST_F(ListaSavedTest, AStateWhoseListsDoNotHoldTogetherIsRefused) {
    const uint16_t g = spawn(T_TANK, 0, 20, 20);
    spawn(T_TANK, 1, 23, 20);
    guard(g);
    const std::vector<uint8_t> good = lista->save();
    const size_t squares = kGuardNodes * 8 + kMaskRadii * kMaskBytes;
    const size_t nodeFreeAt = squares + 2 * kGuardSquares + 4 * kGuardObjects;
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> value;
    } cases[] = {
        {"a square list sharing the free list's head", squares, {uint8_t(good[nodeFreeAt]), uint8_t(good[nodeFreeAt + 1])}},
        {"a free head past the pool", nodeFreeAt, {0xFF, 0xFF}},
        {"a node count that does not match", nodeFreeAt + 2, {9, 0, 0, 0}},
        {"a choice past the pool", squares + 2 * kGuardSquares + 2 * kGuardObjects, {0, 0x10}},
        {"a node with an empty first slot", 8, {0, 0, 0, 0}},
        {"a negative share count", cLista::kSavedBytes - 4, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        std::copy(c.value.begin(), c.value.end(), bad.begin() + long(c.offset));
        cLista fresh;
        EXPECT_EQ(fresh.restore(bad.data(), bad.size()), 0) << c.what;
        EXPECT_EQ(fresh.nodeCount, 0) << c.what;
        EXPECT_EQ(fresh.sightAt(5, 5), kSightNeverExplored) << c.what;
    }
    // The free list's first node linking past the pool, or back to itself.
    const uint16_t freeHead = uint16_t(good[nodeFreeAt] | good[nodeFreeAt + 1] << 8);
    for (const uint16_t link : {uint16_t(kGuardNodes), freeHead}) {
        std::vector<uint8_t> bad = good;
        bad[8 * size_t(freeHead) + 3] = uint8_t(link);  // a link's low byte tops the first word, its high byte the second
        bad[8 * size_t(freeHead) + 7] = uint8_t(link >> 8);
        cLista fresh;
        EXPECT_EQ(fresh.restore(bad.data(), bad.size()), 0) << link;
    }
    cLista fresh;
    EXPECT_EQ(fresh.restore(good.data(), good.size() - 1), 0);
}

// A saved form holding one list of square 0 in nodes 1.., the rest of the
// pool free: each node's four slots as given, chained in order.
std::vector<uint8_t> formWithList(const std::vector<std::array<uint16_t, 4>>& list) {
    std::vector<uint8_t> form(cLista::kSavedBytes, 0);
    ByteWriter w(form.data(), form.size());
    auto node = [&](size_t n, const std::array<uint16_t, 4>& ids, uint32_t next) {
        w.u32(8 * n, ids[0] | uint32_t(ids[1]) << 12 | (next & 0xFF) << 24);
        w.u32(8 * n + 4, ids[2] | uint32_t(ids[3]) << 12 | (next >> 8) << 24);
    };
    const size_t used = list.size();
    for (size_t n = 1; n <= used; ++n) node(n, list[n - 1], n == used ? 0 : uint32_t(n + 1));
    for (size_t n = used + 1; n < size_t(kGuardNodes); ++n) node(n, {}, n + 1 == size_t(kGuardNodes) ? 0 : uint32_t(n + 1));
    const size_t squares = kGuardNodes * 8 + kMaskRadii * kMaskBytes;
    const size_t nodeFreeAt = squares + 2 * kGuardSquares + 4 * kGuardObjects;
    w.u16(squares, 1);
    w.u16(nodeFreeAt, uint16_t(used + 1));
    w.i32(nodeFreeAt + 2, int32_t(used));
    return form;
}

// Every node of an id list but the last is full; the last fills its slots
// in order from the first.
TEST(ListaSavedForm, AnIdListPassesOnlyWithItsNodesPacked) {
    struct Case {
        const char* what;
        std::vector<std::array<uint16_t, 4>> list;
        bool sound;
    } cases[] = {
        {"one full node", {{1, 2, 3, 4}}, true},
        {"one id", {{1, 0, 0, 0}}, true},
        {"two ids", {{1, 2, 0, 0}}, true},
        {"three ids", {{1, 2, 3, 0}}, true},
        {"a full node, then two ids", {{1, 2, 3, 4}, {5, 4095, 0, 0}}, true},
        {"an empty first slot", {{0, 2, 3, 4}}, false},
        {"an empty node", {{0, 0, 0, 0}}, false},
        {"a gap after the first id", {{1, 0, 3, 0}}, false},
        {"a gap before the last slot", {{1, 2, 0, 4}}, false},
        {"only the first and last slots", {{1, 0, 0, 4}}, false},
        {"a node short of full before the last", {{1, 2, 3, 0}, {5, 0, 0, 0}}, false},
        {"a first node with one slot empty", {{1, 2, 0, 4}, {5, 6, 7, 8}}, false},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> form = formWithList(c.list);
        EXPECT_EQ(cLista::savedFormSound(form.data(), form.size()), c.sound) << c.what;
    }
}

}  // namespace
