// A saved block whose upkeep-module counts or indexes pass their limits is
// refused whole, and one at the limits loads.
#include <cstddef>
#include <cstring>
#include <memory>

#include "ai_fixture.h"

namespace {

class IaUpkeepSave : public AiSavedBlockFixture {};

TEST_F(IaUpkeepSave, ModuleCountsAndIndexesBeyondTheirLimitsAreRefused) {
    // Each offset marks where a module's data begins inside tDataIA. The table adds a field's own
    // offset to it, so energy + 4 is byte 4 of the energy data and depends on the layout of
    // tIaEnergyData.
    const size_t energy = offsetof(tDataIA, energy), maint = offsetof(tDataIA, maint);
    const size_t garbage = offsetof(tDataIA, garbage), diplo = offsetof(tDataIA, diplo);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t loads;
    };
    // Most limits are tried from both sides: base 99 loads and 100 does not. 0xFFFF also loads as
    // a base, because there it means no base, yet the same value is refused as a tribute request.
    // The template argument sets how many bytes are overwritten, so it has to match the field's
    // width.
    const Case cases[] = {
        {"3 energy works", with<uint8_t>(energy + offsetof(tIaEnergyData, numWork), 3), 1},
        {"4 energy works", with<uint8_t>(energy + offsetof(tIaEnergyData, numWork), 4), 0},
        {"an energy work on base 99", with<uint16_t>(energy + 4, 99), 1},
        {"an energy work on base 100", with<uint16_t>(energy + 4, 100), 0},
        {"an energy work on no base", with<uint16_t>(energy + 4, 0xFFFF), 1},
        {"an energy request past the pool", with<uint16_t>(energy + 0, 4096), 0},
        {"4 building repairs", with<uint8_t>(maint + offsetof(tIaMaintData, numWorkConstr), 4), 1},
        {"5 building repairs", with<uint8_t>(maint + offsetof(tIaMaintData, numWorkConstr), 5), 0},
        {"7 vehicle repairs", with<uint8_t>(maint + offsetof(tIaMaintData, numWorkVeic), 7), 0},
        {"4 demolitions", with<uint8_t>(garbage + offsetof(tIaGarbageData, numWorkConstr), 4), 0},
        {"6 unit disposals", with<uint8_t>(garbage + offsetof(tIaGarbageData, numWorkVeic), 6), 1},
        {"7 unit disposals", with<uint8_t>(garbage + offsetof(tIaGarbageData, numWorkVeic), 7), 0},
        {"a disposal request past the pool", with<uint16_t>(garbage + offsetof(tIaGarbageData, reqConstr), 5000), 0},
        {"a tribute request past the pool", with<uint16_t>(diplo + offsetof(tIaDiploData, credReq), 0xFFFF), 0},
    };
    for (const Case& c : cases) {
        // A new cIA for each case keeps what one load leaves behind from affecting the next.
        auto fresh = std::make_unique<cIA>();
        EXPECT_EQ(fresh->load(c.bytes.data(), c.bytes.size()), c.loads) << c.what;
    }
}

}  // namespace
