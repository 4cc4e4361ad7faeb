// The AI world for the defence modules: player 0 a computer player with a
// small base (one-cell buildings), player 1 its enemy, 2 its ally; helpers to
// start the modules, read their requests and shape the player's knowledge.
#pragma once
#include <string>
#include <vector>

#include "ia_modules_world.h"
#include "ai/ia_defence.h"
#include "world/economy/economy.h"

class IaDefenceWorld : public IaModulesWorld {
protected:
    static constexpr uint16_t kHall = 13;      // one-cell building of side 0
    static constexpr uint16_t kRobotHall = 44; // one-cell building of side 1

    void SetUp() override {
        IaModulesWorld::SetUp();
        for (uint16_t t : {13, 14, 19, 21, 23, 37, 44, 46, 48}) {
            types_[t].kind = TYPEKIND_BUILDING;
            types_[t].ground = 1;
            types_[t].side = t >= 25 ? 1 : 0;
            types_[t].footprint[3][4] = 1;
        }
        for (uint16_t t : {18, 42, 43}) {
            types_[t].kind = TYPEKIND_BUILDING;
            types_[t].ground = 1;
            types_[t].side = t == 18 ? 0 : 1;
            types_[t].weaponMask[0] = TARGET_GROUND | TARGET_AIR | TARGET_BUILDING;
            types_[t].range = 7;
            types_[t].footprint[3][4] = 1;
        }
        types_[0].setU16At(613, 40);   // a mine's price
        types_[25].setU16At(613, 60);
        table_->info(kRival)->startX = 60;
        table_->info(kRival)->startY = 60;
    }

    // Module k switched on and through its first run.
    void startModule(int32_t k) {
        block().mod[k].st = 1;
        run(k);
    }
    // The requests of module k, in list order.
    std::vector<tIaStep> requestsOf(int32_t k) {
        std::vector<tIaStep> out;
        for (uint16_t r = mod(k).ptReq; r != 0; r = req(r).next) out.push_back(req(r));
        return out;
    }
    // A tree of 152 researches, all done but the open ones and the forbidden ones.
    void treeWith(const std::vector<int32_t>& open, const std::vector<int32_t>& forbidden) {
        ResearchSectionWriter w;
        for (int32_t id = 0; id < kResearchCount; ++id) {
            tResearchDef d;
            d.name = "R" + std::to_string(id);
            d.price = 100;
            d.duration = 10;
            d.priority = 10;
            d.defaultState = id == 0 ? 0 : RSF_ALLOWED | RSF_COMPLETED;
            for (int32_t r : open)
                if (r == id) d.defaultState = RSF_ALLOWED;
            for (int32_t r : forbidden)
                if (r == id) d.defaultState = 0;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        const std::string path = dir_.file("defence.dat");
        ASSERT_TRUE(data.write(path));
        openTree_ = std::make_unique<cResearchTree>();
        ASSERT_EQ(openTree_->load(path), 1);
        openTree_->resetForBattle(1, 3, nullptr);
        researchTree = openTree_.get();
    }
    uint8_t dist(int x, int y) { return ai().baseDist[x * 256 + y]; }
    const tIaQuadBase& quad(int bx, int by) { return ai().quadBase[bx * 32 + by]; }
    tIaDefData& def() { return block().def; }
    tIaDefAuxData& aux() { return block().defAux; }
    // Credits now and an average income of `income` per window.
    void economyOf(int32_t credits, int32_t income) {
        setIncome(income);
        setCredits(credits);
    }
};
