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

// The loaded table's constant `entry`, as every screen reads its layout:
// `fallback` without a table or outside it (nothing logged: a screen may ask
// before its table is read).
int32_t constant32(int32_t entry, int32_t fallback = 0);
// The 16-bit half `index` (2j the low, 2j+1 the high half of constant j); 0
// without a table or outside it.
int16_t constant16(int32_t index);
// Whether the loaded table holds constant `entry` (a reader that needs a
// record of several entries asks for its last).
bool hasConstant(int32_t entry);
// Moves the 16-bit half `index` by `dy` (a layout point while its panel
// slides); nothing without a table or outside it.
void shiftConstant16(int32_t index, int32_t dy);
