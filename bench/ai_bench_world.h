// A battle world for the computer player's benchmarks: a side x side map, a
// type table left empty for the benchmark to fill in, two players at war
// (player 0 a computer), an order queue and the multiplayer layer. A
// benchmark's world defines its types and economy, then starts the computer
// player.
#pragma once
#include <cstring>
#include <memory>

#include "ai/ia.h"
#include "battle/commands/multi.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"

class AiBenchWorld {
public:
    explicit AiBenchWorld(int side) {
        ensureHeap();
        grid_->clear();
        cellGrid = grid_.get();
        battleMapSize.set(side, side);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types_.get();
        clearObjectPool();
        objectLists = lists_.get();
        table_->allocate(2);
        players = table_.get();
        table_->info(0)->kind = PLKIND_COMPUTER;
        table_->setStance(STATUS_ENEMY, 1, 0);
        table_->setStance(STATUS_ENEMY, 0, 1);
        orderQueue = queue_.get();
        multi = multi_.get();
    }
    AiBenchWorld(const AiBenchWorld&) = delete;
    AiBenchWorld& operator=(const AiBenchWorld&) = delete;
    ~AiBenchWorld() {
        ia = nullptr;
        multi = nullptr;
        orderQueue = nullptr;
        if (researchTree == &tree_) researchTree = nullptr;
        table_->release();
        players = nullptr;
        clearObjectPool();
        objectLists = nullptr;
        typeInfoTable = nullptr;
        cellGrid = nullptr;
    }

    // Player 0's computer player, once the world it reads is set up.
    void startComputer() {
        ia_->init();
        ia_->curIa = 0;
        ia = ia_.get();
    }
    // A research tree of `count` researches, all done but the first.
    void loadFinishedTree(int count) {
        ResearchSectionWriter w;
        for (int id = 0; id < count; ++id) {
            tResearchDef d;
            d.name = "r";
            d.price = 100;
            d.duration = 10;
            d.defaultState = id == 0 ? 0 : RSF_ALLOWED | RSF_COMPLETED;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        data.write(dir_.file("tree.dat"));
        tree_.load(dir_.file("tree.dat"));
        tree_.resetForBattle(1, 2, nullptr);
        researchTree = &tree_;
    }
    // A fresh object of `type` for `owner` at (x, y); not yet on the grid.
    uint16_t placeObject(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = lists_->allocUnit();
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(type);
        o.player = owner;
        o.variant = kNoHero;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        return id;
    }

    testsupport::TempDir dir_;
    cResearchTree tree_;
    std::unique_ptr<cCellGrid> grid_ = std::make_unique<cCellGrid>();
    std::unique_ptr<tTypeInfo[]> types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
    std::unique_ptr<cObjectLists> lists_ = std::make_unique<cObjectLists>();
    std::unique_ptr<cPlayerTable> table_ = std::make_unique<cPlayerTable>();
    std::unique_ptr<cOrderQueue> queue_ = std::make_unique<cOrderQueue>();
    std::unique_ptr<cMulti> multi_ = std::make_unique<cMulti>();
    std::unique_ptr<cIA> ia_ = std::make_unique<cIA>();
};
