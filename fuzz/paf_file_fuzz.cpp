// Fuzzes PAF films read through the file road: the header read from disc,
// the ring filled by the reader thread, chunk heads that wrap, short files.
// A refused file opens no slot; an accepted one plays to the same end as the
// same bytes played from memory: the same frames, picture and reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "base/timer_lib.h"
#include "engine/graphics_lib.h"
#include "engine/paf_lib.h"
#include "platform/window.h"

namespace {

uint32_t fuzzNow = 0;
uint32_t fuzzClock() { return fuzzNow; }

cPafLib* library(cTimerLib& timer) {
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
}

std::string filmPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/veskarn-paf-fuzz-" + std::to_string(getpid()) + ".paf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cTimerLib timer(fuzzClock);
    static cPafLib* paf = library(timer);
    static const std::string path = filmPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);

    tPafHeader header;
    const bool sound = readPafHeader(data, size, header).empty() && pafRingSize(header) != 0;
    const int fromFile = paf->openFile(path, -1, 0);
    if ((fromFile != 0) != sound) std::abort();
    if (!fromFile) return 0;
    const int fromMemory = paf->openMemory(data, size, -1, 0);
    if (!fromMemory) std::abort();
    const bool started = paf->start(fromFile, 1) != 0;
    if (started != (paf->start(fromMemory, 1) != 0)) std::abort();
    const size_t pixels = size_t(header.field[PAF_WIDTH]) * size_t(header.field[PAF_HEIGHT]);
    for (int pass = 0; started && pass < 4096 && (paf->playing(fromFile) || paf->playing(fromMemory)); ++pass) {
        fuzzNow += 1000;
        // The reader does all it can before each pass, so the film finds
        // in its ring what a fast disc would give it.
        while (!paf->readerSettled(fromFile)) std::this_thread::yield();
        if (paf->update(fromFile, 0, 0) != paf->update(fromMemory, 0, 0)) std::abort();
        if (std::memcmp(paf->frame(fromFile), paf->frame(fromMemory), pixels * 2) != 0) std::abort();
    }
    if (paf->framesDecoded(fromFile) > header.field[PAF_FRAMES]) std::abort();
    if (paf->problem(fromFile) != paf->problem(fromMemory)) std::abort();
    paf->closeMemory(fromMemory);
    paf->closeFile(fromFile);
    return 0;
}
