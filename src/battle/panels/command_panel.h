// The command buttons of the selection: immediate orders, order modes that
// wait for a target on the map, refusals, page changes and the calls into the
// lab, market and espionage pages. Only `interf`'s pending order leaves this
// machine, through the command layer; nothing here touches the world.
#pragma once

// Once per frame in the unit panel mode: a completed button click, or the
// target click of a waiting order mode.
void handleCommandPanel();
