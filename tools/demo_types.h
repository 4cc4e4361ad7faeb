// The demo installation's object types, for tests that walk the table.
#pragma once
#include "type_section_writer.h"

// Adds every demo type record to the writer, as the demo data file has them.
void addDemoTypeRecords(TypeSectionWriter& writer);
