// The settings pages' arithmetic and the help-key rows: rules without drawing.
#include "battle/panels/unit_panel_rules.h"

#include <algorithm>
#include <cstring>

#include "battle/panels/unit_panel.h"

// Keeps the settings' numbers on their steps and in their ranges, whether they come from averages
// or slider clicks, and packs them into one order word. The rest splits a help-key text into
// fields and places the list's thumb. Nothing here holds state.
int32_t roundPercentSetting(int32_t average) {
    const int32_t a = std::clamp(average, 0, kSettingPercentMax);
    return std::clamp(a - ((a + 2) % kSettingPercentStep) + 2, 0, kSettingPercentMax);
}

int32_t roundValueSetting(int32_t average) {
    const int32_t a = std::clamp(average, 0, kSettingValueMax);
    // The division drops the remainder: 12 gives 0, 13 gives 25, and 200 stays 200.
    return (a + 12) / kSettingValueStep * kSettingValueStep;
}

int32_t percentFromSlider(int32_t percent) {
    return (std::clamp(percent, 0, 100) + 2) / kSettingPercentStep * kSettingPercentStep;
}

int32_t valueFromSlider(int32_t percent) {
    return (std::clamp(percent, 0, 100) * 2 + 12) / kSettingValueStep * kSettingValueStep;
}

uint16_t packAdvancedSettings(int32_t percent, int32_t value, int32_t switchOn) {
    const uint32_t p = uint32_t(std::clamp(percent, 0, kSettingPercentMax));
    const uint32_t v = uint32_t(std::clamp(value, 0, kSettingValueMax));
    // The limits keep the fields apart: 100 fits seven bits and 200 fits eight. 50, 100 and on
    // give 50 + 12800 + 32768 = 45618.
    return uint16_t(p | (v << 7) | (switchOn ? 0x8000u : 0u));
}

tHelpKeyFields splitHelpKeyRow(const char* text) {
    tHelpKeyFields out;
    if (!text) return out;
    std::string* fields[3] = {&out.key, &out.middle, &out.description};
    const char* p = text;
    for (std::string* f : fields) {
        if (!*p) break;
        const char* end = std::strchr(p, 2);
        const size_t length = end ? size_t(end - p) : std::strlen(p);
        // A longer field is a damaged data file: its start is still worth showing.
        f->assign(p, std::min(length, size_t(kHelpKeyFieldMax)));
        // Skips the full length, not the cut one, so an overlong field can't spill into the next.
        p += length + (end ? 1 : 0);
    }
    return out;
}

int32_t helpKeyThumbFor(int32_t scroll, int32_t count, int32_t trackHeight, int32_t thumbHeight) {
    const int32_t last = count - kHelpKeyRows;
    const int32_t room = std::max(0, trackHeight - thumbHeight);
    if (scroll <= 0 || last <= 0) return 0;
    if (scroll >= last) return room;
    // Whole percents first: row 3 of 7 with room 90 gives 42, then 37.
    return scroll * 100 / last * room / 100;
}

