// Pictures, frames, smoothed lines with their clipping, BMP files and
// screenshot names.
#include <gtest/gtest.h>

#include <cmath>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "engine/line_profiles.h"
#include "graphics_fixture.h"
#include "platform/files.h"

namespace {

// A dark colour that is not zero, so a pixel written as black still counts as changed.
constexpr uint16_t kBg = 0x0841;

class PrimitivesTest : public GraphicsFixture {
protected:
    // Scans the whole surface, so a stray write anywhere raises the count. The surface must be
    // filled with the given colour first, and a pixel drawn in that same colour goes unnoticed.
    int countNot(uint16_t colour) {
        int n = 0;
        for (int y = 0; y < lib.height(); ++y) {
            for (int x = 0; x < lib.width(); ++x) n += px(x, y) != colour;
        }
        return n;
    }
};

TEST(LineProfiles, FillFiveBandsAndTheFarSideStartsEmpty) {
    tLineProfiles p{};
    const tPixelFormat f = tPixelFormat::rgb565();
    fillLineProfiles(p, 11, 0xFFFF, 0x0000, f);
    // Eleven entries in five bands split 2, 2, 2, 2 and 3, the last band taking the remainder. The
    // shades fall from the line colour to 0x7BEF, halfway to the black edge colour: channels 31,
    // 63, 31 become 15, 31, 15.
    const uint16_t nearExpected[11] = {0xFFFF, 0xFFFF, 0xE71C, 0xE71C, 0xB5D6, 0xB5D6, 0x94D2, 0x94D2, 0x7BEF, 0x7BEF, 0x7BEF};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(p.nearSide[i], nearExpected[i]) << i;
    // The far side climbs the other way, from nothing up to the half shade, so the two sides meet
    // at 0x7BEF. Entries 0 and 1 are its first band.
    EXPECT_EQ(p.farSide[0], 0);
    EXPECT_EQ(p.farSide[1], 0);
    EXPECT_NE(p.farSide[2], 0);
    EXPECT_EQ(p.farSide[10], 0x7BEF);
}

TEST_F(PrimitivesTest, OutcodesAndLinesWhollyOffScreenDrawNothing) {
    openDisplay();
    // Column -1 and row 480 are the first ones outside at the left and the bottom, and together
    // give 6. The opposite corner, right and top, gives 9, so the two codes share no bit.
    EXPECT_EQ(lib.outcode(-1, 480), 6);
    EXPECT_EQ(lib.outcode(640, -1), 9);
    EXPECT_EQ(lib.outcode(0, 0), 0);
    lib.fill(kBg);
    // Both ends lie left of column 0, and both ends of the next line lie right of column 639, so
    // no point between them can be visible.
    lib.drawSmoothLine(-5, -5, -1, 100, 0xFFFF, 0);
    lib.drawSmoothLineThin(700, 0, 650, 479, 0xFFFF, 0);
    EXPECT_EQ(countNot(kBg), 0);
}

TEST_F(PrimitivesTest, AClippedHorizontalLineCoversTheScreenWidthOnly) {
    openDisplay();
    lib.fill(kBg);
    lib.drawSmoothLine(-100, 240, 700, 240, 0xFFFF, 0x001F);
    for (int x : {0, 320, 639}) {
        EXPECT_EQ(px(x, 240), 0xFFFF);
        EXPECT_EQ(px(x, 239), 0xFFFF) << "the stroke's second row lies on the across side";
    }
    // Two full rows make 1280 pixels, so a third row, or a gap in either of the two, changes the
    // count.
    EXPECT_EQ(countNot(kBg), 2 * 640);
}

// A diagonal that leaves through the bottom-right corner keeps every pixel
// up to the corner, whichever end lies off screen.
TEST_F(PrimitivesTest, ALineLeavingThroughACornerIsDrawnUpToTheCorner) {
    openDisplay();
    // The same segment in both directions. It passes exactly through (639, 479), since every point
    // on it has y = x - 160, so a clip that is one pixel short loses the corner.
    const int ends[][4] = {{600, 440, 700, 540}, {700, 540, 600, 440}};
    for (const auto& e : ends) {
        lib.fill(kBg);
        lib.drawSmoothLineThin(e[0], e[1], e[2], e[3], 0xFFFF, 0xFFFF);
        int onDiagonal = 0;
        // Columns 600 to 639 pair with rows 440 to 479, which makes the 40 pixels expected below.
        for (int x = 600; x < 640; ++x) onDiagonal += px(x, x - 160) == 0xFFFF;
        EXPECT_EQ(onDiagonal, 40) << "from " << e[0] << "," << e[1];
        EXPECT_EQ(px(639, 479), 0xFFFF) << "the corner, from " << e[0] << "," << e[1];
    }
}

// Black is a colour like any other: only the far edge's empty band is left unwritten.
TEST_F(PrimitivesTest, ABlackLineKeepsItsCoreAndOnlyTheFarEdgeSkipsZero) {
    openDisplay();
    for (bool thin : {false, true}) {
        lib.fill(kBg);
        if (thin) lib.drawSmoothLineThin(100, 240, 199, 240, 0x0000, 0x0000);
        else lib.drawSmoothLine(100, 240, 199, 240, 0x0000, 0x0000);
        for (int x : {100, 150, 199}) {
            EXPECT_EQ(px(x, 240), 0) << "near side at " << x << (thin ? " thin" : "");
            // The thick line has a second core row here, which must be written although it is
            // zero. The thin line has only its far side here, where zero means empty and the
            // background stays.
            EXPECT_EQ(px(x, 239), thin ? kBg : 0) << "core or far side at " << x << (thin ? " thin" : "");
            EXPECT_EQ(px(x, 238), kBg) << "far side at " << x << (thin ? " thin" : "");
        }
        // Both ends are drawn, so columns 100 to 199 give 100 pixels a row: one row for the thin
        // line, two for the thick one.
        EXPECT_EQ(countNot(kBg), thin ? 100 : 200) << (thin ? "thin" : "thick");
    }
}

// Every octant: the stroke starts with the line colour at the first end and
// stays within its width of the ideal segment; clipped lines never write off screen.
TEST_F(PrimitivesTest, LinesInEveryOctantFollowTheirSegment) {
    openDisplay();
    // Offsets of 80 and 20 from the centre (320, 240), with every choice of sign and of the longer
    // axis, give one end in each octant.
    const int ends[][2] = {{400, 260}, {400, 220}, {240, 260}, {240, 220},
                           {340, 320}, {340, 160}, {300, 320}, {300, 160}};
    for (bool thin : {false, true}) {
        for (const auto& e : ends) {
            lib.fill(kBg);
            if (thin) lib.drawSmoothLineThin(320, 240, e[0], e[1], 0xFFFF, 0x0000);
            else lib.drawSmoothLine(320, 240, e[0], e[1], 0xFFFF, 0x0000);
            EXPECT_EQ(px(320, 240), 0xFFFF) << e[0] << "," << e[1];
            const double dx = e[0] - 320, dy = e[1] - 240, len = std::hypot(dx, dy);
            int far = 0, drawn = 0;
            // The window reaches at least nine pixels past every end, so it also catches strokes
            // that run wide or too long.
            for (int y = 150; y < 330; ++y) {
                for (int x = 230; x < 410; ++x) {
                    if (px(x, y) == kBg) continue;
                    ++drawn;
                    // The cross product divided by the length is the distance to the endless line
                    // through both ends. It therefore measures sideways drift, not overshoot past
                    // an end.
                    const double dist = std::abs(dy * (x - 320) - dx * (y - 240)) / len;
                    far += dist > 2.5;
                }
            }
            EXPECT_EQ(far, 0) << e[0] << "," << e[1];
            // The length is about 82.46, so at least 82 pixels are needed. A single pixel for each
            // step of the long axis gives only 81, so the far side has to add some.
            EXPECT_GE(drawn, int(len)) << e[0] << "," << e[1];
        }
    }
    lib.fill(kBg);
    // Both ends of this line and of the next are off screen while the middle crosses it, so each
    // has to be clipped twice.
    lib.drawSmoothLine(-50, -30, 700, 500, 0xFFFF, 0x0000);
    lib.drawSmoothLineThin(639, -10, -5, 479, 0xFFFF, 0x0000);
    EXPECT_GT(countNot(kBg), 1000);
}

TEST_F(PrimitivesTest, FramesDrawOnlyTheEdgesOnScreen) {
    openDisplay();
    lib.fill(kBg);
    lib.drawFrame(-3, 10, 20, 5, 0xFFFF);
    EXPECT_EQ(px(0, 11), kBg) << "no left edge";
    EXPECT_EQ(px(16, 11), 0xFFFF);
    EXPECT_EQ(px(0, 10), 0xFFFF);
    EXPECT_EQ(px(16, 14), 0xFFFF);
    EXPECT_EQ(px(17, 10), kBg);
    // The frame spans columns -3 to 16 and rows 10 to 14. Its top and bottom rows keep columns 0
    // to 16, 17 pixels each, and the right edge adds rows 11 to 13.
    EXPECT_EQ(countNot(kBg), 17 * 2 + 3);
    // The right edge would be column 649 and the bottom edge row 489, so only the left and top
    // edges remain, cut at the surface.
    lib.drawFrame(630, 470, 20, 20, 0xFFFF);
    EXPECT_EQ(px(630, 479), 0xFFFF) << "the vertical edges run to the last row";
    EXPECT_EQ(px(639, 470), 0xFFFF);
}

TEST_F(PrimitivesTest, PicturesAreDrawnOnlyOnTheSurface) {
    openDisplay();
    Picture565 big{700, 2, std::vector<uint16_t>(1400, 0x1234)};
    big.pixels[1] = 0x4321;
    ASSERT_EQ(lib.loadPictures(writeData({{"[P]", buildPictureList({big})}}), "[P]"), 1);
    lib.fill(kBg);
    // Drawn one column to the left, so source column 1, the marked pixel, lands on screen column
    // 0. The picture is cropped on both sides: source columns 1 to 640 of 700 are shown.
    EXPECT_EQ(lib.drawPicture(0, -1, 478), 1);
    EXPECT_EQ(px(0, 478), 0x4321);
    EXPECT_EQ(px(639, 479), 0x1234);
    EXPECT_EQ(countNot(kBg), 2 * 640);
    // Only picture 0 was loaded, so index 1 is refused with 0.
    EXPECT_EQ(lib.drawPicture(1, 0, 0), 0);
}

// A picture of no width holds no pixels: drawn partly off the screen it
// draws nothing and reads nothing.
TEST_F(PrimitivesTest, APictureOfNoWidthDrawsNothing) {
    openDisplay();
    Picture565 empty{0, 3, {}};
    ASSERT_EQ(lib.loadPictures(writeData({{"[P]", buildPictureList({empty})}}), "[P]"), 1);
    lib.fill(kBg);
    // The picture exists, so the call reports 1 even though there is nothing to draw.
    EXPECT_EQ(lib.drawPicture(0, -2, 5), 1);
    EXPECT_EQ(countNot(kBg), 0);
}

std::vector<uint8_t> fileBytes(const std::string& path) { return testsupport::readBytes(path); }

TEST_F(PrimitivesTest, BmpFilesHoldTheRectangleBottomUpIn24Bits) {
    openDisplay(800, 600);
    lib.fill(0xFFFF);
    // The 768 pixel wide view is centred on the 800 pixel screen, leaving 16 columns on each side.
    // BMP rows run from the bottom up, so this pixel comes first.
    screenRow(599)[16] = 0x001F;  // bottom-left of the battle view: first pixel in the file
    lib.setScreenshotFolder(dir.path());
    ASSERT_EQ(lib.saveScreenshot(0), 1);
    std::vector<uint8_t> bmp = fileBytes(dir.file("SHOT0000.BMP"));
    // The headers take 14 + 40 bytes. The pixels take 768 * 600 * 3 bytes, and a row of 2304 bytes
    // is a multiple of four, so it needs no padding.
    ASSERT_EQ(bmp.size(), 54u + 1382400u);
    ByteReader r(bmp.data(), bmp.size());
    EXPECT_EQ(r.u16(0), 0x4D42);
    EXPECT_EQ(r.u32(2), 54u + 1382400u);
    EXPECT_EQ(r.u32(10), 54u);
    EXPECT_EQ(r.i32(18), 768);
    EXPECT_EQ(r.i32(22), 600);
    EXPECT_EQ(r.u16(28), 24);
    EXPECT_EQ(r.u32(34), 1382400u);
    EXPECT_EQ(r.u32(38), 3780u);
    // Bytes are stored blue, green, red. Five-bit channels are shifted up by 3 and the six-bit
    // green by 2, with the low bits left zero: 31 becomes 0xF8 and 63 becomes 0xFC.
    EXPECT_EQ(bmp[54], 0xF8);  // blue of 0x001F
    EXPECT_EQ(bmp[55], 0x00);
    EXPECT_EQ(bmp[57], 0xF8);  // 0xFFFF becomes F8 FC F8
    EXPECT_EQ(bmp[58], 0xFC);
    EXPECT_EQ(bmp[59], 0xF8);

    // Argument 1 saves a 640x480 rectangle even on this 800x600 display, and the name moves on
    // because SHOT0000 is taken.
    ASSERT_EQ(lib.saveScreenshot(1), 1);
    EXPECT_EQ(fileBytes(dir.file("SHOT0001.BMP")).size(), 54u + 640u * 480u * 3u);
}

TEST_F(PrimitivesTest, BattleRectanglesFollowTheDisplayMode) {
    const struct {
        int w, h, fileWidth;
    } modes[] = {{640, 480, 624}, {1024, 768, 1008}};
    for (const auto& m : modes) {
        lib.release();
        openDisplay(m.w, m.h);
        // A new folder for each mode restarts the numbering at SHOT0000.
        testsupport::TempDir shots;
        lib.setScreenshotFolder(shots.path());
        ASSERT_EQ(lib.saveScreenshot(0), 1);
        std::vector<uint8_t> bmp = fileBytes(shots.file("SHOT0000.BMP"));
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(ByteReader(bmp.data(), bmp.size()).i32(18), m.fileWidth);
        EXPECT_EQ(bmp.size(), 54u + size_t(m.fileWidth) * size_t(m.h) * 3u);
    }
}

TEST_F(PrimitivesTest, ScreenshotsGoToTheInstallationsScreenshotsFolderUnlessToldOtherwise) {
    openDisplay();
    ASSERT_TRUE(plat::createDirectory(dir.file("Screenshots")));
    // pathApp is global, as the current directory is, so both are put back below to keep this test
    // from affecting later ones.
    std::snprintf(pathApp, sizeof pathApp, "%s", dir.path().c_str());
    const std::string before = plat::currentDirectory();
    ASSERT_TRUE(plat::setCurrentDirectory(dir.path()));  // the game runs in its installation folder
    // An EXPECT lets the test run on after a failure, so the two restoring lines below are still
    // reached. An ASSERT would return before them.
    EXPECT_EQ(lib.saveScreenshot(1), 1);
    plat::setCurrentDirectory(before);
    pathApp[0] = 0;
    EXPECT_TRUE(plat::fileExists(dir.file("Screenshots/SHOT0000.BMP")));
    EXPECT_FALSE(plat::fileExists(dir.file("SHOT0000.BMP")));
}

TEST_F(PrimitivesTest, ScreenshotsTakeTheFirstFreeNameAndStopAfter9999) {
    openDisplay();
    lib.setScreenshotFolder(dir.path());
    testsupport::writeFile(dir.file("SHOT0000.BMP"), "x");
    testsupport::writeFile(dir.file("SHOT0001.BMP"), "x");
    ASSERT_EQ(lib.saveScreenshot(1), 1);
    EXPECT_TRUE(plat::fileExists(dir.file("SHOT0002.BMP")));
    char name[16];
    // With 0000 and 0001 written above and 0002 just saved, this takes all 10000 names.
    for (int i = 3; i <= 9999; ++i) {
        std::snprintf(name, sizeof name, "SHOT%04d.BMP", i);
        testsupport::writeFile(dir.file(name), "x");
    }
    EXPECT_EQ(lib.saveScreenshot(1), 0);
    EXPECT_EQ(testsupport::readFile(dir.file("SHOT9999.BMP")), "x") << "the last file is not overwritten";
}

TEST_F(PrimitivesTest, ABmpWhoseLockFailsReportsFailureAndLeavesNoFile) {
    openDisplay();
    // The surface refuses its lock, so the pixels cannot be read. The save must return 0 and leave
    // no half-made file behind.
    lib.primary().setLockable(false);
    EXPECT_EQ(lib.saveBmp(dir.file("x.bmp"), tRect{0, 0, 64, 64}), 0);
    EXPECT_FALSE(plat::fileExists(dir.file("x.bmp")));
    EXPECT_EQ(lib.saveBmp(dir.file("none/x.bmp"), tRect{0, 0, 64, 64}), 0) << "a file that cannot be made";
}

}  // namespace
