// The software mixer and the null device: gains, pan, resampling, looping,
// notification events, duplicates, lost and hardware buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"

namespace {

using plat::AudioFormat;
using plat::AudioMixer;
using plat::AudioRegion;
using plat::AudioResult;

// A mono 16-bit buffer holding one constant sample value.
int constantBuffer(AudioMixer& mixer, int16_t value, uint32_t frames, int rate = plat::kMixRate) {
    // Two bytes per mono frame. The lock starts at 0 and spans the whole buffer, so nothing wraps
    // and the first region holds all of it.
    const int id = mixer.create(AudioFormat{rate, 16, 1}, frames * 2);
    AudioRegion regions[2];
    EXPECT_EQ(mixer.lock(id, 0, frames * 2, regions), AudioResult::Ok);
    for (uint32_t i = 0; i < frames; ++i) std::memcpy(regions[0].data + 2 * i, &value, 2);
    return id;
}

// The output is interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 *
// i + 1.
std::vector<int16_t> mixFrames(AudioMixer& mixer, int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    mixer.mix(out.data(), frames);
    return out;
}

TEST(AudioMixer, VolumeAndPanAttenuateInHundredthsOfADecibel) {
    struct Case {
        int32_t volume, pan;
        int16_t left, right;
    };
    // -600 cB is about half the amplitude (10^-0.3 = 0.501); pan attenuates
    // the ear opposite its sign.
    const Case cases[] = {
        {0, 0, 10000, 10000},     {-600, 0, 5012, 5012},   {0, 600, 5012, 10000},
        {0, -600, 10000, 5012},   {-10000, 0, 0, 0},       {0, 10000, 0, 10000},
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        const int id = constantBuffer(mixer, 10000, 64);
        mixer.setVolume(id, c.volume);
        mixer.setPan(id, c.pan);
        ASSERT_EQ(mixer.play(id, false), AudioResult::Ok);
        // One frame is enough because the buffer holds a constant; the tolerance of 2 leaves room
        // for rounding in the gains.
        const auto out = mixFrames(mixer, 1);
        EXPECT_NEAR(out[0], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 2) << c.volume << " " << c.pan;
    }
}

TEST(AudioMixer, VoicesAddUpAndClipAndOneShotsEndByThemselves) {
    AudioMixer mixer;
    const int a = constantBuffer(mixer, 30000, 10);
    const int b = mixer.duplicate(a);
    ASSERT_NE(b, 0);
    mixer.play(a, false);
    mixer.play(b, false);
    EXPECT_EQ(mixer.voicesPlaying(), 2);
    // The sum 30000 + 30000 = 60000 must clip to 32767 and not wrap to a negative value. Twelve
    // frames from a ten-frame buffer leave two of silence, and index 2 * 11 is the left sample of
    // the last.
    const auto out = mixFrames(mixer, 12);
    EXPECT_EQ(out[0], 32767) << "two voices over the same data clip";
    EXPECT_EQ(out[2 * 11], 0) << "silence after the end";
    EXPECT_FALSE(mixer.isPlaying(a));
    EXPECT_EQ(mixer.voicesPlaying(), 0);
}

TEST(AudioMixer, A11025HertzBufferPlaysEachSampleTwice) {
    AudioMixer mixer;
    const int id = mixer.create(AudioFormat{11025, 8, 1}, 4);
    AudioRegion regions[2];
    ASSERT_EQ(mixer.lock(id, 0, 4, regions), AudioResult::Ok);
    const uint8_t samples[4] = {0x80, 0x90, 0xA0, 0x70};
    std::memcpy(regions[0].data, samples, 4);
    mixer.play(id, false);
    const auto out = mixFrames(mixer, 8);
    // 8-bit samples are unsigned with 0x80 as silence, so 0x90 becomes (0x90 - 0x80) << 8 = 0x1000
    // and 0x70 becomes -0x1000.
    const int16_t expected[8] = {0, 0, 0x1000, 0x1000, 0x2000, 0x2000, -0x1000, -0x1000};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_FALSE(mixer.isPlaying(id));
}

TEST(AudioMixer, ALoopingStreamSignalsItsMiddleAndItsStart) {
    AudioMixer mixer;
    // Manual-reset events stay set once signalled, so isSet() can be asked after the mixing is
    // done.
    plat::Event atStart(plat::Event::Reset::Manual), atHalf(plat::Event::Reset::Manual);
    const int id = constantBuffer(mixer, 1, 100);
    mixer.setNotify(id, &atStart, &atHalf);
    mixer.play(id, true);
    mixFrames(mixer, 49);
    EXPECT_FALSE(atHalf.isSet());
    // Positions are in bytes: 49 frames of 2 bytes are 98, one frame short of the middle at 100.
    EXPECT_EQ(mixer.position(id), 98u);
    mixFrames(mixer, 1);
    EXPECT_TRUE(atHalf.isSet());
    EXPECT_FALSE(atStart.isSet());
    mixFrames(mixer, 50);
    EXPECT_TRUE(atStart.isSet()) << "wrapped to the start";
    EXPECT_TRUE(mixer.isPlaying(id));
    EXPECT_EQ(mixer.position(id), 0u);
}

TEST(AudioMixer, LockWrapsRoundTheBufferAndRefusesBadRanges) {
    AudioMixer mixer;
    const int id = mixer.create(AudioFormat{22050, 16, 2}, 400);
    AudioRegion regions[2];
    // From offset 300 only 100 bytes are left before the end of the 400, so the other 100 come
    // from the start of the buffer as the second region.
    ASSERT_EQ(mixer.lock(id, 300, 200, regions), AudioResult::Ok);
    EXPECT_EQ(regions[0].bytes, 100u);
    EXPECT_EQ(regions[1].bytes, 100u);
    EXPECT_EQ(mixer.lock(id, 400, 1, regions), AudioResult::Invalid);
    EXPECT_EQ(mixer.lock(id, 0, 401, regions), AudioResult::Invalid);
    EXPECT_EQ(mixer.lock(99, 0, 1, regions), AudioResult::Invalid);
    // A 16-bit stereo frame takes 4 bytes, so 3 cannot hold one. A refused create returns 0, which
    // is therefore no buffer id.
    EXPECT_EQ(mixer.create(AudioFormat{22050, 16, 2}, 3), 0) << "not whole frames";
    EXPECT_EQ(mixer.create(AudioFormat{22050, 12, 2}, 4), 0);
}

TEST(AudioMixer, LostBuffersRefuseUntilRestoredAndComeBackSilent) {
    AudioMixer mixer;
    const int id = constantBuffer(mixer, 1000, 8);
    mixer.play(id, true);
    mixer.loseAll();
    EXPECT_FALSE(mixer.isPlaying(id));
    AudioRegion regions[2];
    EXPECT_EQ(mixer.play(id, true), AudioResult::Lost);
    EXPECT_EQ(mixer.lock(id, 0, 16, regions), AudioResult::Lost);
    EXPECT_EQ(mixer.restore(id), AudioResult::Ok);
    ASSERT_EQ(mixer.lock(id, 0, 16, regions), AudioResult::Ok);
    // The old sample 1000 is 0x03E8, whose low byte is not zero, so a zero here shows that the old
    // contents are gone.
    EXPECT_EQ(regions[0].data[0], 0) << "the owner refills a restored buffer";
}

TEST(AudioMixer, TheHardwareSwitchMarksNewBuffers) {
    AudioMixer mixer;
    // Created before the switch is turned on; it stays a software buffer afterwards, as the switch
    // affects later creations only.
    const int soft = mixer.create(AudioFormat{}, 2);
    mixer.setHardwareBuffers(true);
    const int hard = mixer.create(AudioFormat{}, 2);
    EXPECT_FALSE(mixer.inHardware(soft));
    EXPECT_TRUE(mixer.inHardware(hard));
}

uint32_t fakeNow = 0;
uint32_t fakeClock() { return fakeNow; }

struct PulledFrames {
    AudioMixer mixer;
    int frames = 0;
};
void pull(void* user, uint8_t* stream, int bytes) {
    auto* pulled = static_cast<PulledFrames*>(user);
    // 16-bit stereo makes 4 bytes a frame, the format the test opens the null device with.
    pulled->frames += bytes / 4;
    pulled->mixer.mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

TEST(NullAudioDevice, PlaysAsFarAsTheClockHasMoved) {
    plat::setTickSource(fakeClock);
    fakeNow = 1000;
    PulledFrames pulled;
    plat::setAudioMixer(pull, &pulled);
    ASSERT_TRUE(plat::audioOpenNull(22050, 16, 2));
    EXPECT_TRUE(plat::audioIsNull());
    EXPECT_FALSE(plat::audioOpen(22050, 16, 2)) << "one device at a time";
    plat::Event atHalf(plat::Event::Reset::Auto);
    const int id = constantBuffer(pulled.mixer, 5, 22050);
    pulled.mixer.setNotify(id, nullptr, &atHalf);
    pulled.mixer.play(id, true);
    // 499 ms at 22050 Hz is 11002.95 frames, of which 11002 are pulled. One more millisecond must
    // bring the total to 11025, which is 23 frames more, so the fraction has to be carried over
    // between calls.
    fakeNow += 499;
    plat::audioAdvance();
    EXPECT_EQ(pulled.frames, 11002);
    EXPECT_FALSE(atHalf.tryWait());
    fakeNow += 1;
    plat::audioAdvance();
    EXPECT_EQ(pulled.frames, 11025);
    EXPECT_TRUE(atHalf.tryWait());
    EXPECT_FALSE(atHalf.tryWait()) << "an auto-reset event is consumed";
    // The device and the mixer hook hold pointers to the local `pulled`, so both are detached
    // before it goes out of scope.
    plat::audioClose();
    plat::setAudioMixer(nullptr, nullptr);
    plat::setTickSource(nullptr);
    EXPECT_FALSE(plat::audioIsOpen());
}

}  // namespace

namespace {

// Reads back what was written to stderr while `action` ran.
template <class Action>
std::string stderrDuring(Action action) {
    // Text still buffered from before belongs on the real stderr, so it is flushed before
    // descriptor 2 is redirected. Redirecting the descriptor also catches libraries that do not
    // write through stdio.
    std::fflush(stderr);
    char name[] = "/tmp/veskarn-stderr-XXXXXX";
    const int file = mkstemp(name);
    const int saved = dup(2);
    dup2(file, 2);
    action();
    // Flushed again before the descriptor is put back, or buffered text would miss the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[256];
    // `file` and the redirected descriptor share one file offset, which the writes have left at
    // the end.
    lseek(file, 0, SEEK_SET);
    for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(file);
    unlink(name);
    return text;
}

TEST(Audio, AMachineWithoutASoundCardStaysQuiet) {
    // The drivers that talk to real cards; where none is present their
    // complaints must not reach the terminal.
    setenv("SDL_AUDIODRIVER", "alsa,pulseaudio,pipewire,jack", 1);
    // Whether the open succeeds depends on the machine, so only the silence is checked.
    const std::string said = stderrDuring([] {
        if (plat::audioOpen(22050, 16, 2)) plat::audioClose();
    });
    // Set before the check, so that tests run later in this process do not inherit the real
    // drivers.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(said, "");
}

}  // namespace
