// Fuzzes the restore of the guard map's saved state: a refused state leaves
// the one in use untouched; an accepted one saves back to the same list,
// choice, sight and share bytes and every list can be freed back to the pool.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "world/sight/lista.h"
#include "fuzz_support.h"

namespace {

// The saved fields of two states are the same.
bool sameSavedState(const cLista& a, const cLista& b) {
    return std::memcmp(a.idNodes, b.idNodes, sizeof a.idNodes) == 0 &&
           std::memcmp(a.circleMask, b.circleMask, sizeof a.circleMask) == 0 &&
           std::memcmp(a.mapaGuard, b.mapaGuard, sizeof a.mapaGuard) == 0 &&
           std::memcmp(a.listaGuard, b.listaGuard, sizeof a.listaGuard) == 0 &&
           std::memcmp(a.guardBest, b.guardBest, sizeof a.guardBest) == 0 && a.nodeFree == b.nodeFree &&
           a.nodeCount == b.nodeCount && std::memcmp(a.shapeStart, b.shapeStart, sizeof a.shapeStart) == 0 &&
           std::memcmp(a.shapeCount, b.shapeCount, sizeof a.shapeCount) == 0 &&
           std::memcmp(a.sightGrid, b.sightGrid, sizeof a.sightGrid) == 0 &&
           std::memcmp(a.visionShare, b.visionShare, sizeof a.visionShare) == 0;
}

// Saved states that agree outside the masks and the shapes, which stay those
// of the data file whatever a restored state holds.
bool sameListsAndSight(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const size_t masks = size_t(kGuardNodes) * 8, masksEnd = masks + size_t(kMaskRadii) * kMaskBytes;
    const size_t shapes = masksEnd + 2 * kGuardSquares + 4 * kGuardObjects + 6;
    const size_t shapesEnd = shapes + 6 * size_t(kShapeCount);
    const size_t kept[3][2] = {{0, masks}, {masksEnd, shapes}, {shapesEnd, a.size()}};
    for (const auto& [from, to] : kept)
        if (std::memcmp(a.data() + from, b.data() + from, to - from) != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs are laid over a valid empty state, span by span (the free head
    // and count, list heads and choices, nodes), so short inputs reach every
    // list check. One buffer serves every input: the spans go back to the
    // empty state before the next input is laid.
    static const cLista* pristine = new cLista;
    static const std::vector<uint8_t> empty = pristine->save();
    static std::vector<uint8_t> bytes = empty;
    size_t at = 0;
    for (const tSavedSpan& span : listaInputSpans()) {
        std::memcpy(bytes.data() + span.offset, empty.data() + span.offset, span.bytes);
        const size_t laid = at < size ? std::min(span.bytes, size - at) : 0;
        std::memcpy(bytes.data() + span.offset, data + at, laid);
        at += span.bytes;
    }
    // The state in use is the empty one at every input's start.
    static cLista* l = new cLista;
    if (!l->restore(bytes.data(), bytes.size())) {
        if (!sameSavedState(*l, *pristine)) std::abort();
        return 0;
    }
    if (!sameListsAndSight(l->save(), bytes)) std::abort();
    for (uint16_t& head : l->mapaGuard) l->listFree(head);
    for (uint16_t& head : l->listaGuard) l->listFree(head);
    if (l->nodeCount != 0) std::abort();
    if (!l->restore(empty.data(), empty.size())) std::abort();
    return 0;
}
