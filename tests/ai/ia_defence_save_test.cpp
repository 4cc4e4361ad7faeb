// A saved block whose defence-module counts or indexes pass their limits is
// refused whole, and one at the limits loads.
#include <cstddef>
#include <cstring>
#include <memory>

#include "ai_fixture.h"

namespace {

class IaDefenceSave : public AiSavedBlockFixture {};

TEST_F(IaDefenceSave, DefenceCountsAndIndexesBeyondTheirLimitsAreRefused) {
    // These offsets count from the start of tDataIA, and the two queue offsets add the place of a
    // field inside defAux.
    const size_t def = offsetof(tDataIA, def), aux = offsetof(tDataIA, defAux);
    const size_t queue = aux + offsetof(tIaDefAuxData, queueUnit);
    const size_t queued = aux + offsetof(tIaDefAuxData, numQueueUnit);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The value load must return: 1 when the block is taken, 0 when it is refused.
        int32_t loads;
    };
    // Limits are tested in pairs, the last good value and the next one: block 31 loads, 32 does
    // not. The two request rows use literal offsets, so a change to the layout of tIaDefData must
    // be carried into them by hand.
    const Case cases[] = {
        {"3 tower works", with<uint8_t>(def + offsetof(tIaDefData, numTurretWork), 3), 1},
        {"4 tower works", with<uint8_t>(def + offsetof(tIaDefData, numTurretWork), 4), 0},
        {"2 mine works", with<uint8_t>(def + offsetof(tIaDefData, numMineWork), 2), 1},
        {"3 mine works", with<uint8_t>(def + offsetof(tIaDefData, numMineWork), 3), 0},
        {"a tower request past the pool", with<uint16_t>(def + 6 + 8 * 2, 4096), 0},
        {"a mine credit request past the pool", with<uint16_t>(def + 24 + 10 + 8, 0xFFFF), 0},
        {"an attacked block at 31", with<uint8_t>(def + offsetof(tIaDefData, yAttack), 31), 1},
        {"an attacked block at 32", with<uint8_t>(def + offsetof(tIaDefData, xAttack), 32), 0},
        {"32 units waiting for a post", with<int32_t>(queued, 32), 1},
        {"33 units waiting for a post", with<int32_t>(queued, 33), 0},
        {"a negative queue", with<int32_t>(queued, -1), 0},
        {"a queued unit id past the pool", with<uint16_t>(queue, 4096), 1},  // beyond the count: unread
    };
    for (const Case& c : cases) {
        // A new object per case keeps one load from affecting the next.
        auto fresh = std::make_unique<cIA>();
        EXPECT_EQ(fresh->load(c.bytes.data(), c.bytes.size()), c.loads) << c.what;
    }
    // Inside the count, a queued unit must name an object.
    std::vector<uint8_t> b = with<int32_t>(queued, 1);
    // The tDataIA offsets start kSavedTailBytes + 4 into the block. The bytes are little-endian:
    // 0x1000 is 4096, the first id past the pool.
    std::memcpy(b.data() + cIA::kSavedTailBytes + 4 + queue, "\x00\x10", 2);
    EXPECT_EQ(std::make_unique<cIA>()->load(b.data(), b.size()), 0);
    // Only the high byte changes, giving 0x0F00, or 3840, which is inside the pool.
    b[cIA::kSavedTailBytes + 4 + queue + 1] = 0x0F;
    EXPECT_EQ(std::make_unique<cIA>()->load(b.data(), b.size()), 1);
}

}  // namespace
