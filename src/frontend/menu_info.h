// The "[MENU_INFO]" section: the menu's background records and screen
// records, checked as they are read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kBackgroundRecordSize = 300;
constexpr int kScreenRecordSize = 2508;
constexpr int kVideoEntrySize = 48;
constexpr int kMaxBackgroundVideos = 6;
constexpr int kMenuScreenRecords = 32;   // 0 the message box, 1..29 screens, 30 and 31
constexpr int kMaxBackgrounds = 25;      // 0..5 video backgrounds, 6..24 pictures
constexpr int kFirstPictureBackground = 6;
constexpr int kTileCount = 300;

struct tMenuVideo {
    char fileName[32] = {};
    int32_t x = 0, y = 0;
};

struct tMenuBackground {
    tMenuVideo videos[kMaxBackgroundVideos];
    int32_t videoCount = 0;
    int32_t firstCell = 0;
    int32_t layer2Level = 0;
};

struct tMenuScreen {
    char title[96] = {};
    int32_t layer1[kTileCount];  // by column: index c * 15 + r
    int32_t layer2[kTileCount];
    int32_t background = -1;
    int32_t titleX = -1, titleY = 0;
};

struct tMenuInfo {
    std::vector<tMenuBackground> backgrounds;
    std::vector<tMenuScreen> screens;
};

// False (with `why`, `out` untouched) for a damaged section: counts out of
// range or not matching the bytes, fewer than 32 screens, a video count
// outside 0..6 or on a picture background, a title or file name without its
// end, or a screen naming a background the section does not hold.
bool parseMenuInfo(const uint8_t* data, size_t size, tMenuInfo& out, std::string& why);
// The section's bytes for `info` (the data kit writes it; tests round-trip it).
std::vector<uint8_t> buildMenuInfo(const tMenuInfo& info);
// Reads the section from the data file; 0 after a logged refusal.
int loadMenuInfo(const std::string& dataFile, const char* tag, tMenuInfo& out);
