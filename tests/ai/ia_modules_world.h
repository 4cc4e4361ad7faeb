// The work world for the research and espionage modules: a research tree
// whose open researches and priorities each test chooses, an income history,
// and helpers to read the module records and the requests of a module.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ia_work_world.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"

class IaModulesWorld : public IaWorkWorld {
protected:
    static constexpr int32_t kRival = 1, kFriend = 2;

    void SetUp() override {
        IaWorkWorld::SetUp();
        savedTree = researchTree;
    }
    void TearDown() override {
        researchTree = savedTree;
        IaWorkWorld::TearDown();
    }

    // A tree of 152 researches of lab kind 0, all done but the listed ones, which are open
    // with their advice priority; every price `price` over 10 turns.
    void openTree(const std::vector<std::pair<int32_t, int32_t>>& open, uint16_t price = 100) {
        ResearchSectionWriter w;
        for (int32_t id = 0; id < kResearchCount; ++id) {
            tResearchDef d;
            d.name = "R" + std::to_string(id);
            d.price = price;
            d.duration = 10;
            d.defaultState = id == 0 ? 0 : RSF_ALLOWED | RSF_COMPLETED;
            for (const auto& [r, prior] : open)
                if (r == id) {
                    d.defaultState = RSF_ALLOWED;
                    d.priority = uint16_t(prior);
                }
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        const std::string path = dir_.file("modules.dat");
        ASSERT_TRUE(data.write(path));
        openTree_ = std::make_unique<cResearchTree>();
        ASSERT_EQ(openTree_->load(path), 1);
        openTree_->resetForBattle(1, 3, nullptr);
        researchTree = openTree_.get();
    }

    // The average income becomes `perWindow` (four full windows of it).
    void setIncome(int32_t perWindow) {
        economy_->credit(kAi, 4 * perWindow, CRED_INCOME);
        for (int32_t w = 0; w < 4; ++w)
            for (int32_t t = 0; t < kHistoryWindowTurns; ++t) economy_->tickHistory();
    }

    tIaModule& mod(int32_t k) { return block().mod[k]; }
    // The requests of module k, in list order.
    std::vector<uint16_t> requests(int32_t k) {
        std::vector<uint16_t> out;
        for (uint16_t r = mod(k).ptReq; r != 0 && out.size() < 16; r = req(r).next) out.push_back(r);
        return out;
    }
    // Runs module k once for the computer player.
    void run(int32_t k) {
        ai().curIa = kAi;
        ai().runModule(k);
    }
    // Grants module k's first request with the object.
    void grant(int32_t k, uint16_t obj) {
        const uint16_t r = requests(k).at(0);
        req(r).status = IAREQST_GRANTED;
        req(r).obj = obj;
    }
    tReconSector& sector(int32_t player, int bx, int by) { return table_->state(player)->sectors[bx][by]; }
    void clearSectors() {
        for (auto& column : table_->state(kAi)->sectors)
            for (tReconSector& s : column) s = tReconSector{};
    }
    int32_t researchLevel() { return table_->state(kAi)->res; }
    void meet(int32_t other) { table_->state(kAi)->met[other] = 1; }

    std::unique_ptr<cResearchTree> openTree_;
    cResearchTree* savedTree = nullptr;
};
