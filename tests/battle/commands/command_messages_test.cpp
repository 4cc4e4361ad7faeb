// Command messages: the shorthand, checked decoding, system command lengths,
// the local filter and the send road's limits.
#include "battle/commands/command_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using tBytes = std::vector<uint8_t>;

// A send road that records what reaches the protocol.
struct tRecorder {
    std::vector<tBytes> orders;
    // Chat has its own list because it leaves through a separate callback; other system commands
    // arrive in orders, next to the unit orders.
    std::vector<tBytes> chats;
    // Shared by both prediction callbacks, so it does not tell a predicted unit order from a
    // predicted system command.
    int32_t predictions = 0;

    // The callbacks capture nothing and get the recorder back through the context pointer, so the
    // recorder has to outlive the road it hands out.
    tSendRoad road() {
        tSendRoad r;
        r.context = this;
        r.sendOrders = [](void* c, const void* d, int32_t n) {
            auto* p = static_cast<const uint8_t*>(d);
            // Copies the bytes, as the pointer is only good for the duration of the call.
            static_cast<tRecorder*>(c)->orders.emplace_back(p, p + n);
            // 1 reports the block as taken; a road that answers 0 has refused it.
            return 1;
        };
        r.sendChat = [](void* c, const void* d, int32_t n) {
            auto* p = static_cast<const uint8_t*>(d);
            static_cast<tRecorder*>(c)->chats.emplace_back(p, p + n);
            return 1;
        };
        r.predictUnitOrder = [](void* c, const tOrder&, const uint16_t*, int32_t) {
            static_cast<tRecorder*>(c)->predictions += 1;
        };
        r.predictSystemCommand = [](void* c, const uint8_t*) { static_cast<tRecorder*>(c)->predictions += 1; };
        return r;
    }
};

std::vector<uint16_t> idsFrom(uint16_t first, int32_t n) {
    std::vector<uint16_t> ids;
    for (int32_t i = 0; i < n; ++i) ids.push_back(uint16_t(first + i));
    return ids;
}

// The rows run in order against one remembered selection, so each result depends on the row before
// it. A full message has 8 header bytes and 2 per id: 3 ids make 14 bytes, and the limit of 252
// makes 512. The shorthand puts 0xFF in the count byte and sends the header alone, 8 bytes.
TEST(Shorthand, IsUsedOnlyForTheSameUnitsAndNeverCarriesMoreThan252Ids) {
    struct {
        std::vector<uint16_t> ids;
        int32_t countByte;
        size_t length;
    } const steps[] = {
        {{1, 2, 3}, 3, 14},
        {{1, 2, 3}, 0xFF, 8},
        {{3, 1, 2}, 3, 14},  // the same set in another order is sent in full
        {{}, 0, 8},
        {{}, 0xFF, 8},  // two empty selections are the same
        {{1, 2}, 2, 12},
        {{1, 1}, 2, 12},  // same count, one id missing
        {{1, 1}, 0xFF, 8},
        {{1, 1, 2}, 3, 14},
        {{1, 2, 2}, 3, 14},  // same count and same ids, another multiset
        {idsFrom(1000, 300), 252, 512},  // cut to what one message carries
        {idsFrom(1000, 300), 0xFF, 8},
        {idsFrom(1000, 252), 0xFF, 8},  // the cut set is what was sent
    };
    tRecorder recorder;
    tLastSentSelection last;
    resetLastSent(last);
    const tOrder order{ORDEM_ATTACK, 4, 5, 77, PATH_NONE};
    int k = 0;
    for (const auto& step : steps) {
        sendUnitOrder(order, step.ids.data(), int32_t(step.ids.size()), senderByteOf(3, 1), last, recorder.road());
        // Each step must produce exactly one message, shorthand or not.
        ASSERT_EQ(recorder.orders.size(), size_t(k + 1));
        const tBytes& sent = recorder.orders.back();
        EXPECT_EQ(sent.size(), step.length) << k;
        EXPECT_EQ(sent[7], step.countByte) << k;
        // Player 3 in the low bits, with 0x80 for the second human of that player.
        EXPECT_EQ(sent[6], 0x83) << k;
        tOrderMsg decoded;
        // Whatever the sender builds, cut or shortened, the receiver's own check has to accept.
        EXPECT_EQ(decodeOrderMsg(sent.data(), int32_t(sent.size()), decoded), 1) << k;
        ++k;
    }
}

TEST(Shorthand, ASelectionCountsAsSentOnlyOnceTheProtocolTookItsBlock) {
    tRecorder recorder;
    tSendRoad road = recorder.road();
    // Static so that the lambda can read it without a capture, which the plain function pointer
    // would not allow. It is set again below because a static keeps its value if the test is
    // repeated in one process.
    static bool full;
    full = false;
    road.sendOrders = [](void* c, const void* d, int32_t n) {
        // A refused block is not recorded, so orders holds just what the receivers would have
        // seen.
        if (full) return 0;
        auto* p = static_cast<const uint8_t*>(d);
        static_cast<tRecorder*>(c)->orders.emplace_back(p, p + n);
        return 1;
    };
    tLastSentSelection last;
    resetLastSent(last);
    const tOrder order{ORDEM_MOVE, 4, 5, 0, PATH_NONE};
    const uint16_t a[] = {1, 2}, c[] = {7, 8, 9};
    sendUnitOrder(order, a, 2, senderByteOf(0, 0), last, road);
    full = true;
    sendUnitOrder(order, c, 3, senderByteOf(0, 0), last, road);  // refused: the receivers still hold A
    full = false;
    sendUnitOrder(order, c, 3, senderByteOf(0, 0), last, road);
    // The order for A and the second try for C; the refused one left no trace.
    ASSERT_EQ(recorder.orders.size(), 2u);
    tOrderMsg decoded;
    ASSERT_EQ(decodeOrderMsg(recorder.orders[1].data(), int32_t(recorder.orders[1].size()), decoded), 1);
    EXPECT_EQ(recorder.orders[1][7], 3) << "the order for C names C, not the shorthand that means A";
    // This time C did go out in the previous call, so repeating it may use the shorthand.
    sendUnitOrder(order, c, 3, senderByteOf(0, 0), last, road);
    EXPECT_EQ(recorder.orders.back()[7], kSameUnits);
}

TEST(Shorthand, TheReceiverStoresSelectionsPerHumanAndRefusesBadSlots) {
    tStoredSelections stored;
    resetSelections(stored);
    const uint16_t ids[] = {9, 8};
    // Sender 8 is replaced by the local player 5 and human 1, which gives slot 5 * 2 + 1 = 11.
    EXPECT_EQ(storeSelection(stored, ids, 2, 8, 0, 5, 1), 1);  // 8 = the local human
    EXPECT_EQ(stored.count[5 * 2 + 1], 2);
    EXPECT_EQ(stored.ids[11][1], 8);
    EXPECT_EQ(storeSelection(stored, ids, 2, 9, 0, 5, 1), 0);
    EXPECT_EQ(storeSelection(stored, ids, 257, 1, 0, 5, 1), 0);
    // Slot 2 is player 1 with human 0 (1 * 2 + 0), the target of the refused 257 ids: a refusal
    // must not leave a count behind.
    EXPECT_EQ(stored.count[2], 0);
}

TEST(OrderMessage, DecodingRefusesEveryLengthCountAndCodeThatDoesNotHold) {
    // Shows the layout the cases vary: the order code with the queue bit, the sender at byte 6,
    // the count at byte 7, then the ids 10 and 11 with the low byte first, 12 bytes in all.
    tBytes good = {ORDEM_MOVE | ORDER_QUEUE_BEHIND, 1, 2, 3, 0, 5, 0x01, 2, 10, 0, 11, 0};
    struct {
        const char* what;
        tBytes bytes;
        int expected;
    } cases[] = {
        {"a queued move to two units", good, 1},
        {"the shorthand", {ORDEM_MOVE, 1, 2, 3, 0, 5, 0x81, 0xFF}, 1},
        {"the partner notice", {kPartnerSelectionCode, 0, 0, 1, 0, 0, 0x02, 0}, 1},
        {"shorter than the header", {ORDEM_MOVE, 1, 2, 3, 0, 5, 1}, 0},
        {"a count beyond the bytes", tBytes(good.begin(), good.end() - 2), 0},
        {"bytes beyond the count", [] { tBytes b = {ORDEM_MOVE, 1, 2, 3, 0, 5, 1, 0, 7, 7}; return b; }(), 0},
        {"the shorthand with ids after it", {ORDEM_MOVE, 1, 2, 3, 0, 5, 1, 0xFF, 1, 0}, 0},
        {"a player beyond 7", {ORDEM_MOVE, 1, 2, 3, 0, 5, 8, 0}, 0},
        {"code 93", {93, 1, 2, 3, 0, 5, 1, 0}, 0},
        {"code 127 queued", {0xFF, 1, 2, 3, 0, 5, 1, 0}, 0},
        {"253 ids", [] { tBytes b = {ORDEM_MOVE, 1, 2, 3, 0, 5, 1, 253}; b.resize(8 + 506); return b; }(), 0},
    };
    for (const auto& c : cases) {
        tOrderMsg out;
        // Filled with a pattern so that a field the decoder forgets cannot pass by happening to be
        // zero.
        std::memset(&out, 0xEE, sizeof out);
        ASSERT_EQ(decodeOrderMsg(c.bytes.data(), int32_t(c.bytes.size()), out), c.expected) << c.what;
        // A refused message has no decoded form to encode again.
        if (c.expected == 0) continue;
        // Holds the longest order message, 8 + 252 * 2 bytes.
        uint8_t back[512];
        const bool same = out.count == kSameUnits;
        // In the shorthand out.count is the marker 0xFF and not a number of ids, so 0 is passed
        // with the flag set instead.
        const int32_t length = encodeOrderMsg(out.order, out.senderByte, out.ids, same ? 0 : out.count, same, back);
        // Encoding the decoded order must give back the same bytes, which shows that no field was
        // lost or changed on the way.
        EXPECT_EQ(tBytes(back, back + length), c.bytes) << c.what;
    }
}

// Three leading bytes, the text and a terminating zero: the message is 4 bytes longer than its
// text.
tBytes chat(int32_t textLength) {
    tBytes b = {CMD_CHAT, 0x0F, 0x02};
    b.insert(b.end(), size_t(textLength), 'a');
    b.push_back(0);
    return b;
}

TEST(SystemMessage, EveryCodeHasItsLengthAndSenderPlace) {
    struct {
        uint8_t code;
        int32_t length;
        int32_t senderAt;
    } const table[] = {
        {CMD_MAINT, 3, 2},         {CMD_RES, 3, 2},          {CMD_SPEED, 3, 2},        {CMD_PAUSE, 3, 2},
        {CMD_TRIBUTE, 5, 2},       {CMD_STANCE, 5, 2},       {CMD_DEBUG, 5, 4},        {CMD_RESEARCH, 10, 1},
        {CMD_AUTO_RESEARCH, 10, 1}, {CMD_BOX_CHOICE, 7, 2},  {CMD_BOX_CLOSE, 7, 2},    {CMD_PATH, 7, 2},
        {CMD_SPEED_REQUEST, 3, 2}, {CMD_PLAYER_DONE, 3, 2},
    };
    for (const auto& row : table) {
        // Filled with ones, so the sender byte names player 1 wherever this code keeps it.
        tBytes msg(size_t(row.length), 1);
        msg[0] = row.code;
        EXPECT_EQ(systemMsgLength(msg.data(), kSystemMsgBytes), row.length) << int(row.code);
        EXPECT_EQ(systemMsgSenderOffset(row.code), row.senderAt) << int(row.code);
        EXPECT_EQ(checkSystemMsg(msg.data(), row.length), 1) << int(row.code);
        EXPECT_EQ(checkSystemMsg(msg.data(), row.length - 1), 0) << int(row.code);
        // One byte too many must be refused as well; it is taken off again so that the sender
        // check below works on the right length.
        msg.push_back(0);
        EXPECT_EQ(checkSystemMsg(msg.data(), row.length + 1), 0) << int(row.code);
        msg.pop_back();
        // Done last because it spoils the message. With the length correct, the refusal can only
        // come from the sender byte at the offset in the table.
        msg[size_t(row.senderAt)] = 9;  // no player 9
        EXPECT_EQ(checkSystemMsg(msg.data(), row.length), 0) << int(row.code);
    }
    // A text of 159 makes 163 bytes and is accepted; one more character makes 164 and is refused.
    EXPECT_EQ(checkSystemMsg(chat(159).data(), 163), 1);  // the longest chat
    EXPECT_EQ(chat(160).size(), 164u);
    EXPECT_EQ(checkSystemMsg(chat(160).data(), 164), 0);
    const tBytes save = {CMD_SAVE, 'g', 'a', 'm', 'e', 0};
    EXPECT_EQ(checkSystemMsg(save.data(), 6), 1);
    // The same bytes with the length cut to 5, which leaves the zero outside the message.
    EXPECT_EQ(checkSystemMsg(save.data(), 5), 0);  // no terminating zero
    const tBytes unknown = {116, 0, 1};
    EXPECT_EQ(checkSystemMsg(unknown.data(), 3), 0);
}

// Each row offers one unit order and one system command together and counts what gets through. A
// speed, pause or save command counts under orders, so the first row expects 2 there; only chat
// counts under chats. With 125 blocks pending both still go, with 126 neither does. A system code
// of 0 means that there is no system command.
TEST(SendRoad, FiltersByCommandStateAndStopsAt126PendingBlocks) {
    struct {
        int32_t commandState;
        int32_t pendingBlocks;
        uint8_t orderCode;
        uint8_t systemCode;
        int32_t selectionKind;
        size_t orders;
        size_t chats;
    } const cases[] = {
        {0, 0, ORDEM_MOVE, CMD_SPEED, 2, 2, 0},
        {0, 125, ORDEM_MOVE, CMD_CHAT, 1, 1, 1},
        {0, 126, ORDEM_MOVE, CMD_SPEED, 2, 0, 0},
        {0, 0, ORDEM_MOVE, 0, 4, 0, 0},          // no such selection kind: nothing goes
        {1, 0, ORDEM_MOVE, CMD_SPEED, 2, 1, 0},  // restricted: no move, speed still goes
        {1, 0, 86, CMD_SPEED, 0, 2, 0},          // an automatic toggle goes
        {2, 0, ORDEM_MOVE, CMD_PAUSE, 2, 0, 0},  // out of the battle: no pause
        {2, 0, kPartnerSelectionCode, CMD_SAVE, 1, 2, 0},
    };
    for (const auto& c : cases) {
        tRecorder recorder;
        tLastSentSelection last;
        resetLastSent(last);
        // Path 3 and the marker 2 are values other than the cleared ones, so the checks at the end
        // can see the clearing.
        tOrder order{c.orderCode, 1, 1, 0, 3};
        int32_t marker = 2;
        tSystemMsg system = {};
        system.bytes[0] = c.systemCode;
        // Copied by length because the second byte is 0, where a string copy would stop. The five
        // bytes are the two leading ones, "hi" and its terminating zero.
        if (c.systemCode == CMD_CHAT) std::memcpy(system.bytes + 1, "\x01\x00hi", 5);
        if (c.systemCode == CMD_SAVE) std::memcpy(system.bytes + 1, "s", 2);
        const uint16_t ids[] = {5, 6};
        // Holds pointers to the order, marker and system message above, so sendLocalCommands()
        // clears those variables themselves and the checks can read them afterwards.
        tPendingCommands pending{&order, &marker, &system, c.selectionKind, 5, ids, 2};
        sendLocalCommands(pending, c.commandState, c.pendingBlocks, senderByteOf(0, 0), last, recorder.road());
        EXPECT_EQ(recorder.orders.size(), c.orders) << c.commandState << " " << int(c.orderCode);
        EXPECT_EQ(recorder.chats.size(), c.chats);
        // Both pending commands are always taken.
        EXPECT_EQ(order.order, 0);
        // Holds in the filtered rows too: a command that may not be sent is dropped, not kept for
        // a later call.
        EXPECT_EQ(order.path, PATH_NONE);
        EXPECT_EQ(marker, 0);
        EXPECT_EQ(system.bytes[0], 0);
    }
}

}  // namespace
