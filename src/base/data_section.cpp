// Opening and checked reading of one data-file section, shared by the loaders.
#include "base/data_section.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "base/data_file.h"
#include "base/log_file.h"
#include "base/memory_heap.h"

// `tag_` keeps the caller's pointer, not a copy, so the tag text must outlive the section.
cDataSection::cDataSection(const std::string& path, const char* tag)
    : file_(openDataSection(path, tag, end_)), path_(path), tag_(tag ? tag : "(null)") {}

namespace {

std::string& refusalText() {
    // One text per thread, so loaders on different threads do not overwrite each other's reason.
    static thread_local std::string text;
    return text;
}

}  // namespace

const std::string& lastSectionRefusal() { return refusalText(); }

void clearSectionRefusal() { refusalText().clear(); }

int cDataSection::refuse(const char* format, ...) {
    char reason[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    logLine("Error: section %s of %s refused: %s\n", tag_, path_.c_str(), reason);
    refusalText() = std::string("section ") + tag_ + " refused: " + reason;
    // Once closed, remaining() is 0, so any further read of four bytes or more fails.
    close();
    return 0;
}

// The description goes in as an argument, so a percent sign in the path is not taken as a format.
int cDataSection::refuseUnopened() { return refuse("%s", describeSectionProblem(path_, tag_).c_str()); }

// fread alone would run on into the next section; the check against remaining() stops it at this
// section's end.
bool cDataSection::readInt32(int32_t& value) { return remaining() >= 4 && ::readInt32(file_, value); }

bool cDataSection::readBytes(void* out, size_t bytes) {
    return int64_t(bytes) <= remaining() && ::readBytes(file_, out, bytes);
}

int64_t cDataSection::remaining() const {
    const long position = file_ ? std::ftell(file_) : -1;
    return position < 0 || position > end_ ? 0 : end_ - position;
}

bool cDataSection::readCount(int32_t& count, int32_t max, int64_t itemBytes, const char* what) {
    if (!readInt32(count)) return refuse("section too short");
    if (count < 0 || count > max) return refuse("%s %d outside 0..%d", what, count, max);
    // The product is 64-bit. With 3000 bytes left, 1000 items of 4 bytes are refused before the
    // caller allocates for them.
    if (int64_t(count) * itemBytes > remaining()) return refuse("section too short for %d %s", count, what);
    return true;
}

uint8_t* cDataSection::readBlob(int32_t& size, int32_t extra, const char* what) {
    const char* fault = nullptr;
    uint8_t* block = nullptr;
    if (!readInt32(size)) {
        fault = "section too short";
    } else if (size < 0 || size > remaining() || size > INT32_MAX - extra - 1) {
        // Nothing is allocated yet, so there is no block to free. The last size test keeps size +
        // extra within int32.
        refuse("%s size %d does not fit the file", what, size);
        return nullptr;
    } else if (!(block = static_cast<uint8_t*>(memoryHeap.alloc(size + extra > 0 ? size + extra : 1)))) {
        fault = "no memory";
    } else if (!readBytes(block, size_t(size))) {
        fault = "section too short";
    }
    if (fault) {
        memoryHeap.free(block);
        refuse("%s: %s", what, fault);
        return nullptr;
    }
    // With size 10 and extra 2, bytes 10 and 11 become zero, so a text blob ends in a NUL.
    if (extra > 0) std::memset(block + size, 0, size_t(extra));
    return block;
}

void cDataSection::close() {
    if (file_) std::fclose(file_);
    // Cleared so that the destructor's close() after a refusal does not close the file twice.
    file_ = nullptr;
}
