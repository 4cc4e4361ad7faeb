// One number for the synchronised state of a battle world: the cell grid, the
// live object records, the object lists, the shared random generator and the
// pass phases. Bits that belong to one machine's view (selection, visibility
// caches, hover, last drawn position, health bars, unit groups, the panels'
// copies and their commands in flight, looks chosen by the local player's
// sight or stance) are left out, so two machines in step give the same number
// whatever their screens show.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "objects/object.h"

// The record with its local-view bits cleared, as the checksum sees it.
tObject syncView(const tObject& object);
// checksumBytes(h, &view, sizeof view) of the record's view, hashed where
// the record lies.
uint64_t recordChecksum(uint64_t h, const tObject& object);
// Continues `h` over every live object's record (as recordChecksum), in id order.
uint64_t liveRecordsChecksum(uint64_t h);
// xxHash (XXH3, 64 bits) over bytes, continuing from `h` (start with kChecksumSeed).
constexpr uint64_t kChecksumSeed = 1469598103934665603ull;
uint64_t checksumBytes(uint64_t h, const void* data, size_t size);
// The same value as checksumBytes(h, data, N), with the hash's code for that
// one size: the walks that hash thousands of small pieces a turn use it.
// Built for N = 4 and 8.
template <size_t N>
uint64_t checksumFixed(uint64_t h, const void* data);
// checksumBytes(h, &value, 4) inline, for the walks that hash a value per id:
// XXH3's 4..8-byte path for 4 bytes, its key (secret words 1 and 2 xored)
// folded in.
inline uint64_t checksumWord(uint64_t h, uint32_t value) {
    constexpr uint64_t kKey = 0xc73ab174c5ecd5a2ull;
    constexpr uint64_t kMultiplier = 0x9fb21c651e98df25ull;
    h ^= uint64_t(__builtin_bswap32(uint32_t(h))) << 32;
    uint64_t x = ((uint64_t{value} << 32) + value) ^ (kKey - h);
    x ^= std::rotl(x, 49) ^ std::rotl(x, 24);
    x *= kMultiplier;
    x ^= (x >> 35) + 4;
    x *= kMultiplier;
    return x ^ (x >> 28);
}
// Continues `h` over the synchronised state beside the map and the objects:
// the order queue, the player table, the economy, the triggers, the wind, the
// cheats that act on the simulation, and every other block a saved game holds
// (market, espionage, research, power grid, upkeep, sight grants, routes,
// guard lists, movement grid, locations, the battle map's critter fields,
// the missiles in flight).
//
// Left out, besides the local-view bits above: the blocks that are only this
// machine's view (remembered buildings, unit groups, the sight grid and its
// share counts, the panels' scrolls, texts and previews, the turn of the next
// low-power alert), and what a load
// starts afresh because every turn refills it before reading it (upkeep's
// unit counts and price sums, the search workspace of the movement grid, the
// locations' count caches and object walk).
uint64_t sharedStateChecksum(uint64_t h);
// The checksum of the battle world the globals name (0 parts for missing ones).
uint64_t worldChecksum();
