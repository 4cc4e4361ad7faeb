// A small battle for the order tests: the spatial fixture's map, types and
// players, plus the order queue, a research tree whose every research is done
// (effect value 10 each), an economy with credits, and the types the order
// rules name. The reference audit counts every holder of every object.
#pragma once
#include <memory>
#include <string>

#include "data_file_writer.h"
#include "objects/order_queue.h"
#include "research_section_writer.h"
#include "spatial_fixture.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/orders/order_validation.h"
#include "world/looks/visual_state.h"

// Gives order code a small working battle. SetUp runs the base fixture first, then swaps the
// global queue, research tree, economy and creation hooks for its own, and TearDown puts the old
// ones back before the base cleans up. In a test, place puts an idle object on the map, give
// switches its order, and auditReferences compares each live object's reference count with the
// holders countHolds finds from states, orders and queues, so a reference left over or released
// twice shows up as a mismatch.
class OrderFixture : public SpatialFixture {
protected:
    static constexpr int kResearchCount = 152;

    void SetUp() override {
        SpatialFixture::SetUp();
        savedQueue_ = orderQueue;
        savedTree_ = researchTree;
        savedEconomy_ = economy;
        savedCreation_ = creationHooks;
        // Sites take their look as in a battle.
        creationHooks.siteVisualState = [](uint16_t id) { updateVisualState(id, false, 0); };
        queue_ = std::make_unique<cOrderQueue>();
        orderQueue = queue_.get();
        listaHooks.canAttackLayer = canAttackLayer;
        defineOrderTypes();
        loadTree();
        economy_ = std::make_unique<cEconomy>();
        economy = economy_.get();
        for (int p = 0; p < 3; ++p) economy_->credit(p, 100000, CRED_NONE);
    }
    void TearDown() override {
        // The globals are restored here, before the unique_ptr members are destroyed, so none is
        // left pointing at this fixture's objects.
        orderQueue = savedQueue_;
        researchTree = savedTree_;
        economy = savedEconomy_;
        creationHooks = savedCreation_;
        SpatialFixture::TearDown();
    }

    void loadTree() {
        ResearchSectionWriter w;
        // Ids 1 to 150 start allowed and completed, id 151 only allowed, and id 0 with no flags at
        // all.
        for (int id = 0; id < kResearchCount; ++id) {
            tResearchDef d;
            d.name = "R" + std::to_string(id);
            d.price = 100;
            d.duration = 10;
            d.effect = 10;
            // The last one stays open for the labs to work on.
            d.defaultState = id == 0 ? 0 : id == kResearchCount - 1 ? RSF_ALLOWED : RSF_ALLOWED | RSF_COMPLETED;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        const std::string path = dir_.file("orders.dat");
        ASSERT_TRUE(data.write(path));
        tree_ = std::make_unique<cResearchTree>();
        ASSERT_EQ(tree_->load(path), 1);
        tree_->resetForBattle(1, 3, nullptr);
        researchTree = tree_.get();
    }

    void defineOrderTypes() {
        auto kind = [&](uint16_t id, uint8_t k, uint8_t ground, uint8_t side) {
            tTypeInfo& t = types_[id];
            t.kind = k;
            t.ground = ground;
            t.side = side;
            t.maxHp = 200;
            t.price = 300;
            t.sight = 6;
        };
        // Ids 25 to 35 go to side 1 and the rest to side 0; 32 and 33 are missing from the list
        // and get the same values below.
        for (uint16_t id : {0, 2, 3, 6, 11, 25, 26, 27, 28, 29, 30, 31, 34, 35, 49, 50, 51}) kind(id, TYPEKIND_UNIT, 1, id >= 25 && id <= 35 ? 1 : 0);
        kind(32, TYPEKIND_UNIT, 1, 1);
        kind(33, TYPEKIND_UNIT, 1, 1);
        kind(8, TYPEKIND_UNIT, 0, 0);
        for (uint16_t id : {12, 13, 14, 15, 16, 19, 21, 36, 37, 38}) kind(id, TYPEKIND_BUILDING, 1, id >= 36 ? 1 : 0);
        for (uint16_t id : {42, 44, 45, 46, 63}) kind(id, TYPEKIND_BUILDING, 1, 1);
        kind(20, TYPEKIND_BUILDING, 1, 0);
        // Entry [3][4] is the building's own cell: the first index is the column offset plus 3,
        // the second the row offset plus 4.
        for (uint16_t id : {12, 13, 15, 16, 19, 21, 36, 42, 44, 45, 46}) types_[id].footprint[3][4] = 1;
        types_[8].setU16At(617, 10);  // capacity
        types_[8].setU16At(577, 4);   // passenger limit
        types_[32].setU16At(617, 10);
        types_[32].setU16At(577, 4);
        // Three passengers of weight 3 make 9 of the capacity of 10 and a fourth would make 12, so
        // weight runs out before the passenger limit of 4.
        for (uint16_t id : {1, 2, 4, 6, 31}) types_[id].setU16At(607, 3);  // passenger weight
        types_[4].abilityCost = 50;
        types_[4].range = 6;
        types_[4].minRange = 0;
        types_[46].setU8At(589, 3);
        types_[9].minRange = 2;
        types_[9].abilityCost = 10;
        // Offset 617 is the capacity for types 8 and 32 above; for this type the same bytes are
        // the nova cost.
        types_[27].setU16At(617, 1);  // nova cost: without energy the nova makes no shards
    }

    // A unit or building of the fixture, standing guard, taking orders.
    uint16_t place(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = spawn(type, owner, x, y);
        tObject& o = objectPool[id];
        o.flags |= OBJF_COMMANDABLE | OBJF_READY;
        o.state = types_[type].kind == TYPEKIND_BUILDING ? ST_NONE : ST_GUARD;
        // The order points at the object's own next cell with no target and no route, so it starts
        // out already arrived and holds no reference.
        o.order = {ORDEM_GUARD, o.xNext, o.yNext, 0, PATH_NONE};
        o.homeRoute = PATH_NONE;
        // Half of the 200 maximum set for the types above, leaving room for both damage and
        // repair.
        o.hp = 100;
        return id;
    }

    void give(uint16_t id, tOrder order) {
        // Leaving comes first, while the object still carries its old order, and it is told the
        // order that follows.
        leaveOrder(id, order);
        startOrder(id, order);
    }

    // The references a unit holds by its current order and state, its held
    // target while moving and its queued orders, counted per target.
    void countHolds(uint16_t id, std::vector<int>& held) const {
        const tObject& o = objectPool[id];
        auto hold = [&](uint16_t t) {
            if (t) ++held[t];
        };
        // The state decides which field owns the reference. The return states hold two, the gather
        // site and the order's target, so one object in both fields counts twice. States not
        // listed add nothing here.
        switch (o.state) {
        case ST_ATTACK: case ST_ESCORT: case ST_DOMINATION: case ST_INCUBATION: case ST_GOTO_RECYCLE:
        case ST_GOTO_REPAIR: case ST_INIT_STEAL: case ST_STEAL: case ST_INCINERATE: case ST_SABOTAGE:
        case ST_SABOTAGE_RETURN: case ST_SABOTAGE_DEPLOY: case ST_INCENDIARY: case ST_KAMIKAZE: case ST_LOAD:
        case ST_LOAD_DOWN: case ST_LOAD_UP: case ST_LOAD_RB: case ST_LOADING_RB: case ST_WAIT_TRANSPORT:
        case ST_WAIT_TRANSPORT_RB: case ST_GOTO_MARKET:
            hold(o.order.obj);
            break;
        case ST_INIT_REPAIR: case ST_REPAIR: case ST_INIT_DEMOLISH: case ST_DEMOLISH: case ST_BUILD:
            hold(o.get<uint16_t>(OFS_WORK_TARGET));
            break;
        case ST_INIT_GATHER: case ST_GATHER: hold(o.get<uint16_t>(OFS_GATHER_SITE)); break;
        case ST_CALC_RETURN: case ST_INIT_RETURN: case ST_RETURN:
            hold(o.get<uint16_t>(OFS_GATHER_SITE));
            hold(o.order.obj);
            break;
        default: break;
        }
        // Help is known by its order, not its state, so it is tested apart from the switch.
        if (o.order.order == ORDEM_HELP) hold(o.order.obj);
        hold(o.moveTarget);
        queue_->forEach(id, [&](const tOrder& q, bool holdsRef) {
            if (holdsRef) hold(q.obj);
        });
    }

    // Every live object's refCont equals the number of holders found.
    void auditReferences(const char* when) {
        std::vector<int> held(kObjectPoolSize, 0);
        // All holders are counted before any comparison, since an object may be held by one with a
        // higher id.
        for (int id = 1; id < kObjectPoolSize; ++id)
            if (objectLists->isUnit(id)) countHolds(uint16_t(id), held);
        for (int id = 1; id < kObjectPoolSize; ++id) {
            if (!objectLists->isUnit(id)) continue;
            EXPECT_EQ(objectPool[id].refCont, held[id]) << "object " << id << " " << when;
        }
    }

    testsupport::TempDir dir_;
    std::unique_ptr<cOrderQueue> queue_;
    std::unique_ptr<cResearchTree> tree_;
    std::unique_ptr<cEconomy> economy_;
    cOrderQueue* savedQueue_ = nullptr;
    cResearchTree* savedTree_ = nullptr;
    cEconomy* savedEconomy_ = nullptr;
    tCreationHooks savedCreation_;
};
