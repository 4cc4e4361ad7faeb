/*
 * Defines the process-wide state block and the shell's globals; the reset zeroes the block and
 * sets its four non-zero defaults, leaving the paths and flags outside it untouched.
 */
#include "base/app_state.h"

#include <cstring>

tAppState appState;

char pathApp[kPathSize];
std::string dataFilePath;
std::string musicFilePath;
char pathCdVideo[kPathSize];
char onlineHostName[kHostNameSize];

int32_t appActive = 0;
int32_t primaryLockable = 0;
int32_t allowClose = 0;
int32_t systemCursorShown = 1;
int32_t cursorNudgeLeft = 0;
uint32_t watchdogTimerId = 0;

void resetAppState() {
    std::memset(&appState, 0, sizeof appState);
    appState.loggingOn = 1;
    appState.onlineAvailable = 1;
    appState.brightness = 4;
    appState.appLanguage = 2;
}
