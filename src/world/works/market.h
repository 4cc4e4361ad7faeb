// The unit market shared by all players of a battle: offers drawn by weight,
// prices that follow a curve by stock with a random deviation, purchases of
// offers, sales of units, and the texts and command lists of its page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/save_body.h"
#include "base/tooltip_clip.h"
#include "world/map/map_header.h"

struct tOrder;

constexpr int32_t kMarketGoods = 11;        // unit types 0..10
constexpr int32_t kMarketSlots = 8;         // offers on show at once
constexpr int32_t kMarketPoolSize = 128;    // weighted pool of goods
// kMarketSettings (13 ints of tMarketHeader) comes with the map header.
constexpr int32_t kMarketCommands = 12;
constexpr int32_t kMarketTooltipLines = 5;
constexpr int32_t kMarketTooltipLineSize = 100;
// The unit limit a purchase respects (living units of the counted types).
constexpr int32_t kMarketUnitLimit = 150;

// Commands of the market page: offer buttons 129..136, then the page's own.
constexpr int32_t MARKETCMD_OFFER = 129;
constexpr int32_t MARKETCMD_SELL = 128;
constexpr int32_t MARKETCMD_SELL_MODE = 139;

// The market settings: the section's header, the map header's copy and the
// live values that triggers change.
struct tMarketHeader {
    int32_t marketLevel;
    int32_t maxOffers;
    int32_t goodWeights[kMarketGoods];
};
static_assert(sizeof(tMarketHeader) == kMarketSettings * 4);

// The "[MARKET]" section as read, before it is taken over.
struct tMarketSection {
    tMarketHeader header{};
    int32_t curve[kMarketPoolSize]{};    // N <= 2 * 63 + 1 percent values
    int32_t curveCount = 0;
    int32_t baseOffset = 0;
    int32_t deviation = 0;
    int32_t levels = 0;                  // M
    int32_t rerollPeriod[16]{};
    int32_t addPeriod[16]{};
    int32_t offersAdded[16]{};
    int32_t normalisePeriod[16]{};
};
constexpr int32_t kMarketMaxLevels = 16;
constexpr int32_t kMarketMaxCurve = 127;

// Parses the section's bytes; "" when accepted, else why it was refused.
const char* parseMarketSection(const uint8_t* bytes, size_t size, tMarketSection& out);

// The sale tooltip of the sell mode: what it says and what it was built for.
struct tMarketTooltip {
    char lines[kMarketTooltipLines][kMarketTooltipLineSize]{};
    int32_t lineCount = 0;
    int32_t shown = 0;
    uint16_t object = 0;
    int32_t objectHp = -1;      // or the packed cell when built for an empty cell
};

// Calls into the interface and the command road; each may be null and then
// does nothing (none changes a synchronised result). Messages go through
// timerHooks.showMessage, texts through upkeepHooks.gameString and the
// computer player's events through removalHooks.aiEvent.
struct tMarketHooks {
    // The text of an offer hotspot (129 + slot) changed.
    void (*offerTextChanged)(int32_t hotspot, const char* text) = nullptr;
    // The tooltip's rectangle must be redrawn.
    void (*tooltipHidden)() = nullptr;
    // The unit bought at `building` is ready (minimap and ready sound).
    void (*unitReady)(uint16_t unit, uint16_t building) = nullptr;
    // The interface's pending order (sell and buy commands).
    void (*setPendingOrder)(const tOrder& order) = nullptr;
    // An interface sound (32-bit constant).
    void (*playSound)(int32_t soundConstant) = nullptr;
    // Queues an order for an object on the command road (the computer player).
    void (*queueOrder)(uint16_t id, const tOrder& order) = nullptr;
};
extern tMarketHooks marketHooks;

class cMarket {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cMarket();
    // 1 when the data file's section was read and taken over; 0 (the market
    // unchanged) when it is missing or refused, the reason logged.
    int load(const std::string& dataFilePath, const char* tag);
    // Takes over a parsed section; 1 on success.
    int take(const tMarketSection& section);
    // The live settings from a map header's 13 ints, or the section's when null.
    void resetForBattle(const int32_t* headerInts);
    void rebuildPool();
    void tick();
    void updatePrices();
    void updatePrice(int32_t good);
    int32_t gaussianDeviation(int32_t scale);
    void sortOffers();
    void normaliseStock();

    // --- settings (map header, triggers 53..55): clamped to what the data holds ---
    // word 0 level, 1 maximum offers, 2..12 weights of goods 0..10.
    void setSetting(int32_t word, int32_t value);

    // --- prices ---
    int32_t unitSalePrice(uint16_t id) const;
    int32_t goodPrice(int32_t good) const;
    int32_t offerPrice(int32_t slot) const;
    int findOffer(int32_t good, int32_t* slot, int32_t* price) const;
    int offerHolds(int32_t good, int32_t slot) const;

    // --- unit flow ---
    void addPendingSale(int32_t good);
    void cancelPendingSale(int32_t good);
    void receiveUnit(uint16_t id);
    void sellOffer(uint16_t building, int32_t good, int32_t slot, int32_t price);

    // --- the page ---
    void refreshOfferTexts();
    const char* offerText(int32_t slot) const;
    void buildCommandList();
    int32_t commandCount() const { return commandCount_; }
    int32_t command(int32_t i) const { return i >= 0 && i < commandCount_ ? commands_[i] : 0; }
    void removeCommand(int32_t command);
    static int marketPowered(uint16_t building);
    void sellUnitCommand(uint16_t id);
    void buyOfferCommand(int32_t button);
    void orderBuyOffer(uint16_t building, int32_t slot);
    // Why the local player may not sell the unit (a string index), 0 when he may.
    static int32_t saleRefusal(uint16_t id);
    // The tooltip for the object under the cursor (0 for an empty cell at cell).
    void buildSaleText(uint16_t id);
    void hideTooltip();
    const tMarketTooltip& tooltip() const { return tooltip_; }
    // The rectangle the sale-price tooltip stays inside, clipped to the screen.
    void setTooltipClip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth,
                        int32_t screenHeight) {
        tooltipClip_ = clipToScreen(x, y, width, height, screenWidth, screenHeight);
    }
    const tTooltipClip& tooltipClip() const { return tooltipClip_; }

    // --- state (saved games, the synchronisation dump, tests) ---
    const tMarketHeader& liveHeader() const { return live_; }
    const tMarketHeader& sectionHeader() const { return section_.header; }
    int32_t poolCount() const { return poolCount_; }
    int32_t poolEntry(int32_t i) const { return i >= 0 && i < poolCount_ ? pool_[i] : -1; }
    int32_t level() const { return level_; }
    int32_t maxOffers() const { return maxOffers_; }
    int32_t offersOnSale() const { return quantVenda_; }
    int32_t offer(int32_t slot) const { return slot >= 0 && slot < kMarketSlots ? tipoVenda_[slot] : -1; }
    int32_t deviation(int32_t good) const { return validGood(good) ? desvVenda_[good] : 0; }
    int32_t stock(int32_t good) const { return validGood(good) ? estoque_[good] : 0; }
    int32_t pending(int32_t good) const { return validGood(good) ? estoqueTemp_[good] : 0; }
    int32_t halfCurve() const { return h_; }
    int32_t tickSubst() const { return tickSubst_; }
    int32_t restockCount() const { return contReposicao_; }
    int32_t normaliseCount() const { return contNormalizacao_; }
    int32_t salePrice(int32_t good) const { return validGood(good) ? precoVenda_[good] : 0; }
    void setTickSubst(int32_t v) { tickSubst_ = v; }
    void setStock(int32_t good, int32_t v);
    bool loaded() const { return section_.curveCount > 0; }
    // The market's state in the order the synchronisation dump prints it.
    std::string dump() const;

private:
    static bool validGood(int32_t g) { return g >= 0 && g < kMarketGoods; }
    int32_t curveAt(int32_t index) const;
    void clampSettings();
    void afterStockChange(int32_t good);

    tMarketSection section_{};
    tMarketHeader live_{};
    int32_t pool_[kMarketPoolSize]{};
    int32_t poolCount_ = 0;
    int32_t tickSubst_ = 0;
    int32_t contReposicao_ = 0;
    int32_t contNormalizacao_ = 0;
    int32_t h_ = 0;
    int32_t level_ = 0;
    int32_t maxOffers_ = 0;
    int32_t quantVenda_ = 0;
    int32_t tipoVenda_[kMarketSlots];
    int32_t desvVenda_[kMarketGoods]{};
    int32_t precoVenda_[kMarketGoods]{};
    int32_t estoque_[kMarketGoods]{};
    int32_t estoqueTemp_[kMarketGoods]{};
    char offerTexts_[kMarketSlots][160]{};
    tMarketTooltip tooltip_{};
    tTooltipClip tooltipClip_{};
    int32_t commands_[kMarketCommands]{};
    int32_t commandCount_ = 0;
};

extern cMarket* market;

// The orders of the market: the sale of an offer, and the pending sales of a unit type.
void marketSellOffer(uint16_t building, int good, int slot, uint16_t price);
void marketCountSale(uint16_t building, int type, int delta);
// The market's price for an order that names one (ORDEM_SELL_UNIT,
// ORDEM_BUY_UNIT, ORDEM_GOTO_MARKET) is worked out on every machine when the
// turn runs; the price the sender put in the order is replaced. false when the
// order names nothing the market offers or buys.
bool repriceMarketOrder(uint16_t unit, tOrder& order);
