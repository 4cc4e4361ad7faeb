// The economy's saved-game block: credits still counting in and the history
// windows. The panel is put back at rest and its sliders follow the levels
// the player table holds.
#include "world/economy/economy.h"
#include "world/player_table.h"

namespace {
constexpr size_t kEconomyBlockBytes = 4 * (kEconomyPlayers + 2 * kEconomyPlayers * kHistoryWindows + 1);
}  // namespace

bool cEconomy::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kEconomyBlockBytes)) return false;
    for (int32_t v : pendingCredits_) out.bytes.i32(v);
    for (const auto& row : incomeWindows_)
        for (int32_t v : row) out.bytes.i32(v);
    for (const auto& row : costWindows_)
        for (int32_t v : row) out.bytes.i32(v);
    out.bytes.i32(windowTicks_);
    return true;
}

// Plain amounts: nothing indexes by them, only the length is checked.
bool cEconomy::checkBlock(tSaveCursor& in) const { return in.skip(kEconomyBlockBytes); }

bool cEconomy::loadBlock(tSaveCursor& in) {
    // A panel caught open or sliding goes back to its resting place first,
    // its hotspots with it; after a change of side the interface is built
    // again and the panel counts as at rest.
    if (!in.sideChanged && panelState_ >= PANEL_OPENING && panelState_ <= PANEL_SLIDING_CLOSED) {
        const int32_t back = layout_.closedY - panelY_;
        resetPanel();
        if (back != 0 && economyPanelHooks.panelMoved) economyPanelHooks.panelMoved(back);
    }
    for (int32_t& v : pendingCredits_) v = in.i32();
    for (auto& row : incomeWindows_)
        for (int32_t& v : row) v = in.i32();
    for (auto& row : costWindows_)
        for (int32_t& v : row) v = in.i32();
    windowTicks_ = in.i32();
    const tPlayerState* local = players ? players->state(players->localPlayer()) : nullptr;
    if (local) {
        maintSlider_ = local->maint;
        resSlider_ = local->res;
    }
    maintPending_ = resPending_ = 0;
    moneyDirty_ = 1;
    return in.ok();
}
