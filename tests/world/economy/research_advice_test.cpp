// The research advice: formula rows, the skipped-advice penalty for humans,
// the best research with its ties, and how skipping raises the counter.
#include "world/economy/research_advice.h"

#include <memory>

#include "data_file_writer.h"
#include "research_section_writer.h"
#include "spatial_fixture.h"
#include "test_support.h"
#include "world/economy/research_tree.h"

namespace {

class AdviceTest : public SpatialFixture {
protected:
    static constexpr int kCount = 120;
    void SetUp() override {
        SpatialFixture::SetUp();
        savedTree_ = researchTree;
        // Lab kind 0 keeps 5, 42 and 60 open; lab kind 1 has nothing open.
        ResearchSectionWriter w;
        for (int id = 0; id < kCount; ++id) {
            tResearchDef d;
            d.name = "R" + std::to_string(id);
            d.price = 10;
            d.duration = 5;
            d.labKind = id == 70 ? 1 : 0;
            d.priority = id == 5 ? 30 : id == 42 ? 10 : id == 60 ? 30 : 0;
            const bool open = id == 5 || id == 42 || id == 60;
            d.defaultState = id == 0 ? 0 : open ? RSF_ALLOWED : RSF_ALLOWED | RSF_COMPLETED;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        ASSERT_TRUE(data.write(dir_.file("advice.dat")));
        ASSERT_EQ(tree_.load(dir_.file("advice.dat")), 1);
        tree_.resetForBattle(1, 3, nullptr);
        researchTree = &tree_;
        players->info(0)->kind = PLKIND_HUMAN;
        players->info(1)->kind = PLKIND_COMPUTER;
    }
    void TearDown() override {
        researchTree = savedTree_;
        SpatialFixture::TearDown();
    }
    void setStat(int p, int row, int word, uint16_t v) { players->state(p)->stats[row].words[word] = v; }
    int counter(int r, int p) { return (tree_.slot(r, p)->flags & RSF_SKIP_MASK) >> 4; }

    testsupport::TempDir dir_;
    cResearchTree tree_;
    cResearchTree* savedTree_ = nullptr;
};

constexpr int W_DEATH = 2, W_TOTAL = 6;

TEST_F(AdviceTest, FormulaRowsScoreThePlayersOwnSituation) {
    // 42 = Scale(6, 15) + priority 10; 5 has no formula: its priority 30.
    EXPECT_EQ(researchScore(42, 1), 1);       // no type 6: -100 + 10
    EXPECT_EQ(researchScore(5, 1), 30);
    setStat(1, 6, W_TOTAL, 3);
    EXPECT_EQ(researchScore(42, 1), 3 * 15 + 10);
    setStat(1, STATROW_GROUND, W_DEATH, 30);
    setStat(1, STATROW_AIR, W_DEATH, 11);
    EXPECT_EQ(researchScore(26, 1), (30 + 11) / 2);
    EXPECT_EQ(researchScore(33, 1), 1);       // neither lost nor owned
    setStat(1, 8, W_DEATH, 2);
    EXPECT_EQ(researchScore(33, 1), 10);
    EXPECT_EQ(researchScore(500, 1), 1);      // no such research
}

TEST_F(AdviceTest, SkippedAdviceLowersOnlyAHumansScore) {
    const int32_t expected[16] = {0, -4, -10, -18, -28, -40, -54, -70, -88, -100, -100, -100, -100, -100, -100, -100};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(skippedAdvicePenalty(c), expected[c]) << c;
    setStat(0, 6, W_TOTAL, 10);
    setStat(1, 6, W_TOTAL, 10);
    for (int k = 0; k < 9; ++k) {
        tree_.setSkipCounter(42, 0, k + 1);
        tree_.setSkipCounter(42, 1, k + 1);
    }
    EXPECT_EQ(researchScore(42, 0), 150 + 10 - 100);
    EXPECT_EQ(researchScore(42, 1), 150 + 10);
}

TEST_F(AdviceTest, BestResearchPrefersTheHigherPriorityOnATieAndSkippingCountsUp) {
    int32_t score = -1;
    // 5 and 60 both score 30; 60 comes later with the same priority: 5 stays.
    EXPECT_EQ(bestResearch(1, 0, &score), 5);
    EXPECT_EQ(score, 30);
    EXPECT_EQ(bestResearch(1, 1, &score), 0);  // nothing open in lab kind 1
    EXPECT_EQ(score, 0);
    setStat(0, 6, W_TOTAL, 4);                 // 42 scores 70 for player 0
    EXPECT_EQ(bestResearch(0, 0), 42);
    noteSkippedAdvice(42, 0, 0);               // took the advice
    EXPECT_EQ(counter(42, 0), 0);
    noteSkippedAdvice(5, 0, 0);
    EXPECT_EQ(counter(42, 0), 1);
    setStat(1, 6, W_TOTAL, 4);                 // a computer: the counter never costs it the advice
    tree_.setSkipCounter(42, 1, 15);
    noteSkippedAdvice(5, 1, 0);
    EXPECT_EQ(counter(42, 1), 15);
}

}  // namespace
