// The debug unit dump.
#include "world/sync/unit_dump.h"

#include <cstdio>

#include "base/app_state.h"
#include "base/log_file.h"
#include "base/string_table.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "world/player_table.h"
#include "world/map/hero_records.h"

namespace {

// Without a player table nobody counts as allied, and shownName then treats every critter as
// hostile.
bool alliedWithLocal(int32_t owner) {
    return players && players->relation(owner, players->localPlayer()) == STATUS_ALLY;
}

// The size becomes the precision of %.*s, which stops the read at the end of the field when there
// is no terminator.
struct tName {
    const char* text;
    int size;  // the field's size: a name that fills it has no terminator
};

// The name a player sees for the unit: an allied hologram says so, a hostile
// critter hides what it is.
tName shownName(const tObject& o) {
    constexpr int kTypeName = sizeof(tTypeInfo::name), kHeroName = sizeof(tHeroInfo::name);
    // The order of the tests decides: an allied hologram wins over everything, and a type 51
    // critter without an allied owner reads as type 50 before its hero record is looked up.
    if ((o.flags & OBJF_HOLOGRAM) && alliedWithLocal(o.player)) return {strings ? (*strings)[90] : "", 255};
    if ((o.tipo == 50 || o.tipo == 51) && !alliedWithLocal(o.player)) return {typeInfoOrEmpty(50).name, kTypeName};
    if (const tHeroInfo* hero = heroRecord(o.variant)) return {hero->name, kHeroName};
    return {typeInfoOrEmpty(o.tipo).name, kTypeName};
}

struct tDumpCounts {
    int veicAer = 0, veicTer = 0, constr = 0, neutrals = 0;
};

void dumpUnit(std::FILE* f, uint16_t id, tDumpCounts& n) {
    const tObject& o = objectPool[id];
    std::fprintf(f, "Object %d:\n", id);
    const tName name = shownName(o);
    std::fprintf(f, "Type        = %.*s\n", name.size, name.text);
    // An order or state without a name is printed as its number with a question mark, so the dump
    // still shows the value.
    const int code = orderCode(o.order.order);
    if (const char* name = orderName(code))
        std::fprintf(f, "Order       = %s %d (%d,%d)\n", name, o.order.obj, o.order.x, o.order.y);
    else
        std::fprintf(f, "Order       = %d? %d (%d,%d)\n", code, o.order.obj, o.order.x, o.order.y);
    if (const char* name = unitStateName(o.state)) std::fprintf(f, "State       = %s\n", name);
    else std::fprintf(f, "State       = %d ?\n", o.state);
    if (const char* name = guardStateName(o.stMoveGuard)) std::fprintf(f, "stMoveGuard = %s\n", name);
    else std::fprintf(f, "stMoveGuard = %d ?\n", int(o.stMoveGuard));
    std::fprintf(f, "xCel,yCel   = (%d,%d)\n", o.xCel, o.yCel);
    std::fprintf(f, "refCont     = %d\n", o.refCont);
    std::fprintf(f, "player      = %d\n\n", int(o.player));
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    // The neutral owner is tested first, so a neutral building adds to neutrals and not to constr;
    // each dumped unit lands in exactly one counter.
    if (o.player == kNeutralPlayer) ++n.neutrals;
    else if (t.kind == TYPEKIND_BUILDING) ++n.constr;
    else if (t.ground) ++n.veicTer;
    else ++n.veicAer;
}

}  // namespace

bool writeUnitDumpTo(const std::string& folder) {
    if (!objectLists) return false;
    const std::string path = plat::joinPath(folder, "UNITDUMP.TXT");
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        logLine("Unit dump: cannot write %s", path.c_str());
        return false;
    }
    std::fprintf(f, "UNIT DUMP:\n\n");
    tDumpCounts n;
    // The walk keeps its position inside objectLists, so it is restarted here; id 0 ends it.
    objectLists->beginUnitWalk();
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit()) dumpUnit(f, id, n);
    std::fprintf(f, "Number of FXs:         %d\n", objectLists->effects());
    std::fprintf(f, "Number of units:       %d\n", objectLists->units());
    std::fprintf(f, "   Number of veicAer:  %d\n", n.veicAer);
    std::fprintf(f, "   Number of veicTer:  %d\n", n.veicTer);
    std::fprintf(f, "   Number of constr:   %d\n", n.constr);
    std::fprintf(f, "   Number of neutrals: %d\n\n", n.neutrals);
    // The error flag is read before fclose, since the stream is gone afterwards. fclose stands
    // first in the test below so that the file is closed even after a failed write, and a failed
    // final flush also gives false.
    const bool written = std::ferror(f) == 0;
    return std::fclose(f) == 0 && written;
}

void writeUnitDump() { writeUnitDumpTo(pathApp); }
