// One number for the synchronised state of a battle world: the cell grid, the
// live object records, the object lists, the shared random generator and the
// pass phases. Bits that belong to one machine's view (selection, visibility
// caches, hover, last drawn position, health bars, unit groups, the panels'
// copies and their commands in flight, looks chosen by the local player's
// sight or stance) are left out, so two machines in step give the same number
// whatever their screens show.
#pragma once
#include <cstdint>

#include "objects/object.h"

// The record with its local-view bits cleared, as the checksum sees it.
tObject syncView(const tObject& object);
// xxHash (XXH3, 64 bits) over bytes, continuing from `h` (start with kChecksumSeed).
constexpr uint64_t kChecksumSeed = 1469598103934665603ull;
uint64_t checksumBytes(uint64_t h, const void* data, size_t size);
// Continues `h` over the synchronised state beside the map and the objects:
// the order queue, the player table, the economy, the triggers, the wind and
// the cheats that act on the simulation.
uint64_t sharedStateChecksum(uint64_t h);
// The checksum of the battle world the globals name (0 parts for missing ones).
uint64_t worldChecksum();
