/*
 * Keeps one heap array of 32-bit constants, filled from a section of the data file and read whole
 * or as signed 16-bit halves. load() works through loadSection, which empties the table before
 * reading and again after a refusal, so read() can stop halfway without cleaning up. The free
 * functions at the end act on the global `constants` and test the table and index first, so a miss
 * there is silent where the methods would log it.
 */
#include "base/const_table.h"

#include "base/data_section.h"
#include "base/log_file.h"
#include "base/memory_heap.h"

cConstTable* constants = nullptr;

cConstTable::~cConstTable() { release(); }

void cConstTable::release() {
    memoryHeap.free(values_);
    values_ = nullptr;
    count_ = 0;
}

int cConstTable::load(const std::string& path, const char* tag) {
    return loadSection(
        path, tag, [this](cDataSection& section) { return read(section); }, [this] { release(); });
}

int cConstTable::read(cDataSection& section) {
    int32_t count = 0;
    // The limit INT32_MAX / 4 keeps `count * 4` below from overflowing.
    if (!section.readCount(count, INT32_MAX / 4, 4, "value count")) return 0;
    if (count > 0) {
        values_ = static_cast<int32_t*>(memoryHeap.alloc(count * 4));
        if (!values_) return section.refuse("no memory for %d values", count);
        for (int32_t k = 0; k < count; ++k) {
            if (!section.readInt32(values_[k])) return section.refuse("section too short");
        }
    }
    // Set only after the last value is read; until then the table counts as empty.
    count_ = count;
    return 1;
}

int32_t cConstTable::value32(int32_t j) const {
    if (j < 0 || j >= count_) {
        logLine("Constant %d asked for, table holds %d\n", j, count_);
        return 0;
    }
    return values_[j];
}

// The halves are taken by arithmetic, so half 2j is the low (first stored)
// half of value j on any machine, as the data file has it.
int16_t cConstTable::value16(int32_t i) const {
    // The sign is tested separately because -1 / 2 is 0 and would pass as the first value. A table
    // of 3 values has halves 0 to 5.
    if (i < 0 || i / 2 >= count_) {
        logLine("16-bit constant %d asked for, table holds %d\n", i, 2 * count_);
        return 0;
    }
    const uint32_t v = static_cast<uint32_t>(values_[i / 2]);
    return static_cast<int16_t>((i & 1) ? (v >> 16) : (v & 0xFFFF));
}

void cConstTable::setValue16(int32_t i, int16_t v) {
    if (i < 0 || i / 2 >= count_) {
        logLine("16-bit constant %d set, table holds %d\n", i, 2 * count_);
        return;
    }
    uint32_t w = static_cast<uint32_t>(values_[i / 2]);
    // Going through uint16_t stops a negative value's sign bits from spilling into the other half.
    // Storing -1 as half 1 of 0x00050003 gives 0xFFFF0003.
    const uint32_t half = static_cast<uint16_t>(v);
    w = (i & 1) ? (w & 0xFFFFu) | half << 16 : (w & 0xFFFF0000u) | half;
    values_[i / 2] = static_cast<int32_t>(w);
}

int32_t constant32(int32_t entry, int32_t fallback) {
    return constants && entry >= 0 && entry < constants->count() ? constants->value32(entry) : fallback;
}

int16_t constant16(int32_t index) {
    // A negative index is turned into entry -1, as plain division would round -1 to entry 0.
    return hasConstant(index >= 0 ? index / 2 : -1) ? constants->value16(index) : 0;
}

bool hasConstant(int32_t entry) { return constants && entry >= 0 && entry < constants->count(); }

void shiftConstant16(int32_t index, int32_t dy) {
    if (hasConstant(index >= 0 ? index / 2 : -1)) constants->setValue16(index, int16_t(constants->value16(index) + dy));
}
