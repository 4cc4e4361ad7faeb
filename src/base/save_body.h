// The body buffer a saved game is written into and the bounded cursor it is
// read through. The owners of the blocks (the battle's objects) use them, so
// they sit with the byte codec below every library that saves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "base/byte_codec.h"

struct tSaveHeader;

// The body buffer of a save: grows by whole steps so a large battle is not
// copied once per block; `copies` counts the growths that moved the bytes.
class cSaveBody {
public:
    ByteBuffer bytes;
    int32_t copies = 0;

    // Makes room for `count` more bytes; false when it cannot. Inline: the
    // owners of the blocks live in the libraries below this one.
    bool reserve(size_t count) {
        std::vector<uint8_t>& data = bytes.data();
        if (data.capacity() - data.size() >= count) return true;
        // Grow by at least half again so a long run of blocks copies the body a
        // few times, not once per block.
        const size_t want = data.size() + count;
        const size_t grown = data.capacity() + data.capacity() / 2;
        try {
            data.reserve(want > grown ? want : grown);
        } catch (const std::bad_alloc&) {
            return false;
        }
        ++copies;
        return true;
    }
    size_t used() const { return bytes.size(); }
};

// A bounded cursor into a body being checked or read.
struct tSaveCursor {
    ByteReader in;
    size_t at = 0;
    // 1 when battle initialisation loads the save named by the set-up, 0 when
    // the in-battle dialog loads one (blocks 1 and 2 read fewer fields then).
    int32_t atBattleStart = 0;
    // 1 while a load runs whose header names another side for the local player.
    int32_t sideChanged = 0;
    // 1 when a save of another battle is checked before the running battle
    // gives way to it: what only its own map defines (its sides, its terrain
    // set, its triggers) is checked against the file's own bounds, and again
    // against the map when its battle loads it.
    int32_t otherBattle = 0;
    // The header of the save being read (the cell block takes the seed from it).
    const tSaveHeader* header = nullptr;
    // Why a check refused its block, when the check says (the error shown
    // to the player then adds it).
    const char* refusedWhy = nullptr;
    // The ids the objects block holds as units (1 each): its check fills it
    // for the checks of the blocks after it, which name units by id.
    std::vector<uint8_t> savedUnits = {};

    bool fits(size_t count) const { return in.fits(at, count); }
    uint8_t u8() { uint8_t v = in.u8(at); at += 1; return v; }
    uint16_t u16() { uint16_t v = in.u16(at); at += 2; return v; }
    int32_t i32() { int32_t v = in.i32(at); at += 4; return v; }
    uint32_t u32() { uint32_t v = in.u32(at); at += 4; return v; }
    bool bytes(void* out, size_t count) { bool ok = in.bytes(at, out, count); at += count; return ok; }
    // Skips `count` bytes; false when they are not there.
    bool skip(size_t count) { if (!fits(count)) { at = in.size() + 1; return false; } at += count; return true; }
    // True while every read so far lay inside the body.
    bool ok() const { return in.ok() && at <= in.size(); }
    // Refuses the block saying why; always false.
    bool refuse(const char* why) { refusedWhy = why; return false; }
    // The same with a composed text (a record's number and a field's value):
    // it is kept for the thread until its next composed refusal, so a copied
    // cursor's pointer stays good.
    bool refuse(std::string why) {
        static thread_local std::string kept;
        kept = std::move(why);
        refusedWhy = kept.c_str();
        return false;
    }
    // Refuses naming the field and its value: "its field <field> <value> lies outside <low> .. <high>".
    bool refuseOutside(const std::string& field, int64_t value, int64_t low, int64_t high) {
        return refuse("its field " + field + " " + std::to_string(value) + " lies outside " + std::to_string(low) +
                      " .. " + std::to_string(high));
    }
};

// A field's entry as a refusal names it: "pool[3]".
inline std::string savedItem(const char* field, size_t index) {
    return std::string(field) + "[" + std::to_string(index) + "]";
}
