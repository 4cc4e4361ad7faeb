// The demo installation's "[MARKET]" section.
#include "demo_content.h"
#include "market_section_writer.h"

void addDemoMarket(DataFileWriter& data) { data.addSection("[MARKET]", buildMarketSection(demoMarket())); }
