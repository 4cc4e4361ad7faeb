// Hands every waiting window message to the window procedure. The menu, the
// battle and video playback call it once per pass.
#pragma once

// 0 when the quit message arrived (the window is gone), 1 when the queue is empty.
int pumpMessages();
