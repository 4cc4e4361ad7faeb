// The battle's sounds as the running game installs them: placed around the
// view wherever it was scrolled to, silent in a headless battle, and never
// part of what the machines compare.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/sound_hooks.h"
#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/view_scroll.h"
#include "data_file_writer.h"
#include "demo_copy.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "sim/battle_runner.h"
#include "sim/order_stream.h"
#include "sound_bank_writer.h"
#include "test_support.h"
#include "world/intel/intelligence.h"
#include "world/map/map_size.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"

namespace {

bool fullVolumes(tSoundVolumes& out) {
    out = {100, 100, 100};
    return true;
}

// A sound manager on a silent device over a bank of `sounds` tones, made the
// program's for the test.
class HeardBattle : public testing::Test {
protected:
    void SetUp() override {
        savedHooks_ = soundManagerHooks();
        savedCreation_ = creationHooks;
        savedActions_ = actionHooks;
        savedIntelligence_ = intelligenceHooks;
        ASSERT_EQ(lib_.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true), 1);
        SoundBankWriter bank;
        for (int n = 0; n < 300; ++n) {
            BankSound sound;
            sound.pcm = std::vector<uint8_t>(32, 0x80);
            bank.sounds.push_back(sound);
        }
        DataFileWriter file;
        file.addSection("[SOUND]", bank.section());
        ASSERT_TRUE(file.write(dir_.file("bank.dat")));
        ASSERT_EQ(lib_.loadBank(dir_.file("bank.dat"), "[SOUND]"), 1);
        ASSERT_EQ(manager_.init(&lib_), 1);
        savedManager_ = soundManager;
        soundManager = &manager_;
        soundManagerHooks().volumes = fullVolumes;
    }
    void TearDown() override {
        soundManager = savedManager_;
        manager_.release();
        lib_.shutdown();
        soundManagerHooks() = savedHooks_;
        creationHooks = savedCreation_;
        actionHooks = savedActions_;
        intelligenceHooks = savedIntelligence_;
    }

    testsupport::TempDir dir_;
    cSoundLib lib_;
    cSoundManager manager_;
    cSoundManager* savedManager_ = nullptr;
    tSoundManagerHooks savedHooks_;
    tCreationHooks savedCreation_;
    tActionHooks savedActions_;
    tIntelligenceHooks savedIntelligence_;
};

TEST_F(HeardBattle, TheSoundViewFollowsTheViewOriginAndThePanelsSlide) {
    installBattleSoundHooks();
    const tMapSize savedSize = battleMapSize;
    battleMapSize.set(64, 64);
    auto video = std::make_unique<cVideoControl>();
    video->setup(0);  // 13 x 20 cells
    videoControl = video.get();
    auto view = std::make_unique<tInterf>();
    std::memset(view.get(), 0, sizeof(tInterf));
    interf = view.get();
    viewScroll().reset();
    tSoundView seen;
    struct Case {
        int32_t x, y, seenX, seenY;
    };
    const Case cases[] = {{10, 12, 10, 12}, {1, 1, 1, 1}, {-5, 300, 1, viewScroll().limitY()}, {24, 24, 24, 24}};
    for (const Case& c : cases) {
        viewScroll().setViewOrigin(c.x, c.y);
        ASSERT_TRUE(soundManagerHooks().view(seen));
        EXPECT_EQ(seen.scrollColumn, c.seenX) << c.x << "," << c.y;
        EXPECT_EQ(seen.scrollRow, c.seenY) << c.x << "," << c.y;
        EXPECT_EQ(seen.columns, 13);
        EXPECT_EQ(seen.rows, 20);
    }
    // What the player hears: a sound at the centre of the view plays alike
    // in both ears; after the view moved left, it plays on the right only.
    manager_.playSoundAt(5, 24 + 6, 24 + 10, 0);
    ASSERT_EQ(manager_.queueCount(), 1);
    EXPECT_EQ(manager_.queued(0).left, 100);
    EXPECT_EQ(manager_.queued(0).right, 100);
    manager_.flushQueue();
    viewScroll().setViewOrigin(2, 24);
    manager_.playSoundAt(5, 24 + 6, 24 + 10, 0);
    ASSERT_EQ(manager_.queueCount(), 1);
    EXPECT_EQ(manager_.queued(0).left, 0);
    EXPECT_GT(manager_.queued(0).right, 0);
    // The panel's slide travels with the view.
    view->panelOffset = 48;
    ASSERT_TRUE(soundManagerHooks().view(seen));
    EXPECT_EQ(seen.slide, 48);
    videoControl = nullptr;
    EXPECT_FALSE(soundManagerHooks().view(seen)) << "no battle screen, no view";
    interf = nullptr;
    viewScroll().reset();
    battleMapSize = savedSize;
}

// The demo skirmish for `turns` turns; its checksums.
std::vector<uint64_t> playSkirmish(const std::string& folder, int turns) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Skirmish.orders"), orders, error)) << error;
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    std::vector<uint64_t> sums;
    for (int t = 0; t < turns; ++t) sums.push_back(runner.runTurn());
    return sums;
}

int queued = 0, flushed = 0;

// The same battle with no sound hooks, with sounds queued and flushed as a
// heard battle does, and with the game's hooks (headless: nothing plays):
// the checksums of every turn are the same.
TEST_F(HeardBattle, SoundsLeaveTheWorldChecksumAloneAndAHeadlessBattlePlaysNothing) {
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    constexpr int kTurns = 150;
    creationHooks.playSoundAt = nullptr;
    actionHooks.flushSounds = nullptr;
    intelligenceHooks.playSound = nullptr;
    const std::vector<uint64_t> silent = playSkirmish(dir_.path(), kTurns);

    installBattleSoundHooks();  // the view and the rest; then the world's sounds heard as a window would
    soundManagerHooks().isHidden = [](int32_t) { return 0; };
    creationHooks.playSoundAt = [](int32_t sound, int x, int y, uint16_t id) {
        ++queued;
        queueBattleSound(sound, x, y, id);
    };
    actionHooks.flushSounds = [] {
        ++flushed;
        flushBattleSounds();
    };
    intelligenceHooks.playSound = playInterfaceSoundOf;
    EXPECT_EQ(playSkirmish(dir_.path(), kTurns), silent);
    EXPECT_GT(queued, 0) << "the demo's shots and blasts make sounds";
    EXPECT_GT(flushed, kTurns);
    EXPECT_GT(lib_.stats().cacheMiss, 0) << "and they were started";

    installBattleSoundHooks();
    const int32_t started = lib_.stats().cacheMiss;
    EXPECT_EQ(playSkirmish(dir_.path(), kTurns), silent);
    EXPECT_EQ(lib_.stats().cacheMiss, started) << "a headless battle plays nothing";
    EXPECT_EQ(manager_.queueCount(), 0);
}

}  // namespace
