// Fuzz target: the player's settings file "VESKARN.CFG". Input: the file.
// A refused file leaves the settings untouched; an accepted one has every
// field in range and the input's bytes but for the phone number's end.
#include <cstring>

#include "base/player_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tPlayerSettings out;
    std::memset(&out, 0x3E, sizeof out);
    const tPlayerSettings untouched = out;
    if (!decodePlayerSettings(data, size, out)) {
        FUZZ_CHECK(std::memcmp(&out, &untouched, sizeof out) == 0);
        return 0;
    }
    FUZZ_CHECK(size == size_t(kPlayerSettingsSize));
    FUZZ_CHECK(playerSettingsFault(out) == nullptr);
    FUZZ_CHECK(std::memchr(out.phoneNumber, 0, sizeof out.phoneNumber) != nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&out);
    const size_t phoneEnd = offsetof(tPlayerSettings, phoneNumber) + sizeof out.phoneNumber - 1;
    for (size_t i = 0; i < sizeof out; ++i) FUZZ_CHECK(bytes[i] == data[i] || (i == phoneEnd && bytes[i] == 0));
    tPlayerSettings again;
    FUZZ_CHECK(decodePlayerSettings(bytes, sizeof out, again) == 1);
    return 0;
}
