#include "base/const_table.h"

#include <cstdio>

#include "base/data_file.h"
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
    release();
    std::FILE* file = openDataSection(path, tag);
    if (!file) return 0;

    const int64_t remaining = bytesToEnd(file);
    int32_t count = 0;
    bool ok = readInt32(file, count) && count >= 0 && 4 + 4 * int64_t(count) <= remaining &&
              4 * int64_t(count) <= 2147483647;
    if (ok && count > 0) {
        values_ = static_cast<int32_t*>(memoryHeap.alloc(count * 4));
        ok = values_ != nullptr;
        for (int32_t k = 0; ok && k < count; ++k) ok = readInt32(file, values_[k]);
    }
    std::fclose(file);

    if (!ok) {
        logLine("Constants section %s of %s is damaged\n", tag, path.c_str());
        release();
        return 0;
    }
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
    if (i < 0 || i / 2 >= count_) {
        logLine("16-bit constant %d asked for, table holds %d\n", i, 2 * count_);
        return 0;
    }
    const uint32_t v = static_cast<uint32_t>(values_[i / 2]);
    return static_cast<int16_t>((i & 1) ? (v >> 16) : (v & 0xFFFF));
}
