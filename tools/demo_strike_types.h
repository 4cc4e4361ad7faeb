// The demo's firebomber (9), the human side's area-ability strike unit, and
// the flak spire (43), the robot side's anti-air tower.
#pragma once
#include "type_section_writer.h"

// Adds types 9 and 43, built on the writer's airlift (8) and turret (42)
// records, whose pictures they share.
void addStrikeTypes(TypeSectionWriter& writer);
