// Builds sound-bank sections and simple synthesised sounds.
#include "sound_bank_writer.h"

#include <cmath>

#include "base/byte_codec.h"

// Each sound record takes 32 bytes and each slot 96, and every set is preceded by its slot count.
// The order and width of these writes are the format, so a field cannot be moved alone.
std::vector<uint8_t> SoundBankWriter::section() const {
    ByteBuffer out;
    out.i32(int32_t(sounds.size()));
    out.i32(int32_t(sets.size()));
    out.i32(rate);
    out.i32(bits);
    out.i32(repeatWindow);
    for (const BankSound& sound : sounds) {
        out.u32(runtimeFill);
        out.i32(sound.maxInstances);
        out.i32(int32_t(sound.pcm.size()));
        out.u32(runtimeFill);
        out.i32(sound.latency);
        out.u32(runtimeFill);
        out.i32(sound.group);
        out.u8(sound.priority);
        out.u8(sound.loop);
        out.u8(uint8_t(runtimeFill));
        out.u8(uint8_t(runtimeFill));
    }
    for (const auto& set : sets) {
        out.i32(int32_t(set.size()));
        for (const BankSlot& slot : set) {
            for (int i = 0; i < 20; ++i) out.u32(runtimeFill);  // buffers, handles, volume bytes
            out.i32(slot.duplicates);
            out.i32(slot.size);
            out.u32(runtimeFill);
            out.u32(runtimeFill);
        }
    }
    // The records hold lengths but no offsets, so the samples must follow in the order of the
    // records.
    for (const BankSound& sound : sounds) out.bytes(sound.pcm.data(), sound.pcm.size());
    return out.data();
}

// Swings at most 90 around the midpoint 128, so a decay of 0 to 100 stays within 38 to 218. The
// fade is linear: with a decay of 50 the last samples have about half the first ones' swing.
std::vector<uint8_t> synthTone(int rate, int milliseconds, int hertz, int decayPercent) {
    const int samples = rate * milliseconds / 1000;
    std::vector<uint8_t> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        const double fade = 1.0 - (decayPercent / 100.0) * double(i) / samples;
        pcm[size_t(i)] = uint8_t(128 + std::lround(90.0 * fade * std::sin(2 * M_PI * hertz * t)));
    }
    return pcm;
}
