#include "engine/graphics_lib.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window.h"

namespace {

class GraphicsLibTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("graphics test", plat::defaultWindowProc));
    }
    void TearDown() override {
        lib.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
    bool allPixels(uint16_t colour) {
        const uint16_t* p = lib.pixels();
        return p && std::all_of(p, p + lib.width() * lib.height(),
                                [&](uint16_t c) { return c == colour; });
    }
    cGraphicsLib lib;
};

TEST_F(GraphicsLibTest, ScreenBufferLivesFromDisplayModeToRelease) {
    ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
    lib.selectScreenTarget();
    EXPECT_EQ(lib.lockTarget(), 0) << "no screen before a display mode";
    lib.fill(0xFFFF);  // nothing to fill yet; must not touch memory

    EXPECT_EQ(lib.findDisplayMode(640, 480, 16, 0), 1);
    ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
    EXPECT_EQ(lib.width(), 640);
    EXPECT_EQ(lib.height(), 480);
    EXPECT_TRUE(allPixels(0));

    lib.selectScreenTarget();
    EXPECT_EQ(lib.lockTarget(), 1);
    lib.unlockTarget();
    lib.fill(0xF81F);
    EXPECT_TRUE(allPixels(0xF81F));
    lib.present();

    lib.release();
    EXPECT_EQ(lib.pixels(), nullptr);
    lib.selectScreenTarget();
    EXPECT_EQ(lib.lockTarget(), 0);
    lib.fill(0);
    lib.present();
}

TEST_F(GraphicsLibTest, ANewModeReplacesTheScreenBuffer) {
    lib.init(cGraphicsLib::MODE_PRIMARY_ONLY);
    ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
    lib.fill(0x07E0);
    ASSERT_EQ(lib.setDisplayMode(800, 600, 16), 1);
    EXPECT_EQ(lib.width(), 800);
    EXPECT_TRUE(allPixels(0));
    lib.fill(0x001F);  // the draw target follows the new buffer
    EXPECT_TRUE(allPixels(0x001F));
}

TEST_F(GraphicsLibTest, RefusesModesItCannotShow) {
    EXPECT_EQ(lib.init(7), 0);
    EXPECT_EQ(lib.setDisplayMode(640, 480, 16), 0) << "not initialised";
    lib.init(cGraphicsLib::MODE_PRIMARY_ONLY);
    EXPECT_EQ(lib.setDisplayMode(640, 480, 8), 0);
    EXPECT_EQ(lib.setDisplayMode(0, 480, 16), 0);
    EXPECT_EQ(lib.pixels(), nullptr);

    cGraphicsLib windowed;
    windowed.init(cGraphicsLib::MODE_WINDOWED);
    EXPECT_EQ(windowed.setDisplayMode(640, 480, 16), 0);
}

}  // namespace
