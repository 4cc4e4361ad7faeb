// The menu frame on the demo installation: a still pass (nothing dirty, so
// nothing should be drawn or presented), a full-screen redraw, and a screen
// whose background is a video (decode and draw per frame, against the
// video's own frame time). Counters: us_per_pass, tiles_drawn and presents
// per pass; for the video, frame_budget_us and budget_used (pass time over
// frame time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "base/app_state.h"
#include "base/pump_messages.h"
#include "demo_installation.h"
#include "engine/paf_lib.h"
#include "frontend/menu.h"
#include "test_support.h"

namespace {

enum { STILL, FULL, VIDEO };

// The game started on the demo installation, its menu opened by hand on
// one screen.
struct MenuScene {
    testsupport::TempDir dir;
    bool ok = false;
    explicit MenuScene(int32_t screen) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("VESKARN_REGISTRY", dir.file("registry.ini").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        std::string error;
        if (!writeDemoInstallation(dir.path(), error) || initApplication() != INIT_READY) return;
        std::snprintf(appState.playerName, sizeof appState.playerName, "Bench");
        appState.startScreen = screen;
        initMenu();
        appActive = 1;
        menu->drawFrame();
        ok = true;
    }
    ~MenuScene() {
        if (ok) closeMenu();
        shutdownApplication();
        closeMainWindow();
    }
};

// cMenu::drawFrame in its steps, counting the tiles that it draws (a
// present follows only when there are some).
double passMicros(int& tiles, int& presents) {
    const auto t0 = std::chrono::steady_clock::now();
    menu->compose();
    const int drawn = menu->tiles.count();
    menu->present();
    menu->clearTiles();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    tiles += drawn;
    presents += drawn > 0 ? 1 : 0;
    return us;
}

// The pass's frames of the first background video, 0 without one.
int framesDecoded() {
    const int slot = menu->videoSlot(0);
    return pafLib && slot > 0 ? pafLib->framesDecoded(slot) : 0;
}

void BM_MenuFrame(benchmark::State& state) {
    const int kind = int(state.range(0));
    MenuScene scene(kind == VIDEO ? SCREEN_MAIN : SCREEN_MAP_SINGLE);
    if (!scene.ok) return state.SkipWithError("the menu cannot start on the demo installation");
    double micros = 0, frameMicros = 0;
    int tiles = 0, presents = 0, frames = 0;
    for (auto _ : state) {
        if (kind == FULL) menu->markAll();
        pumpMessages();  // as the menu loop does between its steps
        const int before = framesDecoded();
        const double us = passMicros(tiles, presents);
        micros += us;
        // A video decodes a frame only when it is due: those passes are the
        // cost of one video frame.
        if (framesDecoded() != before) frameMicros += us, ++frames;
    }
    const double passes = double(state.iterations());
    state.counters["us_per_pass"] = micros / passes;
    state.counters["tiles_drawn"] = tiles / passes;
    state.counters["presents"] = presents / passes;
    if (kind != VIDEO) return;
    const tPafHeader* h = pafLib ? pafLib->header(menu->videoSlot(0)) : nullptr;
    if (!h) return state.SkipWithError("the main menu's video does not play");
    state.counters["video_frames"] = frames;
    if (frames == 0) return;  // a short trial run: no frame fell due
    const double budget = 1e6 / std::max<int32_t>(h->field[PAF_FPS], 1);
    state.counters["us_per_video_frame"] = frameMicros / frames;
    state.counters["frame_budget_us"] = budget;
    state.counters["budget_used"] = frameMicros / frames / budget;
}

}  // namespace

BENCHMARK(BM_MenuFrame)->ArgName("kind")->Arg(STILL)->Arg(FULL)->Arg(VIDEO)->Unit(benchmark::kMicrosecond);
