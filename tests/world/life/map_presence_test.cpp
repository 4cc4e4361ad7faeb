// Owner change, leaving and entering the map, and the death effects.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "behaviour_fixture.h"
#include "world/combat/effects.h"
#include "world/life/map_presence.h"
#include "world/life/object_removal.h"

namespace {

// Runs owner changes, removals from the map, returns to it and death effects on real records of
// the fixture, then reads the result back from the pool, cell grid, lists, statistics and recorded
// events. A test places an object, sets the few record fields that decide the case, and calls one
// function under test. Several tests loop over rows that reuse the same cell, so each pass must
// undo its object before the next begins. Hooks that a test replaces are put back or emptied at
// its end.
class MapPresence : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        types_[1].kind = TYPEKIND_UNIT;
        types_[1].ground = 1;
        types_[1].maxHp = 200;
        types_[1].price = 300;
        // Effect types that the tests below expect or filter by. 77 is the odd one: it becomes a
        // death effect only where a test writes it into the record of type 300.
        for (uint16_t fx : {84, 85, 86, 87, 88, 89, 113, 116, 122, 123, 124, 125, 134, 135, 142, 143, 146, 196, 197, 198,
                            199, 200, 77})
            types_[fx].kind = TYPEKIND_OTHER;
    }
    // A unit of the fixture taken onto `player`'s books as made.
    uint16_t made(uint16_t type, uint8_t player, int x, int y) {
        const uint16_t id = place(type, player, x, y);
        table_->countEvent(STATEV_MAKE, id, player);
        return id;
    }
};

TEST_F(MapPresence, UnitLimitsRefuseAtTheCapAndAcceptJustBelow) {
    // Type 0 changes hands with 149 living and is refused at 150; type 26 changes at 99 and is
    // refused at 100. A count equal to the limit therefore already refuses.
    struct Case {
        uint16_t type;
        int32_t counted;  // living counted units of the new owner
        int living;
        bool changes;
    } cases[] = {{0, 0, 149, true}, {0, 0, 150, false}, {0, 49, 150, false}, {26, 25, 99, true}, {26, 33, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " with " << c.living);
        table_->resetPlayer(1);
        const uint16_t id = made(c.type, 0, 10, 10);
        countLiving(c.counted, 1, c.living);
        // Player 2 is neither the old nor the new owner, so both outcomes show up as a write: 1
        // after a change, 0 after a refusal.
        objectPool[id].techOwner = 2;
        EXPECT_EQ(changeOwner(id, 1, -1), c.changes);
        EXPECT_EQ(int(objectPool[id].player), c.changes ? 1 : 0);
        EXPECT_EQ(int(objectPool[id].techOwner), c.changes ? 1 : 0) << "a refusal resets the tech owner";
        // The next row places its unit on the same cell, so the record, list entry, power entry
        // and cell are each undone by hand.
        resetObjectRecord(objectPool[id]);
        objectLists->freeUnit(id);
        power_->remove(id);
        cellGrid->setObjTer(10, 10, 0);
    }
}

TEST_F(MapPresence, ASecondUniqueBuildingIsRefusedAndTheSlotMovesOtherwise) {
    const uint16_t lab = place(19, 0, 20, 20);
    table_->state(0)->keyBuildings[1] = lab;
    // Any nonzero entry counts as an occupied slot. No object is made for 999 here, and the change
    // is still refused until the entry goes back to 0.
    table_->state(1)->keyBuildings[1] = 999;
    EXPECT_FALSE(changeOwner(lab, 1, -1));
    EXPECT_EQ(int(objectPool[lab].player), 0);
    table_->state(1)->keyBuildings[1] = 0;
    EXPECT_TRUE(changeOwner(lab, 1, -1));
    EXPECT_EQ(int(table_->state(0)->keyBuildings[1]), 0);
    EXPECT_EQ(int(table_->state(1)->keyBuildings[1]), int(lab));
}

TEST_F(MapPresence, AFactoryChangingHandsRefundsItsQueueToTheOldOwner) {
    const uint16_t f = place(13, 0, 20, 20);
    objectPool[f].state = ST_MAKING;
    // Two queue entries, each a 16-bit type number, so the second lies two bytes after the first.
    // The 600 credits expected below cover both.
    objectPool[f].set<uint8_t>(OFS_PROD_COUNT, 2);
    objectPool[f].set<uint16_t>(OFS_PROD_QUEUE, 0);
    objectPool[f].set<uint16_t>(OFS_PROD_QUEUE + 2, 26);
    objectPool[f].set<int32_t>(OFS_PROD_PROGRESS, 5000);
    const int32_t before = credits(0);
    ASSERT_TRUE(changeOwner(f, 1, -1));
    EXPECT_EQ(credits(0) - before, 600);
    EXPECT_EQ(objectPool[f].get<uint8_t>(OFS_PROD_COUNT), 0);
    EXPECT_EQ(objectPool[f].get<int32_t>(OFS_PROD_PROGRESS), 0);
    // The whole list is compared, so an extra event or the two in swapped order would fail as
    // well.
    const std::vector<tAiEventRecord> want{{0, 11, f, 0}, {1, 19, f, 0}};
    EXPECT_EQ(events, want);
}

TEST_F(MapPresence, ACapturedType32LosesItsPassengersAsDeathsWhoseIdsComeBack) {
    const uint16_t carrier = made(32, 0, 30, 30);
    uint16_t aboard[3];
    for (int k = 0; k < 3; ++k) {
        aboard[k] = made(25, 0, 40 + k, 40);
        // Being aboard takes three things together: the passenger is off the map, the carrier
        // holds one reference to it, and its id stands in a 16-bit slot of the carrier, where k =
        // 2 writes 4 bytes past the first. Without the reference, the check that it is given back
        // would prove nothing.
        objectPool[aboard[k]].flags |= OBJF_OFF_MAP;
        objectPool[aboard[k]].addRef();
        objectPool[carrier].set<uint16_t>(OFS_UNIT_KIND + 2 * k, aboard[k]);
    }
    objectPool[carrier].set<uint8_t>(OFS_CARRIED_COUNT, 3);
    objectPool[carrier].set<uint16_t>(OFS_CARRIED_WEIGHT, 9);
    const uint16_t deathsBefore = table_->statistic(STAT_DEATH, 25, 0);
    ASSERT_TRUE(changeOwner(carrier, 1, -1));
    EXPECT_EQ(table_->statistic(STAT_DEATH, 25, 0) - deathsBefore, 3);
    for (uint16_t q : aboard) {
        EXPECT_EQ(objectPool[q].state, ST_DYING);
        EXPECT_TRUE(objectPool[q].isFreeable()) << "the carrier's reference is given back";
    }
    EXPECT_EQ(objectPool[carrier].get<uint8_t>(OFS_CARRIED_COUNT), 0);
    EXPECT_EQ(objectPool[carrier].get<uint16_t>(OFS_CARRIED_WEIGHT), 0);
}

TEST_F(MapPresence, OnlyADominationMarkerDefersTheChange) {
    struct Case {
        // Markers 89 and 90 hold the change back, while another attached effect (146) or none (0)
        // lets it through.
        uint16_t marker;
        bool changes;
    } cases[] = {{89, false}, {90, false}, {146, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        const uint16_t id = made(2, 0, 12, 12);
        uint16_t fx = 0;
        if (c.marker) {
            fx = objectLists->allocFx();
            resetObjectRecord(objectPool[fx]);
            objectPool[fx].setType(c.marker);
            objectPool[id].fxAttached = fx;
        }
        // False does not mean here what it means at a unit limit: the player stays 0, but the tech
        // owner is already 1, whereas a limit refusal sets it back to the old owner.
        EXPECT_EQ(changeOwner(id, 1, -1), c.changes);
        EXPECT_EQ(int(objectPool[id].player), c.changes ? 1 : 0);
        EXPECT_EQ(int(objectPool[id].techOwner), 1) << "a deferred change hands over when the marker ends";
        EXPECT_EQ(int(objectPool[id].fxAttached), fx);
        if (fx) objectLists->freeFx(fx);
        objectLists->freeUnit(id);
        cellGrid->setObjTer(12, 12, 0);
    }
}

TEST_F(MapPresence, PlayersOutsideTheTableAreRefused) {
    const uint16_t id = made(2, 0, 12, 12);
    // The first two pairs have a bad player, the last two a bad tech owner. A tech owner of -1 is
    // valid and makes it follow the new player, so -2 is the first bad value below.
    for (auto [p, tech] : {std::pair{9, -1}, {-1, -1}, {1, 9}, {1, -2}}) {
        EXPECT_FALSE(changeOwner(id, p, tech));
        EXPECT_EQ(int(objectPool[id].player), 0);
        EXPECT_EQ(int(objectPool[id].techOwner), 0);
    }
    EXPECT_FALSE(changeOwner(0, 1, -1));
    EXPECT_FALSE(changeOwner(kObjectPoolSize, 1, -1));
}

TEST_F(MapPresence, AUnitRemovedWithoutReturnStaysOffWhenAskedBackOnlyIfReturnable) {
    const uint16_t id = made(2, 0, 20, 20);
    removeFromMap(id, false);
    const tObject& o = objectPool[id];
    EXPECT_TRUE(o.flags & OBJF_OFF_MAP);
    EXPECT_EQ(cellGrid->objTer(20, 20), 0);
    EXPECT_EQ(int(o.order.order), ORDEM_NONE);
    // The last argument says whether the removal's own flag is respected. This unit was removed
    // with false, so asking with true is refused, while asking with false brings it back, fills
    // its cell and gives it a guard order.
    EXPECT_FALSE(putOnMap(id, 20, 20, true));
    EXPECT_TRUE(o.flags & OBJF_OFF_MAP);
    EXPECT_TRUE(putOnMap(id, 20, 20, false));
    EXPECT_FALSE(o.flags & OBJF_OFF_MAP);
    EXPECT_EQ(cellGrid->objTer(20, 20), id);
    EXPECT_EQ(int(o.order.order), ORDEM_GUARD);

    removeFromMap(id, true);
    cellGrid->setObjTer(20, 20, 999);  // the cell is taken meanwhile
    EXPECT_TRUE(putOnMap(id, 20, 20, true));
    EXPECT_NE(std::pair(int(o.xCel), int(o.yCel)), std::pair(20, 20)) << "the nearest free cell";
    EXPECT_EQ(cellGrid->objTer(o.xCel, o.yCel), id);
    EXPECT_FALSE(putOnMap(id, 20, 20, false)) << "already on the map";
}

// At namespace scope because the hook lambda captures nothing. It outlives the test, which is why
// it is cleared before use.
std::vector<uint16_t> leftSelection;

TEST_F(MapPresence, AUnitTakenOffTheMapLeavesTheLocalSelectionOnlyWhenSelected) {
    const tRemovalHooks saved = removalHooks;
    removalHooks.toggleSelection = [](uint16_t id) { leftSelection.push_back(id); };
    leftSelection.clear();
    const uint16_t picked = made(2, 0, 20, 20), other = made(2, 0, 22, 20);
    objectPool[picked].flags |= OBJF_SELECTED;
    removeFromMap(picked, true);
    removeFromMap(other, true);
    EXPECT_EQ(leftSelection, std::vector<uint16_t>{picked});
    // The check above is an EXPECT, which carries on after a failure, so the saved hooks are still
    // put back.
    removalHooks = saved;
}

TEST_F(MapPresence, WithoutAFreeCellTheUnitStaysOffTheMap) {
    const uint16_t id = made(2, 0, 20, 20);
    removeFromMap(id, true);
    // Reserving the whole grid, the unit's old cell included, leaves the search for a nearest free
    // cell with no result.
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y) cellGrid->set(x, y, CELL_RESERV_TER);
    EXPECT_FALSE(putOnMap(id, 20, 20, false));
    EXPECT_TRUE(objectPool[id].flags & OBJF_OFF_MAP);
}

// The neutral owner too: its marker is an object on every machine, though
// its sight counts for nobody.
TEST_F(MapPresence, ADeadUnitLeavesItsSightBehindOnItsOwnCellForItsOwnerNeutralIncluded) {
    for (const uint8_t owner : {uint8_t(0), kNeutralPlayer}) {
        const uint16_t id = made(2, owner, 20, 22);
        removeObject(id);
        int markers = 0;
        for (uint16_t fx = 1; fx < kObjectPoolSize; ++fx) {
            const tObject& m = objectPool[fx];
            // Units and effects share the pool, so the list is asked first whether this id is an
            // effect. The owner test keeps a marker left by the first pass of the loop out of the
            // second pass's count.
            if (!objectLists->isFx(fx) || m.tipo != 84 || m.player != owner) continue;
            ++markers;
            EXPECT_EQ(int(m.xCel), 20);
            EXPECT_EQ(int(m.yCel), 22);
            EXPECT_EQ(int(m.get<uint8_t>(OFS_FX_RADIUS)), cLista::sightRadiusOf(id));
        }
        EXPECT_EQ(markers, 1) << "owner " << int(owner);
    }
}

TEST_F(MapPresence, DeathEffectsFollowTheTable) {
    types_[230].kind = TYPEKIND_OTHER;
    types_[256].kind = TYPEKIND_OTHER;
    types_[300].kind = TYPEKIND_OTHER;
    types_[300].setU16At(880, 77);
    types_[11].ground = 0;
    types_[54].kind = TYPEKIND_UNIT;
    types_[54].ground = 1;
    // The first and third rows share type 2 and differ only in the hologram flag, which replaces
    // effect 85 with 122.
    struct Case {
        uint16_t type;
        uint32_t flags;
        std::vector<uint16_t> first;  // main and debris effects
    } cases[] = {
        {2, 0, {85}}, {26, 0, {123}}, {2, OBJF_HOLOGRAM, {122}}, {49, 0, {196}}, {50, 0, {113}}, {11, 0, {116}},
        {8, 0, {86}}, {230, 0, {88}}, {256, 0, {85}}, {300, 0, {77}}, {54, 0, {}}, {42, 0, {143, 135}},
        {13, 0, {87, 134}}, {36, 0, {125, 134}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const uint16_t id = place(c.type, 0, 30, 30);
        objectPool[id].flags |= c.flags;
        deathEffects(id);
        std::vector<uint16_t> got = effectTypes();
        // Fragments may follow the main and debris effects, so the result is cut to the expected
        // length: type 13 keeps only 87 and 134. An empty expectation is not cut, so type 54 must
        // create no effect at all.
        if (!c.first.empty() && got.size() > c.first.size()) got.resize(c.first.size());
        EXPECT_EQ(got, c.first);
        // Freeing the head of the effect list until it is empty keeps this row's effects out of
        // the next row's result.
        for (uint16_t fx = objectLists->topoAllocFx(); fx != 0; fx = objectLists->topoAllocFx()) objectLists->freeFx(fx);
        objectLists->freeUnit(id);
        cellGrid->setObjTer(30, 30, 0);
    }
}

TEST_F(MapPresence, FragmentLoopsDrawTheirBoundBeforeEveryPassAndRetryOutsideTheCircle) {
    const uint16_t b = place(13, 1, 30, 30);
    tObject& o = objectPool[b];
    o.xPix = 1000;
    o.yPix = 500;
    random_.setSeed(777);
    deathEffects(b);
    // The same draws made by hand, in the written order.
    cRandom r;
    r.setSeed(777);
    std::vector<std::array<int, 3>> want;
    const int x = 1000 + 24, y = 500 + 12;
    // The bound is drawn again before each pass, including the one that ends the loop. With draws
    // of 0 to 5 it lies between 4 and 9, so four passes are certain and a tenth is impossible.
    // Drawing it once up front would shift the later draws.
    for (int i = 0; i < r.nextInt(6) + 4; ++i) {
        int g, f;
        // Both offsets are redrawn together until they lie within radius 60: 50 and 40 give 4100
        // and are rejected, 30 and 40 give 2500 and are kept.
        do {
            g = r.nextInt(120) - 60;
            f = r.nextInt(120) - 60;
        } while (g * g + f * f > 3600);
        const int type = 197 + r.nextInt(4);
        // The vertical offset is halved by a shift, which rounds down: -5 becomes -3, where a
        // division would give -2.
        want.push_back({type, x + g, y + (f >> 1)});
    }
    std::vector<uint16_t> ids;
    // The list runs from newest to oldest, so inserting at the front restores the order of
    // creation.
    for (uint16_t id = objectLists->topoAllocFx(); id != 0; id = objectLists->link(id)) ids.insert(ids.begin(), id);
    ASSERT_EQ(ids.size(), want.size() + 2);
    EXPECT_EQ(int(objectPool[ids[0]].tipo), 87) << "a human-side building";
    EXPECT_EQ(int(objectPool[ids[1]].tipo), 134);
    for (size_t k = 0; k < want.size(); ++k) {
        const tObject& fragment = objectPool[ids[k + 2]];
        EXPECT_EQ(int(fragment.tipo), want[k][0]) << k;
        EXPECT_EQ(int(fragment.xPix), want[k][1]) << k;
        EXPECT_EQ(int(fragment.yPix), want[k][2]) << k;
    }
    EXPECT_EQ(random_.seed(), r.seed()) << "no draw more or less than written";
    EXPECT_GE(want.size(), 4u);
}

TEST_F(MapPresence, ATriggeredDecorationSetsItsSwitchWhenItDies) {
    static int switched = -1;
    // Packs both arguments into one number: switch 42 set to 1 gives 421.
    presenceHooks.setTriggerSwitch = [](int index, int value) { switched = index * 10 + value; };
    types_[300].kind = TYPEKIND_OTHER;
    const uint16_t id = place(300, 8, 30, 30);
    objectPool[id].state = ST_DD_EXPLO;
    objectPool[id].set<uint8_t>(OFS_DD_TRIGGERED, 1);
    objectPool[id].set<uint8_t>(OFS_DD_SWITCH, 42);
    deathEffects(id);
    EXPECT_EQ(switched, 421);
    presenceHooks = {};
}


// Sixty deaths per row on the seeded generator: a row with the chance of the
// other row, or none, falls far outside its band (each band is more than three
// standard deviations wide on either side).
TEST_F(MapPresence, WrecksTurnIntoScrapByTheChanceOfTheirTypesRow) {
    types_[256].kind = TYPEKIND_OTHER;
    types_[256].setU32At(881, 4000);  // scrap base: 2000..3999, worth 50..99 credits
    types_[256].setU32At(885, 10);
    for (uint16_t t : {0, 1, 6, 25, 30, 31}) {
        types_[t].kind = TYPEKIND_UNIT;
        types_[t].ground = 1;
        types_[t].price = 300;
    }
    // The first six rows let chance decide between scrap and wreck. Carrying, a mine death or the
    // player's noScrap setting rules out scrap and leaves sixty wrecks; a hologram or a death
    // without cause leaves neither.
    struct Case {
        uint16_t type;
        uint16_t cause;
        bool carrying, hologram, noScrap;
        int minScrap, maxScrap, wrecks;  // wrecks: -1 = the rest of the sixty
    };
    const Case cases[] = {
        {0, DEATH_DESTROYED, false, false, false, 8, 32, -1},   {25, DEATH_DESTROYED, false, false, false, 8, 32, -1},
        {1, DEATH_DESTROYED, false, false, false, 34, 57, -1},  {31, DEATH_DESTROYED, false, false, false, 34, 57, -1},
        {6, DEATH_DESTROYED, false, false, false, 34, 57, -1},  {30, DEATH_DESTROYED, false, false, false, 34, 57, -1},
        {1, DEATH_DESTROYED, true, false, false, 0, 0, 60},     {6, DEATH_MINE, false, false, false, 0, 0, 60},
        {6, DEATH_DESTROYED, false, false, true, 0, 0, 60},     {6, DEATH_DESTROYED, false, true, false, 0, 0, 0},
        {6, DEATH_NO_CAUSE, false, false, false, 0, 0, 0},
    };
    // Scrap from earlier rows stays in the unit list, so ids already seen are remembered and each
    // row counts only its own.
    std::vector<bool> counted(kObjectPoolSize, false);
    int row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " cause " << c.cause << " row " << row);
        players->state(0)->noScrap = c.noScrap ? 1 : 0;
        int scrap = 0, wrecks = 0;
        for (int k = 0; k < 60; ++k) {
            // Each death gets its own cell, x from 2 to 61 and a new y per row, so scrap left
            // lying does not get in the way.
            const int x = 2 + k, y = row;
            const uint16_t id = place(c.type, 0, x, y);
            if (c.carrying) objectPool[id].set<uint16_t>(OFS_CARRIED_COUNT, 1);
            if (c.hologram) objectPool[id].flags |= OBJF_HOLOGRAM;
            // removeObject reads the cause of death from the order's object field, so it must be
            // set before the call.
            objectPool[id].order.obj = c.cause;
            removeObject(id);
        }
        for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id))
            if (objectPool[id].tipo == 256 && !counted[id]) {
                ++scrap;
                counted[id] = true;
            }
        for (uint16_t t : effectTypes()) wrecks += t == 135;
        for (uint16_t fx = objectLists->topoAllocFx(); fx != 0; fx = objectLists->topoAllocFx()) objectLists->freeFx(fx);
        EXPECT_GE(scrap, c.minScrap);
        EXPECT_LE(scrap, c.maxScrap);
        // Each death leaves one or the other: 20 pieces of scrap require 40 wrecks.
        EXPECT_EQ(wrecks, c.wrecks < 0 ? 60 - scrap : c.wrecks);
        row += 2;
    }
    players->state(0)->noScrap = 0;
}

}  // namespace
