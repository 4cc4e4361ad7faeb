// The message line's console: keywords, chat macros and chat.
#include "battle/frame/console.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/byte_codec.h"
#include "base/const_table.h"
#include "base/player_settings.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/chat_text.h"
#include "battle/commands/system_command_road.h"
#include "battle/screen/message_lines.h"
#include "battle/panels/message_panel.h"
#include "battle/commands/multi.h"
#include "world/player_table.h"

// Sorts a confirmed line into one of several outcomes, tried in a fixed order: a keyword from the
// table, a macro to store, an online message, and otherwise chat. Keywords are compared with an
// upper-case copy, while the later steps get the line as typed. Debug commands and chat are packed
// into byte messages that carry the sender and go to placeSystemCommand; the pin and the settings
// are reached through consoleHooks, tested for null before use. sendChatMacro reads back what
// storeChatMacro wrote and joins the same chat path.
tConsoleHooks consoleHooks;

namespace {

constexpr int32_t kTextMacroStored = 467, kTextMacroEmpty = 468;
constexpr int32_t kDebugMessageBytes = 5;

enum class eKeyword { debug, ping, cheat };

// A cheat toggles its flag: its value is the flag's opposite.
enum eFlag { NO_FLAG, FLAG_FOG, FLAG_REVEAL, FLAG_INVULNERABLE, FLAG_FAST_WORK };

struct tKeyword {
    const char* line;
    eKeyword kind;
    uint8_t subCode;  // the debug command's sub-code; for "#PING" 1 pins
    // Sent as it stands only when flag is NO_FLAG; otherwise toggledValue works it out at the
    // moment of sending.
    uint16_t value;
    eFlag flag;
};

constexpr tKeyword kKeywords[] = {
    {"#DEBUG NONE", eKeyword::debug, 1, 0, NO_FLAG},
    {"#DEBUG PROFILE", eKeyword::debug, 1, 1, NO_FLAG},
    {"#DEBUG TIMER", eKeyword::debug, 1, 7, NO_FLAG},
    {"#DEBUG CEL", eKeyword::debug, 1, 2, NO_FLAG},
    {"#DEBUG CELFOG", eKeyword::debug, 1, 3, NO_FLAG},
    {"#DEBUG OBJ", eKeyword::debug, 1, 4, NO_FLAG},
    {"#DEBUG MEM", eKeyword::debug, 1, 5, NO_FLAG},
    {"#DEBUG NET", eKeyword::debug, 1, 6, NO_FLAG},
    {"#UNIT DUMP", eKeyword::debug, 9, 0, NO_FLAG},
    {"#PING ON", eKeyword::ping, 1, 0, NO_FLAG},
    {"#PING OFF", eKeyword::ping, 0, 0, NO_FLAG},
    {"#GLASS HEN BLUES", eKeyword::cheat, 5, 0, NO_FLAG},
    // Every campaign map: accepted in every game, and only the sender's own
    // settings change.
    {"#STORMCLOUDS", eKeyword::debug, 6, 0, NO_FLAG},
    {"#OPEN SKY RIVERS", eKeyword::cheat, 2, 0, FLAG_FOG},
    {"#LOST IN RED MIST", eKeyword::cheat, 3, 0, FLAG_REVEAL},
    {"#WALK THE COLD GREY PIER", eKeyword::cheat, 8, 0, FLAG_INVULNERABLE},
    {"#SILVER RAIN ON HILL", eKeyword::cheat, 10, 0, FLAG_FAST_WORK},
};

uint8_t localSender() {
    return players ? senderByteOf(players->localPlayer(), players->localController()) : uint8_t(0);
}

// The command carries the wanted state, not a request to flip: with fogOfWar at 1 it sends 0.
// Nothing is changed here.
uint16_t toggledValue(eFlag flag) {
    // This 1 never goes out, since sendDebugCommand also returns when there is no interf.
    if (!interf) return 1;
    switch (flag) {
    case FLAG_FOG: return interf->fogOfWar ? 0 : 1;
    case FLAG_REVEAL: return interf->revealMap ? 0 : 1;
    case FLAG_INVULNERABLE: return interf->ownUnitsInvulnerable ? 0 : 1;
    case FLAG_FAST_WORK: return interf->fastOwnWork ? 0 : 1;
    default: return 0;
    }
}

void sendDebugCommand(uint8_t subCode, uint16_t value) {
    if (!interf) return;
    // Bytes 2 and 3 are held free for the 16-bit value stored next; the sender is the last byte.
    uint8_t command[kDebugMessageBytes] = {CMD_DEBUG, subCode, 0, 0, localSender()};
    storeLe<uint16_t>(command + 2, value);
    placeSystemCommand(command, kDebugMessageBytes);
}

bool cheatsAllowed() { return !multi || multi->cheatsAllowed(); }

// 1 when the upper-case line is a keyword that applies here (and it ran).
bool runKeyword(const std::string& upper) {
    for (const tKeyword& k : kKeywords) {
        // The whole line must match, so a keyword with a trailing space is not found and goes on
        // as chat.
        if (upper != k.line) continue;
        // Without the cheat condition a phrase is a line like any other.
        if (k.kind == eKeyword::cheat && !cheatsAllowed()) return false;
        // Pinning concerns this machine alone, so no command is sent. The line counts as handled
        // even when no hook is installed.
        if (k.kind == eKeyword::ping) {
            if (consoleHooks.pinConnectionPanel) consoleHooks.pinConnectionPanel(k.subCode);
            return true;
        }
        sendDebugCommand(k.subCode, k.flag == NO_FLAG ? k.value : toggledValue(k.flag));
        return true;
    }
    return false;
}

// The tests stop at the first mismatch, so a lone "#" is read no further than its terminator. "#0"
// is no macro line.
bool isMacroLine(const char* line) { return line[0] == '#' && line[1] >= '1' && line[1] <= '9'; }

void showNotice(int32_t text) {
    if (messageLines) messageLines->show(strings ? (*strings)[text] : "", chatSound(), true);
}

}  // namespace

int runConsoleLine(const char* line, int32_t editResult) {
    if (editResult != 0 || !line || !line[0]) return 1;
    std::string upper = line;
    // The cast keeps letters above 127 from reaching toupper as negative values, for which its
    // behaviour is undefined.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(uint8_t(c))); });
    if (runKeyword(upper)) return 1;
    if (isMacroLine(line)) {
        storeChatMacro(line);
        return 1;
    }
    if (!sendOnlineMessage(line)) sendChatLine(line);
    return 1;
}

void storeChatMacro(const char* line) {
    if (!line || !isMacroLine(line)) return;
    int32_t macro = line[1] - '0';
    const char* text = line + 2;
    // A second digit counts only after a 1 and only up to 2: "#12 hi" gives macro 12 with "hi",
    // while "#13 x" gives macro 1 with the text "3 x".
    if (line[1] == '1' && line[2] >= '0' && line[2] <= '2') {
        macro = 10 + (line[2] - '0');
        text = line + 3;
    }
    while (*text == ' ') ++text;
    tPlayerSettings* settings = consoleHooks.settings ? consoleHooks.settings() : nullptr;
    // The order matters: null settings are never dereferenced, and the change is reported only
    // after setChatMacro succeeded.
    if (settings && setChatMacro(*settings, macro, text) && consoleHooks.settingsChanged)
        consoleHooks.settingsChanged();
    showNotice(kTextMacroStored);
}

void sendChatLine(const char* line) {
    if (!line || !interf) return;
    // The text alone goes out: every machine puts the sender's name before it
    // from the sender byte the protocol vouches for.
    uint8_t command[3 + kMaxChatText] = {CMD_CHAT, messagePanel ? messagePanel->recipientMask() : uint8_t(0),
                                         localSender()};
    // One byte is held back for the terminator, so the longest text still ends inside the command
    // buffer.
    const size_t length = strnlen(line, kMaxChatText - 1);
    std::memcpy(command + 3, line, length);
    command[3 + length] = 0;
    // Three header bytes, the text and its zero: "gg" makes a command of 6 bytes.
    placeSystemCommand(command, int32_t(4 + length));
    // The echo reads the command's own copy, so a line that was cut shows here just as it was
    // sent.
    echoChatLine(reinterpret_cast<const char*>(command + 3), PLAYER_LOCAL, -1);
}

void sendChatMacro(int32_t macro) {
    // Zeroed first, so that missing settings count as an empty macro and lead to the notice.
    char text[kChatMacroBytes] = {};
    const tPlayerSettings* settings = consoleHooks.settings ? consoleHooks.settings() : nullptr;
    if (settings) chatMacro(*settings, macro, text);
    if (text[0]) sendChatLine(text);
    else showNotice(kTextMacroEmpty);
}
