// A table of layout numbers read from a constants section: int32 count c, then
// c int32 values. The same array is also read as signed 16-bit halves.
#pragma once
#include <cstdint>
#include <string>

class cDataSection;

class cConstTable {
public:
    cConstTable() = default;
    ~cConstTable();
    cConstTable(const cConstTable&) = delete;
    cConstTable& operator=(const cConstTable&) = delete;

    int load(const std::string& path, const char* tag);
    void release();

    int32_t count() const { return count_; }
    // The 32-bit constant j; 0 (and a log line) when out of range.
    int32_t value32(int32_t j) const;
    // The 16-bit constant i: the signed value at bytes 2i..2i+1; 0 when out of range.
    int16_t value16(int32_t i) const;
    // Moves a layout point: the interface shifts its panel's places while the
    // panel slides. Out of range: nothing (logged).
    void setValue16(int32_t i, int16_t v);

private:
    // The reading of load(); 0 after a logged refusal.
    int read(cDataSection& section);

    int32_t* values_ = nullptr;
    int32_t count_ = 0;
};

extern cConstTable* constants;
