// The demo installation's campaigns: three short tracks of packed maps of our
// own with text pages and a video between the missions.
#include <cstdio>
#include <cstring>

#include "campaign_section_writer.h"
#include "demo_content.h"
#include "demo_triggers.h"
#include "map_writer.h"
#include "world/player_table.h"

namespace {

// What each side of a mission starts with: enough for a first building.
constexpr int32_t kCampaignCredits = 3000;

MapFileParts campaignMap(int32_t number, const char* title, const char* orders) {
    MapFileParts map{makeMapHeader(48, 40), {}, {}, {}};
    std::snprintf(map.header.title, sizeof(map.header.title), "%s", title);
    std::snprintf(map.header.description, kMapDescriptionLength, "Mission %d of the demo campaign.", int(number));
    std::snprintf(map.header.introText, sizeof(map.header.introText), "%s", orders);
    map.header.introBackground = 0;
    map.header.mapId[0] = 'C';
    map.header.mapId[1] = uint8_t(number);
    map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 6, 6));
    map.players.push_back(makeMapPlayer(1, PLKIND_COMPUTER, 1, 40, 32));
    std::snprintf(map.players[0].briefingText, sizeof(map.players[0].briefingText), "%s", orders);
    std::snprintf(map.players[0].briefingSummary, sizeof(map.players[0].briefingSummary), "%s", title);
    for (tPlayerInfo& p : map.players) p.credits = kCampaignCredits;
    return map;
}

// A mission of tracks 2 and 3: its forces, fought out without rules of its own.
MapFileParts forcesMission(int32_t number, const char* title, const char* orders) {
    MapFileParts map = campaignMap(number, title, orders);
    MapBody body;
    addCampaignForces(body);
    setMapBody(map, body);
    return map;
}

// A mission of track 1 with its objects and triggers.
MapFileParts scriptedMission(int32_t number, const char* title, const char* orders) {
    MapFileParts map = campaignMap(number, title, orders);
    MapBody body;
    addCampaignMission(body, number);
    setMapBody(map, body);
    return map;
}

}  // namespace

CampaignSectionParts demoCampaigns() {
    CampaignSectionParts parts;
    parts.tracks[0] = {{"CAMP01.MAP", CAMPAIGN_ENTRY_TEXT, "First Light: the orders"},
                       {"CAMP01.MAP", CAMPAIGN_ENTRY_MAP, "First Light"},
                       {"ANIM01.PAF", CAMPAIGN_ENTRY_VIDEO, "The crossing"},
                       {"CAMP02.MAP", CAMPAIGN_ENTRY_MAP, "Iron Bridge"}};
    parts.tracks[1] = {{"CAMP03.MAP", CAMPAIGN_ENTRY_MAP, "Far Shore"}};
    parts.tracks[2] = {{"CAMP04.MAP", CAMPAIGN_ENTRY_MAP, "Night Watch"}};
    parts.maps.push_back({"CAMP01.MAP", buildMapFile(scriptedMission(1, "First Light", "Hold the ford."))});
    parts.maps.push_back({"CAMP02.MAP", buildMapFile(scriptedMission(2, "Iron Bridge", "Take the bridge."))});
    parts.maps.push_back({"CAMP03.MAP", buildMapFile(forcesMission(3, "Far Shore", "Land and dig in."))});
    parts.maps.push_back({"CAMP04.MAP", buildMapFile(forcesMission(4, "Night Watch", "Hold the hill until dawn."))});
    return parts;
}

void addDemoCampaigns(DataFileWriter& data) {
    data.addSection("[CAMPAIGN]", buildCampaignSection(demoCampaigns()));
}
