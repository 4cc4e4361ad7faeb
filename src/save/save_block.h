// The contract every saved-game block follows. A saved game's body is its
// blocks back to back with no lengths or markers between them, so each block
// must know its own length from its content.
//
// Each owner of a block gives three members:
//   bool saveBlock(cSaveBody& out) const;     appends the block; false when the buffer cannot grow
//   bool checkBlock(tSaveCursor& in) const;   walks the block without changing anything: every count,
//                                             id and index is checked against the limits; advances `at`
//   bool loadBlock(tSaveCursor& in);          copies the block back and rebuilds what derives from it;
//                                             called only on bytes that passed checkBlock
// A load runs every block's check first and changes nothing unless all pass.
#pragma once
#include <cstdint>

#include "base/save_body.h"

// One row of the body's block table. The functions act on the running
// battle's objects (the globals a battle installs). The save control walks the
// table in block order: all checks, then all loads.
struct tSaveBlockEntry {
    int32_t number;
    const char* name;
    bool (*save)(cSaveBody& out);
    bool (*check)(tSaveCursor& in);
    bool (*load)(tSaveCursor& in);
};
