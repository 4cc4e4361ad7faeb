// BM_RouteLines: twelve routes of 99 waypoints each (the local player's whole
// table), one of them in the editor: the per-frame marking of their cells and
// the lines and end markers drawn over a 1024x768 view.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "battle/commands/bat_info.h"
#include "battle/input/interface_modes.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/route_panel.h"
#include "battle/screen/screen_composition.h"
#include "engine/graphics_lib.h"
#include "platform/window.h"
#include "world/movement/route_table.h"

namespace {

void BM_RouteLines(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    cGraphicsLib lib;
    const bool display = plat::initVideo() && plat::createWindow("bench", plat::defaultWindowProc) &&
                         lib.init(cGraphicsLib::MODE_PRIMARY_ONLY) && lib.setDisplayMode(1024, 768, 16);
    auto video = std::make_unique<cVideoControl>();
    video->setup(2);
    auto view = std::make_unique<tInterf>();
    std::memset(view.get(), 0, sizeof(tInterf));
    view->interfaceMode = IMODE_ROUTES;
    interf = view.get();
    videoControl = video.get();
    dirtyCells = &video->cells;
    graphicsLib = display ? &lib : nullptr;
    routeTable.clear();
    // Zigzags across the first screens of the map, every route its own rows.
    for (int r = 0; r < kRoutesPerPlayer; ++r)
        for (int i = 0; i < kRoutePoints; ++i) routeTable.addPoint(0, r, 1 + (i * 7) % 40, 1 + r * 2 + i % 2);
    cRoutePanel panel;
    panel.init();
    panel.enter();
    panel.update();
    int frame = 0;
    for (auto _ : state) {
        mouseState.hitRoute = uint8_t(frame % 3 == 0 ? kNoHitRoute : frame % kRoutesPerPlayer);
        mouseState.input.x = 100 + frame % 300;
        mouseState.input.y = 200;
        panel.refreshLines();
        panel.drawOnMap();
        video->cells.clearRedraw();
        ++frame;
    }
    state.counters["drawn"] = display ? 1 : 0;
    interf = nullptr;
    videoControl = nullptr;
    dirtyCells = nullptr;
    graphicsLib = nullptr;
    routeTable.clear();
    if (display) {
        lib.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
}
BENCHMARK(BM_RouteLines)->Unit(benchmark::kMicrosecond);

}  // namespace
