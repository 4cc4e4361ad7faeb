// The spine of the process: start-up, run loop and shutdown, the window
// procedure, the settings-store values and the folder helpers.
#pragma once
#include <cstdint>
#include <string>

#include "platform/window.h"

// The whole program, as main runs it: start up, run, shut down, let the
// window close. 0 after a normal quit and for a second copy, which leaves
// quietly; 1 when the start-up failed (fatal failures exit with code 1 on
// their own).
int veskarnMain();

enum : int {
    INIT_READY = 1,
    INIT_SECOND_COPY = 0,  // another copy runs: exit quietly
    INIT_FAILED = -1,      // the failure has been shown to the player
};
// One of INIT_*. Failures after the window and the error reporter exist end
// the process with code 1.
int initApplication();
// Switches between the intro, the front end and the battle until appMode is
// APP_MODE_EXIT.
void runApplication();
// Releases every process-wide service in a fixed order and closes the log.
void shutdownApplication();
// The end of the process: lets the window close and drains the message
// queue until the quit message.
void closeMainWindow();

// Releases and frees, in the shutdown's fixed order, every process-wide
// service that exists, and clears its pointer.
void releaseProcessServices();
// Tests watch the shutdown's release order: called with the name of each
// service as it is released. Null switches it off.
void setReleaseObserver(void (*observer)(const char* name));

intptr_t windowProc(const plat::Message& msg);

struct tBattleEnvironment;
// The environment of a battle the application runs: the player's own game
// speed (a multiplayer battle sets its own), and for a networked set-up
// (appState.gameSetup) the communication library as the transport.
tBattleEnvironment applicationBattleEnvironment();

// 1 when the platform's display and input can be started.
int checkDirectX();

// Settings store ("registry") values.
extern const char* const kRegistryKey;
extern const char* const kDefaultOnlineHost;
// 1 when read; 0 when the installation key or a required value is missing.
// The three paths are made absolute against the current folder.
int readRegistry();
// Why the last readRegistry failed, naming the settings file and the value.
const std::string& registryProblem();
// The online service's host name: machine value "OnlineHost", else the default.
void readOnlineHostName();
// Where the LAN transport looks for sessions: machine value "LanDiscovery"
// ("a.b.c.d[:port],..."), empty when not set (broadcast on the default port).
std::string readLanDiscovery();
// The online client's optional machine settings: the server's public-key blob
// to accept (hex; empty: whatever key the server sends) and how long a
// reliable send waits for free records.
struct tOnlineSettings {
    std::string serverKeyHex;
    uint32_t reliableWaitMs = 2000;
};
tOnlineSettings readOnlineSettings();
enum : int {
    USER_SETTING_LAST_ID = 0,     // "LastID" <-> appState.lastId
    USER_SETTING_BRIGHTNESS = 1,  // "Brightness" <-> appState.brightness
};
void readUserSetting(int which);
void writeUserSetting(int which);

// Folders. createDirectory returns non-zero when the folder was created.
int createDirectory(const std::string& path);
// Deletes the plain files of the folder (sub-folders stay) and then the folder
// itself when it is empty; 0 when the folder cannot be entered, or when
// pathApp cannot be made current again (the folder then stays).
int deleteFolder(const std::string& path);
// Looks for the file `name` in `folder` below pathApp (pathApp itself when
// folder is empty) and in its sub-folders down to seven levels. 1 when found:
// `name` becomes the full path of the file. 0 when not found: `name` becomes
// the folder's path joined with the name; a missing folder is created. A name
// that is not a single plain file name is refused (0, `name` unchanged).
int findFile(std::string& name, const std::string& folder);
constexpr int kFindFileMaxDepth = 7;
// The search of findFile: `relative` is the path of `dir` below the searched
// root; on a hit `found` holds the relative path of the file.
int findFileInTree(const std::string& dir, const std::string& relative, const std::string& name,
                   int depth, std::string& found);
// The folder of a player profile, Players/<name> below pathApp. False (out
// unchanged) for a name that is not a single plain file name: such a name
// must never reach a path.
bool playerFolder(const char* name, std::string& out);
