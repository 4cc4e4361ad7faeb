// The command buttons: immediate orders, order modes, refusals, limits
// before prices, ability energy, production, queues and cargo, lab rows, and
// the weapon-layer and sight questions the targeting asks.
#include <gtest/gtest.h>

#include "battle/input/command_orders.h"
#include "command_fixture.h"
#include "world/orders/order_handlers.h"
#include "world/sight/lista.h"
#include "world/rules/trigger_data.h"

namespace {


// Presses command buttons through the fixture and reads back what one press leaves behind: a
// pending order, an order mode, a refusal text or nothing. The usual path is forget() to drop
// earlier results, then object and player setup, select() and press(), after which order(),
// mode(), shown() and page() are compared with a table row. Rows of a table share one world, so
// state that a loop does not rewrite carries over to the next row. Where a rule has its own
// function, as with refusals, attack layers and cell sight, the later tests call it directly.
struct ButtonCase {
    int32_t button;
    uint8_t code;     // the pending order, 0 none
    int32_t mode;     // the order mode afterwards
    int32_t text;     // the refusal shown, 0 none
};

using CommandButtons = CommandFixture;

TEST_F(CommandButtons, UnitCommandsGiveOrdersModesOrRefusals) {
    const uint16_t tank = object(0, T_TANK);
    const ButtonCase cases[] = {
        {17, 0, 17, 0},      {20, 0, 20, 0},       {18, ORDEM_GUARD, kNone, 0},     {22, ORDEM_SCATTER, kNone, 0},
        {154, ORDEM_CANCEL_ESPIONAGE, kNone, 0}, {111, ORDEM_DEMOLISH_RB, kNone, 0},
        {48, 0, kNone, 408},  // carries nothing
        {49, 0, kNone, 410},  {61, 0, kNone, 424}, {64, 0, kNone, 373}, {112, 0, kNone, 379}, {113, 0, kNone, 376},
        {128, 0, 128, 0},     {16, 0, kNone, 0},   {496, 0, kNone, 0},  // not command buttons
    };
    for (const ButtonCase& c : cases) {
        forget();
        // These start values make a change visible: kNone shows whether the press opened a mode, 1
        // whether it switched box selection off, and the 7 in x whether an immediate order left
        // that field alone.
        v->view->orderMode = kNone;
        v->view->boxSelectEnabled = 1;
        v->view->pendingOrder.x = 7;
        select({tank});
        press(c.button);
        SCOPED_TRACE(c.button);
        EXPECT_EQ(order().order, c.code);
        EXPECT_EQ(mode(), c.mode);
        EXPECT_EQ(shown(), c.text ? "T" + std::to_string(c.text) : "");
        // An immediate order names no target: obj is 0 and path is 0xFF. Both are checked only
        // when an order is expected, since a refusal or a mode leaves nothing to read here.
        if (c.code) {
            EXPECT_EQ(order().obj, 0);
            EXPECT_EQ(order().path, 0xFF);
            EXPECT_EQ(order().x, 7) << "x stays";
        }
        // Opening a mode turns box selection off and changes the page: button 128 leads to page
        // 17, while 17 and 20 lead to page 1.
        if (c.mode != kNone) {
            EXPECT_EQ(v->view->boxSelectEnabled, 0);
            EXPECT_EQ(page(), c.button == 128 ? 17 : 1);
        }
    }
}

// Camouflage is refused while the unit sees an enemy around it; a hero sees
// as far as its own record says.
TEST_F(CommandButtons, CamouflageAsksTheHeroRecordsSightForAHero) {
    // The hooks and the triggers pointer are globals, so both are saved here and put back at the
    // end. The checks below are EXPECTs, which do not leave the function early, so the restore is
    // reached.
    const tListaHooks savedHooks = listaHooks;
    listaHooks.isCritterHostileTo = [](uint16_t, uint16_t) { return 0; };
    cTriggers heroes;
    // The enemy stands at (14, 10) and the robot at (10, 10), four cells apart. Hero record 3 sees
    // 2 cells and misses it, so the order goes through; without a hero the unit's own sight
    // applies and the press is refused with 426.
    heroes.heroes[3].sight = 2;
    cTriggers* const savedTriggers = triggers;
    triggers = &heroes;
    const uint16_t enemy = object(1, T_TANK, 14, 10);
    world.grid->setObjTer(14, 10, enemy);
    struct Case {
        uint8_t variant;
        const char* shown;
    } const cases[] = {{kNoHero, "T426"}, {3, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.variant));
        forget();
        const uint16_t robot = object(0, T_ROBOT, 10, 10);
        objectPool[robot].variant = c.variant;
        // The whole part of the energy sits in the upper 16 bits of sp. 0x7FFF is the largest
        // positive value there, which keeps a shortage of energy from being the reason for a
        // refusal.
        objectPool[robot].sp = 0x7FFF << 16;
        select({robot});
        press(91);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(order().order, *c.shown ? 0 : ORDEM_CAMOUFLAGE);
    }
    // The pointer must be reset before the function ends, because heroes is a local object and
    // triggers would otherwise point at a dead one.
    triggers = savedTriggers;
    listaHooks = savedHooks;
}

TEST_F(CommandButtons, OneShotChargesAndCarriedLoadsOpenTheirCommands) {
    const uint16_t saboteur = object(0, 2), plane = object(0, T_TRANSPORT), gatherer = object(0, T_GATHERER);
    // Charges are stored like energy, with the whole number in the upper 16 bits. With 100 in
    // place, buttons 49 and 61 open their modes, where the uncharged tank of the first test got
    // refusals 410 and 424.
    objectPool[saboteur].set<int32_t>(OFS_SABOTAGE_CHARGE, 100 << 16);
    objectPool[plane].set<int32_t>(OFS_STRIKE_CHARGE, 100 << 16);
    objectPool[gatherer].set<int32_t>(OFS_UNIT_KIND + 8, 5);
    select({saboteur});
    press(49);
    EXPECT_EQ(mode(), 49);
    select({plane});
    press(61);
    EXPECT_EQ(mode(), 61);
    forget();
    // The plane is still selected and still charged, so the running airstrike alone accounts for
    // refusal 424.
    objectPool[plane].order.order = ORDEM_AIRSTRIKE;  // already on its way
    v->view->orderMode = kNone;
    press(61);
    EXPECT_EQ(shown(), "T424");
    select({gatherer});
    press(102);
    EXPECT_EQ(order().order, ORDEM_RETURN);
}

TEST_F(CommandButtons, LeaveButtonsEndAnOrderModeAndThePlacingWithoutAnOrder) {
    select({object(0, T_WORKER)});
    // Button 34 is pressed anew for each leave button, and the ASSERTs stop the test if it opened
    // no placing, as the checks after leaving would then prove nothing.
    for (int32_t leave : {139, 155, 158}) {
        press(34);
        ASSERT_EQ(mode(), 34);
        ASSERT_EQ(v->view->placementActive, 1);
        // Drops what opening the mode recorded, so that the panel list and the page below show the
        // leave button's effect alone.
        forget();
        press(leave);
        EXPECT_EQ(mode(), kNone) << leave;
        EXPECT_EQ(v->view->boxSelectEnabled, 1) << leave;
        EXPECT_EQ(v->view->placementActive, 0) << leave;
        EXPECT_EQ(order().order, 0) << leave;
        EXPECT_EQ(panels, std::vector<int32_t>{-1}) << leave;
        EXPECT_EQ(page(), kUntouchedPage) << leave;
    }
}

struct EnergyCase {
    int32_t button;
    int32_t energy;
    bool researched;
    bool active;
    uint8_t code;  // 0 refused
    int32_t text;
};

// Type 26's ability needs research 108; without it the capacity is 0xFFFF,
// so "full" never holds and the on-switches need 655 or 6553.
TEST_F(CommandButtons, AbilityButtonsCompareTheEnergyWithTheCapacity) {
    // With research 108 done the capacity is this 50, so 50 counts as full and 49 does not.
    // Without it the limits fit fractions of 65535 in whole numbers: 65535 / 100 = 655 and 65535 /
    // 10 = 6553.
    types[T_ROBOT].abilityCost = 50;
    const EnergyCase cases[] = {
        {50, 654, false, false, 0, 362},           {50, 655, false, false, ORDEM_NITRO, 0},
        {56, 6552, false, false, 0, 362},          {56, 6553, false, false, ORDEM_NAPALM, 0},
        {54, 6553, false, false, 0, 362},          // never full without the research
        {62, 655, false, false, ORDEM_STEALTH, 0}, {62, 654, false, false, 0, 362},
        // From here on the research is done (it stays done).
        {54, 50, true, false, ORDEM_FAST_REPEAT, 0}, {54, 49, true, false, 0, 362},
        {54, 50, true, true, 0, 419},              {56, 50, true, true, 0, 418},
        {57, 50, true, false, ORDEM_INVULNERABILITY, 0}, {95, 50, true, true, 0, 428},
        {51, 0, false, false, ORDEM_NITRO, 0},     // off needs nothing
    };
    for (const EnergyCase& c : cases) {
        forget();
        tree->setResearchState(108, c.researched ? RSTATE_COMPLETE : RSTATE_ALLOW, 0);
        // A new robot for each row keeps the energy and the active flag of one case out of the
        // next.
        const uint16_t robot = object(0, T_ROBOT);
        objectPool[robot].sp = c.energy << 16;
        objectPool[robot].set<uint8_t>(OFS_ONE_SHOT, c.active ? 1 : 0);
        select({robot});
        press(c.button);
        SCOPED_TRACE(std::to_string(c.button) + " at " + std::to_string(c.energy));
        EXPECT_EQ(order().order, c.code);
        EXPECT_EQ(shown(), c.text ? "T" + std::to_string(c.text) : "");
        // Buttons 50 and 51 send the same order, ORDEM_NITRO, and x tells them apart: 1 switches
        // on, 0 switches off. Button 62 also sends 1.
        if (c.button == 50 || c.button == 51 || c.button == 62) {
            if (c.code) {
                EXPECT_EQ(order().x, c.button == 51 ? 0 : 1);
            }
        }
    }
}

// The teleport cost is 16 bits; the two bytes after it belong to another value.
TEST_F(CommandButtons, TeleportComparesWithTheSixteenBitCost) {
    // The neighbouring value is made non-zero on purpose. A little-endian 32-bit read from 616
    // would give 0x01010028, or 16842792, and 40 energy would be refused; the 16-bit read gives
    // 40, so 39 is refused and 40 opens the mode.
    types[32].setU16At(616, 40);
    types[32].setU16At(618, 0x0101);
    const uint16_t teleporter = object(0, 32);
    select({teleporter});
    objectPool[teleporter].sp = 39 << 16;
    press(105);
    EXPECT_EQ(shown(), "T362");
    objectPool[teleporter].sp = 40 << 16;
    press(105);
    EXPECT_EQ(mode(), 105);
}

TEST_F(CommandButtons, BuildButtonsCheckTheLimitBeforeThePrice) {
    select({object(0, T_WORKER)});
    tPlayerState& state = *world.table.state(0);
    // mode, type and text describe the outcome: a refused row has kNone and a text, an accepted
    // row has a mode, the building type to place and text 0.
    struct Case {
        int32_t button, owned, credits, mines;
        int32_t mode, type, text;
    } const cases[] = {
        {34, 1, 5000, 0, kNone, 0, 388},  // one standing: refused even with credits
        {34, 0, 100, 0, kNone, 0, 394},   // none standing, short of credits
        {34, 0, 5000, 0, 34, 12, 0},      {35, 1, 5000, 0, 35, 15, 0},  // no limit on 15
        {33, 0, 0, 100, kNone, 0, 403},   {33, 0, 0, 99, 33, 79, 0},    // mines: no price
        {156, 0, 0, 100, kNone, 0, 476},  {156, 0, 0, 0, 156, 205, 0},
    };
    for (const Case& c : cases) {
        forget();
        v->view->orderMode = kNone;
        v->view->placementActive = 0;
        // The limit reads the owned count from word 6 of the type's stats row. Button 35 builds
        // type 15, so its count goes to row 15; the other rows write row 12.
        state.stats[c.button == 35 ? 15 : 12].words[6] = uint16_t(c.owned);
        // Buttons 33 and 156 are held to the same mine count: 100 refuses them with 403 and 476.
        // With 99 mines button 33 passes even at 0 credits.
        state.mines = c.mines;
        world.table.info(0)->credits = c.credits;
        press(c.button);
        SCOPED_TRACE(c.button);
        EXPECT_EQ(mode(), c.mode);
        EXPECT_EQ(shown(), c.text ? "T" + std::to_string(c.text) : "");
        EXPECT_EQ(v->view->placementActive, c.mode != kNone ? 1 : 0) << "placing starts with the mode";
        // The type is compared only after a mode opened; on a refusal buildType may still hold the
        // type of an earlier row.
        if (c.mode != kNone) {
            EXPECT_EQ(v->view->buildType, c.type);
        }
    }
}

TEST_F(CommandButtons, FactoriesRefuseASeventhItemBeforeThePrice) {
    const uint16_t factory = object(0, T_FACTORY);
    select({factory});
    // The type to build travels in the order's obj field, and the order code carries the bit 0x80
    // beside ORDEM_MAKE.
    struct Case {
        int32_t button, queued, credits;
        uint8_t code;
        uint16_t type;
        int32_t text;
    } const cases[] = {
        {67, 0, 1000, ORDEM_MAKE | 0x80, 1, 0}, {66, 0, 1000, ORDEM_MAKE | 0x80, 0, 0}, {65, 5, 1000, ORDEM_MAKE | 0x80, 50, 0},
        {114, 0, 1000, ORDEM_MAKE | 0x80, 25, 0}, {124, 0, 1000, ORDEM_MAKE | 0x80, 35, 0}, {157, 0, 1000, ORDEM_MAKE | 0x80, 8, 0},
        {67, 6, 0, 0, 0, 370},  // full queue and no credits: the queue speaks first
        {67, 5, 0, 0, 0, 361},
    };
    for (const Case& c : cases) {
        forget();
        // Only the count byte is set, with no items behind it. A count of 5 still takes a sixth
        // item, as the row for button 65 shows, while 6 gives refusal 370 whatever the credits
        // are.
        objectPool[factory].set<uint8_t>(OFS_PROD_COUNT, uint8_t(c.queued));
        world.table.info(0)->credits = c.credits;
        press(c.button);
        SCOPED_TRACE(c.button);
        EXPECT_EQ(order().order, c.code);
        EXPECT_EQ(shown(), c.text ? "T" + std::to_string(c.text) : "");
        if (c.code) {
            EXPECT_EQ(order().obj, c.type);
            EXPECT_EQ(order().path, 0xFF);
        }
    }
    // 0 is also a real type number, the one that button 66 orders in the table above.
    EXPECT_EQ(productionTypeForButton(76), 10);
    EXPECT_EQ(productionTypeForButton(77), 0);
}

TEST_F(CommandButtons, QueueSlotsAndUnloadingFollowTheFirstSelectedObject) {
    const uint16_t factory = object(0, T_FACTORY), plane = object(0, T_TRANSPORT), robotCarrier = object(0, 32),
                   gatherer = object(0, T_GATHERER), passenger = object(0, T_TANK);
    // Both carriers get the same passenger in the same field, so the difference between
    // ORDEM_UNLOAD and ORDEM_UNLOAD_RB comes from the carrier's type.
    objectPool[plane].set<uint16_t>(OFS_UNIT_KIND + 4, passenger);
    objectPool[robotCarrier].set<uint16_t>(OFS_UNIT_KIND + 4, passenger);
    struct Case {
        uint16_t first;
        int32_t button;
        uint16_t freeze;
        uint8_t currentOrder;
        uint8_t code;
        uint16_t obj;
    } const cases[] = {
        {factory, 161, 0, 0, ORDEM_CANCEL_MAKE | 0x80, 2},     {factory, 161, 3, 0, 0, 0},  // locked
        {factory, 395, 0, 0, ORDEM_CANCEL_REPAIR_RB | 0x80, 3}, {plane, 167, 0, 0, ORDEM_UNLOAD, passenger},
        {plane, 167, 0, ORDEM_UNLOAD, ORDEM_UNLOAD | 0x80, passenger},  // behind the running unload
        {robotCarrier, 167, 0, 0, ORDEM_UNLOAD_RB, passenger}, {gatherer, 165, 0, 0, ORDEM_RELEASE_FLAG, 0},
    };
    for (const Case& c : cases) {
        forget();
        // The factory and the plane appear in several rows, so the lock and the running order are
        // rewritten each time; otherwise the freeze of 3 would still block the factory in the row
        // for button 395.
        objectPool[c.first].freeze = c.freeze;
        objectPool[c.first].order.order = c.currentOrder;
        select({c.first});
        press(c.button);
        SCOPED_TRACE(c.button);
        EXPECT_EQ(order().order, c.code);
        // For the factory, obj is the queue position, 2 for button 161 and 3 for 395; for the
        // carriers it is the passenger to set down.
        if (c.code) {
            EXPECT_EQ(order().obj, c.obj);
        }
    }
}

TEST_F(CommandButtons, LabRowsPagesAndAutomaticResearch) {
    const uint16_t lab = object(0, T_LAB);
    select({lab});
    labs.buildResearchList(kEveryUnitType, 0);
    // Row buttons count from 319, so 321 is the row at index 2. After one step down, 2 + 1 = 3
    // makes the same button order the fourth entry.
    const int32_t third = labs.entry(0, 2), fourth = labs.entry(0, 3);
    // An id of 0 could not be told from an order without a target, so the test stops if the list
    // has no usable third entry.
    ASSERT_GT(third, 0);
    press(321);
    EXPECT_EQ(order().order, ORDEM_RESEARCH);
    EXPECT_EQ(order().obj, third);
    forget();
    press(325);
    EXPECT_EQ(labs.listScroll(0), 1);
    press(321);
    EXPECT_EQ(order().obj, fourth) << "rows count from the scrolled top";
    forget();
    press(324);
    EXPECT_EQ(labs.listScroll(0), 0);
    tree->setResearchState(third, RSTATE_COMPLETE, 0);
    press(321);
    EXPECT_EQ(order().order, 0) << "completed research is not ordered again";
    // Each page button shows its page; the upgrade pages are remembered and
    // the unit buttons filter the list of their side.
    struct Step {
        // remembered is the upgrade page kept after the press. Buttons 433 and 439 set it to 10
        // and 12; the later pages 8, 13 and 14 leave it at 12.
        int32_t button, page, remembered, unitType;
    } const steps[] = {
        {433, 10, 10, kEveryUnitType}, {439, 12, 12, kEveryUnitType}, {495, 8, 12, kEveryUnitType},
        {470, 13, 12, cLabPanel::commandUnitKind(470)}, {440, 14, 12, kEveryUnitType},
        {441, 13, 12, cLabPanel::commandUnitKind(441)},
    };
    // The steps build on each other, so their order matters. The last one, 441, leaves its unit
    // filter on, and that filter empties the list for the checks after the loop.
    for (const Step& st : steps) {
        press(st.button);
        EXPECT_EQ(page(), st.page) << st.button;
        EXPECT_EQ(labs.upgradePage(), st.remembered) << st.button;
        EXPECT_EQ(labs.listUnitType(), st.unitType) << st.button;
    }
    EXPECT_EQ(labs.listCount(0), 0) << "no research names the unit type";
    press(319);
    EXPECT_EQ(order().order, 0) << "an empty row";
    // Both buttons send ORDEM_AUTO_RESEARCH and differ in x: 492 sends 0 and 491 sends 1.
    press(492);
    EXPECT_EQ(order().order, ORDEM_AUTO_RESEARCH);
    EXPECT_EQ(order().x, 0);
    press(491);
    EXPECT_EQ(order().x, 1);
    press(327);
    EXPECT_EQ(order().order, ORDEM_STOP_RESEARCH);
}

TEST_F(CommandButtons, TheUnitLimitCountsUnitsOfTheListedRowsOnly) {
    select({object(0, T_WORKER)});
    tPlayerState& state = *world.table.state(0);
    // Rows 3 and 50 add up to 100 + 49 = 149, which is still allowed. One more unit in row 49
    // makes 150 and brings refusal 441. The 500 in row 12 would pass that limit at once if it were
    // counted.
    state.stats[12].words[6] = 500;  // buildings do not count
    state.stats[3].words[6] = 100;
    state.stats[50].words[6] = 49;
    press(129);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(unitCountForLimit(0), 149);
    state.stats[49].words[6] = 1;
    press(129);
    EXPECT_EQ(shown(), "T441");
}

TEST_F(CommandButtons, RefusalsOfAnotherPlayersObjectShowNothing) {
    // The same text is tried on a foreign and then an own object, so the owner is the only
    // difference between silence and T361.
    showCommandRefusal(361, object(1, T_TANK));
    EXPECT_EQ(shown(), "");
    showCommandRefusal(361, object(0, T_TANK));
    EXPECT_EQ(shown(), "T361");
}

TEST_F(CommandButtons, WeaponLayersDecideWhoMayAttack) {
    const uint16_t ground = object(1, T_TANK), air = object(1, T_TRANSPORT), building = object(1, T_FACTORY);
    struct Case {
        uint16_t attackerType;
        uint8_t state;
        int32_t research;  // completed for the attacker's owner, 0 none
        uint16_t target;
        bool attacks;
    } const cases[] = {
        {T_TANK, 0, 0, ground, true},   {T_TANK, 0, 0, air, false},    {T_TANK, 0, 0, building, true},
        {T_TOWER, 0, 0, ground, true},  {T_TOWER, ST_INCOMPLETE, 0, ground, false},
        {T_AA, 0, 0, air, false},       {T_AA, 0, 41, air, true},      {T_AA, 0, 41, ground, false},
        {T_FACTORY, 0, 0, ground, false},
    };
    for (const Case& c : cases) {
        // Research 41 is rewritten for each attacker, since its state outlives the row. With it
        // the T_AA type reaches the air target, but still not the ground one.
        tree->setResearchState(41, c.research ? RSTATE_COMPLETE : RSTATE_ALLOW, 0);
        const uint16_t attacker = object(0, c.attackerType);
        objectPool[attacker].state = c.state;
        EXPECT_EQ(canObjectAttack(attacker, c.target), c.attacks) << c.attackerType << " at " << objectPool[c.target].tipo;
        // The variant that knows only the target's type must agree with the one that gets the
        // object itself.
        EXPECT_EQ(canObjectAttackType(attacker, objectPool[c.target].tipo), c.attacks) << c.attackerType;
    }
    const uint16_t tank = object(0, T_TANK);
    // The same pairing of tank and ground target was allowed in the first row. The defeat comes
    // last because it is not undone and would turn the earlier results false.
    world.table.state(0)->battleStatus = PLSTATUS_LOST;
    EXPECT_FALSE(canObjectAttack(tank, ground)) << "a defeated player's units fire no more";
}

TEST_F(CommandButtons, CellSightStateFromTheLocalSight) {
    // The first coordinate is the high byte of the index: cell (5, 6) is 5 * 256 + 6 = 1286. A
    // stored 255 reads as state 2 and a stored 0 as state 1.
    world.sight.sightGrid[(5 << 8) | 6] = 255;
    world.sight.sightGrid[(7 << 8) | 8] = 0;
    EXPECT_EQ(cellSightState(5, 6), 2);
    EXPECT_EQ(cellSightState(7, 8), 1);
    EXPECT_EQ(cellSightState(9, 9), 0);
    // The bounds must be checked before the grid is read, as the index formula above would give
    // -253 for this cell.
    EXPECT_EQ(cellSightState(-1, 3), 2) << "off the map reads as unexplored";
    // Revealing the map overrides the grid: the cell that read 2 a moment ago now reads 0 although
    // its stored value is unchanged.
    v->view->revealMap = 1;
    EXPECT_EQ(cellSightState(5, 6), 0);
}

}  // namespace
