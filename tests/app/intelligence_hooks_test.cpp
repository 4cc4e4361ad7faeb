// The running game's espionage hooks: removal, the research tree and the order
// road reach the intelligence centres.
#include <gtest/gtest.h>

#include "app/world_hooks.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/life/object_removal.h"

namespace {

TEST(IntelligenceHooks, TheWorldHooksReachEspionage) {
    removalHooks = {};
    researchTreeHooks = {};
    adviceHooks = {};
    installWorldHooks();
    EXPECT_NE(removalHooks.endMission, nullptr);
    EXPECT_NE(removalHooks.resetVirusBuild, nullptr);
    EXPECT_EQ(researchTreeHooks.intelligenceCentreActive, &intelligenceCentreActive);
    ASSERT_NE(adviceHooks.spySuccesses, nullptr);
    cIntelligence* saved = intelligence;
    intelligence = nullptr;
    EXPECT_EQ(adviceHooks.spySuccesses(0), 0) << "no espionage outside a battle";
    intelligence = saved;
}

}  // namespace
