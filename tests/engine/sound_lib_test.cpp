// The sound library: the volume table, voice choice, the slot cache and its
// loader, the latency limit, lost buffers, streams and refused banks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "base/byte_codec.h"
#include "base/timer_lib.h"
#include "data_file_writer.h"
#include "engine/sound_lib.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "sound_bank_writer.h"
#include "test_support.h"

namespace {

// Atomic because the library's loader works while the test waits, so both may use the clock at the
// same time. Time stands still unless a test adds to clockNow or sets clockStep.
std::atomic<uint32_t> clockNow{0};
std::atomic<uint32_t> clockStep{0};
// Each reading moves on by clockStep: a clock that makes every wait late.
uint32_t soundClock() { return clockNow.fetch_add(clockStep) + clockStep; }

// Gives each test a started timer, a sound library on a hand-moved clock and a folder for its
// banks. A test builds a bank, loads it, plays sounds and then examines the voices, slots and
// statistics.
class SoundLibTest : public ::testing::Test {
protected:
    SoundLibTest() : timer(soundClock) {
        // The clock variables are global, so they are reset before the timer or the library reads
        // them.
        clockNow = 1000;
        clockStep = 0;
        plat::setTickSource(soundClock);
        timer.init(1000);
        timer.start();
        // The last field chooses which of the bank's slot sets the cache uses; here it is set 0.
        const tSoundStart start = {&timer, 22050, 16, 10, 16, 0};
        // An EXPECT is used because the fatal ASSERT macros contain a return statement that a
        // constructor cannot compile.
        EXPECT_EQ(lib.init(start, true), 1);
    }
    ~SoundLibTest() override {
        // The library stops first, so the clock it was started with stays in place for as long as
        // it runs.
        lib.shutdown();
        plat::setTickSource(nullptr);
    }

    // Goes through a real file, so the section lookup is exercised too. The result is 1 when the
    // bank was accepted and 0 when it was refused.
    int load(const SoundBankWriter& bank) {
        DataFileWriter file;
        file.addSection("[SOUND]", bank.section());
        file.write(dir.file("sound.dat"));
        return lib.loadBank(dir.file("sound.dat"), "[SOUND]");
    }

    // `count` looping sounds of the given priorities, each in a static buffer.
    SoundBankWriter staticBank(const std::vector<uint8_t>& priorities) {
        // This call also changes the mixer, so the bank has to be built before it is loaded, as it
        // is in load(staticBank(...)).
        lib.mixer().setHardwareBuffers(true);
        SoundBankWriter bank;
        for (uint8_t priority : priorities) {
            BankSound sound;
            sound.priority = priority;
            // A looping sound keeps its voice until it is stopped or replaced, so the voice counts
            // in the tests do not depend on time.
            sound.loop = 1;
            sound.pcm = std::vector<uint8_t>(64, 0x90);
            bank.sounds.push_back(sound);
        }
        return bank;
    }

    void waitForLoader() {
        // Waits in steps of 1 ms, up to 5000 of them, so a loader that never finishes fails the
        // test instead of hanging it.
        for (int i = 0; i < 5000 && !lib.loaderIdle(); ++i) plat::sleepMs(1);
        ASSERT_TRUE(lib.loaderIdle());
    }

    int busyVoices() {
        int busy = 0;
        // A handle of 0 marks a free entry.
        for (const tSoundVoice& voice : lib.voices()) busy += voice.handle != 0;
        return busy;
    }

    testsupport::TempDir dir;
    cTimerLib timer;
    // Declared after the timer, whose address it receives in init, and therefore destroyed before
    // it.
    cSoundLib lib;
};

TEST(SoundVolume, PercentsBecomeHundredthsOfADecibel) {
    // The values follow 1000 * log2(percent / 100), cut toward zero, so each halving costs 10 dB.
    // 70 percent gives -514.57 and becomes -514. Zero percent has no logarithm and takes the floor
    // of -10000.
    const std::pair<int, int32_t> table[] = {{0, -10000}, {1, -6643}, {25, -2000}, {50, -1000}, {100, 0}, {70, -514}};
    for (const auto& [percent, centibels] : table) EXPECT_EQ(soundVolume(percent), centibels) << percent;
}

TEST_F(SoundLibTest, TenVoicesOfEqualOrHigherPriorityKeepANewSoundOut) {
    // Sounds 0..10, 12 and 13 at priority 5; 11 at 1.
    std::vector<uint8_t> priorities(14, 5);
    priorities[11] = 1;
    ASSERT_EQ(load(staticBank(priorities)), 1);
    int32_t handles[10];
    for (int n = 0; n < 10; ++n) ASSERT_NE(handles[n] = lib.play(n, 100, 100), 0) << n;
    EXPECT_EQ(lib.play(10, 100, 100), 0) << "ten voices at priorities at least its own";
    // Nine voices at priority 5 remain. Sound 11 makes ten in all, but only nine of them count
    // against sound 12, which therefore starts. That brings the count at priority 5 back to ten,
    // and sound 13 is refused.
    lib.stop(handles[0]);
    ASSERT_NE(lib.play(11, 100, 100), 0);
    EXPECT_NE(lib.play(12, 100, 100), 0) << "one of the ten is lower: an eleventh voice";
    EXPECT_EQ(lib.play(13, 100, 100), 0) << "again ten at least as important";
    EXPECT_EQ(busyVoices(), 11);
}

TEST_F(SoundLibTest, WithAllSixteenEntriesBusyTheOldestLowestVoiceGivesWay) {
    // 0..9 at priority 1, 10..15 at 2, 16 at 3.
    std::vector<uint8_t> priorities(17, 1);
    for (int n = 10; n < 16; ++n) priorities[size_t(n)] = 2;
    priorities[16] = 3;
    ASSERT_EQ(load(staticBank(priorities)), 1);
    for (int n = 0; n < 16; ++n) {
        ASSERT_NE(lib.play(n, 100, 100), 0) << n;
        // Moving the clock gives every voice its own start time, so there is exactly one oldest.
        clockNow += 1;
    }
    EXPECT_EQ(busyVoices(), 16);
    // No voice has priority 3 or more, so the limit of ten does not apply. Only the full table
    // stands in the way, and one voice must be given up.
    ASSERT_NE(lib.play(16, 100, 100), 0);
    EXPECT_EQ(busyVoices(), 16);
    std::vector<int> sounds;
    for (const tSoundVoice& voice : lib.voices()) sounds.push_back(voice.sound);
    EXPECT_EQ(sounds[0], 16) << "sound 0, the oldest of the lowest, was stopped for it";
}

TEST_F(SoundLibTest, ARepeatInsideTheWindowPlaysOnlyWhenLouder) {
    auto bank = staticBank({3});
    bank.repeatWindow = 20;
    ASSERT_EQ(load(bank), 1);
    const int32_t first = lib.play(0, 50, 50);
    ASSERT_NE(first, 0);
    // The clock has not moved, so this falls inside the window, and an equal volume does not count
    // as louder.
    EXPECT_EQ(lib.play(0, 50, 50), 0);
    EXPECT_EQ(lib.play(0, 40, 40), 0);
    // Raising one of the two volumes is enough. The start replaces the playing instance, so the
    // limit of one instance is kept.
    const int32_t louder = lib.play(0, 60, 50);
    EXPECT_NE(louder, 0);
    EXPECT_EQ(lib.isPlaying(first), 0) << "the louder start replaced the first";
    EXPECT_EQ(busyVoices(), 1);
    clockNow += 20;
    EXPECT_EQ(lib.play(0, 10, 10), 0) << "after the window the instance limit of 1 holds";
}

TEST_F(SoundLibTest, ASoundOfAPlayingExclusionGroupDoesNotStart) {
    auto bank = staticBank({1, 1, 1});
    // Sounds 0 and 1 exclude each other by sharing a group. Sound 2 is not in it and starts as
    // usual.
    bank.sounds[0].group = 4;
    bank.sounds[1].group = 4;
    ASSERT_EQ(load(bank), 1);
    ASSERT_NE(lib.play(0, 100, 100), 0);
    EXPECT_EQ(lib.play(1, 100, 100), 0);
    EXPECT_NE(lib.play(2, 100, 100), 0);
}

SoundBankWriter cachedBank(int32_t latency) {
    SoundBankWriter bank;
    BankSound sound;
    sound.maxInstances = 2;  // never a static buffer, even in hardware
    sound.latency = latency;
    sound.pcm = synthTone(22050, 50, 440, 0);
    // Rounds the length down to an even number. The malformed bank test relies on this when it
    // adds one byte to make it odd.
    sound.pcm.resize(sound.pcm.size() & ~size_t(1));
    bank.bits = 8;
    bank.sounds = {sound, sound};
    // Set 0 has one slot with a single buffer; set 1 has two slots with two duplicate buffers
    // each. The second number is the buffer size in bytes.
    bank.sets = {{{1, 4000}}, {{2, 4000}, {2, 4000}}};
    return bank;
}

TEST_F(SoundLibTest, ACacheMissIsLoadedByTheLoaderAndThenHits) {
    lib.mixer().setHardwareBuffers(true);
    // The last field is now 1, so this second init selects the set with two slots of two
    // duplicates.
    tSoundStart start = {&timer, 22050, 16, 10, 16, 1};
    lib.init(start, true);
    lib.mixer().setHardwareBuffers(true);
    ASSERT_EQ(load(cachedBank(1000)), 1);
    EXPECT_EQ(lib.sound(0).buffer, 0);
    ASSERT_EQ(lib.slotCount(), 2) << "the start record's set";
    // The handle is returned before the data is in the cache. The loader later starts the sound
    // under that same handle.
    const int32_t handle = lib.play(0, 100, 100);
    ASSERT_NE(handle, 0);
    waitForLoader();
    EXPECT_EQ(lib.isPlaying(handle), 1) << "the loader started it with the request's handle";
    const int slot = lib.sound(0).slot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(lib.slot(slot).sound, 0);
    clockNow += 20;  // past the repeat window
    EXPECT_NE(lib.play(0, 100, 100), 0) << "a second instance on the other duplicate";
    const tSoundStats stats = lib.stats();
    // The first play misses and is started by the loader; the second finds the sound in its slot
    // and counts as a hit.
    EXPECT_EQ(stats.cacheMiss, 1);
    EXPECT_EQ(stats.cacheHit, 1);
    EXPECT_EQ(stats.numMissPlayed, 1);
    EXPECT_EQ(stats.totalSounds, 2);
    // The sound's data sits at the end of its slot's buffer.
    plat::AudioRegion regions[2];
    // Locks the buffer from its start for its full 4000 bytes, so region 0 holds it in one piece
    // and the sound begins at 4000 less its length. The latency passed to cachedBank below does
    // not affect the samples.
    ASSERT_EQ(lib.mixer().lock(lib.slot(slot).buffers[0], 0, 4000, regions), plat::AudioResult::Ok);
    const auto pcm = cachedBank(0).sounds[0].pcm;
    EXPECT_EQ(0, std::memcmp(regions[0].data + 4000 - pcm.size(), pcm.data(), pcm.size()));
}

TEST_F(SoundLibTest, ARequestOlderThanItsLatencyLimitIsDropped) {
    lib.init(tSoundStart{&timer, 22050, 16, 10, 16, 1}, true);
    ASSERT_EQ(load(cachedBank(5)), 1);
    // Any later reading is at least 10 past the request, beyond the limit of 5, however fast the
    // loader is. It is set after the load, so only the play is affected.
    clockStep = 10;  // every reading of the clock is later than the limit
    const int32_t handle = lib.play(1, 100, 100);
    // The request is accepted at first and dropped only when the loader gets to it, so a valid
    // handle does not promise that the sound will be heard.
    ASSERT_NE(handle, 0);
    waitForLoader();
    EXPECT_EQ(lib.isPlaying(handle), 0);
    const tSoundStats stats = lib.stats();
    EXPECT_EQ(stats.numMissDelayed, 1);
    EXPECT_EQ(stats.numMissPlayed, 0);
    EXPECT_GE(stats.maxMissLatency, 10);
}

TEST_F(SoundLibTest, RuntimeFieldsAreClearedWhateverTheBankHolds) {
    auto bank = cachedBank(100);
    // Fills the runtime fields stored in the file with a nonzero pattern, so the zeros and -1
    // values expected below can only come from the loader.
    bank.runtimeFill = 0xA5A5A5A5;
    ASSERT_EQ(load(bank), 1);
    for (int n = 0; n < lib.soundCount(); ++n) {
        EXPECT_EQ(lib.sound(n).buffer, 0);
        EXPECT_EQ(lib.sound(n).slot, -1);
    }
    const tCacheSlot& slot = lib.slot(0);
    EXPECT_EQ(slot.sound, -1);
    EXPECT_EQ(slot.lastUse, 0);
    EXPECT_EQ(slot.handles[0], 0);
    EXPECT_EQ(lib.play(-1, 100, 100), 0);
    EXPECT_EQ(lib.play(2, 100, 100), 0) << "past the last sound";
}

TEST_F(SoundLibTest, MalformedBanksAreRefusedWithNothingLoaded) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*spoil)(SoundBankWriter&);
    };
    const Case cases[] = {
        {"nine duplicates", [](SoundBankWriter& b) { b.sets[0][0].duplicates = 9; }},
        {"no duplicates", [](SoundBankWriter& b) { b.sets[0][0].duplicates = 0; }},
        {"a zero-sized slot", [](SoundBankWriter& b) { b.sets[0][0].size = 0; }},
        {"twelve-bit samples", [](SoundBankWriter& b) { b.bits = 12; }},
        {"an odd length at 16 bits", [](SoundBankWriter& b) { b.bits = 16; }},
        {"no instances", [](SoundBankWriter& b) { b.sounds[0].maxInstances = 0; }},
        {"nine instances", [](SoundBankWriter& b) { b.sounds[0].maxInstances = 9; }},
        {"an empty sound", [](SoundBankWriter& b) { b.sounds[1].pcm.clear(); }},
        {"a negative repeat window", [](SoundBankWriter& b) { b.repeatWindow = -1; }},
    };
    for (const Case& c : cases) {
        auto bank = cachedBank(100);
        // One odd byte makes the 16-bit case fail, since it leaves half a sample, while the other
        // cases still carry a length that is valid at 8 bits.
        bank.sounds[0].pcm.push_back(0x80);  // odd length: fine at 8 bits
        c.spoil(bank);
        EXPECT_EQ(load(bank), 0) << c.what;
        // A refusal must leave the library empty, not holding the part that was read before the
        // fault.
        EXPECT_EQ(lib.soundCount(), 0) << c.what;
        EXPECT_EQ(lib.slotCount(), 0) << c.what;
    }
    // Counts and data beyond the file.
    auto section = cachedBank(100).section();
    std::vector<std::pair<const char*, std::vector<uint8_t>>> raw;
    raw.push_back({"data cut short", std::vector<uint8_t>(section.begin(), section.end() - 1)});
    raw.push_back({"a negative count", section});
    // The section begins with its sound count, stored in four little-endian bytes.
    storeLe<int32_t>(raw.back().second.data(), -1);
    raw.push_back({"a count past the records", section});
    storeLe<int32_t>(raw.back().second.data(), 3000);
    raw.push_back({"a slot count past the file", section});
    // The slot count of the first set follows a head of 20 bytes and two sound records of 32
    // bytes, at offset 84.
    storeLe<int32_t>(raw.back().second.data() + 20 + 2 * 32, 200);
    for (const auto& [what, bytes] : raw) {
        DataFileWriter file;
        file.addSection("[SOUND]", bytes);
        file.write(dir.file("raw.dat"));
        EXPECT_EQ(lib.loadBank(dir.file("raw.dat"), "[SOUND]"), 0) << what;
        EXPECT_EQ(lib.soundCount(), 0) << what;
    }
    EXPECT_EQ(lib.loadBank(dir.file("raw.dat"), "[NONE]"), 0);
}

TEST_F(SoundLibTest, ABankIsFoundWhenTheDataFileIsNamedInAnotherCase) {
    DataFileWriter file;
    file.addSection("[SOUND]", staticBank({5}).section());
    // Written directly because load() uses the lower-case name. Where the file system tells case
    // apart, the library has to match the name itself.
    file.write(dir.file("SOUND.DAT"));
    EXPECT_EQ(lib.loadBank(dir.file("sound.dat"), "[SOUND]"), 1);
}

TEST_F(SoundLibTest, ALostStaticBufferIsRefilledFromTheBankAndPlays) {
    auto bank = staticBank({1});
    bank.sounds[0].pcm = synthTone(22050, 10, 300, 50);
    ASSERT_EQ(load(bank), 1);
    lib.mixer().loseAll();
    // The samples in the mixer are gone by now, so play has to restore the buffer and copy them
    // from the loaded bank again. The comparison below checks every byte.
    EXPECT_NE(lib.play(0, 100, 100), 0);
    plat::AudioRegion regions[2];
    const int buffer = lib.sound(0).buffer;
    ASSERT_EQ(lib.mixer().lock(buffer, 0, uint32_t(bank.sounds[0].pcm.size()), regions), plat::AudioResult::Ok);
    EXPECT_EQ(0, std::memcmp(regions[0].data, bank.sounds[0].pcm.data(), bank.sounds[0].pcm.size()));
}

TEST_F(SoundLibTest, StreamsNotifyAtTheirStartAndMiddleAndSurviveALoss) {
    // Manual reset keeps each event set once it has fired, so it can still be tested after the
    // audio has advanced.
    plat::Event atStart(plat::Event::Reset::Manual), atHalf(plat::Event::Reset::Manual);
    // Two 16-bit channels take 4 bytes a frame, so 2205 frames at 22050 Hz last 0.1 s and the
    // middle is reached after 50 ms.
    const int stream = lib.createStream(22050, 16, 2, 4 * 2205, &atStart, &atHalf);  // 0.1 s
    ASSERT_EQ(stream, 1);
    const int buffer = lib.streamBuffer(stream);
    lib.mixer().play(buffer, true);
    clockNow += 50;
    plat::audioAdvance();
    EXPECT_TRUE(atHalf.isSet());
    // Starting to play does not signal the start event. It fires when the loop comes round to the
    // beginning, after the second 50 ms.
    EXPECT_FALSE(atStart.isSet());
    clockNow += 50;
    plat::audioAdvance();
    EXPECT_TRUE(atStart.isSet());
    lib.mixer().loseAll();
    plat::AudioRegion regions[2];
    // The buffer is 8820 bytes long, so 1000 bytes from 8000 run past its end and continue at the
    // beginning. The two regions together must cover the whole request, even just after a loss.
    EXPECT_EQ(lib.lockStream(stream, 8000, 1000, regions), 1);
    EXPECT_EQ(regions[0].bytes + regions[1].bytes, 1000u);
    lib.releaseStream(stream);
    EXPECT_EQ(lib.streamBuffer(stream), 0);
    // All eight creations succeed only because the stream released above gave its place back. Both
    // events may be null.
    for (int s = 0; s < 8; ++s) EXPECT_NE(lib.createStream(22050, 8, 1, 100, nullptr, nullptr), 0);
    EXPECT_EQ(lib.createStream(22050, 8, 1, 100, nullptr, nullptr), 0) << "eight streams at most";
}

}  // namespace
