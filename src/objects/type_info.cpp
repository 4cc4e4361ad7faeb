#include "objects/type_info.h"

#include <climits>
#include <cstring>
#include <utility>

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "base/memory_heap.h"

tTypeInfo* typeInfoTable = nullptr;
const uint8_t* typeFrameTable = nullptr;
int32_t typeFrameCount = 0;

// The record typeInfoOrEmpty() hands out for ids with none.
const tTypeInfo emptyTypeRecord{};

namespace {

// The shape blob that the click-shape offsets address, and its size.
uint8_t* shapeBlob = nullptr;
int32_t shapeBlobSize = 0;
// The frame table's own block (typeFrameTable is its read-only view).
uint8_t* frameBlock = nullptr;
// Sub-palette sets handed in after loading, per type and slot.
const uint16_t* subpalettes[kTypeCount][kTypeSubpaletteSlots] = {};

// The blocks of one load, kept apart until everything was read and checked so
// that a refused section leaves the table in use untouched: whatever was not
// taken over is freed when the load ends.
struct tLoad {
    tTypeInfo* table = nullptr;
    uint8_t* blob = nullptr;
    int32_t blobSize = 0;
    uint8_t* frames = nullptr;
    int32_t frameCount = 0;

    ~tLoad() {
        memoryHeap.free(table);
        memoryHeap.free(blob);
        memoryHeap.free(frames);
    }
};

bool isPartIndex(uint8_t part) { return part == kNoPart || part < kTypeParts; }

bool piecePresent(const tCellPiece& piece) {
    return piece.sprite != kNoneWord && piece.frameRow != kNoneWord;
}

// The checks that keep the ids and indices inside a record within the tables
// they index; an empty string when the record is usable.
const char* recordFault(int32_t id, const tTypeInfo& t) {
    if (t.partCount > kTypeParts) return "more than five sprite parts";
    if (!isPartIndex(t.mainPart)) return "main part out of range";
    for (int w = 0; w < 2; ++w) {
        if (!isPartIndex(t.aimPart[w])) return "aiming part out of range";
        if (!isTypeId(t.weaponFx[w])) return "weapon effect type out of range";
    }
    if (!isTypeId(t.smokeFx)) return "damage smoke effect type out of range";
    // Footprint bytes: 0 none, 1 a solid cell, 2..4 the edge cells.
    for (const auto& column : t.footprint)
        for (uint8_t cell : column)
            if (cell > 4) return "footprint value above 4";
    if (isLivingTreeType(id)) {
        if (t.deadTreeCount() > 4) return "more than four dead-tree types";
        for (int i = 0; i < t.deadTreeCount(); ++i)
            if (!isTypeId(t.deadTreeType(i))) return "dead-tree type out of range";
    }
    if (isDecorationType(id) && (!isTypeId(t.decoDeathFx()) || !isTypeId(t.decoDebrisFx())))
        return "decoration effect type out of range";
    // The voice cursors step through eight lines at most.
    if (isVoiceTypeId(id) && t.kind == TYPEKIND_UNIT)
        for (int list = 0; list < 3; ++list)
            if (t.voiceCount(list) > 8) return "a voice list of more than eight lines";
    return "";
}

void convertColours(tTypeInfo& t) {
    for (int i = 0; i < 48; ++i) t.setBuildingColour(i, colour565To555(t.buildingColour(i)));
}

int readRecords(cDataSection& section, tLoad& load, int screenGreenBits) {
    int32_t count = 0;
    if (!section.readCount(count, kTypeCount, 4 + kTypeRecordSize, "record count")) return 0;
    for (int32_t n = 0; n < count; ++n) {
        int32_t id = 0;
        if (!section.readInt32(id)) return section.refuse("section too short");
        if (!isTypeId(id)) return section.refuse("type id %d out of range", id);
        tTypeInfo& t = load.table[id];
        if (!section.readBytes(&t, sizeof t)) return section.refuse("section too short");
        const char* fault = recordFault(id, t);
        if (*fault) return section.refuse("type %d: %s", id, fault);
        if (t.kind == TYPEKIND_BUILDING && screenGreenBits != 6) convertColours(t);
    }
    return 1;
}

int readFrames(cDataSection& section, tLoad& load) {
    if (!section.readCount(load.frameCount, INT32_MAX / kTypeFrameRowSize, kTypeFrameRowSize, "frame count"))
        return 0;
    const int32_t bytes = load.frameCount * kTypeFrameRowSize;
    // At least one byte, so that an empty table still has an address.
    load.frames = static_cast<uint8_t*>(memoryHeap.alloc(bytes > 0 ? bytes : 1));
    if (!load.frames) return section.refuse("no memory for the frame table");
    if (!section.readBytes(load.frames, size_t(bytes))) return section.refuse("section too short");
    return 1;
}

// Checks what the records address outside themselves: click shapes inside the
// blob, building cell pieces inside the frame table.
int checkReferences(cDataSection& section, const tLoad& load) {
    for (int32_t id = 0; id < kTypeCount; ++id) {
        const tTypeInfo& t = load.table[id];
        if (t.kind == TYPEKIND_UNIT || t.kind == TYPEKIND_BUILDING) {
            const uint64_t end = uint64_t(t.clickShapeOffset) + 2u * t.picHeight;
            if (t.clickShapeOffset > uint32_t(load.blobSize) || end > uint64_t(load.blobSize))
                return section.refuse("type %d: click shape outside the blob", id);
        }
        if (t.kind != TYPEKIND_BUILDING) continue;
        for (int p = 0; p < kTypeCellPieces; ++p) {
            for (const tCellPiece* piece : {&t.cellPieces[p], &t.cellShadows[p]}) {
                if (piecePresent(*piece) && piece->frameRow >= load.frameCount)
                    return section.refuse("type %d: cell piece frame row %u out of range", id,
                                          piece->frameRow);
            }
        }
    }
    return 1;
}

}  // namespace

namespace {
ByteWriter recordWriter(tTypeInfo& t) { return ByteWriter(reinterpret_cast<uint8_t*>(&t), sizeof(tTypeInfo)); }
}  // namespace

void tTypeInfo::setU8At(size_t offset, uint8_t v) { recordWriter(*this).u8(offset, v); }
void tTypeInfo::setU16At(size_t offset, uint16_t v) { recordWriter(*this).u16(offset, v); }
void tTypeInfo::setU32At(size_t offset, uint32_t v) { recordWriter(*this).u32(offset, v); }

int readTypeInfo(const std::string& dataFile, const char* tag, int screenGreenBits) {
    tLoad load;
    cDataSection section(dataFile, tag);
    if (!section.isOpen()) return section.refuseUnopened();

    load.table = static_cast<tTypeInfo*>(memoryHeap.alloc(int32_t(sizeof(tTypeInfo) * kTypeCount)));
    if (!load.table) return section.refuse("no memory for the type table");
    std::memset(static_cast<void*>(load.table), 0, sizeof(tTypeInfo) * kTypeCount);

    if (!readRecords(section, load, screenGreenBits)) return 0;
    if (!(load.blob = section.readBlob(load.blobSize, 0, "shape blob"))) return 0;
    if (!readFrames(section, load)) return 0;
    section.close();
    if (!checkReferences(section, load)) return 0;

    releaseTypeInfo();
    typeInfoTable = std::exchange(load.table, nullptr);
    shapeBlob = std::exchange(load.blob, nullptr);
    shapeBlobSize = load.blobSize;
    frameBlock = std::exchange(load.frames, nullptr);
    typeFrameTable = frameBlock;
    typeFrameCount = load.frameCount;
    return 1;
}

void releaseTypeInfo() {
    memoryHeap.free(typeInfoTable);
    memoryHeap.free(shapeBlob);
    memoryHeap.free(frameBlock);
    typeInfoTable = nullptr;
    shapeBlob = nullptr;
    shapeBlobSize = 0;
    frameBlock = nullptr;
    typeFrameTable = nullptr;
    typeFrameCount = 0;
    // The sets belong to the sprite banks of the table just released.
    std::memset(subpalettes, 0, sizeof subpalettes);
}

const uint8_t* typeClickShape(int32_t id) {
    const tTypeInfo* t = typeInfo(id);
    if (!t || t->picHeight == 0) return nullptr;
    if (t->kind != TYPEKIND_UNIT && t->kind != TYPEKIND_BUILDING) return nullptr;
    // Checked at load; checked again because a table installed by other means
    // (tests, tools) may not belong to the blob in use.
    if (!shapeBlob || uint64_t(t->clickShapeOffset) + 2u * t->picHeight > uint64_t(shapeBlobSize)) return nullptr;
    return shapeBlob + t->clickShapeOffset;
}

bool typeClickHit(int32_t id, int32_t xPix, int32_t yPix, int32_t px, int32_t py) {
    const uint8_t* shape = typeClickShape(id);
    if (!shape) return false;
    const int32_t row = py - yPix;
    if (row < 0 || row >= typeInfoTable[id].picHeight) return false;
    return xPix + shape[2 * row] <= px && px <= xPix + shape[2 * row + 1];
}

const uint8_t* typeFrameRow(int32_t row) {
    if (!typeFrameTable || row < 0 || row >= typeFrameCount) return nullptr;
    return typeFrameTable + size_t(row) * kTypeFrameRowSize;
}

void setTypeSubpalette(int32_t id, int32_t slot, const uint16_t* set) {
    if (isTypeId(id) && slot >= 0 && slot < kTypeSubpaletteSlots) subpalettes[id][slot] = set;
}

const uint16_t* typeSubpalette(int32_t id, int32_t slot) {
    if (!isTypeId(id) || slot < 0 || slot >= kTypeSubpaletteSlots) return nullptr;
    return subpalettes[id][slot];
}
