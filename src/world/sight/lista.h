// The battle's spatial index (`lista`): which guards cover each 16 x 16 square
// of the map, which objects lie in each guard's weapon ring and which one it
// prefers, the circle masks and sight shapes read from "[GUARD_MSK]", and the
// local player's sight grid with its vision-share counts.
//
// The guard lists live in lista.cpp, the sight grid in sight_grid.cpp and the
// target choices in target_selection.cpp; they are one class because they
// share the node pool, the masks and the shapes.
//
// What the movement grid calls on every cell change of a unit:
//   lista->objectLeavesCell(id, oldX, oldY); lista->objectEntersCell(id, newX, newY);
//   and, when the owner's sight counts (lista->sightCounts(owner)):
//   lista->removeSight(oldX, oldY, r, d); lista->addSight(newX, newY, r, d);
//   with d the direction 0..7 of the step and r = lista->sightRadiusOf(id).
// Guards register with addGuard(id, guardRangeOf(id), guardMinRangeOf(id)) when
// they stand still and unregister with removeGuard(id) before they move.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/save_body.h"
#include "world/map/directions.h"
#include "world/map/map_size.h"
#include "world/mirror_check.h"

struct tObject;
struct tTypeInfo;
namespace targetrules {
class cActorRules;
}

constexpr int kGuardNodes = 49152;          // node 0 unused; 1..49151 in the pool
constexpr int kGuardSquares = 256;          // 16 x 16 squares of 16 x 16 cells
constexpr int kGuardObjects = 4096;         // one list and one choice per object id
constexpr int kMaskRadii = 16;              // circle masks and shapes for radius 0..15
constexpr int kMaskSide = 32;               // each mask is 32 x 32 around (16, 16)
constexpr int kMaskBytes = kMaskSide * kMaskSide;
constexpr int kShapeDirections = 9;         // 0..7 leading edges, 8 the full disc
constexpr int kFullDisc = 8;
constexpr int kShapeCount = kMaskRadii * kShapeDirections;
constexpr uint8_t kWholeMapRadius = 255;    // a sight radius that covers the map
constexpr uint8_t kSightNeverExplored = 255;
constexpr uint8_t kSightMaxSources = 254;   // a cell seen by more sources stays at 254
constexpr int kSightPlayers = 8;            // players 0..7 may share sight; 8 never does

// "[GUARD_MSK]" layout.
constexpr size_t kGuardMskCircleOffset = 0;
constexpr size_t kGuardMskBlobSizeOffset = 16384;
constexpr size_t kGuardMskCountsOffset = 16388;
constexpr size_t kGuardMskOffsetsOffset = 16676;
constexpr size_t kGuardMskBlobOffset = 17252;
static_assert(kGuardMskBlobSizeOffset == kMaskRadii * kMaskBytes);
static_assert(kGuardMskOffsetsOffset == kGuardMskCountsOffset + 2 * kShapeCount);
static_assert(kGuardMskBlobOffset == kGuardMskOffsetsOffset + 4 * kShapeCount);

// The leading-edge shapes follow the step directions kDirX/kDirY.

// Four 12-bit ids in two words; the top bytes of the words are the low and
// high byte of the next node's index.
struct tGuardNode {
    uint32_t w0;
    uint32_t w1;
};
static_assert(sizeof(tGuardNode) == 8);

// One (dx, dy) pair of a sight shape.
using tShapeCell = tCellOffset;

// What an effect object contributes to its owner's sight when the owner's
// vision is shared (the effect layer knows where each kind keeps it).
struct tEffectSight {
    uint8_t x = 0, y = 0;         // the effect's cell
    uint16_t radius = 0;          // mines: 16-bit radius; 84/136: radius byte;
                                  // 110: the radius kept for it; 186: the carried object's sight
    uint8_t state = 0;            // type 110: 129 counts; type 188: 151, 152 or 153
    uint8_t sweepDir = 0;         // type 188: 0..3
    uint8_t sweepX = 0, sweepY = 0;
};

// Calls into behaviour that lies above the guard map (weapons, critters,
// effects, the interface), installed at start-up.
struct tListaHooks {
    // tObject::canAttackLayer: 1 when the object may fire at `layer` now.
    int (*canAttackLayer)(uint16_t id, int layer) = nullptr;
    // tObject::weaponDamage of weapon 0 or 1.
    uint16_t (*weaponDamage)(uint16_t id, int weapon) = nullptr;
    // tObject::isCritterHostileTo: non-zero when the critter would attack `other`.
    int (*isCritterHostileTo)(uint16_t critter, uint16_t other) = nullptr;
    // The 16-bit strength counter of an attached effect (a shield).
    uint16_t (*effectStrength)(uint16_t fx) = nullptr;
    // The sight fields of an effect of type 79, 84, 110, 136, 186, 188 or 205.
    int (*effectSight)(uint16_t fx, tEffectSight& out) = nullptr;
};
extern tListaHooks listaHooks;

class cLista {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cLista();
    ~cLista();
    cLista(const cLista&) = delete;
    cLista& operator=(const cLista&) = delete;

    // --- masks and shapes ("[GUARD_MSK]") ---
    // 1 when the section was read and its shapes adopted; 0 (nothing changed)
    // when it is missing or malformed.
    int loadSightShapes(const std::string& dataFile);
    // The section's bytes: refused (0, nothing changed) when a count or an
    // offset leaves the blob, a pair leaves the 32 x 32 mask, or the blob size
    // does not match the bytes.
    int adoptSightShapes(const uint8_t* section, size_t size);
    void freeSightShapes();
    bool hasSightShapes() const { return shapesLoaded_; }
    const tShapeCell* shape(int radius, int dir) const {
        return reinterpret_cast<const tShapeCell*>(shapeBlob.data() + shapeStart[radius][dir]);
    }

    // --- saved form ---
    // The state in field order: nodes, masks, square and object lists, choices,
    // free head, node count, the 144 shape offsets (4 bytes each) and counts,
    // the sight grid and the share counts.
    static constexpr size_t kSavedBytes = kGuardNodes * 8 + kMaskRadii * kMaskBytes + 2 * kGuardSquares +
                                          4 * kGuardObjects + 2 + 4 + 6 * kShapeCount + kGridCellsForSight +
                                          4 * kSightPlayers;
    std::vector<uint8_t> save() const;
    // 1 when the bytes hold a sound state (every list and the free list end,
    // share no node, and together hold every node once; every id and choice
    // lies in the pool; share counts are not negative): it is then taken, the
    // masks and shapes of the data file staying in use. 0 leaves all unchanged.
    int restore(const uint8_t* bytes, size_t size);
    // The checks restore makes, on bytes that may be cut short (null).
    static bool savedFormSound(const uint8_t* bytes, size_t size);
    // Why the saved form is refused (the chain or the field), empty when it is sound.
    static std::string savedFormFault(const uint8_t* bytes, size_t size);
    // Empties every square's and guard's list and frees the whole node pool,
    // as a new guard map has them (what restoring its saved form gives, at a
    // fraction of the cost); the masks, shapes, sight grid and share counts
    // stay.
    void clearGuardLists();

    // --- id lists ---
    // A square's or a guard's list (a head in mapaGuard or listaGuard) is kept
    // as a flat array of ids and the numbers of the nodes it takes; the nodes'
    // words are written only for the saved form (writeNodes). Any other head
    // is a plain chain of nodes, read and written in the pool.
    int listInsert(uint16_t& head, uint16_t id);
    void listRemove(uint16_t& head, uint16_t id);
    void listFree(uint16_t& head);
    bool listContains(const uint16_t& head, uint16_t id) const;
    // The ids of a list in walk order (tests, dumps).
    std::vector<uint16_t> listIds(const uint16_t& head) const;
    // Calls f(id) for the ids of the list in walk order. `head` must be the
    // list's own head, not a copy of it: a square's or a guard's list is read
    // from its flat array.
    template <class F>
    void forEachId(const uint16_t& head, F&& f) const {
        const int list = flatOf(head);
        if (list >= 0 && flat_[list].valid) {
            VESKARN_MIRROR_CHECK(flatSound(list), "a flat guard list");
            for (uint16_t id : flat_[list].ids) f(id);
            return;
        }
        VESKARN_MIRROR_CHECK(list >= 0 || !headOfFlatList(head), "a copied guard list head");
        for (uint16_t n = head; n != 0; n = nextNode(idNodes[n])) {
            const tGuardNode& node = idNodes[n];
            const uint16_t ids[4] = {uint16_t(node.w0 & 0xFFF), uint16_t((node.w0 >> 12) & 0xFFF),
                                     uint16_t(node.w1 & 0xFFF), uint16_t((node.w1 >> 12) & 0xFFF)};
            for (uint16_t id : ids)
                if (id != 0) f(id);
        }
    }
    // Writes the nodes of the flat lists and of the free list into idNodes,
    // which then holds the pool as the saved form has it.
    void writeNodes();
    // False when no guard's in-range list holds `id` (a count kept by the
    // list operations; a list changed behind their back can only make it
    // answer true where a walk would find nothing).
    bool mayBeListed(uint16_t id) const { return listedIn_[id & 0xFFF] != 0; }
    // An object's owner or attack class changed (a capture, a critter
    // provoked or calmed): the guards' lists of attackable entries that may
    // hold it are built anew before their next use.
    void noteAttackClassChanged(uint16_t id) {
        if (mayBeListed(id)) ++foeEpoch_;
    }
    // Inserts refused because the pool was full, and the most nodes ever in use.
    int32_t refusedInserts() const { return refusedInserts_; }
    int32_t nodeHighWater() const { return nodeHighWater_; }

    // --- guards ---
    void addGuard(uint16_t id, int r, int m);
    // Unregisters with the range the guard was registered with.
    void removeGuard(uint16_t id);
    void removeGuard(uint16_t id, int r);
    int isGuard(uint16_t id) const;
    void scanGuardRange(uint16_t id, int r, int m);
    void objectEntersCell(uint16_t id, int x, int y);
    void objectLeavesCell(uint16_t id, int x, int y);
    // objectLeavesCell(id, from) then objectEntersCell(id, to) for one step.
    void objectCrossesCell(uint16_t id, int fromX, int fromY, int toX, int toY);
    void retargetGuardsAt(uint16_t id, int x, int y);
    void rescanGuardsOfTypes(int32_t player, int32_t typeA, int32_t typeB);
    int isCellThreatened(int x, int y, int32_t player) const;
    uint16_t isCellGuardedByType(int x, int y, int32_t player, int32_t type) const;
    static int squareOf(int x, int y) { return ((x & 0xFF) >> 4) * 16 + ((y & 0xFF) >> 4); }

    // --- geometry ---
    // Cell (x, y) lies inside the disc mask of `radius` around the centre.
    int inCircle(int centreX, int centreY, int x, int y, int radius) const;
    int inRangeRing(uint16_t id, int x, int y, int r, int m) const;
    // The target lies within the unit's weapon range and outside its minimum
    // range, seen from the unit's next cell (a building by any footprint cell).
    int inWeaponRange(uint16_t unit, uint16_t target) const;
    // The target's next cell lies within the unit's minimum range.
    int inMinimumRange(uint16_t unit, uint16_t target) const;
    // The weapon range with research, the minimum range and the sight radius of
    // an object, each clamped to the masks (0..15).
    static int guardRangeOf(uint16_t id);
    static int guardMinRangeOf(uint16_t id);
    static int sightRadiusOf(uint16_t id);
    static int clampRadius(int r) { return r < 0 ? 0 : r > kMaskRadii - 1 ? kMaskRadii - 1 : r; }
    // The radius a sight source counts with: 255 covers the map, anything else
    // past the shapes is cut to 15. A source added and removed through this
    // cut always takes away exactly the cells it gave.
    static int sourceRadius(int r) { return r == kWholeMapRadius ? r : clampRadius(r); }

    // The interior cells of the full disc of radius r (0..15) around (x, y),
    // in the shape's order.
    template <class F>
    void forEachDiscCell(int x, int y, int r, F&& f) const {
        if (!hasSightShapes()) return;
        const tShapeCell* s = shape(r, kFullDisc);
        for (int k = 0; k < shapeCount[r][kFullDisc]; ++k) {
            const int cx = x + s[k].dx, cy = y + s[k].dy;
            if (battleMapSize.interior(cx, cy)) f(cx, cy);
        }
    }

    // --- sight grid ---
    void addSight(int x, int y, int r, int d);
    void removeSight(int x, int y, int r, int d);
    void addSightLines(int x, int y);
    void removeSightLines(int x, int y);
    // The count as the player table sets it at battle start, before any sight
    // is added (players outside 0..7 are ignored).
    void setVisionShareCount(int32_t player, int32_t count) {
        if (player >= 0 && player < kSightPlayers) visionShare[player] = count < 0 ? 0 : count;
    }
    void shareVision(int32_t player);
    void unshareVision(int32_t player);
    bool sightCounts(int32_t player) const {
        return player >= 0 && player < kSightPlayers && visionShare[player] != 0;
    }
    void invalidateVisibility(int32_t player);
    void invalidateVisibilityAround(int x, int y, int r);
    void markPlayerObjects(int32_t player);
    uint8_t sightAt(int x, int y) const { return sightGrid[((x & 0xFF) << 8) | (y & 0xFF)]; }

    // --- target selection ---
    uint16_t pickBestTarget(uint16_t id);
    // listInsert(listaGuard[guard], id) then pickBestTarget(guard), with the
    // same list and the same choice, in one walk of the list.
    void insertAndPick(uint16_t guard, uint16_t id);
    uint16_t searchTargetAround(uint16_t id, int r, int m) const;
    int findTargetAround(uint16_t id, int r) const;
    uint16_t nextTargetAfter(uint16_t id, uint16_t previous) const;
    uint16_t pickStrongestTarget(uint16_t id) const;
    uint16_t pickStrongestGroundTarget(uint16_t id) const;
    uint16_t findCritterInRange(uint16_t id) const;
    uint16_t findGroundTargetInRange(uint16_t id) const;
    int32_t countTargets(uint16_t id) const;
    int32_t countSurfaceTargets(uint16_t id) const;
    static uint8_t groundMask(uint16_t id);
    static uint8_t airMask(uint16_t id);

    // The saved state, field by field in this order. The words of nodes in
    // square and guard lists and of free nodes are written by writeNodes
    // (save writes them into its copy); nodeFree and nodeCount stay current.
    tGuardNode idNodes[kGuardNodes];
    uint8_t circleMask[kMaskRadii][kMaskBytes];
    uint16_t mapaGuard[kGuardSquares];
    uint16_t listaGuard[kGuardObjects];
    uint16_t guardBest[kGuardObjects];
    uint16_t nodeFree;
    int32_t nodeCount;
    uint32_t shapeStart[kMaskRadii][kShapeDirections];  // byte offsets into shapeBlob
    uint16_t shapeCount[kMaskRadii][kShapeDirections];
    uint8_t sightGrid[kGridCellsForSight];
    int32_t visionShare[kSightPlayers];

private:
    static uint16_t nextNode(const tGuardNode& n) {
        return uint16_t((n.w0 >> 24) | ((n.w1 >> 24) << 8));
    }
    static void idsOf(const tGuardNode& n, uint16_t ids[4]) {
        ids[0] = uint16_t(n.w0 & 0xFFF);
        ids[1] = uint16_t((n.w0 >> 12) & 0xFFF);
        ids[2] = uint16_t(n.w1 & 0xFFF);
        ids[3] = uint16_t((n.w1 >> 12) & 0xFFF);
    }
    static void setNext(tGuardNode& n, uint16_t next);
    int insertByNodes(uint16_t& head, uint16_t id);
    void removeByNodes(uint16_t& head, uint16_t id);
    static uint16_t slot(const tGuardNode& n, int s);
    static void setSlot(tGuardNode& n, int s, uint16_t id);
    static bool walkSavedChain(const uint8_t* savedNodes, uint16_t head, uint8_t* seen, bool idList,
                               int32_t& marked);
    // Puts `id` after the last id of the list `head` whose last node is
    // `last`, as listInsert does; true when it now comes last in walk order.
    bool appendAfter(const uint16_t& head, uint16_t last, uint16_t id);
    // Counts `id` in or out of listedIn_ when `head` is a guard's list.
    void noteListed(const uint16_t& head, uint16_t id, int delta) { noteListedIn(flatOf(head), id, delta); }
    // The same for flat list number `list` (flatOf), where it is at hand.
    void noteListedIn(int list, uint16_t id, int delta) {
        if (list < kGuardSquares) return;
        uint16_t& count = listedIn_[id & 0xFFF];
        if (delta > 0) ++count;
        else if (count != 0) --count;
    }
    void countListed();
    // The pool's free list is a stack of node numbers (its top is nodeFree):
    // taking and giving a node leave the node's words alone.
    uint16_t takeNode();
    // takeNode for a plain chain, its words cleared.
    uint16_t takeClearedNode();
    void giveNode(uint16_t n);
    // The free stack read off the free list's chain in idNodes.
    void freeFromChain();
    void noteRefusal();
    // inRangeRing for an object and its type record (null: no type).
    bool ringHolds(const tObject& o, const tTypeInfo* t, int x, int y, int r, int m) const;
    template <class F>
    void forEachSquare(int x, int y, int r, F&& f) const;
    template <class F>
    void forEachGuardAt(uint16_t id, int x, int y, F&& f) const;
    template <class F>
    void guardHolding(uint16_t id, uint16_t g, int x, int y, F& f) const;
    // (x, y) lies within radius r of (cx, cy) and outside radius m (both 0..15).
    [[gnu::always_inline]] bool ringAround(int cx, int cy, int x, int y, int r, int m) const {
        const unsigned column = unsigned(x - cx + 16), row = unsigned(y - cy + 16);
        const bool holds = (column | row) < unsigned(kMaskSide) && ((ringRows_[r][m][column] >> row) & 1) != 0;
        VESKARN_MIRROR_CHECK(holds == ringFromMasks(cx, cy, x, y, r, m), "a ring's rows of mask bits");
        return holds;
    }
    // Bit 0: ringAround holds (x, y); bit 1: it holds (x2, y2).
    [[gnu::always_inline]] unsigned ringsAround(int cx, int cy, int x, int y, int x2, int y2, int r, int m) const {
        return (ringAround(cx, cy, x, y, r, m) ? 1u : 0u) | (ringAround(cx, cy, x2, y2, r, m) ? 2u : 0u);
    }
    // ringAround read off the masks themselves.
    bool ringFromMasks(int cx, int cy, int x, int y, int r, int m) const {
        const int dx = x - cx, dy = y - cy;
        if (dx > r || dx < -r || dy > r || dy < -r) return false;
        const int at = (dx + 16) * kMaskSide + dy + 16;
        return circleMask[m][at] == 0 && circleMask[r][at] != 0;
    }
    // Fills ringRows_ from circleMask.
    void buildRingRows();
    // The guard g's ring (with the range it was registered with) holds (x, y).
    [[gnu::always_inline]] inline bool guardRingHolds(uint16_t g, int x, int y) const;
    // Bit 0: the ring holds (x, y); bit 1: it holds (x2, y2).
    [[gnu::always_inline]] inline unsigned guardRingsHold(uint16_t g, int x, int y, int x2, int y2) const;
    void applyShape(int x, int y, int r, int d, int delta);
    void applyWholeMap(int delta);
    void applyLines(int x, int y, int delta);
    void applyPlayerSight(int32_t player, int delta);
    void applyEffectSight(uint16_t fx, int delta);
    void applySweep(const tEffectSight& s, int delta);
    void bumpCell(int x, int y, int delta);

    // The entries of a guard's in-range list that its owner may attack, in
    // list order, each with its place in the list: target choice walks only
    // these, since most of a crowded list are friends. Built for one signature
    // of the owner's attack rules and one epoch of the other objects' classes;
    // kept in step with the list's inserts and removals while both hold.
    struct tFoe {
        uint16_t id;
        uint16_t at;  // place in the list's walk order
    };
    using tRulesSignature = std::array<uint8_t, 12>;
    struct tFoeList {
        std::vector<tFoe> entries;
        uint16_t length = 0;  // ids in the whole list
        bool built = false;
        uint32_t epoch = 0;
        tRulesSignature signature{};
    };
    int guardOfList(const uint16_t& head) const;
    // The attackable entries of `guard`'s list under `rules` (an actor's rules
    // with relations kept), built anew when stale.
    const std::vector<tFoe>& foesOf(uint16_t guard, const targetrules::cActorRules& rules);
    bool foesMatchList(uint16_t guard, const targetrules::cActorRules& rules) const;
    // The attackable entries of `guard`'s list when they are current for
    // rules of this signature (keptSignature), else null.
    const std::vector<tFoe>* currentFoesOf(uint16_t guard, const tRulesSignature& signature) const;
    void noteFoeAppended(const uint16_t& head, uint16_t id, bool atEnd);
    void noteFoeRemoved(const uint16_t& head, uint16_t id, uint16_t at, uint16_t length);
    void noteFoeMoved(const uint16_t& head, uint16_t id, uint16_t at, uint16_t length);
    void forgetFoes(const uint16_t& head);
    void forgetAllFoes();

    // The square and guard lists: ids in walk order and the nodes that hold
    // them in chain order (id k in node k / 4, slot k % 4). A list written
    // with an empty id can hold a gap; it is then kept in its nodes (`valid`
    // false) until it is freed or a removal leaves it packed again.
    struct tFlatList {
        std::vector<uint16_t> ids;
        std::vector<uint16_t> nodes;
        bool valid = true;
        bool unique = true;  // no id twice (only a restored list can hold one twice)
    };
    static constexpr int kFlatLists = kGuardSquares + kGuardObjects;
    // The flat list's number for a square's or a guard's list head, -1 for
    // any other head.
    int flatOf(const uint16_t& head) const;
    tFlatList flatFromNodes(uint16_t head) const;
    // The list takes ceil(length / 4) nodes, its head is its first, no id is empty.
    bool flatSound(int list) const;
    // `head` is the first node of a flat list (a copied head).
    bool headOfFlatList(uint16_t head) const;
    void rebuildAllFlat();
    void writeListNodes(int list, tGuardNode* nodes) const;
    void writeNodesTo(tGuardNode* nodes) const;
    // Every node is free or taken once, the free list's head is its top.
    bool poolSound() const;
    void removeFlat(uint16_t& head, int list, uint16_t id);
    // Fetches what a change to guard g's list reads first: its flat list's
    // and its attackable entries' records, then (once those have come) their
    // arrays, which the searches for an id read anywhere.
    void prefetchListOf(uint16_t g) const {
        __builtin_prefetch(&flat_[kGuardSquares + g]);
        __builtin_prefetch(&foes_[g]);
    }
    static void prefetchBytes(const void* from, size_t bytes) {
        const char* const p = static_cast<const char*>(from);
        for (size_t at = 0; at < bytes && at < 512; at += 64) __builtin_prefetch(p + at);
        if (bytes != 0) __builtin_prefetch(p + bytes - 1);
    }
    void prefetchListArrays(uint16_t g) const {
        const std::vector<uint16_t>& ids = flat_[kGuardSquares + g].ids;
        prefetchBytes(ids.data(), ids.size() * sizeof(uint16_t));
        const std::vector<tFoe>& entries = foes_[g].entries;
        prefetchBytes(entries.data(), entries.size() * sizeof(tFoe));
    }
    void moveToEnd(const uint16_t& head, tFlatList& f, size_t at, uint16_t id);
    // Bit dy + 16 of ringRows_[r][m][dx + 16]: mask r holds (dx, dy), which
    // lies within r of the centre on both axes, and mask m does not. A ring
    // test is then one word read, and a step's two cells of one column
    // share it.
    uint32_t ringRows_[kMaskRadii][kMaskRadii][kMaskSide];
    // The cells of the full disc of radius r that lie outside the disc of
    // the minimum range m (inCircle), in the shape's order: a guard's scan
    // reads them. Built when first asked; forgotten when the shapes change.
    const std::vector<tShapeCell>& ringShape(int r, int m);
    std::vector<tShapeCell> ringShapes_[kMaskRadii][kMaskRadii];
    bool ringShapeBuilt_[kMaskRadii][kMaskRadii] = {};
    std::vector<uint8_t> shapeBlob;             // owns the shapes; released through itself
    bool shapesLoaded_ = false;
    uint8_t registeredRange_[kGuardObjects];    // range a guard was registered with, 255 none
    uint16_t listedIn_[kGuardObjects];          // guard lists (listaGuard) holding each id
    int32_t refusedInserts_ = 0;
    int32_t nodeHighWater_ = 0;
    bool refusalLogged_ = false;
    std::vector<tFoeList> foes_ = std::vector<tFoeList>(kGuardObjects);
    // The guard's rules while insertAndPick lists an object, so the insert
    // and the choice read them once.
    const targetrules::cActorRules* insertRules_ = nullptr;
    // A guard's attack rules with its owner's relations kept. Inside a batch
    // of list changes (a crossing, a scan) nothing changes the players'
    // stances nor a guard's class, so the guards of one class and owner
    // share them: each is read once a batch.
    targetrules::cActorRules keptRulesOf(uint16_t guard);
    // The rules a note beside a guard's attackable entries reads: those of
    // the insert under way, else the batch's, else the guard's own made into
    // `own`. Null, and the entries left to be walked afresh, when they are
    // not the rules the entries were built with.
    const targetrules::cActorRules* rulesOfBuiltList(uint16_t guard, std::optional<targetrules::cActorRules>& own);
    // The batch's kept rules of the guard's class and owner (valid until the
    // batch meets another), null outside a batch.
    const targetrules::cActorRules* batchRulesOf(uint16_t guard);
    class cRulesBatch {
    public:
        explicit cRulesBatch(cLista& l) : l_(l) { ++l_.rulesBatchDepth_; }
        ~cRulesBatch();
        cRulesBatch(const cRulesBatch&) = delete;
        cRulesBatch& operator=(const cRulesBatch&) = delete;

    private:
        cLista& l_;
    };
    int rulesBatchDepth_ = 0;
    std::vector<uint16_t> batchKeys_;                       // class * 256 + owner byte
    // 1 + the place of each key in batchKeys_, 0 for a key the batch has not met.
    std::vector<uint8_t> batchSlot_ = std::vector<uint8_t>(256 * 8, 0);
    std::vector<targetrules::cActorRules> batchRules_;
    std::vector<tFlatList> flat_ = std::vector<tFlatList>(kFlatLists);
    // The guards of the running crossing whose lists the object just left
    // (each list then lacks it, so putting it back needs no search), and
    // whether the insert under way may skip its search.
    std::vector<uint32_t> leftStamp_ = std::vector<uint32_t>(kGuardObjects, 0);
    uint32_t crossing_ = 0;
    bool insertKnownAbsent_ = false;
    // The guards of the running crossing whose rings hold both cells and
    // whose lists move the object to their end at the insert, and whether
    // the insert under way is such a move.
    std::vector<uint32_t> movingStamp_ = std::vector<uint32_t>(kGuardObjects, 0);
    bool moveOnInsert_ = false;
    // The ids a guard's scan has met or found on its list (stamp scanStamp_).
    std::vector<uint32_t> scanSeen_ = std::vector<uint32_t>(kGuardObjects, 0);
    uint32_t scanStamp_ = 0;
    std::vector<uint16_t> freeStack_;
    // The bottom entries of freeStack_ whose words in idNodes are as the
    // saved form has them (not taken since the pool was built, restored or
    // written).
    size_t pristineFree_ = 0;
    // The guards of one step whose rings hold the cell left and the cell entered.
    std::vector<uint16_t> leaving_, entering_;
    uint32_t foeEpoch_ = 0;
};

extern cLista* lista;
