// The hooks through which the command layer, the frame buttons, the mode
// switch and the screen reach the chat, the console, the message page and
// the debug overlay.
#pragma once

// Installs multiHooks.{echoChat, unlockCampaignMaps, writeUnitDump, fatal},
// frameButtonHooks.sendChatMacro, the console's settings, the online link,
// screenInterfaceHooks.drawDebugOverlay, mouseInputHooks.keyboardFocused and
// the message page's part of the mode switch, the mode input and the
// per-frame work. Runs after the route hooks, whose mode entries it passes
// the other modes on to.
void installChatHooks();
