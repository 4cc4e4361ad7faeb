// Interface sounds of the battle through the sound manager or a recorder.
#include "battle/screen/interface_sound.h"

#include "base/const_table.h"
#include "engine/sound_manager.h"

namespace {

tInterfaceSoundFn player = nullptr;

}  // namespace

uint16_t interfaceSoundOf(int32_t entry) {
    const int32_t sound = constant32(entry, -1);
    return sound >= 0 && sound < kNoInterfaceSound ? uint16_t(sound) : kNoInterfaceSound;
}

void playInterfaceSound(uint16_t sound) {
    if (sound == kNoInterfaceSound) return;
    if (player) player(sound);
    else if (soundManager) soundManager->playSound(sound, -1);
}

void setInterfaceSoundPlayer(tInterfaceSoundFn play) { player = play; }
