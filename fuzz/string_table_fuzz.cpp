// Fuzz target: a string section of the data file. Input: the section.
#include <string>
#include <vector>

#include "base/string_table.h"
#include "data_file_writer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    static const FuzzFile dataFile("strings.dat");
    static const FuzzFile again("strings-again.dat");
    writeSectionFile(dataFile, "[STRING]", data, size);

    cStringTable table;
    if (!table.load(dataFile.path(), "[STRING]")) {
        // A refused section leaves an empty table behind, not a partial one.
        FUZZ_CHECK(table.count() == 0);
        FUZZ_CHECK(*table[0] == '\0');
        return 0;
    }
    // Every text is readable up to its NUL (AddressSanitizer watches the
    // blob's end), and the writer's form of the texts reads back the same.
    std::vector<std::string> texts;
    for (int32_t k = 0; k < table.count(); ++k) texts.emplace_back(table[k]);
    FUZZ_CHECK(*table[table.count()] == '\0');
    writeSectionFile(again, "[STRING]", buildStringSection(texts));
    cStringTable reloaded;
    FUZZ_CHECK(reloaded.load(again.path(), "[STRING]") == 1);
    FUZZ_CHECK(reloaded.count() == table.count());
    for (int32_t k = 0; k < table.count(); ++k) FUZZ_CHECK(texts[size_t(k)] == reloaded[k]);
    return 0;
}
