// The unit market: neutral until its simulation lands.
#include "world/market.h"

// Gives the market's callers fixed answers: number queries return 0, commands do nothing, and the
// section parser returns a non-null text. The constructor's fill of tipoVenda_ is the only write
// to an object's state. The global pointer starts null and no body here sets it, so code that uses
// it must cope with null.
tMarketHooks marketHooks;
cMarket* market = nullptr;

// The output section is left as the caller passed it, whatever the bytes hold.
const char* parseMarketSection(const uint8_t*, size_t, tMarketSection&) { return "not built"; }
// Looping by reference covers the whole array, whatever its length.
cMarket::cMarket() { for (int32_t& s : tipoVenda_) s = -1; }
int cMarket::load(const std::string&, const char*) { return 0; }
int cMarket::take(const tMarketSection&) { return 0; }
void cMarket::resetForBattle(const int32_t*) {}
void cMarket::rebuildPool() {}
void cMarket::tick() {}
void cMarket::updatePrices() {}
void cMarket::updatePrice(int32_t) {}
int32_t cMarket::gaussianDeviation(int32_t) { return 0; }
void cMarket::sortOffers() {}
void cMarket::normaliseStock() {}
void cMarket::setSetting(int32_t, int32_t) {}
int32_t cMarket::unitSalePrice(uint16_t) const { return 0; }
int32_t cMarket::goodPrice(int32_t) const { return 0; }
int32_t cMarket::offerPrice(int32_t) const { return 0; }
// Neither pointer is written, so a caller must not read those values after a 0.
int cMarket::findOffer(int32_t, int32_t*, int32_t*) const { return 0; }
int cMarket::offerHolds(int32_t, int32_t) const { return 0; }
void cMarket::addPendingSale(int32_t) {}
void cMarket::cancelPendingSale(int32_t) {}
void cMarket::receiveUnit(uint16_t) {}
void cMarket::sellOffer(uint16_t, int32_t, int32_t, int32_t) {}
void cMarket::refreshOfferTexts() {}
const char* cMarket::offerText(int32_t) const { return ""; }
void cMarket::buildCommandList() {}
void cMarket::removeCommand(int32_t) {}
int cMarket::marketPowered(uint16_t) { return 0; }
void cMarket::sellUnitCommand(uint16_t) {}
void cMarket::buyOfferCommand(int32_t) {}
void cMarket::orderBuyOffer(uint16_t, int32_t) {}
int32_t cMarket::saleRefusal(uint16_t) { return 0; }
void cMarket::buildSaleText(uint16_t) {}
void cMarket::hideTooltip() {}
void cMarket::setStock(int32_t, int32_t) {}
std::string cMarket::dump() const { return {}; }
int32_t cMarket::curveAt(int32_t) const { return 0; }
void cMarket::clampSettings() {}
void cMarket::afterStockChange(int32_t) {}
