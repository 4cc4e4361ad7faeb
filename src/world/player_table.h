// The player table: per player its info record and its battle state.
#pragma once
#include <cstdint>

class cPlayerTable {
public:
    cPlayerTable() = default;
    ~cPlayerTable() { release(); }
    cPlayerTable(const cPlayerTable&) = delete;
    cPlayerTable& operator=(const cPlayerTable&) = delete;

    void release() {}
};

extern cPlayerTable* players;
