// The market and espionage pages' hooks into the screen and the local view.
#include "app/panel_hooks.h"

#include "battle/panels/help_tips.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/panel_tooltips.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/screen_composition.h"
#include "engine/hotspot_lib.h"
#include "world/works/market.h"
#include "world/intel/intelligence.h"
#include "world/looks/sprite_parts.h"

namespace {

// The steal list's rows and its scroll controls.
constexpr int kFirstStealHotspot = 367, kLastStealHotspot = 374;

void setOfferText(int32_t hotspot, const char* text) {
    if (!hotspotLib || hotspot < 0 || hotspot >= hotspotLib->count()) return;
    hotspotLib->setText(hotspot, text);
    hotspotLib->markDirty(hotspot);
}

void markStealList() {
    if (!hotspotLib) return;
    for (int n = kFirstStealHotspot; n <= kLastStealHotspot && n < hotspotLib->count(); ++n) hotspotLib->markDirty(n);
}

// A building the local player saw at the cell and remembers there.
bool rememberedAt(int x, int y, uint16_t* type, int32_t* owner) {
    const tGhost* g = ghostBuildings ? ghostBuildings->findAt(x, y) : nullptr;
    if (!g || !g->seen) return false;
    if (type) *type = g->type;
    if (owner) *owner = g->owner;
    return true;
}

}  // namespace

void installPanelHooks() {
    marketHooks.offerTextChanged = setOfferText;
    marketHooks.tooltipHidden = forgetMarketTooltip;
    intelligenceHooks.stealListChanged = markStealList;
    intelligenceHooks.rememberedAt = rememberedAt;
    intelligenceHooks.revealAll = [] { return localView.revealMap; };
    screenInterfaceHooks.drawMoreTooltips = drawPanelTooltips;
    mouseInputHooks.helpChoosing = helpModeChoosing;
}
