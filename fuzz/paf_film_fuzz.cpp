// Fuzzes the PAF header check and the chunk walk of a memory slot. A refused
// header opens no slot; an accepted film plays to its end (or stops with a
// reason) within its frame count, never reading past the given bytes (the
// film is copied to an exact-size block for ASan to watch).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/timer_lib.h"
#include "engine/graphics_lib.h"
#include "engine/paf_lib.h"
#include "platform/window.h"

namespace {
uint32_t fuzzNow = 0;
uint32_t fuzzClock() { return fuzzNow; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cTimerLib timer(fuzzClock);
    static cPafLib* paf = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        plat::initVideo();
        plat::createWindow("fuzz", plat::defaultWindowProc);
        auto* graphics = new cGraphicsLib;
        graphics->init(cGraphicsLib::MODE_PRIMARY_ONLY);
        graphics->setDisplayMode(640, 480, 16);
        timer.init(120);
        timer.start();
        auto* lib = new cPafLib;
        lib->init(graphics, nullptr, &timer);
        return lib;
    }();
    std::unique_ptr<uint8_t[]> film(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(film.get(), data, size);
    tPafHeader header;
    const bool sound = readPafHeader(film.get(), size, header).empty();
    const int slot = paf->openMemory(film.get(), size, 0, 0);
    if ((slot != 0) != sound) std::abort();
    if (!slot) return 0;
    // Play it once through: every pass takes at most one frame.
    if (paf->start(slot, 1)) {
        for (int pass = 0; pass < 4096 && paf->playing(slot); ++pass) {
            fuzzNow += 1000;
            paf->update(slot, 0, 0);
        }
        if (paf->framesDecoded(slot) > header.field[PAF_FRAMES]) std::abort();
    }
    paf->closeMemory(slot);
    return 0;
}
