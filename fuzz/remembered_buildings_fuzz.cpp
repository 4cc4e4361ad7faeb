// Fuzzes the remembered buildings' saved form: a refused form leaves the
// entries in use untouched; an accepted one saves back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/screen/remembered_buildings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cGhostBuildings ghosts(64);
    const std::vector<uint8_t> before = ghosts.save();
    if (!ghosts.load(data, size)) {
        if (ghosts.save() != before) std::abort();
        return 0;
    }
    if (ghosts.save() != std::vector<uint8_t>(data, data + size)) std::abort();
    return 0;
}
