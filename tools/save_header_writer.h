// Builds saved-game headers (and files holding only a header and a body of
// zeros) for tests, fuzz seeds and the demo installation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "save/save_header.h"

// A header of a save named `saveName` for `setup` and `map`: the size field
// set, the fields that repeat the set-up copied from it, the clock at zero.
tSaveHeader makeSaveHeader(const char* saveName, const tGameSetup& setup, const tMapInfo& map);
// The header's bytes followed by `bodySize` zero bytes.
std::vector<uint8_t> buildSaveFile(const tSaveHeader& header, int32_t bodySize = 0);
// Writes buildSaveFile to `path`; false when it cannot.
bool writeSaveFile(const std::string& path, const tSaveHeader& header, int32_t bodySize = 0);
