// The film recorder's settings and its start-up and shutdown steps.
#include "app/film_recorder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app_test_support.h"
#include "base/app_state.h"
#include "engine/graphics_lib.h"
#include "engine/video_recording_lib.h"
#include "platform/files.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

// Each test gets its own temporary installation folder with a registry file inside it, so values
// written to the registry stay with that test. The recorder and its settings are globals, which is
// why TearDown releases the one and switches the other off.
class FilmRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        // The last byte is left alone so that the path keeps its terminator; TearDown zeroes the
        // whole array for the next test.
        std::strncpy(pathApp, dir.path().c_str(), sizeof pathApp - 1);
    }
    void TearDown() override {
        videoRecording.release();
        appState.filmRecording = 0;
        std::memset(pathApp, 0, sizeof pathApp);
    }
    testsupport::TempDir dir;
    // Declared after dir because its initializer asks dir for a path, and members are built in
    // declaration order.
    apptest::ScopedEnv registry{"VESKARN_REGISTRY", dir.file("registry.ini")};
};

TEST_F(FilmRecorderTest, IsOffUnlessTheSettingSwitchesItOn) {
    readFilmSettings();
    EXPECT_EQ(appState.filmRecording, 0);
    // Starting while switched off counts as success, and no frame is reserved.
    EXPECT_TRUE(startFilmRecorder());
    EXPECT_EQ(videoRecording.frameCapacity(), 0);

    apptest::writeMachineValues({}, {{"FilmRecording", 1}, {"FilmBufferMB", 2}, {"FilmScale", 99}});
    readFilmSettings();
    EXPECT_EQ(appState.filmRecording, 1);
    EXPECT_EQ(appState.filmBufferMB, 2);
    EXPECT_EQ(appState.filmScale, 1) << "an unusable scale keeps the default";
}

TEST_F(FilmRecorderTest, FramesCapturedInARunAreWrittenAtShutdown) {
    ASSERT_TRUE(plat::initVideo());
    ASSERT_TRUE(plat::createWindow("film", plat::defaultWindowProc));
    cGraphicsLib graphics;
    graphicsLib = &graphics;
    ASSERT_EQ(graphics.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
    ASSERT_EQ(graphics.setDisplayMode(640, 480, 16), 1);
    apptest::writeMachineValues({}, {{"FilmRecording", 1}, {"FilmBufferMB", 1}, {"FilmScale", 2}});
    readFilmSettings();
    ASSERT_TRUE(startFilmRecorder());
    videoRecording.setCapture(8, 0, 624, 480, appState.filmScale);
    ASSERT_EQ(videoRecording.captureFrame(), 1);
    writeFilmAtShutdown();
    EXPECT_TRUE(plat::fileExists(plat::joinPath(dir.path(), "Screenshots/FILM0000.BMP")));
    // One captured frame gives one file, numbered from 0000.
    EXPECT_FALSE(plat::fileExists(plat::joinPath(dir.path(), "Screenshots/FILM0001.BMP")));
    // graphics is a local, so the global pointer is cleared before the object behind it is
    // released and goes out of scope.
    graphicsLib = nullptr;
    graphics.release();
    plat::destroyWindow();
    plat::quitVideo();
}

}  // namespace
