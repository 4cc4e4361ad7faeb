// The vocabulary of the order system: the order record every unit order
// travels in, the order codes, the object states, the guard sub-states and the
// object flag bits. Saved games and lockstep messages carry these numbers, so
// every value here is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

// --- the order record ---------------------------------------------------------

#pragma pack(push, 1)
// 6 bytes, the same in an object's current and saved order, in a queue record
// and in the unit-order message. Multi-byte fields are little-endian.
struct tOrder {
    uint8_t order;  // ORDEM_* in bits 0..6, bit 7 = ORDER_QUEUE_BEHIND
    uint8_t x;      // target cell
    uint8_t y;
    uint16_t obj;   // target object id (0 none) or an operand of the code
    uint8_t path;   // route reference (see the PATH_* helpers), PATH_NONE = no route
};
#pragma pack(pop)

static_assert(sizeof(tOrder) == 6);
static_assert(offsetof(tOrder, order) == 0);
static_assert(offsetof(tOrder, x) == 1);
static_assert(offsetof(tOrder, y) == 2);
static_assert(offsetof(tOrder, obj) == 3);
static_assert(offsetof(tOrder, path) == 5);

constexpr size_t kOrderBytes = 6;

// The record in its 6 wire/save bytes, field by field, little-endian.
void writeOrder(const tOrder& order, uint8_t out[kOrderBytes]);
tOrder readOrder(const uint8_t in[kOrderBytes]);

// Bit 7 of the code byte: the order waits behind the unit's current work. Only
// queued orders and order messages carry it; it is cleared when the order
// leaves the queue, so a current order never has it.
constexpr uint8_t ORDER_QUEUE_BEHIND = 0x80;
constexpr uint8_t ORDER_CODE_MASK = 0x7F;

constexpr uint8_t orderCode(uint8_t codeByte) { return codeByte & ORDER_CODE_MASK; }
constexpr bool isQueuedBehind(uint8_t codeByte) { return (codeByte & ORDER_QUEUE_BEHIND) != 0; }

// The path byte: bits 0..3 route number (0..11), bits 4..6 the route's change
// counter when the order was given, bit 7 walk the route backwards from its
// last waypoint. 255 = no route.
constexpr uint8_t PATH_NONE = 255;
constexpr uint8_t pathRoute(uint8_t path) { return path & 0x0F; }
constexpr uint8_t pathVersion(uint8_t path) { return (path >> 4) & 0x07; }
constexpr bool pathReversed(uint8_t path) { return (path & 0x80) != 0; }
constexpr uint8_t makePath(uint8_t route, uint8_t version, bool reversed) {
    return uint8_t((route & 0x0F) | ((version & 0x07) << 4) | (reversed ? 0x80 : 0));
}

// --- order codes ----------------------------------------------------------------

enum : uint8_t {
    ORDEM_NONE = 0,
    ORDEM_GUARD = 1,
    ORDEM_MOVE = 2,
    ORDEM_ATTACK = 3,
    ORDEM_DIE = 4,
    ORDEM_MOVE_FORM = 5,
    ORDEM_HELP = 6,
    ORDEM_HOLD_POS = 7,
    ORDEM_MAKE = 8,
    ORDEM_CANCEL_MAKE = 9,
    ORDEM_BUILD = 10,
    ORDEM_REPAIR = 11,
    ORDEM_DEMOLISH = 12,
    ORDEM_EXIT_POINT = 13,
    ORDEM_GATHER = 14,
    ORDEM_RETURN = 15,
    ORDEM_RETREAT = 16,
    ORDEM_ABOMINABLE = 17,
    ORDEM_ESCORT = 18,
    ORDEM_PATROL = 19,
    ORDEM_LOAD = 20,
    ORDEM_TRANSPORT = 21,
    ORDEM_UNLOAD = 22,
    ORDEM_SCOUT = 23,
    ORDEM_SCATTER = 24,
    ORDEM_HARASS = 25,
    ORDEM_ADV_SETTINGS = 26,
    ORDEM_AIRSTRIKE = 27,
    ORDEM_NITRO = 28,
    ORDEM_SABOTAGE = 29,
    ORDEM_INSTALL_MINE = 30,
    ORDEM_FAST_REPEAT = 31,
    ORDEM_INVULNERABILITY = 32,
    ORDEM_RESEARCH = 33,
    ORDEM_STOP_RESEARCH = 34,
    ORDEM_STEALTH = 35,
    ORDEM_SELL_UNIT = 36,
    ORDEM_BUY_UNIT = 37,
    ORDEM_GOTO_MARKET = 38,
    ORDEM_DOMINATION = 39,
    ORDEM_MORPH_VAMPIRE = 40,
    ORDEM_INCUBATION = 41,
    ORDEM_SPY_INFO = 42,
    ORDEM_SPYFOG = 43,
    ORDEM_SPY_RESEARCH = 44,
    ORDEM_SPY_SIGHT = 45,
    ORDEM_SPY_LOCK = 46,
    ORDEM_SPY_ICBM = 47,
    ORDEM_SPY_INFO_RB = 48,
    ORDEM_SPY_FOG_RB = 49,
    ORDEM_SPY_RESEARCH_RB = 50,
    ORDEM_SPY_SIGHT_RB = 51,
    ORDEM_SPY_LOCK_RB = 52,
    ORDEM_SPY_ICBM_RB = 53,
    ORDEM_SPY_RESEARCH_STEAL = 54,
    ORDEM_CANCEL_ESPIONAGE = 55,
    ORDEM_MAKE_VIRUS = 56,
    ORDEM_CANCEL_VIRUS = 57,
    ORDEM_INCENDIARY = 58,
    ORDEM_KAMIKAZE = 59,
    ORDEM_ICBM = 60,
    ORDEM_NAPALM = 61,
    ORDEM_MORPH = 62,
    ORDEM_DEMOLISH_RB = 63,
    ORDEM_REPAIR_RB = 64,
    ORDEM_LOAD_RB = 65,
    ORDEM_TRANSPORT_RB = 66,
    ORDEM_UNLOAD_RB = 67,
    ORDEM_RECYCLE_UNIT = 68,
    ORDEM_REPAIR_UNIT = 69,
    ORDEM_GOTO_RECYCLE = 70,
    ORDEM_GOTO_REPAIR = 71,
    ORDEM_CANCEL_REPAIR_RB = 72,
    ORDEM_CLONE = 73,
    ORDEM_HOLOGRAM = 74,
    ORDEM_CAMOUFLAGE = 75,
    ORDEM_TELEPORT = 76,
    ORDEM_SHIELD = 77,
    ORDEM_QUAD_DAMAGE = 78,
    ORDEM_RADIOACTIVE_FOG = 79,
    ORDEM_NOVA = 80,
    ORDEM_ENERGY_STEAL = 81,
    ORDEM_INCINERATE = 82,
    ORDEM_AMPLIFY = 83,
    ORDEM_SCATTER_AUTO = 84,
    ORDEM_INCENDIARY_AUTO = 85,
    ORDEM_DOMINATION_AUTO = 86,
    ORDEM_INCUBATION_AUTO = 87,
    ORDEM_RADIOACTIVE_FOG_AUTO = 88,
    ORDEM_INCINERATE_AUTO = 89,
    ORDEM_RELEASE_FLAG = 90,
    ORDEM_AUTO_RESEARCH = 91,
    ORDEM_INSTALL_FREEZE = 92,
};
constexpr int kOrderCodeCount = 93;

// The espionage codes map onto the espionage operations as code - 42.
constexpr int kFirstSpyOrder = ORDEM_SPY_INFO;

// Codes above 92 are no orders: every predicate below answers false for them.
// The predicates ignore bit 7, so a queued code byte may be passed as it is.

// Acts at once when started and leaves the current order running.
bool isInstantOrder(int code);
// Never accepted from the queue; only the game itself starts these.
bool isInternalOrder(int code);
// A queued order of this code holds one reference on its obj (when obj is not
// 0): for the other codes obj is an operand, not an object.
bool orderHoldsReference(int code);
bool isKnownOrder(int code);

// --- object states -----------------------------------------------------------------

enum : uint8_t {
    ST_NONE = 0,
    ST_GUARD = 1,
    ST_ATTACK = 2,
    ST_DYING = 3,
    ST_TREE = 4,
    ST_TREE_BURNING = 5,
    ST_DEAD_TREE_BURNING = 6,
    ST_DEAD_TREE_SMOKING = 7,
    ST_DEAD_TREE = 8,
    ST_MAKING = 9,
    ST_INIT_BUILD = 10,
    ST_BUILD = 11,
    ST_INCOMPLETE = 12,
    ST_INIT_REPAIR = 13,
    ST_REPAIR = 14,
    ST_INIT_DEMOLISH = 15,
    ST_DEMOLISH = 16,
    ST_DEMOLISHED = 17,
    ST_INIT_GATHER = 18,
    ST_GATHER = 19,
    ST_PROCESSING = 20,
    ST_CALC_RETURN = 21,
    ST_INIT_RETURN = 22,
    ST_RETURN = 23,
    ST_REFINING = 24,
    ST_RETREAT = 25,
    ST_CRITTER = 26,
    ST_ABOMINABLE = 27,
    ST_ESCAPING = 28,
    ST_GENERATING_ENERGY = 29,
    ST_ESCORT = 30,
    ST_PATROL = 31,
    ST_LOAD = 32,
    ST_LOAD_DOWN = 33,
    ST_LOAD_UP = 34,
    ST_WAIT_TRANSPORT = 35,
    ST_UNLOAD = 36,
    ST_UNLOAD_DOWN = 37,
    ST_UNLOAD_UP = 38,
    ST_TAKEOFF = 39,
    ST_SCOUT = 40,
    ST_HARASS_ATTACK = 41,
    ST_HARASS_RETREAT = 42,
    ST_AIRSTRIKE = 43,
    ST_AIRSTRIKE_RETURN = 44,
    ST_COUNTDOWN = 45,
    ST_SABOTAGE = 46,
    ST_SABOTAGE_DEPLOY = 47,
    ST_SABOTAGE_RETURN = 48,
    ST_INSTALL_MINE = 49,
    ST_RESEARCH = 50,
    ST_MARKET = 51,
    ST_GOTO_MARKET = 52,
    ST_DOMINATION = 53,
    ST_MORPH_ABOMINABLE = 54,
    ST_INCUBATION = 55,
    ST_INCENDIARY = 56,
    ST_INTELLIGENCE = 57,
    ST_ABO_BIRTH = 58,
    ST_MORPH = 59,
    ST_LOAD_RB = 60,
    ST_WAIT_TRANSPORT_RB = 61,
    ST_UNLOAD_RB = 62,
    ST_RECYCLE = 63,
    ST_GOTO_RECYCLE = 64,
    ST_GOTO_REPAIR = 65,
    ST_RADIOACTIVE_FOG = 66,
    ST_INIT_STEAL = 67,
    ST_STEAL = 68,
    ST_INCINERATE = 69,
    ST_DD_STATIC = 70,
    ST_DD_EXPLO = 71,
    ST_DD_SMOKE = 72,
    ST_HARASS_ATTACKING = 73,
    ST_HARASS_WAIT = 74,
    ST_FLAG = 75,
    ST_BOX = 76,
    ST_SCATTER = 77,
    ST_KAMIKAZE = 78,
    ST_TELEPORT = 79,
    ST_EXTRACTING = 80,
    ST_LOADING_RB = 81,
    ST_FREEZE = 82,
    ST_INSTALL_FREEZE = 83,
    ST_INSTALL_FREEZE_PREP = 84,
    ST_INSTALL_FREEZE_WAIT = 85,
    ST_INSTALL_FREEZE_END = 86,
    ST_DD_INFRA = 87,
};
constexpr int kStateCount = 88;
// Effects use the states 128..159; they have no names here.
constexpr uint8_t kFirstEffectState = 128;
constexpr uint8_t kLastEffectState = 159;

// Timer of a dying object when ST_DYING starts.
constexpr uint8_t kDyingTimer = 150;

// --- guard and move sub-state (stMoveGuard) ----------------------------------------

enum : uint8_t {
    ST_GUARD_WAITING = 0,
    ST_GUARD_ATACANDO = 1,
    ST_GUARD_BLOCKED = 2,
    ST_MOVE = 3,
    ST_GUARD_ATACANDO_INDEFESO = 4,
};
constexpr int kMoveGuardCount = 5;

// --- cause of death: the obj of an ORDEM_DIE order -----------------------------------

enum : uint16_t {
    DEATH_NO_CAUSE = 0,
    DEATH_DESTROYED = 1,
    DEATH_MINE = 2,
    DEATH_PLAYER_ELIMINATED = 3,
};

// --- object flags (the 32-bit flag word of tObject) ------------------------------------

enum : uint32_t {
    OBJF_REDRAW = 1u << 0,             // the screen marks the object's cells dirty and clears it
    OBJF_SELECTED = 1u << 1,           // selected by the local human
    OBJF_PARTNER_SELECTED = 1u << 2,   // selected by the other human of a shared side
    OBJF_COMMANDABLE = 1u << 3,        // on the map and takes orders; only such units start queued orders
    OBJF_UNEXPLORED_CACHE = 3u << 4,   // cache of isUnexplored: 0 no, 1 yes, 3 recompute
    OBJF_HIDDEN_CACHE = 3u << 6,       // cache of isHidden, same encoding
    OBJF_HIDDEN_PREVIOUS = 3u << 8,    // the hidden cache as it was before the last reset
    OBJF_OFF_MAP = 1u << 10,           // inside a transport or building: no target, searches none
    OBJF_STOP_AT_CENTRE = 1u << 11,    // movement: stop at the next cell's centre
    OBJF_RESTART_LINE = 1u << 12,      // movement: restart the straight-line walk
    OBJF_READY = 1u << 13,             // current order finished or idle: a queue-behind order may start
    OBJF_GUARD = 1u << 14,             // engages and pursues what comes into reach while waiting
    OBJF_ASSIST = 1u << 15,            // answers calls for help
    OBJF_HOVER = 1u << 16,             // under the cursor or inside a spy area preview (local only)
    OBJF_HIT = 1u << 17,               // hit during this turn
    OBJF_BLOCKED = 1u << 18,           // stands blocked while moving
    OBJF_STEPPING = 1u << 19,          // a movement step is under way
    OBJF_AUTO_ABILITIES = 1u << 20,    // advanced setting: automatic abilities on
    OBJF_RETREATED = 1u << 21,         // retreat already ordered
    OBJF_AUTO_SWITCHED = 1u << 22,     // an ability was switched on automatically
    OBJF_INCUBATED = 1u << 23,         // a critter incubation runs in it
    OBJF_PREPAID = 1u << 24,           // construction paid in full in advance
    OBJF_SELF_REPAIR = 1u << 25,       // robot-side building repairing itself
    OBJF_CLOAKED_NOW = 1u << 26,       // the cloak latch: lasts one turn after the source stops
    OBJF_CLOAKED_SET = 1u << 27,       // set by the cloak's source every turn; both bits are set
                                       // on a change of owner (allegiance re-checked meanwhile)
    OBJF_CLOAKED = OBJF_CLOAKED_NOW | OBJF_CLOAKED_SET,
    OBJF_UNTARGETABLE_NOW = 1u << 28,  // the same one-turn latch for "cannot be targeted"
    OBJF_UNTARGETABLE_SET = 1u << 29,
    OBJF_UNTARGETABLE = OBJF_UNTARGETABLE_NOW | OBJF_UNTARGETABLE_SET,
    OBJF_STATUS_DIRTY = 1u << 30,      // status indicator must be redrawn (worked this turn)
    OBJF_HOLOGRAM = 1u << 31,          // a hologram: takes none of the orders that need a real unit
};

// The per-turn step of the two one-turn latches: bit 27 moves into bit 26 and
// bit 29 into bit 28, and the source bits clear, so a latch outlives its
// source by exactly one turn.
constexpr uint32_t ageTurnLatches(uint32_t flags) {
    const uint32_t moved = (flags & (OBJF_CLOAKED_SET | OBJF_UNTARGETABLE_SET)) >> 1;
    return (flags & ~(OBJF_CLOAKED | OBJF_UNTARGETABLE)) | moved;
}

// --- name tables -----------------------------------------------------------------------------

// Indexed by value; the debug overlay and the unit dump print them.
extern const char* const kOrderNames[kOrderCodeCount];
extern const char* const kStateNames[kStateCount];
extern const char* const kMoveGuardNames[kMoveGuardCount];

// The name of value n, or null for a value outside the table (the unit dump
// then prints the number with a question mark).
const char* orderName(int n);
const char* unitStateName(int n);
const char* guardStateName(int n);
