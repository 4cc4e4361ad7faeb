// The checksum of a battle world's synchronised records.
#include "world/sync/world_checksum.h"

#include "base/random.h"
#include "objects/object_lists.h"
#include "world/map/cell_grid.h"
#include "world/life/object_actions.h"

// Each step takes the running value as its seed, so the order of the parts is part of the result
// and must be the same on every machine. A missing grid, object list or generator leaves h
// unchanged.
uint64_t worldChecksum() {
    uint64_t h = kChecksumSeed;
    if (cellGrid) h = checksumBytes(h, cellGrid, sizeof *cellGrid);
    if (objectLists) {
        h = liveRecordsChecksum(h);
        uint8_t saved[cObjectLists::kSavedBytes];
        objectLists->save(saved);
        h = checksumBytes(h, saved, sizeof saved);
    }
    if (rnd) {
        const int64_t draws[2] = {rnd->seed(), rnd->draws()};
        h = checksumBytes(h, draws, sizeof draws);
    }
    h = sharedStateChecksum(h);
    return checksumBytes(h, &passPhases, sizeof passPhases);
}
