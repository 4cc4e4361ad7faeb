// A small battle for the spatial tests: a map with an empty cell grid, a few
// types, two players, the object lists, and a guard map with the data kit's
// masks and shapes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "global_heap.h"
#include "guard_mask_writer.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

// Types of the fixture.
enum : uint16_t {
    T_HARVESTER = 1,   // ground unit, unarmed
    T_TANK = 4,        // ground unit, hits ground and buildings
    T_AA = 10,         // ground unit, hits air only
    T_FLYER = 9,       // air unit, hits ground
    T_FLAMER = 5,      // ground unit whose burning threats are demoted
    T_SPECIAL = 7,     // ground unit; its kind byte makes it a special target
    T_TOWER = 18,      // guard building, 2 x 2 footprint
    T_WALL = 20,       // building without weapons, 3 x 1 footprint
};

class SpatialFixture : public testing::Test {
protected:
    static constexpr int kMapSide = 64;

    // Every cell's sight count, column by column (index x * kMapSide + y).
    std::vector<int> sightCounts() const {
        std::vector<int> v;
        for (int x = 0; x < kMapSide; ++x)
            for (int y = 0; y < kMapSide; ++y) v.push_back(lista_->sightAt(x, y));
        return v;
    }

    void SetUp() override {
        ensureHeap();
        saved_ = {cellGrid, typeInfoTable, objectLists, players, lista, battleMapSize, listaHooks};
        grid_ = std::make_unique<cCellGrid>();
        grid_->clear();
        cellGrid = grid_.get();
        battleMapSize.set(kMapSide, kMapSide);
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types_.get();
        defineTypes();
        clearObjectPool();
        lists_ = std::make_unique<cObjectLists>();
        objectLists = lists_.get();
        table_ = std::make_unique<cPlayerTable>();
        ASSERT_EQ(table_->allocate(3), 1);
        players = table_.get();
        table_->setLocal(0, 0);
        stance(0, 1, STATUS_ENEMY);
        stance(0, 2, STATUS_ALLY);
        stance(1, 2, STATUS_ENEMY);
        for (int p = 0; p < 3; ++p) table_->setStance(STATUS_ALLY, p, p);
        lista_ = std::make_unique<cLista>();
        lista = lista_.get();
        const auto section = buildGuardMaskSection(makeGuardMasks());
        ASSERT_EQ(lista_->adoptSightShapes(section.data(), section.size()), 1);
        listaHooks = {};
        listaHooks.canAttackLayer = [](uint16_t id, int layer) {
            const tTypeInfo* t = objectPool[id].info();
            return int(t && t->weaponMask[layer == WEAPON_LAYER_GROUND ? 0 : 1] != 0);
        };
        listaHooks.weaponDamage = [](uint16_t id, int w) { return objectPool[id].info()->weaponDamage[w]; };
        listaHooks.isCritterHostileTo = [](uint16_t, uint16_t) { return 0; };
        listaHooks.effectStrength = [](uint16_t) { return uint16_t(7); };
    }
    void TearDown() override {
        table_->release();
        clearObjectPool();
        cellGrid = saved_.grid;
        typeInfoTable = saved_.types;
        objectLists = saved_.lists;
        players = saved_.players;
        lista = saved_.lista;
        battleMapSize = saved_.size;
        listaHooks = saved_.hooks;
    }

    void defineTypes() {
        auto unit = [&](uint16_t id, uint8_t ground, uint8_t gMask, uint8_t aMask, uint8_t range) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_UNIT;
            t.ground = ground;
            t.weaponMask[0] = gMask;
            t.weaponMask[1] = aMask;
            t.range = range;
            t.sight = 6;
            t.maxHp = 200;
        };
        unit(T_HARVESTER, 1, 0, 0, 0);
        unit(T_TANK, 1, 5, 0, 6);
        unit(T_AA, 1, 0, 2, 8);
        unit(T_FLYER, 0, 5, 0, 4);
        unit(T_FLAMER, 1, 5, 0, 3);
        unit(T_SPECIAL, 1, 0, 0, 0);
        types_[T_TANK].weaponDamage[0] = 30;
        types_[T_FLYER].weaponDamage[0] = 20;
        types_[T_FLYER].weaponDamage[1] = 10;
        for (uint16_t id : {T_TOWER, T_WALL}) {
            types_[id].kind = TYPEKIND_BUILDING;
            types_[id].ground = 1;
        }
        types_[T_TOWER].weaponMask[0] = 5;
        types_[T_TOWER].range = 7;
        // Footprints: [k][i] covers (x + k - 3, y + i - 4).
        types_[T_TOWER].footprint[3][4] = types_[T_TOWER].footprint[4][4] = 1;
        types_[T_TOWER].footprint[3][5] = types_[T_TOWER].footprint[4][5] = 1;
        for (int k = 2; k <= 4; ++k) types_[T_WALL].footprint[k][4] = 1;
    }

    void stance(int a, int b, uint8_t s) {
        table_->setStance(s, b, a);
        table_->setStance(s, a, b);
    }

    // A new object on the map at (x, y): on the air layer when its type flies,
    // on every footprint cell when it is a building.
    uint16_t spawn(uint16_t type, uint8_t owner, int x, int y, uint16_t hp = 100) {
        const uint16_t id = lists_->allocUnit();
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(type);
        o.player = owner;
        o.techOwner = owner;
        o.variant = kNoHero;
        o.hp = hp;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        const tTypeInfo& t = types_[type];
        if (t.kind == TYPEKIND_BUILDING) {
            for (int k = 0; k < kFootprintColumns; ++k)
                for (int i = 0; i < kFootprintRows; ++i)
                    if (t.footprint[k][i]) grid_->setObjTer(x + k - 3, y + i - 4, id);
        } else if (t.ground == 0) {
            grid_->setObjAer(x, y, id);
        } else {
            grid_->setObjTer(x, y, id);
        }
        return id;
    }
    // Moves a unit by one step as the movement grid would.
    void step(uint16_t id, int d) {
        tObject& o = objectPool[id];
        const int x = o.xCel, y = o.yCel, nx = x + kDirX[d], ny = y + kDirY[d];
        const int layer = types_[o.tipo].ground == 0 ? LAYER_AIR : LAYER_GROUND;
        lista_->objectLeavesCell(id, x, y);
        grid_->setObject(layer, x, y, 0);
        grid_->setObject(layer, nx, ny, id);
        o.xCel = o.xNext = uint8_t(nx);
        o.yCel = o.yNext = uint8_t(ny);
        lista_->objectEntersCell(id, nx, ny);
    }
    void guard(uint16_t id) {
        lista_->addGuard(id, cLista::guardRangeOf(id), cLista::guardMinRangeOf(id));
    }

    struct Saved {
        cCellGrid* grid;
        tTypeInfo* types;
        cObjectLists* lists;
        cPlayerTable* players;
        cLista* lista;
        tMapSize size;
        tListaHooks hooks;
    } saved_{};
    std::unique_ptr<cCellGrid> grid_;
    std::unique_ptr<tTypeInfo[]> types_;
    std::unique_ptr<cObjectLists> lists_;
    std::unique_ptr<cPlayerTable> table_;
    std::unique_ptr<cLista> lista_;
};
