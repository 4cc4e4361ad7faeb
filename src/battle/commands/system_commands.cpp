// System commands: economy levels, chat, speed, pause, tribute, stances, debug
// switches, research, message-box answers, routes, saving and giving up, run
// alike on every machine in turn order.
#include <cstring>

#include "base/byte_codec.h"
#include "base/empty_hook.h"
#include "battle/commands/multi.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/damage.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/map/battle_map.h"
#include "world/movement/route_table.h"
#include "world/player_table.h"
#include "world/rules/trigger_actions.h"

namespace {

constexpr int32_t kSoundAlert = 232;
constexpr int32_t kSoundTribute = 238;
constexpr int32_t kSoundStance = 253;
constexpr int32_t kSoundNotice = 235;
constexpr int32_t kTextNoCredits = 361;
constexpr int32_t kTextTributeRefused = 463;
constexpr int32_t kTextTributeReceived = 294;
constexpr int32_t kTextStance = 295;
constexpr int32_t kTextDebugOn = 465;
constexpr int32_t kTextDebugOff = 466;
constexpr int32_t kCheatCredits = 25000;

// Does nothing when no messageLine hook is set, so the command code below can announce results
// without testing for it.
void messageLine(int32_t text, int32_t sound) {
    if (multiHooks.messageLine) multiHooks.messageLine(text, sound);
}

// A save name from a message names a file in the save folder and nothing else.
bool plainFileName(const char* name) {
    // An empty name and the two folder names are refused whole; otherwise one slash, backslash or
    // colon is enough to refuse. "../a" fails at its slash and "c:a" at its colon, while "..a"
    // passes.
    if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':') return false;
    return true;
}

// The withdrawals that any machine sends in the name of a player who left:
// they name another player on purpose, and change nothing but that player's
// own claims (its speed request, its pause, its place in the battle). They
// are taken only once the turn stream has removed that player's machine.
bool isWithdrawal(const uint8_t* m) {
    // Reads the value byte m[1], so call it only after checkSystemMsg has passed the message. A
    // speed request counts only with 255 and a pause only with 0; a player-done command counts
    // whatever it carries.
    return (m[0] == CMD_SPEED_REQUEST && m[1] == 255) || (m[0] == CMD_PAUSE && m[1] == 0) || m[0] == CMD_PLAYER_DONE;
}

}  // namespace

// Player and controller must both match: when one human of a shared player has left, nothing may
// be withdrawn in the name of the one still there. Without a protocol the loop never runs and the
// answer is false.
bool cMulti::leftInTurnStream(int32_t player, int32_t controller) const {
    for (int32_t slot = 0; protocol_ && slot < protocol_->playerCount(); ++slot) {
        const int32_t id = protocol_->playerIdAt(slot);
        if (protocol_->leftInTurnStream(slot) && senderPlayer(id) == player && senderControllerOf(id) == controller)
            return true;
    }
    return false;
}

// With no set-up the switches are allowed; otherwise they are refused only in a multiplayer battle
// of game type 0. The answer decides changes to credits and world state, so it has to come out
// alike on every machine.
bool cMulti::cheatsAllowed() const { return !setup_ || setup_->singlePlayer || setup_->gameType != 0; }

// Returns 0 only when the message is not a system command at all. A malformed or refused command
// still returns 1, so the result does not tell whether anything was changed.
int cMulti::executeSystemCommand(const uint8_t* m, int32_t length, int32_t turn, int32_t sender) {
    if (length < 1 || !isSystemCommand(m[0])) return 0;
    // Past this check each field the command names lies inside the message.
    if (!checkSystemMsg(m, length)) return 1;
    // A negative offset means the command has no sender byte: the player is then the message's
    // sender and the controller counts as 0.
    const int32_t at = systemMsgSenderOffset(m[0]);
    const int32_t player = at < 0 ? sender : ::senderPlayer(m[at]);
    const int32_t controller = at < 0 ? 0 : senderController(m[at]);
    if (player != sender && !(at >= 0 && isWithdrawal(m) && leftInTurnStream(player, controller))) return 1;
    // The cases below use the player's row, as in the diplomacyLocked test, without checking for
    // it again.
    if (!players || !players->hasRow(player)) return 1;
    // For a shared player, local holds on the machines of both humans, while own holds only for
    // the one whose controller the command names.
    const bool local = player == localPlayer;
    const bool own = local && controller == localController;
    switch (m[0]) {
    case CMD_MAINT:
    case CMD_RES:
        if (economy) economy->executeLevelCommand(m[0], m[1], m[2]);
        break;
    case CMD_CHAT:
        // m[1] is a mask with one bit per receiving player: 5 reaches players 0 and 2. The shift
        // binds before the &, so the test looks at the local player's bit alone.
        if ((m[1] >> localPlayer & 1) && !own && multiHooks.echoChat)
            multiHooks.echoChat(reinterpret_cast<const char*>(m + 3), player, controller);
        break;
    case CMD_SPEED:
        setSpeed(m[1]);
        // A held speed display ignores this machine's own command, but a command from anyone else
        // ends the hold and shows the new speed. setSpeed has run in either case.
        if (interf_ && !(own && interf_->gameSpeedHeld)) {
            interf_->gameSpeedHeld = 0;
            interf_->gameSpeed = m[1];
        }
        break;
    case CMD_PAUSE:
        pauseCommand(m, turn);
        break;
    case CMD_TRIBUTE:
        // The amount is an unsigned 16-bit field, so a command can give at most 65535 credits and
        // never a negative sum.
        payTribute(player, controller, m[1], loadLe<uint16_t>(m + 3));
        break;
    case CMD_STANCE:
        if (!players->state(player)->diplomacyLocked) applyStance(player, controller, m[1], loadLe<uint16_t>(m + 3), 1);
        break;
    case CMD_DEBUG:
        debugCommand(m, player, controller);
        break;
    case CMD_RESEARCH:
    case CMD_AUTO_RESEARCH:
        researchCommand(m, player, m[0] == CMD_AUTO_RESEARCH);
        break;
    case CMD_BOX_CHOICE:
    case CMD_BOX_CLOSE:
        // The answer has to be accepted before it has any effect; without the hook both commands
        // do nothing. A choice sets its switch only if the triggers offer it to this player, but
        // the box closes on the player's machines either way.
        if (multiHooks.acceptAnswer && multiHooks.acceptAnswer(loadLe<int32_t>(m + 3), player)) {
            if (m[0] == CMD_BOX_CHOICE && multiHooks.setTriggerSwitch && triggers && boxChoiceOffered(*triggers, player, m[1]))
                multiHooks.setTriggerSwitch(m[1]);
            if (local && multiHooks.closeCurrentBox) multiHooks.closeCurrentBox();
        }
        break;
    case CMD_PATH: {
        tRouteCommand route;
        const int w = battleMap ? battleMap->width : 256, h = battleMap ? battleMap->height : 256;
        if (decodeRouteCommand(m, size_t(length), w, h, route)) applyRouteCommand(routeTable, route, localPlayer, own);
        break;
    }
    case CMD_SAVE:
        if (plainFileName(reinterpret_cast<const char*>(m + 1)) && multiHooks.saveGame)
            multiHooks.saveGame(reinterpret_cast<const char*>(m + 1));
        break;
    case CMD_SPEED_REQUEST:
        // 255 withdraws a request and is stored as -1; other values above the maximum are dropped.
        // The table has eight places per controller, so player 2 with controller 1 uses place 10.
        // It is written before setSpeed runs again with the unchanged setting.
        if (m[1] > kMaxGameSpeed && m[1] != 255) break;
        if (info_) info_->speedRequests[controller << 3 | player] = m[1] == 255 ? -1 : m[1];
        setSpeed(gameSpeedSetting_);
        break;
    case CMD_PLAYER_DONE:
        playerDone(m);
        break;
    default:
        break;
    }
    return 1;
}

// A pause starts only while the player has pause ticks left, and a second start during a pause is
// ignored. Only the player is compared when it ends, so either human of a shared player can lift
// it.
void cMulti::pauseCommand(const uint8_t* m, int32_t turn) {
    const int32_t player = ::senderPlayer(m[2]), controller = senderController(m[2]);
    if (!info_ || players->state(player)->controlMode == 2) return;
    if (info_->paused) {
        if (player == info_->pausingPlayer && m[1] == 0) info_->paused = 0;
    } else if (players->pauseTicksLeft(player) > 0 && m[1] == 1) {
        info_->paused = 1;
        info_->pausingPlayer = player;
        info_->pausingController = controller;
        info_->pauseTick = turn;
    }
}

void cMulti::playerDone(const uint8_t* m) {
    const int32_t player = ::senderPlayer(m[2]);
    players->state(player)->quit[senderController(m[2])] = 1;
    // The quit mark is kept per controller, and the player goes out only once hasQuit holds for
    // the whole player. The status test keeps a repeated command from changing a result already
    // decided.
    if (!players->hasQuit(player) || players->battleStatus(player) != PLSTATUS_PLAYING) return;
    // The triggers put the player out and end the battle of those left alone.
    if (!triggers || player >= kTriggerPlayers) return;
    triggers->result[player] = BAT_DERROTA;
    triggers->resolveResults();
}

// The cases that change sight, credits, protection or work speed ask for cheats; the overlay, the
// map unlock and the two dumps do not. World state changes on every machine, interface fields only
// where the sender is the local player.
void cMulti::debugCommand(const uint8_t* m, int32_t player, int32_t controller) {
    const int32_t value = loadLe<uint16_t>(m + 2);
    const bool cheats = cheatsAllowed();
    switch (m[1]) {
    case 1:
        if (interf_ && player == localPlayer) interf_->debugOverlayMode = value;
        break;
    case 2:
        if (!cheats) break;
        if (interf_ && player == localPlayer) interf_->fogOfWar = value;
        // The value is the fog itself, so 0 turns the fog off and is announced as the switch being
        // on.
        announceDebugToggle(player, controller, value == 0);
        break;
    case 3:
        if (!cheats) break;
        if (interf_ && player == localPlayer) interf_->revealMap = value;
        announceDebugToggle(player, controller, value);
        break;
    case 5:
        if (!cheats || !economy) break;
        economy->credit(player, kCheatCredits, CRED_NONE);
        announceDebugToggle(player, controller, 1);
        break;
    case 6:
        // Every machine runs the command; only the sender's own settings change.
        if (player == localPlayer && controller == localController && multiHooks.unlockCampaignMaps)
            multiHooks.unlockCampaignMaps();
        announceDebugToggle(player, controller, 1);
        break;
    case 8:
        // The switch protects the player who set it, on every machine.
        if (!cheats) break;
        debugInvulnerable[player] = value != 0;
        if (interf_ && player == localPlayer) interf_->ownUnitsInvulnerable = value;
        announceDebugToggle(player, controller, value);
        break;
    case 9:
        if (multiHooks.writeUnitDump) multiHooks.writeUnitDump();
        break;
    case 10:
        if (!cheats) break;
        // One bit per player: for player 3 a non-zero value sets bit 8 and 0 clears it, leaving
        // the other players' bits alone. The interface field below is only the local copy.
        fastWorkPlayers = uint8_t(value ? fastWorkPlayers | 1u << player : fastWorkPlayers & ~(1u << player));
        if (interf_ && player == localPlayer) interf_->fastOwnWork = value;
        announceDebugToggle(player, controller, value);
        break;
    case 11:
        if (multiHooks.writeSyncDump) multiHooks.writeSyncDump(1);
        break;
    default:
        break;
    }
}

void cMulti::researchCommand(const uint8_t* m, int32_t player, bool automatic) {
    const uint16_t lab = loadLe<uint16_t>(m + 2);
    const int32_t research = loadLe<uint16_t>(m + 4);
    // Only a lab of the sender's player that stands in research state.
    if (!researchTree || !researchTreeHooks.labPlayer || researchTreeHooks.labPlayer(lab) != player) return;
    // The lab is checked first, so a command for another player's lab never reaches the answer
    // hook. Nothing is researched unless that hook accepts.
    if (!multiHooks.acceptAnswer || !multiHooks.acceptAnswer(loadLe<int32_t>(m + 6), player)) return;
    if (automatic) researchTree->setAutoResearch(lab, research);
    else researchTree->startLabResearch(lab, research);
    if (player == localPlayer && multiHooks.closeCurrentBox) multiHooks.closeCurrentBox();
}

// PLAYER_LOCAL and a negative controller stand for this machine's own player and human. All tests
// come before the debit, so a refused tribute moves nothing, and only the giver's own machine
// shows the reason.
void cMulti::payTribute(int32_t giver, int32_t giverController, int32_t receiver, int32_t amount) {
    if (giver == PLAYER_LOCAL) giver = localPlayer;
    if (giverController < 0) giverController = localController;
    const bool own = giver == localPlayer && giverController == localController;
    // Amounts are whole credits above 0; a tribute to oneself moves nothing.
    if (amount <= 0 || !economy || !players->hasRow(receiver) || receiver == giver) return;
    if (players->battleStatus(receiver) != PLSTATUS_PLAYING) {
        if (own) messageLine(kTextTributeRefused, kSoundAlert);
        return;
    }
    // Giving away everything is allowed: with 500 available, 500 passes and 501 is refused.
    if (economy->available(giver) < amount) {
        if (own) messageLine(kTextNoCredits, kSoundAlert);
        return;
    }
    economy->debit(giver, amount, CRED_NONE);
    economy->credit(receiver, amount, CRED_NONE);
    players->info(giver)->tribute[receiver] += amount;
    if (receiver == localPlayer) messageLine(kTextTributeReceived, kSoundTribute);
}

void cMulti::applyStance(int32_t player, int32_t controller, int32_t other, int32_t stance, int32_t announce) {
    (void)controller;
    if (player == PLAYER_LOCAL) player = localPlayer;
    if (!players || !players->hasRow(player) || !players->hasRow(other) || other == player) return;
    // Taken before setStance, because a new stance need not change the relation, and only a
    // changed relation may reach the alliance hook.
    const uint8_t before = players->relation(other, player);
    if (!players->setStance(stance, other, player)) return;
    const uint8_t after = players->relation(other, player);
    if (announce && other == localPlayer) messageLine(kTextStance, kSoundStance);
    if (before == after) return;
    // The other side of the pair as seen from this machine. With local player 2, a stance between
    // 2 and 5 gives 5 whichever of them set it; one between 5 and 6 gives -1 and the hook is not
    // called.
    const int32_t partner = player == localPlayer ? other : other == localPlayer ? player : -1;
    if (partner < 0 || !hookInstalled(multiHooks.allianceChanged, "multi.allianceChanged")) return;
    // Only entering or leaving an alliance is reported; a change between two other relations calls
    // nothing.
    if (after == STATUS_ALLY) multiHooks.allianceChanged(partner, 1);
    else if (before == STATUS_ALLY) multiHooks.allianceChanged(partner, 0);
}

void cMulti::announceDebugToggle(int32_t player, int32_t controller, int32_t on) {
    (void)player;
    (void)controller;
    // Shown on every machine that runs the command, not just the sender's, so the other players
    // see that a switch was used.
    messageLine(on ? kTextDebugOn : kTextDebugOff, kSoundNotice);
}
