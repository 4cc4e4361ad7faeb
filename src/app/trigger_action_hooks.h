// The hooks through which scenario trigger actions reach the battle driver,
// installed once at start-up.
#pragma once

// Installs the trigger actions' hooks that the battle driver answers (stances
// set by a trigger). The status box, the message-box queue, the view and the
// computer players come with their own subsystems.
void installTriggerActionHooks();
