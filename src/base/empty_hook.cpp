// Reporting of hooks called before the subsystem behind them installed them.
#include "base/empty_hook.h"

#include <mutex>
#include <set>
#include <string>

#include "base/log_file.h"

namespace {
tEmptyHookHandler handler_ = nullptr;
std::mutex mutex_;
std::set<std::string>* reported_ = nullptr;  // never freed: no static destructor
}  // namespace

void reportEmptyHook(const char* name) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!reported_) reported_ = new std::set<std::string>;
        if (reported_->insert(name).second) logLine("Hook not installed: %s\n", name);
    }
    if (handler_) handler_(name);
}

tEmptyHookHandler setEmptyHookHandler(tEmptyHookHandler handler) {
    const tEmptyHookHandler previous = handler_;
    handler_ = handler;
    return previous;
}
