// Builds the "[CAMPAIGN]" section: three campaign tracks, the index of the
// packed maps, then the maps themselves.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/campaign_lists.h"

// The entry's name field holds the file name in its first half and the name
// the mission list shows in its second (empty: the list shows the file name).
struct CampaignEntryParts {
    std::string name;
    int32_t kind;   // CAMPAIGN_ENTRY_*
    std::string title = {};
};

struct PackedMapParts {
    std::string name;
    std::vector<uint8_t> bytes;   // a whole map file
};

struct CampaignSectionParts {
    std::array<std::vector<CampaignEntryParts>, kCampaignTracks> tracks;
    std::vector<PackedMapParts> maps;
};

// The section's bytes: names and titles cut to their halves of the field, the maps packed in order,
// each index offset counted from the end of the index.
std::vector<uint8_t> buildCampaignSection(const CampaignSectionParts& parts);
