// The named rectangles of a scenario map that triggers refer to by id; id 0
// is the whole map.
#pragma once
#include <cstdint>
#include <string>

#include "base/save_body.h"
#include "world/map/map_cursor.h"

constexpr int kLocationIds = 128;
constexpr size_t kLocationHeadBytes = 528;
constexpr size_t kLocationEntryBytes = 20;

struct tLocationRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class cLocations {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cLocations() { reset(); }
    void reset();
    // The locations block at the cursor. Refused (false, nothing changed) when
    // the count, an id, a link or a rectangle leaves the pool or the map.
    bool load(tMapCursor& in, int32_t mapWidth, int32_t mapHeight, std::string& error);
    bool exists(int32_t id) const;
    tLocationRect rect(int32_t id, int32_t mapWidth, int32_t mapHeight) const;

    // --- the queries of the triggers (location_queries.cpp); the map size is
    // battleMap's ---
    // A new location of cells, or 0 when no free id is left (the last free
    // record is never handed out).
    int32_t add(int32_t left, int32_t top, int32_t width, int32_t height);
    void centre(int32_t id, int32_t& x, int32_t& y) const;
    // Two rnd draws, x first.
    void randomCell(int32_t id, int32_t& x, int32_t& y) const;
    void moveTo(int32_t id, int32_t x, int32_t y);
    // The object walk: the unit list for id 0, else the anchor cells of the
    // rectangle row by row (air object first). One walk at a time.
    void beginObjects(int32_t id);
    uint16_t nextObject(int32_t id);
    // The count caches: -1 all of them, else one entry (the map counts always).
    void clearCounts(int32_t entry);
    // Matching objects of the player (-1 the local player) in the location.
    int32_t countUnits(int32_t id, int32_t selector, int32_t player);
    int32_t countOnMap(int32_t selector, int32_t player);
    // The used list one id at a time (the synchronisation dump): the cursor
    // back to its head, then the id under the cursor, advancing it (0 at the end).
    void rewindLocationIds() { locationCursor = firstLocation; }
    int32_t nextLocationId();

    static constexpr int kCacheEntries = 32;
    static constexpr int kCountedPlayers = 8;
    static constexpr int kCountedSelectors = 84;
    struct tCountEntry {
        int32_t id = 0;
        uint16_t counts[kCountedPlayers][kCountedSelectors] = {};
    };
    tCountEntry countCache[kCacheEntries];
    int32_t mapCounts[kCountedPlayers][26] = {};
    int32_t cacheSlot = 0, mapCountsValid = 0;
    int32_t scanX = 0, scanY = 0, scanPhase = 0;

    tLocationRect loc[kLocationIds];
    int32_t locNext[kLocationIds] = {};
    int32_t firstLocation = 0, freeLocation = 1, locationCount = 0;
    int32_t locationCursor = 0;
};

extern cLocations* locations;
