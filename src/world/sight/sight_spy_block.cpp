// The sight grants' saved-game block (their 68-byte saved form) and their
// share of the world checksum.
#include "world/sight/sight_spy.h"
#include "world/checksum_hash.h"

bool cSightSpy::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kSavedBytes)) return false;
    out.bytes.bytes(save());
    return true;
}

bool cSightSpy::checkBlock(tSaveCursor& in) const {
    const uint8_t* bytes = in.in.at(in.at, kSavedBytes);
    cSightSpy scratch;
    if (!bytes || !scratch.restore(bytes, kSavedBytes)) return false;
    return in.skip(kSavedBytes);
}

bool cSightSpy::loadBlock(tSaveCursor& in) {
    const uint8_t* bytes = in.in.at(in.at, kSavedBytes);
    if (!bytes || !restore(bytes, kSavedBytes)) return false;
    return in.skip(kSavedBytes);
}

uint64_t cSightSpy::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, &count_, sizeof count_);
    return checksumBytes(h, vetSpy, sizeof vetSpy);
}
