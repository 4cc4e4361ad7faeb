// Writes sound-bank sections: header, sound records, slot sets, PCM data.
#pragma once
#include <cstdint>
#include <vector>

struct BankSound {
    int32_t maxInstances = 1;
    int32_t latency = 120;
    int32_t group = 0;
    uint8_t priority = 0;
    uint8_t loop = 0;
    std::vector<uint8_t> pcm;  // mono at the bank's rate and depth
};

struct BankSlot {
    int32_t duplicates = 1;
    int32_t size = 0;
};

struct SoundBankWriter {
    int32_t rate = 22050;
    int32_t bits = 8;
    int32_t repeatWindow = 12;
    // Written into every runtime field of the records: a reader must clear
    // them whatever the file holds.
    uint32_t runtimeFill = 0;
    std::vector<BankSound> sounds;
    std::vector<std::vector<BankSlot>> sets;

    std::vector<uint8_t> section() const;
};

// Procedural 8-bit unsigned mono sounds for the demo and the tests.
std::vector<uint8_t> synthTone(int rate, int milliseconds, int hertz, int decayPercent);
