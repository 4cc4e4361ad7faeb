// The standard start of skirmish games (game types 1..4): the bases, workers
// and credits every present player starts with, placed after the map's sites
// and starts are read and the starts shuffled.
#pragma once
#include <cstdint>

#include "world/map/battle_map.h"

class cStandardStart {
public:
    explicit cStandardStart(const cBattleMap& map) : map_(map) {}

    // Places every present player's start: its extractor, buildings, gatherers
    // and builders, or the credits for what cannot be placed.
    void run();
    bool isStartAreaClear(int x, int y) const;
    // Each moves (x, y) from the player's site to where the building goes;
    // 1 when a place was found, 0 when none.
    int placeDepot(int& x, int& y) const;
    int placeMainBuilding(int& x, int& y) const;
    int placeAnnex(int& x, int& y) const;
    const cBattleMap& map() const { return map_; }

private:
    const cBattleMap& map_;
};

// Statistics of an object the map or the start made: it stands for its side,
// given (not made, not paid for, no score).
void bookCreatedObject(uint16_t id, int32_t player);
