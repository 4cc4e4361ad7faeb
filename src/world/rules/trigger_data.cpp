// Trigger pools, hero records and unit groups, and the load of a scenario
// map's hero and trigger blocks.
#include "world/rules/trigger_data.h"

#include <cstring>

#include "base/byte_codec.h"
#include "objects/object.h"

cTriggers* triggers = nullptr;

// A record without hit points describes no hero (a map that names an empty
// record would otherwise field a nameless unit of 0 hit points, blind and
// unarmed): its unit plays its type.
const tHeroInfo* heroRecord(int variant) {
    if (!triggers || variant < 0 || variant >= kHeroRecords) return nullptr;
    const tHeroInfo& hero = triggers->heroes[variant];
    return hero.maxHp != 0 ? &hero : nullptr;
}

void cTriggers::loadHeroes(const uint8_t* block) {
    for (auto& g : groups) g = tUnitGroup{};
    std::memcpy(heroes, block, kHeroBlockBytes);
    std::memset(heroVoiceCursor, 0, sizeof heroVoiceCursor);
    for (auto& h : heroes) {
        h.unitId = 0;
        h.name[sizeof h.name - 1] = 0;  // used as a text: always terminated
    }
}

void cTriggers::allocate(int32_t n, int32_t m) {
    triggerPool.assign(size_t(n) + 1, tTrigger{});
    itemPool.assign(size_t(m) + 1, tTriggerItem{});
    for (int32_t i = 1; i < n; ++i) triggerPool[i].next = uint16_t(i + 1);
    for (int32_t i = 1; i < m; ++i) itemPool[i].next = uint16_t(i + 1);
    firstTrigger = lastTrigger = 0;
    freeTrigger = n > 0 ? 1 : 0;
    freeItem = m > 0 ? 1 : 0;
    triggerCount = itemCount = 0;
    textBlob.clear();
    resetState();
}

void cTriggers::addGroupUnit(int group, uint16_t id) {
    if (group < 0 || group >= kTriggerGroups) return;
    objectPool[id].trigGroup = uint8_t(group);
    tUnitGroup& g = groups[group];
    if (g.count < kGroupUnits) g.ids[g.count++] = id;  // a full group takes no more
}

void cTriggers::setHeroUnit(int hero, uint16_t id) {
    if (hero >= 0 && hero < kHeroRecords) heroes[hero].unitId = id;
}

uint16_t cTriggers::addTrigger(uint16_t playerMask) {
    if (freeTrigger == 0) return 0;
    const uint16_t t = freeTrigger;
    freeTrigger = triggerPool[t].next;
    triggerPool[t] = tTrigger{};
    triggerPool[t].players = playerMask;
    if (firstTrigger == 0) firstTrigger = t;
    else triggerPool[lastTrigger].next = t;
    lastTrigger = t;
    ++triggerCount;
    return t;
}

uint16_t cTriggers::addItem(uint16_t trigger, bool action) {
    if (freeItem == 0 || trigger == 0 || trigger >= triggerPool.size()) return 0;
    const uint16_t i = freeItem;
    freeItem = itemPool[i].next;
    itemPool[i] = tTriggerItem{};
    itemPool[i].trigger = trigger;
    itemPool[i].body[0] = action ? 0x80 : 14;
    tTrigger& t = triggerPool[trigger];
    uint16_t& head = action ? t.firstAction : t.firstCondition;
    if (head == 0) head = i;
    else {
        uint16_t last = head;
        while (itemPool[last].next) last = itemPool[last].next;
        itemPool[last].next = i;
    }
    ++(action ? t.actionCount : t.conditionCount);
    ++itemCount;
    return i;
}

bool cTriggers::load(tMapCursor& in, std::string& error) {
    tMapCursor r = in;
    const size_t size = r.remaining();
    int32_t n = 0, m = 0, b = 0;
    if (!r.i32(n) || !r.i32(m) || !r.i32(b)) return error = "trigger block: short header", false;
    // Pool indices are 16-bit and record 0 is unused; the text size is bounded by the block.
    if (n < 0 || m < 0 || n > 0xFFFE || m > 0xFFFE || b < 0 || size_t(b) > size)
        return error = "trigger block: counts out of range", false;
    // Every trigger and item takes its record bytes: counts the block cannot hold are refused
    // before the pools are sized.
    if (size_t(n) > size / kTriggerRecordBytes || size_t(m) > size / (kTriggerItemBytes + 4))
        return error = "trigger block: counts beyond the file", false;
    cTriggers fresh;
    fresh.allocate(n, m);
    int32_t itemsSeen = 0;
    for (int32_t k = 0; k < n; ++k) {
        uint8_t rec[kTriggerRecordBytes];
        if (!r.take(rec, sizeof rec)) return error = "trigger block: trigger record cut short", false;
        const uint16_t t = fresh.addTrigger(loadLe<uint16_t>(rec + 134));
        const int counts[2] = {rec[137], rec[138]};
        for (int list = 0; list < 2; ++list)
            for (int c = 0; c < counts[list]; ++c) {
                uint8_t item[kTriggerItemBytes];
                int32_t len = 0;
                if (++itemsSeen > m) return error = "trigger block: more items than its count", false;
                if (!r.take(item, sizeof item) || !r.i32(len))
                    return error = "trigger block: item cut short", false;
                if (len < 0 || size_t(len) > r.remaining() || fresh.textBlob.size() + size_t(len) > size_t(b))
                    return error = "trigger block: item text leaves the block", false;
                const uint16_t i = list == 0 ? fresh.addCondition(t) : fresh.addAction(t);
                std::memcpy(fresh.itemPool[i].body, item + 4, sizeof fresh.itemPool[i].body);
                fresh.itemPool[i].textOffset = int32_t(fresh.textBlob.size());
                const size_t at = fresh.textBlob.size();
                fresh.textBlob.resize(at + size_t(len));
                if (len > 0 && !r.take(reinterpret_cast<uint8_t*>(fresh.textBlob.data() + at), size_t(len)))
                    return error = "trigger block: item text cut short", false;
            }
    }
    // Texts are used as C strings: the blob always ends in a NUL.
    fresh.textBlob.push_back(0);
    triggerPool = std::move(fresh.triggerPool);
    itemPool = std::move(fresh.itemPool);
    textBlob = std::move(fresh.textBlob);
    firstTrigger = fresh.firstTrigger;
    lastTrigger = fresh.lastTrigger;
    freeTrigger = fresh.freeTrigger;
    freeItem = fresh.freeItem;
    triggerCount = fresh.triggerCount;
    itemCount = fresh.itemCount;
    resetState();
    in = r;
    return true;
}
