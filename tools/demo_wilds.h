// The wilds demo: boxes and a flag among the demo types, and a map where
// critters spawn beside gatherers that pick up the boxes and the flag.
#pragma once
#include "map_writer.h"
#include "type_section_writer.h"

// Supply boxes 54..61 and the flag 62, built on the writer's Engineer record.
void addPickupTypes(TypeSectionWriter& writer);
// Type 11, the flyer an incubated critter turns into, on the gunship's pictures.
void addSwarmerType(TypeSectionWriter& writer);
// "Wilds.MAP" and its order stream (Maps/Wilds.orders).
MapFileParts wildsMap();
const char* wildsOrders();
