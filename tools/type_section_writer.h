// Builds the "[INFOTIPO]" section from tTypeInfo records: int32 count, the
// records (int32 type id + 907 bytes), int32 shape blob size, the blob, int32
// frame count, the 48-byte frame rows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/type_info.h"

using tTypeFrameRow = std::array<uint8_t, kTypeFrameRowSize>;

// A record with every "none" marker set: no aiming parts, no main part, no
// idle or fire animations, no sounds, no building cell pieces, no health bars,
// no ability. Everything else is 0.
tTypeInfo makeTypeRecord();

// Why the first `defined` animations of a record cannot be played as written,
// or "" when they can: a start outside the sequence bytes, a frame value the
// game reads as a control byte, a sequence that runs off the end of the bytes
// or past step 127 before its end, loop or hold byte, or a hold in animation 7
// (its held mark would read as "no animation").
std::string animationTableError(const tTypeInfo& info, int defined);

// Click shape of a picture whose every row spans columns 0..width-1.
std::vector<uint8_t> rectClickShape(int width, int height);

class TypeSectionWriter {
public:
    // Adds a record under the given id; ids are written as given (tests write
    // bad ones). A non-empty click shape (picHeight pairs {first x, last x}) is
    // appended to the shape blob and its offset stored in the record; with an
    // empty one the record's offset is written as it stands.
    void add(int32_t typeId, const tTypeInfo& info, const std::vector<uint8_t>& clickShape = {});
    // Appends a frame table row and returns its index.
    int32_t addFrameRow(const tTypeFrameRow& row);
    int32_t recordCount() const { return int32_t(records_.size()); }

    std::vector<uint8_t> build() const;

    struct tEntry {
        int32_t typeId;
        tTypeInfo info;
    };
    const std::vector<tEntry>& records() const { return records_; }
    // The first record added under an id, or nullptr.
    const tTypeInfo* find(int32_t typeId) const;

private:
    std::vector<tEntry> records_;
    std::vector<uint8_t> blob_;
    std::vector<tTypeFrameRow> frames_;
};
