// Fuzz target: the type section "[INFOTIPO]". Input: one byte choosing the
// screen's green bits, then the section.
// A refused section leaves the table in use as it was; an accepted one keeps
// every id and index of its records inside the tables they address.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "objects/type_info.h"
#include "type_section_writer.h"

namespace {

// What the loaded table looks like from outside, to tell that a refusal
// changed nothing. One snapshot serves the whole run: it is taken again only
// after a load changed the table, and compared where the table lies.
struct tSnapshot {
    const tTypeInfo* table = nullptr;
    const uint8_t* frames = nullptr;
    int32_t frameCount = 0;
    std::vector<uint8_t> records = std::vector<uint8_t>(sizeof(tTypeInfo) * kTypeCount);

    void take() {
        table = typeInfoTable, frames = typeFrameTable, frameCount = typeFrameCount;
        if (table) std::memcpy(records.data(), table, records.size());
    }
    // The table in use is the one taken, with the same records.
    bool holds() const {
        return table == typeInfoTable && frames == typeFrameTable && frameCount == typeFrameCount &&
               (!table || std::memcmp(records.data(), table, records.size()) == 0);
    }
};

bool isPartIndex(uint8_t part) { return part == kNoPart || part < kTypeParts; }

void checkRecord(int32_t id, const tTypeInfo& t) {
    FUZZ_CHECK(t.partCount <= kTypeParts && isPartIndex(t.mainPart));
    for (int w = 0; w < 2; ++w) FUZZ_CHECK(isPartIndex(t.aimPart[w]) && isTypeId(t.weaponFx[w]));
    FUZZ_CHECK(isTypeId(t.smokeFx));
    if (isLivingTreeType(id)) {
        FUZZ_CHECK(t.deadTreeCount() <= 4);
        for (int i = 0; i < t.deadTreeCount(); ++i) FUZZ_CHECK(isTypeId(t.deadTreeType(i)));
    }
    if (isDecorationType(id)) FUZZ_CHECK(isTypeId(t.decoDeathFx()) && isTypeId(t.decoDebrisFx()));
    if ((t.kind == TYPEKIND_UNIT || t.kind == TYPEKIND_BUILDING) && t.picHeight > 0) {
        const uint8_t* shape = typeClickShape(id);
        FUZZ_CHECK(shape != nullptr);
        volatile uint8_t last = shape[2 * t.picHeight - 1];  // inside the blob
        (void)last;
        FUZZ_CHECK(typeClickHit(id, 0, 0, shape[0], 0) == (shape[0] <= shape[1]));
    }
    if (t.kind != TYPEKIND_BUILDING) return;
    for (int p = 0; p < kTypeCellPieces; ++p) {
        for (const tCellPiece* piece : {&t.cellPieces[p], &t.cellShadows[p]}) {
            if (piece->sprite != kNoneWord && piece->frameRow != kNoneWord) {
                const uint8_t* row = typeFrameRow(piece->frameRow);
                FUZZ_CHECK(row != nullptr);
                volatile uint8_t end = row[kTypeFrameRowSize - 1];
                (void)end;
            }
        }
    }
}

// A small table that a refusal must leave in place.
void loadBaseline(const FuzzFile& file) {
    TypeSectionWriter writer;
    writer.add(0, makeTypeRecord(), rectClickShape(4, 3));
    writer.addFrameRow(tTypeFrameRow{});
    writeSectionFile(file, "[INFOTIPO]", writer.build());
    FUZZ_CHECK(readTypeInfo(file.path(), "[INFOTIPO]") == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzStartHeap();
    static const FuzzFile dataFile("types.dat");
    if (!typeInfoTable) loadBaseline(dataFile);
    const int greenBits = (data[0] & 1) ? 5 : 6;
    writeSectionFile(dataFile, "[INFOTIPO]", data + 1, size - 1);

    static tSnapshot* last = [] {
        auto* s = new tSnapshot;
        s->take();
        return s;
    }();
    if (!readTypeInfo(dataFile.path(), "[INFOTIPO]", greenBits)) {
        FUZZ_CHECK(last->holds());
        return 0;
    }
    FUZZ_CHECK(typeInfoTable != nullptr && typeFrameCount >= 0);
    for (int32_t id = 0; id < kTypeCount; ++id) checkRecord(id, *typeInfo(id));
    FUZZ_CHECK(typeInfo(kTypeCount) == nullptr && typeInfo(-1) == nullptr);
    FUZZ_CHECK(typeFrameRow(typeFrameCount) == nullptr);
    // The same file loads to the same table.
    last->take();
    FUZZ_CHECK(readTypeInfo(dataFile.path(), "[INFOTIPO]", greenBits) == 1);
    FUZZ_CHECK(std::memcmp(last->records.data(), typeInfoTable, last->records.size()) == 0);
    // The records are those taken; only where they lie changed.
    last->table = typeInfoTable, last->frames = typeFrameTable, last->frameCount = typeFrameCount;
    return 0;
}
