/*
 * Checks how the start-up settings travel between the settings store and the global application
 * state. The tests write machine and user values into a registry file in a temporary directory,
 * named by an environment variable, call the game's own read and write functions, and compare the
 * globals these fill. Since those globals outlive a single read, the state is reset wherever an
 * older value could pass for a fresh one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "platform/files.h"
#include "platform/settings_store.h"
#include "test_support.h"

using apptest::DwordValue;
using apptest::StringValue;

namespace {

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { resetAppState(); }

    // Must stay declared before registry_, whose initializer asks it for the file's path.
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
};

}  // namespace

TEST_F(RegistryTest, ReadsThePathsAndTheOptionalValues) {
    apptest::writeMachineValues(apptest::requiredPaths("/games/veskarn"),
                                {{"AppVersion", 7}, {"AppLanguage", 0x10001}});
    apptest::writeUserValues({{"LastID", "Kira"}}, {{"Brightness", 6}});

    ASSERT_EQ(readRegistry(), 1);
    EXPECT_STREQ(pathApp, "/games/veskarn");
    EXPECT_EQ(dataFilePath, "/games/veskarn/Veskarn.dat");
    EXPECT_EQ(musicFilePath, "/games/veskarn/cd/music/Music.dat");
    EXPECT_STREQ(pathCdVideo, "/games/veskarn/cd/video");
    EXPECT_EQ(appState.appVersion, 7);
    // 0x10001 is 65537; without the bits above the low 16 it is 1, which also differs from the 2
    // expected when no language is stored.
    EXPECT_EQ(appState.appLanguage, 1) << "the low 16 bits";
    EXPECT_STREQ(appState.lastId, "Kira");
    EXPECT_EQ(appState.brightness, 6);
}

TEST_F(RegistryTest, AMissingOrOversizedPathFailsTheRead) {
    // The first three entries name the value to leave out. The last two match no value's name, so
    // the filter below drops nothing for them.
    for (const char* missing : {"pathApp", "pathCdMusic", "pathCdVideo", "too long", "no key"}) {
        // A new directory for each case keeps the values written for the one before out of this
        // read.
        testsupport::TempDir dir;
        apptest::ScopedEnv registry("VESKARN_REGISTRY", dir.file("registry.ini"));
        std::vector<StringValue> values;
        for (StringValue v : apptest::requiredPaths("/games/veskarn")) {
            // The slash and kPathSize - 1 letters make kPathSize characters, one too many once the
            // terminator is counted.
            if (std::string(missing) == "too long" && std::string(v.name) == "pathCdVideo")
                v.value = "/" + std::string(kPathSize - 1, 'v');  // no room for the terminator
            if (v.name != std::string(missing)) values.push_back(v);
        }
        if (std::string(missing) != "no key") apptest::writeMachineValues(values);
        EXPECT_EQ(readRegistry(), 0) << missing;
    }
}

TEST_F(RegistryTest, VersionLanguageBrightnessAndLastIdEdgeCases) {
    struct Case {
        const char* what;
        std::vector<DwordValue> machine;
        std::vector<StringValue> userStrings;
        std::vector<DwordValue> userDwords;
        int32_t version;
        uint16_t language;
        int32_t brightness;
        const char* lastId;
    };
    const std::string forty(40, 'n');
    // The first row gives the defaults: version 0, language 2, brightness 4, no name. The limit of
    // 8 applies to the unsigned value, so 0xFFFFFFFF ends at 8 and not at 0, while a stored 0 is
    // kept and not taken for a missing value.
    const Case cases[] = {
        {"nothing optional", {}, {}, {}, 0, 2, 4, ""},
        {"AppVersionEx wins", {{"AppVersion", 3}, {"AppVersionEx", 9}}, {}, {}, 9, 2, 4, ""},
        {"AppVersionEx alone", {{"AppVersionEx", 5}}, {}, {}, 5, 2, 4, ""},
        {"brightness above 8", {}, {}, {{"Brightness", 200}}, 0, 2, 8, ""},
        {"brightness negative is huge unsigned", {}, {}, {{"Brightness", 0xFFFFFFFFu}}, 0, 2, 8, ""},
        {"brightness 0", {}, {}, {{"Brightness", 0}}, 0, 2, 0, ""},
        {"LastID of 40 characters keeps 31", {}, {{"LastID", forty}}, {}, 0, 2, 4, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        apptest::ScopedEnv registry("VESKARN_REGISTRY", dir.file("registry.ini"));
        apptest::writeMachineValues(apptest::requiredPaths("/games/veskarn"), c.machine);
        if (!c.userStrings.empty() || !c.userDwords.empty()) apptest::writeUserValues(c.userStrings, c.userDwords);
        // SetUp resets only once per test, so without this a row could pass on what the row before
        // it left.
        resetAppState();
        ASSERT_EQ(readRegistry(), 1) << c.what;
        EXPECT_EQ(appState.appVersion, c.version) << c.what;
        EXPECT_EQ(appState.appLanguage, c.language) << c.what;
        EXPECT_EQ(appState.brightness, c.brightness) << c.what;
        EXPECT_STREQ(appState.lastId, c.lastId) << c.what;
    }
}

TEST_F(RegistryTest, UserValuesWrittenAreReadBack) {
    std::strcpy(appState.lastId, "Oren");
    appState.brightness = 3;
    writeUserSetting(USER_SETTING_LAST_ID);
    writeUserSetting(USER_SETTING_BRIGHTNESS);
    // Wipes the values set above; otherwise the comparisons would hold even if nothing were read
    // back.
    resetAppState();
    readUserSetting(USER_SETTING_LAST_ID);
    readUserSetting(USER_SETTING_BRIGHTNESS);
    EXPECT_STREQ(appState.lastId, "Oren");
    EXPECT_EQ(appState.brightness, 3);

    plat::SettingsKey key;
    ASSERT_TRUE(key.open(plat::SettingsScope::User, apptest::kGameKey, false));
    std::string stored;
    ASSERT_TRUE(key.readString("LastID", stored));
    EXPECT_EQ(stored, "Oren") << "the name only, not its buffer's padding";
}

TEST_F(RegistryTest, OnlineHostComesFromTheStoreOrTheDefault) {
    readOnlineHostName();
    EXPECT_STREQ(onlineHostName, kDefaultOnlineHost) << "no installation key";
    apptest::writeMachineValues({{"OnlineHost", "lobby.example.org"}});
    readOnlineHostName();
    EXPECT_STREQ(onlineHostName, "lobby.example.org");
    // kHostNameSize letters leave no room for the terminator. The name read just before must give
    // way to the default too.
    apptest::writeMachineValues({{"OnlineHost", std::string(kHostNameSize, 'h')}});
    readOnlineHostName();
    EXPECT_STREQ(onlineHostName, kDefaultOnlineHost) << "a name that does not fit is not cut";
}
