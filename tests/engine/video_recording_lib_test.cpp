// The film recorder: capacity, captured frames, scaled BMP files and file
// numbers that run on across recordings.
#include "engine/video_recording_lib.h"

#include <gtest/gtest.h>

#include "base/byte_codec.h"
#include "graphics_fixture.h"
#include "platform/files.h"

namespace {

class VideoRecordingTest : public GraphicsFixture {
protected:
    void TearDown() override {
        film.release();
        GraphicsFixture::TearDown();
    }
    cVideoRecordingLib film;
};

TEST_F(VideoRecordingTest, AFourMegabyteBufferHoldsSevenBattleFrames) {
    openDisplay();
    ASSERT_EQ(film.init(4, &lib), 1);
    film.setCapture(8, 0, 624, 480, 1);
    EXPECT_EQ(film.frameCapacity(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(film.captureFrame(), 1);
    EXPECT_EQ(film.captureFrame(), 0) << "the eighth capture finds the buffer full";
    EXPECT_EQ(film.init(0, &lib), 0);
}

TEST_F(VideoRecordingTest, FramesAreWrittenAsScaledBmpFilesNumberedOnAcrossRecordings) {
    openDisplay();
    lib.fill(0xFFFF);
    lib.screen().row(479)[8] = 0x0000;  // one dark pixel in the bottom-left 2x2 block
    ASSERT_EQ(film.init(4, &lib), 1);
    const std::string prefix = dir.file("FILM");
    film.setPrefix(prefix);
    film.setCapture(8, 0, 624, 480, 1);
    ASSERT_EQ(film.captureFrame(), 1);
    film.setCapture(8, 0, 624, 480, 2);  // a second recording: the first is written now
    ASSERT_EQ(film.captureFrame(), 1);
    film.writeFilm(prefix);

    const std::vector<uint8_t> full = testsupport::readBytes(prefix + "0000.BMP");
    EXPECT_EQ(full.size(), 898614u);
    const std::vector<uint8_t> half = testsupport::readBytes(prefix + "0001.BMP");
    ASSERT_EQ(half.size(), 54u + 312u * 240u * 3u);
    ByteReader r(half.data(), half.size());
    EXPECT_EQ(r.i32(18), 312);
    EXPECT_EQ(r.i32(22), 240);
    // Bottom-left block: three white pixels and one black, rounded halves up.
    EXPECT_EQ(half[54], (3 * 248 + 2) / 4);
    EXPECT_EQ(half[55], (3 * 252 + 2) / 4);
    // A pure white block gives 248, 252, 248.
    EXPECT_EQ(half[57], 248);
    EXPECT_EQ(half[58], 252);
    EXPECT_EQ(half[59], 248);
    EXPECT_FALSE(plat::fileExists(prefix + "0002.BMP"));
    EXPECT_EQ(film.nextFileNumber(), 2);
}

TEST_F(VideoRecordingTest, AFrameIsSkippedWhenTheTargetCannotBeLocked) {
    openDisplay();
    ASSERT_EQ(film.init(1, &lib), 1);
    film.setCapture(8, 0, 100, 100, 1);
    lib.primary().setLockable(false);
    EXPECT_EQ(film.captureFrame(), 1);
    EXPECT_EQ(film.framesCaptured(), 0);
    film.setCapture(600, 0, 100, 100, 1);
    lib.primary().setLockable(true);
    EXPECT_EQ(film.captureFrame(), 1) << "a rectangle off the screen is skipped as well";
    EXPECT_EQ(film.framesCaptured(), 0);
}

}  // namespace
