// Player folders: the profile list, selecting or creating a player, deleting
// a player's saved games, and the checks of player and session names.
#pragma once
#include <cstdint>
#include <string>

constexpr int kMaxProfiles = 96;
constexpr int kProfileEntrySize = 33;  // char name[32], byte difficulty

// Both cut trailing blanks from the text they are given.
int isPlayerNameValid(char* name);
int isSessionNameValid(char* name);
// 1 when the name ends in ".SAV" (any case): only such files are saves.
int isSaveFileName(const char* name);
// Lists "<pathApp>/Players" into `list` (up to 96 entries); the count.
// -1 when the folder can neither be entered nor created.
int listProfiles(uint8_t* list);
// Selects the player (creating its folder when new): 1, or 0 for a refused
// name or a folder that cannot be created. A profile whose settings file was
// damaged is selected with the defaults (the file kept beside), and
// profileProblem() says what was damaged.
int selectProfile(uint8_t* list, char* name, int reload);
// Why the last selectProfile failed when the name was not at fault (the
// player's folder cannot be made), or what was damaged in the profile it
// selected; else "".
const std::string& profileProblem();
// What the player is told when its settings file was damaged and replaced.
std::string damagedProfileText(const char* name);
// Deletes the player's saves (and nothing else): 0 when its folder is missing.
int deletePlayerSaves(const char* name);
// "<pathApp>/Players/<name>", or "" for a name that is not a plain file name.
std::string playerFolderOf(const char* name);
