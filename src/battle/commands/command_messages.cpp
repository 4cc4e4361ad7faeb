// Command message encoding, checked decoding, the shorthand and the send road.
#include "battle/commands/command_messages.h"

#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"

namespace {

// Unit-order codes run 0..92; 93..127 are unused but 99, the partner notice.
constexpr int32_t kLastOrderCode = 92;

bool orderCodeOk(uint8_t code) {
    const int32_t plain = code & ORDER_CODE_MASK;
    return plain <= kLastOrderCode || plain == kPartnerSelectionCode;
}

// The fixed lengths by code 100..115; 0 for the two whose text sets it.
constexpr int32_t kFixedLength[16] = {3, 3, 0, 3, 3, 5, 5, 5, 10, 10, 7, 7, 7, 0, 3, 3};

// Length up to and with the first zero from `from`, or 0 when none lies
// before `available`.
int32_t textEnd(const uint8_t* msg, int32_t from, int32_t available) {
    if (from >= available) return 0;
    const void* zero = std::memchr(msg + from, 0, size_t(available - from));
    return zero ? int32_t(static_cast<const uint8_t*>(zero) - msg) + 1 : 0;
}

}  // namespace

int32_t encodeOrderMsg(const tOrder& order, uint8_t senderByte, const uint16_t* ids, int32_t n, bool sameUnits,
                       uint8_t* out) {
    const int32_t count = sameUnits ? 0 : std::clamp(n, 0, kMaxOrderMsgIds);
    ByteWriter writer(out, size_t(kOrderMsgHeader + 2 * count));
    writeOrder(order, out);
    writer.u8(6, senderByte);
    writer.u8(7, sameUnits ? kSameUnits : uint8_t(count));
    for (int32_t i = 0; i < count; ++i) writer.u16(size_t(kOrderMsgHeader + 2 * i), ids[i]);
    return kOrderMsgHeader + 2 * count;
}

int decodeOrderMsg(const uint8_t* data, int32_t length, tOrderMsg& out) {
    if (!data || length < kOrderMsgHeader || length > kCommandBufferBytes) return 0;
    ByteReader reader(data, size_t(length));
    const uint8_t sender = reader.u8(6);
    const uint8_t count = reader.u8(7);
    // The count must say exactly what the received size holds.
    const int32_t expected = count == kSameUnits ? kOrderMsgHeader : kOrderMsgHeader + 2 * count;
    if (count != kSameUnits && count > kMaxOrderMsgIds) return 0;
    if (length != expected || senderPlayer(sender) >= 8 || !orderCodeOk(data[0])) return 0;
    out.order = readOrder(data);
    out.senderByte = sender;
    out.count = count;
    if (count != kSameUnits)
        for (int32_t i = 0; i < count; ++i) out.ids[i] = reader.u16(size_t(kOrderMsgHeader + 2 * i));
    return 1;
}

int32_t systemMsgLength(const uint8_t* msg, int32_t available) {
    if (!msg || available < 1 || !isSystemCommand(msg[0])) return 0;
    if (msg[0] == CMD_CHAT) return textEnd(msg, 3, available);
    if (msg[0] == CMD_SAVE) return textEnd(msg, 1, available);
    const int32_t fixed = kFixedLength[msg[0] - kFirstSystemCommand];
    return fixed <= available ? fixed : 0;
}

bool placeInSlot(tSystemMsg& slot, const uint8_t* command, int32_t length) {
    if (!command || length < 1 || length > kSystemMsgBytes) return false;
    if (slot.bytes[0] != 0 && slot.bytes[0] != command[0]) return false;
    std::memcpy(slot.bytes, command, size_t(length));
    return true;
}

int32_t systemMsgSenderOffset(uint8_t code) {
    switch (code) {
    case CMD_RESEARCH:
    case CMD_AUTO_RESEARCH: return 1;
    case CMD_DEBUG: return 4;
    case CMD_SAVE: return -1;
    default: return isSystemCommand(code) ? 2 : -1;
    }
}

int checkSystemMsg(const uint8_t* data, int32_t length) {
    if (!data || length < 1 || length > kSystemMsgBytes) return 0;
    // The length that the code (and its text's zero) gives must be the whole
    // message: nothing missing and nothing trailing.
    if (systemMsgLength(data, length) != length) return 0;
    if (data[0] == CMD_CHAT && length - 3 > kMaxChatText) return 0;
    const int32_t at = systemMsgSenderOffset(data[0]);
    return at < 0 || senderPlayer(data[at]) < 8 ? 1 : 0;
}

void resetLastSent(tLastSentSelection& last) { last.count = 0; }

// The receiver keeps the ids in the order they came and hands them out in that
// order, so only the same ids in the same order mean the same units.
bool sameAsLastSent(const tLastSentSelection& last, const uint16_t* ids, int32_t n) {
    n = std::clamp(n, 0, kMaxSelection);
    return n == last.count && std::equal(ids, ids + n, last.ids);
}

void rememberLastSent(tLastSentSelection& last, const uint16_t* ids, int32_t n) {
    n = std::clamp(n, 0, kMaxSelection);
    if (n > 0) std::memcpy(last.ids, ids, size_t(n) * 2);
    last.count = n;
}

void resetSelections(tStoredSelections& stored) { std::memset(stored.count, 0, sizeof stored.count); }

int storeSelection(tStoredSelections& stored, const uint16_t* ids, int32_t n, int32_t player, int32_t controller,
                   int32_t localPlayer, int32_t localController) {
    if (player == 8) {
        player = localPlayer;
        controller = localController;
    }
    if (player < 0 || player > 7 || controller < 0 || controller > 1 || n < 0 || n > kMaxSelection) return 0;
    const int32_t entry = player * 2 + controller;
    if (n > 0) std::memcpy(stored.ids[entry], ids, size_t(n) * 2);
    stored.count[entry] = n;
    return 1;
}

void clearPendingOrder(tOrder& order) { order = tOrder{0, 0, 0, 0, PATH_NONE}; }

namespace {

// Unit orders a restricted or defeated player may still give: dying, help, the
// two morphs, the six automatic toggles, releasing the flag, the partner notice.
bool allowedWhenRestricted(uint8_t code) {
    const int32_t plain = code & ORDER_CODE_MASK;
    return plain == 4 || plain == 6 || plain == 17 || plain == 40 || (plain >= 84 && plain <= 90) ||
           plain == kPartnerSelectionCode;
}

// System commands a player out of the battle may still give: chat, debug,
// research, box answers, save, speed requests, done.
bool allowedWhenOut(uint8_t code) {
    switch (code) {
    case CMD_CHAT:
    case CMD_DEBUG:
    case CMD_RESEARCH:
    case CMD_AUTO_RESEARCH:
    case CMD_BOX_CHOICE:
    case CMD_BOX_CLOSE:
    case CMD_SAVE:
    case CMD_SPEED_REQUEST:
    case CMD_PLAYER_DONE: return true;
    default: return false;
    }
}

}  // namespace

void filterLocalCommands(int32_t commandState, tOrder& order, int32_t& markerKind, tSystemMsg& system) {
    if (commandState == 0) return;
    if (order.order != 0 && !allowedWhenRestricted(order.order)) {
        clearPendingOrder(order);
        markerKind = 0;
    }
    if (commandState == 2 && system.bytes[0] != 0 && !allowedWhenOut(system.bytes[0])) system.bytes[0] = 0;
}

void sendUnitOrder(const tOrder& order, const uint16_t* ids, int32_t n, uint8_t senderByte, tLastSentSelection& last,
                   const tSendRoad& road) {
    n = std::clamp(n, 0, kMaxOrderMsgIds);
    if (road.predictUnitOrder) road.predictUnitOrder(road.context, order, ids, n);
    uint8_t message[kCommandBufferBytes];
    const bool same = sameAsLastSent(last, ids, n);
    const int32_t length = encodeOrderMsg(order, senderByte, ids, n, same, message);
    const bool taken = road.sendOrders && road.sendOrders(road.context, message, length);
    // The receivers learn a selection only from a block the protocol took.
    if (taken && !same) rememberLastSent(last, ids, n);
    // A block that never runs takes its prediction back here.
    if (!taken && road.discardUnitOrder) road.discardUnitOrder(road.context, order, ids, n);
}

int sendSystemCommand(const uint8_t* command, const tSendRoad& road) {
    const int32_t length = systemMsgLength(command, kSystemMsgBytes);
    if (length == 0 || !checkSystemMsg(command, length)) return 0;
    if (road.predictSystemCommand) road.predictSystemCommand(road.context, command);
    if (command[0] == CMD_CHAT) {
        if (road.sendChat) road.sendChat(road.context, command, length);
    } else if (road.sendOrders && !road.sendOrders(road.context, command, length) && road.discardSystemCommand) {
        road.discardSystemCommand(road.context, command);
    }
    return 1;
}

void sendLocalCommands(tPendingCommands& pending, int32_t commandState, int32_t pendingBlocks, uint8_t senderByte,
                       tLastSentSelection& last, const tSendRoad& road) {
    filterLocalCommands(commandState, *pending.order, *pending.markerKind, *pending.system);
    if (pending.order->order != 0) {
        if (pendingBlocks < kMaxPendingBlocks) {
            const int32_t kind = pending.selectionKind;
            if (kind == SELKIND_NONE) sendUnitOrder(*pending.order, nullptr, 0, senderByte, last, road);
            if (kind == SELKIND_SINGLE) sendUnitOrder(*pending.order, &pending.selectionSingle, 1, senderByte, last, road);
            if (kind == SELKIND_SAME_TYPE || kind == SELKIND_MIXED)
                sendUnitOrder(*pending.order, pending.selectionIds, pending.selectionCount, senderByte, last, road);
        }
        clearPendingOrder(*pending.order);
        *pending.markerKind = 0;
    }
    if (pending.system->bytes[0] != 0) {
        if (pendingBlocks < kMaxPendingBlocks) sendSystemCommand(pending.system->bytes, road);
        pending.system->bytes[0] = 0;
    }
}
