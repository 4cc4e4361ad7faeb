// The hooks through which scenario trigger actions reach the battle driver,
// installed once at start-up.
#pragma once

// Installs the trigger actions' hooks that the running subsystems answer:
// stances, market words, voice clips and remembered buildings. The status
// box, the message-box queue, the view, the selection, the blinking markers
// and the computer players come with their own subsystems. Part of
// installTriggerHooks, so the headless runner plays the same rules.
void installTriggerActionHooks();
