// The sight fields of the effects that see: mines and freeze fields, reveal
// markers, the missile that has come down, carried flags and the map sweep.
#include "world/combat/effect_sight.h"

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/effects.h"

namespace {

bool liveUnitId(uint16_t id) { return id != 0 && objectLists && objectLists->isUnit(id); }

// A mine's sight is kept as a 16-bit radius; the mine adds and drops it cut
// to the largest disc.
void mineSight(const tObject& o, tEffectSight& out) {
    out.x = o.xCel;
    out.y = o.yCel;
    const uint16_t r = o.get<uint16_t>(OFS_FX_AREA);
    out.radius = r == 0 ? 0 : uint16_t(cLista::clampRadius(r));
}

// A carried flag sees with its carrier's sight, which the marker moves with it.
void carriedSight(const tObject& o, tEffectSight& out) {
    out.x = o.xCel;
    out.y = o.yCel;
    const uint16_t carrier = o.get<uint16_t>(OFS_FX_SOURCE);
    out.radius = uint16_t(liveUnitId(carrier) ? cLista::sightRadiusOf(carrier) : 0);
}

// The sweep's line and direction. While it clears, the line it stands on is
// the next one to be taken back, so the last line already cleared (one step
// behind) is reported: everything past it is still held.
void sweepSight(const tObject& o, tEffectSight& out) {
    out.sweepDir = o.get<uint8_t>(OFS_FX_HEADING) & 3;
    out.sweepX = o.get<uint8_t>(OFS_FX_CELL_X);
    out.sweepY = o.get<uint8_t>(OFS_FX_CELL_Y);
    if (o.state != FXST_SWEEP_CLEAR) return;
    switch (out.sweepDir) {
    case 0: --out.sweepY; break;
    case 1: ++out.sweepY; break;
    case 2: ++out.sweepX; break;
    default: --out.sweepX; break;
    }
}

}  // namespace

int effectSightOf(uint16_t fx, tEffectSight& out) {
    if (fx == 0 || !objectLists || !objectLists->isFx(fx)) return 0;
    const tObject& o = objectPool[fx];
    out = {};
    out.state = o.state;
    switch (o.tipo) {
    case 79:
    case 205:
        mineSight(o, out);
        return 1;
    case 84:
    case 136:
        out.x = o.get<uint8_t>(OFS_FX_CELL_X);
        out.y = o.get<uint8_t>(OFS_FX_CELL_Y);
        out.radius = o.get<uint8_t>(OFS_FX_RADIUS);
        return 1;
    case 110:  // sees its landing cell once it has come out of hiding
        out.x = o.get<uint8_t>(OFS_FX_TARGET_X);
        out.y = o.get<uint8_t>(OFS_FX_TARGET_Y);
        out.radius = typeInfoOrEmpty(12).blastOuterRadius();
        return 1;
    case 186:
        carriedSight(o, out);
        return 1;
    case 188:
        sweepSight(o, out);
        return 1;
    default:
        return 0;
    }
}
