// Fuzzes the restore of the sight-grant table: a refused table leaves the one
// in use untouched; an accepted one saves back to the same bytes and holds
// only players 0..7 with turns left.
#include <cstdint>
#include <cstdlib>

#include "world/sight/sight_spy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cSightSpy spy;
    spy.grant(0, 1, 5);
    const auto before = spy.save();
    if (!spy.restore(data, size)) {
        if (spy.save() != before) std::abort();
        return 0;
    }
    if (spy.save() != std::vector<uint8_t>(data, data + size)) std::abort();
    for (int32_t i = 0; i < spy.count(); ++i) {
        const tSpyGrant& e = spy.entry(i);
        if (e.src > 7 || e.alvo > 7 || e.cont == 0) std::abort();
    }
    return 0;
}
