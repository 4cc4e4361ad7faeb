// A table of texts read from a string section of the data file:
// int32 count c, int32 blob size b, c int32 offsets into the blob, the blob.
#pragma once
#include <cstdint>
#include <set>
#include <string>

class cDataSection;

class cStringTable {
public:
    cStringTable() = default;
    ~cStringTable();
    cStringTable(const cStringTable&) = delete;
    cStringTable& operator=(const cStringTable&) = delete;

    // 1 when loaded; 0 when the section is missing, malformed (an offset outside
    // the blob, a blob without a final NUL, a short read) or memory runs out;
    // the table is then empty.
    int load(const std::string& path, const char* tag);
    void release();

    int32_t count() const { return count_; }
    // Text k; "" (and a log line) when k is out of range.
    const char* operator[](int32_t k) const;

    // While set, every text read from any table is kept here: a run can then
    // tell which texts its screens asked for.
    static std::set<std::string>* readLog;

private:
    // The reading of load(); 0 after a logged refusal.
    int read(cDataSection& section);

    const char** texts_ = nullptr;
    char* blob_ = nullptr;
    int32_t count_ = 0;
};

extern cStringTable* strings;
extern cStringTable* menuStrings;
