// Edit-field limits, the word wrap of chat texts, and private messages of
// the online service inside a battle.
#include "battle/panels/chat_text.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/const_table.h"
#include "base/string_table.h"
#include "base/tokenize.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "world/player_table.h"

tOnlineChatLink onlineChatLink;

namespace {

constexpr int32_t kSoundChat = 235;
constexpr int32_t kLineWidthEntry = 161;   // 161..163: fonts 4, 5, 6
constexpr int32_t kNameWidthEntry = 164;   // 164..167: fonts 4, 5, 6, 0
constexpr int32_t kNameFieldChars = 70;
constexpr int32_t kTextFrom = 558, kTextTo = 559, kFirstCommand = 560, kLastCommand = 563, kTextBusy = 564;

tChatTextWidth measureFn = nullptr;

int textWidth(int font, const char* text) {
    if (measureFn) return measureFn(font, text);
    return fontLib ? fontLib->textWidth(font, text) : 0;
}


const char* gameText(int32_t n) { return strings ? (*strings)[n] : ""; }

// The message lines' three fonts: a line must fit the widest of them.
bool fitsMessageLine(const char* line) {
    for (int k = 0; k < 3; ++k)
        if (textWidth(4 + k, line) > constant32(kLineWidthEntry + k)) return false;
    return true;
}

bool fitsNameField(const char* text) {
    static const int kFonts[4] = {4, 5, 6, 0};
    for (int k = 0; k < 4; ++k)
        if (textWidth(kFonts[k], text) >= constant32(kNameWidthEntry + k)) return false;
    return true;
}

}  // namespace

// A constants table too short for the entry plays no sound (not sound 0).
uint16_t chatSound() {
    const int32_t sound = constant32(kSoundChat, -1);
    return sound >= 0 && sound < kNoMessageSound ? uint16_t(sound) : kNoMessageSound;
}

namespace {

void showChatLine(const char* line, bool displaceable) {
    if (messageLines) messageLines->show(line, chatSound(), displaceable);
    if (messageHistory) messageHistory->add(line);
}

// A table text with its first "%s" replaced by `name`; any other percent
// sign of the data file's text stays as it is.
std::string withName(const char* format, const char* name) {
    std::string out = format ? format : "";
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, name);
    return out;
}

// Bytes from the online client need not be ended in their field.
std::string boundedText(const uint8_t* at, size_t capacity) {
    const char* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, capacity));
}

// How many characters of `rest` the line after `prefix` takes.
size_t lineChars(const std::string& prefix, const char* rest) {
    std::string line = prefix;
    size_t n = 0;
    while (rest[n] && line.size() < size_t(kChatLineChars)) {
        line.push_back(rest[n]);
        if (!fitsMessageLine(line.c_str())) break;
        ++n;
    }
    // A prefix that leaves no room still moves on by one character a line.
    if (n == 0 && rest[0]) n = 1;
    // Ending inside a word: the line goes back to its last blank.
    if (rest[n] && rest[n] != ' ' && rest[n - 1] != ' ') {
        for (size_t blank = n - 1; blank > 0; --blank)
            if (rest[blank] == ' ') return blank;
    }
    return n;
}

bool isPrivateCommand(const char* word) {
    for (int32_t n = kFirstCommand; n <= kLastCommand; ++n) {
        const char* command = gameText(n);
        if (command[0] && strcasecmp(word, command) == 0) return true;
    }
    return false;
}

// The user name and the text after the command word; false when either is
// missing. The text runs to the end of the line.
bool splitPrivateMessage(const char* line, std::string& user, std::string& text) {
    const char* kBlanks = " \t\n\r";
    const char* at = line + std::strspn(line, kBlanks);
    at += std::strcspn(at, kBlanks);  // the command word
    at += std::strspn(at, kBlanks);
    const size_t userLength = std::strcspn(at, kBlanks);
    if (userLength == 0) return false;
    user.assign(at, userLength);
    at += userLength;
    at += std::strspn(at, kBlanks);
    const size_t textLength = std::strcspn(at, "\n\r");
    text.assign(at, textLength);
    at += textLength;
    return !text.empty() && at[std::strspn(at, kBlanks)] == 0;
}

void postPrivateMessage(const std::string& user, const std::string& text) {
    uint8_t request[kOnlineRequestBytes] = {};
    const int32_t code = ONLINE_REQUEST_PRIVATE_TEXT;
    std::memcpy(request, &code, sizeof code);
    std::memcpy(request + kOnlineNameAt, user.data(), std::min(user.size(), size_t(kOnlineNameChars)));
    std::memcpy(request + kOnlineTextAt, text.data(), std::min(text.size(), size_t(kOnlineTextChars)));
    const char* sentText = reinterpret_cast<const char*>(request + kOnlineTextAt);
    if (onlineChatLink.postRequest && onlineChatLink.postRequest(request)) {
        const std::string to = withName(gameText(kTextTo), reinterpret_cast<const char*>(request + kOnlineNameAt));
        echoPrefixedText((to + " ").c_str(), sentText);
    } else {
        showChatLine(gameText(kTextBusy), true);
    }
}

bool loggedIn() { return onlineChatLink.loggedIn && onlineChatLink.loggedIn(); }

}  // namespace

void setChatTextWidth(tChatTextWidth measure) { measureFn = measure; }

void humanName(int32_t player, int32_t controller, char out[kChatNameBytes]) {
    out[0] = 0;
    if (!players) return;
    if (controller < 0) controller = players->localController();
    const tPlayerInfo* info = players->info(player);
    if (!info) return;
    const char* name = controller == 1 ? info->secondName : info->name;
    const size_t length = strnlen(name, kChatNameBytes - 1);
    std::memcpy(out, name, length);
    out[length] = 0;
}

int acceptEditText(int hotspot, const char* text) {
    if (!text) return 0;
    if (hotspot == kNameField) return std::strlen(text) < size_t(kNameFieldChars) && fitsNameField(text);
    if (hotspot == kMessageLineField) {
        char name[kChatNameBytes];
        humanName(PLAYER_LOCAL, -1, name);
        return std::strlen(name) + std::strlen(text) + 3 < size_t(kTypedChatBytes);
    }
    if (!hotspotLib || hotspot < 0 || hotspot >= hotspotLib->count()) return 0;
    const tHotspot& field = hotspotLib->hotspot(hotspot);
    return textWidth(field.font, text) < field.w - 4;
}

void echoChatLine(const char* text, int32_t player, int32_t controller) {
    char name[kChatNameBytes];
    humanName(player, controller, name);
    echoPrefixedText((std::string("<") + name + "> ").c_str(), text);
}

void echoPrefixedText(const char* prefix, const char* text) {
    // A prefix longer than a line is cut so that each line still carries text.
    const std::string head = std::string(prefix ? prefix : "").substr(0, kChatLineChars - 1);
    const char* rest = text ? text : "";
    while (*rest) {
        const size_t n = lineChars(head, rest);
        showChatLine((head + std::string(rest, n)).c_str(), false);
        rest += n;
        if (*rest == ' ') ++rest;
    }
}

void pollOnlineMessages() {
    if (!loggedIn() || !onlineChatLink.nextEvent) return;
    uint8_t event[kOnlineEventBytes];
    while (onlineChatLink.nextEvent(event)) {
        int32_t code;
        std::memcpy(&code, event, sizeof code);
        if (code != ONLINE_EVENT_PRIVATE_TEXT) continue;
        const std::string sender = boundedText(event + kOnlineNameAt, kOnlineNameChars);
        const std::string text = boundedText(event + kOnlineTextAt, kOnlineEventBytes - kOnlineTextAt);
        echoPrefixedText((withName(gameText(kTextFrom), sender.c_str()) + " ").c_str(), text.c_str());
    }
}

int sendOnlineMessage(const char* line) {
    if (!line || !loggedIn()) return 0;
    std::string words = line;
    const char* first = tokenize(words.data(), " \t\n\r");
    if (!first || !isPrivateCommand(first)) return 0;
    std::string user, text;
    if (splitPrivateMessage(line, user, text)) postPrivateMessage(user, text);
    return 1;
}
