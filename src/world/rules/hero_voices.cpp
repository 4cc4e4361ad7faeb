// The voice lines of a map's heroes: which clip a hero speaks next when it is
// selected, ordered or sent to attack.
#include "base/const_table.h"
#include "world/rules/trigger_data.h"

namespace {

// The battle constant whose sound the hero records' line values count from.
constexpr int32_t kHeroVoiceBaseEntry = 274;

bool isHeroRecord(int hero) { return hero >= 0 && hero < kHeroRecords; }

// Without the constant the lines name no sound.
bool heroVoiceBase(int32_t& base) {
    if (!hasConstant(kHeroVoiceBaseEntry)) return false;
    base = constant32(kHeroVoiceBaseEntry);
    return true;
}

}  // namespace

// A record's counts come from the map: one above eight names no lines
// (usableVoiceCount), so no cursor ever leaves its eight bytes.
tVoiceList cTriggers::heroVoiceList(int hero, int list) {
    const tHeroInfo& h = heroes[hero];
    const uint8_t* lines[kVoiceLists] = {h.selectVoices, h.orderVoices, h.attackVoices};
    const uint8_t counts[kVoiceLists] = {h.selectCount, h.orderCount, h.attackCount};
    return {lines[list], counts[list], &heroVoiceCursor[hero][list]};
}

uint16_t cTriggers::nextHeroSound(int hero, int list, int other) {
    int32_t base = 0;
    if (!isHeroRecord(hero) || !heroVoiceBase(base)) return kNoVoice;
    const tVoiceList none;
    const int32_t line = takeVoiceLine(heroVoiceList(hero, list), other < 0 ? none : heroVoiceList(hero, other));
    if (line < 0) return kNoVoice;
    const int32_t sound = base + line;
    return sound >= 0 && sound < kNoVoice ? uint16_t(sound) : kNoVoice;
}

uint16_t cTriggers::nextHeroSelectSound(int hero) { return nextHeroSound(hero, VOICE_SELECT, -1); }
uint16_t cTriggers::nextHeroOrderSound(int hero) { return nextHeroSound(hero, VOICE_ORDER, VOICE_ATTACK); }
uint16_t cTriggers::nextHeroAttackSound(int hero) { return nextHeroSound(hero, VOICE_ATTACK, VOICE_ORDER); }

bool cTriggers::heroHasVoices(int hero) const {
    if (!isHeroRecord(hero)) return false;
    const tHeroInfo& h = heroes[hero];
    return h.selectCount != 0 || h.orderCount != 0 || h.attackCount != 0;
}
