// The real program sent SIGINT or SIGTERM on each kind of screen (the intro
// film, the menu, a battle): it leaves by its own quit road, with code 0, its
// log closed and its lock removed, however many signals come.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "demo_copy.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

using apptest::RunningGame;

class StopSignal : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    std::vector<std::string> env() const {
        return {"VESKARN_REGISTRY=" + dir_.file("registry.ini"), "XDG_RUNTIME_DIR=" + dir_.path(),
                "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    }
    // No lock file is left in the game's lock folder.
    bool lockLeft() const {
        for (const plat::DirEntry& e : plat::listDirectory(dir_.file("veskarn")))
            if (!e.isDirectory) return true;
        return false;
    }

    testsupport::TempDir dir_;
};

struct Screen {
    const char* what;
    const char* battleMap;  // VESKARN_BATTLE, or null for the road through the intro
    const char* upLine;     // the log line that says the screen is up
    const char* notReached; // a line the game must not reach after the signal
};

}  // namespace

TEST_F(StopSignal, EachScreenEndsByItsQuitRoadWithCodeZero) {
    const Screen screens[] = {
        {"intro film", nullptr, "Playing PAF file...", "[Initializing Menu]"},
        {"menu", nullptr, "Running menu...", "[Initializing Battle]"},
        {"battle", "Skirmish.MAP", "Running battle...", "[Initializing Menu]"},
    };
    for (const Screen& s : screens) {
        for (int sig : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(s.what) + (sig == SIGTERM ? ", SIGTERM" : ", SIGINT"));
            plat::removeFile(dir_.file("Veskarn.log"));
            std::vector<std::string> env = this->env();
            if (s.battleMap) env.push_back(std::string("VESKARN_BATTLE=") + s.battleMap);
            RunningGame game(dir_.path(), env);
            ASSERT_TRUE(game.waitForLog(s.upLine)) << game.output() << game.log();
            // A second signal on the heels of the first changes nothing.
            game.signal(sig);
            game.signal(sig);
            EXPECT_EQ(game.waitForExit(), 0) << game.output();
            const std::string log = game.log();
            EXPECT_EQ(log.find(s.notReached), std::string::npos) << log;
            EXPECT_NE(log.find("[Closing Application]"), std::string::npos) << log;
            EXPECT_NE(log.find("[Memory Statistics]"), std::string::npos) << "the log was closed: " << log;
            if (s.battleMap) {
                EXPECT_NE(log.find("[Closing Battle]"), std::string::npos) << log;
            }
            EXPECT_FALSE(lockLeft());
        }
    }
}
