// The checksum's fixed-size pieces against the general byte hash, and the
// object records hashed in place against the hash of their views.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/effects.h"
#include "world/sync/world_checksum.h"

namespace {

// Seeds and bytes where a wrong length, a dropped seed or a swapped half
// would each give another value.
TEST(WorldChecksumPieces, FixedSizesGiveTheByteHashsValue) {
    const uint8_t bytes[8] = {0x01, 0x80, 0x7f, 0xff, 0x00, 0x12, 0xab, 0x5c};
    for (const uint64_t seed : {kChecksumSeed, uint64_t{0}, ~uint64_t{0}, uint64_t{0x8000000000000001ull}}) {
        EXPECT_EQ(checksumFixed<4>(seed, bytes), checksumBytes(seed, bytes, 4)) << seed;
        EXPECT_EQ(checksumFixed<8>(seed, bytes), checksumBytes(seed, bytes, 8)) << seed;
        EXPECT_NE(checksumFixed<8>(seed, bytes), checksumFixed<4>(seed, bytes)) << seed;
    }
}

TEST(WorldChecksumPieces, TheInlineWordGivesTheByteHashsValue) {
    uint64_t seed = kChecksumSeed;
    for (uint32_t value : {0u, 1u, 0x80000000u, 0xffffffffu, 0x00ff00ffu}) {
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(checksumWord(seed, value), checksumBytes(seed, &value, sizeof value)) << seed << " " << value;
            seed = checksumWord(seed, value);  // every bit of the seed in turn
            value = value * 2654435761u + uint32_t(i);
        }
    }
}

// Types of every class whose view differs: a unit, the gunship, a plain
// building, both labs and both intelligence centres, both mine types, a
// decoration, and a type id past the table (it reads as the empty record).
constexpr uint16_t kUnit = 2, kGunship = 10, kPlainBuilding = 12, kLab = 19, kLab2 = 44, kCentre = 21,
                   kCentre2 = 46, kMine = 79, kFreezeField = 205, kDecoration = 150, kPastTable = 1000;

class RecordChecksum : public ::testing::Test {
protected:
    void SetUp() override {
        savedTypes_ = typeInfoTable;
        savedLists_ = objectLists;
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(static_cast<void*>(types_.get()), 0, sizeof(tTypeInfo) * kTypeCount);
        for (int t = 0; t < kTypeCount; ++t) types_[t].kind = TYPEKIND_OTHER;
        for (uint16_t t : {kUnit, kGunship}) types_[t].kind = TYPEKIND_UNIT;
        for (uint16_t t : {kPlainBuilding, kLab, kLab2, kCentre, kCentre2}) types_[t].kind = TYPEKIND_BUILDING;
        typeInfoTable = types_.get();
        lists_ = std::make_unique<cObjectLists>();
        objectLists = lists_.get();
    }
    void TearDown() override {
        for (uint16_t id : ids_) resetObjectRecord(objectPool[id]);
        typeInfoTable = savedTypes_;
        objectLists = savedLists_;
    }

    // A live object of `type` whose every other byte comes from `seed`.
    uint16_t object(uint16_t type, uint8_t state, uint32_t seed) {
        const uint16_t id = lists_->allocUnit();
        tObject& o = objectPool[id];
        o.rewrite([&] {
            uint32_t x = seed * 2654435761u + 1;
            for (size_t i = 0; i < sizeof o; ++i) {
                x = x * 1103515245u + 12345u;
                o.bytes()[i] = uint8_t(x >> 16);
            }
            std::memcpy(o.bytes() + offsetof(tObject, tipo), &type, sizeof type);
            o.bytes()[offsetof(tObject, state)] = state;
        });
        ids_.push_back(id);
        return id;
    }

    static uint64_t plainRecords(uint64_t h) {
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            if (!objectLists->isLive(id)) continue;
            const tObject v = syncView(objectPool[id]);
            h = checksumBytes(h, &v, sizeof v);
        }
        return h;
    }

    std::unique_ptr<tTypeInfo[]> types_;
    std::unique_ptr<cObjectLists> lists_;
    std::vector<uint16_t> ids_;
    tTypeInfo* savedTypes_ = nullptr;
    cObjectLists* savedLists_ = nullptr;
};

// Every byte of every class random, masked bits set and clear alike: the
// in-place hash must give the value of the view's hash, record by record and
// over the whole pool.
TEST_F(RecordChecksum, InPlaceHashGivesTheViewsHashForEveryClass) {
    const struct {
        uint16_t type;
        uint8_t state;
    } kinds[] = {{kUnit, ST_GUARD},    {kGunship, ST_GUARD},      {kPlainBuilding, 0}, {kLab, 0},
                 {kLab2, 0},           {kCentre, 0},              {kCentre2, 0},       {kMine, FXST_MINE},
                 {kMine, FXST_FREEZE_FIELD}, {kFreezeField, FXST_FREEZE_FIELD}, {kFreezeField, FXST_MINE},
                 {kMine, 0},           {kDecoration, FXST_MINE},  {kPastTable, 0}};
    for (uint32_t round = 0; round < 40; ++round) {
        for (const auto& k : kinds) {
            const tObject& o = objectPool[object(k.type, k.state, round * 100 + k.type)];
            const tObject v = syncView(o);
            for (const uint64_t seed : {kChecksumSeed, uint64_t{0}, ~uint64_t{0}})
                ASSERT_EQ(recordChecksum(seed, o), checksumBytes(seed, &v, sizeof v))
                    << "type " << k.type << " state " << int(k.state) << " round " << round;
        }
    }
    EXPECT_EQ(liveRecordsChecksum(kChecksumSeed), plainRecords(kChecksumSeed));
    // With no table every type reads as the empty record.
    typeInfoTable = nullptr;
    EXPECT_EQ(liveRecordsChecksum(kChecksumSeed), plainRecords(kChecksumSeed));
}

// Each class's own bytes: what only one machine sees must leave the hash
// alone, and the same bytes must count on a class that keeps them.
TEST_F(RecordChecksum, LocalBytesAreLeftOutOnlyWhereTheyAreLocal) {
    struct Case {
        const char* what;
        uint16_t type;
        uint8_t state;
        size_t offset;
        uint32_t bits;  // little-endian, from `offset`
        bool local;
    };
    const Case cases[] = {
        {"selection", kDecoration, 0, offsetof(tObject, flags), OBJF_SELECTED | OBJF_HOVER, true},
        {"a synchronised flag", kDecoration, 0, offsetof(tObject, flags), OBJF_GUARD, false},
        {"the last drawn position", kUnit, 0, offsetof(tObject, yPixOld), 0xFFFF, true},
        {"the position", kUnit, 0, offsetof(tObject, yPix), 1, false},
        {"the bars", kUnit, 0, offsetof(tObject, barShown), 0x0101, true},
        {"the group", kUnit, 0, offsetof(tObject, group), 0x03, true},
        {"a redraw mark", kUnit, 0, 4 * sizeof(tSpritePart), POSE_CHANGED, true},
        {"a heading", kUnit, 0, 4 * sizeof(tSpritePart), 0x0003, false},
        {"a unit's shown toggle", kUnit, 0, offsetof(tObject, abilityBytes), 0x010101, true},
        {"a decoration's same bytes", kDecoration, 0, offsetof(tObject, abilityBytes), 0x01, false},
        {"a building's shown queue", kPlainBuilding, 0, OFS_PROD_SHOWN + 10, 0x0101, true},
        {"a building's commands in flight", kPlainBuilding, 0, OFS_PROD_PENDING, 0x01, true},
        {"a building's queue", kPlainBuilding, 0, OFS_PROD_QUEUE, 0x01, false},
        {"a unit's bytes where a building shows its queue", kUnit, 0, OFS_PROD_SHOWN, 0x01, false},
        {"a lab's shown goal", kLab2, 0, OFS_LAB_GOAL_SHOWN, 0x01000001, true},
        {"a lab's shown step", kLab, 0, OFS_LAB_STEP_SHOWN + 3, 0x01, true},
        {"a lab's goal", kLab, 0, OFS_LAB_GOAL, 0x01, false},
        {"a plain building's bytes where a lab shows its goal", kPlainBuilding, 0, OFS_LAB_GOAL_SHOWN, 0x01, false},
        {"a centre's shown operation", kCentre, 0, OFS_SPY_SHOWN, 0x010101, true},
        {"a centre's virus in flight", kCentre2, 0, OFS_VIRUS_QUEUED_SHOWN, 0x0101, true},
        {"a centre's progress", kCentre, 0, OFS_SPY_PROGRESS, 0x01, false},
        {"a lab's bytes where a centre shows its operation", kLab, 0, OFS_SPY_SHOWN, 0x01, false},
        {"an armed mine's frame", kMine, FXST_MINE, offsetof(tSpritePart, anim), 0x0101, true},
        {"an armed freeze field's frozen pose", kFreezeField, FXST_FREEZE_FIELD, 0, POSE_FROZEN, true},
        {"an armed mine's redraw mark", kMine, FXST_FREEZE_FIELD, offsetof(tObject, drawFlags), DRAWF_MAIN_CHANGED,
         true},
        {"a disarmed mine's frame", kMine, 0, offsetof(tSpritePart, anim), 0x01, false},
        {"the gunship's shade", kGunship, 0, offsetof(tSpritePart, anim2), 0x0101, true},
        {"the gunship's draw level", kGunship, 0, offsetof(tSpritePart, anim), ANIM_LEVEL, true},
        {"the gunship's animation", kGunship, 0, offsetof(tSpritePart, anim), 0x01, false},
        {"another unit's shade", kUnit, 0, offsetof(tSpritePart, anim2), 0x01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object(kDecoration, 0, 7);
        tObject& o = objectPool[object(c.type, c.state, 11)];
        object(kUnit, 0, 13);
        const uint64_t before = liveRecordsChecksum(kChecksumSeed);
        o.rewrite([&] {
            for (size_t i = 0; i < 4; ++i) o.bytes()[c.offset + i] ^= uint8_t(c.bits >> (8 * i));
        });
        EXPECT_EQ(liveRecordsChecksum(kChecksumSeed) == before, c.local);
        EXPECT_EQ(liveRecordsChecksum(kChecksumSeed), plainRecords(kChecksumSeed));
    }
}

}  // namespace
