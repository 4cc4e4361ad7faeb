// Fuzz target: a constants section of the data file. Input: the section.
#include <vector>

#include "base/const_table.h"
#include "data_file_writer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    static const FuzzFile dataFile("constants.dat");
    static const FuzzFile again("constants-again.dat");
    writeSectionFile(dataFile, "[CONST]", data, size);

    cConstTable table;
    if (!table.load(dataFile.path(), "[CONST]")) {
        FUZZ_CHECK(table.count() == 0);
        FUZZ_CHECK(table.value32(0) == 0 && table.value16(0) == 0);
        return 0;
    }
    // The section holds exactly the count and the values it claims (extra
    // bytes may follow), and the 16-bit view is the halves of the 32-bit one.
    FUZZ_CHECK(size >= 4 + 4 * size_t(table.count()));
    std::vector<int32_t> values;
    for (int32_t j = 0; j < table.count(); ++j) {
        const int32_t v = table.value32(j);
        FUZZ_CHECK(table.value16(2 * j) == int16_t(uint32_t(v) & 0xFFFF));
        FUZZ_CHECK(table.value16(2 * j + 1) == int16_t(uint32_t(v) >> 16));
        values.push_back(v);
    }
    FUZZ_CHECK(table.value32(table.count()) == 0 && table.value16(2 * table.count()) == 0);
    writeSectionFile(again, "[CONST]", buildConstSection(values));
    cConstTable reloaded;
    FUZZ_CHECK(reloaded.load(again.path(), "[CONST]") == 1 && reloaded.count() == table.count());
    for (int32_t j = 0; j < table.count(); ++j) FUZZ_CHECK(reloaded.value32(j) == values[size_t(j)]);
    return 0;
}
