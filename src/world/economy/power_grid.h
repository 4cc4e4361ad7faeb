// The power grid: which building receives how much power. Buildings of the
// first side link to every linked building within their power radius whose
// radius reaches back, and linked buildings form networks with summed
// production and demand; buildings of the second side sit in one pool per
// owner. Also the network summaries, the low-power alert, the placement
// preview and test, and the overlay's state.
//
// Network ids: 0 not in the grid, 1..239 linked networks (always dense:
// 1..networkCount-1 are in use), 240 + owner the owner's pool.
#pragma once
#include <cstdint>

#include "base/save_body.h"
#include "world/map/directions.h"

constexpr int32_t kPowerObjects = 4096;
constexpr int32_t kPowerNetworkIds = 256;
constexpr int32_t kFirstPowerPool = 240;
constexpr int32_t kPowerLinks = 4096;         // node 0 is never used
constexpr int32_t kPowerPreviewMax = 32;
constexpr int32_t kLowPowerAlertSpacing = 900;

constexpr int32_t OVERLAY_NONE = -1;
constexpr int32_t OVERLAY_ALL = -2;

#pragma pack(push, 1)
struct tNetworkInfo {
    uint16_t count;   // members counted for the centre; 0 = not valid
    uint8_t owner;    // majority owner
    uint8_t x;        // mean cell
    uint8_t y;
    uint8_t spread;   // mean Chebyshev distance from the mean cell
};
struct tPowerLink {
    uint16_t object;
    uint16_t next;    // 0 ends a list
};
#pragma pack(pop)
static_assert(sizeof(tNetworkInfo) == 6);
static_assert(sizeof(tPowerLink) == 4);

// What the grid needs of the guard map, the scenario, the minimap and the
// interface.
struct tPowerGridHooks {
    // The full sight disc of `radius` (the shape of heading 8) as offsets in
    // the disc's order; returns the count. Null: reported, and no building
    // finds a neighbour.
    int32_t (*sightDisc)(int32_t radius, const tCellOffset** cells) = nullptr;
    // cLista::inCircle: cell (x, y) lies within `radius` of the centre.
    // Null: reported, and no cell does.
    int (*inCircle)(int32_t centreX, int32_t centreY, int32_t x, int32_t y, int32_t radius) = nullptr;
    // The object is hidden from the local player. Null: visible.
    int (*isHidden)(uint16_t id) = nullptr;
    // A forced minimap ping at a cell, and the low-power message (strings[457]
    // with its sound). Null: nothing shown.
    void (*ping)(int32_t x, int32_t y) = nullptr;
    void (*lowPowerMessage)() = nullptr;
    // The screen rectangle between two linked buildings needs redrawing;
    // b = 0 stands for the placement preview's cell.
    void (*markLinkDirty)(uint16_t a, uint16_t b) = nullptr;
};
extern tPowerGridHooks powerGridHooks;

class cPowerGrid {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cPowerGrid();
    ~cPowerGrid() { release(); }
    cPowerGrid(const cPowerGrid&) = delete;
    cPowerGrid& operator=(const cPowerGrid&) = delete;

    // Allocates the link pool from the heap; false when it cannot.
    bool init();
    void release();
    // The map's size: only interior cells (1..w-2, 1..h-2) link.
    void setMapSize(int32_t width, int32_t height);

    // --- membership ---
    // A first-side building enters: the network id, or 0 when it is in the
    // grid already or no network id is left.
    int32_t connect(uint16_t id, int32_t production, int32_t demand);
    // A second-side building enters its owner's pool: 240 + owner, or 0.
    int32_t addUnlinked(uint16_t id, int32_t production, int32_t demand);
    void remove(uint16_t id);
    // Replaces the production and demand the grid holds for a building; its
    // network's sums (and for a linked network the owner's and the overall
    // sums) move by the differences. False when it is not in the grid.
    bool replaceAmounts(uint16_t id, int32_t production, int32_t demand);

    // --- questions ---
    // Any out pointer may be null. received = demand x production / demand
    // of the network (truncating); 0 outside the grid or without demand.
    void query(uint16_t id, int32_t* production, int32_t* demand, int32_t* received) const;
    // A lab's or factory's work rate in 1/256: received x 256 / demand, 256
    // without a demand (the caller limits it by damage).
    int32_t workRate(uint16_t id) const;
    tNetworkInfo networkInfo(int32_t network);
    // Once per turn for the local player; `turn` is tickSyncAtual.
    void lowPowerAlert(int32_t player, int32_t turn);
    int32_t previewLinks(int32_t x, int32_t y, int32_t radius);
    int wouldLink(int32_t x, int32_t y, int32_t radius, int32_t networkA, int32_t networkB) const;

    // --- overlay state (drawn by the battle screen) ---
    void showNetworkOf(uint16_t id);
    void showAll();
    void hide();
    // Per frame: the efficiency the overlay shows, 25..100.
    int32_t markOverlay();
    int32_t overlayNetwork() const { return overlayNetwork_; }
    // The overlay shows the building: it is in the shown network, or in any
    // linked network while all are shown.
    bool overlayShows(uint16_t id) const { return inPool(id) && inShownSet(id); }
    // The placement preview's buildings and cell.
    uint16_t previewMember(int32_t i) const { return i >= 0 && i < previewCount_ ? previewList_[i] : 0; }
    int32_t previewX() const { return previewX_; }
    int32_t previewY() const { return previewY_; }
    int32_t overlayEfficiency() const { return overlayEfficiency_; }

    // --- state (saved games, sync dump, tests, benchmarks) ---
    uint8_t group(uint16_t id) const { return id < kPowerObjects ? group_[id] : 0; }
    int32_t networkCount() const { return networkCount_; }
    int32_t networkProduction(int32_t network) const { return validId(network) ? groupGen_[network] : 0; }
    int32_t networkDemand(int32_t network) const { return validId(network) ? groupNeed_[network] : 0; }
    int32_t playerProduction(int32_t p) const { return validOwner(p) ? playerGen_[p] : 0; }
    int32_t playerDemand(int32_t p) const { return validOwner(p) ? playerNeed_[p] : 0; }
    int32_t totalProduction() const { return totalGen_; }
    int32_t totalDemand() const { return totalNeed_; }
    int32_t linkCount() const { return linkCount_; }
    // Link nodes that could not be had from the pool since the grid last ran empty.
    int32_t droppedLinks() const { return droppedLinks_; }
    // The neighbours of a building, in list order; returns the count.
    int32_t neighbours(uint16_t id, uint16_t* out, int32_t capacity) const;
    int32_t previewCount() const { return previewCount_; }
    int32_t nextAlertTurn() const { return nextAlertTurn_; }

private:
    static bool validId(int32_t network) { return network >= 0 && network < kPowerNetworkIds; }
    static bool validOwner(int32_t p) { return p >= 0 && p < 8; }
    static bool inPool(uint16_t id) { return id > 0 && id < kPowerObjects; }
    bool interior(int32_t x, int32_t y) const {
        return x >= 1 && x < mapWidth_ - 1 && y >= 1 && y < mapHeight_ - 1;
    }
    int32_t radiusOf(uint16_t id) const;
    bool reaches(uint16_t from, uint16_t to) const;
    uint16_t linkedBuildingAt(int32_t x, int32_t y) const;
    int32_t disc(int32_t radius, const tCellOffset** cells) const;
    int32_t mergeNetworks(int32_t a, int32_t b);
    void moveMembers(int32_t from, int32_t to);
    void freeNetworkId(int32_t g);
    void addLink(uint16_t a, uint16_t b);
    void addNode(uint16_t holder, uint16_t named);
    void freeLinks(uint16_t id);
    void splitAfterRemoval(uint16_t id, int32_t g);
    void floodNetwork(uint16_t start, int32_t network);
    void resumStragglers(int32_t g);
    // Links were dropped or a split ran out of ids: a network's members may
    // then not all be reachable through its links.
    bool partsMayShareIds() const { return droppedLinks_ != 0 || sharedIds_; }
    void addSums(uint16_t id, int32_t network);
    void eraseOverlay();
    void clearInfoCache();
    bool inShownSet(uint16_t id) const;

    tNetworkInfo infoCache_[kPowerNetworkIds];
    uint16_t previewList_[kPowerPreviewMax];
    int32_t playerGen_[8];
    int32_t playerNeed_[8];
    int32_t groupGen_[kPowerNetworkIds];
    int32_t groupNeed_[kPowerNetworkIds];
    uint8_t group_[kPowerObjects];
    uint8_t visited_[kPowerObjects];
    uint16_t adj_[kPowerObjects];
    uint16_t objGen_[kPowerObjects];
    uint16_t objNeed_[kPowerObjects];
    int32_t networkCount_ = 1;
    int32_t freeLink_ = 1;
    int32_t linkCount_ = 0;
    tPowerLink* links_ = nullptr;
    int32_t overlayNetwork_ = OVERLAY_NONE;
    int32_t overlayEfficiency_ = 0;
    int32_t totalGen_ = 0;
    int32_t totalNeed_ = 0;
    int32_t previewCount_ = 0;
    int32_t previewX_ = 0;
    int32_t previewY_ = 0;
    int32_t nextAlertTurn_ = 0;
    int32_t droppedLinks_ = 0;
    bool sharedIds_ = false;
    int32_t mapWidth_ = 256;
    int32_t mapHeight_ = 256;
};

extern cPowerGrid* powerGrid;
