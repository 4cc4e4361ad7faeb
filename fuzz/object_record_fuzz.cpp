// Fuzz target: an object record from a saved game and its validity check.
// Input: one byte (bit 0: the id is on the effect list), then the 215 bytes
// (shorter inputs are padded with zeros).
// The record reads and writes back byte for byte (but for the type reference,
// rebuilt from the type), and a record that passes the check keeps every id
// and index inside the tables it addresses.
#include <cstring>

#include "base/byte_codec.h"
#include "fuzz_support.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"

namespace {

// A type table and an object list with some live ids, so that checks
// against both have something to find.
void setUpWorld() {
    static tTypeInfo* table = new tTypeInfo[kTypeCount]();  // never freed
    static cObjectLists* lists = new cObjectLists;
    typeInfoTable = table;
    objectLists = lists;
    for (int i = 0; i < 64; ++i) lists->allocUnit();
    for (int i = 0; i < 16; ++i) lists->allocFx();
}

bool idInPool(uint16_t id) { return id < kObjectPoolSize; }
bool smallIndex(uint8_t v, int count, uint8_t none) { return v < count || v == none; }

void checkValid(const tObject& o, bool effect) {
    FUZZ_CHECK(isTypeId(o.tipo) && o.info() == &typeInfoTable[o.tipo]);
    FUZZ_CHECK(o.player <= kNeutralPlayer && o.techOwner <= kNeutralPlayer);
    FUZZ_CHECK(o.mainPart < 5 || o.mainPart == kNoMainPart);
    FUZZ_CHECK(idInPool(o.fxAttached));
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(idInPool(o.impactFx[i]));
    FUZZ_CHECK(o.state < kStateCount || (o.state >= kFirstEffectState && o.state <= kLastEffectState));
    if (effect) {
        FUZZ_CHECK(idInPool(o.get<uint16_t>(OFS_FX_SOURCE)) && idInPool(o.get<uint16_t>(OFS_FX_TARGET)));
        return;
    }
    FUZZ_CHECK(o.stMoveGuard < kMoveGuardCount);
    FUZZ_CHECK(idInPool(o.moveTarget) && idInPool(o.holdFx));
    FUZZ_CHECK(smallIndex(o.variant, 8, kNoHero) && smallIndex(o.trigGroup, 8, kNoTrigGroup) &&
               smallIndex(o.group, 10, kNoUnitGroup));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (!objectLists) setUpWorld();
    const bool effect = data[0] & 1;
    uint8_t in[kObjectRecordBytes] = {};
    std::memcpy(in, data + 1, size - 1 < sizeof in ? size - 1 : sizeof in);

    tObject object;
    readObjectRecord(in, object);
    FUZZ_CHECK(object.infoConsistent());
    uint8_t out[kObjectRecordBytes];
    writeObjectRecord(object, out);
    for (size_t i = 0; i < kObjectRecordBytes; ++i) {
        if (i >= offsetof(tObject, infoPtr) && i < offsetof(tObject, infoPtr) + 4) continue;
        FUZZ_CHECK(out[i] == in[i]);
    }
    FUZZ_CHECK(loadLe<uint32_t>(out + 36) == object.tipo);
    tObject again;
    readObjectRecord(out, again);
    FUZZ_CHECK(std::memcmp(&again, &object, sizeof object) == 0);

    const tObject before = object;
    if (hasValidFixedFields(object, effect)) checkValid(object, effect);
    FUZZ_CHECK(std::memcmp(&before, &object, sizeof object) == 0);
    return 0;
}
