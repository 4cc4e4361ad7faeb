// Unit upkeep: once per turn every player is charged for his units in
// proportion to his maintenance level, plus a surcharge that grows with the
// square of the unit count; what a player cannot pay becomes a lower
// maintenance state toward which each unit's own maint byte drifts.
#pragma once
#include <cstdint>
#include <string>

#include "base/save_body.h"
#include "objects/type_info.h"

struct tObject;

constexpr int32_t kMaintenancePlayers = 8;

// Tuning values from the battle constants (32-bit constants 192..196).
struct tMaintenanceTuning {
    int32_t divisor = 1000;        // D: a unit costs price x m / (D x 100) credits per turn
    int32_t upwardPeriod = 1;      // turns between upward steps of a unit's maint byte
    int32_t downwardPeriod = 1;    // turns between downward steps
    int32_t surchargeClass0 = 0;   // K0
    int32_t surchargeClass1 = 0;   // K1
};
// The tuning is part of the simulation, so every machine reads it from the
// same battle constants section, never from the interface table of its own
// side and resolution.
inline constexpr const char* kMaintenanceConstSection = "[CONST_HUM_640]";
constexpr int32_t kMaintenanceConstCount = 197;  // the table must reach constant 196
// Reads the tuning from that section of the data file; false (and `out`
// untouched) when the section is missing or too short, `error` says which.
bool loadMaintenanceTuning(const std::string& dataFile, tMaintenanceTuning& out, std::string& error);

// levelScaled: a quarter of the value always, the rest in proportion to level.
// Inline: weapon damage asks it for every armed unit a survey counts.
inline int32_t levelScaled(int32_t value, int32_t level) {
    const int64_t base = int64_t(value) * 25 / 100;
    return int32_t(base + (int64_t(value) - base) * level / 100);
}

class cMaintenance {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cMaintenance();

    void setTuning(const tMaintenanceTuning& tuning) { tuning_ = tuning; }
    const tMaintenanceTuning& tuning() const { return tuning_; }

    // Once per turn, early in the per-turn object update.
    void tick();
    // Once per turn for every object of the unit list, in list order.
    void chargeUnit(uint16_t id);
    // chargeUnit for a record of the unit list whose type record (of its
    // type id) the pass already holds.
    void chargeUnit(tObject& unit, const tTypeInfo& type);
    // Once per turn after the unit pass: the economy debits what is due.
    void collect();
    // The advisor's upkeep rate measure (compared with 1000).
    int32_t costRate(int32_t player) const;

    // --- state (saved games, sync dump, tests) ---
    int32_t accumulated(int32_t p) const { return valid(p) ? accManutencao_[p] : 0; }
    int32_t paidLevel(int32_t p) const { return valid(p) ? manutencaoReal_[p] : 0; }
    int32_t counted(int32_t p, int32_t unitClass) const {
        return valid(p) && (unitClass == 0 || unitClass == 1) ? contVeic_[p][unitClass] : 0;
    }
    int32_t sumPrices(int32_t p) const { return valid(p) ? sumPrices_[p] : 0; }
    bool stepsUp() const { return flagTickManutencaoMelhor_ != 0; }
    bool stepsDown() const { return flagTickManutencaoPior_ != 0; }
    // The 44 words in their saved order.
    static constexpr int32_t kWords = 44;
    void saveWords(int32_t out[kWords]) const;
    void loadWords(const int32_t in[kWords]);

private:
    static bool valid(int32_t p) { return p >= 0 && p < kMaintenancePlayers; }
    // A zero divisor from the constants counts as 1: the data kit never
    // writes one, and the machines must agree on what happens if one comes.
    static int64_t divisorOf(int64_t value) { return value < 1 ? 1 : value; }
    int32_t levelOf(int32_t p) const;
    int64_t upkeepPerUnit(uint16_t type, int32_t price, int32_t level);
    void addSurcharge(int32_t p, int32_t m);
    void collectFrom(int32_t p);

    int32_t accManutencao_[kMaintenancePlayers];
    int32_t manutencaoReal_[kMaintenancePlayers];
    int32_t contVeic_[kMaintenancePlayers][2];
    int32_t sumPrices_[kMaintenancePlayers];
    int32_t tickManutencaoMelhor_ = 0;
    int32_t tickManutencaoPior_ = 0;
    int32_t flagTickManutencaoMelhor_ = 0;
    int32_t flagTickManutencaoPior_ = 0;
    tMaintenanceTuning tuning_;

    // The last upkeep computed for each type, by the price, level and
    // divisor it was computed for: the unit pass charges the same few types
    // at the same levels turn after turn, and each charge costs two 64-bit
    // divisions. Not saved: a miss only computes again.
    struct tUpkeepMemo {
        uint64_t key = 0;  // 0 never matches: a charged level is 1..100
        int64_t perUnit = 0;
    };
    tUpkeepMemo upkeepMemo_[kTypeCount];
};

extern cMaintenance* maintenance;
