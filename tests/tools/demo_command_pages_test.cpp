// The demo's command pages against the production table: a production button
// the rules refuse would be live on the panel and do nothing when pressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "battle/input/command_orders.h"
#include "command_page_writer.h"
#include "demo_content.h"
#include "world/orders/order_validation.h"

namespace {

// The unit a production button makes, -1 for a button that makes none.
int32_t madeBy(int32_t button) {
    if (button == 66) return 0;
    const int32_t type = productionTypeForButton(button);
    return type != 0 ? type : -1;
}

// The units a building's pages offer to make.
std::set<int32_t> offeredBy(const tCommandPagesDef& def) {
    std::set<int32_t> made;
    for (const std::vector<uint16_t>& page : def.pages)
        for (uint16_t button : page)
            if (madeBy(button) >= 0) made.insert(madeBy(button));
    return made;
}

const tCommandPagesDef* pagesOf(const std::vector<tCommandPagesDef>& all, int32_t type) {
    for (const tCommandPagesDef& def : all)
        if (def.type == type) return &def;
    return nullptr;
}

}  // namespace

TEST(DemoCommandPages, EveryProductionButtonMakesAUnitItsBuildingMayMake) {
    for (const tCommandPagesDef& def : demoCommandPages())
        for (int32_t type : offeredBy(def))
            EXPECT_TRUE(factoryMakesType(def.type, type))
                << "type " << def.type << "'s page offers to make type " << type << ", which the rules refuse it";
}

// Both sides' producing buildings, with what their pages offer: every unit the
// rules let them make, bar the ones another page of the side already offers
// (the assembly leaves collectors and teleporters to the core), and a queue.
TEST(DemoCommandPages, EachProducingBuildingOffersItsUnitsAndShowsItsQueue) {
    struct tRow {
        int32_t building;
        std::set<int32_t> units;
    };
    const tRow kRows[] = {
        {12, {0, 1, 8, 50}},              // headquarters: engineer, harvester, airlift, hound
        {13, {0, 1, 2, 3, 4, 5, 6}},      // factory: the ground units
        {14, {8, 9, 10}},                 // air factory
        {36, {25, 31, 32}},               // core: constructor, collector, teleporter
        {37, {25, 26, 27, 28, 33}},       // assembly: the light units
        {38, {29, 30, 34, 35}},           // heavy assembly
    };
    const std::vector<tCommandPagesDef> all = demoCommandPages();
    for (const tRow& row : kRows) {
        SCOPED_TRACE(row.building);
        const tCommandPagesDef* def = pagesOf(all, row.building);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(offeredBy(*def), row.units);
        std::set<uint16_t> buttons(def->pages[0].begin(), def->pages[0].end());
        for (uint16_t slot = 159; slot <= 162; ++slot) EXPECT_EQ(buttons.count(slot), 1u) << "queue slot " << slot;
    }
}
