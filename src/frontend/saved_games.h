// The current player's saved games as the front end sees them: the load
// screens' lists, a battle set up from a save's header, and a multiplayer
// save adapted for single play.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cListBox;

// One listed save: the header's name to show and the file's own name, which
// is the only name ever used to reach the file again.
struct tListedSave {
    std::string shownName;
    std::string fileName;
};

// The saves of appState's player whose header reads: single-player saves for
// kind 1, multiplayer saves for any other kind, in file-name order; a save
// whose header cannot be read is listed in both, as its file name followed by
// " (damaged)", so that the player sees it (and may delete it). With a list
// box, it is refilled: the shown names, each with its place in `out` as
// value. The count.
int listSavedGames(int kind, std::vector<tListedSave>& out, cListBox* box);
// Deletes the player's save file `fileName` (a plain name ending in ".SAV");
// 1 when it was removed.
int deleteSavedGame(const char* fileName);
// Copies the header of the player's save file `fileName` (a plain name ending
// in ".SAV") into gameSetup and mapInfo for a battle that resumes it. 1, or 0
// (nothing changed) when the header cannot be read.
int setupFromSave(const char* fileName);
// After setupFromSave on the single-player load screen: finds a file map by
// its id, makes the game single-player with this player on its own record and
// every other human a computer. 1 when the player's slot was found, else 0,
// with `why` (when given) saying why in the words the load pages show.
int adaptSaveToSinglePlayer(std::string* why = nullptr);
