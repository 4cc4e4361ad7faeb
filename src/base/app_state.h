// The application state block that every subsystem reads, and the process
// globals of the application shell.
#pragma once
#include <cstdint>
#include <string>

#include "base/game_setup.h"
#include "base/map_info.h"

enum : int32_t {
    APP_MODE_INTRO = 0,
    APP_MODE_MENU = 1,
    APP_MODE_BATTLE = 2,
    APP_MODE_EXIT = 3,
};

// Zero-filled by the start-up before anything else, then given the few
// non-zero defaults (see resetAppState).
struct tAppState {
    int32_t appMode;         // APP_MODE_*: what the run loop does next
    int32_t displayMode;     // 0 = 640x480, 1 = 800x600, 2 = 1024x768, 16 bpp
    int32_t brightness;      // 0..8
    int32_t loggingOn;       // the log touches the disc only while non-zero
    int32_t filmRecording;
    int32_t filmBufferMB;
    int32_t filmScale;
    int32_t has800x600;
    int32_t has1024x768;
    int32_t isHost;
    int32_t startScreen;     // front-end screen the menu opens (1 = player profiles)
    int32_t battleResult[2]; // [0]: 0 won, 1 lost; [1]: 1 when the player left
    int32_t carrySwitches;
    uint16_t carriedSwitches;
    uint16_t appLanguage;    // 1 Portuguese, 2 English
    int32_t appVersion;      // sent to the online service
    char battleTimeText[9];
    char playerName[32];
    char lastId[32];
    char nextMapName[128];
    char afterBattleText[128];
    int32_t lobbyLaunched;
    int32_t syncDumpDebug;
    int32_t onlineAvailable;
    char lobbyPlayerName[40];
    int32_t lobbyHost;
    tGameSetup gameSetup;
    tMapInfo mapInfo;
    // What the mission list chose to show: a video, or a text crawl with its
    // voice clip and background.
    char listVideoName[128];
    char listCrawlText[1536];
    char listCrawlVoice[64];
    int32_t listCrawlBackground;
    int32_t sessionMaxPlayers;  // players a hosted session takes
};

extern tAppState appState;

// Fills the block with zeros and sets the defaults that differ from zero:
// logging on, online service available, brightness 4, English.
void resetAppState();

// Paths read from the settings store: the installation folder, the data file
// in it, the disc's music file and the disc's video folder.
constexpr int kPathSize = 256;
extern char pathApp[kPathSize];
extern std::string dataFilePath;
extern std::string musicFilePath;
extern char pathCdVideo[kPathSize];

// The online service's host name; it goes into the online client's start
// record, which holds 64 characters with the terminator.
constexpr int kHostNameSize = 64;
extern char onlineHostName[kHostNameSize];

extern int32_t appActive;          // the window is the active one
extern int32_t primaryLockable;    // the screen could be locked at start-up; videos need it
extern int32_t allowClose;         // the window may close (only at the very end)
extern int32_t systemCursorShown;
extern int32_t cursorNudgeLeft;    // the watchdog's next nudge goes left
extern uint32_t watchdogTimerId;
