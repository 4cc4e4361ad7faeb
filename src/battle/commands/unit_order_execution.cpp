// Unit orders from the turn stream: which of the selected units get an order
// and in what form (first unit only, in front, formation), the take-back of
// this machine's own prediction, and the queue with its refusal shown to the
// player concerned.
#include "battle/commands/multi.h"
#include "battle/commands/order_prediction.h"
#include "battle/input/selection.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "world/map/battle_map.h"

namespace {

constexpr int32_t kTextQueueFull = 357;
constexpr int32_t kSoundAlert = 232;


// Codes whose order goes to the first unit of the selection alone.
bool firstUnitOnly(uint8_t code) {
    return code == 8 || code == 9 || code == 33 || (code >= 42 && code <= 55) || code == 72 || code == 34 ||
           code == 91 || code == 56 || code == 57 || code == 64;
}
// Codes that go in front of a unit's waiting orders unless queued behind.
bool inFrontUnlessBehind(uint8_t code) {
    switch (code) {
    case 26: case 80: case 90: case 28: case 31: case 32: case 35: case 61: case 75: case 77: case 78: case 83:
        return true;
    default:
        return false;
    }
}

bool owned(uint16_t id, int32_t player) {
    return objectLists && objectLists->isUnit(id) && objectPool[id].player == player;
}

int clampCell(int v, int size) {
    const int high = size - 2 > 1 ? size - 2 : 1;
    return v < 1 ? 1 : v > high ? high : v;
}

}  // namespace

bool cMulti::queueOrder(uint16_t unit, const tOrder& order) {
    if (!orderQueue) return false;
    if (orderQueue->queueOrder(unit, order)) return true;
    if (unit == 0 || (isObjectIdInRange(unit) && objectPool[unit].player == localPlayer) )
        if (multiHooks.messageLine) multiHooks.messageLine(kTextQueueFull, kSoundAlert);
    return false;
}

bool cMulti::queueOrderFirst(uint16_t unit, const tOrder& order) {
    if (!orderQueue) return false;
    if (orderQueue->queueOrderFront(unit, order)) return true;
    if (unit == 0 || (isObjectIdInRange(unit) && objectPool[unit].player == localPlayer))
        if (multiHooks.messageLine) multiHooks.messageLine(kTextQueueFull, kSoundAlert);
    return false;
}

void cMulti::executeUnitOrder(const uint8_t* message, int32_t length, int32_t sender) {
    tOrderMsg msg;
    if (!decodeOrderMsg(message, length, msg)) return;
    const int32_t player = ::senderPlayer(msg.senderByte), controller = senderController(msg.senderByte);
    const int slot = player * 2 + controller;
    // The stored selection changes only for a message that passes the sender check.
    if (player != sender || player > 7) return;
    if (msg.count != kSameUnits)
        storeSelection(selections, msg.ids, msg.count, player, controller, localPlayer, localController);
    const uint16_t* ids = selections.ids[slot];
    const int32_t n = selections.count[slot] < kMaxSelection ? selections.count[slot] : kMaxSelection;
    const tOrder order = msg.order;
    const uint8_t code = order.order & 0x7F;
    // This machine's own order has come round: the panels follow the real
    // state again once the order has left the queue.
    if (ownMessage(player, controller)) takeBackUnitOrder(order, ids, n);
    if (code == ORDEM_MOVE_FORM) return formationMove(order, ids, n, player);
    if (code == kPartnerSelectionCode) return partnerSelection(order, ids, n, player);
    if (firstUnitOnly(code)) {
        if (n > 0 && owned(ids[0], player)) queueOrder(ids[0], order);
        return;
    }
    const bool front = inFrontUnlessBehind(code) && !isQueuedBehind(order.order);
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t id = ids[i];
        if (!owned(id, player)) continue;
        if (front) queueOrderFirst(id, order);
        else queueOrder(id, order);
    }
}

// The units keep their shape about the clicked cell.
void cMulti::formationMove(const tOrder& order, const uint16_t* ids, int32_t n, int32_t player) {
    int lowX = 255, highX = 0, lowY = 255, highY = 0;
    int counted = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!objectLists || !objectLists->isUnit(ids[i])) continue;
        const int x = objectPool[ids[i]].xCel, y = objectPool[ids[i]].yCel;
        lowX = x < lowX ? x : lowX;
        highX = x > highX ? x : highX;
        lowY = y < lowY ? y : lowY;
        highY = y > highY ? y : highY;
        ++counted;
    }
    if (counted == 0) return;
    const int centreX = lowX + (highX - lowX) / 2, centreY = lowY + (highY - lowY) / 2;
    const int width = battleMap ? battleMap->width : 256, height = battleMap ? battleMap->height : 256;
    for (int32_t i = 0; i < n; ++i) {
        if (!owned(ids[i], player)) continue;
        tOrder move{};
        move.order = uint8_t(ORDEM_MOVE | (order.order & ORDER_QUEUE_BEHIND));
        move.x = uint8_t(clampCell(objectPool[ids[i]].xCel - centreX + order.x, width));
        move.y = uint8_t(clampCell(objectPool[ids[i]].yCel - centreY + order.y, height));
        move.obj = 0;
        move.path = PATH_NONE;
        queueOrder(ids[i], move);
    }
}

// The other human of a shared player shows what it selected.
void cMulti::partnerSelection(const tOrder& order, const uint16_t* ids, int32_t n, int32_t player) {
    if (!interf_ || player != localPlayer || order.obj == localController) return;
    receivePartnerSelection(*interf_, ids, n);
}
