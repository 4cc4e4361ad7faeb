// Reading and checking the "[MOVE]" movement tables.
#include "world/movement/move_tables.h"

#include <cstdio>

#include "base/byte_codec.h"
#include "base/data_file.h"

namespace {

constexpr size_t kOffsetsAt = 4;
constexpr size_t kKindsAt = kOffsetsAt + 4 * kMoveTableSlots;
constexpr size_t kSpeedsAt = kKindsAt + kMoveTableSlots;
// A blob larger than this cannot be addressed by the 8.8 sub-step counts of
// 256 tables anyway; it bounds what a damaged size field can allocate.
constexpr int32_t kMaxBlobBytes = kMoveTableSlots * 256 * 2;

// The most sub-steps a table of this move kind is run through at any speed.
int impliedSubSteps(const tMoveTables& t, int kind) {
    int most = 0;
    for (int level = 0; level < kSpeedLevels; ++level) {
        const int steps = t.speeds[kind][level].length >> 8;
        if (steps > most) most = steps;
    }
    return most;
}

// A unit runs a table by adding the increment to its 16-bit progress until
// the progress reaches the length: an increment of 0, or a length so close to
// the top that the sum wraps, would keep it moving for ever. A length of 0 is
// finished at once and needs no increment.
bool speedRecordOk(const tSpeedRecord& r) {
    return r.length == 0 || (r.increment != 0 && uint32_t(r.length) - 1 + r.increment <= 0xFFFFu);
}

bool checkSpeeds(const tMoveTables& t, std::string& error) {
    bool used[kMoveKinds] = {};
    for (int slot = 0; slot < kMoveTableSlots; ++slot)
        if (t.hasTable(slot) && t.kinds[slot] < kMoveKinds) used[t.kinds[slot]] = true;
    for (int kind = 0; kind < kMoveKinds; ++kind) {
        if (!used[kind]) continue;  // no table reads the row
        for (int level = 0; level < kSpeedLevels; ++level) {
            const tSpeedRecord& r = t.speeds[kind][level];
            if (speedRecordOk(r)) continue;
            error = "[MOVE] speed record of move kind " + std::to_string(kind) + ", level " + std::to_string(level) +
                    " (increment " + std::to_string(r.increment) + ", length " + std::to_string(r.length) +
                    ") would never finish a move";
            return false;
        }
    }
    return true;
}

bool checkTables(const tMoveTables& t, int32_t blobBytes, std::string& error) {
    for (int slot = 0; slot < kMoveTableSlots; ++slot) {
        if (t.kinds[slot] >= kMoveKinds) {
            error = "[MOVE] table " + std::to_string(slot) + " names move kind " +
                    std::to_string(t.kinds[slot]) + ", beyond the eight speed rows";
            return false;
        }
        if (!t.hasTable(slot)) continue;
        const uint64_t end = uint64_t(t.offsets[slot]) + 2u * uint64_t(impliedSubSteps(t, t.kinds[slot]));
        if (t.offsets[slot] >= uint32_t(blobBytes) || end > uint64_t(blobBytes)) {
            error = "[MOVE] table " + std::to_string(slot) + " at offset " + std::to_string(t.offsets[slot]) +
                    " leaves the blob of " + std::to_string(blobBytes) + " bytes";
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseMoveTables(std::span<const uint8_t> section, tMoveTables& out, std::string& error) {
    ByteReader in(section);
    if (!in.fits(0, kMoveHeaderBytes)) {
        error = "[MOVE] is shorter than its " + std::to_string(kMoveHeaderBytes) + "-byte header";
        return false;
    }
    const int32_t blobBytes = in.i32(0);
    if (blobBytes < 0 || blobBytes > kMaxBlobBytes || !in.fits(kMoveHeaderBytes, size_t(blobBytes))) {
        error = "[MOVE] blob size " + std::to_string(blobBytes) + " does not fit the section";
        return false;
    }
    tMoveTables t;
    for (int slot = 0; slot < kMoveTableSlots; ++slot) {
        t.offsets[slot] = in.u32(kOffsetsAt + 4 * size_t(slot));
        t.kinds[slot] = in.u8(kKindsAt + size_t(slot));
    }
    for (int kind = 0; kind < kMoveKinds; ++kind)
        for (int level = 0; level < kSpeedLevels; ++level) {
            const size_t at = kSpeedsAt + 4 * size_t(kind * kSpeedLevels + level);
            t.speeds[kind][level] = {in.u16(at), in.u16(at + 2)};
        }
    if (!checkTables(t, blobBytes, error) || !checkSpeeds(t, error)) return false;
    const uint8_t* blob = in.at(kMoveHeaderBytes, size_t(blobBytes));
    t.blob.assign(blob, blob + blobBytes);
    out = std::move(t);
    return true;
}

bool readMoveTables(const std::string& dataFile, tMoveTables& out, std::string& error) {
    std::FILE* file = openDataSection(dataFile, "[MOVE]");
    if (!file) {
        error = "The data file " + dataFile + " has no [MOVE] section";
        return false;
    }
    std::vector<uint8_t> bytes(kMoveHeaderBytes);
    bool ok = readBytes(file, bytes.data(), bytes.size());
    const int32_t blobBytes = ok ? loadLe<int32_t>(bytes.data()) : -1;
    // The size is checked against what the file holds before it sizes anything.
    ok = ok && blobBytes >= 0 && blobBytes <= kMaxBlobBytes && blobBytes <= bytesToEnd(file);
    if (ok) {
        bytes.resize(kMoveHeaderBytes + size_t(blobBytes));
        ok = readBytes(file, bytes.data() + kMoveHeaderBytes, size_t(blobBytes));
    }
    std::fclose(file);
    if (!ok) {
        error = "The [MOVE] section of " + dataFile + " is cut short";
        return false;
    }
    return parseMoveTables(bytes, out, error);
}
