// The hooks through which the frame, the screen, the session's events and
// the interface modes reach the connection panel and the diplomacy page.
#pragma once

// Installs interfaceFrameHooks.connectionPanel,
// screenInterfaceHooks.drawConnectionPanel, multiHooks.lagEvent and the
// diplomacy page's services; the mode road (modes 14 and 16) is installed
// with the route editor's and the unit panel's.
void installConnectionHooks();
