#include "platform/audio.h"

#include <SDL.h>

#include <cstring>

namespace plat {

namespace {

struct AudioState {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    AudioMixer mixer = nullptr;
    void* mixerUser = nullptr;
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

}  // namespace

bool audioOpen(int samplesPerSecond, int bits, int channels) {
    if (audio.device != 0) return false;
    if (samplesPerSecond <= 0 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) {
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = samplesPerSecond;
    wanted.format = bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    wanted.callback = fillAudio;
    // No changes allowed: SDL converts to what the card takes, so the mixer
    // always works in the format asked for.
    audio.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &audio.spec, 0);
    if (audio.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(audio.device, 0);
    return true;
}

void audioClose() {
    if (audio.device == 0) return;
    SDL_CloseAudioDevice(audio.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio.device = 0;
    audio.spec = SDL_AudioSpec{};
}

bool audioIsOpen() { return audio.device != 0; }

void setAudioMixer(AudioMixer mixer, void* user) {
    if (audio.device != 0) SDL_LockAudioDevice(audio.device);
    audio.mixer = mixer;
    audio.mixerUser = user;
    if (audio.device != 0) SDL_UnlockAudioDevice(audio.device);
}

}  // namespace plat
