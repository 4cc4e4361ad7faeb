// The AI world for the upkeep modules (energy, maintenance, garbage,
// diplomacy): player 0 a computer player, a power grid with round power discs,
// the plant, relay, market and recycler types, and helpers that read the
// module's requests as the works would see them.
#pragma once
#include <memory>
#include <vector>

#include "ai_fixture.h"
#include "ai/ia_upkeep.h"
#include "power_grid_fixture.h"
#include "world/economy/base_regions.h"
#include "world/economy/power_grid.h"
#include "world/works/upkeep_production.h"
#include "world/movement/move_grid.h"

class IaUpkeepWorld : public AiFixture {
protected:
    static constexpr int32_t kAi = 0;

    void SetUp() override {
        AiFixture::SetUp();
        savedGrid_ = powerGrid;
        savedHooks_ = powerGridHooks;
        grid_power_ = std::make_unique<cPowerGrid>();
        ASSERT_TRUE(grid_power_->init());
        grid_power_->setMapSize(kMapSide, kMapSide);
        powerGrid = grid_power_.get();
        savedMoveGrid_ = moveGrid;
        moveGrid_ = std::make_unique<cMoveGrid>();
        moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
        moveGrid = moveGrid_.get();
        powerGridHooks.sightDisc = powertest::roundDisc;
        powerGridHooks.inCircle = powertest::inRoundDisc;
        for (uint16_t t : {20, 22, 23, 24, 45, 47, 48, 37, 13, 18, 42, 44}) {
            types_[t].kind = TYPEKIND_BUILDING;
            types_[t].ground = 1;
            types_[t].side = t >= 25 ? 1 : 0;
            types_[t].maxHp = 200;
            types_[t].price = 300;
            types_[t].sight = 3;
            types_[t].footprint[3][4] = 1;
        }
        restart(0, 2);
    }
    void TearDown() override {
        powerGrid = savedGrid_;
        moveGrid = savedMoveGrid_;
        powerGridHooks = savedHooks_;
        grid_power_.reset();
        AiFixture::TearDown();
    }

    // The computer player started again on a side and difficulty, the
    // script module off.
    void restart(int32_t side, int32_t difficulty) {
        setSide(kAi, side);
        startAi({kAi}, difficulty);
        ai().curIa = kAi;
        block().mod[IAMOD_SCRIPT].st = 0;
        block().mainX = 32;
        block().mainY = 32;
    }
    // Switches a module on and runs its first pass (st 1 -> running).
    void startModule(int32_t k) {
        block().mod[k].st = 1;
        ai().runModule(k);
    }

    tDataIA& block() { return ai().dataIA[kAi]; }
    tIaStep& req(uint16_t r) { return ai().reqList[r]; }
    // The requests of module k in list order.
    std::vector<tIaStep> requestsOf(int32_t k) {
        std::vector<tIaStep> out;
        for (uint16_t r = block().mod[k].ptReq; r != 0; r = ai().reqList[r].next) out.push_back(ai().reqList[r]);
        return out;
    }
    void setCredits(int32_t player, int32_t credits) {
        economy_->credit(player, credits - economy_->available(player), CRED_NONE);
    }

    std::unique_ptr<cPowerGrid> grid_power_;
    std::unique_ptr<cMoveGrid> moveGrid_;
    cMoveGrid* savedMoveGrid_ = nullptr;
    cPowerGrid* savedGrid_ = nullptr;
    tPowerGridHooks savedHooks_;
};
