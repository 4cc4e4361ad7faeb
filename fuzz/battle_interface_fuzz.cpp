// Fuzzes the battle's interface sections: the input is read as the side's
// constants and as its hotspots, each followed in the file by another
// section. A table never holds more than its own section's bytes; the
// battle's size checks pass exactly when the table is large enough, and
// enabling the battle's hotspots stays inside a section that passed.
#include <cstdint>
#include <vector>

#include "base/const_table.h"
#include "battle/frame/battle_interface.h"
#include "data_file_writer.h"
#include "engine/hotspot_lib.h"
#include "fuzz_support.h"

namespace {

// The section under `tag`, then bytes a reader running past it would take.
void writeWithNeighbour(const FuzzFile& file, const char* tag, const uint8_t* data, size_t size) {
    DataFileWriter out;
    out.addSection(tag, std::vector<uint8_t>(data, data + size));
    out.addSection("[NEXT]", std::vector<uint8_t>(4096, 0x7F));
    file.write(out.image());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    static const FuzzFile file("interface.dat");
    std::string why;

    writeWithNeighbour(file, "[CONST_HUM_640]", data, size);
    cConstTable table;
    if (table.load(file.path(), "[CONST_HUM_640]")) {
        FUZZ_CHECK(size >= 4 + 4 * size_t(table.count()));
        FUZZ_CHECK(battleConstantsFit(table, why) == (table.count() >= kBattleConstantCount));
    } else {
        FUZZ_CHECK(table.count() == 0 && !battleConstantsFit(table, why));
    }

    writeWithNeighbour(file, "[HOT_HUM_640]", data, size);
    cHotspotLib hotspots;
    if (!hotspots.load(file.path(), "[HOT_HUM_640]")) {
        FUZZ_CHECK(hotspots.count() == 0);
        return 0;
    }
    if (!battleHotspotsFit(hotspots, why)) {
        FUZZ_CHECK(hotspots.count() < kBattleHotspotCount);
        return 0;
    }
    enableBattleHotspots(hotspots, table);
    FUZZ_CHECK(hotspots.hotspot(13).state == HOT_DOWN && hotspots.hotspot(508).disabled == 0);
    return 0;
}
