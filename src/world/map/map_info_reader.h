// The map header reader: condenses a map's header and player records into the
// map summary (tMapInfo) for the menus, reads the local player's briefing,
// finds a map by its identity in a folder tree, and checks map file names.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/map_info.h"
#include "world/map/map_header.h"

// Work that lies above the world: fonts, voice clips and the campaign maps
// packed into the data file. Each may be null; the reader then goes on with
// its neutral answer and reports the empty hook ("mapReader.<field>").
struct tMapReaderHooks {
    // True when the title fits the title width of all three menu fonts.
    bool (*titleFits)(const char* title) = nullptr;
    // Reads the map's voice-clip index at `tableOffset` from `mapStart` in the file.
    int (*loadVoiceClips)(const char* path, int32_t tableOffset, int64_t mapStart) = nullptr;
    // The data file positioned at the packed map of that name, or null when it
    // is not in the map index; `mapBytes` gets the bytes from there to the end.
    std::FILE* (*openPackedMap)(const char* name, int64_t* mapBytes) = nullptr;
};
extern tMapReaderHooks mapReaderHooks;

// Most folder levels and path length that findMapById goes through.
constexpr int kMapSearchDepth = 8;
constexpr size_t kMapPathMax = 255;

// Fills `info` from `header` and the player records that follow it in `file`
// (positioned right after the header). 1 on success; 0 when a record is short
// or refused, and then `info` is untouched and `reason` (when given) names the
// record and its field.
int fillMapInfo(std::FILE* file, const tMapHeader& header, tMapInfo& info, const char* fileName,
                std::string* reason = nullptr);

// Reads the header of the map that starts at the file's position and spans at
// most `mapBytes` bytes, checks it (with `needVersion`, also "1.00") and that
// its fixed sections and voice table fit those bytes, and, when `info` is
// given, fills it. 1 or 0; `header` gets the checked header, and on a refusal
// `reason` (when given) says what failed: the header's field, or the player
// record and its field.
int readMapSummary(std::FILE* file, int64_t mapBytes, const char* fileName, tMapInfo* info,
                   tMapHeader& header, bool needVersion, std::string* reason = nullptr);

// The map file's summary. With `info`, its four counts are zeroed first and a
// refused file leaves the rest untouched. With `loadVoices`, the map's voice
// clips are read. 1 or 0, with what failed in `reason` (when given).
int readMapInfo(const char* fileName, tMapInfo* info, int loadVoices, std::string* reason = nullptr);

// Opens the map that the game set-up names: a packed map of the data file for
// campaign games, else the file of that name in `mapsFolder`. Set-ups come
// from saves and other players, so a name that is not a plain file name is
// refused. `mapBytes` gets the bytes of the map and what follows it; null
// when it cannot be opened.
std::FILE* openSetupMap(int64_t& mapBytes, const std::string& mapsFolder);
// The installation's maps folder, where set-ups name their file maps.
std::string installedMapsFolder();
// The set-up's map name as it stands (a plain name when the set-up is usable).
std::string setupMapName();

// Copies the briefing of the local player's record into appState.mapInfo:
// `defaultPlayer`, or the map player of the set-up's first slot that this
// machine plays as a human. 1 or 0.
int loadBriefingFromMap(int32_t defaultPlayer);

// Searches `folder` and its sub-folders (names in byte order, at most
// kMapSearchDepth levels, no symbolic links) for the map whose id is `id`;
// the first match's path goes to `outPath`. A missing folder is created. 1 or 0.
int findMapById(std::string& outPath, const std::string& folder, const uint8_t* id);

// Keeps the part after the last '/' or '\\' in place; the new length plus one.
int stripPath(char* name);
// Cuts the name at its first dot.
void stripExtension(char* name);
// 1 when the name, without its folder and its suffix (upper-case, e.g. ".MAP";
// none: the first dot ends the name), holds only characters 32..127 other
// than  " * . / : < > ? \ |.
int isValidMapName(const char* name, const char* suffix);
