// Start-up and shutdown steps of the film recorder.
#include "app/film_recorder.h"

#include "app/application.h"

#include "base/app_state.h"
#include "base/log_file.h"
#include "engine/graphics_lib.h"
#include "engine/video_recording_lib.h"
#include "platform/files.h"
#include "platform/settings_store.h"



namespace {

// Carries the stored film settings to the recording library. readFilmSettings must run first,
// because the start and shutdown steps both act only on the appState.filmRecording it sets. Buffer
// size and file prefix are handed over at the start, and the film is written and the recorder
// released at shutdown.
constexpr uint32_t kDefaultBufferMB = 16;
constexpr uint32_t kMaxBufferMB = 4096;
constexpr uint32_t kMaxScale = 16;

std::string filmPrefix() {
    const std::string folder = plat::joinPath(pathApp, "Screenshots");
    if (!plat::directoryExists(folder)) plat::createDirectory(folder);
    return plat::joinPath(folder, "FILM");
}

}  // namespace

void readFilmSettings() {
    // Defaults come first, so a missing key or a refused value leaves them in place.
    appState.filmRecording = 0;
    appState.filmBufferMB = kDefaultBufferMB;
    appState.filmScale = 1;
    plat::SettingsKey key;
    if (!key.open(plat::SettingsScope::Machine, kRegistryKey, false)) return;
    uint32_t value = 0;
    if (key.readDword("FilmRecording", value)) appState.filmRecording = value ? 1 : 0;
    // 4096 is accepted, while 0 or 5000 leaves the default of 16.
    if (key.readDword("FilmBufferMB", value) && value > 0 && value <= kMaxBufferMB) {
        appState.filmBufferMB = int32_t(value);
    }
    if (key.readDword("FilmScale", value) && value > 0 && value <= kMaxScale) appState.filmScale = int32_t(value);
}

bool startFilmRecorder() {
    // Recording being off is no failure, so the start-up goes on.
    if (!appState.filmRecording) return true;
    logLine("Initializing video recording library...\n");
    if (!videoRecording.init(appState.filmBufferMB, graphicsLib)) return false;
    videoRecording.setPrefix(filmPrefix());
    return true;
}

void writeFilmAtShutdown() {
    if (!appState.filmRecording) return;
    logLine("Recording screenshot video sequence...\n");
    videoRecording.writeFilm(filmPrefix());
    videoRecording.release();
}
