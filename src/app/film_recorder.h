// The start-up and shutdown steps of the film recorder, switched on by the
// settings FilmRecording, FilmBufferMB and FilmScale under the game's key.
#pragma once

// Reads the film settings into appState (off, 16 MB and scale 1 unless set).
void readFilmSettings();
// When recording is on: logs and sets up the recorder; false when its buffer
// cannot be had (the start-up then ends).
bool startFilmRecorder();
// When recording is on: writes the film frames into pathApp's Screenshots
// folder and releases the recorder.
void writeFilmAtShutdown();
