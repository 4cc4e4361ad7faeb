// Fuzzes the hotspot section reader. A refused section leaves the output as
// it was; an accepted one keeps every text, edit buffer and capacity inside
// the pool and every shortcut on an existing hotspot, and survives a frame of
// editing and shortcuts in the widget library.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/hotspot_lib.h"
#include "platform/key_codes.h"
#include "platform/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tHotspotSection out;
    out.pool.assign(3, 'x');
    std::string why;
    if (!parseHotspotSection(data, size, out, why)) {
        if (out.pool.size() != 3 || !out.hotspots.empty()) std::abort();
        return 0;
    }
    const int32_t pool = int32_t(out.pool.size()) - 1;
    if (out.pool.empty() || out.pool.back() != 0) std::abort();
    for (size_t i = 0; i < out.hotspots.size(); ++i) {
        const tHotspot& h = out.hotspots[i];
        if (out.textAt[i] < 0 || out.textAt[i] >= pool || out.textAt[i] + h.textCapacity > pool) std::abort();
        if (out.editAt[i] >= 0 && (h.editCapacity < 0 || out.editAt[i] + h.editCapacity > pool)) std::abort();
    }
    for (const tShortcut& s : out.shortcuts)
        if (s.hotspot != NO_HOTSPOT && s.hotspot >= out.hotspots.size()) std::abort();
    cHotspotLib lib;
    lib.init(nullptr, nullptr, nullptr, nullptr);
    const int count = int(out.hotspots.size());
    lib.loadSection(std::move(out));
    for (int n = 0; n < count && n < 8; ++n) {
        lib.setFocus(FOCUS_DROP, n, nullptr);
        for (int c = 0; c < 40; ++c) lib.onKeyMessage(plat::MSG_CHAR, 'a' + c % 26);
        tInputState s;
        s.key = plat::DIK_TAB;
        tHotspotEvent e;
        lib.update(s, e);
        lib.setFocus(FOCUS_COMMIT, NO_HOTSPOT, nullptr);
        lib.setText(n, "a text longer than most capacities of fuzzed sections");
    }
    return 0;
}
