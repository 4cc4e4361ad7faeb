#include "base/string_table.h"

#include <cstdio>

#include "base/data_file.h"
#include "base/log_file.h"
#include "base/memory_heap.h"

cStringTable* strings = nullptr;
cStringTable* menuStrings = nullptr;

cStringTable::~cStringTable() { release(); }

void cStringTable::release() {
    memoryHeap.free(texts_);
    memoryHeap.free(blob_);
    texts_ = nullptr;
    blob_ = nullptr;
    count_ = 0;
}

int cStringTable::load(const std::string& path, const char* tag) {
    release();
    std::FILE* file = openDataSection(path, tag);
    if (!file) return 0;

    // Everything the section claims is checked against what the file still
    // holds before it sizes an allocation or becomes a pointer.
    const int64_t remaining = bytesToEnd(file);
    int32_t count = 0;
    int32_t blobSize = 0;
    bool ok = readInt32(file, count) && readInt32(file, blobSize) && count >= 0 &&
              blobSize >= 0 && 8 + 4 * int64_t(count) + blobSize <= remaining &&
              int64_t(count) * int64_t(sizeof(char*)) <= 2147483647;
    if (ok && count == 0) {
        std::fclose(file);
        return 1;
    }
    if (ok) {
        texts_ = static_cast<const char**>(
            memoryHeap.alloc(static_cast<int32_t>(count * sizeof(char*))));
        blob_ = texts_ ? static_cast<char*>(memoryHeap.alloc(blobSize)) : nullptr;
        ok = blob_ != nullptr;
    }
    for (int32_t k = 0; ok && k < count; ++k) {
        int32_t offset = 0;
        ok = readInt32(file, offset) && offset >= 0 && offset < blobSize;
        if (ok) texts_[k] = blob_ + offset;
    }
    // Every text ends inside the blob when its last byte is a NUL.
    ok = ok && readBytes(file, blob_, size_t(blobSize)) && blob_[blobSize - 1] == '\0';
    std::fclose(file);

    if (!ok) {
        logLine("String section %s of %s is damaged\n", tag, path.c_str());
        release();
        return 0;
    }
    count_ = count;
    return 1;
}

const char* cStringTable::operator[](int32_t k) const {
    if (k < 0 || k >= count_) {
        logLine("Text %d asked for, table holds %d\n", k, count_);
        return "";
    }
    return texts_[k];
}
