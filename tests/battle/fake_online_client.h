// The online-service client as the battle's chat sees it, faked: whether the
// player is logged in, whether the request slot is taken, the requests
// posted and the events waiting. Installed for the life of the object.
#pragma once
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "battle/panels/chat_text.h"

struct FakeOnlineClient {
    static inline bool loggedIn = false;
    static inline bool slotTaken = false;  // another request pending: posts are refused
    static inline std::vector<std::vector<uint8_t>> posted;
    static inline std::deque<std::vector<uint8_t>> events;
    tOnlineChatLink saved = onlineChatLink;

    FakeOnlineClient() {
        loggedIn = slotTaken = false;
        posted.clear();
        events.clear();
        onlineChatLink.loggedIn = [] { return loggedIn; };
        onlineChatLink.postRequest = [](const uint8_t* request) {
            if (slotTaken) return 0;
            posted.emplace_back(request, request + kOnlineRequestBytes);
            return 1;
        };
        onlineChatLink.nextEvent = [](uint8_t* event) {
            if (events.empty()) return 0;
            std::memcpy(event, events.front().data(), kOnlineEventBytes);
            events.pop_front();
            return 1;
        };
    }
    ~FakeOnlineClient() { onlineChatLink = saved; }

    // An event with raw name and text bytes (neither need end in its field).
    static void queueEvent(int32_t code, const std::string& name, const std::string& text) {
        std::vector<uint8_t> e(kOnlineEventBytes, 0);
        std::memcpy(e.data(), &code, sizeof code);
        std::memcpy(e.data() + kOnlineNameAt, name.data(), std::min(name.size(), size_t(kOnlineTextAt - kOnlineNameAt)));
        std::memcpy(e.data() + kOnlineTextAt, text.data(), std::min(text.size(), size_t(kOnlineEventBytes - kOnlineTextAt)));
        events.push_back(e);
    }
    static int32_t code(const std::vector<uint8_t>& request) {
        int32_t c;
        std::memcpy(&c, request.data(), sizeof c);
        return c;
    }
    static std::string field(const std::vector<uint8_t>& request, int at, size_t capacity) {
        const char* text = reinterpret_cast<const char*>(request.data() + at);
        return std::string(text, strnlen(text, capacity));
    }
};
