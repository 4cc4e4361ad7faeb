// A player table installed as the battle's `players` for one test, with the
// local seat and credits set.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "global_heap.h"
#include "world/player_table.h"

class BattlePlayers {
public:
    explicit BattlePlayers(int32_t count, int32_t local = 0, int32_t controller = 0) {
        ensureHeap();
        table_ = std::make_unique<cPlayerTable>();
        EXPECT_EQ(table_->allocate(count), 1);
        EXPECT_EQ(table_->setLocal(local, controller), 1);
        saved_ = players;
        players = table_.get();
        for (int32_t p = 0; p < count; ++p) players->info(p)->credits = 0;
    }
    ~BattlePlayers() { players = saved_; }
    BattlePlayers(const BattlePlayers&) = delete;
    BattlePlayers& operator=(const BattlePlayers&) = delete;
    cPlayerTable& table() { return *table_; }

private:
    std::unique_ptr<cPlayerTable> table_;
    cPlayerTable* saved_ = nullptr;
};
