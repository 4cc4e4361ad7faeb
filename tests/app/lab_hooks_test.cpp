// The running game's laboratory hooks: the research tree can start research
// on labs and switch them to automatic choice.
#include <gtest/gtest.h>

#include "app/world_hooks.h"
#include "world/economy/research_tree.h"

namespace {

TEST(LabHooks, TheWorldHooksLetTheResearchTreeStartAndAutomateLabs) {
    researchTreeHooks = {};
    installWorldHooks();
    EXPECT_NE(researchTreeHooks.labPlayer, nullptr);
    EXPECT_NE(researchTreeHooks.objectPlayer, nullptr);
    EXPECT_NE(researchTreeHooks.labIsResearching, nullptr);
    EXPECT_NE(researchTreeHooks.beginLabResearch, nullptr);
    EXPECT_NE(researchTreeHooks.setLabAutomatic, nullptr);
    // Outside a battle no object is a lab.
    EXPECT_EQ(researchTreeHooks.labPlayer(5), -1);
    EXPECT_EQ(researchTreeHooks.objectPlayer(0), -1);
}

}  // namespace
