// Fuzzes the PAF frame decoder. The first two bytes pick the picture size in
// blocks; the rest is a frame payload. A refused payload leaves the picture
// untouched; an accepted one, decoded again over a copy, gives the same
// picture (decoding is deterministic and reads nothing past the payload,
// which ASan checks because the payload is copied to an exact-size block).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/paf_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int width = 4 * (1 + data[0] % 32);
    const int height = 4 * (1 + data[1] % 16);
    const size_t payloadBytes = size - 2;
    std::unique_ptr<uint8_t[]> payload(new uint8_t[payloadBytes ? payloadBytes : 1]);
    if (payloadBytes) std::memcpy(payload.get(), data + 2, payloadBytes);
    static std::vector<uint16_t> colours = [] {
        std::vector<uint16_t> table(kPafColourTableSize);
        for (size_t i = 0; i < table.size(); ++i) table[i] = uint16_t(i * 7);
        return table;
    }();
    std::vector<uint16_t> frame(size_t(width) * size_t(height), 0x1234);
    const std::vector<uint16_t> before = frame;
    if (!decodePafFrame(frame.data(), payload.get(), payloadBytes, colours.data(), width, height)) {
        if (frame != before) std::abort();
        return 0;
    }
    std::vector<uint16_t> again = before;
    decodePafFrame(again.data(), payload.get(), payloadBytes, colours.data(), width, height);
    if (again != frame) std::abort();
    return 0;
}
