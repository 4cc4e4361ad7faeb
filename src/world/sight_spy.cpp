// Timed sight grants: recording, the per-turn countdown, and sharing the
// target's sight into the local view while the spy is allied with the local
// player.
#include "world/sight_spy.h"

#include "base/log_file.h"
#include "world/lista.h"
#include "world/player_table.h"

cSightSpy* sightSpy = nullptr;
tSightSpyHooks sightSpyHooks;

namespace {

constexpr int32_t kMaxGrantTurns = 0xFFFF;  // cont is 16 bits

bool isPlayer(int32_t p) { return p >= 0 && p < kSightPlayers; }

}  // namespace

bool cSightSpy::countsForLocalView(int32_t player) {
    return players && players->relation(player, players->localPlayer()) == STATUS_ALLY;
}

void cSightSpy::share(int32_t alvo) {
    if (lista) lista->shareVision(alvo);
    if (sightSpyHooks.forgetGhostBuildings) sightSpyHooks.forgetGhostBuildings(alvo);
}

// The table holds 16 grants; a seventeenth is refused on every machine alike
// (counted, logged once) rather than written past the table, and so is a grant
// of no turns, which would otherwise live for 65,536 turns.
int cSightSpy::grant(int32_t src, int32_t alvo, int32_t turns) {
    const bool full = count_ >= kSightSpyEntries;
    if (full || turns <= 0 || turns > kMaxGrantTurns || !isPlayer(src) || !isPlayer(alvo)) {
        ++refused_;
        if (full && !refusalLogged_) {
            refusalLogged_ = true;
            logLine("Sight Spy: the grant table is full; a grant was refused");
        }
        return 0;
    }
    if (countsForLocalView(src)) share(alvo);
    vetSpy[count_++] = {uint8_t(src), uint8_t(alvo), uint16_t(turns)};
    if (sightSpyHooks.refreshRememberedSites) sightSpyHooks.refreshRememberedSites(src, alvo);
    return 1;
}

void cSightSpy::tick() {
    for (int32_t i = 0; i < count_;) {
        if (--vetSpy[i].cont != 0) {
            ++i;
            continue;
        }
        if (countsForLocalView(vetSpy[i].src) && lista) lista->unshareVision(vetSpy[i].alvo);
        // The last entry takes this place and is counted down in this pass too.
        vetSpy[i] = vetSpy[--count_];
        vetSpy[count_] = {};
    }
}

int cSightSpy::has(int32_t src, int32_t alvo) const {
    for (int32_t i = 0; i < count_; ++i)
        if (vetSpy[i].src == src && vetSpy[i].alvo == alvo) return 1;
    return 0;
}

void cSightSpy::reapply(int32_t player) {
    for (int32_t i = 0; i < count_; ++i)
        if (vetSpy[i].src == player) share(vetSpy[i].alvo);
}

void cSightSpy::revoke(int32_t player) {
    for (int32_t i = 0; i < count_; ++i)
        if (vetSpy[i].src == player && lista) lista->unshareVision(vetSpy[i].alvo);
}
