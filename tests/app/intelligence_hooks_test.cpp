// The running game's espionage hooks: removal, the research tree and the order
// road reach the intelligence centres.
#include <gtest/gtest.h>

#include "app/world_hooks.h"
#include "world/intelligence.h"
#include "world/object_removal.h"
#include "world/research_tree.h"

namespace {

TEST(IntelligenceHooks, TheWorldHooksReachEspionage) {
    removalHooks = {};
    researchTreeHooks = {};
    installWorldHooks();
    EXPECT_NE(removalHooks.endMission, nullptr);
    EXPECT_NE(removalHooks.resetVirusBuild, nullptr);
    EXPECT_EQ(researchTreeHooks.intelligenceCentreActive, &intelligenceCentreActive);
}

}  // namespace
