// The sound manager: placement by distance and side, and the per-step queue.
#include <gtest/gtest.h>

#include "base/empty_hook.h"
#include "data_file_writer.h"
#include "engine/sound_lib.h"
#include "base/byte_codec.h"
#include "engine/sound_manager.h"
#include "music_writer.h"
#include "sound_bank_writer.h"
#include "test_support.h"

namespace {

// The expected numbers fit two formulas. The near ear gets (3170 - 90 x m) x E / 2900 for a
// distance m and effects volume E, held to E at most: at m = 3 it is exactly E, closer in it would
// exceed it. The far ear gets near x (10 - |dx|) / 7 with the same limit, so it is still full at 3
// columns and silent from 10 on.
TEST(SoundPlacement, VolumeFallsWithDistanceAndTheFarEarFades) {
    struct Case {
        int32_t dx, dy, effects, left, right;
    };
    // Positive dx lies to the right, which makes the right ear the near one, and the mirrored rows
    // must swap the pair exactly. Divisions drop the fraction: at dx = 11 the near ear has 2180 x
    // 100 / 2900 = 75.17, expected as 75.
    const Case cases[] = {
        {0, 0, 80, 80, 80},
        {3, -3, 80, 80, 80},
        // Five right: near (3170 - 450) x 80 / 2900 = 75, far 5 x 75 x 100 / 700 = 53.
        {5, 2, 80, 53, 75},
        {-5, 2, 80, 75, 53},
        // At m = 31 the near volume is 380 x E / 2900; from 32 it is E / 10.
        {0, 31, 100, 13, 13},
        {0, -32, 100, 10, 10},
        {11, 0, 100, 0, 75},
        {10, 0, 100, 0, 78},
        {-40, 0, 100, 10, 0},
    };
    for (const Case& c : cases) {
        const tStereoVolume v = placeSound(c.dx, c.dy, c.effects);
        EXPECT_EQ(v.left, c.left) << c.dx << "," << c.dy;
        EXPECT_EQ(v.right, c.right) << c.dx << "," << c.dy;
    }
}

// Kept at namespace scope because viewHook is a plain function without a context argument. A test
// changes the view by assigning here before it queues a sound.
tSoundView testView;
bool viewHook(tSoundView& out) {
    out = testView;
    return true;
}
// Object 99 is the one hidden object; every other id, including the 0 that most tests pass, counts
// as visible.
int hiddenHook(int32_t id) { return id == 99; }
bool volumesHook(tSoundVolumes& out) {
    out = {100, 100, 100};
    return true;
}

class SoundQueueTest : public ::testing::Test {
protected:
    // The hooks are process-wide, so the old set is saved first and put back in TearDown. The
    // library has to be started and its bank loaded before the manager is given a pointer to it.
    void SetUp() override {
        saved = soundManagerHooks();
        soundManagerHooks() = {hiddenHook, viewHook, volumesHook};
        // View 20 x 16 at (100, 50); the panel covers 4 rows and is half out.
        testView = {20, 16, 100, 50, 4, 3, 7};
        ASSERT_EQ(lib.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true), 1);
        SoundBankWriter bank;
        // Twenty sounds are more than the 16 the queue holds, which leaves spare ids for the
        // replacement test. They all have priority 2 except sound 16, which has 3.
        for (int n = 0; n < 20; ++n) {
            BankSound sound;
            sound.priority = uint8_t(n < 16 ? 2 : (n == 16 ? 3 : 2));
            sound.pcm = std::vector<uint8_t>(32, 0x80);
            bank.sounds.push_back(sound);
        }
        DataFileWriter file;
        file.addSection("[SOUND]", bank.section());
        file.write(dir.file("bank.dat"));
        ASSERT_EQ(lib.loadBank(dir.file("bank.dat"), "[SOUND]"), 1);
        manager.init(&lib);
    }
    // The manager goes first because it was initialised with a pointer to lib. The hooks are
    // restored last, once nothing in the fixture can call them.
    void TearDown() override {
        manager.release();
        lib.shutdown();
        soundManagerHooks() = saved;
    }

    // The centre cell: x = 100 + 10, y = 50 + (16 - 4 + 4 x 3 / 7) / 2 = 50 + 6.
    static constexpr int cx = 110, cy = 56;

    tSoundManagerHooks saved;
    testsupport::TempDir dir;
    cSoundLib lib;
    cSoundManager manager;
};

// Integer division fixes the centre: 4 x 3 / 7 is 1, and (12 + 1) / 2 is 6. Five columns to the
// right at volume 100 then give 2720 x 100 / 2900 = 93 in the near ear and 93 x 5 / 7 = 66 in the
// far one. A centre that is off by a cell changes these numbers.
TEST_F(SoundQueueTest, TheViewCentreFollowsTheSlidingPanel) {
    manager.playSoundAt(0, cx + 5, cy, 0);
    ASSERT_EQ(manager.queueCount(), 1);
    EXPECT_EQ(manager.queued(0).left, 66);
    EXPECT_EQ(manager.queued(0).right, 93);
    // Distance down the view counts like distance across it: 2810 x 100 / 2900 = 96. With dx = 0
    // neither ear fades, so checking the left one is enough.
    manager.playSoundAt(1, cx, cy + 4, 0);
    EXPECT_EQ(manager.queued(1).left, 96) << "four rows below the centre";
    // The sound would be at full volume here, so only the hidden object id can keep it out of the
    // queue.
    manager.playSoundAt(2, cx, cy, 99);
    EXPECT_EQ(manager.queueCount(), 2) << "a hidden object's sound is not queued";
}

// The panel slides in pixels (the layout's full slide), not in sevenths: the
// centre moves down by the panel rows it no longer covers.
TEST_F(SoundQueueTest, TheCentreCountsThePanelRowsSlidAway) {
    struct Case {
        int32_t rows, covered, slide, fullSlide, centreRow;
    };
    // The centre row is (rows - covered + covered x slide / fullSlide) / 2. Half out that is (14 +
    // 3) / 2 = 8, with the half row dropped. A fullSlide of 0 must not be divided by and leaves
    // all the covered rows covered.
    const Case cases[] = {
        {20, 6, 0, 96, 7},    // shown: the centre of the 14 rows above it
        {20, 6, 48, 96, 8},   // half out: 3 rows more
        {20, 6, 96, 96, 10},  // all out: the whole view
        {20, 6, 48, 0, 7},    // a panel that never slides covers its rows
    };
    for (const Case& c : cases) {
        testView = {20, c.rows, 100, 50, c.covered, c.slide, c.fullSlide};
        // Two sounds are placed four rows to either side of the expected centre. If the centre
        // were one row off, the distances would be 3 and 5, the volumes 100 and 93, and the
        // comparison would fail. The ids differ because a repeated id would be merged into one
        // entry.
        manager.playSoundAt(0, cx, 50 + c.centreRow + 4, 0);
        manager.playSoundAt(1, cx, 50 + c.centreRow - 4, 0);
        ASSERT_EQ(manager.queueCount(), 2);
        EXPECT_EQ(manager.queued(0).left, manager.queued(1).left) << "slide " << c.slide << " of " << c.fullSlide;
        EXPECT_EQ(manager.queued(0).left, 96) << "four rows from the centre";
        // Emptying the queue lets the next case start at entry 0 again; otherwise its sounds would
        // merge with the entries of this one.
        manager.flushQueue();
    }
}

// The louder call is placed between two quieter ones, so keeping either the first or the last pair
// would fail. At 20 columns the left ear is silent, at 1 column both ears reach the limit of 100,
// and at 30 columns the left ear is silent again.
TEST_F(SoundQueueTest, TheSameSoundQueuedTwiceKeepsTheLouderPair) {
    manager.playSoundAt(0, cx + 20, cy, 0);
    manager.playSoundAt(0, cx + 1, cy, 0);
    manager.playSoundAt(0, cx + 30, cy, 0);
    ASSERT_EQ(manager.queueCount(), 1);
    EXPECT_EQ(manager.queued(0).left, 100);
    manager.flushQueue();
    EXPECT_EQ(manager.queueCount(), 0);
    int busy = 0;
    // A voice in use has a handle other than 0. Nothing plays yet, because the flush found the
    // sound's data outside the cache.
    for (const tSoundVoice& voice : lib.voices()) busy += voice.handle != 0;
    EXPECT_EQ(busy, 0) << "the bank's sounds are cache misses: queued for the loader";
    EXPECT_EQ(lib.stats().cacheMiss, 1) << "one start per sound id";
}

TEST_F(SoundQueueTest, AFullQueueLetsAStrongerSoundReplaceTheWeakest) {
    // Sounds 0 to 15 fill the queue. All are at the centre with volume 100 except sound 7, which
    // at 25 columns has 920 x 100 / 2900 = 31 in the right ear and 0 in the left, so entry 7 is
    // the weakest.
    for (int n = 0; n < 16; ++n) manager.playSoundAt(n, cx + (n == 7 ? 25 : 0), cy, 0);
    ASSERT_EQ(manager.queueCount(), 16);
    // At 30 columns the near ear has 470 x 100 / 2900 = 16, below the 31 of entry 7. With equal
    // priority the newcomer loses and the queue stays as it was.
    manager.playSoundAt(17, cx + 30, cy, 0);
    EXPECT_EQ(manager.queued(7).sound, 7) << "equal priority and quieter: dropped";
    manager.playSoundAt(18, cx, cy, 0);
    EXPECT_EQ(manager.queued(7).sound, 18) << "equal priority and louder: replaces the weakest";
    // At 40 columns sound 16 has only 100 / 10 = 10, quieter than everything queued, but its
    // priority 3 beats the 2 of the others. Priority is compared before volume.
    manager.playSoundAt(16, cx + 40, cy, 0);
    EXPECT_EQ(manager.queueCount(), 16);
    bool found = false;
    // The other entries now tie on priority and volume, so the test looks through the whole queue
    // and does not fix which of them gives way.
    for (int i = 0; i < 16; ++i) found = found || manager.queued(i).sound == 16;
    EXPECT_TRUE(found) << "a higher priority replaces the lowest, however quiet";
}

// A volume of 0 is a request for silence and starts nothing, while -1 asks for the interface
// volume, 100 from the hook. A negative sound id is answered with 0, the same result as not
// playing.
TEST_F(SoundQueueTest, InterfaceSoundsUseTheInterfaceVolumeAndZeroPlaysNothing) {
    EXPECT_EQ(manager.playSound(0, 0), 0);
    EXPECT_NE(manager.playSound(0, -1), 0);
    EXPECT_EQ(manager.playSound(-3, 50), 0);
}

// With a null library the manager stays usable: queueing and flushing do nothing and playSound
// answers 0. loadBank reports success even for a file that does not exist, so a caller can start
// without sound and needs no special case.
TEST(SoundManager, ASilentGameAnswersAtOnce) {
    cSoundManager manager;
    manager.init(nullptr);
    manager.playSoundAt(0, 1, 1, 0);
    manager.flushQueue();
    EXPECT_EQ(manager.playSound(0, 100), 0);
    EXPECT_EQ(manager.loadBank("none", "[SOUND]"), 1);
    char stats[32];
    EXPECT_EQ(manager.getStats(stats), 0);
}

}  // namespace

namespace {

TEST(MusicIndex, TracksAreFoundAfterTheIndexAndBadIndexesAreRefused) {
    testsupport::TempDir dir;
    cSoundLib lib;
    ASSERT_EQ(lib.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true), 1);
    cSoundManager manager;
    manager.init(&lib);
    const std::vector<std::vector<uint8_t>> tracks = {std::vector<uint8_t>(400, 1), std::vector<uint8_t>(40, 2)};
    // Writes the section under the same file name each time and loads it again, so one manager
    // goes through a good index and then the damaged ones.
    auto write = [&](const std::vector<uint8_t>& section) {
        DataFileWriter file;
        file.addSection("[MUSIC]", section);
        file.write(dir.file("Music.dat"));
        return manager.loadMusicIndex(dir.file("Music.dat"), "[MUSIC]");
    };
    const auto good = buildMusicSection(tracks);
    ASSERT_EQ(write(good), 1);
    ASSERT_EQ(manager.musicTracks().size(), 2u);
    // Only the difference of the offsets is checked, since where the first track starts depends on
    // the layout of the file around it. The second track follows directly after the 400 bytes of
    // the first.
    EXPECT_EQ(manager.musicTracks()[1].offset - manager.musicTracks()[0].offset, 400u);
    EXPECT_EQ(manager.musicTracks()[1].length, 40u);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // The section starts with a 4-byte count, followed by an offset and a length of 4 bytes each
    // per track. Byte 12 is therefore the second track's offset and byte 16 its length. A frame of
    // 16-bit stereo takes 4 bytes, so a length of 42 ends in the middle of one although 40 is
    // fine.
    const Case cases[] = {
        {"a negative count", 0, -1},       {"a count past the entries", 0, 1000},
        {"a track past the file", 12, 40 + 1000}, {"half a frame", 16, 42},
        {"a negative offset", 4, -8},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        // Each case starts from a fresh copy of the good section, so one damaged field alone must
        // cause the refusal. A refused load leaves no index behind, not a partly filled one.
        storeLe<int32_t>(bytes.data() + c.at, c.value);
        EXPECT_EQ(write(bytes), 0) << c.what;
        EXPECT_FALSE(manager.hasMusicIndex()) << c.what;
        EXPECT_TRUE(manager.musicTracks().empty()) << c.what;
    }
    EXPECT_EQ(write({}), 0) << "an empty section";
}

}  // namespace

namespace {

TEST(VoiceClips, AMapsClipTableIsCheckedBeforeItIsKept) {
    testsupport::TempDir dir;
    cSoundLib lib;
    ASSERT_EQ(lib.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true), 1);
    cSoundManager manager;
    manager.init(&lib);
    // A "map" at offset 100 of its file: the table at 20 inside it, the
    // clips' data behind the table.
    const uint32_t mapStart = 100, table = 20;
    // The 3000 bytes after the table are exactly the two clips of 1000 and 2000 bytes, so the good
    // table also tests a clip that ends on the last byte of the file.
    auto mapFile = [&](std::vector<uint8_t> tableBytes) {
        std::vector<uint8_t> file(mapStart + table + tableBytes.size() + 3000, 0x80);
        std::copy(tableBytes.begin(), tableBytes.end(), file.begin() + mapStart + table);
        testsupport::writeBytes(dir.file("map.dat"), file);
        return manager.loadVoiceClips(dir.file("map.dat"), table, mapStart);
    };
    // Clip offsets count from the start of the map, not of the file: the table at 20, its 4-byte
    // count and two entries of 184 bytes give 392. The manager keeps file positions, so the second
    // clip ends up at 100 + 392 + 1000 = 1492.
    const uint32_t data = table + 4 + 2 * 184;
    const std::vector<VoiceClipEntry> good = {{"Alarm", 1000, int32_t(data)}, {"Welcome", 2000, int32_t(data + 1000)}};
    ASSERT_EQ(mapFile(buildVoiceTable(good)), 1);
    ASSERT_EQ(manager.voiceClips().size(), 2u);
    EXPECT_EQ(manager.voiceClips()[1].offset, mapStart + data + 1000);
    EXPECT_EQ(manager.findVoiceClip("WELCOME"), 1);
    EXPECT_EQ(manager.findVoiceClip("nothing"), -1);

    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    };
    // In an entry the length is at byte 176 and the offset at 180. A second clip of 5000 bytes
    // from 1492 would run past the file's 3492 bytes. An offset of -200 is larger than the map's
    // start at 100, so the sum falls before the beginning of the file.
    const Case cases[] = {
        {"33 clips", [](std::vector<uint8_t>& t) { storeLe<int32_t>(t.data(), 33); }},
        {"a negative count", [](std::vector<uint8_t>& t) { storeLe<int32_t>(t.data(), -1); }},
        {"a name without its NUL", [](std::vector<uint8_t>& t) { std::fill(t.begin() + 4 + 44, t.begin() + 4 + 176, 'a'); }},
        {"data past the file", [](std::vector<uint8_t>& t) { storeLe<int32_t>(t.data() + 4 + 184 + 176, 5000); }},
        {"a negative offset", [](std::vector<uint8_t>& t) { storeLe<int32_t>(t.data() + 4 + 180, -200); }},
    };
    for (const Case& c : cases) {
        auto bytes = buildVoiceTable(good);
        c.spoil(bytes);
        EXPECT_EQ(mapFile(bytes), 0) << c.what;
        EXPECT_TRUE(manager.voiceClips().empty()) << c.what;
    }
    EXPECT_EQ(manager.loadVoiceClips(dir.file("map.dat"), 0, mapStart), 1) << "offset 0: the map has no clips";

    ASSERT_EQ(mapFile(buildVoiceTable(good)), 1);
    // The load still asks for the lower-case name. On a file system that tells case apart it
    // succeeds only if the manager looks for the file without regard to case.
    ASSERT_EQ(std::rename(dir.file("map.dat").c_str(), dir.file("MAP.DAT").c_str()), 0);
    EXPECT_EQ(manager.loadVoiceClips(dir.file("map.dat"), table, mapStart), 1) << "a file named in another case";
}

}  // namespace

// ---- Music and voice streaming ----

#include <atomic>
#include <chrono>
#include <thread>

#include "base/app_state.h"
#include "platform/audio.h"
#include "platform/clock.h"

namespace {

// Atomic, so that another thread may read the tick while the test moves it. Time stands still
// until play() advances it, which makes the stream positions repeatable.
std::atomic<uint32_t> streamNow{0};
uint32_t streamClock() { return streamNow.load(); }
tSoundVolumes streamVolumes{100, 100, 100};
int localSide = 0;

class SoundStreamTest : public ::testing::Test {
protected:
    // The current hooks are kept and only volumes and localSide are replaced. The tick source is
    // set before the library starts, so no stream begins on real time.
    void SetUp() override {
        saved_ = soundManagerHooks();
        savedMode_ = appState.appMode;
        streamVolumes = {100, 100, 100};
        localSide = 0;
        soundManagerHooks().volumes = [](tSoundVolumes& out) {
            out = streamVolumes;
            return true;
        };
        soundManagerHooks().localSide = [] { return localSide; };
        streamNow = 1000;
        plat::setTickSource(streamClock);
        ASSERT_EQ(lib.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true), 1);
        ASSERT_EQ(manager.init(&lib), 1);
    }
    // The manager is released before the library it points to is shut down, and the real clock
    // returns only after both. The application mode is global and is restored for later tests.
    void TearDown() override {
        manager.release();
        lib.shutdown();
        plat::setTickSource(nullptr);
        soundManagerHooks() = saved_;
        appState.appMode = savedMode_;
    }
    // Tracks of constant bytes 1, 2, 3, ... (16-bit stereo: lengths whole frames).
    void loadTracks(const std::vector<uint32_t>& lengths) {
        std::vector<std::vector<uint8_t>> tracks;
        for (size_t t = 0; t < lengths.size(); ++t) tracks.emplace_back(lengths[t], uint8_t(t + 1));
        DataFileWriter file;
        file.addSection("[MUSIC]", buildMusicSection(tracks));
        ASSERT_TRUE(file.write(dir.file("Music.dat")));
        ASSERT_EQ(manager.loadMusicIndex(dir.file("Music.dat"), "[MUSIC]"), 1);
    }
    // Plays `ms` of sound on the null device and waits until the streaming
    // thread has served what that asked for.
    void play(uint32_t ms) {
        // Time moves in steps of 10 ms with a wait after each, so a refill is finished before the
        // play position moves on. One large jump could pass a refill point before the thread had
        // served it.
        for (uint32_t t = 0; t < ms; t += 10) {
            streamNow += 10;
            plat::audioAdvance();
            waitIdle();
        }
    }
    void waitIdle() {
        // The limit uses the real clock, because the test's own tick does not move while it waits.
        // A stuck stream fails after ten seconds and does not hang the run.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!manager.streamsIdle()) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit);
            std::this_thread::yield();
        }
    }
    // The stream's bytes as runs: {value, count}.
    std::vector<std::pair<int, uint32_t>> runs(int stream, uint32_t bytes) {
        plat::AudioRegion regions[2];
        std::vector<std::pair<int, uint32_t>> out;
        // Locking from offset 0 keeps the requested bytes in the first region as long as they fit
        // the buffer, so the second one is not read. A failed lock gives an empty list.
        if (!lib.lockStream(stream, 0, bytes, regions)) return out;
        for (uint32_t i = 0; i < regions[0].bytes; ++i) {
            const int v = regions[0].data[i];
            if (out.empty() || out.back().first != v) out.emplace_back(v, 0);
            ++out.back().second;
        }
        return out;
    }
    bool streamPlaying(int stream) { return lib.mixer().isPlaying(lib.streamBuffer(stream)); }

    testsupport::TempDir dir;
    cSoundLib lib;
    cSoundManager manager;
    tSoundManagerHooks saved_;
    int32_t savedMode_ = 0;
};

constexpr uint32_t kHalf = cSoundManager::kMusicHalf;

TEST_F(SoundStreamTest, ThePlaylistFollowsTheModeAndTheLocalSide) {
    loadTracks(std::vector<uint32_t>(7, 400));
    struct Case {
        int32_t mode;
        int side, track, next;
    };
    // A track of -1 asks for the first one. Side 0 goes round 1, 2, 3 in battle and side 1 round
    // 4, 5, 6, while the menu repeats track 0. Track 0 in battle belongs to neither round and has
    // no successor, and neither does a track in the intro.
    const Case cases[] = {
        {APP_MODE_MENU, 0, 0, 0},    {APP_MODE_MENU, 0, -1, 0},  {APP_MODE_BATTLE, 0, -1, 1},
        {APP_MODE_BATTLE, 1, -1, 4}, {APP_MODE_BATTLE, 0, 1, 2}, {APP_MODE_BATTLE, 0, 3, 1},
        {APP_MODE_BATTLE, 1, 4, 5},  {APP_MODE_BATTLE, 1, 6, 4}, {APP_MODE_BATTLE, 0, 0, -1},
        {APP_MODE_INTRO, 0, 1, -1},
    };
    for (const Case& c : cases) {
        appState.appMode = c.mode;
        localSide = c.side;
        EXPECT_EQ(manager.nextTrack(c.track), c.next) << c.mode << " " << c.side << " " << c.track;
    }
    // Three tracks have the indexes 0 to 2, so the round for side 0 breaks off where track 3 would
    // follow.
    loadTracks({400, 400, 400});
    appState.appMode = APP_MODE_BATTLE;
    EXPECT_EQ(manager.nextTrack(2), -1) << "a file without track 3 ends the playlist";
}

TEST_F(SoundStreamTest, TracksShorterThanHalfABufferChainInPlaylistOrder) {
    appState.appMode = APP_MODE_BATTLE;
    loadTracks({400, 1000, 200000, 100});  // battle playlist 1 -> 2 -> 3 -> 1
    manager.playMusic(1);
    waitIdle();
    EXPECT_TRUE(streamPlaying(manager.musicStream()));
    using Runs = std::vector<std::pair<int, uint32_t>>;
    // First half: track 1 (bytes 2), then track 2 (bytes 3); the second half
    // goes on with track 2, then track 3 (bytes 4), track 1, track 2 again.
    EXPECT_EQ(runs(manager.musicStream(), 2 * kHalf),
              (Runs{{2, 1000}, {3, 200000}, {4, 100}, {2, 1000}, {3, 2 * kHalf - 202100}}));
    // The first fill ended inside the long track 2, and the refill continues there. Its remaining
    // bytes cover the whole first half, so the run of 1000 bytes of track 1 at the front must be
    // gone.
    play(1600);  // past the middle: the first half is refilled
    EXPECT_EQ(runs(manager.musicStream(), kHalf).front(), (std::pair<int, uint32_t>{3, kHalf}));
}

TEST_F(SoundStreamTest, ATrackWithNothingAfterItStopsOnceItHasBeenHeard) {
    appState.appMode = APP_MODE_INTRO;  // no playlist
    loadTracks({1000});
    manager.playMusic(0);
    waitIdle();
    using Runs = std::vector<std::pair<int, uint32_t>>;
    EXPECT_EQ(runs(manager.musicStream(), 2 * kHalf), (Runs{{1, 1000}, {0, 2 * kHalf - 1000}}));
    // The whole track is already in the buffer, yet it stays current until the play position has
    // passed it. Ending it at the time of the fill would cut off sound not yet heard.
    EXPECT_EQ(manager.currentTrack(), 0);
    play(1600);
    EXPECT_EQ(manager.currentTrack(), -1);
    EXPECT_FALSE(streamPlaying(manager.musicStream()));
    manager.playMusic(5);
    EXPECT_EQ(manager.currentTrack(), -1) << "no such track";
}

TEST_F(SoundStreamTest, MusicAtVolumeZeroStopsAndPlaysOnFromWhereItWasWhenRaised) {
    appState.appMode = APP_MODE_MENU;
    loadTracks({400000});
    EXPECT_EQ(manager.updateMusicVolume(), -1) << "no track plays";
    manager.playMusic(0);
    play(500);
    const int buffer = lib.streamBuffer(manager.musicStream());
    // The position is remembered before muting. The 500 ms that pass at volume 0 must not move it,
    // and raising the volume must resume there without restarting the track.
    const uint32_t position = lib.mixer().position(buffer);
    EXPECT_GT(position, 0u);
    streamVolumes.music = 0;
    EXPECT_EQ(manager.updateMusicVolume(), 1);
    EXPECT_FALSE(streamPlaying(manager.musicStream()));
    play(500);
    streamVolumes.music = 50;
    manager.updateMusicVolume();
    EXPECT_TRUE(streamPlaying(manager.musicStream()));
    EXPECT_EQ(lib.mixer().position(buffer), position);
    manager.stopMusic();
    EXPECT_FALSE(streamPlaying(manager.musicStream()));
    EXPECT_EQ(manager.currentTrack(), -1);
}

TEST_F(SoundStreamTest, AVoiceClipPlaysOnceThenSilenceAndStops) {
    const uint32_t mapStart = 64, table = 16;
    const uint32_t data = table + 4 + 184;
    // The clip starts at 64 + 16 + 4 + 184 = 268 and its 1000 bytes end with the file. Filling the
    // file with 7 makes the clip's bytes easy to tell from the padding.
    std::vector<uint8_t> file(mapStart + data + 1000, 7);
    const auto tableBytes = buildVoiceTable({{"Alarm", 1000, int32_t(data)}});
    std::copy(tableBytes.begin(), tableBytes.end(), file.begin() + mapStart + table);
    testsupport::writeBytes(dir.file("map.dat"), file);
    ASSERT_EQ(manager.loadVoiceClips(dir.file("map.dat"), table, mapStart), 1);
    manager.playVoiceClip("nothing");
    EXPECT_EQ(manager.currentClip(), -1);
    manager.playVoiceClip("ALARM");
    waitIdle();
    EXPECT_EQ(manager.currentClip(), 0);
    using Runs = std::vector<std::pair<int, uint32_t>>;
    // The rest of the voice buffer is filled with 0x80, the middle value of unsigned 8-bit sound,
    // where 0 would be a full deflection. The music buffer above is padded with 0, which is
    // silence for signed 16-bit samples.
    EXPECT_EQ(runs(manager.voiceStream(), cSoundManager::kVoiceBuffer),
              (Runs{{7, 1000}, {0x80, cSoundManager::kVoiceBuffer - 1000}}));
    play(2100);  // half the buffer heard: the clip is over
    EXPECT_EQ(manager.currentClip(), -1);
    EXPECT_FALSE(streamPlaying(manager.voiceStream()));
    // A clip that has ended can be started again, and the stream is playing as soon as the call
    // returns. The stop is then tested on a clip that is still running.
    manager.playVoiceClip("Alarm");
    EXPECT_TRUE(streamPlaying(manager.voiceStream()));
    manager.stopVoiceClip();
    EXPECT_FALSE(streamPlaying(manager.voiceStream()));
}

}  // namespace
