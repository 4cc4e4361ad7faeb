// The sight grants' saved-game block (their 68-byte saved form) and their
// share of the world checksum.
#include "world/sight/sight_spy.h"

#include <string>

#include "world/checksum_hash.h"
#include "world/sight/lista.h"

bool cSightSpy::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kSavedBytes)) return false;
    // save() writes all 16 slots, used or not, so the block has one fixed size whatever the count.
    out.bytes.bytes(save());
    return true;
}

bool cSightSpy::checkBlock(tSaveCursor& in) const {
    const uint8_t* bytes = in.in.at(in.at, kSavedBytes);
    if (!bytes) return in.refuse("the sight grants are cut short");
    // The fields restore() takes, named where one is refused.
    ByteReader saved(bytes, kSavedBytes);
    const int32_t count = saved.i32(kSightSpyEntries * 4);
    // Bounded first because it limits the loop below: a seventeenth entry would start at offset
    // 64, where the count itself lies.
    if (count < 0 || count > kSightSpyEntries) return in.refuseOutside("count", count, 0, kSightSpyEntries);
    for (int32_t i = 0; i < count; ++i) {
        const std::string grant = "sight grant " + std::to_string(i);
        const uint8_t src = saved.u8(4 * size_t(i)), alvo = saved.u8(4 * size_t(i) + 1);
        if (src >= kSightPlayers) return in.refuse(grant + ": its field src " + std::to_string(src) + " is no player");
        if (alvo >= kSightPlayers) return in.refuse(grant + ": its field alvo " + std::to_string(alvo) + " is no player");
        // tick() decrements before it compares with 0, so a stored 0 would wrap to 65,535 instead
        // of expiring.
        if (saved.u16(4 * size_t(i) + 2) == 0) return in.refuse(grant + ": its field cont is 0");
    }
    // Restoring into a scratch object applies restore()'s own rules while the live grants stay as
    // they are.
    cSightSpy scratch;
    if (!scratch.restore(bytes, kSavedBytes)) return in.refuse("the sight grants are refused");
    return in.skip(kSavedBytes);
}

bool cSightSpy::loadBlock(tSaveCursor& in) {
    const uint8_t* bytes = in.in.at(in.at, kSavedBytes);
    // No sight is shared here: cLista restores its visionShare counts itself, and sharing again
    // would count a grant twice.
    if (!bytes || !restore(bytes, kSavedBytes)) return false;
    return in.skip(kSavedBytes);
}

uint64_t cSightSpy::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, &count_, sizeof count_);
    // Slots past count_ are hashed too, which is why tick() zeroes the slot it vacates.
    return checksumBytes(h, vetSpy, sizeof vetSpy);
}
