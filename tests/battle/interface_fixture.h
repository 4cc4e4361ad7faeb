// A battle view without a screen for the interface's tests: a 640x480 view
// over a map, the battle's 508 hotspots all enabled, and the interface block.
#pragma once
#include <cstring>
#include <memory>

#include "battle/commands/bat_info.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/view_scroll.h"
#include "engine/hotspot_lib.h"
#include "world/map/map_size.h"

struct InterfaceView {
    static constexpr int kHotspots = 508;
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    std::unique_ptr<cVideoControl> video = std::make_unique<cVideoControl>();
    cHotspotLib hotspots;
    tMapSize savedSize = battleMapSize;

    explicit InterfaceView(int mapW = 64, int mapH = 64) {
        battleMapSize.set(mapW, mapH);
        std::memset(view.get(), 0, sizeof(tInterf));
        view->orderMode = 0xFFFF;
        interf = view.get();
        video->setup(0);  // 13 x 20 cells
        videoControl = video.get();
        tHotspotSection section;
        section.pool.push_back('\0');
        for (int n = 0; n < kHotspots; ++n) {
            tHotspot h;
            h.x = n, h.y = 100 + n, h.w = 10, h.h = 10;
            section.hotspots.push_back(h);
            section.textAt.push_back(0);
            section.editAt.push_back(-1);
        }
        hotspots.loadSection(std::move(section));
        hotspotLib = &hotspots;
        viewScroll().reset();
        viewScroll().setSpeed(5);
    }
    ~InterfaceView() {
        viewScroll().reset();
        hotspotLib = nullptr;
        videoControl = nullptr;
        interf = nullptr;
        battleMapSize = savedSize;
    }
    int x() const { return video->scrollCellX; }
    int y() const { return video->scrollCellY; }
    // Bit n set when edge hotspot n may fire.
    int enabledEdges() {
        int mask = 0;
        for (int n = 0; n < kEdgeHotspots; ++n)
            if (!hotspots.hotspot(n).disabled) mask |= 1 << n;
        return mask;
    }
};
