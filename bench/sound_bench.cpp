// Sound and video costs: the mixer with 16 voices and 2 streams as a share of
// one core, play latency of a burst of 64 sounds (hits and misses), and PAF
// decode plus copy of 640x300 frames for three opcode mixes, and the demo
// intro played from its file in real time on the null device.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include <atomic>
#include <thread>

#include "base/timer_lib.h"
#include "data_file_writer.h"
#include "demo_sound.h"
#include "engine/graphics_lib.h"
#include "engine/paf_codec.h"
#include "engine/paf_lib.h"
#include "engine/sound_lib.h"
#include "paf_writer.h"
#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "sound_bank_writer.h"
#include "test_support.h"

namespace {

// 16 voices (8-bit mono 22050 and 11025 Hz) and 2 streams (16-bit stereo
// music, 8-bit mono voice), mixed in device-sized pieces of 1024 frames.
void BM_Mixer16Voices2Streams(benchmark::State& state) {
    plat::AudioMixer mixer;
    for (int v = 0; v < 16; ++v) {
        const int id = mixer.create(plat::AudioFormat{v % 2 ? 11025 : 22050, 8, 1}, 22050);
        mixer.setVolume(id, -300 * (v % 4));
        mixer.setPan(id, 500 * (v % 5) - 1000);
        mixer.play(id, true);
    }
    mixer.play(mixer.create(plat::AudioFormat{22050, 16, 2}, 264600), true);
    mixer.play(mixer.create(plat::AudioFormat{22050, 8, 1}, 88200), true);
    std::vector<int16_t> out(2048);
    int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        mixer.mix(out.data(), 1024);
        frames += 1024;
        benchmark::DoNotOptimize(out.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Audio seconds mixed per wall second, inverted: the share of one core.
    state.counters["core_share"] = seconds / (double(frames) / plat::kMixRate);
}
BENCHMARK(BM_Mixer16Voices2Streams);

// 64 plays in a burst. Hits: every sound is already in the cache. Misses:
// every play queues a request for the loader; the figure is the caller's
// cost, and miss_latency_ms the loader's mean time to start them.
void BM_PlayBurst64(benchmark::State& state) {
    const bool misses = state.range(0) != 0;
    testsupport::TempDir dir;
    SoundBankWriter bank;
    for (int n = 0; n < 64; ++n) {
        BankSound sound;
        sound.maxInstances = 2;
        sound.latency = 100000;
        sound.pcm = synthTone(22050, 40, 200 + 10 * n, 50);
        bank.sounds.push_back(sound);
    }
    bank.sets = {std::vector<BankSlot>(misses ? 8 : 64, BankSlot{8, 1000})};
    DataFileWriter file;
    file.addSection("[SOUND]", bank.section());
    file.write(dir.file("bank.dat"));
    cTimerLib timer;
    timer.init(1000);
    timer.start();
    cSoundLib lib;
    lib.init(tSoundStart{&timer, 22050, 16, 64, 64, 0}, true);
    lib.loadBank(dir.file("bank.dat"), "[SOUND]");
    for (int n = 0; n < 64 && !misses; ++n) {
        lib.play(n, 100, 100);
        while (!lib.loaderIdle()) {
        }
        lib.stop(0);
    }
    for (auto _ : state) {
        for (int n = 0; n < 64; ++n) benchmark::DoNotOptimize(lib.play(n, 100, 100));
        state.PauseTiming();
        while (!lib.loaderIdle()) {
        }
        lib.stop(0);
        state.ResumeTiming();
    }
    state.counters["miss_latency_ms"] = lib.stats().avgMissLatency;
    state.counters["per_play"] =
        benchmark::Counter(double(state.iterations()) * 64, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayBurst64)->Arg(0)->Arg(1)->ArgNames({"misses"});

// Frames of 640x300 in three mixes: 0 mostly skipped, 1 one-colour and
// four-colour blocks, 2 every block split (opcode 14, the dearest).
void BM_PafDecodeCopy640x300(benchmark::State& state) {
    constexpr int w = 640, h = 300 / 4 * 4;
    const int mix = int(state.range(0));
    std::vector<PafBlock> blocks;
    for (int b = 0; b < (w / 4) * (h / 4); ++b) {
        if (mix == 0) {
            blocks.push_back(b % 10 == 0 ? PafBlock{2, 0, {1, 2, 3, 4}} : PafBlock{0, 0, {}});
        } else if (mix == 1) {
            blocks.push_back(b % 2 ? PafBlock{1, 0, {uint16_t(b & 0xFFF)}} : PafBlock{2, 0, {5, 6, 7, 8}});
        } else {
            std::vector<uint16_t> indices(16);
            for (int i = 0; i < 16; ++i) indices[size_t(i)] = uint16_t((b * 16 + i) & 0xFFF);
            blocks.push_back({14, 0, indices});
        }
    }
    const auto payload = encodePafBlocks(blocks);
    std::vector<uint16_t> colours(kPafColourTableSize, 0x1234), frame(size_t(w) * h);
    std::vector<uint8_t> screen(size_t(w) * 2 * h);
    for (auto _ : state) {
        decodePafFrame(frame.data(), payload.data(), payload.size(), colours.data(), w, h);
        copyPafFrame(frame.data(), screen.data(), 0, w, h);
        benchmark::DoNotOptimize(screen.data());
    }
    state.counters["per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PafDecodeCopy640x300)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"mix"})->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

std::atomic<uint32_t> introNow{0};
uint32_t introClock() { return introNow.load(); }

// The demo intro from its file, a pass every 16 ms of the test clock with
// the null device playing that time: the wall time of a whole playback,
// its passes and its stalls (which must stay 0).
void BM_DemoIntroRealTime(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    plat::initVideo();
    plat::createWindow("bench", plat::defaultWindowProc);
    cGraphicsLib graphics;
    graphics.init(cGraphicsLib::MODE_PRIMARY_ONLY);
    graphics.setDisplayMode(640, 480, 16);
    plat::setTickSource(introClock);
    cTimerLib timer(introClock);
    timer.init(120);
    timer.start();
    cSoundLib sound;
    sound.init(tSoundStart{&timer, 22050, 16, 10, 16, 0}, true);
    cPafLib paf;
    paf.init(&graphics, &sound, &timer);
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("ANIM00.PAF"), buildDemoIntro());
    int64_t passes = 0, stalls = 0, frames = 0;
    for (auto _ : state) {
        const int slot = paf.openFile(dir.file("ANIM00.PAF"), 0, 1);
        paf.start(slot, 1);
        while (paf.playing(slot)) {
            introNow += 16;
            plat::audioAdvance();
            frames += paf.update(slot, 0, 45);
            while (!paf.readerSettled(slot)) std::this_thread::yield();
            ++passes;
        }
        stalls += paf.stallCount(slot);
        paf.closeFile(slot);
    }
    state.counters["stalls"] = double(stalls);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["seconds_per_pass"] =
        benchmark::Counter(double(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    paf.release();
    sound.shutdown();
    plat::setTickSource(nullptr);
    graphics.release();
    plat::destroyWindow();
}
BENCHMARK(BM_DemoIntroRealTime)->Unit(benchmark::kMillisecond);

}  // namespace
