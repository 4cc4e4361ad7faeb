/*
 * Defines the shared tree pointer, null at start, and a load that returns 1 without opening its
 * path.
 */
#include "world/research_tree.h"

cResearchTree* researchTree = nullptr;

int cResearchTree::load(const std::string&) { return 1; }
