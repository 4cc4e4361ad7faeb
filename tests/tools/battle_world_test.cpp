// The headless battle world: each load after clear() starts as a new battle.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle_world.h"
#include "global_heap.h"
#include "guard_mask_writer.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/sight/targeting.h"

namespace {

constexpr uint16_t kTank = 4;

// A guard map kept over clear() keeps lists naming the last load's objects,
// whose records the pool no longer holds: here the guard's foe of the first
// load comes back at its id as the guard's friend, and stale attackable
// entries would make the guard choose it.
TEST(BattleWorldTest, ALoadAfterClearFindsNoGuardListOfTheLastOne) {
    ensureHeap();
    tTypeInfo* const savedTypes = typeInfoTable;
    const tMapSize savedSize = battleMapSize;
    const tListaHooks savedHooks = listaHooks;
    listaHooks.canAttackLayer = [](uint16_t, int layer) { return int(layer == WEAPON_LAYER_GROUND); };
    auto types = std::make_unique<tTypeInfo[]>(kTypeCount);
    std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
    tTypeInfo& tank = types[kTank];
    tank.kind = TYPEKIND_UNIT;
    tank.ground = 1;
    tank.weaponMask[0] = TARGET_GROUND | TARGET_BUILDING;
    tank.range = 6;
    tank.maxHp = 100;
    typeInfoTable = types.get();
    battleMapSize.set(64, 64);
    {
        BattleWorld w;
        ASSERT_EQ(w.table.allocate(2), 1);
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q) w.table.setStance(p == q ? STATUS_ALLY : STATUS_ENEMY, p, q);
        const auto masks = buildGuardMaskSection(makeGuardMasks());
        ASSERT_EQ(w.sight.adoptSightShapes(masks.data(), masks.size()), 1);
        const auto place = [&](uint8_t owner, int x, int y) {
            const uint16_t id = w.lists.allocUnit();
            tObject& o = objectPool[id];
            resetObjectRecord(o);
            o.setType(kTank);
            o.player = o.techOwner = owner;
            o.variant = kNoHero;
            o.hp = 100;
            o.xCel = o.xNext = uint8_t(x);
            o.yCel = o.yNext = uint8_t(y);
            w.grid->setObjTer(x, y, id);
            return id;
        };
        const auto guard = [&](uint16_t id) {
            w.sight.addGuard(id, cLista::guardRangeOf(id), cLista::guardMinRangeOf(id));
        };
        const uint16_t g = place(0, 30, 30);
        const uint16_t e = place(1, 32, 30);
        guard(g);
        ASSERT_EQ(w.sight.guardBest[g], e);

        w.clear();
        ASSERT_EQ(place(0, 30, 30), g);
        ASSERT_EQ(place(0, 32, 30), e) << "the foe's id, now a friend";
        guard(g);
        EXPECT_EQ(w.sight.guardBest[g], 0) << "a friend chosen";
        EXPECT_EQ(w.sight.listIds(w.sight.listaGuard[g]), std::vector<uint16_t>{e});
        // Target choice over the rebuilt list agrees.
        EXPECT_EQ(w.sight.pickBestTarget(g), 0);
        EXPECT_TRUE(w.sight.isGuard(g));
    }
    typeInfoTable = savedTypes;
    battleMapSize = savedSize;
    listaHooks = savedHooks;
}

}  // namespace
