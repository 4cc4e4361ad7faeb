// Fuzzes PAF films read through the file road: the header read from the
// source, the ring filled by the reader, chunk heads that wrap, short files.
// The film comes from memory, read on this thread: no file, no thread.
// A refused file opens no slot; an accepted one plays to the same end as the
// same bytes played from memory: the same frames, picture and reason.
#include <algorithm>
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

// The input as a film on a disc that answers at once.
class InputSource final : public cPafSource {
public:
    InputSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t read(uint8_t* out, size_t n) override {
        const size_t got = n < size_ - at_ ? n : size_ - at_;
        if (got) std::memcpy(out, data_ + at_, got);
        at_ += got;
        return got;
    }
    bool rewind() override {
        at_ = 0;
        return true;
    }
    bool readsAhead() const override { return false; }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cTimerLib timer(fuzzClock);
    static cPafLib* paf = library(timer);
    tPafHeader header;
    const bool sound = readPafHeader(data, size, header).empty() && pafRingSize(header) != 0;
    const int fromFile = paf->openSource(std::make_unique<InputSource>(data, size), -1, 0);
    if ((fromFile != 0) != sound) std::abort();
    if (!fromFile) return 0;
    // A ring of one read block is read once: the reader waits for a block
    // of room, which the parse position, always inside what was read, never
    // leaves. Such a film plays from its file what its first block holds.
    const size_t readable = pafRingSize(header) == kPafReadBlock ? std::min(size, size_t(kPafReadBlock)) : size;
    const int fromMemory = paf->openMemory(data, readable, -1, 0);
    if (!fromMemory) std::abort();
    const bool started = paf->start(fromFile, 1) != 0;
    if (started != (paf->start(fromMemory, 1) != 0)) std::abort();
    const size_t pixels = size_t(header.field[PAF_WIDTH]) * size_t(header.field[PAF_HEIGHT]);
    // The film cut short by its ring waits for good where the memory road ends.
    const bool fileCanOutlast = readable == size;
    for (int pass = 0;
         started && pass < 4096 && ((fileCanOutlast && paf->playing(fromFile)) || paf->playing(fromMemory)); ++pass) {
        fuzzNow += 1000;
        // The reader does all it can before each pass, so the film finds
        // in its ring what a fast disc would give it.
        if (!paf->readerSettled(fromFile)) std::abort();
        if (paf->update(fromFile, 0, 0) != paf->update(fromMemory, 0, 0)) std::abort();
        if (std::memcmp(paf->frame(fromFile), paf->frame(fromMemory), pixels * 2) != 0) std::abort();
    }
    if (paf->framesDecoded(fromFile) > header.field[PAF_FRAMES]) std::abort();
    if (paf->problem(fromFile) != paf->problem(fromMemory)) std::abort();
    paf->closeMemory(fromMemory);
    paf->closeFile(fromFile);
    return 0;
}
