// The settings file's range checks, defaults and derived values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/player_settings.h"

namespace {

// The decoder takes the struct's memory image, so a valid buffer is exactly
// sizeof(tPlayerSettings) bytes long.
std::vector<uint8_t> bytesOf(const tPlayerSettings& s) {
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return std::vector<uint8_t>(p, p + sizeof(s));
}

}  // namespace

TEST(PlayerSettings, TheDefaultsAreTheTablesAndPassTheirOwnChecks) {
    tPlayerSettings s;
    // A field the defaults forgot would keep 0x77777777, which lies outside every range tested
    // below.
    std::memset(&s, 0x77, sizeof(s));
    defaultPlayerSettings(s);
    EXPECT_EQ(playerSettingsFault(s), nullptr);
    EXPECT_EQ(s.connectionKind, CONNECTION_IPX);
    EXPECT_EQ(s.comPort, 2);
    EXPECT_EQ(s.baudRate, 115200);
    EXPECT_EQ(s.difficulty, 1);
    EXPECT_EQ(s.scrollDelay, 2);
    EXPECT_EQ(s.scrollStep, 1);
    EXPECT_EQ(s.musicVolume, 82) << "music level 13";
    EXPECT_EQ(s.voiceVolume, 100);
    EXPECT_EQ(s.showRoutes, 1);
    // The OR is 0 only when all three samples are 0, so none of them kept the fill pattern.
    EXPECT_EQ(s.reserved[0] | s.reserved[1919] | s.progress[2][31].flag, 0);
}

// The delay shrinks as the speed grows, while the step goes up. Volume is not plain proportion: 5
// of 16 levels would be 31 percent, but the table gives 34.
TEST(PlayerSettings, DerivedValuesFollowTheirTables) {
    EXPECT_EQ(scrollDelayOf(0), 5);
    EXPECT_EQ(scrollDelayOf(5), 1);
    EXPECT_EQ(scrollStepOf(4), 1);
    EXPECT_EQ(scrollStepOf(5), 2);
    EXPECT_EQ(mouseSensitivityOf(0), 64);
    EXPECT_EQ(mouseSensitivityOf(4), 256);
    EXPECT_EQ(volumePercentOf(5), 34);
    EXPECT_EQ(volumePercentOf(16), 100);
}

TEST(PlayerSettings, EveryFieldOutsideItsRangeIsRefusedAndItsLimitsAccepted) {
    struct Case {
        // A pointer to member lets one loop set any of these fields through s.*c.field.
        int32_t tPlayerSettings::*field;
        int32_t low;
        int32_t high;
    };
    const Case cases[] = {
        {&tPlayerSettings::connectionKind, 0, 3}, {&tPlayerSettings::comPort, 1, 4},
        {&tPlayerSettings::baudRate, 9600, 256000}, {&tPlayerSettings::difficulty, 0, 2},
        {&tPlayerSettings::scrollDelay, 0, 5},    {&tPlayerSettings::scrollStep, 1, 4},
        {&tPlayerSettings::voiceVolume, 0, 100},  {&tPlayerSettings::effectsVolume, 0, 100},
        {&tPlayerSettings::musicVolume, 0, 100},  {&tPlayerSettings::gameSpeed, 0, 4},
        {&tPlayerSettings::mouseSpeed, 0, 4},     {&tPlayerSettings::scrollSpeed, 0, 5},
        {&tPlayerSettings::voiceLevel, 0, 16},    {&tPlayerSettings::effectsLevel, 0, 16},
        {&tPlayerSettings::musicLevel, 0, 16},    {&tPlayerSettings::resolution, 0, 2},
        {&tPlayerSettings::showRoutes, 0, 1},
    };
    for (const Case& c : cases) {
        // Each limit is tried together with its outer neighbour: for comPort, 0 and 5 are refused,
        // 1 and 4 accepted.
        for (int32_t value : {c.low - 1, c.low, c.high, c.high + 1}) {
            tPlayerSettings s;
            defaultPlayerSettings(s);
            // One field changes and the rest keep their defaults, so musicLevel 0 passes beside a
            // musicVolume of 82: ranges are checked, not whether level and volume agree.
            s.*c.field = value;
            const std::vector<uint8_t> bytes = bytesOf(s);
            tPlayerSettings out;
            std::memset(&out, 0x11, sizeof(out));
            const int expected = value >= c.low && value <= c.high;
            EXPECT_EQ(decodePlayerSettings(bytes.data(), bytes.size(), out), expected) << value;
            // The fill pattern 0x11111111 can never be an accepted port. When comPort is itself
            // the field under test, this also shows that the new value is carried over.
            EXPECT_EQ(out.comPort, expected ? s.comPort : 0x11111111) << "refused: untouched";
        }
    }
}

TEST(PlayerSettings, OnlyAWholeFileIsAcceptedAndItsPhoneNumberEnds) {
    tPlayerSettings s;
    defaultPlayerSettings(s);
    // Leaves no terminator in the field, so the decoder must end the text itself, after 63 digits,
    // or strlen would run on into the next bytes.
    std::memset(s.phoneNumber, '5', sizeof(s.phoneNumber));
    s.reserved[7] = 9;
    std::vector<uint8_t> bytes = bytesOf(s);
    tPlayerSettings out;
    EXPECT_EQ(decodePlayerSettings(bytes.data(), bytes.size() - 1, out), 0);
    bytes.push_back(0);
    EXPECT_EQ(decodePlayerSettings(bytes.data(), bytes.size(), out), 0);
    // Back to the exact length with the same content, which shows that the two refusals above were
    // due to the size alone.
    bytes.pop_back();
    ASSERT_EQ(decodePlayerSettings(bytes.data(), bytes.size(), out), 1);
    EXPECT_EQ(std::strlen(out.phoneNumber), 63u);
    EXPECT_EQ(out.reserved[7], 9) << "reserved bytes are kept";
}
