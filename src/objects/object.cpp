#include "objects/object.h"

#include "objects/type_info.h"

tObject objectPool[kObjectPoolSize];

void clearObjectPool() {
    std::memset(static_cast<void*>(objectPool), 0, sizeof(objectPool));
    helpcensus::rebuild();
}

void writeObjectRecord(const tObject& object, uint8_t out[kObjectRecordBytes]) {
    ByteWriter(out, kObjectRecordBytes).record(0, object);
}

void readObjectRecord(const uint8_t in[kObjectRecordBytes], tObject& object) {
    object.rewrite([&] { ByteReader(in, kObjectRecordBytes).record(0, object); });
    // The stored reference is whatever the saving machine held; the type
    // decides it.
    object.infoPtr = object.tipo;
}

namespace {

// Id 0 means none; anything past the pool would index outside it.
bool idOk(uint16_t id) { return id < kObjectPoolSize; }

// Types whose kind-specific areas hold ids (of objects, or types in a queue).
bool isBuildingTypeId(uint16_t t) { return (t >= 12 && t <= 24) || (t >= 36 && t <= 48); }
bool isFactoryType(uint16_t t) { return (t >= 12 && t <= 14) || (t >= 36 && t <= 38); }
constexpr uint16_t kRecyclerType = 45;
bool isTransportType(uint16_t t) { return t == 8 || t == 32; }
bool isGathererType(uint16_t t) { return t == 1 || t == 31; }   // they also carry a flag or box
bool isBuilderType(uint16_t t) { return t == 0 || t == 25; }
constexpr uint8_t kListEntries = 6;

// The order codes that name an object in obj; the others carry an operand
// there (a type, a research, a price), which their handlers check.
bool orderTargetOk(const tOrder& order) { return !orderHoldsReference(order.order) || idOk(order.obj); }

// A list of up to six uint16 at `ofs` whose length is the byte at `countOfs`:
// the length fits and every entry in use passes `entryOk`.
bool listOk(const tObject& o, size_t ofs, size_t countOfs, bool (*entryOk)(uint16_t)) {
    const uint8_t count = o.get<uint8_t>(countOfs);
    if (count > kListEntries) return false;
    for (uint8_t i = 0; i < count; ++i)
        if (!entryOk(o.get<uint16_t>(ofs + 2 * i))) return false;
    return true;
}

bool typeEntryOk(uint16_t type) { return isTypeId(type); }

// Production queues (type ids) and the recycler's bays (object ids), each with
// the copy the panels show.
bool queuesOk(const tObject& o) {
    bool (*entryOk)(uint16_t) = o.tipo == kRecyclerType ? idOk : typeEntryOk;
    return listOk(o, OFS_PROD_QUEUE, OFS_PROD_COUNT, entryOk) &&
           listOk(o, OFS_PROD_SHOWN, OFS_PROD_SHOWN_COUNT, entryOk);
}

bool kindAreaIdsOk(const tObject& o) {
    const uint16_t t = o.tipo;
    if (isBuildingTypeId(t)) {
        if (!idOk(o.get<uint16_t>(OFS_BUILDER_FX)) || !idOk(o.get<uint16_t>(OFS_SMOKE_FX))) return false;
        if ((isFactoryType(t) || t == kRecyclerType) && !queuesOk(o)) return false;
    }
    if (isTransportType(t) && !listOk(o, OFS_UNIT_KIND, OFS_CARRIED_COUNT, idOk)) return false;
    if (isGathererType(t) && (!idOk(o.get<uint16_t>(OFS_CARRIED_WEIGHT)) || !idOk(o.get<uint16_t>(OFS_CARRIED_OBJECT))))
        return false;
    if (isBuilderType(t) && !idOk(o.get<uint16_t>(OFS_WORK_TARGET))) return false;
    if (isDecorationType(t) && o.state == ST_DD_INFRA && !idOk(o.get<uint16_t>(OFS_DD_FX))) return false;
    return true;
}

}  // namespace

const char* fixedFieldFault(const tObject& object, bool effect) {
    if (!isTypeId(object.tipo)) return "its type";
    if (object.player > kNeutralPlayer) return "its player";
    if (object.techOwner > kNeutralPlayer) return "its technology's owner";
    if (object.mainPart >= 5 && object.mainPart != kNoMainPart) return "its main part";
    if (!idOk(object.fxAttached)) return "its attached effect";
    for (int i = 0; i < 4; ++i) {
        if (!idOk(object.impactFx[i])) return "an impact effect";
    }
    const bool stateOk = object.state < kStateCount ||
                         (object.state >= kFirstEffectState && object.state <= kLastEffectState);
    if (!stateOk) return "its state";
    if (effect) {
        if (!idOk(object.get<uint16_t>(OFS_FX_SOURCE))) return "its source";
        return idOk(object.get<uint16_t>(OFS_FX_TARGET)) ? nullptr : "its target";
    }
    if (object.stMoveGuard >= kMoveGuardCount) return "its move guard";
    if (!idOk(object.moveTarget)) return "its move target";
    if (!idOk(object.holdFx)) return "its held effect";
    if (!orderTargetOk(object.order)) return "its order's target";
    if (!orderTargetOk(object.savedOrder)) return "its saved order's target";
    if (!kindAreaIdsOk(object)) return "an id of its kind's area";
    // Hero records and trigger groups are 0..7 with 15 for none; unit groups 0..9 with 255.
    auto smallIndexOk = [](uint8_t v, int count, uint8_t none) { return v < count || v == none; };
    if (!smallIndexOk(object.variant, 8, kNoHero)) return "its hero record";
    if (!smallIndexOk(object.trigGroup, 8, kNoTrigGroup)) return "its trigger group";
    if (!smallIndexOk(object.group, 10, kNoUnitGroup)) return "its unit group";
    return nullptr;
}

bool hasValidFixedFields(const tObject& object, bool effect) { return fixedFieldFault(object, effect) == nullptr; }
