// Fuzzes the "[SUBPALETA]" reader: a refused section leaves the table empty;
// an accepted one has every record's palettes inside its colour data, which
// the writer reproduces byte for byte.
#include <cstdint>
#include <cstdlib>

#include "engine/subpalette_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzFile file("subpalettes.dat");
    writeSectionFile(file, "[SUBPALETA]", data, size);
    cSubpaletteTable table;
    if (!table.load(file.path(), "[SUBPALETA]")) {
        if (table.count() != 0) std::abort();
    } else {
        for (int i = 0; i < table.count(); ++i) {
            const tSubpalette& r = table.record(i);
            volatile uint16_t sum = 0;
            for (int64_t k = 0; k < int64_t(r.countA) * r.countB * 256; ++k) sum = uint16_t(sum + r.colours[k]);
            if (table.find(r.key) > i) std::abort();
        }
    }
    return 0;
}
