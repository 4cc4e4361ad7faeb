// A battle world for the creation and effect benchmarks: the data kit's
// headless world, a type table with a ground unit, a tree, a site and the
// effect types, two players at war, sight shapes and an order queue.
#pragma once
#include <cstring>
#include <memory>

#include "global_heap.h"
#include "base/memory_heap.h"
#include "battle_world.h"
#include "guard_mask_writer.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/map/map_size.h"
#include "world/sight/lista.h"

// Builds a small headless battle and points the engine's globals at it for as long as the object
// lives. A benchmark creates it first and then adds further types through typeInfoTable, whose
// undefined entries read as zero. The destructor puts back the previous type table and lista hooks
// but sets orderQueue and the clearOrders hook to null, so two of these worlds must not overlap.
constexpr uint16_t kBenchUnit = 4, kBenchTree = 230, kBenchSite = 255, kBenchShell = 66, kBenchGuided = 168,
                   kBenchBlast = 65;

class BenchWorld {
public:
    explicit BenchWorld(int side = 128) {
        ensureHeap();
        savedTypes_ = typeInfoTable;
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types_.get();
        defineTypes();
        world.grid->clear();
        battleMapSize.set(side, side);
        world.table.allocate(2);
        // A stance is set for one direction at a time, so war between the two players takes both
        // calls.
        world.table.setStance(STATUS_ENEMY, 1, 0);
        world.table.setStance(STATUS_ENEMY, 0, 1);
        const auto section = buildGuardMaskSection(makeGuardMasks());
        world.sight.adoptSightShapes(section.data(), section.size());
        world.random.setSeed(99);
        queue_ = std::make_unique<cOrderQueue>();
        orderQueue = queue_.get();
        // The lambda looks up the global queue when it is called, which is why the destructor
        // removes this hook before it clears orderQueue.
        creationHooks.clearOrders = [](uint16_t id) { orderQueue->clearOrders(id); };
        savedListaHooks_ = listaHooks;
        // The ground layer reads mask 0 and any other layer mask 1. The bench unit has 5 in mask 0
        // and zero in mask 1, so it can attack the ground layer alone.
        listaHooks.canAttackLayer = [](uint16_t id, int layer) {
            return int(objectPool[id].info()->weaponMask[layer == LAYER_GROUND ? 0 : 1] != 0);
        };
        // Damage comes straight from the type table, so it is zero until a benchmark sets
        // weaponDamage for the type.
        listaHooks.weaponDamage = [](uint16_t id, int w) { return objectPool[id].info()->weaponDamage[w]; };
        listaHooks.isCritterHostileTo = [](uint16_t, uint16_t) { return 0; };
        listaHooks.effectStrength = [](uint16_t) { return uint16_t(0); };
    }
    ~BenchWorld() {
        creationHooks.clearOrders = nullptr;
        listaHooks = savedListaHooks_;
        orderQueue = nullptr;
        world.table.release();
        typeInfoTable = savedTypes_;
    }
    BattleWorld world;

private:
    void defineTypes() {
        tTypeInfo& unit = types_[kBenchUnit];
        unit.kind = TYPEKIND_UNIT;
        unit.ground = 1;
        unit.maxHp = 200;
        unit.sight = 6;
        unit.range = 5;
        unit.weaponMask[0] = 5;
        unit.lineSpeed = 16;
        for (uint16_t id : {kBenchTree, kBenchSite}) {
            types_[id].kind = id == kBenchTree ? TYPEKIND_OTHER : TYPEKIND_BUILDING;
            types_[id].maxHp = 100;
            types_[id].footprint[3][4] = 1;
        }
        // The range takes in the shell, guided and blast types (66, 168, 65) and stays clear of
        // the unit, tree and site at 4, 230 and 255.
        for (int id = 64; id <= 208; ++id) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_OTHER;
            t.fxSound = kNoneWord;
            // An origin of -8 with a 16-pixel picture centres it on the effect's position.
            t.originX = t.originY = -8;
            t.picWidth = t.picHeight = 16;
            t.fxDuration = 2;
            t.fxSpeed = 16;
        }
    }
    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
    std::unique_ptr<cOrderQueue> queue_;
    // A full copy of the hooks, so restoring it also undoes any hook a benchmark replaced in the
    // meantime.
    tListaHooks savedListaHooks_;
};
