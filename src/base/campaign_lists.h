// The "[CAMPAIGN]" section of the data file: three campaign tracks and the
// index of the maps packed after it. The section is outside input; every
// count, name and offset is checked before the game looks anything up in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/player_settings.h"

constexpr int kCampaignNameSize = 128;
constexpr int kCampaignTrackSize = 4228;
constexpr int kCampaignFixedSize = 12688;   // the tracks and the map count
constexpr int kMapIndexEntrySize = 72;
constexpr int kMapIndexNameSize = 64;
constexpr int kMaxPackedMaps = 128;

// Kinds of a track entry: 0 and 1 a mission map of the index, 2 and 3 text
// pages, 4 a video.
constexpr int32_t CAMPAIGN_ENTRY_MAP = 0;
constexpr int32_t CAMPAIGN_ENTRY_MAP_B = 1;
constexpr int32_t CAMPAIGN_ENTRY_TEXT = 2;
constexpr int32_t CAMPAIGN_ENTRY_TEXT_B = 3;
constexpr int32_t CAMPAIGN_ENTRY_VIDEO = 4;

#pragma pack(push, 1)

struct tCampaignEntry {
    char name[kCampaignNameSize];
    int32_t kind;               // CAMPAIGN_ENTRY_*
};

struct tCampaignTrack {
    tCampaignEntry entries[kCampaignEntries];
    int32_t count;              // 0..32
};

// An entry of the map index as the section holds it.
struct tMapIndexRecord {
    char name[kMapIndexNameSize];
    int32_t offset;             // from the end of the index
    int32_t spare;
};

#pragma pack(pop)

static_assert(sizeof(tCampaignEntry) == 132);
static_assert(sizeof(tCampaignTrack) == kCampaignTrackSize);
static_assert(offsetof(tCampaignTrack, count) == 4224);
static_assert(sizeof(tMapIndexRecord) == kMapIndexEntrySize);

// A packed map: its name and where it starts in the data file.
struct tPackedMap {
    char name[kMapIndexNameSize];
    int64_t start;              // absolute file offset
};

struct tCampaignLists {
    tCampaignTrack tracks[kCampaignTracks];
    int32_t mapCount;           // 0..128
    tPackedMap maps[kMaxPackedMaps];
};

// Decodes the section from `bytes` (its tracks, map count and index; `size`
// may hold more). `sectionStart` is the section's offset in the data file and
// `bytesAfterIndex` the bytes of the file after the index, where the packed
// maps lie. 1 and `out` filled when every count fits its table, every name
// ends within its field and every map's header lies inside the file; else 0,
// `out` untouched and `why` (when given) says what failed.
int decodeCampaignLists(const uint8_t* bytes, size_t size, int64_t sectionStart, int64_t bytesAfterIndex,
                        tCampaignLists& out, const char** why = nullptr);
// Reads the section from the data file positioned at its start.
int readCampaignLists(std::FILE* file, tCampaignLists& out, const char** why = nullptr);
// The packed map of that name (compared ignoring ASCII case), or null.
const tPackedMap* findPackedMap(const tCampaignLists& lists, const char* name);
