// Text drawing: 40 lines of 60 characters per frame in the demo's menu font
// (DejaVu Sans 14 px glyph sprites) on a 640x480 screen, through palettes
// and in a solid colour. us_per_glyph is the time per drawn character.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "font_section_writer.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

constexpr int kLines = 40, kColumns = 60;

struct TextScene {
    testsupport::TempDir dir;
    cGraphicsLib graphics;
    cFontLib fonts;
    std::vector<std::string> lines;
    uint16_t palette[256] = {};
    bool ok = false;
    std::string error;  // why the scene could not be set up

    TextScene() {
        // Headless like the other drawing benchmarks: without a display the
        // scene would never be set up.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (!plat::initVideo() || !plat::createWindow("text bench", plat::defaultWindowProc)) {
            error = "no screen: " + plat::videoProblem();
            return;
        }
        graphics.init(cGraphicsLib::MODE_PRIMARY_ONLY);
        graphics.setDisplayMode(640, 480, 16);
        graphics.selectScreenTarget();
        SpriteBankWriter bank;
        RasterFont font;
        // The data kit's own font, as the demo installation's menus have it.
        if (!rasteriseFont(kDemoFontPath, 14, font, error)) return;
        font.spec.firstGlyph = addFontGlyphs(bank, font, bank.addPalettes(fontRampPalette(255, 255, 255)));
        DataFileWriter data;
        data.addSection("[GRAPH_T]", bank.build());
        data.addSection("[FONT_T]", buildFontSection({font.spec}));
        const std::string path = dir.file("bench.dat");
        if (!data.write(path) || !graphics.loadSpriteBank(path, "[GRAPH_T]") || !fonts.load(path, "[FONT_T]", &graphics)) {
            error = "the font section " + path + " did not load";
            return;
        }
        fonts.makeColourPalette(230, 230, 200, palette, 0);
        const std::string sample = "The quick brown fox jumps over the lazy dog; 0123456789 ABCDEFGHIJ";
        for (int i = 0; i < kLines; ++i) lines.push_back(sample.substr(size_t(i % 6), kColumns));
        ok = true;
    }
    ~TextScene() {
        graphics.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
};

template <bool Solid>
void runText(benchmark::State& state) {
    TextScene scene;
    if (!scene.ok) return state.SkipWithError(("the text scene cannot be set up: " + scene.error).c_str());
    double micros = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLines; ++i) {
            const char* text = scene.lines[size_t(i)].c_str();
            if (Solid) scene.fonts.drawTextInColour(0, 8, i * 12, text, 0xFFE0, 0x07FF);
            else scene.fonts.drawText(0, 8, i * 12, text, scene.palette, scene.palette);
        }
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(scene.graphics.pixels());
    }
    state.counters["us_per_glyph"] = micros / double(state.iterations()) / (kLines * kColumns);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines * kColumns);
}

void BM_TextDrawing(benchmark::State& state) { runText<false>(state); }
void BM_TextDrawingInColour(benchmark::State& state) { runText<true>(state); }

}  // namespace

BENCHMARK(BM_TextDrawing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextDrawingInColour)->Unit(benchmark::kMicrosecond);
