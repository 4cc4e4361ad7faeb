// The arithmetic of the unit panel's advanced settings and help-key pages,
// apart from the panel so the rules can be checked (and fuzzed) on their own.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t kSettingPercentMax = 100, kSettingPercentStep = 5;
constexpr int32_t kSettingValueMax = 200, kSettingValueStep = 25;

// An average percentage taken to the nearest multiple of 5 (47 shows 45, 48 shows 50).
int32_t roundPercentSetting(int32_t average);
// An average value plus 12, cut down to a multiple of 25 (kept in 0..200).
int32_t roundValueSetting(int32_t average);
// A click at `percent` of a slider (0..100) as the percentage or the value.
int32_t percentFromSlider(int32_t percent);
int32_t valueFromSlider(int32_t percent);
// The order's object word: the percentage in bits 0..6, the value in bits
// 7..14, the switch in bit 15; each clamped to its range first.
uint16_t packAdvancedSettings(int32_t percent, int32_t value, int32_t switchOn);

// One help-key entry's three fields (key, middle, description), each ended
// by the byte 2. A missing end takes the rest of the text; a missing field is
// empty; a field is cut to kHelpKeyFieldMax characters.
struct tHelpKeyFields {
    std::string key, middle, description;
};
tHelpKeyFields splitHelpKeyRow(const char* text);

// The help-key thumb's offset from the top of its track for the first row
// shown; 0 when every entry fits on the page.
int32_t helpKeyThumbFor(int32_t scroll, int32_t count, int32_t trackHeight, int32_t thumbHeight);
