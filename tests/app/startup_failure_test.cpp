// Start-ups that fail, run on the real program: what the player is told and
// how the process ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "demo_installation.h"
#include "platform/files.h"
#include "platform/system.h"
#include "test_support.h"

using testsupport::runProcess;

namespace {

class StartupFailureTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(writeDemoInstallation(dir_.path(), error)) << error;
    }

    testsupport::ProcessResult runGame() const {
        return runProcess({VESKARN_GAME_BINARY}, {"VESKARN_REGISTRY=" + registryPath_});
    }
    // A data file that has everything but the game's texts.
    void removeStrings() const {
        DataFileWriter data;
        data.addSection("[STRING_MENU]", buildStringSection({"menu"}));
        ASSERT_TRUE(data.write(dir_.file("Veskarn.dat")));
    }

    testsupport::TempDir dir_;
    std::string registryPath_ = dir_.file("registry.ini");
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", registryPath_};
};

}  // namespace

TEST_F(StartupFailureTest, MissingInstallationValuesEndQuietlyWithTheRegistryMessage) {
    struct Case {
        const char* what;
        uint16_t language;
        const char* message;
    };
    const Case cases[] = {
        {"pathCdVideo", 2, "Error: System registry corrupted\n"},
        // The language is read after the paths, so this box is always English.
        {"pathApp", 1, "Error: System registry corrupted\n"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const std::string registry = dir.file("registry.ini");
        {
            apptest::ScopedEnv use("VESKARN_REGISTRY", registry);
            std::vector<apptest::StringValue> values;
            for (const apptest::StringValue& v : apptest::requiredPaths(dir_.path()))
                if (std::string(v.name) != c.what) values.push_back(v);
            apptest::writeMachineValues(values, {{"AppLanguage", c.language}});
        }
        const testsupport::ProcessResult result =
            runProcess({VESKARN_GAME_BINARY}, {"VESKARN_REGISTRY=" + registry});
        EXPECT_EQ(result.exitCode, 0) << c.what;
        EXPECT_EQ(result.output, c.message) << c.what;
    }
    EXPECT_FALSE(plat::fileExists(dir_.file("Veskarn.log"))) << "the log comes later";
}

TEST_F(StartupFailureTest, MissingStringsAreFatal) {
    removeStrings();
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("Cannot read strings\n"), std::string::npos) << result.output;
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    const std::string tail = "[Initializing Application]\nAllocating memory...\nReading strings...\n"
                             "Error: section [STRING] of " + dir_.file("Veskarn.dat") + " refused: section not found\n";
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << "the log shows the step that failed";
}

TEST_F(StartupFailureTest, ALibraryThatFailsEndsTheGameWithItsText) {
    // The game's texts are there, the research tables are not.
    DataFileWriter data;
    addDemoStrings(data);
    ASSERT_TRUE(data.write(dir_.file("Veskarn.dat")));
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("Cannot read the research tables.\n"), std::string::npos) << result.output;
    const std::string log = testsupport::readFile(dir_.file("Veskarn.log"));
    EXPECT_NE(log.find("Initializing research tree...\n"), std::string::npos);
    EXPECT_EQ(log.find("Initializing saveControl..."), std::string::npos) << "nothing after the failure";
}

TEST_F(StartupFailureTest, FatalTextsFollowTheLanguage) {
    removeStrings();
    apptest::writeMachineValues({}, {{"AppLanguage", 1}});
    const testsupport::ProcessResult result = runGame();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("Falha na leitura das strings\n"), std::string::npos) << result.output;
}

TEST_F(StartupFailureTest, ASecondCopyExitsAtOnceWithoutAWord) {
    ASSERT_TRUE(plat::acquireSingleInstance(plat::singleInstanceLockPath()));
    const testsupport::ProcessResult result = runGame();
    plat::releaseSingleInstance();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(plat::fileExists(dir_.file("Veskarn.log")));
}
