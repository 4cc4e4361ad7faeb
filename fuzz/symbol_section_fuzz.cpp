// Fuzzes the "[SIMBOLO_*]" reader: a refused section leaves no table; an
// accepted one maps every type and button to a record it holds, and the
// writer gives back the bytes it read.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/panels/symbol_lib.h"
#include "fuzz_support.h"
#include "symbol_section_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzFile file("symbols.dat");
    writeSectionFile(file, "[SIMBOLO_HUM_640]", data, size);
    cSymbolLib table;
    if (!table.load(file.path(), "[SIMBOLO_HUM_640]")) {
        FUZZ_CHECK(table.recordCount() == 0);
        return 0;
    }
    std::vector<tSymbolRecord> records;
    for (int32_t j = 0; j < table.recordCount(); ++j) records.push_back(table.record(j));
    const std::vector<uint8_t> again = buildSymbolSection(records);
    FUZZ_CHECK(again.size() <= size && std::equal(again.begin(), again.end(), data));
    for (int32_t type = 0; type < kSymbolTypes; ++type) {
        const int32_t j = table.recordForType(type);
        FUZZ_CHECK(j == 0 || (j < table.recordCount() && table.record(j).unitType == type));
    }
    for (int32_t hotspot = 0; hotspot < kSymbolHotspots; ++hotspot) {
        const int32_t j = table.recordForHotspot(hotspot);
        FUZZ_CHECK(j == 0 || (j < table.recordCount() && table.record(j).hotspot == hotspot));
        table.typeForHotspot(hotspot);
    }
    return 0;
}
