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
#include "world/checksum_hash.h"

// The record with its local-view bits cleared, as the checksum sees it.
tObject syncView(const tObject& object);
// checksumBytes(h, &view, sizeof view) of the record's view, hashed where
// the record lies.
uint64_t recordChecksum(uint64_t h, const tObject& object);
// Continues `h` over every live object's record (as recordChecksum), in id order.
uint64_t liveRecordsChecksum(uint64_t h);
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
