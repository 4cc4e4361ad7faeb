// The players block read after other blocks: its check and its load work in a
// copy of the table kept from the blocks before, and none of theirs may reach
// the block's own players or turn its refusal into a pass.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "../world/battle_players_fixture.h"
#include "base/byte_codec.h"
#include "base/save_body.h"
#include "objects/object.h"
#include "save/save_blocks.h"
#include "state_blocks_fixture.h"
#include "world/player_table.h"

namespace {

constexpr size_t kInfoAt = 4 + sizeof(tBaseNode) * kBaseNodes + 2 + 4 + 4;

bool checkPlayers(const std::vector<uint8_t>& bytes) {
    tSaveCursor in = statetest::cursorOver(bytes);
    return checkPlayersBlock(in) && in.at == bytes.size();
}

bool loadPlayers(const std::vector<uint8_t>& bytes) {
    tSaveCursor in = statetest::cursorOver(bytes);
    return loadPlayersBlock(in);
}

// The block of a table of `count` players (none in the game, so each record
// stands alone), each one's fields marked with `mark` and its seat.
std::vector<uint8_t> playersBlock(int32_t count, int32_t mark) {
    BattlePlayers battle(count, count - 1);
    for (int32_t p = 0; p < count; ++p) {
        tPlayerInfo& info = *players->info(p);
        info.kind = PLKIND_NONE;
        info.colour = p;
        info.credits = mark + p;
        info.score = mark * 2 + p;
        tPlayerState& state = *players->state(p);
        state.flagObject = uint16_t(mark + 10 * p);
        state.numRecon = uint16_t(mark + p);
    }
    cSaveBody body;
    EXPECT_TRUE(savePlayersBlock(body));
    return body.bytes.data();
}

TEST(PlayersBlock, ABlockChecksAndLoadsAloneWhateverWasReadBefore) {
    const std::vector<uint8_t> big = playersBlock(8, 100), small = playersBlock(3, 700);
    BattlePlayers target(2);
    // What the small block loads into before any other block is read.
    ASSERT_TRUE(loadPlayers(small));
    cSaveBody alone;
    ASSERT_TRUE(savePlayersBlock(alone));
    ASSERT_TRUE(checkPlayers(big));

    struct tRefused {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<tRefused> refused = {
        {"cut inside its last record", {small.begin(), small.end() - 1}},
        {"a count past the records it holds", small},
        {"a second record the game cannot use", small},
        {"a flag outside the object pool", small},
    };
    ByteWriter(refused[1].bytes.data(), refused[1].bytes.size()).i32(0, 4);
    ByteWriter(refused[2].bytes.data(), refused[2].bytes.size())
        .i32(kInfoAt + sizeof(tPlayerInfo) + offsetof(tPlayerInfo, kind), 9);
    const size_t lastFlag = kInfoAt + 3 * sizeof(tPlayerInfo) + 2 * sizeof(tPlayerState) + offsetof(tPlayerState, flagObject);
    ByteWriter(refused[3].bytes.data(), refused[3].bytes.size()).u16(lastFlag, uint16_t(kObjectPoolSize));

    for (const tRefused& r : refused) {
        SCOPED_TRACE(r.name);
        // After the larger table has filled every record, and after the refusal.
        ASSERT_TRUE(loadPlayers(big));
        EXPECT_FALSE(checkPlayers(r.bytes));
        EXPECT_FALSE(loadPlayers(r.bytes));
        ASSERT_TRUE(checkPlayers(small));
        ASSERT_TRUE(loadPlayers(small));
        ASSERT_EQ(players->count(), 3);
        for (int32_t p = 0; p < 3; ++p) {
            EXPECT_EQ(players->info(p)->credits, 700 + p) << p;
            EXPECT_EQ(players->state(p)->flagObject, 700 + 10 * p) << p;
        }
        cSaveBody again;
        ASSERT_TRUE(savePlayersBlock(again));
        EXPECT_EQ(again.bytes.data(), alone.bytes.data());
    }
}

}  // namespace
