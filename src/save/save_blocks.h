// The body of a saved game: its 27 blocks in file order, each with the
// writer, the check and the reader of the battle object it holds.
#pragma once
#include <cstddef>

#include "save/save_block.h"

constexpr int kSaveBlockCount = 27;

// The rows in block order: every row writes, checks and reads its block.
const tSaveBlockEntry* saveBlockTable();

// The blocks of the battle state built here (the others live with their owners).
bool savePlayersBlock(cSaveBody& out);
bool checkPlayersBlock(tSaveCursor& in);
bool loadPlayersBlock(tSaveCursor& in);
bool saveCellsBlock(cSaveBody& out);
bool checkCellsBlock(tSaveCursor& in);
bool loadCellsBlock(tSaveCursor& in);
bool saveObjectsBlock(cSaveBody& out);
bool checkObjectsBlock(tSaveCursor& in);
bool loadObjectsBlock(tSaveCursor& in);
bool saveCommandQueueBlock(cSaveBody& out);
bool checkCommandQueueBlock(tSaveCursor& in);
bool loadCommandQueueBlock(tSaveCursor& in);
bool saveBattleMapBlock(cSaveBody& out);
bool checkBattleMapBlock(tSaveCursor& in);
bool loadBattleMapBlock(tSaveCursor& in);
bool saveComputerPlayerBlock(cSaveBody& out);
bool checkComputerPlayerBlock(tSaveCursor& in);
bool loadComputerPlayerBlock(tSaveCursor& in);

// The limits a body's counts are checked against.
constexpr int kSaveMaxMapSide = 256;
constexpr int kSaveMaxObjects = 4094;
