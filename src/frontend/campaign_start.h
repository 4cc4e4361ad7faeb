// The roads into a campaign battle: starting a track, setting up a packed map
// of the configuration, the next map after a won mission, and the campaign
// entry the menu remembers.
#pragma once
#include <cstdint>

#include "base/campaign_lists.h"

class cMenu;

// Results of continueWithNextMap and its two halves.
enum : int32_t { NEXT_MAP_OK = 0, NEXT_MAP_UNREADABLE = 13, NEXT_MAP_NO_SEAT = 14 };
// What starting a track leads to, besides an entry index to play.
// CAMPAIGN_NO_MISSION: progress was marked, but the track holds no mission.
enum : int32_t { CAMPAIGN_STOP = -1, CAMPAIGN_TO_LIST = -2, CAMPAIGN_NO_MISSION = -3 };

// Steps the progress of starting track 1..3 and says which entry to play
// (marked current), CAMPAIGN_TO_LIST when the track has progress already, or
// CAMPAIGN_STOP when the player declines (nothing marked). `ask` answers the yes/no question
// of a menu string with true for yes. The caller saves the settings unless
// nothing was marked.
int32_t campaignStartEntry(const tCampaignTrack tracks[kCampaignTracks],
                           tCampaignProgress progress[kCampaignTracks][kCampaignEntries], int32_t track,
                           bool (*ask)(int question));

// The single-player menu's track buttons: the mission list when the track
// has progress, else the track's first mission through its opening sequence;
// a map that cannot be set up goes back to the mode menu.
void startCampaign(cMenu& m, int32_t track);
// Hosts the co-op game of the set-up map for two players: asks the game's
// name and password, opens the game room and waits for the partner (screen
// 25). A room that cannot be opened says so and goes to the multiplayer menu.
// playIntro: the partners see the mission's opening sequence first.
void hostCoopGame(cMenu& m, int32_t playIntro);
// gameSetup and mapInfo for the packed map `name`: 1, or 0 when it cannot be
// opened or has no human seat.
int setupPackedMap(const char* name);
// The next map after a mission (nextMapName): NEXT_MAP_*.
int32_t continueWithNextMap(const char* name);
int32_t setupNextPackedMap(const char* name);
int32_t setupNextFileMap(const char* name);
// Copies into `entry` (132 bytes) the current track's first entry of that
// name whose kind matches `kind`; outside a track `entry` is cleared.
void findCampaignEntry(const char* name, int32_t kind, uint8_t* entry);
