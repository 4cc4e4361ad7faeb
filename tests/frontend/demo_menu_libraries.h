// The demo installation's menu data loaded into the libraries the menu screens
// read (constants, texts, hotspots, the timer), for the screens' tests.
#pragma once

#include <gtest/gtest.h>

#include "base/const_table.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "data_file_writer.h"
#include "demo_menu.h"
#include "engine/hotspot_lib.h"
#include "global_heap.h"
#include "test_support.h"

struct DemoMenuLibraries {
    cTimerLib timer;
    cConstTable table;
    cStringTable strings;
    cHotspotLib hotspots;

    // Writes menu.dat into `dir` and installs every library; `ticks` starts
    // the timer past 0 where a screen measures waits from it.
    testing::AssertionResult loadMenuLibraries(testsupport::TempDir& dir, int ticks = 0) {
        timer.init(120);
        if (ticks) timer.setTicks(ticks);
        timerLib = &timer;
        ensureHeap();
        DataFileWriter data;
        addDemoMenu(data);
        if (!data.write(dir.file("menu.dat"))) return testing::AssertionFailure() << "menu.dat not written";
        if (table.load(dir.file("menu.dat"), "[CONST_MENU]") != 1) return testing::AssertionFailure() << "constants";
        constants = &table;
        if (strings.load(dir.file("menu.dat"), "[STRING_MENU]") != 1) return testing::AssertionFailure() << "texts";
        menuStrings = &strings;
        hotspots.init(nullptr, nullptr, nullptr, &timer);
        if (hotspots.load(dir.file("menu.dat"), "[HOT_MENU]") != 1) return testing::AssertionFailure() << "hotspots";
        hotspotLib = &hotspots;
        return testing::AssertionSuccess();
    }
    void unloadMenuLibraries() {
        menuStrings = nullptr;
        hotspotLib = nullptr;
        constants = nullptr;
        timerLib = nullptr;
    }
};
