// Fuzzes the sound-bank reader. A refused bank leaves nothing loaded; an
// accepted one has every sound's runtime fields cleared, instance counts of
// 1..8, slots of 1..8 duplicates, and every sound plays or refuses cleanly.
#include <cstdint>
#include <cstdlib>
#include "engine/sound_lib.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cSoundLib* lib = [] {
        auto* l = new cSoundLib;
        l->init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true);
        return l;
    }();
    static const FuzzFile file("sounds.dat");
    writeSectionFile(file, "[SOUND]", data, size);
    if (!lib->loadBank(file.path(), "[SOUND]")) {
        if (lib->soundCount() != 0 || lib->slotCount() != 0) std::abort();
        return 0;
    }
    for (int n = 0; n < lib->soundCount(); ++n) {
        const tSoundRecord& sound = lib->sound(n);
        if (sound.slot != -1 || sound.maxInstances < 1 || sound.maxInstances > 8) std::abort();
    }
    for (int s = 0; s < lib->slotCount(); ++s) {
        const tCacheSlot& slot = lib->slot(s);
        if (slot.sound != -1 || slot.duplicates < 1 || slot.duplicates > 8) std::abort();
    }
    for (int n = -1; n <= lib->soundCount() && n < 64; ++n) lib->play(n, 100, 50);
    lib->releaseBank();
    return 0;
}
