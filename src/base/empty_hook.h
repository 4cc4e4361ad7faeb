// What happens when a lower layer reaches a hook that no higher layer has
// installed and whose neutral answer would change a result.
#pragma once

// Logs the hook's name (once per name) and calls the handler, if one is set.
// The running game sets none; test programs set one that fails the test, so
// a subsystem that forgot to install its hooks is caught.
void reportEmptyHook(const char* name);

using tEmptyHookHandler = void (*)(const char* name);
// Returns the previous handler.
tEmptyHookHandler setEmptyHookHandler(tEmptyHookHandler handler);

// True when the hook is installed; otherwise reports it by name and answers
// false, so the caller goes on with its neutral answer.
template <class Hook>
bool hookInstalled(Hook hook, const char* name) {
    if (hook) return true;
    reportEmptyHook(name);
    return false;
}
