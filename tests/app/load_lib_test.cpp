// The loading screen over the demo installation's pictures, saved through
// saveScreenshot in a headless run.
#include "app/load_lib.h"

#include <gtest/gtest.h>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "data_file_writer.h"
#include "demo_copy.h"
#include "sprite_bank_writer.h"
#include "engine/graphics_lib.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

// Runs each test on a real window and graphics object over a small data file of its own. The
// loader is handed neither, so SetUp points the globals graphicsLib and dataFilePath at the
// fixture's, and TearDown puts them back.
class LoadLibTest : public testing::Test {
protected:
    // A small data file with a few picture sets: picture 0 as wide as its mode.
    std::string writeSmallData() {
        DataFileWriter data;
        const struct {
            const char* tag;
            int width;
        } sets[] = {{"[PICT_MAIN_640]", 640}, {"[PICT_MAIN_800]", 800}, {"[PICT_INIT]", 640},
                    {"[PICT_ROBOT_800]", 800}, {"[PICT_MULTI_800]", 800}};
        // The first picture's width tells the tests which section was read: 800 for the main set
        // in the 800 mode, 640 for the start-up set.
        for (const auto& s : sets) {
            data.addSection(s.tag, buildPictureList({{s.width, 1, std::vector<uint16_t>(size_t(s.width), 0x1234)},
                                                     {4, 1, {7, 7, 7, 7}}}));
        }
        // EXPECT, since gtest's ASSERT macros return nothing and cannot stand in a function that
        // returns a string.
        EXPECT_TRUE(data.write(dir.file("small.dat")));
        return dir.file("small.dat");
    }
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("loading test", plat::defaultWindowProc));
        ASSERT_EQ(graphics.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        savedData = dataFilePath;
        dataFilePath = writeSmallData();
        graphicsLib = &graphics;
        appActive = 1;
    }
    void TearDown() override {
        // Members are destroyed only after TearDown, when window and video are gone, so loader and
        // graphics are released by hand, the loader while graphicsLib still points at its object.
        load.release();
        graphicsLib = nullptr;
        dataFilePath = savedData;
        appActive = 0;
        graphics.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
    testsupport::TempDir dir;
    std::string savedData;
    cGraphicsLib graphics;
    cLoadLib load;
};

TEST_F(LoadLibTest, BeforeASetIsChosenNothingIsLoadedOrDrawn) {
    ASSERT_EQ(graphics.setDisplayMode(640, 480, 16), 1);
    // Keeping a set when none was chosen counts as success, and begin and step must then cope with
    // having no pictures.
    EXPECT_EQ(load.show(cLoadLib::MODE_640, cLoadLib::CODE_KEEP), 1);
    load.begin();
    load.step(1);
    EXPECT_EQ(graphics.pictureCount(), 0);
    EXPECT_EQ(graphics.pixels()[0], 0);
}

TEST_F(LoadLibTest, SetCodesChooseTheSectionsOfTheDisplayMode) {
    ASSERT_EQ(graphics.setDisplayMode(800, 600, 16), 1);
    ASSERT_EQ(load.show(cLoadLib::MODE_800, 1), 1);
    EXPECT_EQ(load.pictureSet(), cLoadLib::SET_MAIN);
    EXPECT_EQ(graphics.picture(0).width, 800);
    ASSERT_EQ(load.show(cLoadLib::MODE_800, cLoadLib::CODE_INIT), 1);
    EXPECT_EQ(load.pictureSet(), cLoadLib::SET_INIT);
    EXPECT_EQ(graphics.picture(0).width, 640) << "one start-up set for every mode";
    // Chosen outside show, so the CODE_KEEP call after it must leave this set in place.
    load.setPictureSet(4);
    EXPECT_EQ(load.pictureSet(), cLoadLib::SET_ROBOT);
    EXPECT_EQ(load.show(cLoadLib::MODE_800, cLoadLib::CODE_KEEP), 1);
    EXPECT_STREQ(cLoadLib::sectionTag(load.pictureSet(), cLoadLib::MODE_800), "[PICT_ROBOT_800]");
    // Code 0 is a set of its own, not a way to say "none".
    EXPECT_EQ(load.show(cLoadLib::MODE_800, 0), 1);
    EXPECT_EQ(load.pictureSet(), cLoadLib::SET_MULTI);
    EXPECT_EQ(load.show(cLoadLib::MODE_800, 40), 1) << "an unknown code chooses no set";
}

TEST_F(LoadLibTest, NothingIsDrawnWhileTheGameIsSwitchedAway) {
    ASSERT_EQ(graphics.setDisplayMode(640, 480, 16), 1);
    ASSERT_EQ(load.show(cLoadLib::MODE_640, 1), 1);
    // Cleared only after show has succeeded, so the black pixels come from the drawing being held
    // back, not from a failed load.
    appActive = 0;
    load.begin();
    load.step(3);
    EXPECT_EQ(graphics.pixels()[0], 0);
    EXPECT_EQ(graphics.pixels()[419 * 640 + 168], 0);
}

TEST_F(LoadLibTest, TheLoadingScreenIsSavedAsABmpThatShowsThePicture) {
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.file("demo"), error)) << error;
    // Replaces the small file for this test; savedData was taken earlier, so TearDown still
    // restores the path from before the fixture.
    dataFilePath = dir.file("demo/Veskarn.dat");
    ASSERT_EQ(graphics.setDisplayMode(640, 480, 16), 1);
    ASSERT_EQ(load.show(cLoadLib::MODE_640, 1), 1);
    load.begin();
    for (int n = 1; n <= 3; ++n) load.step(n);
    graphics.present();
    const tPicture& background = graphics.picture(0);
    // Row 10, column 10: one index, 6410, serves both buffers because the picture is as wide as
    // the screen.
    EXPECT_EQ(graphics.pixels()[10 * 640 + 10], background.pixels[10 * 640 + 10]);
    EXPECT_EQ(graphics.pixels()[419 * 640 + 168], graphics.picture(3).pixels[0]) << "the third progress mark";

    testsupport::TempDir shots;
    graphics.setScreenshotFolder(shots.path());
    ASSERT_EQ(graphics.saveScreenshot(1), 1);
    const std::vector<uint8_t> bmp = testsupport::readBytes(shots.file("SHOT0000.BMP"));
    // 54 bytes of headers, then three bytes a pixel; a row of 1920 bytes is already a multiple of
    // four, so BMP adds no padding.
    ASSERT_EQ(bmp.size(), 54u + 640u * 480u * 3u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // The top-left pixel is the last row's first pixel in the file.
    const uint16_t topLeft = background.pixels[0];
    const size_t last = 54 + size_t(479) * 640 * 3;
    // The 5-6-5 pixel is stored as blue, green, red, each shifted up to eight bits: 0x1234 gives
    // 160, 68, 16.
    EXPECT_EQ(bmp[last], uint8_t((topLeft & 31) << 3));
    EXPECT_EQ(bmp[last + 1], uint8_t(((topLeft >> 5) & 63) << 2));
    EXPECT_EQ(bmp[last + 2], uint8_t((topLeft >> 11) << 3));
    // When set, the variable names a path that receives a copy of the checked picture.
    if (const char* keep = std::getenv("VESKARN_KEEP_LOADING_SHOT")) {
        testsupport::writeBytes(keep, bmp);
    }
}

}  // namespace
