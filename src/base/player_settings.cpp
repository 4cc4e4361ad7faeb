// Range checks, defaults and derived values of the player's settings file.
#include "base/player_settings.h"

#include <cstring>

#include "base/byte_codec.h"

namespace {

// Indexed by scrollSpeed. The default 3 gives delay 2 and step 1; speeds 4 and 5 share delay 1,
// and only the doubled step sets 5 apart.
constexpr int32_t kScrollDelay[6] = {5, 4, 3, 2, 1, 1};
constexpr int32_t kScrollStep[6] = {1, 1, 1, 1, 1, 2};
constexpr int32_t kMouseSensitivity[5] = {64, 96, 128, 192, 256};
// Starts in steps of 7 up to level 4 (28), then goes in steps of 6, so level 13 gives 82 and level
// 16 exactly 100.
constexpr int32_t kVolumePercent[17] = {0, 7, 14, 21, 28, 34, 40, 46, 52, 58, 64, 70, 76, 82, 88, 94, 100};

bool within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The member pointer lets one loop test fields by table row; both bounds are inclusive, and only
// int32_t members fit.
struct tRangeCheck {
    int32_t tPlayerSettings::*field;
    int32_t low;
    int32_t high;
    const char* name;
};

// In the order the settings are checked.
constexpr tRangeCheck kChecks[] = {
    {&tPlayerSettings::scrollDelay, 0, 5, "scroll delay"},
    {&tPlayerSettings::scrollStep, 1, 4, "scroll step"},
    {&tPlayerSettings::voiceVolume, 0, 100, "voice volume"},
    {&tPlayerSettings::effectsVolume, 0, 100, "effects volume"},
    {&tPlayerSettings::musicVolume, 0, 100, "music volume"},
    {&tPlayerSettings::difficulty, 0, 2, "difficulty"},
    {&tPlayerSettings::gameSpeed, 0, 4, "game speed"},
    {&tPlayerSettings::mouseSpeed, 0, 4, "mouse speed"},
    {&tPlayerSettings::scrollSpeed, 0, 5, "scroll speed"},
    {&tPlayerSettings::voiceLevel, 0, 16, "voice level"},
    {&tPlayerSettings::effectsLevel, 0, 16, "effects level"},
    {&tPlayerSettings::musicLevel, 0, 16, "music level"},
    {&tPlayerSettings::resolution, 0, 2, "resolution"},
    {&tPlayerSettings::showRoutes, 0, 1, "show routes"},
    {&tPlayerSettings::connectionKind, 0, 3, "connection kind"},
    {&tPlayerSettings::comPort, 1, 4, "serial port"},
    {&tPlayerSettings::baudRate, 9600, 256000, "baud rate"},
};

}  // namespace

// Callers pass values that passed the range checks (or were just set from them).
int32_t scrollDelayOf(int32_t scrollSpeed) { return within(scrollSpeed, 0, 5) ? kScrollDelay[scrollSpeed] : 2; }
int32_t scrollStepOf(int32_t scrollSpeed) { return within(scrollSpeed, 0, 5) ? kScrollStep[scrollSpeed] : 1; }
int32_t mouseSensitivityOf(int32_t mouseSpeed) {
    return within(mouseSpeed, 0, 4) ? kMouseSensitivity[mouseSpeed] : 128;
}
int32_t volumePercentOf(int32_t level) { return within(level, 0, 16) ? kVolumePercent[level] : 100; }

// Stops at the first bad field, so the row order of kChecks decides which name is reported when
// several are wrong. The name is a string literal that the caller must not free.
const char* playerSettingsFault(const tPlayerSettings& settings) {
    for (const tRangeCheck& check : kChecks)
        if (!within(settings.*check.field, check.low, check.high)) return check.name;
    return nullptr;
}

void defaultPlayerSettings(tPlayerSettings& s) {
    // Zero already means something here: tracks become CAMPAIGN_LOCKED, resolution 640x480 and the
    // chat macros empty.
    std::memset(&s, 0, sizeof(s));
    s.connectionKind = CONNECTION_IPX;
    s.comPort = 2;
    s.baudRate = 115200;
    s.difficulty = 1;
    s.gameSpeed = 2;
    s.mouseSpeed = 2;
    s.scrollSpeed = 3;
    s.voiceLevel = 16;
    s.effectsLevel = 16;
    s.musicLevel = 13;
    s.showRoutes = 1;
    // Derived values come last because they read the sliders set above; musicLevel 13, for
    // instance, becomes musicVolume 82.
    s.scrollDelay = scrollDelayOf(s.scrollSpeed);
    s.scrollStep = scrollStepOf(s.scrollSpeed);
    s.voiceVolume = volumePercentOf(s.voiceLevel);
    s.effectsVolume = volumePercentOf(s.effectsLevel);
    s.musicVolume = volumePercentOf(s.musicLevel);
}

int decodePlayerSettings(const uint8_t* bytes, size_t size, tPlayerSettings& out) {
    if (size != size_t(kPlayerSettingsSize)) return 0;
    // Decoding goes into a local record, so a failed range check leaves the caller's settings as
    // they were.
    tPlayerSettings s;
    ByteReader(bytes, size).record(0, s);
    if (playerSettingsFault(s)) return 0;
    s.phoneNumber[sizeof(s.phoneNumber) - 1] = 0;
    out = s;
    return 1;
}

namespace {

bool isChatMacro(int n) { return n >= 1 && n <= kChatMacros; }

}  // namespace

void chatMacro(const tPlayerSettings& settings, int n, char out[kChatMacroBytes]) {
    out[0] = 0;
    if (!isChatMacro(n)) return;
    // Macros count from 1: macro 1 starts at byte 0 and macro 12 at 1760, ending exactly at the
    // 1920 reserved bytes.
    const char* at = reinterpret_cast<const char*>(settings.reserved) + (n - 1) * kChatMacroBytes;
    // The bound keeps an unended macro from running on into the next one and leaves room for the
    // terminator.
    const size_t length = strnlen(at, kChatMacroBytes - 1);
    std::memcpy(out, at, length);
    out[length] = 0;
}

bool setChatMacro(tPlayerSettings& settings, int n, const char* text) {
    if (!isChatMacro(n)) return false;
    char* at = reinterpret_cast<char*>(settings.reserved) + (n - 1) * kChatMacroBytes;
    // Clearing first supplies the terminator and wipes the tail of a longer old text; a null
    // `text` therefore just empties the macro.
    std::memset(at, 0, kChatMacroBytes);
    if (text) std::memcpy(at, text, strnlen(text, kChatMacroBytes - 1));
    return true;
}
