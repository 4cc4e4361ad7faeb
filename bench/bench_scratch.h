// Scratch folders of one benchmark process: under a folder of its own, made
// on first use and removed at exit, so that runs side by side (several
// engineers, or CI jobs) never write into each other's installations.
#pragma once

#include <string>

#include "test_support.h"

inline std::string benchScratch(const std::string& name) {
    static const testsupport::TempDir root;
    return root.file(name);
}
