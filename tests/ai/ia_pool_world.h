// A small battle for the computer player's pool, search and event tests: a
// 64 x 64 map, three players (0 a computer player on the human side, 1 its
// enemy, 2 its ally), the object lists, the order queue behind a command
// layer, an economy, and a cIA started for that table. Orders the computer
// player gives are read back from the order queue.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ai/ia.h"
#include "base/app_state.h"
#include "battle/commands/multi.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "world/economy/economy.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"

class IaPoolWorld : public testing::Test {
protected:
    static constexpr int kMapSide = 64;
    static constexpr int32_t kAi = 0, kEnemy = 1, kAlly = 2;

    void SetUp() override {
        ensureHeap();
        saved_ = {cellGrid, typeInfoTable, objectLists, players, battleMapSize, multi, orderQueue, economy, ia,
                  appState.gameSetup.aiDifficulty};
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
        table_->info(kAi)->kind = PLKIND_COMPUTER;
        table_->info(kEnemy)->kind = PLKIND_HUMAN;
        table_->info(kAlly)->kind = PLKIND_HUMAN;
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) table_->setStance(p == q || p + q == 2 ? STATUS_ALLY : STATUS_ENEMY, q, p);
        queue_ = std::make_unique<cOrderQueue>();
        orderQueue = queue_.get();
        multi_ = std::make_unique<cMulti>();
        multi = multi_.get();
        multi_->tickObjAtual = 40;
        economy_ = std::make_unique<cEconomy>();
        economy = economy_.get();
        appState.gameSetup.aiDifficulty = 1;
        ia_ = std::make_unique<cIA>();
        ASSERT_EQ(ia_->init(), 1);
        ia_->curIa = kAi;
        ia = ia_.get();
    }
    void TearDown() override {
        ia = saved_.ia;
        table_->release();
        clearObjectPool();
        cellGrid = saved_.grid;
        typeInfoTable = saved_.types;
        objectLists = saved_.lists;
        players = saved_.players;
        battleMapSize = saved_.size;
        multi = saved_.multi;
        orderQueue = saved_.queue;
        economy = saved_.economy;
        appState.gameSetup.aiDifficulty = saved_.difficulty;
    }

    void defineTypes() {
        auto define = [&](uint16_t id, uint8_t kind, uint8_t side, uint8_t ground) {
            tTypeInfo& t = types_[id];
            t.kind = kind;
            t.side = side;
            t.ground = ground;
            t.price = 100;
            t.maxHp = 100;
        };
        for (uint16_t id = 0; id < 12; ++id) define(id, TYPEKIND_UNIT, 0, 1);
        for (uint16_t id = 25; id < 36; ++id) define(id, TYPEKIND_UNIT, 1, 1);
        for (uint16_t id = 12; id < 25; ++id) define(id, TYPEKIND_BUILDING, 0, 1);
        for (uint16_t id = 36; id < 49; ++id) define(id, TYPEKIND_BUILDING, 1, 1);
        define(8, TYPEKIND_UNIT, 0, 0);   // the human transport flies
        define(32, TYPEKIND_UNIT, 1, 0);  // the robot transport too
        define(230, TYPEKIND_OTHER, 0, 1);  // an obstacle
    }

    // An object at (x, y) on the ground layer (the air layer when it flies),
    // owned by `owner`; not yet in any unit list.
    uint16_t spawn(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = lists_->allocUnit();
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(type);
        o.player = owner;
        o.techOwner = owner;
        o.variant = kNoHero;
        o.hp = 100;
        o.flags |= OBJF_COMMANDABLE;
        o.order = {ORDEM_GUARD, uint8_t(x), uint8_t(y), 0, PATH_NONE};
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        if (types_[type].ground == 0) grid_->setObjAer(x, y, id);
        else grid_->setObjTer(x, y, id);
        return id;
    }
    // A unit of the computer player, entered in its lists as the events would.
    uint16_t own(uint16_t type, int x, int y) {
        const uint16_t id = spawn(type, kAi, x, y);
        ia_->enterUnit(id, kAi, 0);
        return id;
    }

    // The orders waiting for the unit, front first.
    std::vector<tOrder> orders(uint16_t unit) const {
        std::vector<tOrder> out;
        queue_->forEach(unit, [&](const tOrder& o, bool) { out.push_back(o); });
        return out;
    }
    tReconSector& sector(int32_t player, int bx, int by) { return table_->state(player)->sectors[bx][by]; }

    // A step record with the fields a module fills.
    static tIaStep request(uint8_t kind, uint16_t num, uint16_t tipo = 0) {
        tIaStep s{};
        s.request = kind;
        s.num = num;
        s.tipo = tipo;
        return s;
    }

    struct Saved {
        cCellGrid* grid;
        tTypeInfo* types;
        cObjectLists* lists;
        cPlayerTable* players;
        tMapSize size;
        cMulti* multi;
        cOrderQueue* queue;
        cEconomy* economy;
        cIA* ia;
        uint8_t difficulty;
    } saved_{};
    std::unique_ptr<cCellGrid> grid_;
    std::unique_ptr<tTypeInfo[]> types_;
    std::unique_ptr<cObjectLists> lists_;
    std::unique_ptr<cPlayerTable> table_;
    std::unique_ptr<cOrderQueue> queue_;
    std::unique_ptr<cMulti> multi_;
    std::unique_ptr<cEconomy> economy_;
    std::unique_ptr<cIA> ia_;
};
