// The help census stays equal to a fresh count of the pool through every road
// that writes the fields it reads, and puts each record in its owner's bucket.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "objects/help_census.h"
#include "objects/object.h"

namespace {

using Buckets = std::array<int32_t, helpcensus::kBuckets>;

// Copies all the counters, so one comparison also catches a count left behind in a bucket that
// should be empty.
Buckets census() {
    Buckets b{};
    for (int k = 0; k < helpcensus::kBuckets; ++k) b[size_t(k)] = helpcensus::counts[k];
    return b;
}

// For kNone the result is all zeros: the record counts nowhere.
Buckets only(int bucket) {
    Buckets b{};
    if (bucket != helpcensus::kNone) b[size_t(bucket)] = 1;
    return b;
}

// An idle guard of owner 0 that could answer a call.
void idleGuard(tObject& o) {
    // The reset clears whatever an earlier case left, so the fields written below are the only
    // ones set. The record is counted only if it lies in the object pool.
    resetObjectRecord(o);
    o.setType(3);
    o.player = 0;
    o.flags = OBJF_COMMANDABLE | OBJF_ASSIST | OBJF_GUARD;
    o.stMoveGuard = ST_GUARD_WAITING;
}

class HelpCensus : public ::testing::Test {
protected:
    // The pool and its counters are global, so each test starts and ends with both empty.
    void SetUp() override { clearObjectPool(); }
    void TearDown() override { clearObjectPool(); }
};

TEST_F(HelpCensus, EveryWriteOfAReadFieldMovesTheRecordToItsBucket) {
    struct Case {
        const char* what;
        void (*write)(tObject&);
        int bucket;  // where the record counts afterwards
        int owner;   // its owner bucket, whether or not it counts
    };
    // The two expected values part when a record keeps its owner but cannot answer: a guard
    // captured while fighting counts in no bucket, yet its owner bucket is 3. The writes by offset
    // reach the same fields as the named ones, with byte 89 the sub-state, 40 the flag word and 67
    // the owner, and must be counted the same way.
    const Case cases[] = {
        {"unchanged", [](tObject&) {}, 0, 0},
        {"another owner", [](tObject& o) { o.player = 5; }, 5, 5},
        {"the neutral owner", [](tObject& o) { o.player = 8; }, 8, 8},
        {"an owner byte past the neutral one", [](tObject& o) { o.player = 9; }, helpcensus::kOtherBucket,
         helpcensus::kOtherBucket},
        {"a critter", [](tObject& o) { o.setType(helpcensus::kCritterType); }, helpcensus::kOtherBucket,
         helpcensus::kOtherBucket},
        {"the flag", [](tObject& o) { o.setType(helpcensus::kFlagType); }, helpcensus::kOtherBucket,
         helpcensus::kOtherBucket},
        {"guard flag cleared", [](tObject& o) { o.flags &= ~OBJF_GUARD; }, helpcensus::kNone, 0},
        {"assist flag toggled", [](tObject& o) { o.flags ^= OBJF_ASSIST; }, helpcensus::kNone, 0},
        {"not commandable", [](tObject& o) { o.flags = OBJF_ASSIST | OBJF_GUARD; }, helpcensus::kNone, 0},
        {"an untracked flag", [](tObject& o) { o.flags |= OBJF_READY; }, 0, 0},
        {"fighting", [](tObject& o) { o.stMoveGuard = ST_GUARD_ATACANDO; }, helpcensus::kNone, 0},
        {"moving", [](tObject& o) { o.stMoveGuard = ST_MOVE; }, 0, 0},
        {"a sub-state byte past the known ones", [](tObject& o) { o.stMoveGuard = 5; }, helpcensus::kNone, 0},
        {"defenceless without the guard flag",
         [](tObject& o) { o.stMoveGuard = ST_GUARD_ATACANDO_INDEFESO, o.flags &= ~OBJF_GUARD; }, 0, 0},
        {"the sub-state byte written by offset", [](tObject& o) { o.set<uint8_t>(89, ST_GUARD_ATACANDO); },
         helpcensus::kNone, 0},
        {"the flag word written by offset", [](tObject& o) { o.set<uint32_t>(40, 0); }, helpcensus::kNone, 0},
        {"the owner written by offset", [](tObject& o) { o.set<uint8_t>(67, 2); }, 2, 2},
        {"the record zeroed", [](tObject& o) { resetObjectRecord(o); }, helpcensus::kNone, 0},
        {"captured while fighting", [](tObject& o) { o.stMoveGuard = ST_GUARD_ATACANDO, o.player = 3; },
         helpcensus::kNone, 3},
    };
    // Each case starts again from one idle guard in bucket 0, so no write builds on the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearObjectPool();
        idleGuard(objectPool[7]);
        // Checks the start by itself, so a wrong count after the write can only come from the
        // write.
        ASSERT_EQ(census(), only(0));
        c.write(objectPool[7]);
        // A move has two halves: with the owner set to 5, bucket 0 must fall to 0 and bucket 5
        // rise to 1.
        EXPECT_EQ(census(), only(c.bucket));
        // The bytes the scans read in place of the record.
        EXPECT_EQ(helpcensus::slotOf(7), c.bucket);
        // The owner bucket is kept even while the record counts nowhere.
        EXPECT_EQ(helpcensus::ownerBucketOf(7), c.owner);
        // A caller allied to owner p alone finds an answer only in p's
        // bucket or the other bucket.
        for (int p = 0; p < helpcensus::kPlainOwners; ++p)
            EXPECT_EQ(helpcensus::nobodyCanAnswer(1u << p), c.bucket != p && c.bucket != helpcensus::kOtherBucket)
                << "caller allied to " << p;
        // Compares the running counters with a fresh count of the whole pool.
        EXPECT_TRUE(helpcensus::matchesPool());
    }
}

TEST_F(HelpCensus, ARecordReadIntoThePoolCountsAndCopiesOutsideItDoNot) {
    // This record has the same fields as a counted guard but lies outside the pool, so the
    // counters must stay at zero.
    tObject outside{};
    idleGuard(outside);
    EXPECT_EQ(census(), only(helpcensus::kNone));
    uint8_t bytes[kObjectRecordBytes];
    writeObjectRecord(outside, bytes);
    // Loading raw bytes over a pool record sets no field by name, yet the guard must be counted
    // from then on.
    readObjectRecord(bytes, objectPool[12]);
    EXPECT_EQ(census(), only(0));
    // The copy takes the values but not the place in the pool, so making it idle or fighting, or
    // giving it to owner 3, must leave the count of slot 12 alone.
    tObject copy = objectPool[12];
    copy.stMoveGuard = ST_GUARD_ATACANDO;
    copy.player = 3;
    EXPECT_EQ(census(), only(0));
    // The pool record is still tracked after being copied: its count moves from bucket 0 to bucket
    // 4.
    objectPool[12].player = 4;
    EXPECT_EQ(census(), only(4));
    EXPECT_TRUE(helpcensus::matchesPool());
}

}  // namespace
