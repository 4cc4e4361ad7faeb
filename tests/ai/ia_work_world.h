// The AI world with a movement grid for the works and step kinds: player 0 a
// computer player on the human side, its modules quiet unless a test files
// requests for them, and helpers to read a work's steps.
#pragma once
#include <memory>

#include "ai_fixture.h"
#include "world/economy/economy.h"
#include "world/movement/move_grid.h"

class IaWorkWorld : public AiFixture {
protected:
    static constexpr int32_t kAi = 0;

    void SetUp() override {
        AiFixture::SetUp();
        savedMoveGrid_ = moveGrid;
        moveGrid_ = std::make_unique<cMoveGrid>();
        moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
        moveGrid = moveGrid_.get();
        setSide(kAi, 0);
        startAi({kAi}, 2);
        ai().curIa = kAi;
        // The script module stays off: each test files its own requests.
        block().mod[IAMOD_SCRIPT].st = 0;
        block().mainX = 32;
        block().mainY = 32;
    }
    void TearDown() override {
        moveGrid = savedMoveGrid_;
        AiFixture::TearDown();
    }

    // An empty map and object pool again, and the computer player restarted
    // on the side given (for the case tables).
    void freshWorld(int32_t side = 0) {
        recorder.clear();
        clearObjectPool();
        grid_->clear();
        lists_ = std::make_unique<cObjectLists>();
        objectLists = lists_.get();
        moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
        setSide(kAi, side);
        startAi({kAi}, 2);
        ai().curIa = kAi;
        block().mod[IAMOD_SCRIPT].st = 0;
        block().mainX = 32;
        block().mainY = 32;
    }

    tDataIA& block() { return ai().dataIA[kAi]; }
    tIaStep& step(int32_t w, int32_t i) { return block().reqWork[w].step[i]; }
    tIaStep& req(uint16_t r) { return ai().reqList[r]; }
    // Module k switched on with a priority, so that startWork considers it.
    void moduleOn(int32_t k, int32_t prior, float hist = 0.0f) {
        block().mod[k].st = 1;
        block().mod[k].prior = prior;
        block().mod[k].hist = hist;
    }
    uint16_t file(int32_t module, tIaStep templ) { return ai().addRequest(kAi, module, templ); }
    // The number of steps in use of work w.
    int32_t depth(int32_t w) {
        int32_t n = 0;
        while (n < IA_STEPS && step(w, n).next != 0) ++n;
        return n;
    }
    void setCredits(int32_t credits) {
        economy_->credit(kAi, credits - economy_->available(kAi), CRED_NONE);
    }
    // Four full windows of `income` and `costs` each: the average balance is
    // their difference (the costs are booked as unpaid research). Set the
    // credits afterwards.
    void setWindows(int32_t income, int32_t costs) {
        for (int32_t w = 0; w < 4; ++w) {
            economy_->credit(kAi, income, CRED_INCOME);
            economy_->bookShortfall(kAi, costs, CRED_RESEARCH);
            for (int32_t t = 0; t < kHistoryWindowTurns; ++t) economy_->tickHistory();
        }
    }

    std::unique_ptr<cMoveGrid> moveGrid_;
    cMoveGrid* savedMoveGrid_ = nullptr;
};
