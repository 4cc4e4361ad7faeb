// The per-code order handlers that stepOrder dispatches to, the routines they
// share, and the object operations that starting an order calls. Handlers
// answer with the STEP_* results of order_dispatch.h; a code without a
// handler answers STEP_REACHED, so its state's action runs. The handlers live
// with what they do: movement orders in movement_orders.cpp, transport orders
// in transport_orders.cpp, work orders in work_orders.cpp, strikes in
// strike_orders.cpp; the object operations of the abilities, the building work and the market
// are declared in their own rooms (ability_handlers.h, building_work.h,
// market.h).
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "objects/order.h"
#include "world/player_table.h"

// --- kind-area fields of the order rules ---------------------------------------------
// Fields the orders keep that the object record does not name elsewhere yet,
// placed in the parts of the kind area that the kinds concerned leave free.
enum : uint16_t {
    OFS_ONE_SHOT = OFS_ABILITY_ON,  // uint8: ability byte of the one-shot abilities (4, 5, 7, 28, 34),
                                    // the on byte that reload, damage and the drains read
    OFS_WORK_X = 160,            // uint8 x2: builder, mine layer, morph: the work cell
    OFS_WORK_Y = 161,
    OFS_WORK_PROGRESS = 164,     // uint16: mine or freeze device installation progress
    OFS_WORK_COMPANION = 166,    // uint16
    OFS_CRITTER_GROWN = 164,     // uint8: type 50 has grown
    OFS_GATHER_SITE = OFS_CARRIED_WEIGHT,  // uint16: a gatherer's resource site (types 1, 31)
    OFS_FLAG_CARRIED = OFS_CARRIED_COUNT,  // uint16: a gatherer's carried flag
    OFS_STRIKE_CHARGE = 180,     // int32 16.16: type 8 airstrike charge
    OFS_SABOTAGE_CHARGE = 184,   // int32 16.16: type 2
    OFS_AMPLIFY_CHARGE = 188,    // int32 16.16: type 34
    OFS_UNLOAD_X = 192,          // uint8 x2: a transport's unload cell
    OFS_UNLOAD_Y = 193,
    OFS_BASE_X = 194,            // uint8 x2: airstrike base, saboteur home
    OFS_BASE_Y = 195,
    OFS_CLONE_CHARGE = OFS_MISSILE_CHARGE,  // int32 16.16: type 36
};
constexpr int32_t kFullCharge = 100 << 16;

// --- shared routines ---------------------------------------------------------------

// 1 when the object is no longer a target for the player: dying, off the map,
// cloaked while friendly, untargetable, or a type 10 with its stealth on while
// not friendly.
int isInvalidTarget(uint16_t object, int32_t player);
// Whole sp points the unit's special ability costs; 65535 (never affordable)
// while the ability research of its type is not complete.
int32_t abilityCost(uint16_t unit);
// Sends the unit toward the cell: a changed order cell stops it so that its
// movement plans again.
void goToward(uint16_t unit, int x, int y);

// The unit has reached its order cell, or stands next to it while the cell
// cannot be entered on the unit's layer.
bool hasArrived(uint16_t unit);
// The path byte is PATH_NONE or names an existing route of the owner in the
// version the order was given for.
bool routeStillValid(uint16_t unit, uint8_t path);
// Route walking modes.
enum : int { ROUTE_ONE_WAY = 0, ROUTE_THERE_AND_BACK = 1, ROUTE_LOOP = 2 };
// Moves the unit on to the next waypoint of the route its order follows, in
// the mode chosen by the route's kind (kind 0 / 1 / 2). true when a new order
// cell was set (the unit re-plans); false when the route has ended (path
// becomes PATH_NONE) or the waypoint already is the order cell.
bool nextRouteWaypoint(uint16_t unit, int modeKind0, int modeKind1, int modeKind2);

// --- access cells of a building ---------------------------------------------------
// Which cells of an access search count as taken.
enum tAccessRule : uint8_t {
    ACCESS_GROUND,       // reservTer or any terrain class bit
    ACCESS_AIR,          // reservAer or both terrain class bits
    ACCESS_OPEN_GROUND,  // cells with terrain class bits are skipped; reservTer is taken
};
// The nearest taken and nearest free access cells (distance -1: none of that
// kind). Distances are Manhattan distances from the unit's next cell.
struct tAccessCells {
    int takenDist = -1;
    int takenX = 0, takenY = 0;
    int freeDist = -1;
    int freeX = 0, freeY = 0;
    bool inPlace() const { return takenDist == 0; }
    bool hasTaken() const { return takenDist >= 0; }
    bool hasFree() const { return freeDist >= 0; }
    // Counts one candidate cell; the first found keeps a tie.
    void consider(int x, int y, int dist, bool taken);
};
// Scans the access entries of `type`'s footprint laid over the reference cell
// (x, y): rows y - 4 .. y + 3 outer, columns x - 3 .. x + 2 inner. Entries
// 2..4 count, or only `onlyEntry` when it is not 0. The unit's own next cell
// counts as taken (the unit reserves it). Cells off the map's interior are
// never candidates.
tAccessCells findAccessCells(uint16_t unit, int type, int x, int y, int onlyEntry = 0,
                             tAccessRule rule = ACCESS_GROUND);
// Access-cell searches made so far (benchmarks read and reset it).
extern int64_t accessSearches;
// The usual decision on a search: in place STEP_REACHED, else toward the
// nearest free cell, else the nearest taken one (STEP_MOVE), else STEP_DONE.
int walkToAccessCell(uint16_t unit, const tAccessCells& cells);
// The unit's footprint entry (column n, row j) of a type, 0 for no type.
uint8_t footprintEntry(int type, int column, int row);

// Small questions the order rules ask of an object (a live record is assumed;
// a record without a type answers as no unit, no building, side 0).
bool isUnitKind(const tObject& o);
bool isBuildingKind(const tObject& o);
// Of the unit kind, and of a type that walks (ground 1).
bool isGroundUnit(const tObject& o);
int typeSide(const tObject& o);
int typeSideOf(int type);
// Research done for the object's tech owner (research 0 never is).
bool researchDone(const tObject& o, int research);
// The research's effect value, 0 without a research tree.
int32_t researchBonus(int research);
// The owner has lost the battle (inline: asked for nearly every object a
// target search meets).
inline bool ownerLost(const tObject& o) { return players && players->hasLost(o.player); }
// Energy: the integer part of the unit's 16.16 sp.
int32_t energyOf(const tObject& o);

// --- movement orders ----------------------------------------------------------------
int guardHandler(uint16_t unit);     // ORDEM_GUARD, ORDEM_HOLD_POS, ORDEM_SCATTER
// guardHandler would answer STEP_GUARD and change nothing of the record: the
// unit stands on its order cell with no route, already ready, not scattering.
// Inline: the step pass asks it of every standing unit.
inline bool guardStandsStill(const tObject& o) {
    return o.xNext == o.order.x && o.yNext == o.order.y && o.order.path == PATH_NONE && (o.flags & OBJF_READY) != 0 &&
           o.state != ST_SCATTER;
}
// guardHandler would answer STEP_MOVE and change nothing of the record: the
// unit's next cell lies two cells or more from its order cell (one cell away,
// the order cell's own state decides). Inline: the step pass asks it of every
// unit of a crowd on its way.
inline bool guardFarFromOrderCell(const tObject& o) {
    const int dx = int(o.xNext) - o.order.x, dy = int(o.yNext) - o.order.y;
    return dx < -1 || dx > 1 || dy < -1 || dy > 1;
}
// The codes guardHandler steps.
inline bool isGuardCode(uint8_t code) { return code == ORDEM_GUARD || code == ORDEM_HOLD_POS || code == ORDEM_SCATTER; }
int escortHandler(uint16_t unit);    // ORDEM_ESCORT
int patrolHandler(uint16_t unit);    // ORDEM_PATROL
int harassHandler(uint16_t unit);    // ORDEM_HARASS
int retreatHandler(uint16_t unit);   // ORDEM_RETREAT
int scoutHandler(uint16_t unit);     // ORDEM_SCOUT
int critterHandler(uint16_t unit);   // ORDEM_ABOMINABLE

// --- building work orders -------------------------------------------------------------
int buildHandler(uint16_t unit);             // ORDEM_BUILD
int repairHandler(uint16_t unit);            // ORDEM_REPAIR
int demolishHandler(uint16_t unit);          // ORDEM_DEMOLISH
int morphHandler(uint16_t unit);             // ORDEM_MORPH
int energyStealHandler(uint16_t unit);       // ORDEM_ENERGY_STEAL
int gatherHandler(uint16_t unit);            // ORDEM_GATHER
int returnHandler(uint16_t unit);            // ORDEM_RETURN
int gotoMarketHandler(uint16_t unit);        // ORDEM_GOTO_MARKET
int gotoRecycleRepairHandler(uint16_t unit); // ORDEM_GOTO_RECYCLE, ORDEM_GOTO_REPAIR

// --- transport orders -------------------------------------------------------------------
int loadHandler(uint16_t unit);         // ORDEM_LOAD
int transportHandler(uint16_t unit);    // ORDEM_TRANSPORT
int unloadHandler(uint16_t unit);       // ORDEM_UNLOAD
int loadRbHandler(uint16_t unit);       // ORDEM_LOAD_RB
int transportRbHandler(uint16_t unit);  // ORDEM_TRANSPORT_RB
int unloadRbHandler(uint16_t unit);     // ORDEM_UNLOAD_RB

// --- strike orders (airstrike, sabotage, mines, area and infection shots) ------------
int airstrikeHandler(uint16_t unit);        // ORDEM_AIRSTRIKE
int sabotageHandler(uint16_t unit);         // ORDEM_SABOTAGE
int kamikazeHandler(uint16_t unit);         // ORDEM_KAMIKAZE
int installMineHandler(uint16_t unit);      // ORDEM_INSTALL_MINE
int installFreezeHandler(uint16_t unit);    // ORDEM_INSTALL_FREEZE
int morphVampireHandler(uint16_t unit);     // ORDEM_MORPH_VAMPIRE
int dominationHandler(uint16_t unit);       // ORDEM_DOMINATION, ORDEM_DOMINATION_AUTO
int incubationHandler(uint16_t unit);       // ORDEM_INCUBATION, ORDEM_INCUBATION_AUTO
int incendiaryHandler(uint16_t unit);       // ORDEM_INCENDIARY, ORDEM_INCENDIARY_AUTO
int radioactiveFogHandler(uint16_t unit);   // ORDEM_RADIOACTIVE_FOG, ORDEM_RADIOACTIVE_FOG_AUTO
int incinerateHandler(uint16_t unit);       // ORDEM_INCINERATE, ORDEM_INCINERATE_AUTO

// --- object operations the order start calls ------------------------------------------------
// Puts the unit's current order back at the front of its queue behind the flag
// (the codes worth resuming, with their cell, target and route).
void requeueCurrentOrder(uint16_t unit);
// Follows route `order.path` of the owner: sets the waypoint index and the
// order cell. false when the path byte names no current route (255 = none).
bool startRoute(uint16_t unit, tOrder& order);
// True when the owner has route `route` (0..11) with at least one waypoint.
bool routeExists(int32_t player, int route);
// A robot-side unit queues ORDEM_GOTO_REPAIR to its owner's recycler on its
// home cell, when one stands there complete.
void queueRepairRetreat(uint16_t unit);
// Espionage of an intelligence centre: start an operation (code - 42), steal a
// research, cancel, queue or cancel a virus.
void startSpyOperation(uint16_t centre, int operation, int32_t targetPlayer, int x, int y);
void stealSpyResearch(uint16_t centre, int research);
void cancelSpyOperation(uint16_t centre);
void queueVirus(uint16_t centre);
void cancelVirus(uint16_t centre, int index);
// 1 when the battle's list of missiles in flight holds one not friendly to the
// player that is not yet marked.
int hasUnmarkedHostileMissile(int32_t player);
// Interface side: a stealthed unit leaves the local selections. The other two
// do nothing: the world raises no message box about a lab or a refused order.
void dropFromLocalSelection(uint16_t unit);
void withdrawLabMessages(uint16_t lab);
void showOrderMessage(uint16_t unit, int text);
