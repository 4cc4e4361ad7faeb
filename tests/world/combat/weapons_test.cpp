// Weapons: the aiming heading table, reload values, the attack step and the
// special cases of firing, on a small battle.
#include "weapons_fixture.h"

#include <algorithm>

#include "world/combat/effects.h"

namespace {

// Unlike directionOf, both axes count the same here, so (10, 10) is the diagonal and gives 6. The
// ratio is the smaller side times 256 over the larger: 51 / 256 stays at heading 0 and 52 / 256
// moves to 1. The edges are repeated in other quadrants to show that they mirror correctly.
TEST(AimHeading, FollowsTheTableWithItsRatioEdges) {
    struct Case {
        int dx, dy, heading;
    };
    const Case cases[] = {
        {0, 0, 0},      {0, -10, 0},    {10, -10, 2},   {10, 0, 4},     {0, 10, 8},     {-10, 0, 12},
        {-10, -10, 14}, {10, 10, 6},    {-10, 10, 10},
        // ratio 51 stays in the first column, 52 moves on; 171 / 172 likewise.
        {51, -256, 0},  {52, -256, 1},  {171, -256, 1}, {172, -256, 2}, {-256, -51, 12}, {-256, -52, 13},
        {256, 171, 5},  {256, 172, 6},  {-51, 256, 8},  {-52, 256, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(aimHeading(c.dx, c.dy), c.heading) << c.dx << "," << c.dy;
}

// The ability scales the rocket's delay of 30 by the type's factor in sixteenths: 30 x 8 / 16 =
// 15. A factor of 255 gives 478 and 256 gives 480. The reload counter is a byte, so both are held
// at 255; plain truncation of 478 would leave 222.
TEST_F(WeaponsFixture, ReloadDelaysFollowTheTypeAndSaturateAtAByte) {
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t rocket = unit(T_ROCKET, 0, 12, 10);
    const uint16_t tower = createBuilding(T_TOWER, 0, 20, 20, false);
    ASSERT_NE(tower, 0);
    objectPool[tower].hp = types_[T_TOWER].maxHp;
    EXPECT_EQ(weaponReload(gunner, 0), 20);
    EXPECT_EQ(weaponReload(rocket, 0), 30);
    objectPool[rocket].set<uint8_t>(OFS_ABILITY_ON, 1);
    types_[T_ROCKET].setU16At(613, 8);
    EXPECT_EQ(weaponReload(rocket, 0), 15);  // x 8 / 16
    types_[T_ROCKET].setU16At(613, 255);
    EXPECT_EQ(weaponReload(rocket, 0), 255);  // 478 saturates
    types_[T_ROCKET].setU16At(613, 0x0100);
    EXPECT_EQ(weaponReload(rocket, 0), 255) << "the factor is 16-bit: 256, not its low byte 0";
    EXPECT_EQ(weaponReload(tower, 0), 40);     // no demand: efficiency 256
}

// Effect 66 scatters and takes two draws; 108 and 81 take none. The number of draws matters
// because later random results depend on how many came before, so even an unused draw would shift
// them.
TEST_F(WeaponsFixture, ScatterDrawsTwoNumbersPerShotExceptForTwoEffects) {
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t target = unit(T_TARGET, 1, 14, 10);
    for (uint16_t fx : {uint16_t(66), uint16_t(108), uint16_t(81)}) {
        types_[T_GUNNER].weaponFx[0] = fx;
        tAim aim{objectPool[target].xCel, objectPool[target].yCel, 0, 0};
        const int32_t before = random_.draws();
        aimWeapon(gunner, target, 0, aim, false);
        EXPECT_EQ(random_.draws() - before, fx == 66 ? 2 : 0) << fx;
    }
}

// The low bits of the pose hold the heading the part has now, and POSE_WANTED, four bits higher,
// the one it should turn to. Aiming writes the wanted heading 4 and the target cell even while it
// answers false; it answers true once the part already points there.
TEST_F(WeaponsFixture, AimingTurnsThePartAndAnswersOnlyWhenItPoints) {
    types_[T_GUNNER].weaponFx[0] = 108;  // no scatter
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t target = unit(T_TARGET, 1, 14, 10);  // straight to the right
    tAim aim{};
    EXPECT_FALSE(aimWeapon(gunner, target, 0, aim, false));
    EXPECT_EQ((objectPool[gunner].parts[0].pose & POSE_WANTED) >> 4, 4);
    EXPECT_EQ(aim.x, 14);
    objectPool[gunner].parts[0].pose = 0;
    EXPECT_FALSE(aimWeapon(gunner, target, 0, aim, true));  // keepHeading leaves weapon 0's part alone
    EXPECT_EQ(objectPool[gunner].parts[0].pose & POSE_WANTED, 0);
    objectPool[gunner].parts[0].pose = 4;
    EXPECT_TRUE(aimWeapon(gunner, target, 0, aim, false));
    // The part still points to heading 4 from the step before, so the refusal here comes from the
    // target sharing the shooter's cell, where no direction exists.
    const uint16_t onTop = unit(T_TARGET, 1, 10, 10);
    objectPool[onTop].xCel = objectPool[gunner].xCel;
    objectPool[onTop].yCel = objectPool[gunner].yCel;
    EXPECT_FALSE(aimWeapon(gunner, onTop, 0, aim, false));
}

// Walks through the conditions one at a time: first the part points the wrong way, then it points
// right but the reload counter is at 3, then both are met. The shot adds one effect and sets the
// counter to the type's delay of 20.
TEST_F(WeaponsFixture, TheAttackStepFiresOnlyWhenAimedAndLoaded) {
    types_[T_GUNNER].weaponFx[0] = 108;
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t target = unit(T_TARGET, 1, 14, 10);
    const int32_t effects = lists_->effects();
    attackStep(gunner, target, false);  // turns only
    EXPECT_EQ(lists_->effects(), effects);
    objectPool[gunner].parts[0].pose = 4;
    objectPool[gunner].reload[0] = 3;
    attackStep(gunner, target, false);  // still loading
    EXPECT_EQ(lists_->effects(), effects);
    objectPool[gunner].reload[0] = 0;
    attackStep(gunner, target, false);
    EXPECT_EQ(lists_->effects(), effects + 1);
    EXPECT_EQ(objectPool[gunner].reload[0], 20);
    EXPECT_TRUE(objectPool[gunner].statusFlags & STATUSF_FIRED);
    EXPECT_TRUE(objectPool[gunner].parts[0].pose & POSE_CHANGED);  // the fire animation started
}

TEST_F(WeaponsFixture, ADefeatedOwnerOrAnAirTargetOutsideTheMaskIsNotFiredAt) {
    types_[T_GUNNER].weaponFx[0] = 108;
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t flyer = unit(T_FLYER, 1, 14, 10);
    // The part is turned to the right in advance, so that a missing shot at the flyer is due to
    // the weapon's mask and not to aiming.
    objectPool[gunner].parts[0].pose = 4;
    const int32_t effects = lists_->effects();
    attackStep(gunner, flyer, false);  // weapon 0 hits ground and buildings only
    EXPECT_EQ(lists_->effects(), effects);
    const uint16_t target = unit(T_TARGET, 1, 14, 11);
    // Changing the battle status reaches a hook that this test leaves empty. The guard permits
    // that and has to exist before the status is set.
    testsupport::AllowEmptyHook allow("playerTable.disableComputerPlayer");
    table_->setBattleStatus(PLSTATUS_LOST, 0);
    attackStep(gunner, target, false);
    EXPECT_EQ(lists_->effects(), effects);
}

// A shot from hiding is spent on coming out: fireWeapon answers 0, switches the ability off and
// loads both weapons with the type's 33 turns.
TEST_F(WeaponsFixture, HiddenStealthUnitReloadsInsteadOfFiring) {
    const uint16_t stealth = unit(T_STEALTH, 0, 10, 10);
    const uint16_t target = unit(T_TARGET, 1, 14, 10);
    objectPool[stealth].set<uint8_t>(OFS_ABILITY_ON, 1);
    types_[T_STEALTH].setU8At(617, 33);
    tAim aim{14, 10, 0, 0};
    const int32_t effects = lists_->effects();
    EXPECT_EQ(fireWeapon(stealth, target, 0, aim), 0);
    EXPECT_EQ(lists_->effects(), effects);
    EXPECT_EQ(objectPool[stealth].get<uint8_t>(OFS_ABILITY_ON), 0);
    EXPECT_EQ(objectPool[stealth].reload[0], 33);
    EXPECT_EQ(objectPool[stealth].reload[1], 33);
    // This shot leaves although the counter still stands at 33. fireWeapon does not look at the
    // reload; attackStep is the one that checks it.
    EXPECT_NE(fireWeapon(stealth, target, 0, aim), 0);  // the next shot leaves
}

TEST_F(WeaponsFixture, AShooterOutOfItsTargetsSightGivesItselfAway) {
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t target = unit(T_TARGET, 1, 14, 10);
    tAim aim{14, 10, 0, 0};
    // The target is four cells away. With a sight of 2 it cannot see the shooter, so each shot
    // adds an effect of type 84; with a sight of 8 it can, and the count stays at 2.
    types_[T_TARGET].sight = 2;
    fireWeapon(gunner, target, 0, aim);
    fireWeapon(gunner, target, 0, aim);
    EXPECT_EQ(countEffects(84), 2);  // one per shot
    types_[T_TARGET].sight = 8;
    fireWeapon(gunner, target, 0, aim);
    EXPECT_EQ(countEffects(84), 2);
}

TEST_F(WeaponsFixture, TheFanFiresFivePiecesAndSpendsOneShotUnlessAHologram) {
    types_[T_GUNNER].weaponFx[0] = 168;
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t target = unit(T_TARGET, 1, 14, 10);
    // The stock is kept in fixed point, where 65536 is one shot. It starts at one and a half and
    // ends at a half, so the five pieces together cost one shot and not five.
    objectPool[gunner].set<int32_t>(OFS_UNIT_KIND, 3 * 65536 / 2);
    tAim aim{14, 10, 0, 0};
    fireWeapon(gunner, target, 0, aim);
    EXPECT_EQ(countEffects(168), 5);
    EXPECT_EQ(objectPool[gunner].get<int32_t>(OFS_UNIT_KIND), 65536 / 2);
    // Half a shot left: the attack step holds fire.
    objectPool[gunner].reload[0] = 0;
    objectPool[gunner].parts[0].pose = 4;
    attackStep(gunner, target, false);
    EXPECT_EQ(countEffects(168), 5);
    // The stock is still half a shot, which held the fire a moment ago. A hologram fires anyway,
    // which adds five pieces, and its stock is left as it was.
    objectPool[gunner].flags |= OBJF_HOLOGRAM;
    attackStep(gunner, target, false);
    EXPECT_EQ(countEffects(168), 10);
    EXPECT_EQ(objectPool[gunner].get<int32_t>(OFS_UNIT_KIND), 65536 / 2);
}

TEST_F(WeaponsFixture, AimCellOnBuildingPicksTheInRangeCellNearestTheAnchor) {
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t wall = createBuilding(T_WALL, 1, 18, 10, false);  // cells 17..19, row 10
    ASSERT_NE(wall, 0);
    uint8_t x = 1, y = 1;
    // The wall begins seven cells away, past the range of 5. The outputs keep the 1 they came in
    // with, so a caller has to give them a usable value beforehand.
    aimCellOnBuilding(gunner, wall, x, y);  // range 5: nothing reaches the wall
    EXPECT_EQ(x, 1);
    types_[T_GUNNER].range = 8;
    aimCellOnBuilding(gunner, wall, x, y);
    EXPECT_EQ(x, 18);  // the anchor itself is in range
    types_[T_GUNNER].range = 7;
    // At range 7 the anchor in column 18 is one cell too far. Column 17 is the nearest part of the
    // wall to it that can still be reached.
    aimCellOnBuilding(gunner, wall, x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 10);
}

}  // namespace

namespace {

// The newest effects of a type, oldest first.
std::vector<uint16_t> effectsOf(const cObjectLists& lists, uint16_t type) {
    std::vector<uint16_t> ids;
    for (int id = 1; id < kObjectPoolSize; ++id)
        if (lists.isFx(id) && objectPool[id].tipo == type) ids.push_back(uint16_t(id));
    return ids;
}

// A target on high ground takes three quarters of the damage, 40 down to 30. The mounted effect
// divides it among its turns: count 4 gives 10 for each of four turns, and count 0 is treated as
// 1, which avoids a division by zero and keeps the full 40. An air target puts the shot on layer 9
// instead of 4.
TEST_F(WeaponsFixture, ProjectilesCarryTheirDamageCountAndLayer) {
    struct Case {
        const char* name;
        uint16_t fx;
        uint8_t count;       // type value 613
        bool highTarget;     // the target's cell is high ground
        bool airTarget;
        uint16_t damage;     // per piece
        int32_t timer;       // turns of 112
        uint8_t layer;
    };
    const Case cases[] = {
        {"plain shot", 66, 0, false, false, 40, -1, 4},
        {"uphill shot", 66, 0, true, false, 30, -1, 4},
        {"shot at the air", 66, 0, false, true, 40, -1, 9},
        {"mounted, count 4", 112, 4, false, false, 10, 4, 4},
        {"mounted, count 0", 112, 0, false, false, 40, 1, 4},
    };
    int y = 10;
    for (const Case& c : cases) {
        // Every case gets its own row, because the units and raised cells of earlier cases remain
        // on the map.
        y += 2;
        types_[T_GUNNER].weaponFx[0] = c.fx;
        types_[T_GUNNER].setU8At(613, c.count);
        types_[T_FLYER].aimPart[0] = kNoPart;
        const uint16_t gunner = unit(T_GUNNER, 0, 10, y);
        const uint16_t target = unit(c.airTarget ? uint16_t(T_FLYER) : uint16_t(T_TARGET), 1, 14, y);
        if (c.highTarget) grid_->setTerrain(14, y, TERRAIN_HIGH_GROUND);
        const tAim aim{14, uint8_t(y), int16_t(14 * 48 + 24), int16_t(y * 24 + 12)};
        const uint16_t fx = fireWeapon(gunner, target, 0, aim);
        ASSERT_NE(fx, 0) << c.name;
        EXPECT_EQ(objectPool[fx].get<uint16_t>(OFS_FX_WORD), c.damage) << c.name;
        EXPECT_EQ(objectPool[fx].get<uint8_t>(OFS_FX_PARAM), c.layer) << c.name;
        // A timer of -1 in the table means that the case says nothing about it.
        if (c.timer >= 0) {
            EXPECT_EQ(objectPool[fx].get<int32_t>(OFS_FX_TIMER), c.timer) << c.name;
        }
    }
}

// The unit faces one of 16 headings and the pieces use 32, so facing 4 is 8 on the finer scale.
// The first piece starts at (4 - 6) x 2 = -4, which wraps to 28; the next are 33, wrapped to 1,
// then 8, 15 and 20. That places one piece straight ahead and two on either side.
TEST_F(WeaponsFixture, TheFanSpreadsItsPiecesOverThirtyTwoHeadings) {
    types_[T_GUNNER].weaponFx[0] = 168;
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    const uint16_t target = unit(T_TARGET, 1, 14, 10);
    objectPool[gunner].parts[0].pose = 4;  // facing right
    objectPool[gunner].set<int32_t>(OFS_UNIT_KIND, 65536);
    fireWeapon(gunner, target, 0, tAim{14, 10, int16_t(14 * 48 + 24), int16_t(10 * 24 + 12)});
    std::vector<int> headings;
    for (uint16_t id : effectsOf(*lists_, 168)) headings.push_back(objectPool[id].get<uint8_t>(OFS_FX_HEADING));
    // The wrap puts 28 first in firing order. Sorting makes the check independent of that order
    // and of the ids the pieces received.
    std::sort(headings.begin(), headings.end());
    EXPECT_EQ(headings, (std::vector<int>{1, 8, 15, 20, 28}));  // (4 - 6) x 2 = 28, +5, +7, +7, +5
}


TEST_F(WeaponsFixture, EachWeaponEffectTakesItsOwnDamageResearch) {
    // Research r multiplies by (256 + 4r) / 256, so a wrong row shows.
    std::map<int, int32_t> effects;
    // Each research number gets a factor of its own. With a base damage of 256 the result equals
    // the factor, so research 56 gives 256 + 224 = 480 and a wrong number can be read from the
    // result.
    for (int r = 0; r < 140; ++r) effects[r] = 256 + 4 * r;
    useResearch(effects);
    struct Row {
        uint16_t fx;
        int research;
    };
    const Row rows[] = {{64, 56},   {163, 56},  {202, 56},  {203, 56},  {66, 57},   {68, 57},  {70, 63},
                        {74, 63},   {104, 63},  {106, 63},  {76, 62},   {81, 58},   {128, 131}, {132, 131},
                        {138, 131}, {130, 132}, {165, 132}, {151, 133}, {168, 120}};
    types_[T_GUNNER].weaponDamage[0] = 256;
    const uint16_t gunner = unit(T_GUNNER, 0, 10, 10);
    for (const Row& r : rows) {
        types_[T_GUNNER].weaponFx[0] = r.fx;
        // Several effects share a research. The value before it can be checked just for the first
        // of them, since the research is complete by the time the next one comes.
        if (!tree_->isCompleted(r.research, 0)) {
            EXPECT_EQ(weaponDamage(gunner, 0), 256) << r.fx << " before its research";
            complete(r.research);
        }
        EXPECT_EQ(weaponDamage(gunner, 0), 256 + 4 * r.research) << r.fx;
    }
    // By now all research in the table is complete, so a result that stays at 256 shows that none
    // of it leaks into effect 65.
    types_[T_GUNNER].weaponFx[0] = 65;
    EXPECT_EQ(weaponDamage(gunner, 0), 256) << "an effect without a research";
    // The switched-on forms take their research's value without completing it.
    for (const Row& r : {Row{140, 115}, Row{169, 118}}) {
        types_[T_GUNNER].weaponFx[0] = r.fx;
        objectPool[gunner].set<uint8_t>(OFS_ABILITY_ON, 0);
        EXPECT_EQ(weaponDamage(gunner, 0), 256) << r.fx << " switched off";
        objectPool[gunner].set<uint8_t>(OFS_ABILITY_ON, 1);
        EXPECT_EQ(weaponDamage(gunner, 0), 256 + 4 * r.research) << r.fx << " switched on";
    }
}


TEST_F(WeaponsFixture, TheSecondWeaponFiresAfterItsOwnResearch) {
    useResearch();
    struct Case {
        uint16_t type;
        int research;  // -1: none needed
        uint8_t owner;  // each its own, so that research done for one case counts for no other
    };
    int y = 10;
    for (const Case c : {Case{9, 41, 0}, Case{33, 116, 2}, Case{T_STEALTH, -1, 0}}) {
        tTypeInfo& t = types_[c.type];
        t.kind = TYPEKIND_UNIT;
        t.ground = c.type == 9 ? 0 : 1;
        t.maxHp = 200;
        noAiming(t);
        // Weapon 0 is given an empty mask, so it can hit nothing. Any shot at the flyer then has
        // to come from weapon 1, whose mask admits it.
        t.weaponMask[0] = 0;
        t.weaponFx[1] = 108;
        t.weaponMask[1] = 2;
        t.reloadDelay[1] = 10;
        y += 3;
        const uint16_t shooter = unit(c.type, c.owner, 10, y);
        const uint16_t flyer = unit(T_FLYER, 1, 13, y);
        const int32_t before = lists_->effects();
        if (c.research >= 0) {
            // The research of the other case is completed first. If the two were mixed up, the
            // shooter would already fire at this point. It also leaves owner 0 with both after the
            // first case, which is why type 33 belongs to player 2.
            complete(c.research == 41 ? 116 : 41, c.owner);
            attackStep(shooter, flyer, false);
            EXPECT_EQ(lists_->effects(), before) << c.type << " without its research";
            complete(c.research, c.owner);
        }
        attackStep(shooter, flyer, false);
        EXPECT_EQ(lists_->effects(), before + 1) << c.type;
    }
}

}  // namespace
