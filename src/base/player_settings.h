// The player's settings file (2,344 bytes, the same bytes in memory): campaign
// progress, connection, game and sound options. Its values come from a file
// on disc, so every range is checked before the game uses one.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kPlayerSettingsSize = 2344;
constexpr int kCampaignTracks = 3;
constexpr int kCampaignEntries = 32;

// Campaign progress flags.
constexpr uint8_t CAMPAIGN_LOCKED = 0;
constexpr uint8_t CAMPAIGN_OPEN = 1;
constexpr uint8_t CAMPAIGN_DONE = 2;

constexpr int32_t CONNECTION_SERIAL = 0;
constexpr int32_t CONNECTION_MODEM = 1;
constexpr int32_t CONNECTION_IPX = 2;
constexpr int32_t CONNECTION_ONLINE = 3;

#pragma pack(push, 1)

struct tCampaignProgress {
    uint8_t flag;        // CAMPAIGN_*
    uint16_t switches;   // trigger switches 240..255 handed to the mission
};

struct tPlayerSettings {
    tCampaignProgress progress[kCampaignTracks][kCampaignEntries];
    int32_t connectionKind;   // CONNECTION_*
    int32_t comPort;          // 1..4
    int32_t baudRate;         // 9600..256000
    int32_t modemMode;        // 0 wait for a call, 1 dial
    char phoneNumber[64];
    int32_t difficulty;       // 0..2
    int32_t scrollDelay;      // from scrollSpeed
    int32_t scrollStep;       // from scrollSpeed
    int32_t voiceVolume;      // percent, from voiceLevel
    int32_t effectsVolume;    // percent, from effectsLevel
    int32_t musicVolume;      // percent, from musicLevel
    int32_t gameSpeed;        // 0..4
    int32_t mouseSpeed;       // 0..4
    int32_t scrollSpeed;      // 0..5
    int32_t voiceLevel;       // slider 0..16
    int32_t effectsLevel;     // slider 0..16
    int32_t musicLevel;       // slider 0..16
    int32_t resolution;       // 0 640x480, 1 800x600, 2 1024x768
    int32_t showRoutes;       // 0..1
    uint8_t reserved[1920];   // zero in a new file, else written back unchanged
};

#pragma pack(pop)

static_assert(sizeof(tCampaignProgress) == 3);
static_assert(sizeof(tPlayerSettings) == kPlayerSettingsSize, "the settings file is the record byte for byte");
static_assert(offsetof(tPlayerSettings, connectionKind) == 288);
static_assert(offsetof(tPlayerSettings, phoneNumber) == 304);
static_assert(offsetof(tPlayerSettings, difficulty) == 368);
static_assert(offsetof(tPlayerSettings, musicVolume) == 388);
static_assert(offsetof(tPlayerSettings, scrollSpeed) == 400);
static_assert(offsetof(tPlayerSettings, resolution) == 416);
static_assert(offsetof(tPlayerSettings, showRoutes) == 420);
static_assert(offsetof(tPlayerSettings, reserved) == 424);

// The derived values.
int32_t scrollDelayOf(int32_t scrollSpeed);
int32_t scrollStepOf(int32_t scrollSpeed);
int32_t mouseSensitivityOf(int32_t mouseSpeed);   // 128: one pixel per mouse unit
int32_t volumePercentOf(int32_t level);

// The first field outside its range, in the order the settings are checked, or
// null when every field is usable.
const char* playerSettingsFault(const tPlayerSettings& settings);
// A cleared record with every default and the values derived from them.
void defaultPlayerSettings(tPlayerSettings& settings);
// The record from a whole settings file: 1 when `size` is exactly 2,344 and
// every field is in range (the phone number is ended within its field);
// otherwise 0 and `out` untouched.
int decodePlayerSettings(const uint8_t* bytes, size_t size, tPlayerSettings& out);

// The twelve chat macros fill the reserved bytes, 160 bytes each; a text
// keeps 159 characters so that it fits a chat command with its end.
constexpr int kChatMacros = 12;
constexpr int kChatMacroBytes = 160;
static_assert(kChatMacros * kChatMacroBytes == sizeof(tPlayerSettings::reserved));
// Macro n (1..12) into `out` (160 bytes), always ended, even when the file's
// bytes were not; "" for n outside 1..12.
void chatMacro(const tPlayerSettings& settings, int n, char out[kChatMacroBytes]);
// Stores `text` as macro n (1..12), cut to 159 characters, the rest of its
// bytes zero; false (nothing changed) for n outside 1..12.
bool setChatMacro(tPlayerSettings& settings, int n, const char* text);
