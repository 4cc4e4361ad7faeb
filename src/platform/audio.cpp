// The audio device: SDL2 for a sound card, and a null device driven by the clock.
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/clock.h"

namespace plat {

namespace {

struct AudioState {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    AudioPull mixer = nullptr;
    void* mixerUser = nullptr;
    bool null = false;
    int nullRate = 0;
    int nullFrameBytes = 0;
    uint32_t nullLastTick = 0;
    uint64_t nullRemainder = 0;  // frames x 1000 not yet played
    std::vector<uint8_t> nullStream;
};

AudioState audio;

// Runs on SDL's audio thread. The mixer is swapped only while the device is
// locked, so the two fields are read consistently here.
void SDLCALL fillAudio(void*, Uint8* stream, int bytes) {
    if (audio.mixer) {
        audio.mixer(audio.mixerUser, stream, bytes);
    } else {
        std::memset(stream, audio.spec.silence, static_cast<size_t>(bytes));
    }
}

bool formatAccepted(int samplesPerSecond, int bits, int channels) {
    return samplesPerSecond > 0 && (bits == 8 || bits == 16) && (channels == 1 || channels == 2);
}

// The sound drivers that SDL probes (ALSA above all) print their complaints
// straight to stderr when the machine has no sound card; a game that simply
// runs silent there should not fill the terminal. Stderr is parked on
// /dev/null while SDL probes and opens the device.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
        if (sink >= 0) close(sink);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

SDL_AudioDeviceID openSdlDevice(const SDL_AudioSpec& wanted) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &audio.spec, 0);
    if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

}  // namespace

bool audioOpen(int samplesPerSecond, int bits, int channels) {
    if (audioIsOpen() || !formatAccepted(samplesPerSecond, bits, channels)) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = samplesPerSecond;
    wanted.format = bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    wanted.callback = fillAudio;
    // No changes allowed: SDL converts to what the card takes, so the mixer
    // always works in the format asked for.
    audio.device = openSdlDevice(wanted);
    if (audio.device == 0) return false;
    SDL_PauseAudioDevice(audio.device, 0);
    return true;
}

bool audioOpenNull(int samplesPerSecond, int bits, int channels) {
    if (audioIsOpen() || !formatAccepted(samplesPerSecond, bits, channels)) return false;
    audio.null = true;
    audio.nullRate = samplesPerSecond;
    audio.nullFrameBytes = bits / 8 * channels;
    audio.nullLastTick = tickCount();
    audio.nullRemainder = 0;
    audio.spec = SDL_AudioSpec{};
    audio.spec.silence = bits == 8 ? 0x80 : 0;
    return true;
}

bool audioIsNull() { return audio.null; }

void audioAdvance() {
    if (!audio.null) return;
    const uint32_t now = tickCount();
    audio.nullRemainder += uint64_t(now - audio.nullLastTick) * uint64_t(audio.nullRate);
    audio.nullLastTick = now;
    // Pull in pieces of at most 1024 frames, as a card would.
    while (audio.nullRemainder >= 1000) {
        const uint64_t frames = std::min<uint64_t>(audio.nullRemainder / 1000, 1024);
        audio.nullRemainder -= frames * 1000;
        audio.nullStream.resize(size_t(frames) * size_t(audio.nullFrameBytes));
        fillAudio(nullptr, audio.nullStream.data(), int(audio.nullStream.size()));
    }
}

void audioClose() {
    if (audio.null) {
        audio.null = false;
        return;
    }
    if (audio.device == 0) return;
    SDL_CloseAudioDevice(audio.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio.device = 0;
    audio.spec = SDL_AudioSpec{};
}

bool audioIsOpen() { return audio.device != 0 || audio.null; }

void setAudioMixer(AudioPull mixer, void* user) {
    if (audio.device != 0) SDL_LockAudioDevice(audio.device);
    audio.mixer = mixer;
    audio.mixerUser = user;
    if (audio.device != 0) SDL_UnlockAudioDevice(audio.device);
}

}  // namespace plat
