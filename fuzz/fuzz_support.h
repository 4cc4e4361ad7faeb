// Shared pieces of the fuzz targets: the check that stops a run on a broken
// promise, the game heap, and inputs turned into files for readers that open
// a path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cResearchTree;

// Unlike assert, stays on in every build: a fuzz target exists to check.
#define FUZZ_CHECK(condition)                                             \
    do {                                                                  \
        if (!(condition)) fuzzCheckFailed(#condition, __FILE__, __LINE__); \
    } while (0)

[[noreturn]] void fuzzCheckFailed(const char* what, const char* file, int line);

// Starts the game's heap once per process, small enough for the fuzzer's
// memory limit and large enough for every table a target loads.
void fuzzStartHeap();

// A file of this process (in a private temporary folder, removed at exit)
// rewritten with each input, for readers that take a path.
class FuzzFile {
public:
    explicit FuzzFile(const char* name);
    const std::string& path() const { return path_; }
    void write(const uint8_t* data, size_t size) const;
    void write(const std::vector<uint8_t>& bytes) const { write(bytes.data(), bytes.size()); }

private:
    std::string path_;
};

// The private temporary folder of this process.
const std::string& fuzzFolder();

// A data file whose only section is `section` under `tag`, as the data kit
// writes it, into `file`.
void writeSectionFile(const FuzzFile& file, const std::string& tag, const uint8_t* section, size_t size);
void writeSectionFile(const FuzzFile& file, const std::string& tag, const std::vector<uint8_t>& section);

// The demo installation's research tree (never freed), reset for a battle of
// every player.
cResearchTree& demoResearchTree();
