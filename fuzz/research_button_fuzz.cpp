// Fuzz target: the button requirements "[RESEARCH_BUTTON]". Input: the
// section, read against the demo research tree.
// A refused section leaves no requirements; an accepted one names only
// research that exists and reads back the same when the data kit writes it.
#include <vector>

#include "fuzz_support.h"
#include "research_section_writer.h"
#include "world/economy/research_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    static const FuzzFile dataFile("buttons.dat");
    static const FuzzFile again("buttons-again.dat");
    cResearchTree& t = demoResearchTree();
    writeSectionFile(dataFile, "[RESEARCH_BUTTON]", data, size);

    if (!t.loadButtons(dataFile.path(), "[RESEARCH_BUTTON]")) {
        FUZZ_CHECK(t.buttonCount() == 0);
        FUZZ_CHECK(t.buttonRequirementsMet(0, 0) == 1 && t.buttonForbidden(0, 0) == 0);
        return 0;
    }
    FUZZ_CHECK(t.buttonCount() >= 0 && t.buttonCount() <= kMaxResearchButtons);
    std::vector<std::vector<int32_t>> lists;
    for (int32_t c = 0; c < t.buttonCount(); ++c) {
        const tResearchButton* b = t.button(c);
        FUZZ_CHECK(b != nullptr);
        std::vector<int32_t> list;
        for (int32_t id : b->research) {
            if (id == -1) break;
            FUZZ_CHECK(id >= 0 && id < t.researchCount());
            list.push_back(id);
        }
        lists.push_back(list);
        const int met = t.buttonRequirementsMet(c, 0);
        FUZZ_CHECK(met == 0 || met == 1);
        if (list.empty()) FUZZ_CHECK(met == 1);
        (void)t.buttonForbidden(c, 0);
    }
    writeSectionFile(again, "[RESEARCH_BUTTON]", buildResearchButtonSection(lists));
    std::vector<tResearchButton> loaded;
    for (int32_t c = 0; c < t.buttonCount(); ++c) loaded.push_back(*t.button(c));
    FUZZ_CHECK(t.loadButtons(again.path(), "[RESEARCH_BUTTON]") == 1);
    FUZZ_CHECK(t.buttonCount() == int32_t(loaded.size()));
    for (int32_t c = 0; c < t.buttonCount(); ++c) {
        for (int i = 0; i < kResearchButtonIds; ++i) {
            const int32_t id = loaded[size_t(c)].research[i];
            FUZZ_CHECK(t.button(c)->research[i] == id);
            if (id == -1) break;
        }
    }
    return 0;
}
