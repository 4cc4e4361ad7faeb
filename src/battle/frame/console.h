// The console of the message line: what a confirmed line does. Debug and
// test keywords become debug commands every machine runs, "#PING ON/OFF" pin
// the connection panel here, "#N text" stores chat macro N, a private-message
// command goes to the online service, and every other line is chat to the
// recipients chosen on the message page.
#pragma once
#include <cstdint>

struct tPlayerSettings;

// What the console reaches beside the battle; empty entries do nothing.
struct tConsoleHooks {
    // The player's settings, where the chat macros live; null: none.
    tPlayerSettings* (*settings)() = nullptr;
    // A macro was stored in them: the settings file is written.
    void (*settingsChanged)() = nullptr;
    // "#PING ON" (1) and "#PING OFF" (0): the connection panel stays shown.
    void (*pinConnectionPanel)(int32_t pinned) = nullptr;
};
extern tConsoleHooks consoleHooks;

// A line the message line reports with `editResult` (0: confirmed). Always 1:
// every reported line is consumed and the field then cleared.
int runConsoleLine(const char* line, int32_t editResult);
// "#N text": N 1..12 and the text after it as chat macro N.
void storeChatMacro(const char* line);
// Chat of `line` (cut to 159 characters) to the chosen recipients, shown here
// at once since the command skips its sender.
void sendChatLine(const char* line);
// Chat macro 1..12 of the settings; an empty one says so.
void sendChatMacro(int32_t macro);
