#include "objects/type_info.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/log_file.h"
#include "base/memory_heap.h"

tTypeInfo* typeInfoTable = nullptr;
const uint8_t* typeFrameTable = nullptr;
int32_t typeFrameCount = 0;

namespace {

// The shape blob that the click-shape offsets address, and its size.
uint8_t* shapeBlob = nullptr;
int32_t shapeBlobSize = 0;
// The frame table's own block (typeFrameTable is its read-only view).
uint8_t* frameBlock = nullptr;
// Sub-palette sets handed in after loading, per type and slot.
const uint16_t* subpalettes[kTypeCount][kTypeSubpaletteSlots] = {};

const tTypeInfo emptyRecord{};

// The blocks of one load, kept apart until everything was read and checked so
// that a refused section leaves the table in use untouched.
struct tLoad {
    tTypeInfo* table = nullptr;
    uint8_t* blob = nullptr;
    int32_t blobSize = 0;
    uint8_t* frames = nullptr;
    int32_t frameCount = 0;

    void free() {
        memoryHeap.free(table);
        memoryHeap.free(blob);
        memoryHeap.free(frames);
        table = nullptr;
        blob = nullptr;
        frames = nullptr;
    }
};

int refuse(std::FILE* file, tLoad& load, const char* tag, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

int refuse(std::FILE* file, tLoad& load, const char* tag, const char* format, ...) {
    char reason[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    logLine("Error: %s refused: %s\n", tag, reason);
    if (file) std::fclose(file);
    load.free();
    return 0;
}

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
    if (isLivingTreeType(id)) {
        if (t.deadTreeCount() > 4) return "more than four dead-tree types";
        for (int i = 0; i < t.deadTreeCount(); ++i)
            if (!isTypeId(t.deadTreeType(i))) return "dead-tree type out of range";
    }
    if (isDecorationType(id) && (!isTypeId(t.decoDeathFx()) || !isTypeId(t.decoDebrisFx())))
        return "decoration effect type out of range";
    return "";
}

void convertColours(tTypeInfo& t) {
    for (int i = 0; i < 48; ++i) t.setBuildingColour(i, colour565To555(t.buildingColour(i)));
}

int readRecords(std::FILE* file, tLoad& load, const char* tag, int screenGreenBits) {
    int32_t count = 0;
    if (!readInt32(file, count)) return refuse(file, load, tag, "section too short");
    if (count < 0 || count > kTypeCount)
        return refuse(file, load, tag, "record count %d outside 0..%d", count, kTypeCount);
    if (int64_t(count) * (4 + kTypeRecordSize) > bytesToEnd(file))
        return refuse(file, load, tag, "section too short for %d records", count);
    for (int32_t n = 0; n < count; ++n) {
        int32_t id = 0;
        if (!readInt32(file, id)) return refuse(file, load, tag, "section too short");
        if (!isTypeId(id)) return refuse(file, load, tag, "type id %d out of range", id);
        tTypeInfo& t = load.table[id];
        if (!readBytes(file, &t, sizeof t)) return refuse(file, load, tag, "section too short");
        const char* fault = recordFault(id, t);
        if (*fault) return refuse(file, load, tag, "type %d: %s", id, fault);
        if (t.kind == TYPEKIND_BUILDING && screenGreenBits != 6) convertColours(t);
    }
    return 1;
}

// Blocks of at least one byte, so that an empty blob still has an address.
uint8_t* allocBytes(int64_t bytes) {
    return static_cast<uint8_t*>(memoryHeap.alloc(int32_t(bytes > 0 ? bytes : 1)));
}

int readBlob(std::FILE* file, tLoad& load, const char* tag) {
    if (!readInt32(file, load.blobSize)) return refuse(file, load, tag, "section too short");
    if (load.blobSize < 0 || load.blobSize > bytesToEnd(file))
        return refuse(file, load, tag, "shape blob size %d does not fit the file", load.blobSize);
    load.blob = allocBytes(load.blobSize);
    if (!load.blob) return refuse(file, load, tag, "no memory for the shape blob");
    if (!readBytes(file, load.blob, size_t(load.blobSize)))
        return refuse(file, load, tag, "section too short");
    return 1;
}

int readFrames(std::FILE* file, tLoad& load, const char* tag) {
    if (!readInt32(file, load.frameCount)) return refuse(file, load, tag, "section too short");
    if (load.frameCount < 0 || int64_t(load.frameCount) * kTypeFrameRowSize > bytesToEnd(file))
        return refuse(file, load, tag, "frame count %d does not fit the file", load.frameCount);
    const int64_t bytes = int64_t(load.frameCount) * kTypeFrameRowSize;
    load.frames = allocBytes(bytes);
    if (!load.frames) return refuse(file, load, tag, "no memory for the frame table");
    if (!readBytes(file, load.frames, size_t(bytes))) return refuse(file, load, tag, "section too short");
    return 1;
}

// Checks what the records address outside themselves: click shapes inside the
// blob, building cell pieces inside the frame table.
int checkReferences(tLoad& load, const char* tag) {
    for (int32_t id = 0; id < kTypeCount; ++id) {
        const tTypeInfo& t = load.table[id];
        if (t.kind == TYPEKIND_UNIT || t.kind == TYPEKIND_BUILDING) {
            const uint64_t end = uint64_t(t.clickShapeOffset) + 2u * t.picHeight;
            if (t.clickShapeOffset > uint32_t(load.blobSize) || end > uint64_t(load.blobSize))
                return refuse(nullptr, load, tag, "type %d: click shape outside the blob", id);
        }
        if (t.kind != TYPEKIND_BUILDING) continue;
        for (int p = 0; p < kTypeCellPieces; ++p) {
            for (const tCellPiece* piece : {&t.cellPieces[p], &t.cellShadows[p]}) {
                if (piecePresent(*piece) && piece->frameRow >= load.frameCount)
                    return refuse(nullptr, load, tag, "type %d: cell piece frame row %u out of range",
                                  id, piece->frameRow);
            }
        }
    }
    return 1;
}

}  // namespace

namespace {
ByteReader recordReader(const tTypeInfo& t) {
    return ByteReader(reinterpret_cast<const uint8_t*>(&t), sizeof(tTypeInfo));
}
ByteWriter recordWriter(tTypeInfo& t) { return ByteWriter(reinterpret_cast<uint8_t*>(&t), sizeof(tTypeInfo)); }
}  // namespace

uint8_t tTypeInfo::u8At(size_t offset) const { return recordReader(*this).u8(offset); }
uint16_t tTypeInfo::u16At(size_t offset) const { return recordReader(*this).u16(offset); }
uint32_t tTypeInfo::u32At(size_t offset) const { return recordReader(*this).u32(offset); }
void tTypeInfo::setU8At(size_t offset, uint8_t v) { recordWriter(*this).u8(offset, v); }
void tTypeInfo::setU16At(size_t offset, uint16_t v) { recordWriter(*this).u16(offset, v); }
void tTypeInfo::setU32At(size_t offset, uint32_t v) { recordWriter(*this).u32(offset, v); }

int readTypeInfo(const std::string& dataFile, const char* tag, int screenGreenBits) {
    tLoad load;
    std::FILE* file = openDataSection(dataFile, tag);
    if (!file) return refuse(nullptr, load, tag ? tag : "(null)", "section not found");

    load.table = static_cast<tTypeInfo*>(memoryHeap.alloc(int32_t(sizeof(tTypeInfo) * kTypeCount)));
    if (!load.table) return refuse(file, load, tag, "no memory for the type table");
    std::memset(static_cast<void*>(load.table), 0, sizeof(tTypeInfo) * kTypeCount);

    if (!readRecords(file, load, tag, screenGreenBits)) return 0;
    if (!readBlob(file, load, tag)) return 0;
    if (!readFrames(file, load, tag)) return 0;
    std::fclose(file);
    if (!checkReferences(load, tag)) return 0;

    releaseTypeInfo();
    typeInfoTable = load.table;
    shapeBlob = load.blob;
    shapeBlobSize = load.blobSize;
    frameBlock = load.frames;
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

const tTypeInfo* typeInfo(int32_t id) {
    return (typeInfoTable && isTypeId(id)) ? &typeInfoTable[id] : nullptr;
}

const tTypeInfo& typeInfoOrEmpty(int32_t id) {
    const tTypeInfo* t = typeInfo(id);
    return t ? *t : emptyRecord;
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
