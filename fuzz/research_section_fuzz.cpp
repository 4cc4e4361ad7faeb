// Fuzz target: the research section "[RESEARCH]". Input: the section.
// A refused section leaves no research behind; an accepted one keeps its
// ids and texts inside their tables and reads back the same when the data
// kit writes it again.
#include <cstring>

#include "fuzz_support.h"
#include "research_section_writer.h"
#include "world/economy/research_tree.h"

namespace {

cResearchTree& tree() {
    static cResearchTree* t = new cResearchTree;  // never freed: no static destructor
    return *t;
}

// Turns a loaded record back into writer input, copying only the used entries of its two arrays.
// The counts serve as pointer ranges here, so checkRecord must have bounded them first.
tResearchDef definition(const cResearchTree& from, int32_t r) {
    const tResearchInfo& rec = *from.record(r);
    tResearchDef def;
    def.name = from.name(r);
    def.listText = from.listText(r);
    def.thirdText = from.thirdText(r);
    def.price = rec.price;
    def.duration = rec.duration;
    def.prerequisites.assign(rec.prereqs, rec.prereqs + rec.prereqCount);
    def.priority = rec.priority;
    def.effect = rec.effect;
    def.labKind = rec.labKind;
    def.unitTypes.assign(rec.unitTypes, rec.unitTypes + rec.unitTypeCount);
    def.defaultState = rec.defaultState;
    return def;
}

// Needs a loaded index r and a finished resetForBattle, since the last loop asks about the battle
// state of players 0 and 1.
void checkRecord(const cResearchTree& t, int32_t r) {
    const tResearchInfo* rec = t.record(r);
    FUZZ_CHECK(rec != nullptr);
    // strlen walks each text to its zero byte, so a text that leads outside its table shows as a
    // bad read under a sanitizer; the limit on the sum is a loose one.
    FUZZ_CHECK(std::strlen(t.name(r)) + std::strlen(t.listText(r)) + std::strlen(t.thirdText(r)) < (1u << 31));
    FUZZ_CHECK(rec->price <= kMaxResearchPrice && rec->labKind <= 1);
    FUZZ_CHECK(rec->prereqCount >= 0 && rec->prereqCount <= kMaxPrerequisites);
    for (int32_t i = 0; i < rec->prereqCount; ++i) FUZZ_CHECK(rec->prereqs[i] < t.researchCount());
    FUZZ_CHECK(rec->unitTypeCount >= 0 && rec->unitTypeCount <= kMaxResearchUnitTypes);
    for (int32_t player = 0; player < 2; ++player) {
        const int32_t step = t.nextStepToward(r, player);
        // Research r exists, so the step must be a real index; a "none" value such as -1 fails
        // here.
        FUZZ_CHECK(step >= 0 && step < t.researchCount());
        FUZZ_CHECK(t.remainingCredits(r, player) >= 0);
        const int32_t percent = t.progressPercent(r, player);
        FUZZ_CHECK(percent >= 0 && percent <= 100);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    static const FuzzFile dataFile("research.dat");
    static const FuzzFile again("research-again.dat");
    writeSectionFile(dataFile, "[RESEARCH]", data, size);

    cResearchTree& t = tree();
    if (!t.loadResearch(dataFile.path(), "[RESEARCH]")) {
        // The tree is shared by all inputs, so this also proves that nothing from an earlier
        // accepted section is left.
        FUZZ_CHECK(t.researchCount() == 0 && t.record(0) == nullptr && t.averageRate() == 0);
        return 0;
    }
    FUZZ_CHECK(t.researchCount() >= 0 && t.researchCount() <= kMaxResearch);
    // The first index past the end gives a null record but a readable, empty name.
    FUZZ_CHECK(t.record(t.researchCount()) == nullptr && *t.name(t.researchCount()) == '\0');
    t.resetForBattle(1, 2, nullptr);
    for (int32_t r = 0; r < t.researchCount(); ++r) checkRecord(t, r);

    ResearchSectionWriter writer;
    // Prerequisites are stored as research indices, so records go in by ascending index; another
    // order would make the rewritten ids point at other research.
    for (int32_t r = 0; r < t.researchCount(); ++r) writer.add(definition(t, r));
    writeSectionFile(again, "[RESEARCH]", writer.build());
    // A second tree, because the first must stay loaded for the comparison below.
    static cResearchTree* reloaded = new cResearchTree;
    FUZZ_CHECK(reloaded->loadResearch(again.path(), "[RESEARCH]") == 1);
    FUZZ_CHECK(reloaded->researchCount() == t.researchCount() && reloaded->averageRate() == t.averageRate());
    for (int32_t r = 0; r < t.researchCount(); ++r) {
        const tResearchInfo& a = *t.record(r);
        const tResearchInfo& b = *reloaded->record(r);
        // Offsets into the blob may differ; everything else is the same.
        FUZZ_CHECK(a.price == b.price && a.duration == b.duration && a.priority == b.priority &&
                   a.effect == b.effect && a.labKind == b.labKind && a.defaultState == b.defaultState);
        // Equal counts come first: the counts of a set how much of both arrays is compared next.
        FUZZ_CHECK(a.prereqCount == b.prereqCount && a.unitTypeCount == b.unitTypeCount);
        FUZZ_CHECK(std::memcmp(a.prereqs, b.prereqs, size_t(a.prereqCount)) == 0);
        // A unit type takes two bytes, so 3 of them compare 6 bytes; entries past the count are
        // ignored.
        FUZZ_CHECK(std::memcmp(a.unitTypes, b.unitTypes, 2 * size_t(a.unitTypeCount)) == 0);
        FUZZ_CHECK(std::strcmp(t.name(r), reloaded->name(r)) == 0);
        FUZZ_CHECK(std::strcmp(t.listText(r), reloaded->listText(r)) == 0);
        FUZZ_CHECK(std::strcmp(t.thirdText(r), reloaded->thirdText(r)) == 0);
    }
    return 0;
}
