// The local player's alerts: the minimap keeps their marks and throttles, the
// message lines say them, and none of it is asked for without a view.
#include "battle/panels/battle_alerts.h"

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/minimap.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "world/economy/power_grid.h"
#include "world/player_table.h"

namespace {

// Passes battle events on to the minimap, the message lines and the view, doing nothing where the
// part it needs is absent. Most calls look up the minimap afresh, so a source set later takes
// effect at once. For attacks the minimap decides first whether an alert is due, and the text and
// sound follow only then.
constexpr int32_t kTextOwnAttacked = 353;
constexpr int32_t kTextAllyAttacked = 354;
// The sound constant of the interface's alerts and refusals.
constexpr int32_t kAlertSoundConstant = 232;

uint16_t alertSound() {
    // A missing constant reads as -1 and ends as no sound, rather than wrapping in the cast.
    const int32_t sound = constant32(kAlertSoundConstant, -1);
    return sound >= 0 && sound < kNoMessageSound ? uint16_t(sound) : kNoMessageSound;
}

}  // namespace

cMinimap* cBattleAlerts::minimap() const { return minimapSource_ ? minimapSource_() : battleMinimap(); }

void cBattleAlerts::attackAlert(int kind) {
    cMinimap* m = minimap();
    if (!m || (kind != ALERT_OWN && kind != ALERT_ALLY)) return;
    // A false answer drops the message too. Without multi the tick passed is 0.
    if (!m->attackAlert(kind, multi ? multi->tickSyncAtual : 0)) return;
    const char* text = strings ? (*strings)[kind == ALERT_OWN ? kTextOwnAttacked : kTextAllyAttacked] : "";
    if (messageLines) messageLines->show(text, alertSound(), true);
}

void cBattleAlerts::lowPowerAlert(int32_t turn) {
    // The minimap serves only as the sign that a view exists; the power grid does the check.
    if (minimap() && powerGrid && players) powerGrid->lowPowerAlert(players->localPlayer(), turn);
}

void cBattleAlerts::stopBlink(uint16_t id) {
    if (cMinimap* m = minimap()) m->stopBlink(id);
}

void cBattleAlerts::setLastEvent(int x, int y) {
    if (cMinimap* m = minimap()) m->setLastEvent(x, y);
}

void cBattleAlerts::ping(int x, int y) {
    if (cMinimap* m = minimap()) m->ping(x, y, false, 0, false, m->displayMode());
}

void cBattleAlerts::markObject(uint16_t id) {
    if (cMinimap* m = minimap()) m->blinkObject(id, 1, true);
}

void cBattleAlerts::centreView(int x, int y) {
    // Depends on the video control, not on the minimap as the others do.
    if (videoControl) centreViewOn(x, y);
}

void cBattleAlerts::refreshRemembered() { refreshRememberedBuildings(); }

cBattleAlerts& battleAlerts() {
    // Built on the first call and shared by later callers, so a minimap source stays set until it
    // is replaced.
    static cBattleAlerts alerts;
    return alerts;
}
