// The local player's alerts on the minimap and the view: an attack on its own
// or an ally's buildings, a short power supply, the last event's cell, pings,
// blinking dots and a jump of the view. They exist only while the battle has
// a view: a headless battle has no minimap and hears none of them. Nothing
// here changes the synchronised state.
#pragma once
#include <cstdint>

class cMinimap;

// Attack alert kinds: the local player's own building, or an ally's.
constexpr int ALERT_ALLY = 0;
constexpr int ALERT_OWN = 1;

class cBattleAlerts {
public:
    using tMinimapFn = cMinimap* (*)();

    // Where the view's minimap comes from (null: the battle screen's).
    void setMinimapSource(tMinimapFn source) { minimapSource_ = source; }

    // The under-attack message of the kind, at most once per 300 turns each.
    void attackAlert(int kind);
    // The low-power check of the local player for this turn.
    void lowPowerAlert(int32_t turn);
    // A freed object's dot stops blinking.
    void stopBlink(uint16_t id);
    // The jump-to-event key goes to this cell next.
    void setLastEvent(int x, int y);
    // An unforced red ping at the cell (it becomes the last event too).
    void ping(int x, int y);
    // A marker that draws the eye to an object of any owner.
    void markObject(uint16_t id);
    // The view centred on the cell, kept on the map.
    void centreView(int x, int y);
    // Buildings remembered from before are checked against what is seen now.
    void refreshRemembered();

private:
    cMinimap* minimap() const;

    tMinimapFn minimapSource_ = nullptr;
};

// The battle's alerts (one per program: the view is the local player's).
cBattleAlerts& battleAlerts();
