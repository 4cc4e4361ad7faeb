// Fuzz target: the object lists' saved record, then operations on what was
// loaded. Input: the saved record (cObjectLists::kSavedBytes), then one byte
// per operation.
// A refused record leaves the lists as they were; an accepted one saves back
// to the same bytes, walks to its counts, and keeps its promises under
// allocation and freeing.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "objects/object_lists.h"

namespace {

using tSaved = std::vector<uint8_t>;

tSaved saved(const cObjectLists& lists) {
    tSaved bytes(cObjectLists::kSavedBytes);
    lists.save(bytes.data());
    return bytes;
}

// Walks both lists: every id on them is live on that list, no id twice, and
// the lengths are the counts.
void checkWalks(cObjectLists& lists) {
    std::vector<uint8_t> seen(kObjectPoolSize, 0);
    int32_t units = 0;
    lists.beginUnitWalk();
    for (uint16_t id = lists.nextUnit(); id != 0; id = lists.nextUnit(), ++units) {
        FUZZ_CHECK(units < kObjectPoolSize && lists.isUnit(id) && !seen[id]);
        seen[id] = 1;
    }
    int32_t effects = 0;
    lists.beginFxWalk();
    for (uint16_t id = lists.nextFx(); id != 0; id = lists.nextFx(), ++effects) {
        FUZZ_CHECK(effects < kObjectPoolSize && lists.isFx(id) && !seen[id]);
        seen[id] = 1;
    }
    FUZZ_CHECK(units == lists.units() && effects == lists.effects());
    FUZZ_CHECK(units + effects <= kObjectPoolSize - 2);
}

void runOperations(cObjectLists& lists, const uint8_t* ops, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t op = ops[i];
        const int32_t units = lists.units();
        const int32_t effects = lists.effects();
        if (op < 64) {
            const uint16_t id = (op & 1) ? lists.allocFx() : lists.allocUnit();
            if (id != 0) {
                FUZZ_CHECK((op & 1) ? lists.isFx(id) : lists.isUnit(id));
                FUZZ_CHECK(lists.units() + lists.effects() == units + effects + 1);
            } else {
                FUZZ_CHECK(units + effects == kObjectPoolSize - 2);
            }
        } else {
            // Free an id from the head of a list, or one that may not be live.
            const int id = op < 128 ? lists.topoAllocUnit() : op < 192 ? lists.topoAllocFx() : op * 16;
            const bool unit = lists.isUnit(id);
            const bool fx = lists.isFx(id);
            const bool freed = (op & 1) ? lists.freeFx(id) : lists.freeUnit(id);
            FUZZ_CHECK(freed == ((op & 1) ? fx : unit));
            if (freed) FUZZ_CHECK(!lists.isLive(id) && lists.lastFree() == id);
            FUZZ_CHECK(lists.units() + lists.effects() == units + effects - (freed ? 1 : 0));
        }
    }
    checkWalks(lists);
    cObjectLists copy;
    const tSaved bytes = saved(lists);
    FUZZ_CHECK(copy.load(bytes.data(), bytes.size()));
    FUZZ_CHECK(saved(copy) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cObjectLists* lists = new cObjectLists;  // never freed: no static destructor
    lists->reset();
    lists->allocUnit();
    lists->allocFx();
    const tSaved before = saved(*lists);

    const size_t recordSize = size < cObjectLists::kSavedBytes ? size : cObjectLists::kSavedBytes;
    if (!lists->load(data, recordSize)) {
        FUZZ_CHECK(saved(*lists) == before);
        FUZZ_CHECK(lists->units() == 1 && lists->effects() == 1);
        return 0;
    }
    FUZZ_CHECK(recordSize == cObjectLists::kSavedBytes);
    FUZZ_CHECK(saved(*lists) == tSaved(data, data + recordSize));
    checkWalks(*lists);
    runOperations(*lists, data + recordSize, size - recordSize);
    return 0;
}
