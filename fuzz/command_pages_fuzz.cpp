// Fuzz target: the types' command pages "[COMMAND_PAGES]". Input: the section.
// A refused section leaves the pages in use as they were; an accepted one
// holds at most twelve ids per page, each a battle hotspot, and reads back the
// same when the data kit writes it again.
#include <array>
#include <vector>

#include "command_page_writer.h"
#include "fuzz_support.h"
#include "objects/command_pages.h"
#include "objects/type_info.h"

namespace {

// Every type's pages as lists, to compare two loads.
std::vector<tCommandPagesDef> currentPages() {
    std::vector<tCommandPagesDef> all;
    for (int32_t type = 0; type < kTypeCount; ++type) {
        tCommandPagesDef def;
        def.type = type;
        for (int32_t p = 0; p < kCommandPages; ++p) {
            const tCommandPage& page = commandPage(type, p);
            def.pages[size_t(p)].assign(page.ids, page.ids + page.count);
        }
        all.push_back(def);
    }
    return all;
}

bool samePages(const std::vector<tCommandPagesDef>& a, const std::vector<tCommandPagesDef>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].pages != b[i].pages) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    static const FuzzFile dataFile("pages.dat");
    static const FuzzFile again("pages-again.dat");
    writeSectionFile(dataFile, "[COMMAND_PAGES]", data, size);
    const std::vector<tCommandPagesDef> before = currentPages();
    if (!readCommandPages(dataFile.path(), "[COMMAND_PAGES]")) {
        FUZZ_CHECK(samePages(before, currentPages()));
        return 0;
    }
    const std::vector<tCommandPagesDef> loaded = currentPages();
    for (const tCommandPagesDef& def : loaded)
        for (const std::vector<uint16_t>& page : def.pages) {
            FUZZ_CHECK(page.size() <= size_t(kCommandPageSize));
            for (uint16_t id : page) FUZZ_CHECK(id >= kFirstCommandId && id <= kLastCommandId);
        }
    FUZZ_CHECK(commandPage(kTypeCount, 0).count == 0 && commandPage(0, kCommandPages).count == 0);
    CommandPageWriter writer;
    for (const tCommandPagesDef& def : loaded) writer.add(def);
    writeSectionFile(again, "[COMMAND_PAGES]", writer.build());
    FUZZ_CHECK(readCommandPages(again.path(), "[COMMAND_PAGES]") == 1);
    FUZZ_CHECK(samePages(loaded, currentPages()));
    return 0;
}
