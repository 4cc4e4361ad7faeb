// Filling the game set-up outside the game room: the skirmish rows and
// slots, the shuffled start order, and the wrapping of descriptions.
#pragma once
#include <functional>
#include <cstdint>

#include "base/game_setup.h"
#include "base/map_info.h"

constexpr int kSkirmishRows = 8;
// Values of a skirmish row's player list.
enum : int32_t { ROW_LOCAL = 0, ROW_NOBODY = 2, ROW_COMPUTER = 3 };

struct tSkirmishRows {
    int32_t used = 0;                   // rows shown
    int32_t kind[kSkirmishRows] = {};   // ROW_*
    int32_t side[kSkirmishRows] = {};
    int32_t sideLocked = 0;             // game type 0: the map fixes the sides
    int32_t localRow = 0;
};

// a[i] = i, then (unless keepOrder) each place swapped with one drawn by rnd.
void shuffledOrder(int32_t* a, int32_t n, int keepOrder);
// The rows for a game type: counts and sides from the map, the local row kept
// when it still fits, new rows a computer.
void setSkirmishGameType(const tMapInfo& map, int32_t type, tSkirmishRows& rows, int32_t& sessionMaxPlayers);
// The row becomes the local player's; the old local row falls back to nobody.
void moveLocalSkirmishRow(tSkirmishRows& rows, int32_t row);
// True when a computer plays: a row chose one, or (in the map's scenario,
// game type 0) the map has computer records.
bool skirmishCanStart(const tMapInfo& map, const tSkirmishRows& rows);
// The slots of the rows, in row order; the record order is shuffled for
// the rule-set types (from rnd's seed in force).
void fillSkirmishSlots(const tMapInfo& map, const tSkirmishRows& rows, const char* playerName,
                       const char* computerLabel, tGameSetup& setup);
// The defaults of a new skirmish on the map file (gameSetup of appState).
void setupSkirmishDefaults(const char* mapPath, int32_t difficulty, uint32_t tickMs);
// A skirmish on the map file as the set-up screen offers it untouched: the
// local player in the first row, a computer in each other, the map's sides.
// Fills `setup` (and appState.mapInfo); false when the map cannot be read.
bool setupDefaultSkirmish(const char* mapPath, const char* playerName, const char* computerLabel,
                          tGameSetup& setup);

// Wraps text into lines of 256 characters: codes 1, 3 and 13 skipped, 2 and
// 10 end a line, a line breaks at its last blank (or before the character
// that no longer fits), and always takes at least one character. The count
// of lines, at most maxLines (and 16).
int wrapLines(const char* text, int font, int width, int maxLines, char (*lines)[256]);

// The one wrap rule under wrapLines and the scrolling texts: hands each line
// to `emit` (which answers false to stop). Lines hold at most lineBytes - 1
// bytes. With `highlight`, code 3 toggles the font's second colour, which
// each lit character then carries as code 1 before it.
struct tWrapRule {
    int font = 0, width = 0, lineBytes = 256;
    bool highlight = false;
};
void wrapWalk(const char* text, const tWrapRule& rule, const std::function<bool(const char*)>& emit);
