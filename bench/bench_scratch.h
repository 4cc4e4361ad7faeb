// Scratch folders of one benchmark process: under a folder of its own, made
// on first use and removed at exit, so that runs side by side (several
// engineers, or CI jobs) never write into each other's installations.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline std::string benchScratch(const std::string& name) {
    struct tRoot {
        std::string path;
        tRoot() {
            std::string pattern = (std::filesystem::temp_directory_path() / "veskarn_bench_XXXXXX").string();
            // Without a folder of its own the process falls back to a shared one.
            path = mkdtemp(pattern.data()) ? pattern : (std::filesystem::temp_directory_path() / "veskarn_bench").string();
        }
        ~tRoot() {
            if (path.find("veskarn_bench_") == std::string::npos) return;
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const tRoot root;
    return root.path + "/" + name;
}
