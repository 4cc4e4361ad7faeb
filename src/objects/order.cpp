/*
 * Answers questions about order codes, packs orders into bytes and back, and turns order and state
 * numbers into names for text output. Each yes/no question about a code reads a constant bit set
 * that the compiler fills from the lists below, so the functions share no changing state and need
 * no set-up call. The packing pair carries an order's fields through a byte buffer without judging
 * them. The name tables are indexed directly by value, so their order must follow the numbering of
 * the codes and states.
 */
#include "objects/order.h"

#include <iterator>

#include "base/byte_codec.h"

namespace {

// One bit per order code, built once from the code lists so that the
// predicates are a shift and a mask in the hot paths of the order queue.
struct tCodeSet {
    uint64_t low = 0;   // codes 0..63
    uint64_t high = 0;  // codes 64..92
    // Expects a bare code, already in range: unlike has(), it neither masks nor checks. The one is
    // widened to 64 bits before shifting, since a plain int could not reach the upper bits. Code
    // 70, for example, sets bit 6 of high.
    constexpr void add(int code) {
        if (code < 64) low |= uint64_t(1) << code;
        else high |= uint64_t(1) << (code - 64);
    }
    constexpr bool has(int code) const {
        // Bits outside the mask are dropped first, so a code answers the same with or without
        // them. The range check must follow, as a masked value may still lie past the last code;
        // such a value belongs to no set.
        code &= ORDER_CODE_MASK;
        if (code >= kOrderCodeCount) return false;
        return code < 64 ? ((low >> code) & 1) != 0 : ((high >> (code - 64)) & 1) != 0;
    }
};

// A code left off this list answers false, and so it does in makeInternal(). Neither the order of
// the entries nor a repeated entry matters, because add() only sets bits.
constexpr tCodeSet makeInstant() {
    tCodeSet s;
    for (int c : {ORDEM_ADV_SETTINGS, ORDEM_NITRO, ORDEM_FAST_REPEAT, ORDEM_INVULNERABILITY,
                  ORDEM_STEALTH, ORDEM_ICBM, ORDEM_NAPALM, ORDEM_REPAIR_RB, ORDEM_CLONE,
                  ORDEM_HOLOGRAM, ORDEM_CAMOUFLAGE, ORDEM_SHIELD, ORDEM_QUAD_DAMAGE, ORDEM_NOVA,
                  ORDEM_AMPLIFY, ORDEM_RELEASE_FLAG, ORDEM_AUTO_RESEARCH})
        s.add(c);
    return s;
}

constexpr tCodeSet makeInternal() {
    tCodeSet s;
    for (int c : {ORDEM_NONE, ORDEM_DIE, ORDEM_MOVE_FORM, ORDEM_HELP, ORDEM_ABOMINABLE,
                  ORDEM_MORPH_VAMPIRE})
        s.add(c);
    return s;
}

// Every code holds a reference except those whose obj is an operand (a cause
// of death, a type, an index, a research id, a player, packed settings).
constexpr tCodeSet makeReferencing() {
    tCodeSet s;
    for (int c = 0; c < kOrderCodeCount; ++c) {
        // A new code counts as a reference unless it is excluded here. The spy codes are tested as
        // a range, so any code numbered between its two ends is taken as an operand too.
        const bool operand = c == ORDEM_DIE || c == ORDEM_MAKE || c == ORDEM_CANCEL_MAKE ||
                             c == ORDEM_HARASS || c == ORDEM_ADV_SETTINGS ||
                             c == ORDEM_RESEARCH || c == ORDEM_SELL_UNIT ||
                             (c >= ORDEM_SPY_INFO && c <= ORDEM_SPY_RESEARCH_STEAL) ||
                             c == ORDEM_CANCEL_REPAIR_RB || c == ORDEM_AUTO_RESEARCH;
        if (!operand) s.add(c);
    }
    return s;
}

constexpr tCodeSet kInstant = makeInstant();
constexpr tCodeSet kInternal = makeInternal();
constexpr tCodeSet kReferencing = makeReferencing();

}  // namespace

// Fills offsets 0 to 5, with obj split low byte first: 0x1234 puts 0x34 at offset 3 and 0x12 at
// offset 4. The order byte goes out unmasked. Any change to this layout must be made in
// readOrder() as well.
void writeOrder(const tOrder& order, uint8_t out[kOrderBytes]) {
    out[0] = order.order;
    out[1] = order.x;
    out[2] = order.y;
    storeLe<uint16_t>(out + 3, order.obj);
    out[5] = order.path;
}

// Accepts whatever the bytes hold; whether the code exists is a separate question for
// isKnownOrder().
tOrder readOrder(const uint8_t in[kOrderBytes]) {
    tOrder order;
    order.order = in[0];
    order.x = in[1];
    order.y = in[2];
    order.obj = loadLe<uint16_t>(in + 3);
    order.path = in[5];
    return order;
}

bool isInstantOrder(int code) { return kInstant.has(code); }
bool isInternalOrder(int code) { return kInternal.has(code); }
// True tells how to read obj, not that it names a live object; ORDEM_NONE answers true as well.
bool orderHoldsReference(int code) { return kReferencing.has(code); }
bool isKnownOrder(int code) { return (code & ORDER_CODE_MASK) < kOrderCodeCount; }

// The position is the code, so a new name goes at the place of its number. The size check below
// cannot notice two swapped names.
const char* const kOrderNames[] = {
    "ORDEM_NONE", "ORDEM_GUARD", "ORDEM_MOVE", "ORDEM_ATTACK", "ORDEM_DIE",
    "ORDEM_MOVE_FORM", "ORDEM_HELP", "ORDEM_HOLD_POS", "ORDEM_MAKE", "ORDEM_CANCEL_MAKE",
    "ORDEM_BUILD", "ORDEM_REPAIR", "ORDEM_DEMOLISH", "ORDEM_EXIT_POINT", "ORDEM_GATHER",
    "ORDEM_RETURN", "ORDEM_RETREAT", "ORDEM_ABOMINABLE", "ORDEM_ESCORT", "ORDEM_PATROL",
    "ORDEM_LOAD", "ORDEM_TRANSPORT", "ORDEM_UNLOAD", "ORDEM_SCOUT", "ORDEM_SCATTER",
    "ORDEM_HARASS", "ORDEM_ADV_SETTINGS", "ORDEM_AIRSTRIKE", "ORDEM_NITRO", "ORDEM_SABOTAGE",
    "ORDEM_INSTALL_MINE", "ORDEM_FAST_REPEAT", "ORDEM_INVULNERABILITY", "ORDEM_RESEARCH",
    "ORDEM_STOP_RESEARCH", "ORDEM_STEALTH", "ORDEM_SELL_UNIT", "ORDEM_BUY_UNIT",
    "ORDEM_GOTO_MARKET", "ORDEM_DOMINATION", "ORDEM_MORPH_VAMPIRE", "ORDEM_INCUBATION",
    "ORDEM_SPY_INFO", "ORDEM_SPYFOG", "ORDEM_SPY_RESEARCH", "ORDEM_SPY_SIGHT", "ORDEM_SPY_LOCK",
    "ORDEM_SPY_ICBM", "ORDEM_SPY_INFO_RB", "ORDEM_SPY_FOG_RB", "ORDEM_SPY_RESEARCH_RB",
    "ORDEM_SPY_SIGHT_RB", "ORDEM_SPY_LOCK_RB", "ORDEM_SPY_ICBM_RB", "ORDEM_SPY_RESEARCH_STEAL",
    "ORDEM_CANCEL_ESPIONAGE", "ORDEM_MAKE_VIRUS", "ORDEM_CANCEL_VIRUS", "ORDEM_INCENDIARY",
    "ORDEM_KAMIKAZE", "ORDEM_ICBM", "ORDEM_NAPALM", "ORDEM_MORPH", "ORDEM_DEMOLISH_RB",
    "ORDEM_REPAIR_RB", "ORDEM_LOAD_RB", "ORDEM_TRANSPORT_RB", "ORDEM_UNLOAD_RB",
    "ORDEM_RECYCLE_UNIT", "ORDEM_REPAIR_UNIT", "ORDEM_GOTO_RECYCLE", "ORDEM_GOTO_REPAIR",
    "ORDEM_CANCEL_REPAIR_RB", "ORDEM_CLONE", "ORDEM_HOLOGRAM", "ORDEM_CAMOUFLAGE",
    "ORDEM_TELEPORT", "ORDEM_SHIELD", "ORDEM_QUAD_DAMAGE", "ORDEM_RADIOACTIVE_FOG", "ORDEM_NOVA",
    "ORDEM_ENERGY_STEAL", "ORDEM_INCINERATE", "ORDEM_AMPLIFY", "ORDEM_SCATTER_AUTO",
    "ORDEM_INCENDIARY_AUTO", "ORDEM_DOMINATION_AUTO", "ORDEM_INCUBATION_AUTO",
    "ORDEM_RADIOACTIVE_FOG_AUTO", "ORDEM_INCINERATE_AUTO", "ORDEM_RELEASE_FLAG",
    "ORDEM_AUTO_RESEARCH", "ORDEM_INSTALL_FREEZE",
};

const char* const kStateNames[] = {
    "ST_NONE", "ST_GUARD", "ST_ATTACK", "ST_DYING", "ST_TREE", "ST_TREE_BURNING",
    "ST_DEAD_TREE_BURNING", "ST_DEAD_TREE_SMOKING", "ST_DEAD_TREE", "ST_MAKING", "ST_INIT_BUILD",
    "ST_BUILD", "ST_INCOMPLETE", "ST_INIT_REPAIR", "ST_REPAIR", "ST_INIT_DEMOLISH", "ST_DEMOLISH",
    "ST_DEMOLISHED", "ST_INIT_GATHER", "ST_GATHER", "ST_PROCESSING", "ST_CALC_RETURN",
    "ST_INIT_RETURN", "ST_RETURN", "ST_REFINING", "ST_RETREAT", "ST_CRITTER", "ST_ABOMINABLE",
    "ST_ESCAPING", "ST_GENERATING_ENERGY", "ST_ESCORT", "ST_PATROL", "ST_LOAD", "ST_LOAD_DOWN",
    "ST_LOAD_UP", "ST_WAIT_TRANSPORT", "ST_UNLOAD", "ST_UNLOAD_DOWN", "ST_UNLOAD_UP",
    "ST_TAKEOFF", "ST_SCOUT", "ST_HARASS_ATTACK", "ST_HARASS_RETREAT", "ST_AIRSTRIKE",
    "ST_AIRSTRIKE_RETURN", "ST_COUNTDOWN", "ST_SABOTAGE", "ST_SABOTAGE_DEPLOY",
    "ST_SABOTAGE_RETURN", "ST_INSTALL_MINE", "ST_RESEARCH", "ST_MARKET", "ST_GOTO_MARKET",
    "ST_DOMINATION", "ST_MORPH_ABOMINABLE", "ST_INCUBATION", "ST_INCENDIARY", "ST_INTELLIGENCE",
    "ST_ABO_BIRTH", "ST_MORPH", "ST_LOAD_RB", "ST_WAIT_TRANSPORT_RB", "ST_UNLOAD_RB",
    "ST_RECYCLE", "ST_GOTO_RECYCLE", "ST_GOTO_REPAIR", "ST_RADIOACTIVE_FOG", "ST_INIT_STEAL",
    "ST_STEAL", "ST_INCINERATE", "ST_DD_STATIC", "ST_DD_EXPLO", "ST_DD_SMOKE",
    "ST_HARASS_ATTACKING", "ST_HARASS_WAIT", "ST_FLAG", "ST_BOX", "ST_SCATTER", "ST_KAMIKAZE",
    "ST_TELEPORT", "ST_EXTRACTING", "ST_LOADING_RB", "ST_FREEZE", "ST_INSTALL_FREEZE",
    "ST_INSTALL_FREEZE_PREP", "ST_INSTALL_FREEZE_WAIT", "ST_INSTALL_FREEZE_END", "ST_DD_INFRA",
};

// Numbered apart from kStateNames: 3 is ST_MOVE here but ST_DYING there.
const char* const kMoveGuardNames[] = {
    "ST_GUARD_WAITING", "ST_GUARD_ATACANDO", "ST_GUARD_BLOCKED", "ST_MOVE",
    "ST_GUARD_ATACANDO_INDEFESO",
};

// The tables must name every value: a short list would leave null entries.
static_assert(std::size(kOrderNames) == kOrderCodeCount);
static_assert(std::size(kStateNames) == kStateCount);
static_assert(std::size(kMoveGuardNames) == kMoveGuardCount);

// The number is not masked here, unlike in the predicates, so a code with extra bits set can give
// null or another order's name. Callers must be ready for null.
const char* orderName(int n) {
    return (n >= 0 && n < kOrderCodeCount) ? kOrderNames[n] : nullptr;
}

const char* unitStateName(int n) {
    return (n >= 0 && n < kStateCount) ? kStateNames[n] : nullptr;
}

const char* guardStateName(int n) {
    return (n >= 0 && n < kMoveGuardCount) ? kMoveGuardNames[n] : nullptr;
}
