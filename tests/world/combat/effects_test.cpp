// Effects: flight along integer lines, guided missiles, carried markers,
// domination, shields, reveal markers, and the draws of timed effects.
#include "map_fixture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/ia.h"
#include "test_support.h"
#include "world/combat/effects.h"
#include "world/combat/effects_internal.h"
#include "world/combat/impact.h"
#include "world/combat/object_actions_effects.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_timers.h"
#include "world/looks/sprite_parts.h"

namespace {

// These are indexes into types_, the table of type records. All of them fall within 64 to 208, the
// range whose records SetUp resets, so a constant added outside that range would keep whatever the
// base fixture gave it.
enum : uint16_t {
    F_SHELL = 66, F_GUIDED = 168, F_CARRIED = 178, F_CONTROL = 89, F_SHIELD = 146, F_REVEAL = 84,
    F_AMBIENT = 201, F_BURN = 94, F_HIT = 64, F_HOMING = 74, F_LAUNCH = 114, F_MOUNTED = 112, F_BEAM = 165,
    F_LINE = 169, F_FALL = 172, F_SHARD = 190, F_FOLLOW = 83, F_CLOUD = 93, F_SMOKE = 98, F_TIMED = 134,
    F_DEBRIS = 197, F_SWEEP = 188, F_BLAST = 65, F_PLAIN = 139, F_STATIC = 207,
};

// Sound numbers in the order they were played. It lives at file scope because the hook that fills
// it is a lambda without captures; SetUp empties it for each test.
std::vector<int> sounds;
// One entry per object handed back to the map: its id, and its cell packed as x * 256 + y. Cell
// (20, 20) is stored as 5140.
std::vector<std::pair<uint16_t, int>> putBack;

// The base for the effect tests. It puts recording hooks in place of the program's and gives the
// effect types one plain record, so the step counts, boxes and reference counts that a test
// expects follow from the few fields that it sets itself.
class EffectsTest : public MapFixture {
protected:
    // The base fixture has to run first, because types_ and lista_ are used below. The effect
    // hooks are copied before they are cleared, so that TearDown can put them back.
    void SetUp() override {
        MapFixture::SetUp();
        sounds.clear();
        putBack.clear();
        savedEffectHooks_ = effectHooks;
        effectHooks = {};
        // Changing the owner comes down to writing the player byte here, so the domination tests
        // can read the result straight from the object.
        effectHooks.changeOwner = [](uint16_t id, int32_t player, int32_t) { objectPool[id].player = uint8_t(player); };
        effectHooks.putOnMap = [](uint16_t id, int x, int y) { putBack.push_back({id, x * 256 + y}); };
        creationHooks.playSoundAt = [](int32_t sound, int, int, uint16_t) { sounds.push_back(sound); };
        // A box of 16 by 16 with origin -8 is centred on the effect's point: a point at x 300 puts
        // the left edge at 292. The duration of 3 sets the turning rate that the guided missile
        // test counts.
        for (int type = 64; type <= 208; ++type) {
            tTypeInfo& t = types_[type];
            t.kind = TYPEKIND_OTHER;
            t.fxSound = kNoneWord;
            t.originX = -8;
            t.originY = -8;
            t.picWidth = 16;
            t.picHeight = 16;
            t.fxDuration = 3;
        }
        // Each radius of a reveal marker lasts two steps, which gives the pairs in the radius list
        // of the shrinking test.
        types_[F_REVEAL].fxDuration = 2;
        types_[F_CONTROL].fxFollowUp[0] = 1;  // the active value
        types_[T_TANK].lineSpeed = 0;
        for (int p = 0; p < 3; ++p) lista_->setVisionShareCount(p, 1);
    }
    void TearDown() override {
        effectHooks = savedEffectHooks_;
        MapFixture::TearDown();
    }
    uint16_t unit(uint16_t type, int player, int x, int y) {
        tUnitSpawn s{type, player, x, y, kNoHero};
        const uint16_t id = createUnit(s);
        // A helper that returns a value cannot use ASSERT, which needs a void function. When
        // creation fails, the test is marked as failed but goes on with id 0.
        EXPECT_NE(id, 0);
        return id;
    }
    // A projectile whose line runs from (sx, sy) to (ex, ey).
    uint16_t shell(int sx, int sy, int ex, int ey) {
        tFxSpawn s;
        s.type = F_SHELL;
        s.player = 0;
        const uint16_t id = createFx(s);
        tObject& o = objectPool[id];
        // The effect was created without source, target or position, so its line is written by
        // hand. All four ends must be in place before initFxLine, which prepares the walk from
        // them.
        o.set<int16_t>(OFS_FX_START_X, int16_t(sx));
        o.set<int16_t>(OFS_FX_START_Y, int16_t(sy));
        o.set<int16_t>(OFS_FX_END_X, int16_t(ex));
        o.set<int16_t>(OFS_FX_END_Y, int16_t(ey));
        initFxLine(id);
        return id;
    }
    tEffectHooks savedEffectHooks_;
};

TEST_F(EffectsTest, AShellInEveryOctantFollowsItsLineAndArrivesInsideItsBox) {
    struct Case {
        int dx, dy;
        // The count depends on which axis is the longer and not on the signs: 15 when x leads, 25
        // when y leads. A mirrored octant that differs from its twin points to a sign error in the
        // walk.
        int steps;  // flyStep calls at speed 16
    };
    const Case cases[] = {
        {200, -50, 15}, {50, -200, 25}, {-50, -200, 25}, {-200, -50, 15},
        {-200, 50, 15}, {-50, 200, 25}, {50, 200, 25}, {200, 50, 15},
    };
    const int sx = 1500, sy = 700;
    for (const Case& c : cases) {
        const uint16_t id = shell(sx, sy, sx + c.dx, sy + c.dy);
        int steps = 0, arrived = 0;
        // The limit turns a flight that never arrives into a failed check instead of an endless
        // loop.
        while (!arrived && steps < 100) {
            arrived = flyStep(id, 16);
            ++steps;
            const tObject& o = objectPool[id];
            // flyStep moves the start fields along, so they hold the current walk point. The cross
            // product below, divided by the line's length, is the distance from the line. Bounding
            // it by the longer side keeps that distance under one pixel: for (200, -50) the bound
            // is 200 and the length about 206, which allows about 0.97.
            const int64_t px = o.get<int16_t>(OFS_FX_START_X) - sx, py = o.get<int16_t>(OFS_FX_START_Y) - sy;
            // Every walk point lies within a pixel of the true line.
            EXPECT_LE(std::abs(c.dx * py - c.dy * px), std::max(std::abs(c.dx), std::abs(c.dy)))
                << c.dx << "," << c.dy << " step " << steps;
        }
        const tObject& o = objectPool[id];
        EXPECT_EQ(arrived, 1) << c.dx << "," << c.dy;
        EXPECT_EQ(steps, c.steps) << c.dx << "," << c.dy;
        const int ex = sx + c.dx, ey = sy + c.dy;
        // The comparisons are strict on both sides: an end that lies exactly on the edge of the
        // box does not count as inside.
        EXPECT_TRUE(ex > o.xPix && ex < o.xPix + 16 && ey > o.yPix && ey < o.yPix + 16) << c.dx << "," << c.dy;
    }
}

TEST_F(EffectsTest, AShellWhoseTargetDiesFliesOnToTheLastPoint) {
    const uint16_t target = unit(T_TANK, 1, 40, 20);
    const uint16_t id = shell(500, 500, 700, 500);
    objectPool[id].set<uint16_t>(OFS_FX_TARGET, target);
    // The target was written into the field directly, so the reference that goes with it has to be
    // added by hand. flyStep gives it back when it finds the target dying.
    objectPool[target].addRef();
    objectPool[target].state = ST_DYING;
    // The result 0 means still flying: losing the target must not count as arriving. The field is
    // cleared and the reference released within this same step.
    EXPECT_EQ(flyStep(id, 8), 0);
    EXPECT_EQ(objectPool[id].get<uint16_t>(OFS_FX_TARGET), 0);
    EXPECT_EQ(objectPool[target].refCont, 0);
}

TEST_F(EffectsTest, AGuidedMissileTurnsOneHeadingPerPeriodAndFindsANewTargetWhenItsTargetDies) {
    const uint16_t launcher = unit(T_TANK, 0, 20, 20);
    const uint16_t first = unit(T_TANK, 1, 24, 20);
    const uint16_t second = unit(T_TANK, 1, 20, 23);
    tFxSpawn s;
    s.type = F_GUIDED;
    s.src = launcher;
    // The missile starts with first as its target although second is also an enemy of player 0, so
    // the later switch can only come from losing first.
    s.target = first;
    s.player = 0;
    s.paramB = 0;  // heading north; the target lies east
    s.xPix = objectPool[first].xPix;
    s.yPix = objectPool[first].yPix;
    const uint16_t id = createFx(s);
    ASSERT_NE(id, 0);
    EXPECT_EQ(objectPool[first].refCont, 1);
    int previous = 0, turns = 0;
    for (int step = 0; step < 12; ++step) {
        ASSERT_EQ(steerGuided(id, 4), 0) << step;
        const int h = objectPool[id].get<uint8_t>(OFS_FX_HEADING);
        EXPECT_LE(std::abs(h - previous), 1) << step;
        // The comparison adds 1 for each step on which the heading changed. With a duration of 3,
        // twelve steps allow 12 / 3 = 4 turns, and the check above keeps each of them to a single
        // heading.
        turns += h != previous;
        previous = h;
    }
    EXPECT_EQ(turns, 4) << "one turn every three steps";
    EXPECT_GT(previous, 0);
    // East is heading 8 of 32. Starting from 0, the missile may turn toward it but must not swing
    // past it.
    EXPECT_LE(previous, 8);

    // One call does the whole exchange: it drops the dying target with its reference, picks the
    // other enemy and takes a reference on that one.
    objectPool[first].state = ST_DYING;
    steerGuided(id, 4);
    EXPECT_EQ(objectPool[id].get<uint16_t>(OFS_FX_TARGET), second);
    EXPECT_EQ(objectPool[first].refCont, 0);
    EXPECT_EQ(objectPool[second].refCont, 1);
    int arrived = 0;
    for (int step = 0; step < 400 && !arrived; ++step) arrived = steerGuided(id, 4);
    EXPECT_EQ(arrived, 1) << "the missile reaches its new target";
}

TEST_F(EffectsTest, AGuidedMissileLosesAHostileStealthedType10ButNotOneThatWasJustTakenOver) {
    struct Case {
        const char* what;
        int owner;
        uint8_t stealth;
        uint32_t flags;
        // Whether the missile still holds the same target after one steering step. The rows show
        // that it takes a hostile owner and the ability byte set together to lose it; the latch
        // flag alone does not.
        bool kept;
    };
    const Case cases[] = {
        {"just taken over (cloak latch, stealth off)", 1, 0, OBJF_CLOAKED_NOW, true},
        {"hostile with its stealth on", 1, 1, 0, false},
        {"allied with its stealth on", 2, 1, 0, true},
        {"plain hostile", 1, 0, 0, true},
    };
    const uint16_t launcher = unit(T_TANK, 0, 20, 20);
    int y = 16;
    for (const Case& c : cases) {
        // Each case gets its own row of the map, 16 to 19, since the targets of earlier cases stay
        // where they are.
        const uint16_t target = unit(T_AA, c.owner, 24, y++);
        objectPool[target].set<uint8_t>(OFS_ABILITY_ON, c.stealth);
        objectPool[target].flags |= c.flags;
        tFxSpawn s;
        s.type = F_GUIDED;
        s.src = launcher;
        s.target = target;
        s.player = 0;
        s.xPix = objectPool[target].xPix;
        s.yPix = objectPool[target].yPix;
        const uint16_t id = createFx(s);
        ASSERT_NE(id, 0);
        steerGuided(id, 4);
        // The comparison is with the original target and not with 0, because a missile that loses
        // its target can take up another enemy, and the earlier cases leave some on the map.
        EXPECT_EQ(objectPool[id].get<uint16_t>(OFS_FX_TARGET) == target, c.kept) << c.what;
    }
}

// Sets up a carrier, a box and the marker that ties them together. The tests then change the state
// or place of one of the objects by hand and step the marker to see what it does with the other.
class CarriedTest : public EffectsTest {
protected:
    // An ASSERT in here leaves only this helper, not the test that called it. Calling it again
    // makes three new objects and overwrites the ids, which the second half of the dying test
    // relies on.
    void carry() {
        carrier_ = unit(T_HARVESTER, 0, 20, 20);
        box_ = unit(T_BOX, 8, 23, 20);
        tFxSpawn s;
        s.type = F_CARRIED;
        // The roles matter: the target of the marker is the carrier and its source is the object
        // being carried.
        s.target = carrier_;
        s.src = box_;
        s.player = 0;
        marker_ = createFx(s);
        ASSERT_NE(marker_, 0);
    }
    uint16_t carrier_ = 0, box_ = 0, marker_ = 0;
};

TEST_F(CarriedTest, TheMarkerHoldsBothAndKeepsTheCarriedObjectWithTheCarrier) {
    carry();
    EXPECT_EQ(objectPool[carrier_].refCont, 1);
    EXPECT_EQ(objectPool[box_].refCont, 1);
    // Despite its name, this field of the carrier holds the id of the marker, not a number of
    // objects.
    EXPECT_EQ(objectPool[carrier_].get<uint16_t>(OFS_CARRIED_COUNT), marker_);
    // The box was created at x 23, so creating the marker has already moved it to the carrier's
    // cell.
    EXPECT_EQ(objectPool[box_].xCel, 20);
    // Moves the carrier one cell to the right by hand. Cell and pixel must change together: one
    // cell is 48 pixels wide.
    objectPool[carrier_].xCel = 21;
    objectPool[carrier_].xPix = int16_t(objectPool[carrier_].xPix + 48);
    followCarrier(marker_);
    EXPECT_EQ(objectPool[marker_].xCel, 21);
    EXPECT_EQ(objectPool[box_].xCel, 21);
    // The next cell moves along with the current one, so the carried object is not left with a
    // step still to make toward its old place.
    EXPECT_EQ(objectPool[box_].xNext, 21);
    EXPECT_EQ(stepCarried(marker_), 1);
}

TEST_F(CarriedTest, ADyingCarrierPutsTheObjectBackAndADyingObjectIsNotPutBack) {
    carry();
    objectPool[carrier_].state = ST_DYING;
    // The result 0 tells that the marker has ended. By then it has freed itself and released both
    // objects, as the checks below show.
    EXPECT_EQ(stepCarried(marker_), 0);
    EXPECT_FALSE(lists_->isFx(marker_));
    ASSERT_EQ(putBack.size(), 1u);
    EXPECT_EQ(putBack[0].first, box_);
    // The box comes back at the carrier's cell (20, 20), not at (23, 20) where it was picked up.
    EXPECT_EQ(putBack[0].second, 20 * 256 + 20);
    EXPECT_EQ(objectPool[box_].refCont, 0);
    EXPECT_EQ(objectPool[carrier_].refCont, 0);
    EXPECT_EQ(lists_->effects(), 1) << "a reveal marker stays where the object was dropped";

    // The second half runs on top of the first: the list of objects put back still has its one
    // entry, so a size of 1 at the end means that nothing was added for the dying box.
    carry();
    objectPool[box_].state = ST_DYING;
    EXPECT_EQ(stepCarried(marker_), 0);
    EXPECT_EQ(putBack.size(), 1u);
    EXPECT_EQ(objectPool[box_].stateTimer, 150);
    EXPECT_EQ(objectPool[box_].order.order, ORDEM_DIE);
    // The carrier outlives its load here, so it must be freed of it: the link is cleared and a
    // delay is set before the next pickup.
    EXPECT_EQ(objectPool[carrier_].get<uint16_t>(OFS_CARRIED_OBJECT), 0);
    EXPECT_EQ(objectPool[carrier_].get<uint8_t>(OFS_PICKUP_DELAY), 25);
}

// Player 0 is the dominator throughout. A marker takes the victim over when it is created, and
// stepDomination decides on each call whether that still holds, from the battle status of the two
// players.
class DominationTest : public EffectsTest {
protected:
    uint16_t dominate(uint16_t victim) {
        tFxSpawn s;
        s.type = F_CONTROL;
        s.target = victim;
        s.player = 0;
        // The result is passed on unchecked because 0 is a valid answer here: a unit that is
        // already dominated refuses a second marker.
        return createFx(s);
    }
    void leaves(int player) { table_->state(player)->battleStatus = PLSTATUS_LOST; }
};

TEST_F(DominationTest, TheVictimIsKeptWhileBothPlayersPlay) {
    const uint16_t victim = unit(T_TANK, 1, 30, 30);
    const uint16_t marker = dominate(victim);
    ASSERT_NE(marker, 0);
    EXPECT_EQ(objectPool[victim].player, 0);
    // The unary plus hands EXPECT_EQ a temporary value instead of a reference to the member
    // itself.
    EXPECT_EQ(+objectPool[victim].fxAttached, marker);
    EXPECT_EQ(objectPool[victim].refCont, 1);
    EXPECT_EQ(stepDomination(marker), 1);
    EXPECT_EQ(dominate(victim), 0) << "a second marker is freed at once";
    // The refused marker must not stay in the effect list, where it would go on being stepped.
    EXPECT_EQ(lists_->effects(), 1);
}

TEST_F(DominationTest, TheVictimStaysForGoodWhenItsOwnerLeavesAndGoesBackWhenTheDominatorLeaves) {
    const uint16_t kept = unit(T_TANK, 1, 30, 30);
    const uint16_t keptMarker = dominate(kept);
    // The marker ends without giving the unit back, since the player it would go to is out of the
    // battle. The reference and the link are released all the same.
    leaves(1);
    EXPECT_EQ(stepDomination(keptMarker), 0);
    EXPECT_EQ(objectPool[kept].player, 0);
    EXPECT_EQ(+objectPool[kept].fxAttached, 0);
    EXPECT_EQ(objectPool[kept].refCont, 0);

    // Player 1 has left for the rest of this test, so the second victim belongs to player 2, who
    // is still playing and can get it back.
    const uint16_t returned = unit(T_TANK, 2, 34, 30);
    const uint16_t marker = dominate(returned);
    leaves(0);
    EXPECT_EQ(stepDomination(marker), 0);
    EXPECT_EQ(objectPool[returned].player, 2);
    EXPECT_FALSE(lists_->isFx(marker));
}

TEST_F(EffectsTest, AShieldEndsWhenItsUnitsEnergyIsGoneAndASecondShieldIsFreed) {
    const uint16_t u = unit(T_TANK, 0, 30, 30);
    // The shield lives on its unit's energy: stepShield keeps it while some is left and ends it
    // once sp is 0.
    objectPool[u].sp = 5 << 16;
    tFxSpawn s;
    s.type = F_SHIELD;
    s.target = u;
    s.player = 0;
    const uint16_t shield = createFx(s);
    ASSERT_NE(shield, 0);
    EXPECT_EQ(+objectPool[u].holdFx, shield);
    // The same request again is refused through holdFx, which is already taken. The reference
    // count of 1 below shows that the refused shield left none behind.
    EXPECT_EQ(createFx(s), 0);
    EXPECT_EQ(objectPool[u].refCont, 1);
    shieldHit(shield);
    // The mask keeps just the animation number, so other bits stored in the same byte cannot
    // disturb the comparison.
    EXPECT_EQ(objectPool[shield].parts[0].anim & ANIM_INDEX, 1);
    stepShield(shield);
    EXPECT_TRUE(lists_->isFx(shield));
    objectPool[u].sp = 0;
    stepShield(shield);
    EXPECT_FALSE(lists_->isFx(shield));
    EXPECT_EQ(+objectPool[u].holdFx, 0);
    EXPECT_EQ(objectPool[u].refCont, 0);
    // The list is compared as a whole, so number and order both count: a start sound played again
    // by the refused shield would fail here.
    EXPECT_EQ(sounds, (std::vector<int>{290, 291}));
}

TEST_F(EffectsTest, ARevealMarkerShrinksEachPeriodAndOneOfRadius255EndsAtItsFirst) {
    tFxSpawn s;
    s.type = F_REVEAL;
    s.player = 0;
    s.paramC = s.paramD = 30;
    s.area = 2;
    const uint16_t id = createFx(s);
    EXPECT_EQ(lista_->sightAt(30, 30), 1);
    EXPECT_EQ(lista_->sightAt(32, 30), 1);
    std::vector<int> radius;
    for (int turn = 0; turn < 8 && lists_->isFx(id); ++turn) {
        stepReveal(id);
        // A marker that has ended is recorded as -1 instead of being read, because its slot in the
        // pool no longer belongs to it.
        radius.push_back(lists_->isFx(id) ? objectPool[id].get<uint8_t>(OFS_FX_RADIUS) : -1);
    }
    // With two steps for each radius, the first step leaves 2, the second shrinks it to 1, the
    // fourth to 0, and the sixth ends the marker.
    EXPECT_EQ(radius, (std::vector<int>{2, 1, 1, 0, 0, -1}));
    EXPECT_EQ(lista_->sightAt(30, 30), 0) << "seen once, now fogged";

    // Only the area changes; cell and player stay as above. The check at (5, 5), far from (30,
    // 30), is what shows that the whole map was covered.
    s.area = 255;
    const uint16_t wide = createFx(s);
    stepReveal(wide);
    EXPECT_TRUE(lists_->isFx(wide));
    stepReveal(wide);
    EXPECT_FALSE(lists_->isFx(wide));
    EXPECT_EQ(lista_->sightAt(5, 5), 0) << "the whole map was seen and is fogged again";
}

TEST_F(EffectsTest, AmbientAndAttachedDamageDrawTheGoldenSequence) {
    // One terrain class over cells 30 to 49 surrounds the ambient effect at (40, 40), so its draws
    // do not depend on the ground that the fixture lays there.
    for (int x = 30; x < 50; ++x)
        for (int y = 30; y < 50; ++y) grid_->setTerrainClass(x, y, 1);
    types_[F_AMBIENT].picWidth = 8;
    types_[F_AMBIENT].picHeight = 8;
    types_[T_REFINERY].impactValues[0] = 3;
    // Everything from here on belongs to the golden sequence. Creating the objects in another
    // order, or adding one that draws, can shift the numbers and change the final hash.
    random_.setSeed(12345);
    tFxSpawn a;
    a.type = F_AMBIENT;
    a.paramC = a.paramD = 40;
    const uint16_t ambient = createFx(a);
    const uint16_t host = createBuilding(T_REFINERY, 0, 10, 10, false);
    tFxSpawn b;
    b.type = F_BURN;
    b.target = host;
    b.damage = 5;
    b.timer = 12;
    const uint16_t burn = createFx(b);
    // The burn is created directly, so the host's slot is filled by hand. stepAttachedDamage
    // clears it at the end, which is checked after the loop.
    objectPool[host].impactFx[0] = burn;
    std::vector<int32_t> log;
    int lives = 1;
    for (int turn = 0; turn < 40; ++turn) {
        // An ambient effect that has left its active state is started again on the next turn
        // divisible by 7, so the log covers several lives of it along with the pauses between
        // them.
        if (objectPool[ambient].state == FXST_AMBIENT) stepAmbient(ambient);
        else if (turn % 7 == 0) {
            objectPool[ambient].state = FXST_AMBIENT;
            objectPool[ambient].set<int32_t>(OFS_FX_TIMER, 30);
        }
        if (lives) lives = stepAttachedDamage(burn);
        // The running total is stored for each turn, so a draw that moves to another turn changes
        // the log even when the final number stays the same.
        log.push_back(random_.draws());
    }
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(objectPool[host].refCont, 0);
    objectPool[host].addRef();  // another holder
    // The burn has already ended and released its host. Had this call released it again, the
    // reference added just above would be gone and the count would be 0.
    EXPECT_EQ(stepAttachedDamage(burn), 0);
    EXPECT_EQ(objectPool[host].refCont, 1) << "an ended effect lets its host go only once";
    EXPECT_EQ(+objectPool[host].impactFx[0], 0);
    uint64_t h = 1469598103934665603ull;
    // An xor followed by a multiplication, in the manner of FNV-1a but fed 32-bit values instead
    // of bytes. The result depends on order as well as content, and the start value is part of the
    // golden number: change it and the expected hash changes too.
    for (int32_t v : log) h = (h ^ uint32_t(v)) * 1099511628211ull;
    h = (h ^ uint32_t(objectPool[ambient].get<uint8_t>(OFS_FX_CELL_X) * 256 + objectPool[ambient].get<uint8_t>(OFS_FX_CELL_Y))) * 1099511628211ull;
    h = (h ^ uint32_t(random_.seed())) * 1099511628211ull;
    // Prints the hash and the number of draws, so that a run with a different sequence shows its
    // new values in the log.
    std::printf("effects rnd log %016llx after %d draws\n", static_cast<unsigned long long>(h), random_.draws());
    EXPECT_EQ(h, 0x5f501a4cb0a448b5ull);
}

TEST_F(EffectsTest, EachCreationRowSetsItsStateAndHoldsWhatItShould) {
    struct Case {
        uint16_t type;
        uint8_t state;
        // References that the effect holds on its source and its target after creation. They
        // differ by type: a cloud holds just its source, a burn just its target, and smoke
        // neither.
        int srcRefs, targetRefs;
    };
    const Case cases[] = {
        {F_HIT, FXST_IMPACT, 1, 1},        {F_SHELL, FXST_FLIGHT, 1, 1},    {F_HOMING, FXST_HOMING, 1, 1},
        {F_LAUNCH, FXST_LAUNCH_WAIT, 1, 1}, {F_MOUNTED, FXST_MOUNTED, 1, 1}, {F_BEAM, FXST_BEAM, 1, 1},
        {F_GUIDED, FXST_GUIDED, 1, 1},     {F_LINE, FXST_LINE, 1, 1},       {F_FALL, FXST_DELAYED_IMPACT, 1, 1},
        {F_SHARD, FXST_SHARD, 1, 1},       {F_FOLLOW, FXST_FOLLOW_SOURCE, 1, 1}, {F_CLOUD, FXST_CLOUD, 1, 0},
        {F_BURN, FXST_ATTACHED, 0, 1},     {F_SMOKE, FXST_SMOKE, 0, 0},     {F_TIMED, FXST_TIMED, 0, 0},
        {F_DEBRIS, FXST_CELL_WAIT, 0, 0},  {F_SWEEP, FXST_SWEEP, 0, 0},     {F_BLAST, FXST_ANIMATION, 0, 0},
        {F_PLAIN, FXST_ANIMATION, 0, 0},   {F_STATIC, 0, 0, 0},             {110, FXST_MISSILE_WAIT, 0, 0},
    };
    for (const Case& c : cases) {
        // Each row needs two new units, because the effects of earlier rows live on and still hold
        // theirs; shared units would add the counts up.
        const uint16_t src = unit(T_TANK, 0, 20, 20), target = unit(T_TANK, 1, 26, 20);
        tFxSpawn s;
        s.type = c.type;
        s.src = src;
        s.target = target;
        s.player = 0;
        s.x = 26;
        s.y = 20;
        s.xPix = objectPool[target].xPix;
        s.yPix = objectPool[target].yPix;
        s.dxPix = 600;
        s.dyPix = 300;
        s.timer = 10;
        const uint16_t id = createFx(s);
        ASSERT_NE(id, 0) << c.type;
        EXPECT_EQ(objectPool[id].state, c.state) << c.type;
        EXPECT_EQ(objectPool[src].refCont, c.srcRefs) << c.type;
        EXPECT_EQ(objectPool[target].refCont, c.targetRefs) << c.type;
        EXPECT_EQ(objectPool[id].techOwner, objectPool[id].player) << c.type;
    }
}

// A cloud's danger comes off both layers when it ends and when it is removed
// early; otherwise old battle sites keep pushing routes away for good.
TEST_F(EffectsTest, ACloudTakesItsDangerBackWhenItEndsOrIsRemoved) {
    cMoveGrid* savedGrid = moveGrid;
    const tMoveGridHooks savedHooks = moveGridHooks;
    cMoveGrid grid;
    grid.rebuildBlockMasks(kMapSide, kMapSide);
    moveGrid = &grid;
    // Every disc is two cells, the centre and its right neighbour, whatever radius is asked for.
    // The array is static because the caller reads it through the pointer after the lambda has
    // returned.
    moveGridHooks.discShape = [](int, const tCellOffset** cells) {
        static const tCellOffset pair[] = {{0, 0}, {1, 0}};
        *cells = pair;
        return 2;
    };
    auto cloud = [&](int x) {
        tFxSpawn s;
        s.type = F_CLOUD;
        s.x = uint8_t(x);
        s.y = 20;
        s.area = 1;
        s.timer = 2;
        return createFx(s);
    };
    // Packs both layers into one number, ground in the thousands and air below. 1001 is the
    // resting cost of 1 on each layer, and 11011 is that cost plus 10 on each.
    auto danger = [&](int x) { return grid.danger(LAYER_GROUND, x, 20) * 1000 + grid.danger(LAYER_AIR, x, 20); };
    const uint16_t ending = cloud(20);
    ASSERT_NE(ending, 0);
    EXPECT_EQ(danger(21), 11011) << "+10 on both layers";
    // The turn pass counts the cloud's time down, and the step pass further on plays out its
    // ending. The limit of 10 turns is well above the timer of 2.
    for (int turn = 0; turn < 10 && objectPool[ending].state == FXST_CLOUD; ++turn) effectTurnAction(ending);
    ASSERT_EQ(objectPool[ending].state, FXST_CLOUD_END);
    effectStepAction(ending);
    EXPECT_EQ(danger(21), 11011) << "still there while its last animation runs";
    setPartAnim(objectPool[ending], 0, ANIM_NONE);  // the animation has run out
    effectStepAction(ending);
    ASSERT_FALSE(objectLists->isFx(ending)) << "the cloud never ended";
    EXPECT_EQ(danger(20), 1001);
    EXPECT_EQ(danger(21), 1001);
    const uint16_t removed = cloud(30);
    // This cloud is removed while still active and never reaches its end state, so the danger has
    // to come off in the removal itself.
    removeEffect(removed);
    EXPECT_EQ(danger(30), 1001);
    const uint16_t again = cloud(20);
    EXPECT_EQ(danger(20), 11011) << "a new cloud on an old site costs 11, not 21";
    removeEffect(again);
    moveGrid = savedGrid;
    moveGridHooks = savedHooks;
}

TEST_F(EffectsTest, TheMissileFallsFromTheTopOfTheMapAndKeepsItsAreaWhileFlying) {
    tFxSpawn s;
    s.type = 110;
    s.x = 12;
    s.y = 30;
    // The two bytes differ, 3 high and 4 low, so the check after the flight notices when either
    // half is lost or overwritten.
    s.area = 0x0304;
    s.player = 0;
    const uint16_t id = createFx(s);
    ASSERT_NE(id, 0);
    int arrived = 0;
    for (int step = 0; step < 200 && !arrived; ++step) arrived = flyStep(id, 16);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(objectPool[id].get<uint16_t>(OFS_FX_AREA), 0x0304);
    // The flight ends at the centre of cell (12, 30), with cells 48 wide and 24 high: 12 * 48 + 24
    // = 600 and 30 * 24 + 12 = 732.
    EXPECT_EQ(objectPool[id].get<int16_t>(OFS_FX_END_X), 12 * 48 + 24);
    EXPECT_EQ(objectPool[id].get<int16_t>(OFS_FX_END_Y), 30 * 24 + 12);
}

// Strikes counted by the impact hook of the tests below, which set it back to 0 before they use
// it. The hook just counts and does none of the work of a real impact.
int impacts = 0;

TEST_F(EffectsTest, AnImpactEffectExplodesWhereItStrikes) {
    const tPassServices saved = passServices;
    passServices = {};
    passServices.impact = [](uint16_t) {};
    types_[F_HIT].fxFollowUp[0] = F_BLAST;
    tFxSpawn s;
    s.type = F_HIT;
    s.player = 0;
    s.x = 6;
    s.y = 8;
    s.xPix = 300;
    s.yPix = 200;
    const uint16_t hit = createFx(s);
    ASSERT_EQ(objectPool[hit].state, FXST_IMPACT);
    effectStepAction(hit);
    uint16_t blast = 0;
    // The blast is created inside the step and its id is not handed back, so the pool is searched
    // for it. The search begins at 1 because 0 means no object.
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (objectLists->isFx(id) && objectPool[id].tipo == F_BLAST) blast = id;
    ASSERT_NE(blast, 0);
    // The blast is placed from the pixel (300, 200) and not from the cell. The centre of cell (6,
    // 8) is (312, 204), which would give a box at (304, 196) instead of (292, 192).
    EXPECT_EQ(std::make_pair(int(objectPool[blast].xPix), int(objectPool[blast].yPix)), std::make_pair(300 - 8, 200 - 8));
    passServices = saved;
}

TEST_F(EffectsTest, ThePassesFlyEachStateWithItsRoutineAndEndWhatStopsLiving) {
    const tPassServices saved = passServices;
    passServices = {};
    passServices.impact = [](uint16_t) { ++impacts; };
    impacts = 0;
    types_[F_LINE].fxSpeed = 8;
    types_[F_GUIDED].fxSpeed = 4;
    const uint16_t src = unit(T_TANK, 0, 20, 20), target = unit(T_TANK, 1, 30, 20);
    tFxSpawn s;
    s.src = src;
    s.target = target;
    s.player = 0;
    s.xPix = objectPool[target].xPix;
    s.yPix = objectPool[target].yPix;
    // The straight line walks its length along its heading.
    s.type = F_LINE;
    const uint16_t line = createFx(s);
    effectStepAction(line);
    // One step at speed 8 covers 8 of the line's length.
    EXPECT_EQ(objectPool[line].get<uint16_t>(OFS_FX_DISTANCE), 8);
    // The guided missile turns one heading toward its target (east, 8 of 32).
    s.type = F_GUIDED;
    s.paramB = 0;
    const uint16_t guided = createFx(s);
    // The turn falls due when this timer runs out, so setting it to 1 makes the missile turn on
    // the very next step.
    objectPool[guided].stateTimer = 1;
    effectStepAction(guided);
    EXPECT_EQ(objectPool[guided].get<uint8_t>(OFS_FX_HEADING), 1);
    // The guided missile is not stepped in this loop, so a strike counted here comes from the
    // line.
    for (int step = 0; step < 400 && impacts == 0; ++step) effectStepAction(line);
    EXPECT_EQ(impacts, 1) << "the line strikes at its end";
    // Attached damage whose host left the map ends, and the pass frees it.
    s.type = F_BURN;
    s.damage = 5;
    s.timer = 12;
    const uint16_t burn = createFx(s);
    // The host is neither dead nor dying: being off the map is enough to end the burn.
    objectPool[target].flags |= OBJF_OFF_MAP;
    effectTurnAction(burn);
    EXPECT_FALSE(objectLists->isFx(burn));
    passServices = saved;
}


// A type file may leave an effect's speed at 0 (or name a type it lacks):
// such a flight would never arrive and would hold its place in the effect
// pool for good. It arrives on its first step instead, inside its box, as a
// flown shell does.
TEST_F(EffectsTest, AFlightWithoutASpeedArrivesOnItsFirstStep) {
    // The end lies to the right, to the left and straight below the start, always 90 pixels down,
    // at y 790. The last case has no sideways distance at all.
    for (const int dx : {300, -40, 0}) {
        const uint16_t id = shell(1500, 700, 1500 + dx, 700 + 90);
        ASSERT_EQ(flyStep(id, 0), 1) << dx;
        const tObject& o = objectPool[id];
        EXPECT_TRUE(1500 + dx > o.xPix && 1500 + dx < o.xPix + 16 && 790 > o.yPix && 790 < o.yPix + 16) << dx;
    }
}

// The waiting and riding states of the step and turn passes: each ends by
// giving back exactly what its creation held.
class EffectStatesTest : public EffectsTest {
protected:
    // The units are created last, once the base fixture has built the map and the hooks are in
    // place. Both start without references, which the final checks of the tests count on.
    void SetUp() override {
        EffectsTest::SetUp();
        savedPass_ = passServices;
        savedTimers_ = timerHooks;
        passServices = {};
        passServices.impact = [](uint16_t) { ++impacts; };
        impacts = 0;
        src = unit(T_TANK, 0, 20, 20);
        target = unit(T_TANK, 1, 26, 20);
    }
    void TearDown() override {
        passServices = savedPass_;
        timerHooks = savedTimers_;
        EffectsTest::TearDown();
    }
    uint16_t spawn(uint16_t type, uint8_t timer = 10) {
        tFxSpawn s;
        s.type = type;
        s.src = src;
        s.target = target;
        s.player = 0;
        s.x = objectPool[target].xCel;
        s.y = objectPool[target].yCel;
        s.xPix = objectPool[target].xPix;
        s.yPix = objectPool[target].yPix;
        s.timer = timer;
        const uint16_t id = createFx(s);
        EXPECT_NE(id, 0) << type;
        return id;
    }
    // The counts must be zero, so this holds just when no other effect still refers to the two
    // units. A test that made a second effect has to give its references back first.
    void expectEndedAndReleased(uint16_t fx) {
        EXPECT_FALSE(objectLists->isFx(fx));
        EXPECT_EQ(objectPool[src].refCont, 0);
        EXPECT_EQ(objectPool[target].refCont, 0);
    }
    uint16_t src = 0, target = 0;
    tPassServices savedPass_;
    tTimerHooks savedTimers_;
};

TEST_F(EffectStatesTest, TheMissileWaitsHiddenThenLeavesTheListAndFalls) {
    // The list of waiting missiles is shared by the whole program, so it is emptied before the
    // counts are checked and again at the end.
    battleMissiles() = {};
    const uint16_t other = launchIcbm(0, 5, 5, 0);
    const uint16_t missile = launchIcbm(0, 26, 20, 0);
    ASSERT_EQ(battleMissiles().count, 2);
    // With a timer of 2 the first turn leaves the missile waiting and the second starts its fall,
    // so both sides of the limit are seen.
    objectPool[missile].set<int32_t>(OFS_FX_TIMER, 2);
    effectTurnAction(missile);
    EXPECT_EQ(objectPool[missile].state, FXST_MISSILE_WAIT);
    effectTurnAction(missile);
    EXPECT_EQ(objectPool[missile].state, FXST_FLIGHT);
    EXPECT_EQ(objectPool[missile].flags & OBJF_OFF_MAP, 0u);
    EXPECT_EQ(battleMissiles().count, 1);
    // The count alone could not tell which missile left the list; the one still waiting must be
    // the one that remains.
    EXPECT_EQ(battleMissiles().ids[0], other);
    battleMissiles() = {};
}

// The computer player's creation hook installed for one test, put back after it.
struct KeptCreationNews {
    // This initializer runs before the constructor's body, so it takes the old hook before that is
    // replaced. The destructor puts it back even when an ASSERT leaves the test early.
    decltype(creationHooks.aiEvent) kept = creationHooks.aiEvent;
    KeptCreationNews() { creationHooks.aiEvent = forwardCreationEvent; }
    ~KeptCreationNews() { creationHooks.aiEvent = kept; }
};

// The sight a missile adds when it lands and the sight its blast takes away
// are one disc, whatever radius the launcher's record gives: every count
// goes back to what it was once the blast's reveal ring has faded.
TEST_F(EffectStatesTest, ALandedMissileSeesItsCellAndItsBlastTakesExactlyThatSightAway) {
    // The launch tells the battle's computer players (none here) through the program's hook.
    const KeptCreationNews news;
    lista_->addSight(0, 0, kWholeMapRadius, kFullDisc);  // every cell explored, so counts can go back
    lista_->removeSight(0, 0, kWholeMapRadius, kFullDisc);
    // The radii cover a single cell, an ordinary disc, one above the limit of 15, and 255, which
    // stands for the whole map.
    for (const int radius : {0, 4, 20, 255}) {
        types_[12].setU8At(906, uint8_t(radius));
        battleMissiles() = {};
        // Taken anew for each radius, before the launch, so that each pass is measured against its
        // own start.
        const std::vector<int> before = sightCounts();
        const uint16_t missile = launchIcbm(0, 26, 20, 0);
        objectPool[missile].set<int32_t>(OFS_FX_TIMER, 1);
        effectTurnAction(missile);
        ASSERT_EQ(objectPool[missile].state, FXST_FLIGHT) << radius;
        EXPECT_EQ(lista_->sightAt(26, 20), before[26 * kMapSide + 20] + 1) << radius;
        // The farthest cell to the right that must be seen: x 26 for radius 0, 30 for 4, and 41
        // for 20, which is cut to 15. For 255 a cell 30 away, x 56, stands for the rest of the
        // map.
        const int edge = 26 + (radius == 255 ? 30 : std::min(radius, 15));
        EXPECT_EQ(lista_->sightAt(edge, 20), before[edge * kMapSide + 20] + 1) << radius;
        // The real impact is called directly, because the hook of this fixture does nothing but
        // count.
        impactEffect(missile);
        removeEffect(missile);
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            for (int step = 0; step < 5000 && lists_->isFx(id) && objectPool[id].tipo == F_REVEAL; ++step) stepReveal(id);
        EXPECT_EQ(sightCounts(), before) << "radius " << radius;
    }
    battleMissiles() = {};
}

TEST_F(EffectStatesTest, ATriggerHeldRevealMarkerWaitsForItsSwitch) {
    tFxSpawn s;
    s.type = F_REVEAL;
    s.player = 0;
    s.paramC = 10;
    s.paramD = 10;
    s.area = 3;
    // The number of the switch that the marker waits for; the hook below answers for this number
    // and no other.
    s.paramE = 5;
    const uint16_t marker = createFx(s);
    // Static, so that the lambda can read it without a capture. It keeps its value between runs,
    // which is why it is set back to false at the end.
    static bool set = false;
    timerHooks.switchSet = [](int32_t sw) { return set && sw == 5; };
    effectTurnAction(marker);
    EXPECT_EQ(int(objectPool[marker].state), FXST_REVEAL_WAIT);
    set = true;
    effectTurnAction(marker);
    EXPECT_EQ(int(objectPool[marker].state), FXST_REVEAL);
    EXPECT_EQ(objectPool[marker].get<int32_t>(OFS_FX_TIMER), 1);
    set = false;
}

TEST_F(EffectStatesTest, ALaunchWaitFliesOnlyWhileItsLauncherStillFires) {
    types_[F_LAUNCH].fxTimer = 2;
    // Clears the whole table of fire animations, leaving animation 2 as the single entry that
    // counts as firing. The source can then be made to fire or stop just by changing its
    // animation.
    std::memset(types_[T_TANK].fireAnim, kNoAnim, sizeof types_[T_TANK].fireAnim);
    types_[T_TANK].fireAnim[0][0] = 2;
    setPartAnim(objectPool[src], 0, 2);
    const uint16_t shot = spawn(F_LAUNCH);
    effectStepAction(shot);
    effectStepAction(shot);
    EXPECT_EQ(objectPool[shot].state, FXST_FLIGHT);
    EXPECT_EQ(objectPool[shot].flags & OBJF_OFF_MAP, 0u);
    // A launcher that stopped its fire animation drops the next shot.
    setPartAnim(objectPool[src], 0, 0);
    const uint16_t dropped = spawn(F_LAUNCH);
    removeEffect(shot);
    // The first shot also held both units. Its two references are given back by hand, so that the
    // final check sees just what the dropped shot releases.
    objectPool[src].releaseRef();
    objectPool[target].releaseRef();
    effectStepAction(dropped);
    effectStepAction(dropped);
    expectEndedAndReleased(dropped);
}

TEST_F(EffectStatesTest, AMountedFlameAndAMuzzleFlashRideOnTheirSource) {
    types_[T_TANK].firePointX = 10;
    const uint16_t flame = spawn(F_MOUNTED);
    const uint16_t flash = spawn(F_FOLLOW);
    setPartAnim(objectPool[flame], 0, 0);
    setPartAnim(objectPool[flash], 0, 0);
    objectPool[src].xPix = int16_t(objectPool[src].xPix + 48);
    objectPool[src].xCel = 21;
    effectStepAction(flame);
    effectStepAction(flash);
    // The flame takes over the cell of its source along with the position.
    EXPECT_EQ(objectPool[flame].get<uint8_t>(OFS_FX_TARGET_X), 21);
    const int carrierX = objectPool[src].xPix, flameX = objectPool[flame].xPix, flashX = objectPool[flash].xPix;
    // The flame sits at the fire point, 10 to the right of the source, less the 8 by which its box
    // is centred. The flash takes the position of its source with no offset.
    EXPECT_EQ(flameX, carrierX + 10 - 8);
    EXPECT_EQ(flashX, carrierX);
    EXPECT_EQ(impacts, 0);
    // Once their animations end, the flash strikes and the flame lets go.
    objectPool[flame].parts[0].anim = 0xF;
    objectPool[flash].parts[0].anim = 0xF;
    effectStepAction(flash);
    EXPECT_EQ(impacts, 1);
    removeEffect(flash);  // the counted impact stands in for the real one, which frees it
    objectPool[src].releaseRef();
    objectPool[target].releaseRef();
    effectStepAction(flame);
    expectEndedAndReleased(flame);
}

// A flame still playing (a type whose animation loops never finishes it)
// ends when its carrier dies, giving back both references: the dead carrier
// is freed rather than held for good.
TEST_F(EffectStatesTest, AMountedFlameEndsWithItsCarrier) {
    const uint16_t flame = spawn(F_MOUNTED);
    setPartAnim(objectPool[flame], 0, 0);
    effectStepAction(flame);
    ASSERT_TRUE(objectLists->isFx(flame)) << "it rides on while its carrier lives";
    // The animation is still playing, so the death of the carrier is the one thing that can end
    // the flame on this step.
    objectPool[src].state = ST_DYING;
    effectStepAction(flame);
    expectEndedAndReleased(flame);
}

// A straight line whose type has no speed (as a flight above) strikes at
// its end on its first step and ends.
TEST_F(EffectStatesTest, AStraightLineWithoutASpeedEndsOnItsFirstStep) {
    types_[F_LINE].fxSpeed = 0;
    const uint16_t line = spawn(F_LINE);
    effectStepAction(line);
    // Just the strike is checked: the counting hook does not free the line, so its references are
    // not part of this test.
    EXPECT_EQ(impacts, 1);
}

TEST_F(EffectStatesTest, AShardStrikesOncePerCellWidthAndEndsAtTheEndOfItsLine) {
    types_[F_SHARD].fxSpeed = 16;
    const uint16_t shard = spawn(F_SHARD);
    // Read before the flight, because the shard is gone by the time the number is needed.
    const int length = objectPool[shard].get<uint16_t>(OFS_FX_LINE_LENGTH);
    int steps = 0;
    while (objectLists->isFx(shard) && steps < 100) {
        effectStepAction(shard);
        ++steps;
    }
    // The division drops the remainder: a length of 300 gives 6 strikes, the same as 288, so a
    // last stretch shorter than a cell adds none.
    EXPECT_EQ(impacts, length / 48);
    expectEndedAndReleased(shard);
}

TEST_F(EffectStatesTest, ABeamFollowsItsTargetAndEndsWhenTheTargetCannotBeHit) {
    types_[T_TANK].aimPointX = 4;
    // The timer of 3 leaves the beam time beyond the two steps taken here, so it is the dying
    // target that ends it.
    const uint16_t beam = spawn(F_BEAM, 3);
    objectPool[target].xPix = int16_t(objectPool[target].xPix + 30);
    effectStepAction(beam);
    const int endX = objectPool[beam].get<int16_t>(OFS_FX_END_X), targetX = objectPool[target].xPix;
    // The end is worked out again on each step from the target's present position plus its aim
    // point, not kept from the moment of creation.
    EXPECT_EQ(endX, targetX + 4);
    objectPool[target].state = ST_DYING;
    effectStepAction(beam);
    expectEndedAndReleased(beam);
}

}  // namespace

TEST(GuidedHeading, TheThirtyTwoHeadingsTurnPastEachThresholdOfTheRatio) {
    struct Case {
        int32_t dx, dy;
        int heading;
    };
    const Case cases[] = {
        {256, -25, 8},  {256, -26, 7},  {256, -78, 7},  {256, -79, 6},  {256, -137, 6}, {256, -138, 5},
        {256, -210, 5}, {256, -211, 4}, {256, -256, 4}, {25, -256, 0},  {26, -256, 1},  {-79, -256, 30},
        {-256, 138, 21}, {211, 256, 12}, {-256, -25, 24}, {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(headingOf32(c.dx, c.dy), c.heading) << c.dx << "," << c.dy;
}
