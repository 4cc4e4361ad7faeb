// Installs the message lines and the history as the answer to every hook
// that only shows a line of text, and the unit groups' removal hooks. None of
// it reaches the simulation: nothing here moves the world checksum.
#include "app/message_hooks.h"

#include <string>

#include "base/const_table.h"
#include "base/log_file.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/unit_groups.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/life/critters.h"
#include "world/economy/power_grid.h"
#include "world/works/upkeep_production.h"
#include "world/intel/intelligence.h"
#include "world/life/object_removal.h"
#include "world/life/object_timers.h"
#include "world/rules/trigger_actions.h"

namespace {

constexpr int32_t kSoundMessage = 232;     // refusals and notices
constexpr int32_t kSoundAnnouncement = 235;
constexpr int32_t kSoundLowPower = 243;
constexpr int32_t kTextLowPower = 457;

const char* text(int32_t n) { return strings ? (*strings)[n] : ""; }

// The sound a constants entry names; none for entries below 1 or no table.
uint16_t soundOf(int32_t soundConstant) {
    if (soundConstant <= 0) return kNoMessageSound;
    const int32_t sound = constant32(soundConstant, -1);
    return sound >= 0 && sound < kNoMessageSound ? uint16_t(sound) : kNoMessageSound;
}

// Who left or took over the session stays on record after the lines fade.
// The name came from a peer: a control byte in it cannot start a line of its own.
void logPlayerLine(std::string line) {
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    logLine("%s", line.c_str());
}

void removeFromGroups(uint16_t id) {
    if (unitGroups) unitGroups->remove(id);
}

}  // namespace

void showMessageLine(const char* line, int32_t soundConstant, bool displaceable, bool history) {
    if (messageLines) messageLines->show(line, soundOf(soundConstant), displaceable);
    if (history && messageHistory) messageHistory->add(line);
}

void showAnnouncement(const char* line) { showMessageLine(line, kSoundAnnouncement, false, true); }

void showMessageText(int32_t n, int32_t soundConstant, bool displaceable, bool history) {
    showMessageLine(text(n), soundConstant, displaceable, history);
}

void installMessageHooks() {
    multiHooks.messageLine = [](int32_t n, int32_t sound) { showMessageText(n, sound, true, false); };
    multiHooks.playerLine = [](const char* name, int32_t n, int32_t sound) {
        const std::string line = std::string(name) + " " + text(n);
        showMessageLine(line.c_str(), sound, false, true);
        logPlayerLine(line);
    };
    screenInterfaceHooks.drawMessageLines = [] {
        if (messageLines) messageLines->draw();
    };
    removalHooks.showMessage = [](int32_t n, int32_t sound) { showMessageText(n, sound, true, false); };
    damageHooks.showMessage = [](const char* line, int32_t sound) { showMessageLine(line, sound, false, false); };
    behaviourHooks.showText = [](int32_t n, int32_t sound, bool history) {
        showMessageText(n, sound, true, history);
    };
    timerHooks.showMessage = [](int32_t n, int32_t sound) { showMessageText(n, sound, true, false); };
    powerGridHooks.lowPowerMessage = [] { showMessageText(kTextLowPower, kSoundLowPower, true, false); };
    critterHooks.tellLocal = [](int32_t n) { showMessageText(n, kSoundMessage, true, false); };
    upkeepHooks.gameString = text;
    upkeepHooks.showNotice = [](int32_t n) { showMessageText(n, kSoundMessage, true, false); };
    upkeepHooks.tellOwner = [](int32_t n) { showMessageText(n, kSoundMessage, true, false); };
    intelligenceHooks.showMessage = [](int32_t n, int32_t sound) { showMessageText(n, sound, true, false); };
    intelligenceHooks.victimReport = [](const std::string& line, int32_t sound) {
        showMessageLine(line.c_str(), sound, true, false);
    };
    intelligenceHooks.text = [](int32_t n) { return strings ? (*strings)[n] : nullptr; };
    triggerShowHooks.message = [](const char* line) { showMessageLine(line, kSoundAnnouncement, true, true); };
}

void installUnitGroupHooks() {
    removalHooks.removeFromUnitGroups = removeFromGroups;
    damageHooks.unitGroupsRemove = removeFromGroups;
    effectHooks.leaveUnitGroups = removeFromGroups;
}
