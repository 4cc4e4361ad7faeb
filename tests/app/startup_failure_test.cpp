// Start-ups that fail, run on the real program: what the player is told and
// how the process ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "demo_copy.h"
#include "platform/files.h"
#include "platform/system.h"
#include "test_support.h"

using testsupport::runProcess;

namespace {

// This tail closes the bracket that each expected message opens before naming its cause. It ends
// with the newline, so a test that compares the whole output with it also proves that nothing is
// printed afterwards.
const std::string kHowToStart = "; start the game with scripts/play, or set VESKARN_REGISTRY to its settings file)\n";

// Each test gets its own copy of the demo installation, damages one thing in it or in its
// settings, and runs the game as a separate process. The exit code, the printed output and the log
// in the installation folder are then the only evidence, so the expectations repeat the program's
// wording exactly.
class StartupFailureTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no game is run on a
        // half-copied installation.
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }

    testsupport::ProcessResult runGame() const {
        return runProcess({VESKARN_GAME_BINARY}, {"VESKARN_REGISTRY=" + registryPath_});
    }
    // A data file that has everything but the game's texts.
    void removeStrings() const {
        // The new file replaces the copied one and holds a single section. It can still be opened,
        // so start-up fails on the absent [STRING] section and not on the file itself.
        DataFileWriter data;
        data.addSection("[STRING_MENU]", buildStringSection({"menu"}));
        ASSERT_TRUE(data.write(dir_.file("Veskarn.dat")));
    }

    // The order of these members matters: the path is built from the folder, and the variables
    // from both. Destruction runs the other way, so the folder is the last to go.
    testsupport::TempDir dir_;
    std::string registryPath_ = dir_.file("registry.ini");
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", registryPath_};
    // The lock of each run lives and goes with its installation.
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

}  // namespace

TEST_F(StartupFailureTest, MissingInstallationValuesFailWithTheRegistryMessageNamingTheValue) {
    struct Case {
        const char* what;
        uint16_t language;
    };
    // The language is read after the paths, so these boxes are always English.
    const Case cases[] = {{"pathCdVideo", 2}, {"pathApp", 1}};
    for (const Case& c : cases) {
        // A fresh settings file for each case keeps a value written for the previous case from
        // standing in for the one left out now.
        testsupport::TempDir dir;
        const std::string registry = dir.file("registry.ini");
        {
            // The variable directs writeMachineValues to this case's file and is needed only
            // inside this block; the game below is given the same path explicitly.
            apptest::ScopedEnv use("VESKARN_REGISTRY", registry);
            std::vector<apptest::StringValue> values;
            // The paths still point at the fixture's complete installation, so the omitted value
            // is the only thing wrong. In the first case everything but pathCdVideo is written.
            for (const apptest::StringValue& v : apptest::requiredPaths(dir_.path()))
                if (std::string(v.name) != c.what) values.push_back(v);
            apptest::writeMachineValues(values, {{"AppLanguage", c.language}});
        }
        const testsupport::ProcessResult result =
            runProcess({VESKARN_GAME_BINARY}, {"VESKARN_REGISTRY=" + registry});
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_EQ(result.output, "Error: System registry corrupted (the settings file " + registry + " has no usable value " +
                                     c.what + ": missing, or longer than 255 characters" + kHowToStart);
    }
    EXPECT_FALSE(plat::fileExists(dir_.file("Veskarn.log"))) << "the log comes later";
}

// What a new user meets: each failure names its cause and ends with code 1.
TEST_F(StartupFailureTest, EachFailedStartNamesItsCauseAndExitsWithOne) {
    // A plain file stands where a folder is needed, so creating "veskarn" beneath it fails
    // whatever rights the user running the tests has.
    testsupport::writeFile(dir_.file("not-a-folder"), "");
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::string message;
    };
    const std::string missingSettings = dir_.file("nowhere.ini");
    // The messages are beginnings, not whole outputs: the lock message, for one, stops at the
    // colon where the cause follows.
    const Case cases[] = {
        {"no settings file", {"VESKARN_REGISTRY=" + missingSettings},
         "Error: System registry corrupted (the settings file " + missingSettings + " does not exist" + kHowToStart},
        {"no lock", {"XDG_RUNTIME_DIR=" + dir_.file("not-a-folder")},
         "Error: Cannot create the folder " + dir_.file("not-a-folder") + "/veskarn for the lock file: "},
        {"no display", {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="},
         "Error: Cannot create the application window (no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> env = {"VESKARN_REGISTRY=" + registryPath_};
        // The case's entries go after the common one. The first case therefore names
        // VESKARN_REGISTRY twice, and its expected message needs the later path, nowhere.ini, to
        // win.
        env.insert(env.end(), c.env.begin(), c.env.end());
        const testsupport::ProcessResult result = runProcess({VESKARN_GAME_BINARY}, env);
        EXPECT_EQ(result.exitCode, 1) << c.what;
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // output begins with the message and any other result is a failure.
        EXPECT_EQ(result.output.rfind(c.message, 0), 0u) << c.what << ": " << result.output;
    }
    // The window is the first step after the log has started: its failure stays there.
    EXPECT_NE(testsupport::readFile(dir_.file("Veskarn.log"))
                  .find("Fatal error: Cannot create the application window (no display"),
              std::string::npos);
}

TEST_F(StartupFailureTest, AnInstallationFolderThatDoesNotExistIsNamed) {
    const std::string gone = dir_.file("gone");
    apptest::writeMachineValues({{"pathApp", gone}});
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Error: System registry corrupted (the folder " + gone + " named by pathApp in " +
                                 registryPath_ + " does not exist" + kHowToStart);
}

TEST_F(StartupFailureTest, AMissingDataFileIsFatalAndStaysInTheLog) {
    ASSERT_TRUE(plat::removeFile(dir_.file("Veskarn.dat")));
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    const std::string cause =
        "cannot open the data file " + dir_.file("Veskarn.dat") + ": No such file or directory";
    EXPECT_EQ(result.output, "Cannot read strings (" + cause + ")\n");
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    // The log must end with the step, the refused section and the fatal text in this order.
    // Comparing the end, not searching, also shows that nothing was logged later.
    const std::string tail = "Reading strings...\nError: section [STRING] of " + dir_.file("Veskarn.dat") +
                             " refused: " + cause + "\nFatal error: Cannot read strings (" + cause + ")\n";
    // Without this check a shorter log would make the unsigned subtraction below wrap round, and
    // substr would throw instead of reporting a failure.
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << "the log shows the step that failed and why";
}

TEST_F(StartupFailureTest, MissingStringsAreFatalAndNameTheSection) {
    removeStrings();
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Cannot read strings (the data file " + dir_.file("Veskarn.dat") +
                                 " has no readable section [STRING])\n");
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    EXPECT_NE(log.find("Reading strings...\nError: section [STRING] of " + dir_.file("Veskarn.dat") +
                       " refused: the data file " + dir_.file("Veskarn.dat") + " has no readable section [STRING]\n"),
              std::string::npos)
        << "the log shows the step that failed: " << log;
}

TEST_F(StartupFailureTest, ALibraryThatFailsEndsTheGameWithItsText) {
    // The game's texts and campaigns are there, the research tables are not.
    DataFileWriter data;
    // Strings and campaigns are read before the research tables, so both must be present for
    // start-up to get as far as the step under test.
    addDemoStrings(data);
    addDemoCampaigns(data);
    ASSERT_TRUE(data.write(dir_.file("Veskarn.dat")));
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Cannot read the research tables. (the data file " + dir_.file("Veskarn.dat") +
                                 " has no readable section [RESEARCH])\n");
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    EXPECT_NE(log.find("Initializing research tree...\n"), std::string::npos);
    EXPECT_EQ(log.find("Initializing saveControl..."), std::string::npos) << "nothing after the failure";
}

TEST_F(StartupFailureTest, FatalTextsFollowTheLanguage) {
    removeStrings();
    // The Portuguese text expected below cannot come from the data file, whose [STRING] section is
    // gone; only the language setting selects it.
    apptest::writeMachineValues({}, {{"AppLanguage", 1}});
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output.rfind("Falha na leitura das strings (", 0), 0u) << result.output;
}

TEST_F(StartupFailureTest, ASecondCopyExitsAtOnceWithoutAWord) {
    // The test process plays the first copy. The fixture's XDG_RUNTIME_DIR keeps this lock apart
    // from that of a game running elsewhere on the machine.
    ASSERT_TRUE(plat::acquireSingleInstance(plat::singleInstanceLockPath()));
    const testsupport::ProcessResult result = runGame();
    // The lock is held until the child has ended; released sooner, the game could take it and
    // start normally.
    plat::releaseSingleInstance();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(plat::fileExists(dir_.file("Veskarn.log")));
}

TEST_F(StartupFailureTest, MissingCampaignListsAreFatalAndNameTheSection) {
    DataFileWriter data;
    // With the strings present, start-up passes that step and stops at the campaign lists, between
    // the two log lines checked below.
    addDemoStrings(data);
    ASSERT_TRUE(data.write(dir_.file("Veskarn.dat")));
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("has no readable section [CAMPAIGN]"), std::string::npos) << result.output;
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    EXPECT_NE(log.find("Initializing configuration...\n"), std::string::npos);
    EXPECT_EQ(log.find("Initializing load library..."), std::string::npos) << "nothing after the failure";
}
