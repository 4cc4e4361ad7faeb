// Fuzzes the load of the computer player's saved block: a refused block
// leaves the object as it was; an accepted one saves back to the same bytes
// (one of an older revision, which holds fewer, to a longer block that saves
// back to itself), and its request pool holds every record once, in a list
// or free.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ai/ia.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto ai = std::make_unique<cIA>();
    ai->init();
    std::vector<uint8_t> before, after;
    ai->save(before);
    if (!ai->load(data, size)) {
        ai->save(after);
        if (after != before) std::abort();
        return 0;
    }
    ai->save(after);
    if (after != std::vector<uint8_t>(data, data + size)) {
        if (after.size() <= size) std::abort();
        std::vector<uint8_t> again;
        if (!ai->load(after.data(), after.size())) std::abort();
        ai->save(again);
        if (again != after) std::abort();
    }
    int32_t free = 0;
    for (uint16_t r = ai->reqFreeHead; r != 0; r = ai->reqList[r].next)
        if (++free > IA_REQUESTS) std::abort();
    if (free + ai->totalReq != IA_REQUESTS - 1) std::abort();
    return 0;
}
