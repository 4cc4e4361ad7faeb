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

// The parts of the guard map's saved state that an input of the lista_saved
// target covers, in input order: the free head and node count, the first
// square and object list heads and choices, and the first nodes. The rest of
// the state stays empty, so a short input still reaches every list check.
struct tSavedSpan {
    size_t offset, bytes;
};
const std::vector<tSavedSpan>& listaInputSpans();
// An input of the target made from a whole saved state.
std::vector<uint8_t> listaInputOf(const std::vector<uint8_t>& saved);
