// Installs the hooks through which trigger evaluation reaches the battle loop,
// the configuration and what the local player is shown, and keeps the result
// box and announcements until the battle interface shows them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the local battle's end posted in its result box.
struct tPostedResult {
    int32_t posted = 0;
    int32_t code = 0;
    int32_t defeat = 0;
    std::string text;
};
tPostedResult& postedResult();
// Defeat announcements of this process, in order.
std::vector<std::string>& postedAnnouncements();
// Whether the result box is shown and ends the battle when the player leaves
// it (the game), or the battle runs on until its end tick (the headless runner).
extern bool resultBoxEndsBattle;

void installTriggerHooks();
