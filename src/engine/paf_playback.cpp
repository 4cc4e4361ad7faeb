// Full-screen playback of a film: the file's lookup, the loop that services
// it, skipping by key or mouse release, and the subtitle line below it.
#include <string>

#include "base/app_state.h"
#include "base/log_file.h"
#include "base/pump_messages.h"
#include "engine/graphics_lib.h"
#include "engine/input_lib.h"
#include "engine/paf_lib.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

constexpr int kFilmTop = 45;
constexpr int kSubtitleBand = 345;
constexpr uint32_t kPassSleepMs = 16;
constexpr int kGoOn = 1, kStop = 2;

// The film in the disc's video folder, else in the installation's Video
// folder; "" when neither has it. Only a plain name joins a folder.
std::string findVideo(const char* name) {
    if (!name || !plat::isPlainName(name)) return std::string();
    for (const std::string& folder : {std::string(pathCdVideo), plat::joinPath(pathApp, "Video")}) {
        const std::string path = plat::resolvePath(plat::joinPath(folder, name));
        if (!folder.empty() && plat::fileExists(path)) return path;
    }
    return std::string();
}

bool skipRequested() {
    if (!inputLib || !inputLib->initialised()) return false;
    tInputState input;
    inputLib->poll(input);
    return input.key != NO_KEY || input.left == BUTTON_RELEASED || input.right == BUTTON_RELEASED;
}

// Redraws the band below the film when the subtitle changed.
void showSubtitle(int slot, std::string& shown) {
    if (pafLib->language(slot) == -1 || shown == pafLib->subtitle(slot)) return;
    shown = pafLib->subtitle(slot);
    const tRect band = {0, kSubtitleBand, 640, 480};
    graphicsLib->fill(0, &band);
    graphicsLib->addDirtyRect(band.left, band.top, band.width(), band.height());
    if (!shown.empty()) drawVideoSubtitle(shown);
}

// One pass of the loop while the game is active: input, the film, its
// subtitle. kStop when a key or a mouse release asks to skip.
int activePass(int slot, std::string& shown) {
    const int result = skipRequested() ? kStop : kGoOn;
    if (pafLib->update(slot, 0, kFilmTop)) pafLib->blit(slot, 0, kFilmTop);
    showSubtitle(slot, shown);
    graphicsLib->present();
    return result;
}

int runFilm(int slot, int (*frameCallback)(int result)) {
    std::string shown;
    int result = kGoOn;
    do {
        if (appActive) {
            result = activePass(slot, shown);
        } else {
            pafLib->update(slot, 0, kFilmTop);
        }
        if (!pafLib->playing(slot)) result = kStop;
        if (frameCallback) result = frameCallback(result);
        // A window closed during the film ends it.
        if (!pumpMessages()) result = kStop;
        plat::sleepMs(kPassSleepMs);
    } while (result == kGoOn);
    return result;
}

}  // namespace

int playVideo(const char* name, int (*frameCallback)(int result)) {
    if (!primaryLockable || !pafLib || !pafLib->initialised() || !graphicsLib) return 0;
    const std::string path = findVideo(name);
    if (path.empty()) return 0;
    if (logFile) logFile->write("Playing PAF file...\n");
    const int slot = pafLib->openFile(path, 0, appState.appLanguage - 1);
    if (!slot) return 0;
    graphicsLib->selectScreenTarget();
    if (appActive) graphicsLib->fill(0);
    pafLib->start(slot, 1);
    const int result = runFilm(slot, frameCallback);
    pafLib->closeFile(slot);
    if (appActive) {
        graphicsLib->fill(0);
        graphicsLib->present();
    } else {
        while (!appActive && pumpMessages()) plat::sleepMs(kPassSleepMs);
    }
    return result;
}
