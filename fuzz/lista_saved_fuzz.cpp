// Fuzzes the restore of the guard map's saved state: a refused state leaves
// the one in use untouched; an accepted one saves back to the same list,
// choice, sight and share bytes and every list can be freed back to the pool.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "world/sight/lista.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs are laid over a valid empty state so short inputs still reach
    // the list checks; the fuzzer mutates its head (nodes and list heads).
    static const std::vector<uint8_t> empty = cLista().save();
    std::vector<uint8_t> bytes = empty;
    std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
    static std::unique_ptr<cLista> l = std::make_unique<cLista>();
    const std::vector<uint8_t> before = l->save();
    if (!l->restore(bytes.data(), bytes.size())) {
        if (l->save() != before) std::abort();
        return 0;
    }
    // The masks and shapes stay those of the data file; everything else must
    // save back as it was read.
    std::vector<uint8_t> expected = bytes;
    const std::vector<uint8_t> after = l->save();
    const size_t masks = size_t(kGuardNodes) * 8, maskBytes = size_t(kMaskRadii) * kMaskBytes;
    const size_t shapes = masks + maskBytes + 2 * kGuardSquares + 4 * kGuardObjects + 6;
    std::memcpy(expected.data() + masks, after.data() + masks, maskBytes);
    std::memcpy(expected.data() + shapes, after.data() + shapes, 6 * size_t(kShapeCount));
    if (after != expected) std::abort();
    for (uint16_t& head : l->mapaGuard) l->listFree(head);
    for (uint16_t& head : l->listaGuard) l->listFree(head);
    if (l->nodeCount != 0) std::abort();
    l = std::make_unique<cLista>();
    return 0;
}
