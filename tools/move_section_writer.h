// Builds "[MOVE]": the movement tables of the data kit. The generator makes
// straight and turning sub-step tables whose two halves sum to the 48 x 24
// pixel cell offsets of their headings, facing changes on turns, and speed
// records for every speed class.
#pragma once
#include <cstdint>
#include <vector>

#include "world/movement/move_tables.h"

class DataFileWriter;

constexpr int kCellPixelsX = 48;
constexpr int kCellPixelsY = 24;

// The bytes of the section for tables in their runtime form (the offsets are
// written as they stand).
std::vector<uint8_t> buildMoveSection(const tMoveTables& tables);

// How the generator shapes the tables of each speed class.
struct tMoveKitSpec {
    int halfSteps[kSpeedClasses] = {8, 8, 6, 12};  // sub-steps from an edge to the centre
    // Increment of speed level z in 8.8: base + z * perLevel, per class.
    int baseIncrement[kSpeedClasses] = {0x40, 0x60, 0x80, 0x30};
    int perLevel[kSpeedClasses] = {0x20, 0x20, 0x30, 0x18};
    int widestTurn = 2;  // heading pairs further apart than this get no table
};

// The tables the demo installation and the tests use. The move kind of a
// table is 2 x speed class, plus 1 for a turn.
tMoveTables generateMoveTables(const tMoveKitSpec& spec = {});

// "[MOVE]" of the demo installation.
void addDemoMove(DataFileWriter& data);
