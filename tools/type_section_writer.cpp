// Writes the type section: the records, their click shapes and the building-cell frame rows.
#include "type_section_writer.h"

#include <cstring>

#include "base/byte_codec.h"

// Gathers type records, click shape bytes and frame rows in memory and lays them out as one
// section, each of the three parts behind its own int32 count or size. A caller starts from a
// record holding the none markers, can check its animation table, then adds it. Adding copies the
// record and, when a shape comes along, links the copy to the shared blob by offset. Building only
// reads what was gathered.
tTypeInfo makeTypeRecord() {
    tTypeInfo t{};
    t.mainPart = kNoPart;
    t.aimPart[0] = t.aimPart[1] = kNoPart;
    for (uint8_t& a : t.idleAnim) a = kNoAnim;
    for (auto& weapon : t.fireAnim)
        for (uint8_t& a : weapon) a = kNoAnim;
    for (int p = 0; p < kTypeCellPieces; ++p) {
        t.cellPieces[p] = {kNoneWord, kNoneWord};
        t.cellShadows[p] = {kNoneWord, kNoneWord};
    }
    t.fxSound = kNoneWord;
    t.makeSound = kNoneWord;
    t.abilityCost = kNoneWord;
    t.barClass = 255;
    return t;
}

namespace {

constexpr int kMaxAnimSteps = 128;  // the step field holds 0..127
constexpr int kHeldAnimLimit = 7;   // 7 | held bit = 15, "none"

// Why animation `a` cannot be played, or "".
std::string sequenceError(const tTypeInfo& t, int a) {
    const std::string name = "animation " + std::to_string(a);
    // Walks frame by frame, looking one byte ahead for the control byte. With start 10 and bytes
    // frame, frame, end, step 0 sees a frame at 11, and step 1 sees the end at 12 and accepts.
    for (int step = 0; step < kMaxAnimSteps; ++step) {
        const int at = t.animStart[a] + step;
        // The byte after the frame is read too, so a frame in the very last byte is already an
        // error.
        if (at + 1 >= kTypeAnimBytes) return name + " runs off the end of the sequence bytes";
        if (t.animSteps[at] > ANIM_HIDE_FRAME) return name + " has a control byte where a frame belongs";
        const uint8_t next = t.animSteps[at + 1];
        if (next == ANIM_HOLD && a == kHeldAnimLimit) return name + " cannot hold: its held mark would read as none";
        if (next == ANIM_END || next == ANIM_LOOP || next == ANIM_HOLD) return "";
    }
    return name + " is longer than 127 steps";
}

}  // namespace

std::string animationTableError(const tTypeInfo& info, int defined) {
    // The size in bytes serves as the entry count, which holds only while each start is one byte
    // wide.
    for (int a = 0; a < defined && a < int(sizeof info.animStart); ++a) {
        const std::string error = sequenceError(info, a);
        if (!error.empty()) return error;
    }
    return "";
}

std::vector<uint8_t> rectClickShape(int width, int height) {
    std::vector<uint8_t> shape;
    // The last column is inclusive and stored in one byte: width 48 gives 47, and width 256 is the
    // largest that fits. Width 0 still yields column 0.
    const uint8_t last = uint8_t(width > 0 ? width - 1 : 0);
    for (int row = 0; row < height; ++row) {
        shape.push_back(0);
        shape.push_back(last);
    }
    return shape;
}

void TypeSectionWriter::add(int32_t typeId, const tTypeInfo& info, const std::vector<uint8_t>& clickShape) {
    tEntry entry{typeId, info};
    if (!clickShape.empty()) {
        // The offset must be taken before the insert. After a first shape of 24 rows, 48 bytes,
        // the next shape gets offset 48.
        entry.info.clickShapeOffset = uint32_t(blob_.size());
        blob_.insert(blob_.end(), clickShape.begin(), clickShape.end());
    }
    records_.push_back(entry);
}

int32_t TypeSectionWriter::addFrameRow(const tTypeFrameRow& row) {
    frames_.push_back(row);
    return int32_t(frames_.size() - 1);
}

std::vector<uint8_t> TypeSectionWriter::build() const {
    ByteBuffer out;
    out.i32(int32_t(records_.size()));
    for (const tEntry& e : records_) {
        out.i32(e.typeId);
        // The record is a packed little-endian image holding no addresses.
        out.record(e.info);
    }
    out.i32(int32_t(blob_.size()));
    out.bytes(blob_);
    out.i32(int32_t(frames_.size()));
    for (const tTypeFrameRow& row : frames_) out.bytes(row.data(), row.size());
    return std::move(out.data());
}

const tTypeInfo* TypeSectionWriter::find(int32_t typeId) const {
    // With duplicate ids the earliest record wins. The pointer refers into the record vector, so a
    // later add can invalidate it.
    for (const tEntry& e : records_)
        if (e.typeId == typeId) return &e.info;
    return nullptr;
}
