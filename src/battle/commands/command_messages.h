// The two lockstep command messages (a unit order for a set of units, and a
// system command), their encoding and checked decoding, the "same units as
// last time" shorthand on both sides, and the local send road that turns the
// interface's pending commands into messages for the protocol.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/protocol.h"                 // kMaxUnconfirmedBlocks
#include "objects/order.h"
#include "world/economy/economy.h"      // CMD_MAINT, CMD_RES, the slider commands
#include "world/movement/route_table.h"  // CMD_PATH, the route command

// --- unit-order message --------------------------------------------------------
// Bytes: 0..5 the order (tOrder), 6 the sender byte, 7 the id count n or
// kSameUnits, then n 16-bit ids. Receivers read messages into a 512-byte
// buffer, so one message carries at most 252 ids.
constexpr int32_t kCommandBufferBytes = 512;
constexpr int32_t kOrderMsgHeader = 8;
constexpr int32_t kMaxOrderMsgIds = 252;
constexpr uint8_t kSameUnits = 0xFF;
constexpr int32_t kMaxSelection = 256;
// The partner selection notice: reaches no unit, only stores the selection.
constexpr uint8_t kPartnerSelectionCode = 99;

// Every field lies at its natural alignment, so the ids can be passed on as
// a plain array.
struct tOrderMsg {
    tOrder order;
    uint8_t senderByte;  // player in bits 0..6, controller in bit 7
    uint8_t count;       // ids that follow, or kSameUnits
    uint16_t ids[kMaxOrderMsgIds];
};
static_assert(offsetof(tOrderMsg, senderByte) == 6);
static_assert(offsetof(tOrderMsg, count) == 7);
static_assert(offsetof(tOrderMsg, ids) == 8);
static_assert(sizeof(tOrderMsg) == kOrderMsgHeader + 2 * kMaxOrderMsgIds);

constexpr uint8_t senderByteOf(int32_t player, int32_t controller) {
    return uint8_t((controller & 1) << 7 | (player & 0x7F));
}
constexpr int32_t senderPlayer(uint8_t senderByte) { return senderByte & 0x7F; }
constexpr int32_t senderController(uint8_t senderByte) { return senderByte >> 7; }

// Writes the message into `out` (at least 8 + 2 * min(n, 252) bytes); with
// `sameUnits` the ids are left out. Returns its length. More than 252 ids are
// cut to the first 252.
int32_t encodeOrderMsg(const tOrder& order, uint8_t senderByte, const uint16_t* ids, int32_t n,
                       bool sameUnits, uint8_t* out);
// 1 when `data` is a well-formed order message of exactly `length` bytes
// (8 + 2n with n <= 252, or 8 with the shorthand; a player below 8; a code
// 0..92 or 99 with bit 7 free for "queue behind"); `out` is filled only then.
int decodeOrderMsg(const uint8_t* data, int32_t length, tOrderMsg& out);

// --- system commands -------------------------------------------------------------
enum : uint8_t {
    CMD_CHAT = 102,
    CMD_SPEED = 103,
    CMD_PAUSE = 104,
    CMD_TRIBUTE = 105,
    CMD_STANCE = 106,
    CMD_DEBUG = 107,
    CMD_RESEARCH = 108,
    CMD_AUTO_RESEARCH = 109,
    CMD_BOX_CHOICE = 110,
    CMD_BOX_CLOSE = 111,
    CMD_SAVE = 113,
    CMD_SPEED_REQUEST = 114,
    CMD_PLAYER_DONE = 115,
};
static_assert(CMD_PATH == CMD_BOX_CLOSE + 1 && CMD_SAVE == CMD_PATH + 1);
constexpr uint8_t kFirstSystemCommand = CMD_MAINT;
constexpr uint8_t kLastSystemCommand = CMD_PLAYER_DONE;
constexpr int32_t kSystemMsgBytes = 163;   // the longest: chat
constexpr int32_t kMaxChatText = 160;      // with its terminating zero
constexpr int32_t kMaxSaveName = kSystemMsgBytes - 1;  // with its terminating zero

// The pending system command buffer; byte 0 is the code, 0 = none.
struct tSystemMsg {
    uint8_t bytes[kSystemMsgBytes];
};

// Puts `command` (`length` bytes) into the pending slot when the slot is free
// or holds a command of the same code, which the newer one replaces; false,
// with the slot unchanged, when a command of another code waits there.
bool placeInSlot(tSystemMsg& slot, const uint8_t* command, int32_t length);

inline bool isSystemCommand(uint8_t code) { return code >= kFirstSystemCommand && code <= kLastSystemCommand; }
// The wire length of the command in `msg` (`available` bytes readable): the
// fixed length of its code, or for chat and save the length up to and with the
// terminating zero. 0 when the code is none or the text has no zero in range.
int32_t systemMsgLength(const uint8_t* msg, int32_t available);
// Offset of the sender byte for `code`: 1 for 108 and 109, 4 for 107, 2 for
// the others; -1 for save, which carries none.
int32_t systemMsgSenderOffset(uint8_t code);
// 1 when `data` is a well-formed system command of exactly `length` bytes:
// a known code, its exact length, a sender player below 8, a chat text of at
// most 160 bytes and a save name, each ending at the message's last byte.
int checkSystemMsg(const uint8_t* data, int32_t length);

// --- the shorthand on both sides ----------------------------------------------------
// The last selection this machine sent and the protocol took: an order to the
// same units in the same order goes with the shorthand.
struct tLastSentSelection {
    uint16_t ids[kMaxSelection];
    int32_t count;
};
// True when `ids` are the stored ids in the same order.
bool sameAsLastSent(const tLastSentSelection& last, const uint16_t* ids, int32_t n);
// Stores the selection of a block the protocol accepted.
void rememberLastSent(tLastSentSelection& last, const uint16_t* ids, int32_t n);
void resetLastSent(tLastSentSelection& last);

// The selections received from each human (index player x 2 + controller,
// players 0..7): the shorthand in a received message means this list.
struct tStoredSelections {
    uint16_t ids[16][kMaxSelection];
    int32_t count[16];
};
void resetSelections(tStoredSelections& stored);
// Copies the ids into the entry of the human. Player 8 stands for
// `localPlayer`/`localController`. 0 (nothing stored) for a player above 8 or
// a count above 256.
int storeSelection(tStoredSelections& stored, const uint16_t* ids, int32_t n, int32_t player, int32_t controller,
                   int32_t localPlayer, int32_t localController);

// --- the local send road --------------------------------------------------------------
// What the road needs from the layers above: the protocol's order and chat
// channels, and the local prediction that only touches display fields.
struct tSendRoad {
    int (*sendOrders)(void* context, const void* data, int32_t length) = nullptr;
    int (*sendChat)(void* context, const void* data, int32_t length) = nullptr;
    void (*predictUnitOrder)(void* context, const tOrder& order, const uint16_t* ids, int32_t n) = nullptr;
    void (*predictSystemCommand)(void* context, const uint8_t* command) = nullptr;
    // A predicted unit order the protocol did not take (the ids as predicted).
    void (*discardUnitOrder)(void* context, const tOrder& order, const uint16_t* ids, int32_t n) = nullptr;
    // A predicted system command the protocol did not take.
    void (*discardSystemCommand)(void* context, const uint8_t* command) = nullptr;
    void* context = nullptr;
};

// Selection kinds of `interf.selectionKind`: the command layer sends an order
// of the selection by its kind.
constexpr int32_t SELKIND_NONE = 0;
constexpr int32_t SELKIND_SINGLE = 1;
constexpr int32_t SELKIND_SAME_TYPE = 2;
constexpr int32_t SELKIND_MIXED = 3;

// The local player's pending commands as the interface leaves them.
struct tPendingCommands {
    tOrder* order;               // code 0 = none; cleared to 0,0,0,0,0xFF
    int32_t* markerKind;         // cleared with the order
    tSystemMsg* system;          // code 0 = none
    int32_t selectionKind;       // SELKIND_*
    uint16_t selectionSingle;
    const uint16_t* selectionIds;
    int32_t selectionCount;
};

constexpr int32_t kMaxPendingBlocks = kMaxUnconfirmedBlocks;

void clearPendingOrder(tOrder& order);
// Drops what a player in `commandState` (0 free, 1 restricted by a trigger,
// 2 out of the battle) may not give.
void filterLocalCommands(int32_t commandState, tOrder& order, int32_t& markerKind, tSystemMsg& system);
// Sends the pending order and system command (each only while fewer than 126
// own blocks are unconfirmed) and clears both.
void sendLocalCommands(tPendingCommands& pending, int32_t commandState, int32_t pendingBlocks,
                       uint8_t senderByte, tLastSentSelection& last, const tSendRoad& road);
// Prediction, then the message to the protocol. A selection of more than 252
// units is cut to its first 252 (the shorthand then compares the cut set, so
// both sides agree on what it means).
void sendUnitOrder(const tOrder& order, const uint16_t* ids, int32_t n, uint8_t senderByte, tLastSentSelection& last,
                   const tSendRoad& road);
// Prediction, then the command by its code's length to the order channel, or
// to the chat channel for chat. 0 when the command is malformed (not sent).
int sendSystemCommand(const uint8_t* command, const tSendRoad& road);
