// The demo installation's "[INTELLIGENCE]": espionage tuning of our own.
#include "demo_content.h"
#include "intelligence_section_writer.h"

void addDemoIntelligence(DataFileWriter& data) {
    data.addSection("[INTELLIGENCE]", buildIntelligenceSection(demoIntelligenceTuning()));
}
