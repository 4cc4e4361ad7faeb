// The configuration: the player's settings file, the campaign progress kept
// in it, and the packed maps of the data file.
#include <gtest/gtest.h>

#include "net/communication_lib.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/configuration.h"
#include "base/app_state.h"
#include "base/log_file.h"
#include "battle/battle.h"
#include "data_file_writer.h"
#include "engine/input_lib.h"
#include "demo_content.h"
#include "map_writer.h"
#include "platform/files.h"
#include "test_support.h"
#include "world/map/map_info_reader.h"

using testsupport::TempDir;

namespace {

// Runs a cConfiguration against a temporary player folder: settings records go to disk as raw
// bytes, are loaded, and the result is read back from the object, from appState and from the file
// saved again. The fixture points pathApp at that folder and puts small fixed functions into the
// map reader and configuration hooks, so much of the state under test is global and has to be put
// back after each test. Campaign and map tests first build a demo data file and load it. The last
// tests check what applicationBattleEnvironment takes from the global set-up and settings.
uint16_t switchesOfTheBattle() { return 0xBEEF; }
bool anyTitleFits(const char*) { return true; }
int voiceLoads = 0;
// Keeps the offset of the latest call. SetUp resets voiceLoads but not this, so read it only after
// a load in the same test.
int64_t voiceMapStart = 0;
// Reports success without touching any sound, leaving a count and an offset from which a test can
// tell that opening a map asked for its clips.
int countVoiceLoads(const char*, int32_t, int64_t mapStart) {
    ++voiceLoads;
    voiceMapStart = mapStart;
    return 1;
}

class Configuration : public ::testing::Test {
protected:
    void SetUp() override {
        resetAppState();
        std::snprintf(pathApp, sizeof(pathApp), "%s", dir_.path().c_str());
        ASSERT_TRUE(plat::createDirectories(dir_.file("Players/Ann")));
        std::strcpy(appState.playerName, "Ann");
        // Taken before the two overrides below, or TearDown would put the test's own functions
        // back.
        savedHooks_ = mapReaderHooks;
        mapReaderHooks.titleFits = anyTitleFits;
        mapReaderHooks.loadVoiceClips = countVoiceLoads;
        configurationHooks.battleSwitches = switchesOfTheBattle;
        voiceLoads = 0;
        config_ = std::make_unique<cConfiguration>();
    }
    // Runs before the members are destroyed, so config_ is still alive while the hooks and pathApp
    // are reset.
    void TearDown() override {
        mapReaderHooks = savedHooks_;
        configurationHooks = {};
        pathApp[0] = 0;
    }

    std::string settingsFile() const { return dir_.file("Players/Ann/VESKARN.CFG"); }

    // Writes the record's memory image without checking any field, which lets tests store
    // out-of-range values that the loader has to reject.
    void writeSettings(const tPlayerSettings& s) {
        const auto* p = reinterpret_cast<const uint8_t*>(&s);
        testsupport::writeBytes(settingsFile(), std::vector<uint8_t>(p, p + sizeof(s)));
    }
    tPlayerSettings storedSettings() const {
        tPlayerSettings s;
        const std::vector<uint8_t> bytes = testsupport::readBytes(settingsFile());
        EXPECT_EQ(bytes.size(), sizeof(s));
        // Copies the smaller of the two sizes: the size check above does not stop the function,
        // and a short file must not be read past its end.
        std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof(s)));
        return s;
    }
    // Starts from the defaults and changes fields whose default is known to differ: a replaced
    // file shows difficulty 1 and reserved byte 0, a kept one shows 2 and 42.
    static tPlayerSettings customised() {
        tPlayerSettings s;
        defaultPlayerSettings(s);
        s.difficulty = 2;
        s.gameSpeed = 4;
        s.reserved[100] = 42;
        return s;
    }

    void loadDemoCampaigns() {
        DataFileWriter data;
        addDemoStrings(data);
        addDemoCampaigns(data);
        ASSERT_TRUE(data.write(dir_.file("Veskarn.dat")));
        ASSERT_EQ(config_->loadCampaigns(dir_.file("Veskarn.dat"), "[CAMPAIGN]"), 1);
    }

    TempDir dir_;
    tMapReaderHooks savedHooks_;
    // Declared after dir_, so it is destroyed first, while the directory object still exists.
    std::unique_ptr<cConfiguration> config_;
};

}  // namespace

TEST_F(Configuration, AFreshConfigurationHasTheMusicLevelAndItsVolume) {
    EXPECT_EQ(config_->settings().musicLevel, 13);
    EXPECT_EQ(config_->settings().musicVolume, 82);
    // Difficulty is 0 here but 1 once defaults are loaded for a player, so constructing the object
    // is not the same as loading the defaults.
    EXPECT_EQ(config_->settings().difficulty, 0);
}

TEST_F(Configuration, AValidSettingsFileIsLoadedAsItStands) {
    writeSettings(customised());
    ASSERT_EQ(config_->loadPlayerSettings("Ann"), 1);
    EXPECT_EQ(config_->settings().difficulty, 2);
    EXPECT_EQ(config_->settings().gameSpeed, 4);
    // customised() leaves the mouse speed alone, so 128 comes from the default speed.
    EXPECT_EQ(config_->mouseSensitivity(), 128);
    EXPECT_EQ(config_->readPlayerProfile("Ann"), 2);
    ASSERT_EQ(config_->savePlayerSettings(0), 1);
    EXPECT_EQ(storedSettings().reserved[100], 42) << "reserved bytes go back unchanged";
}

// A file-size limit makes every write past 1,000 bytes fail, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. Ignoring it makes the oversized write return an
        // error instead, so it must be in place before the limit drops.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Lowers only the soft limit. The hard limit stays as it was, which lets the destructor
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler, so no moment is left with a low limit and
        // a deadly signal.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

TEST_F(Configuration, ASaveThatFailsHalfWayKeepsTheOldFile) {
    writeSettings(customised());
    ASSERT_EQ(config_->loadPlayerSettings("Ann"), 1);
    // Memory now says 1 while the file says 2, so the difficulty read back tells which save
    // reached the disk.
    config_->settings().difficulty = 1;
    {
        // The record is 2,344 bytes, so a limit of 1,000 breaks the write part way. The block ends
        // before the checks, and the later save runs without the limit.
        FileSizeLimit full(1000);
        EXPECT_EQ(config_->savePlayerSettings(0), 0);
    }
    EXPECT_EQ(storedSettings().difficulty, 2) << "the settings of before stay whole";
    EXPECT_EQ(storedSettings().reserved[100], 42);
    EXPECT_EQ(plat::listDirectory(dir_.file("Players/Ann")).size(), 1u) << "no temporary file is left";
    ASSERT_EQ(config_->savePlayerSettings(0), 1);
    EXPECT_EQ(storedSettings().difficulty, 1);
}

TEST_F(Configuration, TheMouseSpeedReachesTheCursor) {
    cInputLib input;
    inputLib = &input;
    // Each load has to pass the speed on to the global inputLib: 0 gives 64, 2 gives 128 and 4
    // gives 256.
    for (auto [speed, sensitivity] : {std::pair{0, 64}, {4, 256}, {2, 128}}) {
        tPlayerSettings s = customised();
        s.mouseSpeed = speed;
        writeSettings(s);
        ASSERT_EQ(config_->loadPlayerSettings("Ann"), 1);
        EXPECT_EQ(input.sensitivity(), sensitivity) << "mouse speed " << speed;
    }
    // input lives on this function's stack, so the global must let go of it before the test
    // returns.
    inputLib = nullptr;
}

TEST_F(Configuration, BadSettingsFilesAreReplacedByTheDefaults) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    tPlayerSettings s = customised();
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    const std::vector<uint8_t> good(p, p + sizeof(s));
    // The valid length is 2,344 bytes; one case drops the last byte and the other gains a zero, so
    // the fields stay valid and the length alone is wrong.
    std::vector<Case> cases = {{"2,343 bytes", {good.begin(), good.end() - 1}}, {"2,345 bytes", good}};
    cases[1].bytes.push_back(0);
    // Each value lies one step outside the accepted range of 9600 to 256000, whose two ends are
    // tested further down.
    for (auto [value, what] : {std::pair{9599, "baud 9599"}, {256001, "baud 256001"}}) {
        tPlayerSettings bad = customised();
        bad.baudRate = value;
        const auto* b = reinterpret_cast<const uint8_t*>(&bad);
        cases.push_back({what, {b, b + sizeof(bad)}});
    }
    tPlayerSettings delay = customised();
    delay.scrollDelay = 6;  // although its scroll speed is valid
    const auto* d = reinterpret_cast<const uint8_t*>(&delay);
    cases.push_back({"scroll delay 6", {d, d + sizeof(delay)}});
    cLogFile log;
    log.open(dir_.file("Veskarn.log"));
    logFile = &log;
    for (const Case& c : cases) {
        testsupport::writeBytes(settingsFile(), c.bytes);
        // Set away from the defaults on each pass, so finding 0 and 4 afterwards proves that this
        // load wrote them.
        appState.displayMode = 2;
        appState.brightness = 7;
        ASSERT_EQ(config_->loadPlayerSettings("Ann"), 1);
        EXPECT_EQ(config_->settings().difficulty, 1) << c.what;
        EXPECT_EQ(appState.displayMode, 0) << c.what;
        EXPECT_EQ(appState.brightness, 4) << c.what;
        const tPlayerSettings stored = storedSettings();
        EXPECT_EQ(stored.difficulty, 1) << c.what << ": the defaults are written back";
        EXPECT_EQ(stored.reserved[100], 0) << c.what;
        // The damaged file, campaign progress and all, is kept beside; the
        // log and the menu are told which file and why.
        EXPECT_EQ(testsupport::readBytes(settingsFile() + ".bad"), c.bytes) << c.what;
        EXPECT_NE(config_->settingsDamage().find(settingsFile()), std::string::npos) << c.what;
        // The log is still open here, so its entry must already have reached the file.
        EXPECT_NE(testsupport::readFile(dir_.file("Veskarn.log")).find(config_->settingsDamage() + "; it is kept as"),
                  std::string::npos)
            << c.what;
    }
    logFile = nullptr;
    // The scroll delay case ran last, so its reason is the one still held.
    EXPECT_NE(config_->settingsDamage().find("its scroll delay is out of range"), std::string::npos) << config_->settingsDamage();
    // A sound file, and a player without one yet, are no damage.
    ASSERT_EQ(config_->loadPlayerSettings("Ann"), 1);
    // The last pass wrote the defaults back over the damaged file, so this load meets a valid one
    // and clears the old message.
    EXPECT_EQ(config_->settingsDamage(), "");
    ASSERT_TRUE(plat::createDirectories(dir_.file("Players/Bob")));
    ASSERT_EQ(config_->loadPlayerSettings("Bob"), 1);
    EXPECT_EQ(config_->settingsDamage(), "");
    EXPECT_FALSE(plat::fileExists(dir_.file("Players/Bob/VESKARN.CFG.bad")));
    EXPECT_EQ(config_->readPlayerProfile("Nobody"), 0);
}

TEST_F(Configuration, TheBaudRateLimitsAreAccepted) {
    for (int32_t baud : {9600, 256000}) {
        tPlayerSettings s = customised();
        s.baudRate = baud;
        writeSettings(s);
        config_->loadPlayerSettings("Ann");
        EXPECT_EQ(config_->settings().baudRate, baud);
    }
}

TEST_F(Configuration, TheResolutionFallsBackToWhatTheDisplayHas) {
    const struct {
        int32_t stored;
        int32_t has800;
        int32_t has1024;
        int32_t loaded;
    } cases[] = {{2, 1, 0, 1}, {2, 0, 0, 0}, {2, 1, 1, 2}, {1, 0, 1, 0}, {0, 1, 1, 0}};
    for (const auto& c : cases) {
        tPlayerSettings s = customised();
        s.resolution = c.stored;
        writeSettings(s);
        // What the display has must be known before the load, since loading does the fitting.
        appState.has800x600 = c.has800;
        appState.has1024x768 = c.has1024;
        config_->loadPlayerSettings("Ann");
        EXPECT_EQ(appState.displayMode, c.loaded) << c.stored;
        EXPECT_EQ(config_->settings().resolution, c.loaded) << c.stored;
        config_->savePlayerSettings(0);
        EXPECT_EQ(storedSettings().resolution, c.loaded) << "written back as the fitted value";
    }
}

TEST_F(Configuration, AnEmptyPlayerNameNeitherLoadsNorSaves) {
    appState.playerName[0] = 0;
    ASSERT_EQ(config_->loadPlayerSettings(""), 1);
    EXPECT_EQ(config_->settings().difficulty, 1) << "the defaults serve";
    EXPECT_EQ(config_->savePlayerSettings(0), 0);
    EXPECT_FALSE(plat::fileExists(dir_.file("Players/VESKARN.CFG")));
    EXPECT_FALSE(plat::fileExists(dir_.file("Players/Ann/VESKARN.CFG")));
    EXPECT_EQ(config_->loadPlayerSettings("../Ann"), 1);
    EXPECT_FALSE(plat::fileExists(settingsFile())) << "a name that is not plain is no player either";
}

TEST_F(Configuration, SavingWithTheCarryFlagHandsAWonMissionsSwitchesOn) {
    // Starts at 1 so that the first save, with a non-zero battle result, has to clear it rather
    // than merely leave it alone.
    appState.carrySwitches = 1;
    std::strcpy(appState.nextMapName, "CAMP02.MAP");
    appState.battleResult[0] = 1;
    ASSERT_EQ(config_->savePlayerSettings(1), 1);
    EXPECT_EQ(appState.carrySwitches, 0) << "a lost battle carries nothing";
    appState.battleResult[0] = 0;
    ASSERT_EQ(config_->savePlayerSettings(1), 1);
    EXPECT_EQ(appState.carrySwitches, 1);
    EXPECT_EQ(appState.carriedSwitches, 0xBEEF);
    appState.carrySwitches = 0;
    ASSERT_EQ(config_->savePlayerSettings(0), 1);
    EXPECT_EQ(appState.carrySwitches, 0) << "without the flag nothing is carried";
    std::strcpy(appState.playerName, "Ghost");  // no folder: the file cannot be made
    // The battle result still counts as won here, so the failed write is what keeps the flag at 0.
    EXPECT_EQ(config_->savePlayerSettings(1), 0);
    EXPECT_EQ(appState.carrySwitches, 0) << "an unwritten file carries nothing";
}

TEST_F(Configuration, SetCampaignEntryOpensTheMissionAndMarksThoseBeforeItDone) {
    loadDemoCampaigns();
    // Track 1: CAMP01.MAP (its opening text), CAMP01.MAP, ANIM01.PAF (video), CAMP02.MAP.
    ASSERT_EQ(config_->setCampaignEntry(1, "camp02.map", 0x1234), 1);
    const tPlayerSettings& s = config_->settings();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.progress[0][i].flag, CAMPAIGN_DONE) << i;
        EXPECT_EQ(int(s.progress[0][i].switches), 0) << i;
    }
    EXPECT_EQ(s.progress[0][3].flag, CAMPAIGN_OPEN);
    EXPECT_EQ(int(s.progress[0][3].switches), 0x1234);
    EXPECT_EQ(config_->campaignSwitches(1, "CAMP02.MAP"), 0x1234);

    // A copy, whereas s refers to the live settings; comparing the two afterwards shows whether a
    // refused call changed anything.
    const tPlayerSettings before = s;
    EXPECT_EQ(config_->setCampaignEntry(2, "CAMP02.MAP", 1), 0) << "not in track 2";
    EXPECT_EQ(config_->setCampaignEntry(0, "CAMP02.MAP", 1), 0);
    EXPECT_EQ(config_->setCampaignEntry(4, "CAMP02.MAP", 1), 0);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof(s)), 0) << "a mission not found changes nothing";
}

TEST_F(Configuration, CampaignFlagsAndSwitchesFindMapEntriesOnly) {
    loadDemoCampaigns();
    config_->setCampaignFlag(1, "ANIM01.PAF", 0, CAMPAIGN_DONE);
    EXPECT_EQ(config_->settings().progress[0][2].flag, CAMPAIGN_LOCKED) << "kind 0 means a map entry";
    config_->setCampaignFlag(1, "ANIM01.PAF", CAMPAIGN_ENTRY_VIDEO, CAMPAIGN_DONE);
    EXPECT_EQ(config_->settings().progress[0][2].flag, CAMPAIGN_DONE);
    // Track 0 does not exist; the call must pass without harm.
    config_->setCampaignFlag(0, "CAMP01.MAP", 0, CAMPAIGN_OPEN);
    config_->storeCampaignSwitches(2, "CAMP03.MAP");
    // The value stored comes from the battleSwitches hook, not from an argument.
    EXPECT_EQ(config_->campaignSwitches(2, "CAMP03.MAP"), 0xBEEF);
    EXPECT_EQ(config_->campaignSwitches(0, "CAMP03.MAP"), 0);
    EXPECT_EQ(config_->campaignSwitches(2, "CAMP1_INTRO"), 0);
    config_->unlockAllCampaignMaps();
    EXPECT_EQ(storedSettings().progress[0][0].flag, CAMPAIGN_DONE) << "unlocking saves";
    EXPECT_EQ(storedSettings().progress[2][31].flag, CAMPAIGN_DONE);
}

TEST_F(Configuration, PackedMapsOpenByNameAndById) {
    loadDemoCampaigns();
    tMapInfo info;
    ASSERT_EQ(config_->openMap("camp02.MAP", &info, 1), 1);
    EXPECT_STREQ(info.title, "Iron Bridge");
    EXPECT_EQ(info.humanCount, 1);
    EXPECT_EQ(info.otherCount, 1);
    EXPECT_EQ(voiceLoads, 1);
    EXPECT_EQ(config_->mapPlayerSlots("CAMP01.MAP"), 1);
    EXPECT_EQ(config_->mapPlayerSlots("NONE.MAP"), 0);
    EXPECT_EQ(config_->openMap("NONE.MAP", &info, 0), 0);
    // The earlier open left 1 here, so a failed open must also clear the caller's info.
    EXPECT_EQ(info.humanCount, 0);

    // The remaining fourteen bytes are zero, and the whole 16-byte id is handed over.
    const uint8_t id[16] = {'C', 3};
    char name[64] = {};
    voiceLoads = 0;
    ASSERT_EQ(config_->openMapById(id, name, &info), 1);
    EXPECT_STREQ(name, "CAMP03.MAP");
    EXPECT_STREQ(info.title, "Far Shore");
    EXPECT_EQ(voiceLoads, 1);
    EXPECT_GT(voiceMapStart, 12688) << "voice offsets count from the map's start in the data file";
    const uint8_t unknown[16] = {'X'};
    EXPECT_EQ(config_->openMapById(unknown, name, nullptr), 0);

    int64_t bytes = 0;
    // The file comes back positioned at the map's first byte, and the caller has to close it.
    std::FILE* file = config_->openMapFile("CAMP01.MAP", &bytes);
    ASSERT_NE(file, nullptr);
    // The third byte read must be the zero that ends "VM", as the string comparison below relies
    // on it.
    char magic[3];
    ASSERT_EQ(std::fread(magic, 1, 3, file), 3u);
    std::fclose(file);
    EXPECT_STREQ(magic, "VM");
    EXPECT_GE(bytes, 3776 + 2 * 2188);
}

TEST_F(Configuration, ACampaignBriefingIsReadThroughTheInstalledHook) {
    loadDemoCampaigns();
    installConfigurationHooks();
    cConfiguration* saved = configuration;
    // loadBriefingFromMap takes no configuration, so the test's object is made the global one, and
    // the old pointer returns before config_ is destroyed.
    configuration = config_.get();
    std::strcpy(appState.gameSetup.mapFile, "CAMP01.MAP");
    appState.gameSetup.campaignTrack = 1;
    EXPECT_EQ(loadBriefingFromMap(0), 1);
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(std::string(appState.mapInfo.briefingText).rfind("Reach the ford within 1:30.", 0), 0u)
        << appState.mapInfo.briefingText;
    configuration = saved;
}

TEST(ApplicationBattle, ANetworkedSetUpPlaysOverTheCommunicationLibrary) {
    cCommunicationLib comm;
    cCommunicationLib* saved = communicationLib;
    // This test runs without the fixture, so it saves and restores the global set-up and library
    // pointer itself.
    const tGameSetup setup = appState.gameSetup;
    communicationLib = &comm;
    appState.gameSetup.singlePlayer = 0;
    EXPECT_EQ(applicationBattleEnvironment().transport, &comm);
    appState.gameSetup.singlePlayer = 1;
    EXPECT_EQ(applicationBattleEnvironment().transport, nullptr) << "a single player runs over its own loop";
    communicationLib = saved;
    appState.gameSetup = setup;
}

TEST_F(Configuration, ABattleTheApplicationRunsTakesThePlayersGameSpeed) {
    cConfiguration* saved = configuration;
    configuration = config_.get();
    configuration->settings().gameSpeed = 4;
    EXPECT_EQ(applicationBattleEnvironment().gameSpeed, 4);
    // The environment must cope with a missing configuration: the speed then falls back to 2
    // instead of the 4 set above.
    configuration = nullptr;
    EXPECT_EQ(applicationBattleEnvironment().gameSpeed, 2) << "no settings: the normal speed";
    configuration = saved;
}
