// Fuzz target: a map file's player record. Input: the 2,188 bytes (shorter
// inputs are padded with zeros, longer ones cut).
// A refused record leaves the output untouched; an accepted one holds values
// the game can use, and its bytes decode again to the same record.
#include <cstring>

#include "fuzz_support.h"
#include "world/player_table.h"

namespace {

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t bytes[kPlayerInfoSize] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);

    tPlayerInfo out;
    std::memset(&out, 0xA5, sizeof out);
    tPlayerInfo untouched;
    std::memcpy(&untouched, &out, sizeof out);
    if (!decodePlayerInfo(bytes, out)) {
        FUZZ_CHECK(std::memcmp(&out, &untouched, sizeof out) == 0);
        return 0;
    }
    FUZZ_CHECK(out.kind >= PLKIND_HUMAN && out.kind <= PLKIND_NONE);
    FUZZ_CHECK(out.colour >= 0 && out.colour < kMaxPlayers);
    for (uint8_t s : out.stance) FUZZ_CHECK(s <= STATUS_ALLY);
    // An absent player's side and start are never used.
    const bool present = out.kind != PLKIND_NONE;
    if (present) {
        FUZZ_CHECK(out.side == 0 || out.side == 1);
        FUZZ_CHECK(out.startX >= 0 && out.startX <= 255 && out.startY >= 0 && out.startY <= 255);
    }
    FUZZ_CHECK(terminated(out.briefingText) && terminated(out.briefingSummary) && terminated(out.briefingVoice));
    FUZZ_CHECK(terminated(out.name) && terminated(out.secondName));

    // The bytes of a present player's record are the input's but for the
    // texts' last bytes.
    uint8_t encoded[kPlayerInfoSize];
    encodePlayerInfo(out, encoded);
    for (size_t i = 0; present && i < sizeof encoded; ++i) {
        const bool textEnd = i == offsetof(tPlayerInfo, briefingSummary) - 1 ||
                             i == offsetof(tPlayerInfo, briefingVoice) - 1 ||
                             i == offsetof(tPlayerInfo, name) - 1 || i == offsetof(tPlayerInfo, secondName) - 1 ||
                             i == sizeof encoded - 1;
        FUZZ_CHECK(encoded[i] == bytes[i] || (textEnd && encoded[i] == 0));
    }
    tPlayerInfo again;
    FUZZ_CHECK(decodePlayerInfo(encoded, again) == 1);
    FUZZ_CHECK(std::memcmp(&again, &out, sizeof out) == 0);
    return 0;
}
