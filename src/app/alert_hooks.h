// The local player's alerts and notices where the world reports attacks,
// power, production, research, flags, missiles, critters and espionage, and
// where the triggers move the view or mark an object.
#pragma once

void installAlertHooks();
