// Shared pieces of the fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "base/memory_heap.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "platform/files.h"
#include "world/economy/research_tree.h"
#include "world/sight/lista.h"

void fuzzCheckFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    // A trap ends the process without running exit handlers, so a failed check leaves the
    // temporary folder and its last files on disk.
    __builtin_trap();
}

void fuzzStartHeap() {
    // The static initialiser runs on the first call only; later calls just test the stored result
    // again.
    static const bool started = [] {
        const int32_t sizesKb[2] = {64 * 1024, 64 * 1024};
        return memoryHeap.init(2, sizesKb) == 1;
    }();
    FUZZ_CHECK(started);
}

namespace {

// Works depth first, because a directory can be removed only once it is empty.
void removeTree(const std::string& folder) {
    for (const plat::DirEntry& entry : plat::listDirectory(folder)) {
        const std::string path = plat::joinPath(folder, entry.name);
        if (entry.isDirectory) removeTree(path);
        else plat::removeFile(path);
    }
    plat::removeDirectory(folder);
}

void removeFolder() { removeTree(fuzzFolder()); }

}  // namespace

const std::string& fuzzFolder() {
    // Never destroyed: the removal at exit still needs it.
    static const std::string* folder = [] {
        // Memory-backed when the machine has it: the targets rewrite files
        // on every input.
        std::string base = plat::directoryExists("/dev/shm") ? "/dev/shm" : "/tmp";
        // Only an absolute TMPDIR replaces the default; an empty or relative one is ignored.
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') base = tmp;
        std::string pattern = base + "/veskarn-fuzz-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so afterwards pattern holds the name
        // of the real folder.
        if (!mkdtemp(pattern.data())) fuzzCheckFailed("temporary folder created", __FILE__, __LINE__);
        auto* made = new std::string(pattern);
        std::atexit(removeFolder);
        return made;
    }();
    return *folder;
}

FuzzFile::FuzzFile(const char* name) : path_(plat::joinPath(fuzzFolder(), name)) {}

void FuzzFile::write(const uint8_t* data, size_t size) const {
    // Mode "wb" truncates, so a short input keeps no tail of a longer one before it.
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    // Buffered bytes may reach the disk only at the close, so a full disk can first show up here.
    FUZZ_CHECK(std::fclose(file) == 0);
}

void writeSectionFile(const FuzzFile& file, const std::string& tag, const uint8_t* section, size_t size) {
    DataFileWriter data;
    data.addSection(tag, std::vector<uint8_t>(section, section + size));
    file.write(data.image());
}

void writeSectionFile(const FuzzFile& file, const std::string& tag, const std::vector<uint8_t>& section) {
    writeSectionFile(file, tag, section.data(), section.size());
}

// Loading and reset happen once per process. Every caller shares the same tree, and changes made
// by one input are still there for the next.
cResearchTree& demoResearchTree() {
    static cResearchTree* tree = [] {
        auto* t = new cResearchTree;
        const FuzzFile demo("demo-research.dat");
        DataFileWriter data;
        addDemoResearch(data);
        demo.write(data.image());
        fuzzStartHeap();
        FUZZ_CHECK(t->load(demo.path()) == 1);
        t->resetForBattle(1, kResearchPlayers, nullptr);
        return t;
    }();
    return *tree;
}

const std::vector<tSavedSpan>& listaInputSpans() {
    // Each constant starts where the previous region ends: 8 bytes per node, the masks, then 2
    // bytes per square or object entry.
    constexpr size_t kNodes = 0, kSquares = kNodes + size_t(kGuardNodes) * 8 + size_t(kMaskRadii) * kMaskBytes;
    constexpr size_t kLists = kSquares + 2 * kGuardSquares, kBest = kLists + 2 * kGuardObjects;
    constexpr size_t kNodeFree = kBest + 2 * kGuardObjects;
    // The order here is the input's order, not the state's: the nodes lie at offset 0 but come
    // last. The spans add up to 6 + 3 * 64 + 2,048 = 2,246 bytes.
    static const std::vector<tSavedSpan> spans = {
        {kNodeFree, 6}, {kSquares, 64}, {kLists, 64}, {kBest, 64}, {kNodes, 256 * 8},
    };
    return spans;
}

// The saved state must reach at least 6 bytes past kNodeFree, the furthest span, as the copy does
// no range check.
std::vector<uint8_t> listaInputOf(const std::vector<uint8_t>& saved) {
    std::vector<uint8_t> input;
    for (const tSavedSpan& span : listaInputSpans())
        input.insert(input.end(), saved.begin() + long(span.offset), saved.begin() + long(span.offset + span.bytes));
    return input;
}
