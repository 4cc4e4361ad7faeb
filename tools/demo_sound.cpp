// The demo installation's interface sounds and intro film.
#include "demo_sound.h"

#include <cmath>
#include <cstdlib>

#include "base/byte_codec.h"
#include "music_writer.h"
#include "paf_writer.h"
#include "sound_bank_writer.h"

namespace {

// Computes the demo's menu sounds and intro film from formulas and hands them to the bank and film
// writers. Each film picture is a grid of 12-bit colours that double as palette indices, and the
// tune is cut into chunks that each last one picture. The film builder writes six chunks before
// the first picture and then one after each picture until the tune runs out, so sound stays ahead
// in the stream.
constexpr int kWidth = 640, kHeight = 300, kFps = 15;
constexpr int kAudioChunk = 22050 / kFps * 2;  // 16-bit mono per frame
constexpr int kAudioLead = 6;                  // chunks ahead of the pictures
constexpr int kPcm16Mono22050 = 8;

// The palette is the 12-bit colour cube: index (r << 8) | (g << 4) | b.
std::vector<uint8_t> cubePalette() {
    // Multiplying by 17 spreads four bits over the full byte: 0 gives 0, 8 gives 136 and 15 gives
    // 255.
    std::vector<uint8_t> rgb(4096 * 3);
    for (int i = 0; i < 4096; ++i) {
        rgb[size_t(i) * 3] = uint8_t(((i >> 8) & 15) * 17);
        rgb[size_t(i) * 3 + 1] = uint8_t(((i >> 4) & 15) * 17);
        rgb[size_t(i) * 3 + 2] = uint8_t((i & 15) * 17);
    }
    return rgb;
}

// Each component must lie in 0..15; a larger one would spill into its neighbour's bits.
uint16_t cube(int r, int g, int b) { return uint16_t((r << 8) | (g << 4) | b); }

// One picture of 2x2 cells: a night sky with a few stars, a planet rising
// with the frame, and dark ground below the horizon.
std::vector<uint16_t> introPicture(int frame) {
    const int cw = kWidth / 2, ch = kHeight / 2;
    std::vector<uint16_t> cells(size_t(cw) * size_t(ch));
    const int horizon = 110, cx = 160, cy = 150 - frame, radius = 34;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            uint16_t c = y >= horizon ? cube(1, 2, 1) : cube(0, 0, 2 + y / 40);
            if (y < horizon && (x * 7 + y * 13) % 97 == 0) c = cube(12, 12, 14);
            const int dx = x - cx, dy = y - cy;
            // Drawn last, so the planet covers the stars, and cut off at the horizon. It first
            // shows in frame 7, when its top reaches y = 143 - 34 = 109. Inside the disc dx + dy
            // stays within -48..48, so green stays within 6..12.
            if (y < horizon && dx * dx + dy * dy <= radius * radius) c = cube(15, 9 + (dx + dy) / 16, 3);
            cells[size_t(y) * size_t(cw) + size_t(x)] = c;
        }
    }
    return cells;
}

// A rising three-note figure with a soft end, 16-bit mono.
std::vector<uint8_t> introTune(int chunks) {
    static constexpr double kNotes[3] = {220.0, 277.2, 329.6};
    const int samples = chunks * kAudioChunk / 2;
    ByteBuffer out;
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / 22050;
        const double f = kNotes[std::min(2, i * 3 / samples)];
        // The peak falls from 7000 to about 1400 over the tune, well inside 16 bits.
        const double envelope = 1.0 - double(i) / samples * 0.8;
        out.i16(int16_t(std::lround(7000 * envelope * std::sin(2 * M_PI * f * t))));
    }
    return out.data();
}

}  // namespace

void addDemoInterfaceSounds(DataFileWriter& data) {
    SoundBankWriter bank;
    const int tones[kDemoInterfaceSounds][3] = {{30, 1200, 80}, {120, 660, 40}, {160, 180, 30}, {400, 880, 20}};
    for (const auto& tone : tones) {
        BankSound sound;
        sound.maxInstances = 2;
        sound.priority = 50;
        sound.pcm = synthTone(22050, tone[0], tone[1], tone[2]);
        bank.sounds.push_back(sound);
    }
    bank.sets = {{{2, 4096}, {2, 4096}, {2, 16384}}};
    data.addSection("[SOUND_MENU]", bank.section());
}

std::vector<uint8_t> buildDemoIntro() {
    PafFileWriter film(kWidth, kHeight, kFps);
    film.setAudio(kPcm16Mono22050, kAudioChunk, 1);
    film.setSubtitleLanguages(2);
    film.addPalette(cubePalette());
    const std::vector<uint8_t> tune = introTune(kDemoIntroFrames);
    auto addAudio = [&](int chunk) {
        film.addAudio(0, std::vector<uint8_t>(tune.begin() + chunk * kAudioChunk,
                                              tune.begin() + (chunk + 1) * kAudioChunk));
    };
    for (int c = 0; c < kAudioLead; ++c) addAudio(c);
    film.addSubtitle(0, 40, "Um novo mundo espera.");
    film.addSubtitle(1, 40, "A new world is waiting.");
    std::vector<uint16_t> previous;
    for (int f = 0; f < kDemoIntroFrames; ++f) {
        const std::vector<uint16_t> cells = introPicture(f);
        // The first picture has none before it, so the encoder gets null instead of earlier cells.
        film.addFrame(encodePafPicture(cells, previous.empty() ? nullptr : &previous, kWidth, kHeight));
        previous = cells;
        // Chunk f + 6 follows picture f. Pictures 54 to 59 add none, since 6 + 54 chunks already
        // make up all 60.
        if (f + kAudioLead < kDemoIntroFrames) addAudio(f + kAudioLead);
    }
    film.setPreBuffer(64 * 1024);
    return film.bytes();
}
