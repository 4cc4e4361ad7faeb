// A small saved game's body, block by block.
#include "save_body_writer.h"

#include "ai/ia.h"
#include "base/byte_codec.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "objects/object_lists.h"
#include "saved_players_image.h"

namespace {

// Nothing tags the parts, so their order and sizes alone place them: all info records come first,
// then all states, never in pairs per player.
void playersBlock(ByteBuffer& b) {
    const SavedPlayersImage image(2);
    b.i32(image.saved.count);
    b.bytes(image.saved.nodes, sizeof(tBaseNode) * kBaseNodes);
    b.u16(image.saved.nodeFreeHead);
    b.i32(0);
    b.i32(0);
    for (const tPlayerInfo& info : image.info) {
        uint8_t bytes[sizeof(tPlayerInfo)];
        encodePlayerInfo(info, bytes);
        b.bytes(bytes, sizeof bytes);
    }
    for (const tPlayerState& state : image.state) b.record(state);
}

void cellsBlock(ByteBuffer& b, int32_t w, int32_t h) {
    b.i32(w);
    b.i32(h);
    // Four zero bytes per cell, so a 64 x 64 map takes 16384. Each factor is widened first to keep
    // the product out of int32_t; a negative size would turn into a huge count.
    b.zeros(size_t(w) * size_t(h) * 4);
    tBatInfo info;
    resetBatInfo(info);
    uint8_t bytes[kBatInfoBytes];
    writeBatInfo(info, bytes);
    b.bytes(bytes, sizeof bytes);
    b.zeros(8804 + 13 * 4);  // application state and view
    // The two kMaxSelection terms are sized for 16-bit ids, so this run grows with that constant.
    b.zeros(4 + 2 + 4 + 2 * kMaxSelection + 4 + 2 * kMaxSelection + 3 * 52 + 6 * 4);
}

}  // namespace

std::vector<uint8_t> buildSmallSaveBody(int32_t width, int32_t height) {
    ByteBuffer b;
    playersBlock(b);
    cellsBlock(b, width, height);
    // Nothing is added to these lists, so their saved form is that of a battle without objects.
    cObjectLists lists;
    uint8_t saved[cObjectLists::kSavedBytes];
    lists.save(saved);
    b.bytes(saved, sizeof saved);
    b.i32(0);  // no queued orders
    b.i32(1);
    b.i32(1);
    b.i32(1);  // terrain set, then the sides
    // Repeats the size cellsBlock wrote; both must come from the same arguments.
    b.i32(width);
    b.i32(height);
    b.zeros(16 + 4096 + 48 + 120 + 8 * 4 + 3 * 4);
    b.zeros(cIA::kSavedTailBytes);  // no computer player
    return b.data();
}
