// The battle's small text services: which keystrokes its edit fields take,
// a received chat text word-wrapped into the message lines and the history,
// and private messages to and from users of the online service while the
// player is logged in. All of it is this machine's own view.
#pragma once
#include <cstdint>

constexpr int32_t kNameField = 185;          // the save dialog's name field
constexpr int32_t kMessageLineField = 273;   // the message page's line
constexpr int32_t kChatLineChars = 119;      // a wrapped line, prefix included
constexpr int32_t kChatNameBytes = 32;       // a human's name with its end
constexpr int32_t kTypedChatBytes = 160;     // "<name> text" with its end

// The online-service client as far as the battle's chat uses it. Requests and
// events keep the client's byte layout: a private text request is code 6 with
// the user name (32 bytes) at byte 4 and the text (512) at 36; a received
// private text is event 18 with the sender's name at 4 and the text from 36.
constexpr int32_t kOnlineRequestBytes = 548;
constexpr int32_t kOnlineEventBytes = 1576;
constexpr int32_t kOnlineNameAt = 4, kOnlineTextAt = 36;
constexpr int32_t kOnlineNameChars = 31, kOnlineTextChars = 511;
constexpr int32_t ONLINE_REQUEST_PRIVATE_TEXT = 6;
constexpr int32_t ONLINE_EVENT_PRIVATE_TEXT = 18;

// Empty entries mean no client: never logged in.
struct tOnlineChatLink {
    bool (*loggedIn)() = nullptr;
    // 1 when the client took the request, 0 while another one is pending.
    int (*postRequest)(const uint8_t* request) = nullptr;
    // 1 with the next event's kOnlineEventBytes bytes, 0 when none waits.
    int (*nextEvent)(uint8_t* event) = nullptr;
};
extern tOnlineChatLink onlineChatLink;

// How wide a text is in a font; null puts the font library back.
using tChatTextWidth = int (*)(int font, const char* text);
void setChatTextWidth(tChatTextWidth measure);

// The edit check of the battle's fields: 1 takes `text` as the field's new text.
int acceptEditText(int hotspot, const char* text);
// The sound chat lines and console notices play (none when the table lacks it).
uint16_t chatSound();
// A chat text from that human (-1: the local one), after "<name> ".
void echoChatLine(const char* text, int32_t player, int32_t controller);
// `text` in lines that each start with `prefix`, cut at blanks where a line
// would grow past 119 characters or the message line's width.
void echoPrefixedText(const char* prefix, const char* text);
// Once per pass: the private texts the online service received.
void pollOnlineMessages();
// 1 when `line` was a private-message command (sent or not), 0 otherwise.
int sendOnlineMessage(const char* line);

// That human's name (the second human's for controller 1; -1 the local
// ones), at most 31 characters; "" for no such player.
void humanName(int32_t player, int32_t controller, char out[kChatNameBytes]);
