// The demo installation's campaigns: three short tracks of packed maps of our
// own with text pages and a video between the missions.
#include <cstdio>
#include <cstring>

#include "campaign_section_writer.h"
#include "demo_content.h"
#include "demo_maps.h"
#include "demo_triggers.h"
#include "map_writer.h"
#include "world/player_table.h"

namespace {

// What each side of a mission starts with: enough for a first building.
constexpr int32_t kCampaignCredits = 3000;

// What a mission asks: its title, its opening text, the orders the briefing
// scrolls, and the objective the briefing's second column and the map list show.
struct tMissionText {
    const char* title;
    const char* opening;
    const char* orders;
    const char* objective;
};

MapFileParts campaignMap(int32_t number, const tMissionText& text) {
    MapFileParts map{makeMapHeader(48, 40), {}, {}, {}};
    std::snprintf(map.header.title, sizeof(map.header.title), "%s", text.title);
    std::snprintf(map.header.description, kMapDescriptionLength, "%s", text.objective);
    std::snprintf(map.header.introText, sizeof(map.header.introText), "%s", text.opening);
    map.header.introBackground = 0;
    map.header.mapId[0] = 'C';
    map.header.mapId[1] = uint8_t(number);
    map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 6, 6));
    map.players.push_back(makeMapPlayer(1, PLKIND_COMPUTER, 1, 40, 32));
    std::snprintf(map.players[0].briefingText, sizeof(map.players[0].briefingText), "%s", text.orders);
    std::snprintf(map.players[0].briefingSummary, sizeof(map.players[0].briefingSummary), "%s", text.title);
    // Both sides start with their basic base researched, as in a skirmish:
    // the build buttons of the player's engineer are not all greyed.
    for (tPlayerInfo& p : map.players) {
        p.credits = kCampaignCredits;
        setDemoStartResearch(p.research, sizeof p.research);
    }
    return map;
}

// A mission of tracks 2 and 3: its forces and the rules that decide it.
MapFileParts forcesMission(int32_t number, const tMissionText& text) {
    MapFileParts map = campaignMap(number, text);
    MapBody body;
    addCampaignForces(body);
    addCampaignBattleRules(body, number);
    makeEnemies(map.players);  // the sides fight it out
    setMapBody(map, body);
    return map;
}

// A mission of track 1 with its objects and triggers.
MapFileParts scriptedMission(int32_t number, const tMissionText& text) {
    MapFileParts map = campaignMap(number, text);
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
    const tMissionText firstLight = {
        "First Light",
        "The enemy is on the move, and the ford east of our camp is the only crossing for miles. Reach it first.",
        "Reach the ford within 1:30. The ford lies east of your camp, along the top of the map; it flashes "
        "on the minimap as the battle begins. Send your units there: the first to stand in the ford wins the "
        "mission. The clock in the status box counts down the time left; when it runs out, the mission is lost.",
        "Reach the ford east of your camp within 1:30."};
    const tMissionText ironBridge = {
        "Iron Bridge",
        "The ford is behind us. The iron bridge east of our camp carries the road on: take it before they blow it.",
        "Take the bridge within 1:30. The bridge lies east of your camp, along the top of the map; it flashes "
        "on the minimap as the battle begins. Send your units there: the first to stand on the bridge takes it "
        "and wins the mission. The clock in the status box counts down the time left; when it runs out, the "
        "mission is lost.",
        "Take the bridge east of your camp within 1:30."};
    parts.maps.push_back({"CAMP01.MAP", buildMapFile(scriptedMission(1, firstLight))});
    parts.maps.push_back({"CAMP02.MAP", buildMapFile(scriptedMission(2, ironBridge))});
    const tMissionText farShore = {
        "Far Shore", "Land and dig in: the enemy holds the shore with a core and its guard.",
        "Destroy the enemy core and the stalker that guards it, east of your camp, to win. You lose when "
        "nothing of yours is left on the shore.",
        "Destroy the enemy core and its guard east of your camp."};
    const tMissionText nightWatch = {
        "Night Watch", "Hold the hill until dawn.",
        "Keep your headquarters standing until dawn, three minutes from now, to win; the clock in the status "
        "box counts down. You lose when the headquarters falls.",
        "Keep your headquarters standing until dawn, in 3:00."};
    parts.maps.push_back({"CAMP03.MAP", buildMapFile(forcesMission(3, farShore))});
    parts.maps.push_back({"CAMP04.MAP", buildMapFile(forcesMission(4, nightWatch))});
    return parts;
}

void addDemoCampaigns(DataFileWriter& data) {
    data.addSection("[CAMPAIGN]", buildCampaignSection(demoCampaigns()));
}
