// The hooks through which the triggers, the turn and the interface frame
// reach the mission status box and the message boxes.
#pragma once

// Installs triggerShowHooks.{statusObjective, statusTimer, statusCounter,
// statusClear, postScriptBox, setScriptTitle, postUnmutedBox},
// timerHooks.messageBoxCountdown, intelligenceHooks.{postBox, withdrawBoxes},
// multiHooks.{acceptAnswer, closeCurrentBox, setTriggerSwitch}, the frame's
// status layout and box panel, and their drawing.
void installBoxHooks();
