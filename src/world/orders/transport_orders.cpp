// Transport orders: a transport and its passenger meet (the transport two rows
// above), the fit test, and the walk of an unloading transport to its drop cell.
#include "world/orders/transport_orders.h"

#include <algorithm>

#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/movement/cell_search.h"
#include "world/map/map_size.h"
#include "world/orders/transport_states.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/sight/lista.h"

namespace {

// Brings a transport and its passenger together and takes a loaded transport to its drop cell.
// Lift and beam transports share three routines, told apart by a tFamily. Loading runs from both
// sides: each unit's handler can order the other to come, then walks toward a cell two rows away
// from it until they meet. The returned STEP_ code tells the order dispatcher whether to keep
// moving, wait, act or give up.
constexpr int kResearchMeetNear = 110;  // beam transports meet within one cell

// The codes one kind of transport uses: load and loadState belong to the transport, transport and
// waitState to its passenger.
struct tFamily {
    uint8_t load, transport, loadState, waitState;
    bool beam;
};
constexpr tFamily kLift{ORDEM_LOAD, ORDEM_TRANSPORT, ST_LOAD, ST_WAIT_TRANSPORT, false};
constexpr tFamily kBeam{ORDEM_LOAD_RB, ORDEM_TRANSPORT_RB, ST_LOAD_RB, ST_WAIT_TRANSPORT_RB, true};

// Exact meeting: the passenger stands two rows below the transport.
bool inPlace(const tObject& a, const tObject& p) { return a.xNext == p.xNext && p.yNext == a.yNext + 2; }

// The research is looked up on the transport, so both handlers must pass the transport and not the
// passenger, or the two sides would disagree on when they have met.
bool meetsNear(const tFamily& f, const tObject& a) { return f.beam && researchDone(a, kResearchMeetNear); }

void give(uint16_t unit, uint8_t code, int x, int y, uint16_t target) {
    tOrder order{code, uint8_t(x), uint8_t(y), target, PATH_NONE};
    leaveOrder(unit, order);
    startOrder(unit, order);
}

int loadWith(uint16_t unit, const tFamily& f) {
    tObject* a = findObject(unit);
    if (!a) return STEP_DONE;
    // A lift transport that has left ST_LOAD is past the approach, so the meeting is not tested
    // again.
    if (!f.beam && a->state != ST_LOAD) return STEP_REACHED;
    const uint16_t pid = a->order.obj;
    if (pid == 0 || isInvalidTarget(pid, a->player)) return STEP_DONE;
    const tObject& p = objectPool[pid];
    if (p.state == ST_NONE || p.player != a->player || !passengerFits(unit, pid)) return STEP_DONE;
    // The passenger is called once the transport is within its own sight radius of its order cell.
    // While the passenger is not in the waiting state, the order is renewed with the transport's
    // present cell.
    if (lista && lista->inCircle(a->order.x, a->order.y, a->xNext, a->yNext, cLista::sightRadiusOf(unit)) &&
        p.state != f.waitState) {
        int x = 0, y = 0;
        cellBelow(unit, x, y);
        give(pid, f.transport, x, y, unit);
    }
    if (!meetsNear(f, *a)) {
        if (inPlace(*a, p)) return STEP_REACHED;
    } else if (lista && lista->inCircle(p.xNext, p.yNext - 2, a->xNext, a->yNext, 1)) {
        return STEP_REACHED;
    }
    int x = 0, y = 0;
    cellAbove(pid, x, y);
    goToward(unit, x, y);
    // Having no way left to go without a meeting means waiting for the passenger. Near the top
    // edge this matters: for a passenger in row 2 the transport stops in row 1, and the passenger
    // has to come down to row 3.
    return a->order.x == a->xNext && a->order.y == a->yNext ? STEP_GUARD : STEP_MOVE;
}

int transportWith(uint16_t unit, const tFamily& f) {
    tObject* p = findObject(unit);
    if (!p) return STEP_DONE;
    const uint16_t aid = p->order.obj;
    // Only the passenger's own player's transport carries it.
    if (isInvalidTarget(aid, p->player) || objectPool[aid].player != p->player || !passengerFits(aid, unit))
        return STEP_DONE;
    if (p->state == ST_NONE) return STEP_GUARD;
    const tObject& a = objectPool[aid];
    // A transport already on a load order is left alone, so the two handlers do not keep
    // restarting each other; one that takes no commands is not called either.
    if (a.order.order != f.load && (a.flags & OBJF_COMMANDABLE)) {
        int x = 0, y = 0;
        cellAbove(unit, x, y);
        give(aid, f.load, x, y, unit);
    }
    if (!meetsNear(f, a)) {
        // The passenger just waits once they have met; it is loadWith, on the transport's side,
        // that reports STEP_REACHED.
        if (inPlace(a, *p)) return STEP_GUARD;
    } else if (lista && lista->inCircle(a.xNext, a.yNext + 2, p->xNext, p->yNext, 1)) {
        return STEP_GUARD;
    }
    int x = 0, y = 0;
    cellBelow(aid, x, y);
    goToward(unit, x, y);
    return p->order.x == p->xNext && p->order.y == p->yNext ? STEP_GUARD : STEP_MOVE;
}

int unloadWith(uint16_t unit, const tFamily& f) {
    tObject* a = findObject(unit);
    if (!a) return STEP_DONE;
    if (!f.beam && a->state != ST_UNLOAD) return STEP_REACHED;
    const uint16_t passenger = a->order.obj;
    // A named passenger must be aboard this transport; with 0 the order is for whatever is
    // carried, so an empty hold ends it.
    if (passenger ? !isCarriedBy(unit, passenger) : a->get<uint8_t>(OFS_CARRIED_COUNT) == 0) return STEP_DONE;
    // The search starts from the stored unload cell at each step, so the drop cell can change
    // while the transport is under way.
    int x = a->get<uint8_t>(OFS_UNLOAD_X), y = a->get<uint8_t>(OFS_UNLOAD_Y);
    if (f.beam) findAirDropCellUpgraded(unit, x, y);
    else findAirDropCell(unit, x, y);
    if (a->xNext == x && a->yNext == y) return STEP_REACHED;
    goToward(unit, x, y);
    return STEP_MOVE;
}

}  // namespace

int32_t passengerWeight(uint16_t passenger) {
    const tObject* p = findObject(passenger);
    const tTypeInfo* t = p ? p->info() : nullptr;
    if (!t) return 0;
    // Buildings have a fixed weight in place of their type's own value.
    return t->kind == TYPEKIND_BUILDING ? 3000 : t->carriedWeight();
}

int32_t transportCapacity(uint16_t transport) {
    const tObject* a = findObject(transport);
    const tTypeInfo* t = a ? a->info() : nullptr;
    if (!t) return 0;
    int32_t capacity = t->carryCapacity();
    // Two transport types have a capacity research: type 8 uses research 32, and type 32 uses
    // research 109. The two 32s are unrelated.
    const int research = a->tipo == 8 ? 32 : a->tipo == 32 ? 109 : 0;
    if (research && researchDone(*a, research)) capacity += researchBonus(research);
    return capacity;
}

bool passengerFits(uint16_t transport, uint16_t passenger) {
    const tObject* a = findObject(transport);
    const tTypeInfo* t = a ? a->info() : nullptr;
    // The number of passengers is limited apart from their weight, and an unknown transport
    // carries nobody.
    if (!t || a->get<uint8_t>(OFS_CARRIED_COUNT) >= t->passengerLimit()) return false;
    // Weight already aboard counts too: with capacity 3000, a building fits in an empty transport
    // but not beside a load of 500.
    return transportCapacity(transport) >= passengerWeight(passenger) + a->get<uint16_t>(OFS_CARRIED_WEIGHT);
}

void cellAbove(uint16_t passenger, int& x, int& y) {
    const tObject& p = objectPool[passenger];
    x = p.xNext;
    // Kept at row 1 or below it on the map: a passenger in row 2 gives row 1, not 0, so the pair
    // is then not yet two rows apart.
    y = std::max(p.yNext - 2, 1);
}

void cellBelow(uint16_t transport, int& x, int& y) {
    const tObject& a = objectPool[transport];
    x = a.xNext;
    // Kept off the last row: on a map 100 rows high, a transport in row 97 gives row 98, not 99.
    y = std::min(a.yNext + 2, battleMapSize.height - 2);
}

// Each pair of handlers runs the same routine, so a change to one of the three affects lift and
// beam transports alike unless it tests f.beam.
int loadHandler(uint16_t unit) { return loadWith(unit, kLift); }
int loadRbHandler(uint16_t unit) { return loadWith(unit, kBeam); }
int transportHandler(uint16_t unit) { return transportWith(unit, kLift); }
int transportRbHandler(uint16_t unit) { return transportWith(unit, kBeam); }
int unloadHandler(uint16_t unit) { return unloadWith(unit, kLift); }
int unloadRbHandler(uint16_t unit) { return unloadWith(unit, kBeam); }
