/*
 * Loads NUL-terminated texts from a data-file section into two heap blocks, a blob and an array of
 * pointers into it, and hands them out by index. load() gives loadSection the parser, read(), and
 * release() as callbacks. read() sets count_ last, so lookups are bounded by a fully checked
 * table.
 */
#include "base/string_table.h"

#include "base/data_section.h"
#include "base/log_file.h"
#include "base/memory_heap.h"

cStringTable* strings = nullptr;
cStringTable* menuStrings = nullptr;
std::set<std::string>* cStringTable::readLog = nullptr;

cStringTable::~cStringTable() { release(); }

void cStringTable::release() {
    memoryHeap.free(texts_);
    memoryHeap.free(blob_);
    texts_ = nullptr;
    blob_ = nullptr;
    count_ = 0;
}

int cStringTable::load(const std::string& path, const char* tag) {
    return loadSection(
        path, tag, [this](cDataSection& section) { return read(section); }, [this] { release(); });
}

int cStringTable::read(cDataSection& section) {
    // Everything the section claims is checked against what the file still
    // holds before it sizes an allocation or becomes a pointer.
    int32_t count = 0;
    int32_t blobSize = 0;
    // The cap keeps count * sizeof(char*) within the int32 size passed to alloc.
    if (!section.readCount(count, INT32_MAX / int32_t(sizeof(char*)), 4, "text count")) return 0;
    if (!section.readInt32(blobSize)) return section.refuse("section too short");
    // Summed in 64 bits so it cannot wrap: 3 texts and a 20-byte blob need 32 bytes remaining.
    if (blobSize < 0 || 4 * int64_t(count) + blobSize > section.remaining())
        return section.refuse("text blob size %d does not fit the file", blobSize);
    if (count == 0) return 1;

    texts_ = static_cast<const char**>(memoryHeap.alloc(static_cast<int32_t>(count * sizeof(char*))));
    // A failed first allocation leaves blob_ null, so one test covers both.
    blob_ = texts_ ? static_cast<char*>(memoryHeap.alloc(blobSize)) : nullptr;
    if (!blob_) return section.refuse("no memory for %d texts", count);
    for (int32_t k = 0; k < count; ++k) {
        int32_t offset = 0;
        // An empty blob fails here for any offset, so blobSize - 1 below is never -1.
        if (!section.readInt32(offset) || offset < 0 || offset >= blobSize)
            return section.refuse("text %d: offset outside the blob", k);
        texts_[k] = blob_ + offset;
    }
    // Every text ends inside the blob when its last byte is a NUL.
    if (!section.readBytes(blob_, size_t(blobSize))) return section.refuse("section too short");
    if (blob_[blobSize - 1] != '\0') return section.refuse("the last text has no end");
    count_ = count;
    return 1;
}

const char* cStringTable::operator[](int32_t k) const {
    if (k < 0 || k >= count_) {
        logLine("Text %d asked for, table holds %d\n", k, count_);
        return "";
    }
    // The set stores its own copy, which outlives release().
    if (readLog) readLog->insert(texts_[k]);
    return texts_[k];
}
