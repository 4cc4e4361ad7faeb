// The front end: cMenu, the menu frame that runs the numbered screens over
// backgrounds through a grid of dirty tiles, and runMenu, the body of the
// application's menu mode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/campaign_lists.h"
#include "base/map_info.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "frontend/menu_info.h"
#include "frontend/menu_tiles.h"
#include "frontend/text_widgets.h"

enum MenuScreen : int32_t {
    SCREEN_MESSAGE_BOX = 0,
    SCREEN_PROFILES = 1,
    SCREEN_MAIN = 2,
    SCREEN_SINGLE = 3,
    SCREEN_LOAD_SINGLE = 4,
    SCREEN_MAP_SINGLE = 5,
    SCREEN_SKIRMISH = 6,
    SCREEN_CREDITS = 7,
    SCREEN_CONNECTION = 8,
    SCREEN_SESSIONS = 9,
    SCREEN_MULTI = 10,
    SCREEN_MAP_MULTI = 11,
    SCREEN_LOAD_MULTI = 12,
    SCREEN_ROOM_NEW = 13,
    SCREEN_ROOM_SAVED = 14,
    SCREEN_INTRO_VIDEO = 15,
    SCREEN_BRIEFING = 16,
    SCREEN_RESULTS = 17,
    SCREEN_OUTRO_VIDEO = 18,
    SCREEN_MISSIONS = 19,
    SCREEN_LIST_VIDEO = 20,
    SCREEN_LIST_CRAWL = 21,
    SCREEN_LOBBY_JOIN = 22,
    SCREEN_INTRO_CRAWL = 23,
    SCREEN_OUTRO_CRAWL = 24,
    SCREEN_COOP_WAIT = 25,
    SCREEN_CHAT = 26,
    SCREEN_ROOMS = 27,
    SCREEN_LEAVE = 30,
    SCREEN_NONE = 31,
};

// Message-box answers.
enum : int32_t { BOX_NONE = -1, BOX_OK = 3, BOX_CANCEL = 7, BOX_YES = 8, BOX_NO = 9 };
// Inputs of the message box's answer table.
enum BoxInput : int { BOX_BUTTON0, BOX_BUTTON1, BOX_BUTTON2, BOX_ENTER, BOX_ESCAPE };
// The answer of a box of `kind` (0..6) to one input, BOX_NONE when it has none.
int32_t messageBoxAnswer(int kind, BoxInput input);

constexpr int kLineSets = 4, kSetLines = 16, kLineChars = 256;
constexpr int kMenuHotScreenshot = 181, kMenuHotQuit = 182;

// Work of other subsystems the front end asks for. The application installs
// them; a missing one gives the neutral answer and reports itself.
struct tMenuHooks {
    // Reads the named player's settings (an empty name: the defaults). Null
    // when they were sound (or new), else what was damaged in the file that
    // was reset, naming it.
    const char* (*loadPlayerSettings)(const char* name) = nullptr;
    // The player's difficulty 0..2 from its settings file.
    int32_t (*playerDifficulty)(const char* name) = nullptr;
    // The registry's last player ("LastID"): read and write.
    void (*readLastPlayer)(char* name, size_t size) = nullptr;
    void (*writeLastPlayer)(const char* name) = nullptr;
    // The difficulty held by the current player's settings, and storing a
    // new one (the settings are saved).
    int32_t (*settingsDifficulty)() = nullptr;
    void (*storeDifficulty)(int32_t difficulty) = nullptr;
    // Deletes a player's folder with its files; 0 when it cannot.
    int (*deletePlayerFolder)(const char* name) = nullptr;
    // Starts the map editor named by the settings; false (with why) when
    // none is set or it cannot start.
    bool (*startMapEditor)(std::string& why) = nullptr;
    // The campaign tracks and the packed-map index of the configuration.
    const tCampaignLists* (*campaignLists)() = nullptr;
    // The current player's settings with its campaign progress, or null.
    tPlayerSettings* (*playerSettings)() = nullptr;
    // Writes the current player's settings; 1 when written.
    int (*savePlayerSettings)() = nullptr;
    // Marks the track's entry of that map (kind as key) with `flag` and saves.
    void (*setCampaignFlag)(int32_t track, const char* name, int32_t kind, uint8_t flag) = nullptr;
    // A packed map's summary with its voice clips; 1 or 0.
    int (*openPackedMap)(const char* name, tMapInfo* info) = nullptr;
    // Looks for a map file by its plain name under "Maps" and its sub-folders:
    // 1 and `name` the full path, else 0.
    int (*findMapFile)(std::string& name) = nullptr;
    // True while the online client waits for the answer to a request.
    bool (*onlineRequestPending)() = nullptr;
    // Hosts the game room of a co-op campaign game with that name and
    // password for gameSetup and mapInfo; 1 with the room's ids, else 0.
    int (*hostGameRoom)(const char* name, const char* password, int32_t playIntro, int32_t* hostId,
                        int32_t* localId) = nullptr;
    // The loading screen: show(set code) with its first progress picture
    // `progress`, the picture set of the next one, and releasing it.
    void (*showLoadingScreen)(int32_t setCode, int32_t progress) = nullptr;
    void (*setLoadingPictureSet)(int32_t setCode) = nullptr;
    void (*releaseLoadingScreen)() = nullptr;
    // True when the battle can resume the saved game that gameSetup names.
    bool (*battleResumesSaves)() = nullptr;
    // Minimises the game's window (while the map editor runs).
    void (*minimiseWindow)() = nullptr;
};
extern tMenuHooks menuHooks;

class cMenu;
struct tScreenRoutines {
    void (*enter)(cMenu&) = nullptr;
    void (*leave)(cMenu&) = nullptr;
    void (*run)(cMenu&) = nullptr;
    void (*draw)(cMenu&) = nullptr;
};
// The routines of screen n (0..31); screens without routines have none.
const tScreenRoutines& screenRoutines(int n);

class cMenu {
public:
    cMenu();
    ~cMenu();
    cMenu(const cMenu&) = delete;
    cMenu& operator=(const cMenu&) = delete;

    int loadMenuInfo(const std::string& dataFile, const char* tag);
    void release();

    // The pass.
    void readInput();
    // The pass's input as the lists take it: with the pass's key, which the
    // hotspots use up (lists move their selection by keys).
    tInputState listInput() const {
        tInputState s = inputState;
        s.key = polledKey;
        return s;
    }
    void runScreen();
    void drawFrame();
    void compose();
    void updateVideos();
    void present();
    void clearTiles();
    void changeScreen(int32_t n);
    void setBackground(int32_t b);
    void startBackgroundVideos(int32_t b);
    void stopBackgroundVideos();
    void drawButtons(int first, int last);
    void takeScreenshotIfRequested();
    // The video library's slot of background video v, -1 when none plays.
    int videoSlot(int v) const { return v >= 0 && v < kMaxBackgroundVideos ? videos_[v].slot : -1; }

    void markRectTiles(int left, int top, int right, int bottom) { tiles.markRect(left, top, right, bottom); }
    int isAreaDirty(int x, int y, int w, int h) const { return tiles.isAreaDirty(x, y, w, h); }
    void markAll();
    void markHotspot(int n);

    // The modal message box; the answer (BOX_*, or the poll callback's).
    int32_t messageBox(const char* text, int kind, int32_t (*poll)());
    void openMessageBox(const char* text, int kind);
    int32_t messageBoxInput(int kind);
    void drawMessageBox(int kind);
    void closeMessageBox(int kind);

    // Hotspot helpers of the screens.
    void enableHotspots(int first, int last);
    void disableHotspots(int first, int last);
    void setHotspotState(int n, uint8_t state);

    // Text into a line set of descriptionLines.
    void wrapText(const char* text, int set, int font, int width, int maxLines);

    cDirtyTiles tiles;
    tMenuInfo info;
    tInputState inputState;
    tHotspotEvent hotspotEvent;
    uint16_t fontPalettes[4][256] = {};
    char title[96] = {};
    int32_t currentScreen = SCREEN_NONE;
    int32_t currentBackground = -1;
    int32_t activeVideoCount = 0;
    int32_t screenshotRequested = 0;
    int32_t closePending = 0;
    int32_t boxMode = 0;
    int32_t language = 0;
    int32_t pendingRequest = 0;
    cGroupBox boxFrames[4];
    char descriptionLines[kLineSets][kSetLines][kLineChars] = {};
    int32_t lineCounts[kLineSets] = {};
    // Message box working fields.
    int32_t boxCentreX = 0, boxFirstLineY = 0, boxStartTick = 0, boxShownSeconds = -1;
    char nameText[32] = {};
    char passwordText[16] = {};
    uint8_t keySnapshot[256] = {};
    int32_t keysReleased = 0;
    int32_t polledKey = NO_KEY;  // the pass's key before the hotspots use it up
    int32_t pictureBase = 0;  // first cell of the picture background's bank
    // Screen fields.
    uint8_t currentCampaignEntry[132] = {};
    uint8_t profiles[96 * 33] = {};
    int32_t profileCount = 0;
    int32_t localSkirmishRow = 0;
    int32_t skirmishKind[8] = {};  // player-list value of each row: 0 local, 2 nobody, 3 computer
    int32_t resultsEntryTick = 0;
    int32_t editorStarted = 0;
    int32_t lobbyProfileChosen = 0;  // a lobby launch chose the profile by itself

private:
    struct Video {
        std::vector<uint8_t> block;
        int slot = -1;
    };
    Video videos_[kMaxBackgroundVideos];
    const tMenuBackground* background() const;
    void drawBackgroundTiles();
    void drawVideoInDirtyTiles(int v);
    void drawLayers();
    void drawVersionAndCursor();
    // The pointer's sprite at the cursor, where its tiles are composed.
    void drawCursorSprite();
};

extern cMenu* menu;

// Called at the start of every pass of the menu loop and of a message box:
// tests script their input from it. Null in the game.
extern void (*menuPassHook)(cMenu& menu);

// Menu start and the loop: runs until screen 30; appMode says what follows.
void initMenu();
void runMenu();
// Why the last battle could not start (a refused map, say): the next menu
// says so in a message box once it has opened. Empty: nothing to say.
void noteBattleRefusal(const std::string& reason);
// The last battle could not start because its saved game `file` was refused:
// the next menu's box names the file and why, as the load pages do.
void noteSaveRefusal(const std::string& file, const std::string& why);
// The last player's settings were damaged and replaced as the menu opened:
// the menu says so in a box once it runs.
void noteLastProfileDamaged();
// The teardown of runMenu, also used by tests that start the menu by hand.
void closeMenu();
// The window was asked to close during the menu: at its next pass the menu
// asks "Leave Veskarn?" (once a box already open has closed) and leaves the
// game on Yes.
void requestMenuLeave();

// c32[k] and c16[k] of the menu constants.
int32_t c32(int k);
int32_t c16(int k);
// P(k) and the pieces of R(a, b) of the screen layouts.
inline int32_t px(int k) { return c16(2 * k); }
inline int32_t py(int k) { return c16(2 * k + 1); }
// Menu string n ("" when the table is missing).
const char* menuText(int n);
// Ends the game when the menu cannot add the sprite bank `tag`. The menu's
// text for it blames memory, so the box also says what is wrong with the bank.
void fatalUnlessBankAdded(int added, const char* tag);
int32_t menuNow();
