// Hands every waiting window message to the window procedure. The menu, the
// battle and video playback call it once per pass.
#pragma once

// 0 when the quit message arrived (the window is gone) or the game was asked
// to end (requestQuit), 1 when the queue is empty.
int pumpMessages();
// The system ends the game: from now on every pumpMessages answers 0, so
// each loop that pumps (a screen, a message box, a film, the battle) ends on
// its next pass, however deep it is, and the game goes down its quit road.
void requestQuit();
bool quitRequested();
// The quit road has reached its end (the window closes): the answers are the
// queue's own again.
void clearQuitRequest();
