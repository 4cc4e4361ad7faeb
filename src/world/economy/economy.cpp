// The battle's money layer: credits, debits, counting in, history windows and
// the economy panel's state and slider commands.
#include "world/economy/economy.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/const_table.h"
#include "base/saturate.h"
#include "world/player_table.h"

// Money is held in two parts: the credits in the player table and a pending amount kept here. A
// payment changes only the pending part and is booked by its kind into the statistics and the
// running history window; countUp then moves the pending part across in steps, and tickHistory
// shifts the windows along. The panel is a state machine driven by panelTick. A slider change
// raises a pending flag, sendSliderChange turns it into a system command, and executeLevelCommand
// stores the level and updates the local slider.
cEconomy* economy = nullptr;
tEconomyPanelHooks economyPanelHooks;

namespace {

// Kinds that book spending into their own statistics row and CRED_TOTAL.
bool isSpendingKind(int32_t kind) {
    return kind == CRED_UNIT || kind == CRED_BUILD || kind == CRED_INTEL || kind == CRED_MAINT ||
           kind == CRED_RESEARCH;
}
// Both kinds are spending kinds too, so such a payment lands in the cost window as well as in the
// statistics rows.
bool isCostKind(int32_t kind) { return kind == CRED_MAINT || kind == CRED_RESEARCH; }

constexpr int32_t kSliderStep = 10;

}  // namespace

tEconomyPanelLayout loadEconomyPanelLayout() {
    tEconomyPanelLayout layout;
    if (!constants) return layout;
    layout.x = constants->value16(234);
    layout.width = constants->value16(238);
    layout.closedY = constants->value16(235);
    layout.openY = constants->value16(237);
    layout.slideSpeed = constants->value32(45);
    layout.openSound = constants->value32(237);
    layout.closeSound = constants->value32(236);
    return layout;
}

cEconomy::cEconomy() {
    // The three arrays have no initialisers in the class, unlike the other members, so they must
    // be cleared here.
    std::memset(pendingCredits_, 0, sizeof pendingCredits_);
    std::memset(incomeWindows_, 0, sizeof incomeWindows_);
    std::memset(costWindows_, 0, sizeof costWindows_);
}

// Callers check only for a negative result and then index the per-player arrays with it, so a
// result that is not negative must lie in 0..7.
int32_t cEconomy::resolve(int32_t player) const {
    if (!players) return validPlayer(player) ? player : -1;
    return players->resolve(player);
}

int32_t cEconomy::localHuman() const { return players ? players->localController() : 0; }

// --- money ---

int32_t cEconomy::available(int32_t player) const {
    const int32_t p = resolve(player);
    if (p < 0) return 0;
    const tPlayerInfo* info = players ? players->info(p) : nullptr;
    // The pending part counts at once, so a payment lowers what can be spent before the display
    // has caught up: 500 credits with -120 pending give 380.
    return addSaturated(info ? info->credits : 0, pendingCredits_[p]);
}

// The statistics rows count money spent: `spent` is positive for a debit.
// A kind the table does not know moves money only.
void cEconomy::bookStats(int32_t p, int64_t spent, int32_t kind) {
    const int32_t delta = saturateToInt32(spent);
    if (isCostKind(kind)) costWindows_[p][kCurrentWindow] = addSaturated(costWindows_[p][kCurrentWindow], delta);
    if (kind == CRED_INCOME) {
        // Income arrives as negative spending, so the sign is turned back here: a credit of 200
        // comes in as -200 and adds 200 to the window. The return keeps income out of CRED_TOTAL.
        incomeWindows_[p][kCurrentWindow] = addSaturated(incomeWindows_[p][kCurrentWindow], -int64_t(delta));
        if (players) players->subCreditStat(delta, CRED_INCOME, p);
        return;
    }
    // Without a player table the history windows above are still kept; only the statistics rows
    // are skipped.
    if (!isSpendingKind(kind) || !players) return;
    players->addCreditStat(delta, kind, p);
    players->addCreditStat(delta, CRED_TOTAL, p);
}

void cEconomy::credit(int32_t player, int32_t amount, int32_t kind) {
    const int32_t p = resolve(player);
    if (p < 0) return;
    pendingCredits_[p] = addSaturated(pendingCredits_[p], amount);
    // Money returned under a spending kind lowers that kind's row and the total again: a credit of
    // 50 books -50. Widening before the negation keeps the smallest int32 from overflowing.
    bookStats(p, -int64_t(amount), kind);
}

void cEconomy::debit(int32_t player, int32_t amount, int32_t kind) {
    const int32_t p = resolve(player);
    if (p < 0) return;
    pendingCredits_[p] = addSaturated(pendingCredits_[p], -int64_t(amount));
    bookStats(p, amount, kind);
}

// Books into the history windows only: no credits move and the statistics rows stay as they are. A
// shortfall raises a cost window but lowers the income window.
void cEconomy::bookShortfall(int32_t player, int32_t amount, int32_t kind) {
    const int32_t p = resolve(player);
    if (p < 0) return;
    if (isCostKind(kind)) costWindows_[p][kCurrentWindow] = addSaturated(costWindows_[p][kCurrentWindow], amount);
    if (kind == CRED_INCOME)
        incomeWindows_[p][kCurrentWindow] = addSaturated(incomeWindows_[p][kCurrentWindow], -int64_t(amount));
}

// A quarter of what is pending, or up to 8 credits when little is left. The
// thresholds test the amount with its two low bits cleared against +-32, so a
// credit steps by a quarter from 36 on and a debit from -33 on.
int32_t cEconomy::stepFor(int32_t a) const {
    // The result is zero only for zero, so a pending amount always runs out. From 100 the steps
    // are 25, 18, 14, 10, 8, 8, 8, 8, 1. The shift rounds down, so -33 steps by -9.
    const int32_t cleared = a & ~3;
    if (a >= 0) return cleared > 32 ? (a >> 2) : std::min(a, 8);
    return cleared < -32 ? (a >> 2) : std::max(a, -8);
}

void cEconomy::countUp() {
    // The table's count is capped because the loop also indexes the arrays here, which hold
    // kEconomyPlayers rows.
    const int32_t count = players ? std::min(players->count(), kEconomyPlayers) : 0;
    const int32_t local = players ? players->localPlayer() : -1;
    for (int32_t p = 0; p < count; ++p) {
        const int32_t s = stepFor(pendingCredits_[p]);
        if (s == 0) continue;
        tPlayerInfo* info = players->info(p);
        // Without a row there is nowhere to put the step, so the amount stays pending.
        if (!info) continue;
        info->credits = addSaturated(info->credits, s);
        pendingCredits_[p] -= s;
        if (p == local) moneyDirty_ = 1;
    }
}

void cEconomy::refreshMoneyDisplay() {
    if (!moneyDirty_) return;
    if (economyPanelHooks.moneyChanged) economyPanelHooks.moneyChanged();
    moneyDirty_ = 0;
}

// --- history ---

void cEconomy::tickHistory() {
    if (++windowTicks_ < kHistoryWindowTurns) return;
    windowTicks_ = 0;
    for (int32_t p = 0; p < kEconomyPlayers; ++p) {
        // Window 0 is the oldest. Copying upward from it reads each window before it is
        // overwritten; the other direction would spread the newest value over all of them.
        for (int32_t w = 0; w < kCurrentWindow; ++w) {
            incomeWindows_[p][w] = incomeWindows_[p][w + 1];
            costWindows_[p][w] = costWindows_[p][w + 1];
        }
        incomeWindows_[p][kCurrentWindow] = 0;
        costWindows_[p][kCurrentWindow] = 0;
    }
}

int32_t cEconomy::averageIncome(int32_t player) const {
    const int32_t p = resolve(player);
    if (p < 0) return 0;
    int64_t sum = 0;
    // The running window is left out because it is still filling. Windows not yet reached count as
    // zero, and 100, 200, 0, 50 give 350 / 4 = 87.
    for (int32_t w = 0; w < kCurrentWindow; ++w) sum += incomeWindows_[p][w];
    return int32_t(sum / kCurrentWindow);   // C++ division truncates toward zero
}

int32_t cEconomy::averageBalance(int32_t player) const {
    const int32_t p = resolve(player);
    if (p < 0) return 0;
    int64_t sum = 0;
    for (int32_t w = 0; w < kCurrentWindow; ++w) sum += int64_t(incomeWindows_[p][w]) - costWindows_[p][w];
    // Income minus cost can exceed 32 bits even as an average, hence the saturation.
    return saturateToInt32(sum / kCurrentWindow);
}

int32_t cEconomy::currentBalance(int32_t player) const {
    const int32_t p = resolve(player);
    if (p < 0) return 0;
    // Index 3 is the last finished window, not the one still being filled.
    return addSaturated(incomeWindows_[p][3], -int64_t(costWindows_[p][3]));
}

int32_t cEconomy::pendingCredits(int32_t player) const {
    const int32_t p = resolve(player);
    return p < 0 ? 0 : pendingCredits_[p];
}

int32_t cEconomy::incomeWindow(int32_t player, int32_t window) const {
    const int32_t p = resolve(player);
    return p < 0 || window < 0 || window >= kHistoryWindows ? 0 : incomeWindows_[p][window];
}

int32_t cEconomy::costWindow(int32_t player, int32_t window) const {
    const int32_t p = resolve(player);
    return p < 0 || window < 0 || window >= kHistoryWindows ? 0 : costWindows_[p][window];
}

// --- sliders and their commands ---

void cEconomy::changeSlider(int32_t& slider, int32_t value, int32_t row) {
    if (value == slider) return;
    slider = value;
    if (row == PANEL_ROW_MAINT) {
        maintPending_ = 1;
        // The guard stays up until a value from the other human arrives; until then
        // takeSliderValue ignores this machine's own echoes, so an older value cannot pull the
        // slider back.
        maintEchoGuard_ = 1;
    } else {
        resPending_ = 1;
        resEchoGuard_ = 1;
    }
    if (economyPanelHooks.markRowDirty) economyPanelHooks.markRowDirty(row);
    if (economyPanelHooks.markHotspotDirty)
        economyPanelHooks.markHotspotDirty(row == PANEL_ROW_MAINT ? HS_ECO_MAINT_BAR : HS_ECO_RES_BAR);
}

void cEconomy::panelClick(const tPanelClick& click) {
    // The range tests and the button number below rely on the up, down and bar hotspots being
    // numbered in a row for each slider.
    const bool maint = click.hotspot >= HS_ECO_MAINT_UP && click.hotspot <= HS_ECO_MAINT_BAR;
    const bool res = click.hotspot >= HS_ECO_RES_UP && click.hotspot <= HS_ECO_RES_BAR;
    if (click.hotspot == HS_ECO_CLOSE) {
        panelState_ = PANEL_CLOSING;
        if (economyPanelHooks.markRectDirty) economyPanelHooks.markRectDirty(layout_.x, 0, layout_.width, panelY_);
        return;
    }
    if (!maint && !res) return;
    int32_t& slider = maint ? maintSlider_ : resSlider_;
    const int32_t button = click.hotspot - (maint ? HS_ECO_MAINT_UP : HS_ECO_RES_UP);
    int32_t value = slider;
    if (button == 0 && slider < kMaxLevel) value = std::min(slider + kSliderStep, kMaxLevel);
    if (button == 1 && slider > kMinLevel) value = std::max(slider - kSliderStep, kMinLevel);
    // Rounds the click to the nearest ten: 44 gives 40, 45 gives 50.
    if (button == 2) value = std::clamp((click.xPercent + 5) / 10 * 10, kMinLevel, kMaxLevel);
    changeSlider(slider, value, maint ? PANEL_ROW_MAINT : PANEL_ROW_RES);
}

int cEconomy::sendSliderChange(int32_t turn, tSystemCommand& pending) {
    if (turn == lastSentTurn_) return 0;
    // The turn is used up even when nothing is pending, so a change made later in the same turn
    // waits for the next one.
    lastSentTurn_ = turn;
    if (!maintPending_ && !resPending_) return 0;
    // Another system command waiting in the slot is not overwritten; the
    // slider's change stays pending and goes out on a later turn.
    if (pending.code != 0 && pending.code != CMD_MAINT && pending.code != CMD_RES) return 0;
    const int32_t local = players ? players->localPlayer() : 0;
    // The low seven bits carry the player and the top bit the human: player 3 with human 1 gives
    // 0x83.
    pending.playerByte = uint8_t((local & 0x7F) | (localHuman() << 7));
    // Maintenance goes first; a research change waits until commandSent has cleared the
    // maintenance flag. Placing a command clears neither flag.
    pending.code = maintPending_ ? CMD_MAINT : CMD_RES;
    pending.value = maintPending_ ? maintSlider_ : resSlider_;
    return 1;
}

void cEconomy::commandSent(int32_t code, int32_t value) {
    // If 60 was placed and the slider has since moved to 70, the values differ and the change
    // stays pending.
    if (code == CMD_MAINT && value == maintSlider_) maintPending_ = 0;
    if (code == CMD_RES && value == resSlider_) resPending_ = 0;
}

// A value from the other human who shares the player always shows; this
// machine's own echo shows only while no newer local change is waiting.
void cEconomy::takeSliderValue(int32_t& slider, int32_t& guard, int32_t value, int32_t human, int32_t row) {
    if (human != localHuman()) {
        guard = 0;
    } else if (guard != 0) {
        return;
    }
    // Set directly and not through changeSlider, which would raise the pending flag and send the
    // received value out again as a new command.
    slider = value;
    if (economyPanelHooks.markRowDirty) economyPanelHooks.markRowDirty(row);
    if (economyPanelHooks.markHotspotDirty)
        economyPanelHooks.markHotspotDirty(row == PANEL_ROW_MAINT ? HS_ECO_MAINT_BAR : HS_ECO_RES_BAR);
}

void cEconomy::applyMaintSlider(int32_t value, int32_t human) {
    takeSliderValue(maintSlider_, maintEchoGuard_, value, human, PANEL_ROW_MAINT);
}

void cEconomy::applyResearchSlider(int32_t value, int32_t human) {
    takeSliderValue(resSlider_, resEchoGuard_, value, human, PANEL_ROW_RES);
}

int cEconomy::executeLevelCommand(int32_t code, int32_t value, uint8_t playerByte) {
    if (code != CMD_MAINT && code != CMD_RES) return 0;
    // Levels divide upkeep and research rates: a value outside 0..100 from
    // another machine is refused here, alike everywhere.
    if (value < kMinLevel || value > kMaxLevel || !players) return 0;
    const int32_t p = players->resolve(playerByte & 0x7F);
    tPlayerState* state = p < 0 ? nullptr : players->state(p);
    if (!state) return 0;
    const int32_t human = playerByte >> 7;
    // The level is stored for whichever player the command names; only the slider update depends
    // on who is local.
    const bool local = isLocalPlayer(p);
    if (code == CMD_MAINT) {
        state->maint = value;
        if (local) applyMaintSlider(value, human);
    } else {
        players->setResearchLevel(value, p);
        if (local) applyResearchSlider(value, human);
    }
    return 1;
}

// --- the panel ---

void cEconomy::resetPanel() {
    // Calls no hooks, so a caller that moves a visible panel this way must report the movement
    // itself, as loadBlock does.
    panelY_ = layout_.closedY;
    panelState_ = PANEL_CLOSED;
}

// Moves the panel toward its target by the time since the last step x the
// speed, never past it. True on arrival.
bool cEconomy::slide(int32_t now) {
    const int64_t distance = int64_t(panelTargetY_) - panelY_;
    // A clock that has run backward gives a reach of zero instead of moving the panel away. At
    // speed 4, ten ticks reach 40 pixels.
    const int64_t reach = std::max<int64_t>(0, (int64_t(now) - panelSlideTime_) * layout_.slideSpeed);
    const int64_t length = std::min<int64_t>(distance < 0 ? -distance : distance, reach);
    if (length != 0) {
        const int32_t step = int32_t(distance < 0 ? -length : length);
        panelSlideTime_ = now;
        panelY_ += step;
        if (economyPanelHooks.panelMoved) economyPanelHooks.panelMoved(step);
    }
    return panelY_ == panelTargetY_;
}

void cEconomy::openStep(int32_t now) {
    panelTargetY_ = layout_.openY;
    if (economyPanelHooks.showHotspots) economyPanelHooks.showHotspots(PANEL_SHOW_OPENING);
    // Starting the clock now gives the slide that follows in the same tick no reach; movement
    // begins with a later timer tick.
    panelSlideTime_ = now;
    if (economyPanelHooks.playSound) economyPanelHooks.playSound(layout_.openSound);
    panelState_ = PANEL_SLIDING_OPEN;
}

void cEconomy::closeStep(int32_t now) {
    panelTargetY_ = layout_.closedY;
    panelSlideTime_ = now;
    if (economyPanelHooks.showHotspots) economyPanelHooks.showHotspots(PANEL_SHOW_CLOSING);
    if (economyPanelHooks.playSound) economyPanelHooks.playSound(layout_.closeSound);
    panelState_ = PANEL_SLIDING_CLOSED;
}

void cEconomy::panelTick(int32_t now, const tPanelClick* click, int32_t turn, tSystemCommand& pending) {
    auto markPanel = [this] {
        if (economyPanelHooks.markRectDirty) economyPanelHooks.markRectDirty(layout_.x, 0, layout_.width, panelY_);
    };
    switch (panelState_) {
    case PANEL_CLOSED:
        // Clicks count only while the panel is closed or fully open; during a slide they are
        // dropped.
        if (click && click->hotspot == HS_ECO_OPEN) {
            markPanel();
            panelState_ = PANEL_OPENING;
        }
        break;
    case PANEL_OPENING:
        openStep(now);
        [[fallthrough]];
    case PANEL_SLIDING_OPEN:
        if (slide(now)) {
            if (economyPanelHooks.showHotspots) economyPanelHooks.showHotspots(PANEL_SHOW_OPENED);
            panelState_ = PANEL_OPEN;
            markPanel();
        }
        break;
    case PANEL_OPEN:
        if (click) panelClick(*click);
        break;
    case PANEL_CLOSING:
        closeStep(now);
        [[fallthrough]];
    case PANEL_SLIDING_CLOSED:
        // Marked before the slide, so the rectangle uses the panel's position before this step.
        markPanel();
        if (slide(now)) {
            if (economyPanelHooks.showHotspots) economyPanelHooks.showHotspots(PANEL_SHOW_CLOSED);
            panelState_ = PANEL_CLOSED;
        }
        break;
    default:
        panelState_ = PANEL_CLOSED;
        break;
    }
    // Runs in every panel state, so a change made just before closing still goes out.
    sendSliderChange(turn, pending);
}
