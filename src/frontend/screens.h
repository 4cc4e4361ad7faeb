// The routines of the menu's screens, one group per file, and what the
// screens share.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/menu.h"

tScreenRoutines profileRoutines();
tScreenRoutines mapChoiceRoutines();
tScreenRoutines skirmishRoutines();
tScreenRoutines resultsRoutines();
tScreenRoutines creditsRoutines();
tScreenRoutines briefingRoutines();
tScreenRoutines introCrawlRoutines();
tScreenRoutines outroCrawlRoutines();
tScreenRoutines listCrawlRoutines();
tScreenRoutines missionListRoutines();
// The video screens; `black` ones fill the screen black when drawn.
tScreenRoutines videoRoutines(bool black);
tScreenRoutines loadGameRoutines();
tScreenRoutines connectionRoutines();
tScreenRoutines sessionListRoutines();
tScreenRoutines lobbyJoinRoutines();
tScreenRoutines coopWaitRoutines();
// The online service's chat room (26) and its room list (27).
tScreenRoutines chatRoomRoutines();
tScreenRoutines roomListRoutines();
// The game room screens (13 and 14).
tScreenRoutines roomRoutines();
// The game room lives with the menu's widgets.
void createGameRoom();
void destroyGameRoom();
// Hosting: a new game on the map of screen 11, the saved game of screen 12,
// and a co-op campaign's room (the hook of the campaign start).
void hostNewGame(cMenu& m);
void hostSavedGame(cMenu& m);
int hostCoopRoom(const char* name, const char* password, int32_t playIntro, int32_t* hostId, int32_t* localId);
// Over the online service, opens the connection and has the service create
// the game the player is about to host (with mapInfo's title and
// sessionMaxPlayers). True when hosting may go on; otherwise the player has
// been told why (a lost service also leaves for the connection screen).
bool announceHostedGame(cMenu& m, const char* name, const char* password);

// Where the chain goes after a battle, decided from appState on leaving
// `from` (the results, the closing crawl or the closing video).
enum AfterBattle : int { AFTER_RETRY, AFTER_HOME, AFTER_OUTRO_CRAWL, AFTER_OUTRO_VIDEO, AFTER_CREDITS, AFTER_NEXT_MISSION };
AfterBattle afterBattleStep(int32_t from);
// Goes there from `from`: a retried or next mission, the closing crawl or
// video, the credits, or the main menu.
void afterBattle(cMenu& m, int32_t from);
// The next mission (nextMapName) through its opening sequence; a map that
// cannot be set up says so and goes to the main menu.
void nextMission(cMenu& m);
// The briefing's mission entry: marked reached and remembered.
void noteMissionReached(cMenu& m);

// True when the pass's key is Escape. Escape ends the screens without a way
// back (credits, crawls) rather than the game, so the quit hotspot it may
// have pressed is dropped.
bool takeEscape(cMenu& m);
// Where the multiplayer menu's back leads: the main menu after a lobby
// launch and the connection screen over a modem, both closing the
// connection, else the session list.
int32_t multiBackScreen(bool& closesConnection);
// The mission's opening video, text crawl or briefing.
void openingSequence(cMenu& m);
// A sprite through its own palette, clipped (decoration cells).
void drawOwnCell(int32_t sprite, int x, int y);
// The map summary shared by the map screens: title, description lines,
// terrain, size and players, centred on x.
void drawMapSummary(cMenu& m, int centreX, int top, int32_t players);
