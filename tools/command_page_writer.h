// Builds "[COMMAND_PAGES]": int32 count, then per type an int32 type id and
// four pages of {uint8 count, 12 x uint16 command ids} (objects/command_pages.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "objects/command_pages.h"

// The four pages of one type, each a list of command ids.
struct tCommandPagesDef {
    int32_t type = 0;
    std::array<std::vector<uint16_t>, kCommandPages> pages;
};

class CommandPageWriter {
public:
    // Adds a type's pages. Each page's count is written as its list's length
    // (tests write pages longer than twelve), but at most twelve ids follow.
    void add(const tCommandPagesDef& def) { records_.push_back(def); }
    int32_t count() const { return int32_t(records_.size()); }
    std::vector<uint8_t> build() const;
    const std::vector<tCommandPagesDef>& records() const { return records_; }

private:
    std::vector<tCommandPagesDef> records_;
};
