// The synchronisation texts: the short state text and the whole-world dump.
// Both are written in the C locale so that every machine prints the same
// digits whatever the user's settings.
#include "save/sync_dump.h"

#include <cstdio>
#include <cstring>
#include <locale.h>

#include "base/random.h"
#include "battle/commands/bat_info.h"
#include "objects/object_lists.h"
#include "world/player_table.h"

cSyncText::cSyncText(char* buffer, size_t capacity)
    : buffer_(buffer), limit_(capacity > kSyncSlack ? capacity - kSyncSlack : 0) {
    if (capacity) buffer_[0] = 0;
}

void cSyncText::put(const char* format, ...) {
    if (full_) return;
    // The room for the text proper; the closing line is kept free behind it.
    const size_t mark = sizeof kSyncTruncatedLine - 1;
    const size_t room = limit_ > length_ + mark ? limit_ - length_ - mark : 0;
    va_list args;
    va_start(args, format);
    const int n = room ? std::vsnprintf(buffer_ + length_, room + 1, format, args) : -1;
    va_end(args);
    if (n >= 0 && size_t(n) <= room) {
        length_ += size_t(n);
        return;
    }
    full_ = true;
    if (limit_ >= length_ + mark) {
        std::memcpy(buffer_ + length_, kSyncTruncatedLine, mark);
        length_ += mark;
    }
    if (limit_) buffer_[length_] = 0;
}

namespace {

// Switches the calling thread to the C locale for one text.
class tCLocale {
public:
    tCLocale() : c_(newlocale(LC_ALL_MASK, "C", locale_t(0))), old_(c_ ? uselocale(c_) : locale_t(0)) {}
    ~tCLocale() {
        if (!c_) return;
        uselocale(old_);
        freelocale(c_);
    }
    tCLocale(const tCLocale&) = delete;
    tCLocale& operator=(const tCLocale&) = delete;

private:
    locale_t c_;
    locale_t old_;
};

int32_t playerCount() { return players ? players->count() : 0; }
double rndState() { return rnd ? double(rnd->seed()) : 0.0; }

}  // namespace

size_t writeSyncStateText(char* buffer, size_t capacity) {
    tCLocale c;
    cSyncText t(buffer, capacity);
    t.put("%.1f", rndState());
    for (int32_t p = 0; p < playerCount(); ++p) t.put("%d", players->info(p)->credits);
    const tInterf* i = interf;
    // In this order: fog of war off, the debug button, no damage to own
    // objects, see all units, fast build.
    if (i)
        t.put("%d%d%d%d%d", i->fogOfWar == 0, i->objectDebugEnabled != 0, i->ownUnitsInvulnerable != 0,
              i->revealMap != 0, i->fastOwnWork != 0);
    else
        t.put("00000");
    if (const cObjectLists* l = objectLists)
        t.put("%u%u%u%u%u%u%d%d", unsigned(l->topoAllocUnit()), unsigned(l->topoAllocFx()), unsigned(l->topoFree()),
              unsigned(l->lastFree()), unsigned(l->unitAtual()), unsigned(l->fxAtual()), l->units(), l->effects());
    return t.length();
}

void writeDumpWorld(cSyncText& t);

size_t writeSyncDumpText(char* buffer, size_t capacity) {
    tCLocale c;
    cSyncText t(buffer, capacity);
    writeDumpWorld(t);
    return t.length();
}
