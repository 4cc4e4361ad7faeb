// The local player's notices about work finished, flags taken and missiles
// launched: texts from the string table, sounds by constants entry or type.
#include "battle/panels/event_notices.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/panels/battle_alerts.h"
#include "battle/panels/message_boxes.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "engine/sound_manager.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/player_table.h"

namespace {

// Turns battle events into what the local player sees and hears: a message line, sometimes a
// history entry or a message box, a sound, and the place of the last event. Each event method
// checks its object ids, builds its text with the helpers below and passes it to sayNotice, while
// sounds played separately go through a replaceable function or its default. Work notices are
// dropped unless the local player owns the building; flags, missiles and critters are announced
// whoever owns them.
constexpr int32_t kTextProduced = 371;
constexpr int32_t kTextResearch = 299;
constexpr int32_t kTextFlagTaken = 438, kTextFlagTakenEnd = 439;
constexpr int32_t kTextMissile = 375;
constexpr int32_t kLabSoundConstant = 239;
constexpr int32_t kOwnFlagSoundConstant = 256, kOtherFlagSoundConstant = 257;
constexpr int32_t kMissileSoundConstant = 294;
// The research centres of both sides: a new one asks what to research first.
constexpr uint16_t kLabTypeHuman = 19, kLabTypeRobot = 44;

// Without a string table the texts are empty, so the lines can still be put together.
const char* gameText(int32_t n) { return strings ? (*strings)[n] : ""; }

// The sound a constants entry names; none when the table lacks the entry.
uint16_t soundOfConstant(int32_t entry) {
    const int32_t sound = constant32(entry, -1);
    // The range is checked before narrowing to 16 bits; an entry of 70000 would otherwise wrap to
    // 4464 and play an unrelated sound.
    return sound >= 0 && sound < kNoMessageSound ? uint16_t(sound) : kNoMessageSound;
}

// A name field of a player record is not always terminated.
std::string nameField(const char (&field)[32]) { return std::string(field, strnlen(field, sizeof field)); }

// "<first> & <second>" for a side two humans share, else the first name.
std::string playerNames(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    // An unknown player gives an empty name, and the notice is still shown.
    if (!info) return "";
    if (!info->shared) return nameField(info->name);
    return nameField(info->name) + " & " + nameField(info->secondName);
}

std::string typeName(uint16_t type) {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    // The length is bounded by the field's size, so a name that fills it needs no terminator.
    return std::string(t.name, strnlen(t.name, sizeof t.name));
}

// Work notices speak only of the local player's own objects, whoever asks.
bool ownedHere(uint16_t id) {
    // The range check comes first because the id then indexes the object pool.
    return isObjectIdInRange(id) && isLocalPlayer(objectPool[id].player);
}

// "<string 299>: <research name>".
std::string researchLine(int32_t research) {
    return std::string(gameText(kTextResearch)) + ": " + (researchTree ? researchTree->name(research) : "");
}

void sayNotice(const std::string& line, uint16_t sound, bool history) {
    if (messageLines) messageLines->show(line.c_str(), sound, true);
    // Only some notices are kept for later reading: a produced unit or a completed building passes
    // false and appears on the message lines alone.
    if (history && messageHistory) messageHistory->add(line.c_str());
}

// The player's effects volume; full without settings.
int effectsPercent() {
    tSoundVolumes v;
    // The volumes hook may be missing or may fail; v is read only after it has succeeded.
    return soundManagerHooks().volumes && soundManagerHooks().volumes(v) ? v.effects : 100;
}

void defaultInterfaceSound(uint16_t sound, int volume) {
    // -1 is the sound manager's voice and interface volume.
    if (soundManager) soundManager->playSound(sound, volume == NOTICEVOL_EFFECTS ? effectsPercent() : -1);
}

void defaultSoundAt(uint16_t sound, int x, int y, uint16_t id) {
    if (soundManager) soundManager->playSoundAt(sound, x, y, id);
}

}  // namespace

void cEventNotices::playInterfaceSound(uint16_t sound, int volume) const {
    // The one check for silence, made before either the replacement or the default is called, so
    // neither is handed kNoMessageSound from here.
    if (sound == kNoMessageSound) return;
    (interfaceSound_ ? interfaceSound_ : defaultInterfaceSound)(sound, volume);
}

void cEventNotices::unitProduced(uint16_t factory, uint16_t unit) {
    // The factory's owner decides whether the notice is given; the unit only has to be a valid id.
    if (!ownedHere(factory) || !isObjectIdInRange(unit)) return;
    const uint16_t type = objectPool[unit].tipo;
    // The line itself goes out silent, because the unit type's own sound follows below at the
    // effects volume.
    sayNotice(typeName(type) + " " + gameText(kTextProduced), kNoMessageSound, false);
    battleAlerts().setLastEvent(objectPool[factory].xCel, objectPool[factory].yCel);
    playInterfaceSound(typeInfoOrEmpty(type).makeSound, NOTICEVOL_EFFECTS);
}

// A bought unit gets no text, only the event's place and the type's sound, here at the voice
// volume instead of the effects volume used for a produced one.
void cEventNotices::unitBought(uint16_t building, uint16_t unit) {
    if (!ownedHere(building) || !isObjectIdInRange(unit)) return;
    battleAlerts().setLastEvent(objectPool[building].xCel, objectPool[building].yCel);
    playInterfaceSound(typeInfoOrEmpty(objectPool[unit].tipo).makeSound, NOTICEVOL_VOICE);
}

void cEventNotices::buildingCompleted(uint16_t building, int32_t text) {
    if (!ownedHere(building)) return;
    const tObject& b = objectPool[building];
    // The caller picks the wording by string number; the building's displayed name follows it.
    sayNotice(std::string(gameText(text)) + ": " + displayName(building), kNoMessageSound, false);
    battleAlerts().setLastEvent(b.xCel, b.yCel);
    playInterfaceSound(typeInfoOrEmpty(b.tipo).makeSound, NOTICEVOL_VOICE);
    if (messageBoxes && (b.tipo == kLabTypeHuman || b.tipo == kLabTypeRobot)) messageBoxes->post(BOX_BUILT, building, 0);
}

// Tells of a research after which the lab stands idle: sound, box and history, but no message
// line. The place of the event is left to researchCompleted.
void cEventNotices::labStopped(uint16_t lab, int32_t research) {
    if (!ownedHere(lab)) return;
    playInterfaceSound(soundOfConstant(kLabSoundConstant), NOTICEVOL_EFFECTS);
    if (messageBoxes) messageBoxes->post(BOX_RESEARCH_DONE, lab, research);
    if (messageHistory) messageHistory->add(researchLine(research).c_str());
}

void cEventNotices::researchCompleted(uint16_t lab, int32_t research, bool goesOn) {
    if (!ownedHere(lab)) return;
    battleAlerts().setLastEvent(objectPool[lab].xCel, objectPool[lab].yCel);
    // With goesOn false only the place has been recorded, so calling labStopped as well for the
    // same research does not repeat the sound or the history entry.
    if (!goesOn) return;  // the stopped lab has told its own story
    sayNotice(researchLine(research), soundOfConstant(kLabSoundConstant), true);
}

void cEventNotices::flagTaken(uint16_t flag) {
    if (!isObjectIdInRange(flag) || !players) return;
    // The owner is read at the moment of the call, so both the name and the choice of sound follow
    // whoever the pool lists for the flag by then.
    const int32_t owner = objectPool[flag].player;
    const std::string line =
        std::string(gameText(kTextFlagTaken)) + " " + playerNames(owner) + " " + gameText(kTextFlagTakenEnd);
    const bool ours = isLocalPlayer(owner);
    sayNotice(line, soundOfConstant(ours ? kOwnFlagSoundConstant : kOtherFlagSoundConstant), true);
}

void cEventNotices::missileLaunched(int32_t player) {
    playInterfaceSound(soundOfConstant(kMissileSoundConstant), NOTICEVOL_VOICE);
    // No sound is passed with the line, since it has already been played above and would be heard
    // twice.
    sayNotice(std::string(gameText(kTextMissile)) + " " + playerNames(player), kNoMessageSound, true);
}

void cEventNotices::critterAppeared(uint16_t unit) {
    if (!isObjectIdInRange(unit)) return;
    const tObject& u = objectPool[unit];
    const uint16_t sound = typeInfoOrEmpty(u.tipo).makeSound;
    // Played at the unit's cell rather than as an interface sound. This path does not go through
    // playInterfaceSound, so it needs its own test for a type without a sound.
    if (sound != kNoneWord) (soundAt_ ? soundAt_ : defaultSoundAt)(sound, u.xCel, u.yCel, unit);
}

cEventNotices& eventNotices() {
    // Built on the first call and then shared by all callers, so replaced sound functions stay in
    // force for later events.
    static cEventNotices notices;
    return notices;
}
