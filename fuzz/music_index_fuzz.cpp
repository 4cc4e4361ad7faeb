// Fuzzes the music index reader. A refused index leaves no tracks; an
// accepted one has every track inside the file in whole 16-bit stereo frames.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data_file_writer.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzFile file("music.dat");
    static cSoundManager manager;
    static cSoundLib lib;
    static bool ready = [] {
        lib.init(tSoundStart{nullptr, 22050, 16, 10, 16, 0}, true);
        return manager.init(&lib) == 1;
    }();
    if (!ready) return 0;
    DataFileWriter music;
    music.addSection("[MUSIC]", std::vector<uint8_t>(data, data + size));
    const std::vector<uint8_t> image = music.image();
    file.write(image);
    if (!manager.loadMusicIndex(file.path(), "[MUSIC]")) {
        if (!manager.musicTracks().empty() || manager.hasMusicIndex()) std::abort();
        return 0;
    }
    for (const auto& track : manager.musicTracks()) {
        if (track.length % 4 || uint64_t(track.offset) + track.length > image.size()) std::abort();
    }
    return 0;
}
