// Builds "[RESEARCH]" (int32 count, 75-byte tResearchInfo records, int32 text
// blob size, the blob) and "[RESEARCH_BUTTON]" (int32 count, 16-byte records).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/economy/research_tree.h"

// One research as the data kit describes it; its id is its place in the section.
struct tResearchDef {
    std::string name;
    std::string listText;
    std::string thirdText;
    uint16_t price = 0;
    int32_t duration = 0;                 // turns
    std::vector<uint8_t> prerequisites;   // research ids
    uint16_t priority = 0;
    int32_t effect = 0;
    uint8_t labKind = 0;
    std::vector<uint16_t> unitTypes;
    uint8_t defaultState = 0;             // RSF_ALLOWED | RSF_COMPLETED bits
};

class ResearchSectionWriter {
public:
    // Appends a research and returns its id. Lists longer than the record
    // holds are cut to 20 prerequisites and 10 unit types; the counts written
    // say how many were kept.
    int32_t add(const tResearchDef& def);
    int32_t count() const { return int32_t(records_.size()); }
    std::vector<uint8_t> build() const;

private:
    uint32_t addText(const std::string& text);
    std::vector<tResearchInfo> records_;
    std::vector<uint8_t> blob_;
};

// The button section from the requirement lists of commands 0..n-1; a list
// shorter than four is ended with -1, a longer one is cut to four.
std::vector<uint8_t> buildResearchButtonSection(const std::vector<std::vector<int32_t>>& commands);
