// Which 8 x 8-cell sectors hold objects of each owner, taken from one walk of
// the object lists, so that the reconnaissance of every player in a turn can
// rebuild its in-sight marks without walking every object again.
#pragma once
#include <cstdint>

#include "world/player_table.h"

class cSectorOccupancy {
public:
    // One column of sectors: bit sy is sector (sx, sy).
    using tColumns = uint32_t[kSectorsPerSide];

    // Takes the sector of every object on the unit list owned by a player
    // 0..7 (by its cell, sector x / 8, y / 8) and whether that player has a
    // map-wide sight effect (type 188) out. A list whose walk cannot begin
    // (walks nested too deep) gives nothing, as a walk over it would.
    void take();
    // The sectors of the owners whose flag is set, ORed.
    void sectorsOf(const bool owners[kMaxPlayers], tColumns& out) const;
    // Whether one of the owners whose flag is set has a map-wide sight effect.
    bool blanketsAny(const bool owners[kMaxPlayers]) const;
    bool operator==(const cSectorOccupancy& other) const;

private:
    tColumns columns_[kMaxPlayers] = {};
    bool blanket_[kMaxPlayers] = {};
};

// Every sector within one sector of a marked one (the eight neighbours and
// itself), kept to the 32 x 32 grid.
void growByOneSector(const cSectorOccupancy::tColumns& in, cSectorOccupancy::tColumns& out);
