// The triggers' saved-game block: the unit groups, the hero records, the
// switches, counters, timers and results, and which triggers have run for
// whom. The trigger definitions come from the map again.
#include <algorithm>
#include <string>
#include <vector>

#include "world/rules/trigger_data.h"
#include "objects/object.h"
#include "world/checksum_hash.h"

namespace {

// Each id takes two bytes and the count four, as saveBlock writes them with u16 and i32.
constexpr size_t kGroupBytes = 2 * kGroupUnits + 4;
// The terms stand in the order the block is written: timers, switches, counters, results, two
// bytes per player for the flag areas, capturers, timer text, fired marks and voice cursors. A
// field added to saveBlock must be added here too, or the length checks come out short.
constexpr size_t kStateBytes = 4 * kTriggerTimers + kTriggerSwitchCount + 4 * kTriggerCounters + kTriggerPlayers +
                               2 * kTriggerPlayers + kTriggerPlayers + kTimerTextBytes +
                               size_t(kFiredTriggers) * kTriggerPlayers + size_t(kHeroRecords) * kVoiceLists;
// The last four bytes hold the number of trigger entries that follow.
constexpr size_t kFixedBytes = kGroupBytes * kTriggerGroups + kHeroBlockBytes + kStateBytes + 4;
// Two bytes of index and one of isExec.
constexpr size_t kTriggerEntryBytes = 3;
// Trigger indices are 16-bit words; 0 ends the list.
constexpr size_t kAnyTriggerIndex = 65536;

}  // namespace

// The triggers of the list, in list order; a list that loops ends at the pool's size.
static std::vector<uint16_t> liveTriggers(const cTriggers& t) {
    std::vector<uint16_t> out;
    // The size test is what ends a looped list: with a pool of 4 and links 1, 2, 1 the result is
    // 1, 2, 1, 2.
    for (uint16_t i = t.firstTrigger; i != 0 && i < t.triggerPool.size() && out.size() < t.triggerPool.size();
         i = t.triggerPool[i].next)
        out.push_back(i);
    return out;
}

// The write order is the format: checkBlock and loadBlock read the same fields in the same order,
// so a change here needs the same change in both. When the space cannot be reserved, nothing is
// written.
bool cTriggers::saveBlock(cSaveBody& out) const {
    const std::vector<uint16_t> live = liveTriggers(*this);
    if (!out.reserve(kFixedBytes + kTriggerEntryBytes * live.size())) return false;
    ByteBuffer& b = out.bytes;
    for (const tUnitGroup& g : groups) {
        // All slots are written, also those past count, which keeps the record's size fixed.
        for (uint16_t id : g.ids) b.u16(id);
        b.i32(g.count);
    }
    b.bytes(heroes, sizeof heroes);
    for (int32_t v : cdTimer) b.i32(v);
    b.bytes(sw, sizeof sw);
    for (int32_t v : counter) b.i32(v);
    b.bytes(result, sizeof result);
    for (const tFlagArea& f : flagArea) b.u8(f.location), b.u8(f.sw);
    b.bytes(capturer, sizeof capturer);
    b.bytes(timerText, sizeof timerText);
    b.bytes(fired, sizeof fired);
    b.bytes(heroVoiceCursor, sizeof heroVoiceCursor);
    b.i32(int32_t(live.size()));
    for (uint16_t i : live) b.u16(i), b.u8(triggerPool[i].isExec);
    return true;
}

// Walks the block without changing any trigger state, so a refused save leaves the battle as it
// was. loadBlock repeats none of these range tests and depends on them.
bool cTriggers::checkBlock(tSaveCursor& in) const {
    // This one test covers every read up to and including the entry count.
    if (!in.fits(kFixedBytes)) return in.refuse("the triggers' record is cut short");
    for (size_t g = 0; g < kTriggerGroups; ++g) {
        const std::string group = "trigger group " + std::to_string(g);
        for (size_t i = 0; i < kGroupUnits; ++i)
            if (const uint16_t id = in.u16(); id >= kObjectPoolSize)
                return in.refuse(group + ": its field " + savedItem("ids", i) + " " + std::to_string(id) + " lies at " +
                                 std::to_string(kObjectPoolSize) + " or above");
        // A count equal to kGroupUnits is a full group; addGroupUnit uses count as the next slot
        // to fill, so a negative one would index before the array.
        if (const int32_t count = in.i32(); count < 0 || count > kGroupUnits)
            return in.refuse(group + ": its field count " + std::to_string(count) + " lies outside 0 .. " + std::to_string(kGroupUnits));
    }
    for (size_t hero = 0; hero < kHeroRecords; ++hero) {
        // The record is read into a local copy because the live heroes must stay untouched during
        // the check.
        tHeroInfo record;
        in.bytes(&record, sizeof record);
        if (record.unitId >= kObjectPoolSize)
            return in.refuse("hero record " + std::to_string(hero) + ": its field unitId " + std::to_string(record.unitId) +
                             " lies at " + std::to_string(kObjectPoolSize) + " or above");
    }
    // 0 is the value the expiry condition looks for, and -1 is the lowest value accepted.
    for (size_t i = 0; i < kTriggerTimers; ++i)
        if (const int32_t timer = in.i32(); timer < -1)
            return in.refuse("its field " + savedItem("cdTimer", i) + " " + std::to_string(timer) + " lies below -1");
    in.skip(kTriggerSwitchCount + 4 * kTriggerCounters);
    for (size_t p = 0; p < kTriggerPlayers; ++p)
        if (const uint8_t r = in.u8(); r > BAT_CONTINUE) return in.refuseOutside(savedItem("result", p), r, 0, BAT_CONTINUE);
    in.skip(2 * kTriggerPlayers);  // flag areas: their users check the location
    // kNoTriggerPlayer itself is accepted and stands for no capturer.
    for (size_t p = 0; p < kTriggerPlayers; ++p)
        if (const uint8_t c = in.u8(); c > kNoTriggerPlayer) return in.refuseOutside(savedItem("capturer", p), c, 0, kNoTriggerPlayer);
    in.skip(kTimerTextBytes + size_t(kFiredTriggers) * kTriggerPlayers + size_t(kHeroRecords) * kVoiceLists);
    const int32_t listed = in.i32();
    // A save of another battle is checked before its map is read: any index
    // of a trigger may be named there (its battle's load checks the map's).
    const size_t pool = in.otherBattle ? kAnyTriggerIndex : triggerPool.size();
    // The sign is tested before the conversion to size_t, which would turn -1 into a huge count.
    if (listed < 0 || size_t(listed) > pool) return in.refuseOutside("listed", listed, 0, int64_t(pool));
    if (!in.fits(kTriggerEntryBytes * size_t(listed))) return in.refuse("its triggers are cut short");
    // Only triggers the map defined may be named, each once.
    std::vector<uint8_t> known(pool, 0);
    // Marks in known: 0 is no trigger, 1 may be named, 2 was named already. Index 0 keeps its 0
    // because it ends the list.
    if (in.otherBattle) std::fill(known.begin() + 1, known.end(), uint8_t(1));
    else
        for (uint16_t i : liveTriggers(*this)) known[i] = 1;
    for (int32_t e = 0; e < listed; ++e) {
        const uint16_t index = in.u16();
        // isExec is read only to move on to the next entry; any byte passes.
        in.u8();
        if (index >= known.size() || known[index] == 0)
            return in.refuse("trigger entry " + std::to_string(e) + ": its index " + std::to_string(index) +
                             " is no trigger of the map");
        if (known[index] == 2)
            return in.refuse("trigger entry " + std::to_string(e) + ": its index " + std::to_string(index) + " comes twice");
        known[index] = 2;
    }
    return in.ok();
}

// The index of an entry goes straight into triggerPool, so checkBlock must have accepted the same
// bytes against this map's triggers first. Of the pool only isExec changes; a trigger the save
// doesn't list keeps its value.
bool cTriggers::loadBlock(tSaveCursor& in) {
    for (tUnitGroup& g : groups) {
        for (uint16_t& id : g.ids) id = in.u16();
        g.count = in.i32();
    }
    in.bytes(heroes, sizeof heroes);
    for (int32_t& v : cdTimer) v = in.i32();
    in.bytes(sw, sizeof sw);
    for (int32_t& v : counter) v = in.i32();
    in.bytes(result, sizeof result);
    for (tFlagArea& f : flagArea) f.location = in.u8(), f.sw = in.u8();
    in.bytes(capturer, sizeof capturer);
    in.bytes(timerText, sizeof timerText);
    in.bytes(fired, sizeof fired);
    in.bytes(heroVoiceCursor, sizeof heroVoiceCursor);
    const int32_t listed = in.i32();
    for (int32_t e = 0; e < listed; ++e) {
        const uint16_t index = in.u16();
        triggerPool[index].isExec = in.u8();
    }
    return in.ok();
}

// The voice cursors rotate with the local player's clicks and stay out.
uint64_t cTriggers::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, groups, sizeof groups);
    h = checksumBytes(h, heroes, sizeof heroes);
    for (uint16_t i : liveTriggers(*this)) {
        // The index fills the low 16 bits and isExec the bits above: trigger 5 with isExec 1 gives
        // 0x00010005. List order counts, since each entry is hashed on top of the previous result.
        const uint32_t entry = uint32_t(i) | uint32_t(triggerPool[i].isExec) << 16;
        h = checksumBytes(h, &entry, sizeof entry);
    }
    return h;
}
