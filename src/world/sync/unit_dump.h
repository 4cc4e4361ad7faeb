// The debug unit dump: every unit with its type, order, states, cell, holders
// and owner, then counters, written to "UNITDUMP.TXT".
#pragma once
#include <string>

// Writes the dump into the installation folder; logs a line when it cannot.
void writeUnitDump();
// The same into `folder` (tests); false when the file could not be written.
bool writeUnitDumpTo(const std::string& folder);
