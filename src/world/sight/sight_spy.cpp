// Timed sight grants: recording, the per-turn countdown, and sharing the
// target's sight into the local view while the spy is allied with the local
// player.
#include "world/sight/sight_spy.h"

#include <cstring>

#include "base/byte_codec.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "world/player_table.h"
#include "world/sight/lista.h"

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
    // Buildings remembered from before would stay drawn over what is now seen.
    if (hookInstalled(sightSpyHooks.forgetGhostBuildings, "sightSpy.forgetGhostBuildings"))
        sightSpyHooks.forgetGhostBuildings(alvo);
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

std::vector<uint8_t> cSightSpy::save() const {
    std::vector<uint8_t> out(kSavedBytes);
    ByteWriter w(out.data(), out.size());
    for (int i = 0; i < kSightSpyEntries; ++i) {
        w.u8(4 * size_t(i), vetSpy[i].src);
        w.u8(4 * size_t(i) + 1, vetSpy[i].alvo);
        w.u16(4 * size_t(i) + 2, vetSpy[i].cont);
    }
    w.i32(kSightSpyEntries * 4, count_);
    return out;
}

int cSightSpy::restore(const uint8_t* bytes, size_t size) {
    if (size != kSavedBytes) return 0;
    ByteReader in(bytes, size);
    const int32_t count = in.i32(kSightSpyEntries * 4);
    if (count < 0 || count > kSightSpyEntries) return 0;
    tSpyGrant entries[kSightSpyEntries];
    for (int i = 0; i < kSightSpyEntries; ++i) {
        entries[i] = {in.u8(4 * size_t(i)), in.u8(4 * size_t(i) + 1), in.u16(4 * size_t(i) + 2)};
        if (i < count && (!isPlayer(entries[i].src) || !isPlayer(entries[i].alvo) || entries[i].cont == 0)) return 0;
    }
    std::memcpy(vetSpy, entries, sizeof vetSpy);
    count_ = count;
    return 1;
}

void cSightSpy::dump(std::FILE* out) const {
    std::fprintf(out, "Sight Spy\n");
    for (int32_t i = 0; i < count_; ++i)
        std::fprintf(out, "vetSpy[%2d]%8d%8d%8d\n", i, vetSpy[i].src, vetSpy[i].alvo, vetSpy[i].cont);
}
