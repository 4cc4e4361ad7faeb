// The demo's ability units: the mesmerist (3), the pulsar (27) and the
// volley gun (28), and the effects their abilities create.
#pragma once
#include "type_section_writer.h"

// Adds types 3, 27 and 28, the nova shards 191 and 192, the air domination
// marker 90, and the barrier post
// (340) with its gate (207), built on the writer's trooper (2), guardian
// (33), shock ring (190), ground marker (89) and rock (257) records.
void addAbilityTypes(TypeSectionWriter& writer);
