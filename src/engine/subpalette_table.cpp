// Loading and looking up the player-colour palettes.
#include "engine/subpalette_table.h"

#include <algorithm>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/log_file.h"

namespace {

// Reads one section into a record table and one shared block of colours, and refuses it whole when
// a count or an offset does not fit. load() checks each record before it stores any, because the
// stored ones are bare pointers into blob_. Those pointers hold until release(), which load() also
// runs first, so records and palettes must be fetched anew after a reload.
int refuse(const char* tag, const char* why) {
    logLine("Subpalettes %s refused: %s\n", tag, why);
    return 0;
}

}  // namespace

int cSubpaletteTable::load(const std::string& file, const char* tag) {
    release();
    int64_t end = 0;
    std::FILE* f = openDataSection(file, tag, end);
    if (!f) return refuse(tag, "the section is missing");
    int32_t count = 0, blobBytes = 0;
    const bool headOk = readInt32(f, count) && readInt32(f, blobBytes);
    // What the section still holds: the sections after it are not its colours.
    const int64_t left = std::min(bytesToEnd(f), end - int64_t(std::ftell(f)));
    if (!headOk || count < 0 || int64_t(count) * kSubpaletteRecordSize > left || blobBytes < 0 || blobBytes > left) {
        std::fclose(f);
        return refuse(tag, "its counts do not fit the section");
    }
    std::vector<uint8_t> table(size_t(count) * kSubpaletteRecordSize), blob(static_cast<size_t>(blobBytes));
    const bool read = readBytes(f, table.data(), table.size()) && readBytes(f, blob.data(), blob.size());
    std::fclose(f);
    if (!read) return refuse(tag, "its records or colours are short");
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = &table[size_t(i) * kSubpaletteRecordSize];
        const int64_t offset = loadLe<int32_t>(r), a = loadLe<int32_t>(r + 8), b = loadLe<int32_t>(r + 12);
        // Counted in whole palettes so that huge counts cannot overflow the product.
        const int64_t room = offset >= 0 && offset <= blobBytes ? (blobBytes - offset) / 512 : -1;
        // Colours take two bytes, so an odd offset is refused. With blobBytes 4096 and offset
        // 1024, room is 3072 / 512 = 6: 2 x 3 palettes pass since 6 / 2 = 3, 2 x 4 do not. A zero
        // countA skips the division.
        if (room < 0 || offset % 2 || a < 0 || b < 0 || (a > 0 && b > room / a)) {
            return refuse(tag, "a record's colours lie outside the colour data");
        }
    }
    // Sized once, before the records take addresses in it: growing it later would leave them
    // dangling.
    blob_.resize(blob.size() / 2);
    for (size_t k = 0; k < blob_.size(); ++k) blob_[k] = loadLe<uint16_t>(&blob[k * 2]);
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = &table[size_t(i) * kSubpaletteRecordSize];
        records_.push_back({blob_.data() + loadLe<int32_t>(r) / 2, loadLe<int32_t>(r + 4), loadLe<int32_t>(r + 8),
                            loadLe<int32_t>(r + 12)});
    }
    return 1;
}

// Scans in file order, so of two records with one key the earlier wins.
int cSubpaletteTable::find(int32_t key) const {
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].key == key) return int(i);
    }
    return -1;
}

void cSubpaletteTable::release() {
    records_.clear();
    std::vector<uint16_t>().swap(blob_);
}
