// Sprite parts: turning the shorter way with its delay, the two animation
// channels and their control bytes, the first sprite by damage level and
// kind-specific values, the pose setters, the placement test and the
// critters' hostility.
#include "spatial_fixture.h"

#include <cstring>
#include <vector>

#include "objects/order.h"
#include "world/rules/trigger_data.h"
#include "world/looks/sprite_parts.h"

namespace {

constexpr uint16_t T_PARTS = 3;       // a unit type with two parts
constexpr uint16_t T_DEPLOYER = 2;    // turns slower while deployed
constexpr uint16_t T_PROCESSOR = 17;  // stands on resource sites
constexpr uint16_t T_RESOURCE = 255;

// Adds to the spatial fixture two unit types with two turning, visible parts of default level 5,
// and the footprints for the resource site test. Tests change the types in types_ first and then
// take an object from visibleObject, whose parts are visible and run no animation.
class SpritePartsTest : public SpatialFixture {
protected:
    void SetUp() override {
        SpatialFixture::SetUp();
        for (uint16_t id : {T_PARTS, T_DEPLOYER}) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_UNIT;
            t.ground = 1;
            t.maxHp = 100;
            t.partCount = 2;
            t.mainPart = 0;
            for (tTypePart& p : t.parts) p.flags = uint16_t(PARTF_TURNS | PARTF_VISIBLE | 5 << PARTF_LEVEL_SHIFT);
        }
        types_[T_PROCESSOR].kind = TYPEKIND_BUILDING;
        // The second index runs down the map: [3][4] is the cell the object is placed on and
        // [3][5] the one below it. The processor therefore covers two cells and a resource site
        // one.
        types_[T_PROCESSOR].footprint[3][4] = types_[T_PROCESSOR].footprint[3][5] = 1;
        types_[T_RESOURCE].kind = TYPEKIND_BUILDING;
        types_[T_RESOURCE].footprint[3][4] = 1;
    }
    // The two-part type's animations, from a list of sequences.
    void setAnims(std::initializer_list<std::vector<uint8_t>> list) {
        // Packs the sequences end to end into animSteps and notes where each begins; {4, 5, HOLD},
        // {1, 2, LOOP}, {7, 8, END} start at 0, 3 and 6. No length is stored, so each list must
        // close with its own control byte. Nothing here checks that the bytes fit.
        tTypeInfo& t = types_[T_PARTS];
        int at = 0, n = 0;
        for (const auto& seq : list) {
            t.animStart[n++] = uint8_t(at);
            for (uint8_t b : seq) t.animSteps[at++] = b;
        }
    }
    // Spawns a new object on cell 10,10 with each call. Writing plain ANIM_NONE also sets level
    // and step to 0, so a test that wants the type's default level has to reset the part first.
    tObject& visibleObject(uint16_t type = T_PARTS) {
        const uint16_t id = spawn(type, 0, 10, 10);
        tObject& o = objectPool[id];
        o.mainPart = 0;
        for (tSpritePart& p : o.parts) {
            p.pose = POSE_VISIBLE;
            p.anim = p.anim2 = ANIM_NONE;
        }
        return o;
    }
    // An animation word holds the animation number in bits 0 to 3, the step from bit 4 and the
    // level from bit 11.
    static int stepOf(uint16_t word) { return (word & ANIM_STEP) >> 4; }
};

TEST_F(SpritePartsTest, AHalfCircleApartTurnsDownFromTheSmallerAndUpFromTheLarger) {
    struct Case {
        int from, to;
        std::vector<int> path;
    } cases[] = {
        {3, 11, {2, 1, 0, 15, 14, 13, 12, 11, 11}},
        {11, 3, {12, 13, 14, 15, 0, 1, 2, 3, 3}},
        {14, 1, {15, 0, 1, 1}},
        {1, 14, {0, 15, 14, 14}},
    };
    // Headings run from 0 to 15 and wrap. From 14 to 1 is three steps up through 15 and 0, against
    // thirteen down. Each path has one call more than the turn needs, which shows that the part
    // stops at the wanted heading.
    for (const Case& c : cases) {
        tObject& o = visibleObject();
        setPartHeading(o, 1, c.from);
        setPartWantedHeading(o, 1, c.to);
        std::vector<int> path;
        for (size_t i = 0; i < c.path.size(); ++i) {
            turnPart(o, 1);
            path.push_back(partHeading(o, 1));
        }
        EXPECT_EQ(path, c.path) << c.from << " to " << c.to;
    }
}

TEST_F(SpritePartsTest, TheTurnDelayCountsStepsAndTheMainPartMarksTheObject) {
    types_[T_PARTS].parts[0].flags |= 3 << PARTF_TURN_DELAY_SHIFT;
    tObject& o = visibleObject();
    setPartWantedHeading(o, 0, 4);
    std::vector<int> headings;
    for (int i = 0; i < 7; ++i) {
        // Both marks are cleared before each call, so what is read afterwards was set by that call
        // alone.
        o.parts[0].pose &= uint16_t(~POSE_CHANGED);
        o.drawFlags = 0;
        turnPart(o, 0);
        headings.push_back(partHeading(o, 0));
        // With a delay of 3 the part waits for two calls and turns on the third, so the heading
        // moves at i = 2 and i = 5. The waiting calls must not mark anything as changed.
        const bool turned = i == 2 || i == 5;
        EXPECT_EQ((o.parts[0].pose & POSE_CHANGED) != 0, turned) << "step " << i;
        EXPECT_EQ((o.drawFlags & DRAWF_MAIN_CHANGED) != 0, turned) << "step " << i;
    }
    EXPECT_EQ(headings, (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
    // Sprite part 1 is not the main part: it changes without marking the object.
    setPartWantedHeading(o, 1, 1);
    o.drawFlags = 0;
    turnPart(o, 1);
    EXPECT_EQ(partHeading(o, 1), 1);
    EXPECT_EQ(int(o.drawFlags), 0);
}

TEST_F(SpritePartsTest, ADeployedTypeTwoReadsItsDelayFromTheUpperFourBits) {
    types_[T_DEPLOYER].parts[0].flags |= 0x1A << PARTF_TURN_DELAY_SHIFT;  // bits 5..9 = 26, bits 6..9 = 13
    tObject& o = visibleObject(T_DEPLOYER);
    EXPECT_EQ(turnDelay(o, 0), 26);
    // 26 is 11010 in binary. With the ability on, the lowest bit is no longer part of the delay,
    // which leaves 1101, or 13.
    o.set<uint8_t>(OFS_ABILITY_ON, 1);
    EXPECT_EQ(turnDelay(o, 0), 13);
}

TEST_F(SpritePartsTest, HiddenPartsAndPartsOffTheMapNeitherTurnNorAnimate) {
    setAnims({{1, 2, 3, ANIM_LOOP}});
    tObject& o = visibleObject();
    o.parts[0].pose = 0;  // not visible
    setPartWantedHeading(o, 0, 5);
    o.parts[0].anim = 0;
    o.flags |= OBJF_OFF_MAP;
    o.parts[1].anim = 0;
    setPartWantedHeading(o, 1, 5);
    // The types set no turn delay here, so a part that was allowed to move would turn and advance
    // on the first of these calls.
    for (int i = 0; i < 3; ++i) {
        turnPart(o, 0);
        turnPart(o, 1);
        animateParts(o);
    }
    EXPECT_EQ(o.parts[0].pose & (POSE_HEADING | POSE_CHANGED), 0);
    // The whole word is compared: a single advance to step 1 would already make it 16.
    EXPECT_EQ(int(o.parts[1].anim), 0);
    EXPECT_EQ(partHeading(o, 1), 0);
}

TEST_F(SpritePartsTest, TheSequenceControlBytesHoldLoopAndEnd) {
    setAnims({{4, 5, ANIM_HOLD}, {1, 2, ANIM_LOOP}, {7, 8, ANIM_END}});
    tObject& o = visibleObject();
    // A call looks at the byte after the current step. On ANIM_HOLD the step stays and the held
    // bit is added, so animation 0 reads 0 | 8 = 8 with no change mark. ANIM_LOOP goes back to
    // step 0, and ANIM_END sets step 0 and number 15, none. Both of these mark the part as changed
    // once, and an ended channel then stays quiet.
    struct Case {
        int anim;
        std::vector<int> steps;   // step after each call
        std::vector<int> anims;   // animation number after each call (held bit included)
        std::vector<bool> changed;
    } cases[] = {
        {0, {1, 1, 1}, {0, 8, 8}, {true, false, false}},
        {1, {1, 0, 1, 0}, {1, 1, 1, 1}, {true, true, true, true}},
        {2, {1, 0, 0, 0}, {2, 15, 15, 15}, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        // The three cases share one object, so each start has to replace the step, number and held
        // bit left by the case before.
        setPartAnim(o, 0, c.anim);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            o.parts[0].pose &= uint16_t(~POSE_CHANGED);
            animatePart(o, 0);
            EXPECT_EQ(stepOf(o.parts[0].anim), c.steps[i]) << "animation " << c.anim << " call " << i;
            EXPECT_EQ(o.parts[0].anim & ANIM_INDEX, c.anims[i]) << "animation " << c.anim << " call " << i;
            EXPECT_EQ((o.parts[0].pose & POSE_CHANGED) != 0, c.changed[i]) << "animation " << c.anim << " call " << i;
        }
    }
    // One call brings the part to step 1 with the held bit still clear, as the first case above
    // shows. It already answers "held", so the answer cannot rest on that bit alone.
    setPartAnim(o, 0, 0);
    animatePart(o, 0);
    EXPECT_TRUE(partAnimHeld(o, 0, PART_FRAME_CHANNEL));
    EXPECT_EQ(partAnim(o, 0, PART_FRAME_CHANNEL), 0);
}

TEST_F(SpritePartsTest, TheLevelChannelRunsAfterTheFrameChannelAndKeepsTheDefaultLevel) {
    setAnims({{1, ANIM_HOLD}, {6, 7, ANIM_END}});
    tObject& o = visibleObject();
    resetPart(o, 0, 1);
    setPartAnim(o, 0, 0);
    // visibleObject left the level at 0, so this 5 comes from the type's part flags.
    EXPECT_EQ((o.parts[0].anim & ANIM_LEVEL) >> 11, 5);
    // The frame sequence holds on the first call, while the level sequence needs both: one for
    // step 1 and one to meet ANIM_END. Afterwards the level must be the default 5, not the 6 or 7
    // from the sequence bytes.
    animatePart(o, 0);
    animatePart(o, 0);
    EXPECT_EQ(o.parts[0].anim2 & ANIM_INDEX, ANIM_NONE);
    EXPECT_EQ(o.parts[0].anim & ANIM_INDEX, 0 | ANIM_HELD);
    EXPECT_EQ((o.parts[0].anim & ANIM_LEVEL) >> 11, 5);
}

TEST_F(SpritePartsTest, AFrozenPartDoesNotAdvanceUntilAPoseSetterThawsIt) {
    setAnims({{1, 2, 3, ANIM_LOOP}});
    tObject& o = visibleObject();
    setPartAnim(o, 0, 0);
    o.parts[0].pose |= POSE_FROZEN;
    animatePart(o, 0);
    EXPECT_EQ(stepOf(o.parts[0].anim), 0);
    // Setting even the same animation again clears POSE_FROZEN, so the next call advances to step
    // 1.
    setPartAnim(o, 0, 0);
    EXPECT_EQ(o.parts[0].pose & POSE_FROZEN, 0);
    animatePart(o, 0);
    EXPECT_EQ(stepOf(o.parts[0].anim), 1);
}

// Animation 7 with the held bit would read 15, "none": it keeps its number
// and stays on its hold step, and still answers "held".
TEST_F(SpritePartsTest, AHeldAnimationSevenStaysOnItsFrameAndReadsHeld) {
    // Seven filler sequences of two bytes each give the last one number 7 and start byte 14. Of
    // the numbers 0 to 7 only this one collides with none, since 7 | 8 = 15.
    setAnims({{0, ANIM_HOLD}, {0, ANIM_HOLD}, {0, ANIM_HOLD}, {0, ANIM_HOLD},
              {0, ANIM_HOLD}, {0, ANIM_HOLD}, {0, ANIM_HOLD}, {3, 9, ANIM_HOLD}});
    tObject& o = visibleObject();
    setPartAnim(o, 0, 7);
    for (int i = 0; i < 4; ++i) animatePart(o, 0);
    EXPECT_EQ(o.parts[0].anim & ANIM_INDEX, 7);
    EXPECT_EQ(stepOf(o.parts[0].anim), 1);
    EXPECT_EQ(partAnim(o, 0, PART_FRAME_CHANNEL), 7);
    EXPECT_TRUE(partAnimHeld(o, 0, PART_FRAME_CHANNEL));
}

TEST_F(SpritePartsTest, ASequenceRunningOffTheSequenceBytesEndsThere) {
    tTypeInfo& t = types_[T_PARTS];
    // The sequence has only bytes 254 and 255 and no control byte. Step 2 would need byte 256,
    // which must act as an end and neither be read nor wrap round to byte 0.
    t.animStart[0] = 254;
    t.animSteps[254] = 1;
    t.animSteps[255] = 2;
    tObject& o = visibleObject();
    setPartAnim(o, 0, 0);
    animatePart(o, 0);
    EXPECT_EQ(stepOf(o.parts[0].anim), 1);
    animatePart(o, 0);
    EXPECT_EQ(o.parts[0].anim & ANIM_INDEX, ANIM_NONE);
}

TEST_F(SpritePartsTest, TowersPickTheirDamageLookByHitPointsWithTheLevelClamped) {
    constexpr uint16_t kTower = 18, kBigTower = 43;
    for (uint16_t id : {kTower, kBigTower}) {
        types_[id].maxHp = 1000;
        types_[id].parts[0].firstSprite = 500;
    }
    // The damage level is hit points times four over the maximum, rounded down. Levels 3 and up
    // give the first look, 1 and 2 the second, and 0 the third, at 45 sprites a look for the tower
    // and 36 for the big one. So 250 of 1000 is level 1 and 249 is level 0. 5000 of 1000 would be
    // level 20 and is clamped, and a maximum of 0 gives the undamaged look.
    struct Case {
        uint16_t type;
        uint16_t hp;
        uint16_t maxHp;
        int offset;
    } cases[] = {
        {kTower, 1000, 1000, 0},   {kTower, 750, 1000, 0},  {kTower, 500, 1000, 45}, {kTower, 250, 1000, 45},
        {kTower, 249, 1000, 90},   {kTower, 0, 1000, 90},   {kBigTower, 100, 1000, 72},
        {kBigTower, 600, 1000, 36}, {kTower, 5000, 1000, 0}, {kTower, 10, 0, 0},
    };
    for (const Case& c : cases) {
        types_[c.type].maxHp = c.maxHp;
        tObject& o = visibleObject(c.type);
        o.hp = c.hp;
        EXPECT_EQ(partBaseSprite(o, 0), 500 + c.offset) << "type " << c.type << " hp " << c.hp << "/" << c.maxHp;
    }
}

TEST_F(SpritePartsTest, AHerosMaximumSetsTheDamageLevel) {
    cTriggers data;
    data.heroes[3].maxHp = 400;
    triggers = &data;
    types_[18].maxHp = 1000;
    // firstSprite is not set for this type, so the results below are the bare offsets: 300 * 4 /
    // 400 = 3 gives 0, and 300 * 4 / 1000 = 1 gives 45.
    tObject& o = visibleObject(18);
    o.hp = 300;  // level 3 of the hero's 400, level 1 of the type's 1000
    o.variant = 3;
    EXPECT_EQ(partBaseSprite(o, 0), 0);
    o.variant = kNoHero;
    EXPECT_EQ(partBaseSprite(o, 0), 45);
    // The global points to a local object, so it must be cleared before that goes out of scope.
    triggers = nullptr;
}

TEST_F(SpritePartsTest, KindSpecificValuesMoveTheFirstSprite) {
    // The attack offset of 9 applies to part 0 only, and only while that part runs no animation.
    // The fan piece has the same offset of 12 at steps 12 and 20, so on the way down the offset is
    // no longer the step itself.
    struct Case {
        const char* what;
        uint16_t type;
        int part;
        void (*set)(tObject&);
        int offset;
    } cases[] = {
        {"walker attacking", 26, 0, [](tObject& o) { o.state = ST_ATTACK; }, 9},
        {"walker in guard attack", 49, 0, [](tObject& o) { o.stMoveGuard = ST_GUARD_ATACANDO_INDEFESO; }, 9},
        {"walker attacking while animated", 26, 0, [](tObject& o) { o.state = ST_ATTACK; o.parts[0].anim = 1; }, 0},
        {"walker's other part", 26, 1, [](tObject& o) { o.state = ST_ATTACK; }, 0},
        {"type 28 deployed", 28, 1, [](tObject& o) { o.set<uint16_t>(161, 1); }, 54},
        {"fan piece rising", 168, 0, [](tObject& o) { o.set<uint8_t>(OFS_FX_STEP, 12); }, 12},
        {"fan piece falling", 168, 0, [](tObject& o) { o.set<uint8_t>(OFS_FX_STEP, 20); }, 12},
        {"wave", 170, 0, [](tObject& o) { o.set<uint8_t>(OFS_FX_STEP, 7); }, 3},
        {"scrap heap", 256, 0, [](tObject& o) { o.set<uint8_t>(OFS_SITE_RICHNESS, 2); }, 8},
    };
    for (const Case& c : cases) {
        types_[c.type].parts[c.part].firstSprite = 100;
        // The setter runs after visibleObject, which would otherwise overwrite the animation that
        // one of the cases sets.
        tObject& o = visibleObject(c.type);
        c.set(o);
        EXPECT_EQ(partBaseSprite(o, c.part), 100 + c.offset) << c.what;
    }
}

TEST_F(SpritePartsTest, NewPartsTakeTheTypesPosesAndAreMarkedChanged) {
    types_[T_PARTS].idleAnim[0] = 2;
    types_[T_PARTS].idleAnim[1] = kNoAnim;
    types_[T_PARTS].parts[1].flags = 3 << PARTF_LEVEL_SHIFT;  // not visible at creation
    tObject& o = objectPool[spawn(T_PARTS, 0, 20, 20)];
    // A leftover frozen bit shows that the start replaces the whole pose: the exact comparison
    // below fails if the bit survives.
    o.parts[0].pose = POSE_FROZEN;
    startTypePoses(o, true);
    // The level comes from the part's flags and the number from idleAnim, where kNoAnim becomes
    // ANIM_NONE. Part 1 therefore reads level 3 with number 15.
    EXPECT_EQ(int(o.parts[0].anim), (5 << 11) | 2);
    EXPECT_EQ(int(o.parts[1].anim), (3 << 11) | ANIM_NONE);
    EXPECT_EQ(int(o.parts[0].anim2), ANIM_NONE);
    EXPECT_EQ(int(o.parts[0].pose), POSE_VISIBLE | POSE_CHANGED);
    EXPECT_EQ(int(o.parts[1].pose), POSE_CHANGED);
    EXPECT_EQ(int(o.parts[2].pose), 0) << "parts beyond the type's count stay as they are";
    startTypePoses(o, false);
    EXPECT_EQ(o.parts[0].anim & ANIM_INDEX, ANIM_NONE);
    EXPECT_NE(o.parts[1].pose & POSE_VISIBLE, 0) << "without idle animations every part shows";
}

TEST_F(SpritePartsTest, AProcessorNeedsAResourceSiteUnderEveryCell) {
    const uint16_t site = spawn(T_RESOURCE, 8, 30, 30);
    EXPECT_FALSE(canPlaceAt(0, T_PROCESSOR, 30, 30, false)) << "the cell below has no site";
    spawn(T_RESOURCE, 8, 30, 31);
    EXPECT_TRUE(canPlaceAt(0, T_PROCESSOR, 30, 30, false));
    // The object still stands on its cell but is no longer a resource, so the test must look at
    // the type of what it finds there, not just at whether something is there.
    objectPool[site].setType(T_HARVESTER);
    EXPECT_FALSE(canPlaceAt(0, T_PROCESSOR, 30, 30, false));
}

TEST_F(SpritePartsTest, PlacementAcceptsOwnUnitsOnlyWhenAskedAndOnlyThePlacersReservedCell) {
    const uint16_t builder = spawn(T_HARVESTER, 0, 20, 21);
    // A wall at 20,20 covers 19 to 21 on row 20. The builder itself stands outside on row 21, but
    // the cell it has reserved as its next one lies inside.
    objectPool[builder].xNext = 21;
    objectPool[builder].yNext = 20;
    grid_->set(21, 20, CELL_RESERV_TER);
    EXPECT_TRUE(canPlaceAt(builder, T_WALL, 20, 20, false)) << "the builder's next cell";
    EXPECT_FALSE(canPlaceAt(0, T_WALL, 20, 20, false)) << "the same reservation, no placing unit";

    const uint16_t own = spawn(T_HARVESTER, 0, 19, 20);
    EXPECT_FALSE(canPlaceAt(builder, T_WALL, 20, 20, false));
    EXPECT_TRUE(canPlaceAt(builder, T_WALL, 20, 20, true));
    objectPool[own].player = 1;
    EXPECT_FALSE(canPlaceAt(builder, T_WALL, 20, 20, true)) << "an enemy's unit is never tolerated";
    // Takes the unit off the grid, so the keep-clear bit is the only thing left that can refuse
    // the cell. The flag that tolerates own units does not lift it, and the same call succeeds
    // once the bit is gone.
    grid_->setObjTer(19, 20, 0);
    grid_->set(19, 20, CELL_KEEP_CLEAR);
    EXPECT_FALSE(canPlaceAt(builder, T_WALL, 20, 20, true));
    grid_->clearBits(19, 20, CELL_KEEP_CLEAR);
    EXPECT_TRUE(canPlaceAt(builder, T_WALL, 20, 20, true));
}

TEST_F(SpritePartsTest, FootprintCellsOffTheMapAreRefused) {
    // The wall covers x - 1 .. x + 1, the tower x .. x + 1 and y .. y + 1.
    EXPECT_FALSE(canPlaceAt(0, T_WALL, 0, 10, false));
    EXPECT_TRUE(canPlaceAt(0, T_WALL, 1, 10, false));
    EXPECT_FALSE(canPlaceAt(0, T_WALL, kMapSide - 1, 10, false));
    EXPECT_FALSE(canPlaceAt(0, T_TOWER, 10, kMapSide - 1, false));
    // The tower would cover 255 and 256 here, and 256 held in a byte would come round to 0.
    EXPECT_FALSE(canPlaceAt(0, T_TOWER, 255, 255, false));
    EXPECT_FALSE(canPlaceAt(0, 9999, 10, 10, false)) << "no such type";
}

TEST_F(SpritePartsTest, CrittersAreHostileToEveryoneButTheirOwnersAllies) {
    // Players 0 and 2 are allied, 1 is the enemy of both; 8 is neutral.
    struct Case {
        uint16_t type;
        uint8_t owner, other;
        bool hostile;
    } cases[] = {
        {50, 0, 0, false}, {50, 0, 2, false}, {50, 0, 1, true}, {51, 8, 0, true},
        {51, 1, 1, false}, {T_HARVESTER, 0, 1, false},
    };
    for (const Case& c : cases) {
        // SetUp prepares only the part types, so the critter types 50 and 51 still need their
        // kind.
        types_[c.type].kind = TYPEKIND_UNIT;
        tObject& critter = visibleObject(c.type);
        critter.player = c.owner;
        // This record is not in the pool and has only its player set, so the answer has to come
        // from the two owners and the critter's type. The harvester row shows that an ordinary
        // unit gets "no" even toward an enemy.
        tObject other{};
        other.player = c.other;
        EXPECT_EQ(isCritterHostileTo(critter, other), c.hostile)
            << "type " << c.type << " of " << int(c.owner) << " toward " << int(c.other);
    }
}

}  // namespace

// The step pass skips stepParts where partsMayStep says nothing moves: for
// each pose of the second part, the answer, and where it is "no", a record
// that stepParts indeed leaves as it was.
TEST_F(SpritePartsTest, ThePartsTestSaysNoOnlyWhereNoPartWouldStep) {
    setAnims({{1, 2, 3, ANIM_LOOP}, {6, 7, ANIM_END}, {4, ANIM_HOLD}});
    // Either heading field, 5 << 4 or 3, makes the part's heading differ from the wanted one while
    // the other stays 0. Freezing stops the animations but not the turning, so "turning, frozen"
    // may still step. "Reaching its hold" counts as a step too, because the next call adds the
    // held bit, and after that the channel is quiet.
    struct Case {
        const char* what;
        uint16_t pose, anim, anim2;
        bool offMap;
        int partCount;
        bool mayStep;
    } cases[] = {
        {"standing", POSE_VISIBLE, ANIM_NONE, ANIM_NONE, false, 2, false},
        {"turning", uint16_t(POSE_VISIBLE | 5 << 4), ANIM_NONE, ANIM_NONE, false, 2, true},
        {"turning, frozen", uint16_t(POSE_VISIBLE | POSE_FROZEN | 3), ANIM_NONE, ANIM_NONE, false, 2, true},
        {"hidden, turning", uint16_t(5 << 4), ANIM_NONE, ANIM_NONE, false, 2, false},
        {"frame channel running", POSE_VISIBLE, 0, ANIM_NONE, false, 2, true},
        {"level channel running", POSE_VISIBLE, ANIM_NONE, 1, false, 2, true},
        {"running, frozen", uint16_t(POSE_VISIBLE | POSE_FROZEN), 0, 1, false, 2, false},
        {"hidden, running", 0, 0, 1, false, 2, false},
        {"turning, off the map", uint16_t(POSE_VISIBLE | 5 << 4), 0, ANIM_NONE, true, 2, false},
        {"turning beyond the type's parts", uint16_t(POSE_VISIBLE | 5 << 4), 0, 1, false, 1, false},
        {"reaching its hold", POSE_VISIBLE, 2, ANIM_NONE, false, 2, true},
        {"held", POSE_VISIBLE, uint16_t(2 | ANIM_HELD), uint16_t(2 | ANIM_HELD), false, 2, false},
    };
    tObject& o = visibleObject();
    for (const Case& c : cases) {
        // One object and type serve all the cases, so the part count and the off-map flag are set
        // afresh each time. Part 0 is put back to standing still, which leaves the answer to part
        // 1.
        types_[T_PARTS].partCount = uint8_t(c.partCount);
        o.flags &= ~uint32_t(OBJF_OFF_MAP);
        o.parts[0] = tSpritePart{POSE_VISIBLE, ANIM_NONE, ANIM_NONE};
        o.parts[1].pose = c.pose;
        o.parts[1].anim = c.anim;
        o.parts[1].anim2 = c.anim2;
        if (c.offMap) o.flags |= OBJF_OFF_MAP;
        EXPECT_EQ(partsMayStep(o, types_[T_PARTS]), c.mayStep) << c.what;
        // Comparing the whole record catches a change in any field, not just in the parts. It is
        // checked both ways: after a "no" nothing may differ, and after a "yes" in this table
        // something must.
        const tObject before = o;
        stepParts(o);
        if (!c.mayStep) EXPECT_EQ(std::memcmp(&before, &o, sizeof before), 0) << c.what;
        else EXPECT_NE(std::memcmp(&before, &o, sizeof before), 0) << c.what;
    }
}
