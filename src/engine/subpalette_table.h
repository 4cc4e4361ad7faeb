// cSubpaletteTable: the player-colour palettes of section "[SUBPALETA]".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The file record (16 bytes): colour data offset, key, countA, countB.
constexpr int kSubpaletteRecordSize = 16;
// Keys below this are unit type ids; kInterfaceSubpaletteKey is the interface's.
constexpr int32_t kInterfaceSubpaletteKey = 385;

// One record once loaded: countA x countB palettes of 256 RGB 565 colours.
struct tSubpalette {
    const uint16_t* colours = nullptr;
    int32_t key = 0;
    int32_t countA = 0;
    int32_t countB = 0;
};

class cSubpaletteTable {
public:
    cSubpaletteTable() = default;
    ~cSubpaletteTable() { release(); }
    cSubpaletteTable(const cSubpaletteTable&) = delete;
    cSubpaletteTable& operator=(const cSubpaletteTable&) = delete;

    // Drops what is loaded and reads the section. 0 when it is missing or
    // its records do not fit its colour data (logged); nothing stays loaded then.
    int load(const std::string& file, const char* tag);
    // Index of the first record with the key, or -1.
    int find(int32_t key) const;
    void release();

    int count() const { return int(records_.size()); }
    const tSubpalette& record(int i) const { return records_[size_t(i)]; }
    // Palette k of a record (k x 256 colours from its start).
    const uint16_t* palette(int i, int k) const { return records_[size_t(i)].colours + size_t(k) * 256; }

private:
    std::vector<tSubpalette> records_;
    std::vector<uint16_t> blob_;
};
