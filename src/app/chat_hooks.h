// The hooks through which the command layer, the frame buttons, the mode
// switch and the screen reach the chat, the console, the message page and
// the debug overlay.
#pragma once

// Installs multiHooks.{echoChat, unlockCampaignMaps, writeUnitDump, fatal},
// frameButtonHooks.sendChatMacro, the console's settings, the online link,
// screenInterfaceHooks.drawDebugOverlay and mouseInputHooks.keyboardFocused.
// (The message page's mode entries are the route hooks'.)
void installChatHooks();
