// Writes a symbol section "[SIMBOLO_<side>_<width>]": an int32 count, then
// 19-byte records (own-palette byte, portrait, unit type, button symbol,
// hotspot, small symbol), little-endian, packed.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/panels/symbol_lib.h"

std::vector<uint8_t> buildSymbolSection(const std::vector<tSymbolRecord>& records);
