// One section of the data file opened for reading, the way every table loader
// reads one: counts and sizes are checked against what the file still holds
// before they size anything, and a refusal is logged once with the file, the
// section and the reason.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class cDataSection {
public:
    // Opens the section; check with isOpen() (a missing file or tag, or a
    // damaged directory, leaves it closed).
    cDataSection(const std::string& path, const char* tag);
    ~cDataSection() { close(); }
    cDataSection(const cDataSection&) = delete;
    cDataSection& operator=(const cDataSection&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const char* tag() const { return tag_; }

    // Logs "Error: section <tag> of <path> refused: <reason>", closes the
    // section and returns 0, so that a loader can `return section.refuse(...)`.
    int refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The refusal of a section that could not be opened, naming why: the
    // file is missing or unreadable, or holds no such section.
    int refuseUnopened();

    // Little-endian reads; false on a short read.
    bool readInt32(int32_t& value);
    bool readBytes(void* out, size_t bytes);
    // An int32 count in 0..max whose items of `itemBytes` each still fit the
    // file. Refuses (logged, closed) and returns false otherwise; `what` names
    // the count in the message.
    bool readCount(int32_t& count, int32_t max, int64_t itemBytes, const char* what);
    // An int32 size followed by that many bytes, into a heap block of
    // size + `extra` bytes (at least one) whose tail is zeroed. Null after a
    // refusal; the caller frees the block with memoryHeap.free.
    uint8_t* readBlob(int32_t& size, int32_t extra, const char* what);
    // Bytes from the read position to the end of the section: no read goes
    // past it into the next section.
    int64_t remaining() const;
    void close();

private:
    // Before file_: opening the file sets it.
    int64_t end_ = 0;
    std::FILE* file_ = nullptr;
    std::string path_;
    const char* tag_;
};

// The last refusal of a section on this thread: "section <tag> refused:
// <reason>", the reason naming the record and the field as the log does; a
// caller that reports a failed load clears it first and adds it to its own
// error.
const std::string& lastSectionRefusal();
void clearSectionRefusal();

// A table's load: `drop` empties the table, the section is opened and handed
// to `read` (which returns 0 after a refusal), and a refused section is
// dropped again so that nothing half-read stays in use.
template <class Read, class Drop>
int loadSection(const std::string& path, const char* tag, Read read, Drop drop) {
    drop();
    cDataSection section(path, tag);
    if (!section.isOpen()) return section.refuseUnopened();
    if (read(section)) return 1;
    drop();
    return 0;
}
