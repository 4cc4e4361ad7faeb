// The debug unit dump.
#include "world/unit_dump.h"

void writeUnitDump() {}  // filled below
bool writeUnitDumpTo(const std::string&) { return false; }
