// Message-box answers: a switch is set only when a script box of the loaded
// scenario offers it to the answering player.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/commands/multi.h"
#include "battle_world.h"
#include "global_heap.h"
#include "net/protocol.h"
#include "world/rules/trigger_actions.h"
#include "world/rules/trigger_state.h"

namespace {

std::vector<int32_t> switchesSet;

struct BoxChoice : ::testing::Test {
    BattleWorld world;
    tGameSetup setup = {};
    tBatInfo info = {};
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    cMulti m;
    tMultiHooks saved = multiHooks;

    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(world.table.allocate(2), 1);
        world.table.setLocal(0, 0);
        resetBatInfo(info);
        std::memset(view.get(), 0, sizeof(tInterf));
        setup.slotCount = 2;
        for (int s = 0; s < 2; ++s) {
            setup.slots[s].netId = s + 1;
            setup.slots[s].mapPlayer = uint8_t(s);
        }
        m.bind(&setup, nullptr, &info, view.get());
        switchesSet.clear();
        multiHooks.acceptAnswer = [](int32_t, int32_t) { return 1; };
        multiHooks.setTriggerSwitch = [](int32_t n) { switchesSet.push_back(n); };
        // Player 0's scenario asks a question whose answer sets switch 10.
        world.trig.allocate(1, 1);
        const uint16_t t = world.trig.addTrigger(0x0001);
        tItemFields box;
        box.kind = 0x80 | TRIGACT_SCRIPT_BOX;
        box.playersA = 0x0001;
        box.value = 10;
        box.encode(world.trig.itemPool[world.trig.addAction(t)].body);
    }
    void TearDown() override { multiHooks = saved; }
    void answer(int player, uint8_t sw) {
        const uint8_t msg[] = {CMD_BOX_CHOICE, sw, senderByteOf(player, 0), 1, 0, 0, 0};
        m.executeSystemCommand(msg, int32_t(sizeof msg), 4, player);
    }
};

TEST_F(BoxChoice, OnlyAnOfferedSwitchOfTheAnsweringPlayerIsSet) {
    answer(0, 10);
    answer(0, 11);   // a switch no box offers
    answer(1, 10);   // a player the box is not for
    answer(0, 0);
    EXPECT_EQ(switchesSet, std::vector<int32_t>{10});
}

}  // namespace
