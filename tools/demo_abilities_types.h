// The demo's ability units: the mesmerist (3), the pulsar (27) and the
// volley gun (28), and the effects their abilities create.
#pragma once
#include "type_section_writer.h"

// Adds types 3, 27 and 28 and the nova shards 191 and 192, built on the
// writer's trooper (2), guardian (33) and shock ring (190) records.
void addAbilityTypes(TypeSectionWriter& writer);
