// The save file's own checks: the header's refusals name the record and the
// field, a body must hold its header's set-up and map, and the file is read
// to exactly its header's length.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "save/save_control.h"
#include "save/save_header.h"
#include "test_support.h"

namespace {

// A header the checks accept: two slots, seeds and texts in range.
tSaveHeader goodHeader(int32_t bodySize) {
    tSaveHeader h{};
    std::snprintf(h.saveName, sizeof h.saveName, "Evening");
    std::snprintf(h.mapFile, sizeof h.mapFile, "RIVER.MAP");
    h.headerSize = kSaveHeaderSize;
    h.bodySize = bodySize;
    h.seed = 12345;
    h.gameSetup.gameType = 2;
    h.gameSetup.pauseRule = 1;
    h.gameSetup.slotCount = 2;
    for (int i = 0; i < 2; ++i) {
        tPlayerSlot& s = h.gameSetup.slots[i];
        std::snprintf(s.name, sizeof s.name, "P%d", i);
        s.mapPlayer = uint8_t(i), s.side = uint8_t(i), s.kind = PLKIND_HUMAN;
    }
    std::snprintf(h.mapInfo.title, sizeof h.mapInfo.title, "River");
    h.mapInfo.mapId[0] = 7;
    return h;
}

std::vector<uint8_t> bytesOf(const tSaveHeader& h) {
    std::vector<uint8_t> b(kSaveHeaderSize);
    std::memcpy(b.data(), &h, sizeof h);
    return b;
}

constexpr size_t kSetup = offsetof(tSaveHeader, gameSetup);
constexpr size_t kSlot1 = kSetup + offsetof(tGameSetup, slots) + sizeof(tPlayerSlot);

TEST(SaveHeaderChecks, EachRefusalNamesTheRecordAndTheField) {
    const std::vector<uint8_t> good = bytesOf(goodHeader(40));
    tSaveHeader out;
    ASSERT_EQ(decodeSaveHeader(good.data(), good.size(), out), 1);
    struct Case {
        size_t at;
        std::vector<uint8_t> value;
        std::string why;
    };
    const std::vector<uint8_t> past = {0x01, 0x00, 0x00, 0x04};  // 64 MiB + 1
    const Case cases[] = {
        {kSetup + offsetof(tGameSetup, gameType), {9}, "its set-up's game type 9 lies outside 0 .. 4"},
        {kSetup + offsetof(tGameSetup, pauseRule), {99}, "its set-up's pause rule 99 lies outside 0 .. 4"},
        {kSetup + offsetof(tGameSetup, slotCount), {17}, "its set-up's slot count 17 is more than 16 slots"},
        {kSlot1 + offsetof(tPlayerSlot, kind), {9}, "slot 1 of its set-up: its kind 9 lies outside 0 .. 1"},
        {kSlot1 + offsetof(tPlayerSlot, side), {7}, "slot 1 of its set-up: its side 7 lies outside 0 .. 1"},
        {kSlot1 + offsetof(tPlayerSlot, mapPlayer), {8},
         "slot 1 of its set-up: its map player 8 lies outside 0 .. 7, beyond the eighth"},
        {offsetof(tSaveHeader, bodySize), past,
         "its header's body size 67108865 lies outside 0 .. 67108864, larger than any battle's"},
        {offsetof(tSaveHeader, bodySize), {0xFF, 0xFF, 0xFF, 0xFF},
         "its header's body size -1 lies outside 0 .. 67108864, larger than any battle's"},
        {offsetof(tSaveHeader, seed), {0, 0, 0, 0}, "its header's random seed lies outside 1 .. 2147483646"},
        {offsetof(tSaveHeader, clockText), std::vector<uint8_t>(9, '9'), "its header's clock text has no end"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[c.at], c.value.data(), c.value.size());
        const char* why = nullptr;
        EXPECT_EQ(decodeSaveHeader(bytes.data(), bytes.size(), out, &why), 0) << c.why;
        EXPECT_EQ(std::string(why ? why : ""), c.why);
    }
    // The largest body a battle may have passes.
    std::vector<uint8_t> largest = good;
    storeLe<int32_t>(&largest[offsetof(tSaveHeader, bodySize)], kMaxSaveBodyBytes);
    EXPECT_EQ(decodeSaveHeader(largest.data(), largest.size(), out), 1);
}

TEST(SaveHeaderChecks, ABodyOfAnotherSetUpOrMapThanItsHeaderNamesTheFirstFieldThatDiffers) {
    const tSaveHeader header = goodHeader(40);
    EXPECT_EQ(setupDiffersFromHeader(header.gameSetup, header.mapInfo, header), "");
    struct Case {
        void (*change)(tGameSetup&, tMapInfo&);
        const char* why;
    } cases[] = {
        {[](tGameSetup& s, tMapInfo&) { s.gameType = 0; }, "its set-up differs from its header's in its game type"},
        {[](tGameSetup& s, tMapInfo&) { s.singlePlayer = 1; },
         "its set-up differs from its header's in its single-player flag"},
        {[](tGameSetup& s, tMapInfo&) { s.pauseRule = 4; }, "its set-up differs from its header's in its pause rule"},
        {[](tGameSetup& s, tMapInfo&) { s.slotCount = 1; }, "its set-up differs from its header's in its slot count"},
        {[](tGameSetup& s, tMapInfo&) { s.slots[1].side = 0; },
         "its set-up differs from its header's in slot 1's side"},
        {[](tGameSetup& s, tMapInfo&) { s.slots[15].kind = 1; },
         "its set-up differs from its header's in slot 15's kind"},
        {[](tGameSetup& s, tMapInfo&) { s.mapFile[0] = 'L'; }, "its set-up differs from its header's in its map file"},
        // The header's id is the map the battle read, which a load checks.
        {[](tGameSetup&, tMapInfo& m) { m.mapId[15] = 1; }, ""},
        {[](tGameSetup&, tMapInfo& m) { m.description[0] = 'D'; }, "its map summary differs from its header's"},
        {[](tGameSetup&, tMapInfo& m) { m.fileName[0] = 'X'; },
         "its map summary differs from its header's in its file name"},
        {[](tGameSetup&, tMapInfo& m) { m.title[0] = 'L'; }, "its map summary differs from its header's in its title"},
    };
    for (const Case& c : cases) {
        tGameSetup setup = header.gameSetup;
        tMapInfo map = header.mapInfo;
        c.change(setup, map);
        EXPECT_EQ(setupDiffersFromHeader(setup, map, header), c.why);
    }
}

// The body is read from right behind the header to the file's end: a file
// one byte longer or shorter than its header says is refused for its
// length, and one of the right length reaches the blocks' checks (whose
// first refuses a body of zeros), on the road that checks a save of another
// battle and the road that loads in place alike.
TEST(SaveFileReads, TheFileIsReadToExactlyItsHeadersLength) {
    testsupport::TempDir dir;
    cSaveControl control;
    control.setPlayerFolder(dir.path());
    constexpr int32_t kBody = 4096;
    const std::vector<uint8_t> header = bytesOf(goodHeader(kBody));
    struct Case {
        int32_t extra;  // bytes of body beyond the header's size
        const char* said;
    } cases[] = {
        {0, "block 1 (players) is refused"},
        {1, kSaveLengthRefusal},
        {-1, kSaveLengthRefusal},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = header;
        file.resize(file.size() + size_t(kBody + c.extra), 0);
        testsupport::writeBytes(dir.file("Body.SAV"), file);
        EXPECT_EQ(control.checkOtherBattleSave("Body"), 0) << c.extra;
        EXPECT_NE(control.lastError().find(c.said), std::string::npos) << c.extra << ": " << control.lastError();
        EXPECT_EQ(control.loadState("Body", 0), 0) << c.extra;
        EXPECT_NE(control.lastError().find(c.said), std::string::npos) << c.extra << ": " << control.lastError();
        EXPECT_FALSE(control.brokeBattle()) << c.extra;
    }
}

}  // namespace
