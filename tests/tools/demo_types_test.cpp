// The demo types reach every impact family with values the combat code can use.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo_content.h"
#include "demo_types.h"
#include "objects/type_info.h"
#include "objects/voice_lines.h"
#include "world/works/gathering_bays.h"

namespace {

// The impact families by the effect types that strike with them.
struct tFamily {
    const char* name;
    std::vector<uint16_t> types;
};
const tFamily kFamilies[] = {
    {"single cell", {64, 66, 68, 74, 76, 79, 83, 104, 106, 114, 126, 128, 132, 138, 140, 148, 149, 163, 202, 203}},
    {"direct hit", {165, 166, 168}},
    {"3x3", {72, 78, 81}},
    {"short cone", {112}},
    {"cone masks", {169, 170}},
    {"rings", {190, 191, 192}},
    {"burning circles", {162, 171}},
    {"falling circles", {172, 189, 208}},
    {"size-dependent rocket", {70}},
    {"target or cell", {130, 174, 176}},
    {"cloud", {93}},
    {"cluster", {151}},
    {"sub-munitions", {153, 155, 157}},
    {"incendiary", {108}},
    {"burning area", {160}},
    {"incubation", {91}},
    {"large blast", {110}},
};

// Effects that other effects or the rules create from a demo type.
const std::multimap<uint16_t, uint16_t> kSpawns = {
    {151, 153}, {151, 155}, {151, 157},  // the cluster's sub-munitions
    {160, 162},                          // napalm leaves a burning area
    {140, 148}, {169, 170},              // the shots of a unit with its kind byte set
};

class DemoTypes : public testing::Test {
protected:
    void SetUp() override { addDemoTypeRecords(writer); }
    const tTypeInfo& type(int32_t id) {
        const tTypeInfo* t = writer.find(id);
        if (!t) ADD_FAILURE() << "no demo type " << id;
        static const tTypeInfo none{};
        return t ? *t : none;
    }
    TypeSectionWriter writer;
};

// Every effect a demo weapon, a fire point or the launcher (type 12, whose
// missile is the large blast) sets off, with what those effects spawn.
std::set<uint16_t> reachedEffects(const TypeSectionWriter& writer) {
    std::set<uint16_t> reached;
    for (const auto& e : writer.records()) {
        for (size_t w = 0; w < sizeof e.info.weaponFx / sizeof e.info.weaponFx[0]; ++w) {
            const uint16_t fx = e.info.weaponFx[w];  // a packed field: read by value
            if (fx != 0 && fx != kNoneWord) reached.insert(fx);
        }
        for (int p = 0; p < e.info.firePointCount() && p < 4; ++p) reached.insert(e.info.firePointFx(p));
    }
    if (writer.find(12) && writer.find(12)->blastOuterRadius() != 0) reached.insert(110);
    std::vector<uint16_t> open(reached.begin(), reached.end());
    while (!open.empty()) {
        const uint16_t fx = open.back();
        open.pop_back();
        for (auto [it, end] = kSpawns.equal_range(fx); it != end; ++it)
            if (reached.insert(it->second).second) open.push_back(it->second);
    }
    return reached;
}

TEST_F(DemoTypes, ReachEveryImpactFamilyThroughTypesTheyDefine) {
    const std::set<uint16_t> reached = reachedEffects(writer);
    for (uint16_t fx : reached) EXPECT_NE(writer.find(fx), nullptr) << "effect " << fx << " has no demo type";
    for (const tFamily& family : kFamilies) {
        bool used = false;
        for (uint16_t fx : family.types) used = used || reached.count(fx);
        EXPECT_TRUE(used) << "no demo weapon or ability uses the " << family.name << " family";
    }
}

TEST_F(DemoTypes, KeepTheValuesCombatDividesByOrIndexesWithInRange) {
    for (const auto& e : writer.records()) {
        const tTypeInfo& t = e.info;
        const std::string name = t.name;
        if (t.kind == TYPEKIND_UNIT) {
            EXPECT_GT(t.size(), 0) << name << ": area damage scales with the size";
            EXPECT_GT(t.incubationTime(), 0) << name;
            EXPECT_GT(t.maxHp, 0) << name;
        }
        // A cluster's radius index names a disc and it scatters at least one piece.
        if (t.clusterByte() != 0) {
            EXPECT_LT(t.clusterByte() / 32, 16) << name;
            EXPECT_GT(t.clusterByte() % 32, 0) << name;
        }
        EXPECT_LE(t.firePointCount(), 4) << name;
        for (int p = 0; p < t.firePointCount() && p < 4; ++p) {
            const tTypeInfo* fire = writer.find(t.firePointFx(p));
            EXPECT_TRUE(fire && fire->kind == TYPEKIND_OTHER) << name << ": fire point " << p;
        }
        for (int w = 0; w < 2; ++w) {
            // The napalm's fire damage is its burning area's radius index.
            if (t.weaponFx[w] == 160) {
                EXPECT_LT(t.fireDamage(), 16) << name;
            }
            // The flame's count divides its damage.
            if (t.weaponFx[w] == 112) {
                EXPECT_GT(t.u8At(613), 0) << name;
            }
        }
    }
    EXPECT_GT(type(151).clusterByte() % 32, 0) << "the cluster bomb scatters nothing";
    const tTypeInfo& launcher = type(12);
    EXPECT_GT(launcher.blastOuterRadius(), 0);
    EXPECT_LT(launcher.blastOuterRadius(), 16);
    EXPECT_GT(type(6).size(), 0) << "rockets compare sizes with the battle tank's";
}

}  // namespace

namespace {

// Production and construction divide by the build time and the maximum hit
// points; the transport record holds six passengers.
TEST_F(DemoTypes, BuiltAndProducedTypesKeepTheirDivisorsAndTransportsHoldSixAtMost) {
    for (const auto& e : writer.records()) {
        const tTypeInfo& t = e.info;
        // Critters (50, 51) are born, not built.
        if (e.typeId >= 50 || (t.kind != TYPEKIND_UNIT && t.kind != TYPEKIND_BUILDING)) continue;
        EXPECT_GT(t.maxHp, 0) << t.name;
        EXPECT_GT(t.buildTime, 0) << t.name;
        EXPECT_LE(t.passengerLimit(), 6) << t.name;
    }
}

}  // namespace

namespace {

// Ability values that share bytes of the type record keep both readings: the
// carrying capacity (617) inside the teleport cost (616) of type 32 and the
// bomb value and charge refill of type 8, and the layers' device values.
TEST_F(DemoTypes, OverlappingAbilityValuesReadAsTheDataKitMeantThem) {
    const tTypeInfo& teleporter = type(32);
    EXPECT_EQ(teleporter.carryCapacity(), 40);
    EXPECT_EQ(teleporter.i32At(616), 40 * 256 + 16) << "the teleport cost holds the capacity in its middle bytes";
    EXPECT_LE(teleporter.i32At(616), int32_t(teleporter.abilityCost)) << "the energy can pay for a teleport";
    EXPECT_EQ(teleporter.u8At(620), 6);
    const tTypeInfo& airlift = type(8);
    EXPECT_EQ(airlift.carryCapacity(), 40);
    EXPECT_EQ(airlift.u16At(616), 40 * 256 + 60);
    EXPECT_EQ(airlift.i32At(618), 1 << 16);
    const struct {
        int32_t type;
        uint16_t cost, turns, value;
    } layers[] = {{0, 40, 8, 80}, {25, 60, 10, 40}};
    for (const auto& l : layers) {
        EXPECT_EQ(type(l.type).u16At(613), l.cost) << l.type;
        EXPECT_EQ(type(l.type).u16At(615), l.turns) << l.type << ": a device takes at least a turn";
        EXPECT_EQ(type(l.type).u16At(617), l.value) << l.type;
    }
}

TEST_F(DemoTypes, AbilityUnitsCanPayForWhatTheyDoAndTheirEffectsKeepTheirRoles) {
    // Costs in whole points within the energy capacity, refilled every turn.
    const struct {
        int32_t type;
        size_t offset;
    } costs[] = {{3, 613}, {3, 615}, {27, 617}};
    for (const auto& c : costs) {
        const tTypeInfo& t = type(c.type);
        EXPECT_GT(t.u16At(c.offset), 0) << c.type << " at " << c.offset;
        EXPECT_LE(t.u16At(c.offset), +t.abilityCost) << c.type << " at " << c.offset;
        EXPECT_GT(+t.energyPerTurn, 0) << c.type;
    }
    EXPECT_NE(+type(28).weaponFx[1], 0) << "the volley fires the second weapon";
    // Domination markers keep their victims; fire points burn as attached effects.
    for (uint16_t marker : {89, 90}) EXPECT_NE(+type(marker).fxFollowUp[0], 0) << marker;
    for (int32_t id = 0; id < 52; ++id) {
        const tTypeInfo* t = writer.find(id);
        for (int p = 0; t && p < t->firePointCount(); ++p)
            EXPECT_TRUE(t->firePointFx(p) >= 94 && t->firePointFx(p) <= 97) << t->name << " fire point " << p;
    }
    // The freeze installer waits for animation 4 of its second part to end.
    const tTypeInfo& installer = type(25);
    ASSERT_GE(int(installer.partCount), 2);
    bool ends = false;
    for (int at = installer.animStart[4]; at < int(sizeof installer.animSteps) && !ends; ++at) {
        const uint8_t step = installer.animSteps[at];
        if (step == ANIM_END) ends = true;
        else if (step == ANIM_HOLD || step == ANIM_LOOP) break;
    }
    EXPECT_TRUE(ends);
}

}  // namespace

namespace {

// The sequence byte animation `a` starts on, and whether the step after the
// last one ends it (ANIM_END) rather than holding or looping.
uint8_t firstStep(const tTypeInfo& t, int a) { return t.animSteps[t.animStart[a]]; }
bool endsOnItsOwn(const tTypeInfo& t, int a) {
    for (int at = t.animStart[a]; at + 1 < kTypeAnimBytes; ++at) {
        const uint8_t next = t.animSteps[at + 1];
        if (next == ANIM_END) return true;
        if (next == ANIM_LOOP || next == ANIM_HOLD) return false;
    }
    return false;
}

TEST_F(DemoTypes, CarryTheAnimationsTheLookAndTheMovementPlay) {
    // Units walk with their moving animation, not their standing one.
    for (int32_t id : {0, 2, 6, 25, 31, 50, 51}) EXPECT_NE(type(id).moveAnim(0), type(id).idleAnim[0]) << id;
    // The roof light: fast to slow by stock or wind (0..3), then standing still (4).
    for (int32_t id : {16, 17, 22, 40, 41}) {
        const tTypeInfo& t = type(id);
        std::set<uint8_t> starts(t.animStart, t.animStart + 5);
        EXPECT_EQ(starts.size(), 5u) << id << ": the five speeds are five animations";
        EXPECT_NE(t.animSteps[t.animStart[4] + 1], ANIM_LOOP) << id;
    }
    // The gunship's shade channel plays 1..4: each a draw level (8 = not
    // drawn), and none of them is its moving or firing animation.
    const tTypeInfo& gunship = type(10);
    for (int a = 1; a <= 4; ++a) {
        EXPECT_LE(firstStep(gunship, a), 8) << "shade animation " << a;
        EXPECT_NE(gunship.moveAnim(0), a);
        EXPECT_NE(gunship.fireAnim[0][0], a);
    }
    EXPECT_EQ(firstStep(gunship, 2), 8) << "stealthed, an enemy sees nothing";
    // A new swarmer (type 11) starts animation 6 on both channels: a frame
    // that is also a draw level, ending so that it can take up its flight.
    const tTypeInfo& swarmer = type(11);
    EXPECT_EQ(int(swarmer.kind), int(TYPEKIND_UNIT));
    EXPECT_EQ(int(swarmer.ground), 0) << "an air unit";
    EXPECT_LE(firstStep(swarmer, 6), 8);
    EXPECT_TRUE(endsOnItsOwn(swarmer, 6));
    EXPECT_GT(swarmer.u16At(613), 0) << "its death leaves spores";
    // A mounted flame lives until its animation ends: one that looped would
    // stay on its carrier for good, a new one with every shot.
    EXPECT_TRUE(endsOnItsOwn(type(112), 0)) << "the flame";
}

}  // namespace

namespace {

// Every demo unit of types 0..51 speaks: a voice block of its side's base
// whose lines, like the shots' and blasts' sounds, all lie in the demo bank.
TEST_F(DemoTypes, UnitsSpeakAndShotsSoundWithSoundsOfTheDemoBank) {
    int speakers = 0, sounding = 0;
    for (const auto& entry : writer.records()) {
        const tTypeInfo& t = entry.info;
        if (t.fxSound != kNoneWord) {
            ++sounding;
            EXPECT_LT(t.fxSound + t.fxSoundCount, kDemoBattleSounds) << t.name;
            EXPECT_EQ(t.fxSoundCount, 0) << t.name << ": no chance drawn for a sound";
        }
        if (!isVoiceTypeId(entry.typeId) || t.kind != TYPEKIND_UNIT) continue;
        ++speakers;
        EXPECT_EQ(t.voiceBase(), kDemoVoiceBase[t.side]) << t.name;
        for (int list = 0; list < kVoiceLists; ++list) {
            ASSERT_TRUE(usableVoiceCount(t.voiceCount(list))) << t.name << " list " << list;
            for (int i = 0; i < t.voiceCount(list); ++i)
                EXPECT_LT(t.voiceBase() + t.voiceLines(list)[i], kDemoBattleSounds) << t.name;
        }
    }
    EXPECT_GE(speakers, 20);
    EXPECT_GT(sounding, 10);
    EXPECT_LE(kDemoHeroVoiceBase + kVoiceLineSlots * 2, kDemoBattleSounds) << "hero lines 0..15";
}

}  // namespace

namespace {

// The computer players' economy rests on two figures of the data: a recycler
// must take in any robot unit whole (a unit worth more material than its
// stock holds waits at its door for ever), and a standalone site building on
// a full site must earn within one 300-turn income window more than the 250
// credits above which the computer players start to repair.
TEST_F(DemoTypes, TheRecyclerTakesAnyRobotUnitAndSiteBuildingsEarnWhatRepairsNeed) {
    const uint32_t stock = type(45).stockCapacity();
    for (int32_t t = 25; t <= 35; ++t) {
        if (writer.find(t)) {
            EXPECT_LE(int64_t(type(t).price) * kMaterialUnitsPerCredit, int64_t(stock)) << type(t).name;
        }
    }
    for (int32_t site : {17, 41}) {
        const int64_t windowCredits = 300 * int64_t(type(site).workRate()) / kUnitsPerCredit[1];
        EXPECT_GT(windowCredits, 250) << type(site).name;
    }
}

}  // namespace
