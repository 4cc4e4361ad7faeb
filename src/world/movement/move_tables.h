// The movement tables of the "[MOVE]" data-file section: pixel sub-steps and
// facing changes that carry a unit through one cell for each speed class and
// pair of headings, the move kind of each table and the speed records.
//
// Section layout (little-endian): int32 blob size n; 256 int32 table offsets
// into the blob in [speed class][entry heading][exit heading] order (0 = no
// table); 256 move-kind bytes in the same order; 128 speed records
// {u16 increment, u16 length} in [move kind][speed level] order; the blob.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/byte_codec.h"

constexpr int kSpeedClasses = 4;
constexpr int kHeadings = 8;
constexpr int kMoveKinds = 8;
constexpr int kSpeedLevels = 16;
constexpr int kMoveTableSlots = kSpeedClasses * kHeadings * kHeadings;  // 256
constexpr size_t kMoveHeaderBytes = 4 + 4 * kMoveTableSlots + kMoveTableSlots + 4 * kMoveKinds * kSpeedLevels;
static_assert(kMoveHeaderBytes == 1796, "[MOVE] header size");

// Both fields are 8.8 fixed point: the high byte counts sub-steps.
struct tSpeedRecord {
    uint16_t increment = 0;  // advance per game step
    uint16_t length = 0;     // the whole table's sub-step count
};

// One sub-step: bits 0..5 signed x pixels, 6..11 signed y pixels, 12..15 signed
// facing change.
struct tSubStep {
    int dx;
    int dy;
    int turn;
};
constexpr tSubStep decodeSubStep(uint16_t word) {
    auto sext = [](int v, int bits) { return (v ^ (1 << (bits - 1))) - (1 << (bits - 1)); };
    return {sext(word & 0x3F, 6), sext((word >> 6) & 0x3F, 6), sext((word >> 12) & 0xF, 4)};
}
constexpr uint16_t encodeSubStep(int dx, int dy, int turn) {
    return uint16_t((dx & 0x3F) | ((dy & 0x3F) << 6) | ((turn & 0xF) << 12));
}

constexpr int moveSlot(int speedClass, int entry, int exit) {
    return ((speedClass & 3) * kHeadings + (entry & 7)) * kHeadings + (exit & 7);
}

// The runtime form: offsets stay byte offsets into `blob`, checked at load so
// that every table with the sub-step counts its speed records imply lies
// inside the blob.
struct tMoveTables {
    uint32_t offsets[kMoveTableSlots] = {};
    uint8_t kinds[kMoveTableSlots] = {};
    tSpeedRecord speeds[kMoveKinds][kSpeedLevels] = {};
    std::vector<uint8_t> blob;

    bool hasTable(int slot) const { return offsets[slot] != 0; }
    // Sub-step i of a table; a step past the blob's end (progress that
    // overshoots the table's length) reads as no movement. Inline: every
    // moving unit reads one or two each step.
    uint16_t subStep(int slot, int i) const {
        const size_t at = size_t(offsets[slot]) + 2 * size_t(i);
        if (i < 0 || at + 2 > blob.size()) return 0;
        return loadLe<uint16_t>(blob.data() + at);
    }
    const tSpeedRecord& speed(int slot, int level) const { return speeds[kinds[slot] & 7][level & 15]; }
};

// Parses a whole section. Refuses (false, reason in `error`, `out` untouched)
// a blob size that is negative or does not match the bytes, an offset that
// leaves the blob, a table whose implied length (the longest speed record of
// its move kind) leaves the blob, a move kind beyond the eight speed rows, and
// a speed record of a row some table uses whose increment is 0 or whose
// progress would wrap before reaching its length.
bool parseMoveTables(std::span<const uint8_t> section, tMoveTables& out, std::string& error);
// Reads the section "[MOVE]" of a data file through parseMoveTables.
bool readMoveTables(const std::string& dataFile, tMoveTables& out, std::string& error);
