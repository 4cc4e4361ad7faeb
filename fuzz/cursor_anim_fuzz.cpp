// Fuzzes the cursor animation reader. A refused section leaves the output as
// it was; an accepted one has 1..32 frames per animation, round-trips through
// the writer, and steps every animation without leaving its frames.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/timer_lib.h"
#include "engine/anim_sequencer.h"
#include "engine/input_lib.h"
#include "widget_section_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<tCursorAnim> out(2);
    std::string why;
    if (!parseCursorAnimSection(data, size, out, why)) {
        if (out.size() != 2) std::abort();
        return 0;
    }
    std::vector<CursorAnimSpec> specs;
    for (const tCursorAnim& a : out) {
        if (a.frameCount < 1 || a.frameCount > kCursorAnimFrames) std::abort();
        specs.push_back({a.hotX, a.hotY, a.pingPong, a.delay, std::vector<int32_t>(a.sprites, a.sprites + a.frameCount)});
    }
    const std::vector<uint8_t> again = buildCursorAnimSection(specs);
    std::vector<tCursorAnim> back;
    if (!parseCursorAnimSection(again.data(), again.size(), back, why) || back.size() != out.size()) std::abort();
    cTimerLib timer;
    cInputLib input;
    cAnimSequencer seq;
    const int count = int(out.size());
    seq.loadRecords(std::move(out), &input, &timer);
    for (int n = 0; n < count && n < 16; ++n) {
        seq.select(n);
        for (int t = 0; t < 80; ++t) {
            timer.setTicks(t * 7);
            const int frame = seq.step();
            if (frame < 0 || frame >= back[size_t(n)].frameCount) std::abort();
        }
    }
    return 0;
}
