// A sound player table as a saved game holds it: the fixture of the tests and
// the seed of the fuzz target for the saved-table check.
#pragma once
#include <cstdint>
#include <vector>

#include "world/player_table.h"

// `count` players as allocation leaves them, local seat 0/0, except that
// player 0 has one base of two buildings (objects 10 and 11, types 12 and 13)
// on nodes 1 and 2, and the free list starts at node 3. Needs the heap.
struct SavedPlayersImage {
    std::vector<tPlayerInfo> info;
    std::vector<tPlayerState> state;
    std::vector<tBaseNode> nodes;
    tSavedPlayers saved;  // points into the vectors above

    explicit SavedPlayersImage(int32_t count);
    SavedPlayersImage(const SavedPlayersImage& other);
    SavedPlayersImage& operator=(const SavedPlayersImage&) = delete;
};
