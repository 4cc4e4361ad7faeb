// The research tree of both sides, read from "[RESEARCH]" and "[RESEARCH_BUTTON]".
#pragma once
#include <cstdint>
#include <string>

class cResearchTree {
public:
    cResearchTree() = default;
    ~cResearchTree() { release(); }
    cResearchTree(const cResearchTree&) = delete;
    cResearchTree& operator=(const cResearchTree&) = delete;

    // Loads both sections of the data file; 1 on success, 0 when either fails.
    int load(const std::string& dataFilePath);
    void release() {}
};

extern cResearchTree* researchTree;
