// Unit upkeep per turn, the quadratic surcharge, and the drift of each
// unit's maintenance state toward what its owner paid for.
#include "world/economy/maintenance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/const_table.h"
#include "base/saturate.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/mirror_check.h"
#include "world/player_table.h"

cMaintenance* maintenance = nullptr;

namespace {

// A double truncated toward zero into the int32 range (a plain conversion of
// an out-of-range double is undefined).
int64_t truncated(double value) {
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (!(value < 2147483648.0)) return INT32_MAX;
    return int64_t(std::trunc(value));
}

// Types that never pay upkeep nor drift.
bool isExempt(uint16_t type) { return type == 11 || type == 49 || type == 50; }
// Types that pay upkeep but do not count for the surcharge.
bool isSurchargeFree(uint16_t type) { return type == 0 || type == 1 || type == 25 || type == 31; }

// One period counter: the flag is set on the last turn of each period.
void stepPeriod(int32_t& counter, int32_t& flag, int32_t period) {
    if (counter >= period - 1) {
        counter = 0;
        flag = 1;
    } else {
        ++counter;
        flag = 0;
    }
}

}  // namespace

bool loadMaintenanceTuning(const std::string& dataFile, tMaintenanceTuning& out, std::string& error) {
    cConstTable table;
    // Appended in place: g++ 12 warns of a false overflow (-Wstringop-overflow)
    // in a chain of string + text built through the precompiled header.
    if (table.load(dataFile, kMaintenanceConstSection) != 1) {
        error = "cannot read the upkeep constants ";
        error.append(kMaintenanceConstSection).append(" of ").append(dataFile);
        return false;
    }
    if (table.count() < kMaintenanceConstCount) {
        error = "the upkeep constants ";
        error.append(kMaintenanceConstSection).append(" of ").append(dataFile).append(" hold ");
        error.append(std::to_string(table.count())).append(" values, fewer than ");
        error.append(std::to_string(kMaintenanceConstCount));
        return false;
    }
    out.divisor = table.value32(192);
    out.upwardPeriod = table.value32(193);
    out.downwardPeriod = table.value32(194);
    out.surchargeClass0 = table.value32(195);
    out.surchargeClass1 = table.value32(196);
    return true;
}

cMaintenance::cMaintenance() {
    std::memset(accManutencao_, 0, sizeof accManutencao_);
    std::memset(manutencaoReal_, 0, sizeof manutencaoReal_);
    std::memset(contVeic_, 0, sizeof contVeic_);
    std::memset(sumPrices_, 0, sizeof sumPrices_);
}

// Inline here (its only file): the unit pass asks it for every unit.
inline int32_t cMaintenance::levelOf(int32_t p) const {
    const tPlayerState* state = players ? players->state(p) : nullptr;
    if (!state) return 0;
    // Levels arrive checked by their command; a stray saved value is held to 0..100.
    const int32_t level = state->maint;   // a copy: the record is packed
    return std::clamp(level, 0, 100);
}

void cMaintenance::tick() {
    // A period below one turn (zero from the constants) steps every turn
    // rather than never.
    stepPeriod(tickManutencaoMelhor_, flagTickManutencaoMelhor_, tuning_.upwardPeriod);
    stepPeriod(tickManutencaoPior_, flagTickManutencaoPior_, tuning_.downwardPeriod);
    std::memset(contVeic_, 0, sizeof contVeic_);
    std::memset(sumPrices_, 0, sizeof sumPrices_);
}

// Inline here (its only file): the unit pass charges every unit with it.
inline int64_t cMaintenance::upkeepPerUnit(uint16_t type, int32_t price, int32_t level) {
    // price << 16 needs more than 32 bits for prices from 32768 on.
    const auto compute = [&] { return (int64_t(price) << 16) / divisorOf(int64_t(tuning_.divisor) * 100 / level); };
    const uint64_t key =
        uint64_t(uint16_t(price)) | uint64_t(uint8_t(level)) << 16 | uint64_t(uint32_t(tuning_.divisor)) << 32;
    tUpkeepMemo& memo = upkeepMemo_[type];
    if (memo.key != key) {
        memo.key = key;
        memo.perUnit = compute();
    }
    VESKARN_MIRROR_CHECK(memo.perUnit == compute(), "upkeep per unit of a type");
    return memo.perUnit;
}

void cMaintenance::chargeUnit(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    tObject& unit = objectPool[id];
    if (const tTypeInfo* type = typeInfo(unit.tipo)) chargeUnit(unit, *type);
}

void cMaintenance::chargeUnit(tObject& unit, const tTypeInfo& t) {
    const tTypeInfo* type = &t;
    const int32_t p = unit.player;
    if (type->kind != TYPEKIND_UNIT || unit.state == ST_DYING || !valid(p) || isExempt(unit.tipo) ||
        (unit.flags & OBJF_HOLOGRAM))
        return;
    const int32_t m = levelOf(p);
    if (m != 0) {
        sumPrices_[p] = addSaturated(sumPrices_[p], type->price);
        const int64_t perUnit = upkeepPerUnit(unit.tipo, type->price, m);
        accManutencao_[p] = addSaturated(accManutencao_[p], perUnit);
        if (!isSurchargeFree(unit.tipo)) contVeic_[p][type->side == 1 ? 1 : 0] += 1;
    }
    const int32_t level = unit.get<uint8_t>(OFS_MAINT);
    if (level < manutencaoReal_[p] && flagTickManutencaoMelhor_) unit.set<uint8_t>(OFS_MAINT, uint8_t(level + 1));
    if (level > manutencaoReal_[p] && flagTickManutencaoPior_) unit.set<uint8_t>(OFS_MAINT, uint8_t(level - 1));
}

// n units of a class cost as much as one unit of price n x n x K / 256.
void cMaintenance::addSurcharge(int32_t p, int32_t m) {
    const double base = double(divisorOf(tuning_.divisor)) * 100.0 / m;
    const int32_t coefficient[2] = {tuning_.surchargeClass0, tuning_.surchargeClass1};
    for (int32_t c = 0; c < 2; ++c) {
        const double n = contVeic_[p][c];
        const double h = n * n * coefficient[c] * 256.0;
        sumPrices_[p] = addSaturated(sumPrices_[p], truncated(h / 65536));
        accManutencao_[p] = addSaturated(accManutencao_[p], truncated(h / base));
    }
}

void cMaintenance::collectFrom(int32_t p) {
    if (players->hasFinished(p)) {
        accManutencao_[p] = 0;
        manutencaoReal_[p] = 100;
        contVeic_[p][0] = contVeic_[p][1] = 0;
        sumPrices_[p] = 0;
        return;
    }
    const int32_t a = economy->available(p);
    const int32_t m = levelOf(p);
    if (m != 0) addSurcharge(p, m);
    const int32_t due = accManutencao_[p] >> 16;
    if (a >= due && a != 0) {
        economy->debit(p, due, CRED_MAINT);
        accManutencao_[p] &= 0xFFFF;
        manutencaoReal_[p] = m;
        return;
    }
    // Only what is there is paid: a balance below zero pays nothing (a debit
    // of a negative amount would hand out money).
    const int32_t paid = std::max(a, 0);
    economy->debit(p, paid, CRED_MAINT);
    economy->bookShortfall(p, due - paid, CRED_MAINT);
    accManutencao_[p] &= 0xFFFF;
    manutencaoReal_[p] = due == 0 ? 0 : int32_t(int64_t(paid) * m / due);
}

void cMaintenance::collect() {
    if (!players || !economy) return;
    const int32_t count = std::min(players->count(), kMaintenancePlayers);
    for (int32_t p = 0; p < count; ++p) collectFrom(p);
}

int32_t cMaintenance::costRate(int32_t p) const {
    if (!valid(p) || !players || players->hasFinished(p)) return 0;
    const int32_t m = levelOf(p);
    if (m == 0) return 0;
    return int32_t(sumPrices_[p] / divisorOf(tuning_.divisor / (3 * m)));
}

void cMaintenance::saveWords(int32_t out[kWords]) const {
    int32_t* w = out;
    w = std::copy_n(accManutencao_, kMaintenancePlayers, w);
    w = std::copy_n(manutencaoReal_, kMaintenancePlayers, w);
    w = std::copy_n(&contVeic_[0][0], 2 * kMaintenancePlayers, w);
    w = std::copy_n(sumPrices_, kMaintenancePlayers, w);
    *w++ = tickManutencaoMelhor_;
    *w++ = tickManutencaoPior_;
    *w++ = flagTickManutencaoMelhor_;
    *w++ = flagTickManutencaoPior_;
}

void cMaintenance::loadWords(const int32_t in[kWords]) {
    const int32_t* w = in;
    std::copy_n(w, kMaintenancePlayers, accManutencao_);
    std::copy_n(w += kMaintenancePlayers, kMaintenancePlayers, manutencaoReal_);
    std::copy_n(w += kMaintenancePlayers, 2 * kMaintenancePlayers, &contVeic_[0][0]);
    std::copy_n(w += 2 * kMaintenancePlayers, kMaintenancePlayers, sumPrices_);
    w += kMaintenancePlayers;
    tickManutencaoMelhor_ = w[0];
    tickManutencaoPior_ = w[1];
    flagTickManutencaoMelhor_ = w[2];
    flagTickManutencaoPior_ = w[3];
    // Saved words are outside input: what is due cannot be negative and a
    // paid level is a percent, so the byte drift never wraps.
    for (int32_t p = 0; p < kMaintenancePlayers; ++p) {
        accManutencao_[p] = std::max(accManutencao_[p], 0);
        manutencaoReal_[p] = std::clamp(manutencaoReal_[p], 0, 100);
    }
}
