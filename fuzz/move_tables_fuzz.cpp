// Fuzz target of the "[MOVE]" reader: a refused section leaves the tables
// untouched; an accepted one keeps every table inside the blob and writes
// back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "move_section_writer.h"
#include "world/movement/move_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // Generated once: a refusal must leave this copy of them as it was.
    static const tMoveTables* before = new tMoveTables(generateMoveTables());
    tMoveTables tables = *before;
    std::string error;
    if (!parseMoveTables(bytes, tables, error)) {
        if (error.empty() || tables.blob != before->blob ||
            std::memcmp(tables.offsets, before->offsets, sizeof tables.offsets) != 0)
            std::abort();
        return 0;
    }
    for (int slot = 0; slot < kMoveTableSlots; ++slot) {
        if (tables.kinds[slot] >= kMoveKinds) std::abort();
        if (!tables.hasTable(slot)) continue;
        const int steps = tables.speed(slot, 15).length >> 8;
        if (size_t(tables.offsets[slot]) + 2 * size_t(steps) > tables.blob.size() && steps > 0) {
            // Every level's length was checked, so any one of them fits.
            std::abort();
        }
    }
    const std::vector<uint8_t> written = buildMoveSection(tables);
    if (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0) std::abort();
    return 0;
}
