// Transport states: the lift cycle (down 0 -> 24, take or set down one unit,
// up again) and the beam of the two transport families, emptying a transport
// at once, and carried units following their transport.
#include "world/orders/transport_states.h"

#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/movement/cell_search.h"
#include "world/map/map_size.h"
#include "world/life/map_presence.h"
#include "world/orders/transport_orders.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/orders/order_handlers.h"
#include "world/life/unit_behaviours.h"

namespace {

constexpr uint8_t kLiftStep = 4;
constexpr int32_t kSoundLoad = 296;
constexpr int32_t kSoundUnload = 297;
constexpr int32_t IAEVENT_UNIT_LOADED = 12;
constexpr int32_t IAEVENT_UNIT_UNLOADED = 13;
constexpr uint16_t kFlashIn = 119;
constexpr uint16_t kFlashOut = 120;

int carriedCount(const tObject& t) {
    const int n = t.get<uint8_t>(OFS_CARRIED_COUNT);
    return n < kMaxPassengers ? n : kMaxPassengers;
}
uint16_t carriedAt(const tObject& t, int k) { return t.get<uint16_t>(OFS_UNIT_KIND + 2 * size_t(k)); }

// A carried entry still names a unit aboard: live and off the map. An id freed
// and given to a unit on the map is not one.
bool stillAboard(uint16_t p) {
    const tObject* q = findObject(p);
    return q && (q->flags & OBJF_OFF_MAP);
}

void aiEvent(int32_t player, int32_t event, uint16_t a, uint16_t b) {
    if (removalHooks.aiEvent) removalHooks.aiEvent(player, event, a, b);
}

void playAt(int32_t sound, const tObject& t, uint16_t id) {
    if (creationHooks.playSoundAt) creationHooks.playSoundAt(sound, t.xCel, t.yCel, id);
}

// The passenger still answers to the transport: a target for its player, and
// standing rather than walking away.
bool usablePassenger(const tObject& t, uint16_t p) {
    return p != 0 && !isInvalidTarget(p, t.player) && objectPool[p].stMoveGuard != ST_MOVE;
}

// Takes the passenger aboard (off the map, onto the carried list). false when
// the list is full: the record holds six.
bool takeAboard(uint16_t id, tObject& t, uint16_t p) {
    const int n = t.get<uint8_t>(OFS_CARRIED_COUNT);
    if (n >= kMaxPassengers) return false;
    removeFromMap(p, false);
    tObject& q = objectPool[p];
    q.xCel = q.xNext = t.xCel;
    q.yCel = q.yNext = t.yCel;
    t.set<uint16_t>(OFS_UNIT_KIND + 2 * size_t(n), p);
    t.set<uint8_t>(OFS_CARRIED_COUNT, uint8_t(n + 1));
    t.set<uint16_t>(OFS_CARRIED_WEIGHT, uint16_t(t.get<uint16_t>(OFS_CARRIED_WEIGHT) + passengerWeight(p)));
    // The order's reference on the passenger is the cargo list's from now on.
    passOnCurrentOrderRef(t, t.order.obj);
    t.order.obj = 0;
    t.flags |= OBJF_STATUS_DIRTY;
    aiEvent(t.player, IAEVENT_UNIT_LOADED, id, 0);
    return true;
}

// The passenger named by the order (0: the first carried one), or 0 when it
// is not aboard.
uint16_t passengerToDrop(const tObject& t) {
    const uint16_t wanted = t.order.obj;
    if (carriedCount(t) == 0) return 0;
    if (wanted == 0) return carriedAt(t, 0);
    return isCarriedBy(uint16_t(&t - objectPool), wanted) ? wanted : 0;
}

// Takes the passenger off the carried list, the rest closing up, and gives
// back the reference that boarding took.
void dropFromList(uint16_t id, tObject& t, uint16_t p) {
    const int n = carriedCount(t);
    int k = 0;
    while (k < n && carriedAt(t, k) != p) ++k;
    if (k == n) return;
    for (; k + 1 < n; ++k) t.set<uint16_t>(OFS_UNIT_KIND + 2 * size_t(k), carriedAt(t, k + 1));
    t.set<uint16_t>(OFS_UNIT_KIND + 2 * size_t(n - 1), 0);
    t.set<uint8_t>(OFS_CARRIED_COUNT, uint8_t(n - 1));
    const int32_t weight = t.get<uint16_t>(OFS_CARRIED_WEIGHT) - passengerWeight(p);
    t.set<uint16_t>(OFS_CARRIED_WEIGHT, uint16_t(weight > 0 ? weight : 0));
    objectPool[p].releaseRef();
    t.flags |= OBJF_STATUS_DIRTY;
    aiEvent(t.player, IAEVENT_UNIT_UNLOADED, id, p);
}

// One lift step toward `top` (true: up to kLiftTop); true once there.
bool lift(tObject& t, bool down) {
    if (down ? t.altitude >= kLiftTop : t.altitude == 0) return true;
    t.altitude = down ? uint8_t(t.altitude + kLiftStep > kLiftTop ? kLiftTop : t.altitude + kLiftStep)
                      : uint8_t(t.altitude > kLiftStep ? t.altitude - kLiftStep : 0);
    t.flags |= OBJF_REDRAW;
    return false;
}

void liftUp(tObject& t, uint8_t restState) {
    if (!lift(t, false)) return;
    t.state = restState;
    t.flags |= OBJF_COMMANDABLE;
}

// The cell two rows below the transport, where passengers board and land;
// false when it lies past the map's last row.
bool landingCell(const tObject& t, int& x, int& y) {
    x = t.xCel;
    y = t.yCel + 2;
    return y < battleMapSize.height && cellGrid;
}

// The reservation goes; a unit that stands on the cell keeps its own.
void clearLanding(const tObject& t) {
    int x = 0, y = 0;
    if (landingCell(t, x, y) && cellGrid->objTer(x, y) == 0) cellGrid->clearBits(x, y, CELL_RESERV_TER);
}

void unloadDown(uint16_t id, tObject& t) {
    if (!lift(t, true)) return;
    t.state = ST_UNLOAD_UP;
    clearLanding(t);
    const uint16_t p = passengerToDrop(t);
    if (p == 0) return;
    int x = 0, y = 0;
    // Over the last rows the passenger is set down nearest the transport itself.
    if (!landingCell(t, x, y)) {
        x = t.xCel;
        y = t.yCel;
    }
    // No free cell: the passenger stays aboard and the cycle ends.
    if (!putOnMap(p, x, y)) return;
    dropFromList(id, t, p);
}

void flashAt(const tObject& t, uint16_t p, uint16_t type) {
    const tObject& q = objectPool[p];
    const tTypeInfo& qt = typeInfoOrEmpty(q.tipo);
    tFxSpawn s;
    s.type = type;
    s.player = t.player;
    s.dxPix = int16_t(q.xPix - qt.originX + 24);
    s.dyPix = int16_t(q.yPix - qt.originY + 12);
    createFx(s);
}

// Offsets around the landing cell that a beamed passenger may take, in order.
constexpr int8_t kBeamCells[9][2] = {{0, 0}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
// Offsets from the transport's cell where unloadAll sets passengers down.
constexpr int8_t kEjectCells[9][2] = {{0, 2}, {-1, 1}, {0, 1}, {1, 1}, {-1, 2}, {1, 2}, {-1, 3}, {0, 3}, {1, 3}};

bool ejectCellUsable(int x, int y) {
    return battleMapSize.interior(x, y) && cellGrid && cellGrid->freeForGroundUnit(x, y);
}

}  // namespace

bool isCarriedBy(uint16_t transport, uint16_t unit) {
    const tObject* t = findObject(transport);
    if (!t || unit == 0) return false;
    for (int k = 0; k < carriedCount(*t); ++k)
        if (carriedAt(*t, k) == unit) return true;
    return false;
}

void loadStep(uint16_t id) {
    tObject* t = findObject(id);
    if (!t) return;
    const uint16_t p = t->order.obj;
    switch (t->state) {
    case ST_LOAD:
        // A full list waits, as the beam carrier does, and leaves the
        // passenger its commands.
        if (!usablePassenger(*t, p) || carriedCount(*t) >= kMaxPassengers) return;
        t->state = ST_LOAD_DOWN;
        t->flags &= ~OBJF_COMMANDABLE;
        objectPool[p].flags &= ~OBJF_COMMANDABLE;
        playAt(kSoundLoad, *t, id);
        return;
    case ST_LOAD_DOWN:
        if (!usablePassenger(*t, p)) {
            t->state = ST_LOAD_UP;
            return;
        }
        if (!lift(*t, true)) return;
        // Refused (the list is full): the passenger took no commands while
        // the lift came down; it must take them again.
        if (!takeAboard(id, *t, p)) objectPool[p].flags |= OBJF_COMMANDABLE;
        t->state = ST_LOAD_UP;
        return;
    case ST_LOAD_UP: liftUp(*t, ST_LOAD); return;
    default: return;
    }
}

void unloadStep(uint16_t id) {
    tObject* t = findObject(id);
    if (!t) return;
    switch (t->state) {
    case ST_UNLOAD: {
        t->state = ST_UNLOAD_DOWN;
        t->flags &= ~OBJF_COMMANDABLE;
        int x = 0, y = 0;
        // Past the last row there is nowhere to land; nothing is reserved.
        if (landingCell(*t, x, y)) cellGrid->set(x, y, CELL_RESERV_TER);
        playAt(kSoundUnload, *t, id);
        return;
    }
    case ST_UNLOAD_DOWN: unloadDown(id, *t); return;
    case ST_UNLOAD_UP: liftUp(*t, ST_UNLOAD); return;
    default: return;
    }
}

void loadRbStep(uint16_t id) {
    tObject* t = findObject(id);
    if (!t) return;
    const uint16_t p = t->order.obj;
    if (!usablePassenger(*t, p)) return;
    if (carriedCount(*t) >= kMaxPassengers) return;
    t->state = ST_LOADING_RB;
    flashAt(*t, p, kFlashIn);
    takeAboard(id, *t, p);
}

void unloadRbStep(uint16_t id) {
    tObject* t = findObject(id);
    if (!t) return;
    const uint16_t p = passengerToDrop(*t);
    if (p == 0) return;
    for (const auto& d : kBeamCells) {
        const int x = t->xCel + d[0], y = t->yCel + 2 + d[1];
        if (!isFreeGroundCell(x, y)) continue;
        if (!putOnMap(p, x, y)) return;
        flashAt(*t, p, kFlashOut);
        dropFromList(id, *t, p);
        return;
    }
}

void releaseLandingCell(uint16_t transport) {
    const tObject* t = findObject(transport);
    if (t && t->state == ST_UNLOAD_DOWN) clearLanding(*t);
}

void ejectPassengers(uint16_t transport) {
    tObject* t = findObject(transport);
    if (!t) return;
    releaseLandingCell(transport);
    const int n = carriedCount(*t);
    int cell = 0;
    for (int k = 0; k < n; ++k) {
        const uint16_t p = carriedAt(*t, k);
        if (!stillAboard(p)) continue;
        bool placed = false;
        while (!placed && cell < 9) {
            const int x = t->xCel + kEjectCells[cell][0], y = t->yCel + kEjectCells[cell][1];
            ++cell;
            if (ejectCellUsable(x, y)) placed = putOnMap(p, x, y);
        }
        if (placed) objectPool[p].releaseRef();
        else killCarriedUnit(p);
    }
    for (int k = 0; k < kMaxPassengers; ++k) t->set<uint16_t>(OFS_UNIT_KIND + 2 * size_t(k), 0);
    t->set<uint8_t>(OFS_CARRIED_COUNT, 0);
    t->set<uint16_t>(OFS_CARRIED_WEIGHT, 0);
}

void moveCarried(uint16_t transport) {
    const tObject* t = findObject(transport);
    if (!t) return;
    for (int k = 0; k < carriedCount(*t); ++k) {
        const uint16_t p = carriedAt(*t, k);
        if (!stillAboard(p)) continue;
        tObject& q = objectPool[p];
        q.xCel = q.xNext = t->xCel;
        q.yCel = q.yNext = t->yCel;
    }
}
