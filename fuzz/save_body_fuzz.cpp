// Fuzz target: a whole saved game as the load's check pass reads it.
// Input: edits of one of two saves (save_body_world.h): a first byte whose
// bit 1 chooses the data kit's small save over the running battle's own and
// whose bit 0 makes the header's body size follow the edited length, then
// records of {u8 kind, u24 offset, u8 length, bytes}: kind 0 writes the
// bytes over the save at the offset, 1 inserts them there, 2 erases
// `length` bytes there, 3 cuts the save off at the offset (offsets wrap at
// the save's length; kinds 2 and 3 carry no bytes). The battle's save is
// 800 KB: a few bytes of edits reach every block's check, where mutating the
// file itself had the fuzzer copy and grow inputs of that size on every run.
// The check pass walks every block with a bounded cursor and changes nothing:
// it must never read outside the input, whatever the counts say. It runs
// over a running battle, so every block's check has the objects it checks
// against.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/save_hooks.h"
#include "base/byte_codec.h"
#include "fuzz_support.h"
#include "save/save_control.h"
#include "save_body_world.h"
#include "world/sync/world_checksum.h"

namespace {

// The two saves and the battle's world checksum, taken before any input.
struct tBase {
    std::vector<uint8_t> saves[2];
    uint64_t checksum = 0;
};
const tBase* base = nullptr;

// The edited save as pieces of the untouched save and of the input, joined
// once all edits are made: an insert or an erase then moves no bytes, where
// on the whole file every one of them moved the 800 KB behind it.
class cEditedSave {
public:
    explicit cEditedSave(const std::vector<uint8_t>& save) : size_(save.size()) {
        if (size_ != 0) pieces_.push_back({save.data(), size_});
    }
    size_t size() const { return size_; }
    void overwrite(size_t offset, const uint8_t* bytes, size_t length) {
        length = std::min(length, size_ - offset);
        const size_t first = splitAt(offset), end = splitAt(offset + length);
        pieces_.erase(pieces_.begin() + long(first), pieces_.begin() + long(end));
        if (length != 0) pieces_.insert(pieces_.begin() + long(first), {bytes, length});
    }
    void insert(size_t offset, const uint8_t* bytes, size_t length) {
        const size_t at = splitAt(offset);  // before begin(): a split may move the pieces
        if (length != 0) pieces_.insert(pieces_.begin() + long(at), {bytes, length});
        size_ += length;
    }
    void erase(size_t offset, size_t length) {
        length = std::min(length, size_ - offset);
        const size_t first = splitAt(offset), end = splitAt(offset + length);
        pieces_.erase(pieces_.begin() + long(first), pieces_.begin() + long(end));
        size_ -= length;
    }
    void cut(size_t offset) {
        pieces_.resize(splitAt(offset));
        size_ = offset;
    }
    void joinInto(std::vector<uint8_t>& file) const {
        file.resize(size_);
        size_t at = 0;
        for (const tPiece& p : pieces_) {
            std::copy(p.bytes, p.bytes + p.size, file.begin() + long(at));
            at += p.size;
        }
    }

private:
    struct tPiece {
        const uint8_t* bytes;
        size_t size;
    };
    // The index of the piece that starts at `offset` (at most the save's
    // size), splitting the piece that holds it.
    size_t splitAt(size_t offset) {
        size_t start = 0, i = 0;
        for (; i < pieces_.size() && start + pieces_[i].size <= offset; ++i) start += pieces_[i].size;
        if (i == pieces_.size() || start == offset) return i;
        const tPiece whole = pieces_[i];
        const size_t head = offset - start;
        pieces_[i].size = head;
        pieces_.insert(pieces_.begin() + long(i) + 1, {whole.bytes + head, whole.size - head});
        return i + 1;
    }

    std::vector<tPiece> pieces_;
    size_t size_;
};

// Applies the edit records to `save`, giving `file`.
void applyEdits(const uint8_t* data, size_t size, const std::vector<uint8_t>& save, std::vector<uint8_t>& file) {
    cEditedSave edited(save);
    ByteReader in(data, size);
    for (size_t at = 0; in.fits(at, 5);) {
        const uint8_t kind = in.u8(at) & 3;
        const uint32_t where = in.u32(at) >> 8;
        const uint8_t length = in.u8(at + 4);
        at += 5;
        const size_t offset = edited.size() == 0 ? 0 : where % edited.size();
        if (kind == 2) {
            edited.erase(offset, length);
            continue;
        }
        if (kind == 3) {
            edited.cut(offset);
            continue;
        }
        const uint8_t* bytes = in.at(at, length);
        if (!bytes) break;
        at += length;
        if (kind == 1) edited.insert(offset, bytes, length);
        else edited.overwrite(offset, bytes, length);
    }
    edited.joinInto(file);
}

}  // namespace

// The battle is set up before the first input, outside its time-out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    saveBodyBattle();
    base = new tBase{{saveBodyBattleSave(), saveBodySmallSave()}, worldChecksum()};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static auto* file = new std::vector<uint8_t>;
    applyEdits(data + 1, size - 1, base->saves[(data[0] >> 1) & 1], *file);
    constexpr size_t kBodySizeAt = offsetof(tSaveHeader, bodySize);
    if ((data[0] & 1) != 0 && file->size() >= size_t(kSaveHeaderSize))
        storeLe<int32_t>(file->data() + kBodySizeAt, int32_t(file->size() - size_t(kSaveHeaderSize)));
    tSaveHeader header;
    if (!decodeSaveHeader(file->data(), file->size(), header)) return 0;
    const size_t body = file->size() - size_t(kSaveHeaderSize);
    // The load refuses a body whose length is not the header's.
    if (header.bodySize < 0 || size_t(header.bodySize) != body) return 0;
    std::string error;
    const bool ok = currentSaveControl().checkBody(file->data() + kSaveHeaderSize, body, 0, error);
    FUZZ_CHECK(ok == error.empty());
    FUZZ_CHECK(worldChecksum() == base->checksum);
    return 0;
}
