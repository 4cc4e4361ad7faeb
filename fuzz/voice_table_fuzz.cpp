// Fuzzes the voice-clip table of a map (maps come from other players). A
// refused table leaves no clips; an accepted one has at most 32 clips, names
// shorter than their field, and every clip's data inside the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzFile map("voices.map");
    static cSoundManager manager;
    static cSoundLib lib;
    static bool ready = [] {
        lib.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true);
        return manager.init(&lib) == 1;
    }();
    if (!ready || size < 2) return 0;
    // The first byte places the map inside the file, the table follows it.
    const uint32_t mapStart = data[0], table = 1 + data[1] % 16;
    std::vector<uint8_t> file(mapStart + table, 0);
    file.insert(file.end(), data + 2, data + size);
    map.write(file);
    if (!manager.loadVoiceClips(map.path(), table, mapStart)) {
        if (!manager.voiceClips().empty()) std::abort();
        return 0;
    }
    if (manager.voiceClips().size() > 32) std::abort();
    for (const auto& clip : manager.voiceClips()) {
        if (clip.name.size() >= 132 || uint64_t(clip.offset) + clip.length > file.size()) std::abort();
    }
    return 0;
}
