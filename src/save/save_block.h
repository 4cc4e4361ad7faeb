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
#include <cstddef>
#include <cstdint>

#include "base/byte_codec.h"

struct tSaveHeader;

// The body buffer of a save: grows by whole steps so a large battle is not
// copied once per block; `copies` counts the growths that moved the bytes.
class cSaveBody {
public:
    ByteBuffer bytes;
    int32_t copies = 0;

    // Makes room for `count` more bytes; false when it cannot.
    bool reserve(size_t count);
    size_t used() const { return bytes.size(); }
};

// A bounded cursor into a body being checked or read.
struct tSaveCursor {
    ByteReader in;
    size_t at = 0;
    // 1 when battle initialisation loads the save named by the set-up, 0 when
    // the in-battle dialog loads one (blocks 1 and 2 read fewer fields then).
    int32_t atBattleStart = 0;
    // 1 while a load runs whose header names another side for the local player.
    int32_t sideChanged = 0;
    // The header of the save being read (the cell block takes the seed from it).
    const tSaveHeader* header = nullptr;

    bool fits(size_t count) const { return in.fits(at, count); }
    uint8_t u8() { uint8_t v = in.u8(at); at += 1; return v; }
    uint16_t u16() { uint16_t v = in.u16(at); at += 2; return v; }
    int32_t i32() { int32_t v = in.i32(at); at += 4; return v; }
    uint32_t u32() { uint32_t v = in.u32(at); at += 4; return v; }
    bool bytes(void* out, size_t count) { bool ok = in.bytes(at, out, count); at += count; return ok; }
    // Skips `count` bytes; false when they are not there.
    bool skip(size_t count) { if (!fits(count)) { at = in.size() + 1; return false; } at += count; return true; }
    // True while every read so far lay inside the body.
    bool ok() const { return in.ok() && at <= in.size(); }
};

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
