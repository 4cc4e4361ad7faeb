// The message lines and history where the world, the command layer and the
// screen tell the local player something, and the unit groups where objects
// die, change owner or leave the map.
#pragma once
#include <cstdint>

void installMessageHooks();
void installUnitGroupHooks();
// A line on the message lines with the sound of constants entry
// `soundConstant` (below 1: none); `history` also files it there.
void showMessageLine(const char* line, int32_t soundConstant, bool displaceable, bool history);
// A line every player is told (the announcement sound), kept in the history.
void showAnnouncement(const char* line);
// String-table text `text` on the message lines with the sound of constants
// entry `soundConstant` (below 1: none); `history` also files it there.
void showMessageText(int32_t text, int32_t soundConstant, bool displaceable, bool history);
