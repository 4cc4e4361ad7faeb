// The demo's command buttons as a player sees them: every button of every
// command page, the laboratories' pages and the settings page drawn from the
// demo's symbol table and interface sprites, and no two of them alike.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/panels/symbol_lib.h"
#include "command_page_writer.h"
#include "demo_content.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

std::set<int32_t> demoCommandIds() {
    std::set<int32_t> ids;
    for (const tCommandPagesDef& def : demoCommandPages())
        for (const std::vector<uint16_t>& page : def.pages) ids.insert(page.begin(), page.end());
    for (int32_t id = 432; id <= 495; ++id) ids.insert(id);
    for (int32_t id = 342; id <= 352; ++id) ids.insert(id);
    // The queue and virus slots show what they hold, not a command.
    for (int32_t first : {159, 426})
        for (int32_t id = first; id < first + 6; ++id) ids.erase(id);
    return ids;
}

TEST(DemoSymbols, NoTwoCommandButtonsAreDrawnAlike) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    ASSERT_TRUE(plat::initVideo());
    ASSERT_TRUE(plat::createWindow("demo symbols", plat::defaultWindowProc));
    cGraphicsLib lib;
    ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
    ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
    ASSERT_EQ(lib.loadSpriteBank(dir.file("Veskarn.dat"), "[GRAPH_SPR]"), 1);
    // A grey ramp stands in for the interface's state colours.
    std::vector<uint16_t> ramp(256);
    for (int k = 0; k < 256; ++k) ramp[size_t(k)] = uint16_t((k >> 3) << 11 | (k >> 2) << 5 | (k >> 3));
    const std::set<int32_t> ids = demoCommandIds();
    ASSERT_GT(ids.size(), 150u);
    for (const char* side : {"HUM", "ROB"}) {
        SCOPED_TRACE(side);
        ASSERT_EQ(lib.addSpriteBank((std::string("[GRAPH_INT_") + side + "_640]").c_str()), 1);
        cSymbolLib symbols;
        ASSERT_EQ(symbols.load(dir.file("Veskarn.dat"), (std::string("[SIMBOLO_") + side + "_640]").c_str()), 1);
        std::map<std::vector<uint16_t>, int32_t> drawn;
        for (int32_t id : ids) {
            const tSymbolDraw d = symbols.planHotspotSymbol(id, 0);
            ASSERT_GE(d.sprite, 0) << "button " << id << " has no symbol";
            lib.fill(0);
            lib.drawSpriteClipped(d.sprite, 0, 0, ramp.data());
            std::vector<uint16_t> pixels;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) pixels.push_back(lib.screen().pixel(x, y));
            EXPECT_NE(pixels, std::vector<uint16_t>(pixels.size(), 0)) << "button " << id << " draws nothing";
            const auto [at, fresh] = drawn.emplace(pixels, id);
            EXPECT_TRUE(fresh) << "buttons " << at->second << " and " << id << " look alike";
        }
        lib.releaseSpriteBanks(1, 0);
    }
    lib.release();
    plat::destroyWindow();
    plat::quitVideo();
}

}  // namespace
