// Timed sight grants won by espionage (`sightSpy`): for a number of turns a
// spying player sees what a target player sees; while the spy is allied with
// the local player the target's sight is shared into the local sight grid.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/save_body.h"

constexpr int kSightSpyEntries = 16;

struct tSpyGrant {
    uint8_t src;    // spying player
    uint8_t alvo;   // target player
    uint16_t cont;  // turns left
};
static_assert(sizeof(tSpyGrant) == 4);

// Calls into work above the world layer (remembered buildings) and into the
// reconnaissance above sight (remembered sites), installed at start-up.
struct tSightSpyHooks {
    // cGhostBuildings::forgetPlayer: drop the remembered buildings of `player`.
    void (*forgetGhostBuildings)(int32_t player) = nullptr;
    // Refresh the spy's remembered resource sites that now hold a ground object
    // of `target` (type, owner, site bytes and the command layer's tick).
    void (*refreshRememberedSites)(int32_t spy, int32_t target) = nullptr;
};
extern tSightSpyHooks sightSpyHooks;

class cSightSpy {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cSightSpy() = default;

    // 1 when the grant was recorded. A grant of 0 turns, players outside 0..7
    // or a full table are refused (0, nothing changes).
    int grant(int32_t src, int32_t alvo, int32_t turns);
    void tick();
    int has(int32_t src, int32_t alvo) const;
    void reapply(int32_t player);
    void revoke(int32_t player);

    // Saved form: the 16 entries {src, alvo, cont} then the int32 count (68
    // bytes). A restore is refused (0, unchanged) unless the count is 0..16 and
    // every used entry names players 0..7 with turns left.
    static constexpr size_t kSavedBytes = kSightSpyEntries * 4 + 4;
    std::vector<uint8_t> save() const;
    int restore(const uint8_t* bytes, size_t size);
    // The sync dump's table: "Sight Spy", then one line per entry.
    void dump(std::FILE* out) const;

    int32_t count() const { return count_; }
    const tSpyGrant& entry(int32_t i) const { return vetSpy[i]; }
    int32_t refusedGrants() const { return refused_; }

private:
    static bool countsForLocalView(int32_t player);
    static void share(int32_t alvo);

    tSpyGrant vetSpy[kSightSpyEntries] = {};
    int32_t count_ = 0;
    int32_t refused_ = 0;
    bool refusalLogged_ = false;
};

extern cSightSpy* sightSpy;
