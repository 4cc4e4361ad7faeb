// The demo installation's "[MARKET]" section and the battle constants that
// tune the economy.
#include "demo_content.h"
#include "market_section_writer.h"
#include "world/economy/maintenance.h"

void addDemoMarket(DataFileWriter& data) { data.addSection("[MARKET]", buildMarketSection(demoMarket())); }

void addDemoBattleConstants(DataFileWriter& data) {
    std::vector<int32_t> values(kMaintenanceConstCount, 0);
    values[192] = 1000;  // upkeep divisor
    values[193] = 4;     // turns between upward maintenance steps
    values[194] = 2;     // and downward ones
    values[195] = 64;    // surcharge coefficients of class 0 and class 1 units
    values[196] = 96;
    data.addSection(kMaintenanceConstSection, buildConstSection(values));
}
