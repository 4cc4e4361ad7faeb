#include "objects/object.h"

#include "objects/type_info.h"

tObject objectPool[kObjectPoolSize];

tTypeInfo* tObject::info() const {
    if (!isTypeId(tipo) || !typeInfoTable) return nullptr;
    return &typeInfoTable[tipo];
}

void clearObjectPool() { std::memset(static_cast<void*>(objectPool), 0, sizeof(objectPool)); }

void writeObjectRecord(const tObject& object, uint8_t out[kObjectRecordBytes]) {
    ByteWriter(out, kObjectRecordBytes).record(0, object);
}

void readObjectRecord(const uint8_t in[kObjectRecordBytes], tObject& object) {
    ByteReader(in, kObjectRecordBytes).record(0, object);
    // The stored reference is whatever the saving machine held; the type
    // decides it.
    object.infoPtr = object.tipo;
}

bool hasValidFixedFields(const tObject& object, bool effect) {
    if (!isTypeId(object.tipo)) return false;
    if (object.player > kNeutralPlayer || object.techOwner > kNeutralPlayer) return false;
    if (object.mainPart >= 5 && object.mainPart != kNoMainPart) return false;
    // Id 0 means none; anything past the pool would index outside it.
    auto idOk = [](uint16_t id) { return id < kObjectPoolSize; };
    if (!idOk(object.fxAttached)) return false;
    for (int i = 0; i < 4; ++i) {
        if (!idOk(object.impactFx[i])) return false;
    }
    const bool stateOk = object.state < kStateCount ||
                         (object.state >= kFirstEffectState && object.state <= kLastEffectState);
    if (!stateOk) return false;
    if (effect) return idOk(object.get<uint16_t>(OFS_FX_SOURCE)) && idOk(object.get<uint16_t>(OFS_FX_TARGET));
    if (object.stMoveGuard >= kMoveGuardCount) return false;
    if (!idOk(object.container) || !idOk(object.holdFx)) return false;
    // Hero records and trigger groups are 0..7 with 15 for none; unit groups 0..9 with 255.
    auto smallIndexOk = [](uint8_t v, int count, uint8_t none) { return v < count || v == none; };
    return smallIndexOk(object.variant, 8, kNoHero) && smallIndexOk(object.trigGroup, 8, kNoTrigGroup) &&
           smallIndexOk(object.group, 10, kNoUnitGroup);
}
