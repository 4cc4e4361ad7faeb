// Voice lines of units for the local player: selection, order and attack
// lines from the type records and the map's hero records.
#include "battle/input/unit_voices.h"

#include <initializer_list>

#include "battle/commands/bat_info.h"
#include "battle/screen/interface_sound.h"
#include "battle/input/selection.h"
#include "battle/input/selection_objects.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "objects/voice_lines.h"
#include "world/rules/trigger_data.h"

namespace {

// Picks the sound a unit answers with and plays it for selections and pending orders. A hero with
// voice lines of its own is asked first; otherwise the type's list gives a line number that is
// added to the type's base sound. Fetching a line also moves its cursor, so the next functions are
// for sounds about to be played, not for looking ahead.
constexpr int32_t kDefaultSelectionSoundEntry = 234;
constexpr int32_t kCritterType = 50, kCritterMorphType = 51;
constexpr uint8_t kOrderCodeBits = 0x7F;

// Out-of-range values must be caught before the cast, which would wrap a negative number into a
// valid-looking id.
uint16_t soundId(int32_t sound) { return sound >= 0 && sound < kNoVoice ? uint16_t(sound) : kNoVoice; }

uint16_t defaultSelectionSound() { return interfaceSoundOf(kDefaultSelectionSoundEntry); }

// The hero record a unit plays whose record has voice lines, or -1.
int speakingHero(const tObject& o) {
    if (!triggers || o.variant == kNoHero || !triggers->heroHasVoices(o.variant)) return -1;
    return o.variant;
}

// The list number is the position in this array, so the two orders must agree. Needs a non-null
// interf, which nextTypeSound checks first.
uint8_t* typeCursor(int list, int32_t type) {
    uint8_t* cursors[kVoiceLists] = {interf->selectVoiceCursor, interf->orderVoiceCursor, interf->attackVoiceCursor};
    return &cursors[list][type];
}

tVoiceList typeVoiceList(const tTypeInfo& t, int32_t type, int list) {
    return {t.voiceLines(list), t.voiceCount(list), typeCursor(list, type)};
}

// The type's next line of `list` (moving `other` past the same line), or
// kNoVoice when the type has no base sound or no such lines.
uint16_t nextTypeSound(int32_t type, int list, int other) {
    const tTypeInfo* t = typeVoiceBlock(type);
    if (!t || !interf || t->voiceBase() == kNoVoice) return kNoVoice;
    const tVoiceList none;
    const int32_t line = takeVoiceLine(typeVoiceList(*t, type, list), other < 0 ? none : typeVoiceList(*t, type, other));
    return line < 0 ? kNoVoice : soundId(t->voiceBase() + line);
}

bool inList(uint8_t code, std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes)
        if (c == code) return true;
    return false;
}

}  // namespace

uint16_t nextAttackAckSound(uint16_t object) {
    if (!isObjectIdInRange(object)) return kNoVoice;
    const tObject& o = objectPool[object];
    const int hero = speakingHero(o);
    if (hero >= 0) return triggers->nextHeroAttackSound(hero);
    return nextTypeSound(o.tipo, VOICE_ATTACK, VOICE_ORDER);
}

uint16_t nextOrderAckSound(uint16_t object) {
    if (!isObjectIdInRange(object)) return kNoVoice;
    const tObject& o = objectPool[object];
    const int hero = speakingHero(o);
    if (hero >= 0) return triggers->nextHeroOrderSound(hero);
    return nextTypeSound(o.tipo, VOICE_ORDER, VOICE_ATTACK);
}

uint16_t nextSelectionSound(uint16_t unit) {
    if (!isObjectIdInRange(unit)) return kNoVoice;
    const tObject& o = objectPool[unit];
    int32_t type = o.tipo;
    // Ownership is tested first, so the player's own type 51 keeps its own lines, while another
    // player's is switched to type 50.
    if (selection_objects::isOwn(o)) {
        const int hero = speakingHero(o);
        if (hero >= 0) return triggers->nextHeroSelectSound(hero);
    } else if (type == kCritterType || type == kCritterMorphType) {
        type = kCritterType;
    } else {
        return defaultSelectionSound();
    }
    const uint16_t line = nextTypeSound(type, VOICE_SELECT, -1);
    return line != kNoVoice ? line : defaultSelectionSound();
}

void playSelectionSound(uint16_t unit) { playInterfaceSound(nextSelectionSound(unit)); }

// The mask drops the top bit before the lookup: 131 becomes 3 and counts as an attack.
int acknowledgementKind(uint8_t code) {
    code &= kOrderCodeBits;
    if (inList(code, {2, 5, 10, 11, 12, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 27, 30, 62, 65, 66, 67, 70, 71, 76, 79, 92}))
        return ACK_ORDER;
    if (inList(code, {3, 25, 29, 39, 41, 58, 59, 81, 82})) return ACK_ATTACK;
    return ACK_NONE;
}

void acknowledgeOrderByVoice() {
    if (!interf) return;
    const int kind = acknowledgementKind(interf->pendingOrder.order);
    if (kind == ACK_NONE) return;
    const uint16_t unit = selectionSoundUnit();
    // Ownership is settled before a line is fetched, so a unit that stays silent moves no cursor.
    if (!isObjectIdInRange(unit) || !selection_objects::isOwn(objectPool[unit])) return;
    // An attack code without a target object gets the order line: code 3 with obj 0 is answered
    // like a move of the order list.
    const bool attack = kind == ACK_ATTACK && interf->pendingOrder.obj != 0;
    playInterfaceSound(attack ? nextAttackAckSound(unit) : nextOrderAckSound(unit));
}
