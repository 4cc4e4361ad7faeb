// What joining a session asks of the application: the player's folders, the
// configuration's packed maps and campaign progress, and whether the online
// client still waits for an answer; and the session screens' road to the
// room's join and close threads.
#pragma once

void installJoinHooks();
