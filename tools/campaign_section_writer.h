// Builds the "[CAMPAIGN]" section: three campaign tracks, the index of the
// packed maps, then the maps themselves.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/campaign_lists.h"

struct CampaignEntryParts {
    std::string name;
    int32_t kind;   // CAMPAIGN_ENTRY_*
};

struct PackedMapParts {
    std::string name;
    std::vector<uint8_t> bytes;   // a whole map file
};

struct CampaignSectionParts {
    std::array<std::vector<CampaignEntryParts>, kCampaignTracks> tracks;
    std::vector<PackedMapParts> maps;
};

// The section's bytes: names cut to their fields, the maps packed in order,
// each index offset counted from the end of the index.
std::vector<uint8_t> buildCampaignSection(const CampaignSectionParts& parts);
