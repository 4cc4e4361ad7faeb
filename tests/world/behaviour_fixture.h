// The order fixture with the real pass services, a seeded rnd, a power grid,
// the economy's credits readable per player, and recorders for the computer
// players' events and the texts told to the local player.
#pragma once
#include <memory>
#include <vector>

#include "base/random.h"
#include "order_fixture.h"
#include "world/economy/power_grid.h"
#include "world/works/upkeep_production.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/setup/world_services.h"

// The defaulted comparison lets a test check a whole list of recorded events with one EXPECT_EQ.
struct tAiEventRecord {
    int32_t player, event;
    uint16_t a, b;
    bool operator==(const tAiEventRecord&) const = default;
};

class BehaviourFixture : public OrderFixture {
protected:
    // The globals are saved before anything is installed over them, so TearDown() can put back
    // what the previous test left. The base fixture goes first, and the recorders are set after
    // the install calls so that these cannot replace them.
    void SetUp() override {
        OrderFixture::SetUp();
        savedPass_ = passServices;
        savedRemoval_ = removalHooks;
        savedUpkeep_ = upkeepHooks;
        savedCreationHooks_ = creationHooks;
        creationHooks.addBaseBuilding = [](uint16_t, int32_t, int, int, int32_t) {};
        savedRnd_ = rnd;
        savedGrid_ = powerGrid;
        savedPowerHooks_ = powerGridHooks;
        savedMoveHooks_ = moveGridHooks;
        installPassServices();
        installBattleWorldServices();
        rnd = &random_;
        power_ = std::make_unique<cPowerGrid>();
        ASSERT_TRUE(power_->init());
        power_->setMapSize(kMapSide, kMapSide);
        powerGrid = power_.get();
        // Both lists are static and outlive the test object, so entries from an earlier test would
        // otherwise still be here.
        events.clear();
        told.clear();
        // Resetting the whole struct first leaves aiEvent as the only removal hook a test has set;
        // upkeepHooks is treated the same way below.
        removalHooks = {};
        removalHooks.aiEvent = [](int32_t p, int32_t e, uint16_t a, uint16_t b) { events.push_back({p, e, a, b}); };
        upkeepHooks = {};
        upkeepHooks.tellOwner = [](int32_t text) { told.push_back(text); };
        // Goes to the same list as tellOwner, so a test sees the order of the texts but not which
        // hook told them.
        upkeepHooks.showNotice = [](int32_t text) { told.push_back(text); };
    }
    // The global pointers are restored before power_ is released, so powerGrid never points at a
    // destroyed grid. The base fixture is torn down last, the reverse of SetUp().
    void TearDown() override {
        passServices = savedPass_;
        removalHooks = savedRemoval_;
        upkeepHooks = savedUpkeep_;
        creationHooks = savedCreationHooks_;
        rnd = savedRnd_;
        powerGrid = savedGrid_;
        powerGridHooks = savedPowerHooks_;
        moveGridHooks = savedMoveHooks_;
        power_.reset();
        OrderFixture::TearDown();
    }

    int32_t credits(int32_t p) const { return economy->available(p); }
    // Spends or gives credits until the player has exactly `amount`.
    void setCredits(int32_t p, int32_t amount) {
        // Only the difference is booked: going from 300 to 1000 credits 700, and going back debits
        // 700.
        const int32_t now = credits(p);
        if (now > amount) economy->debit(p, now - amount, CRED_NONE);
        else economy->credit(p, amount - now, CRED_NONE);
    }
    // The living-object statistic of `type` for the player reaches n.
    void countLiving(int32_t type, int32_t p, int n) {
        // Feeds n creation events to the player table without putting any object in the pool. The
        // events add to what is already counted, so the total is n only when starting from zero.
        const tTypeInfo& t = types_[type];
        const cPlayerTable::tEventObject e{type, t.price, t.kind == TYPEKIND_BUILDING, t.ground != 0, 15, 15};
        for (int k = 0; k < n; ++k) table_->applyEvent(STATEV_MAKE, e, p);
    }
    // The effects alive, oldest first.
    std::vector<uint16_t> effectTypes() const {
        std::vector<uint16_t> ids;
        // The list is walked from the newest effect, and inserting each id at the front turns the
        // order round.
        for (uint16_t id = objectLists->topoAllocFx(); id != 0; id = objectLists->link(id)) ids.insert(ids.begin(), id);
        std::vector<uint16_t> out;
        for (uint16_t id : ids) out.push_back(uint16_t(objectPool[id].tipo));
        return out;
    }

    // Static because the hooks are lambdas without captures and could not reach a member of the
    // fixture object.
    static inline std::vector<tAiEventRecord> events;
    static inline std::vector<int32_t> told;
    cRandom random_;
    std::unique_ptr<cPowerGrid> power_;
    tPassServices savedPass_;
    tRemovalHooks savedRemoval_;
    tUpkeepHooks savedUpkeep_;
    tCreationHooks savedCreationHooks_;
    cRandom* savedRnd_ = nullptr;
    cPowerGrid* savedGrid_ = nullptr;
    tPowerGridHooks savedPowerHooks_;
    tMoveGridHooks savedMoveHooks_;
};
