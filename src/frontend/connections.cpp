// Opening, closing and leaving connections from the menu, and the session
// table of the session screen with the packed names hosts advertise.
#include "frontend/connections.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/log_file.h"
#include "base/player_settings.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/widget_support.h"
#include "engine/hotspot_lib.h"

// Runs the menu's connections through menuNetwork and roomLink and keeps the session table in
// menuOnline. refreshSessionList fetches LAN or online entries, turns either kind into tSessionRow
// and updates the list box, the description box and the join button. A list position is also the
// index into menuOnline.sessions, so list and table have to change together. Closing works in two
// stages: a background call starts the close thread and sets closePending, and a later foreground
// call waits if needed and does the clean-up that must follow the close.
tMenuOnline menuOnline;

namespace {

constexpr int kSessionJoinButton = 45;

// Cuts to size - 1 characters and terminates. size must be at least 1, since size - 1 would wrap
// for 0.
void copyText(char* out, size_t size, const char* text, size_t length) {
    const size_t n = std::min(length, size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The texts of an online game entry are fixed fields: copied up to their
// terminator or their end.
void copyField(char* out, size_t size, const void* field, size_t fieldSize) {
    const char* text = static_cast<const char*>(field);
    copyText(out, size, text, strnlen(text, fieldSize));
}

tPlayerSettings* connectionSettings() { return menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr; }

// Compares position by position: the same sessions in another order count as changed, because the
// list box refers to them by index.
bool sameSessionIds(const std::vector<tSessionRow>& a, const std::vector<tSessionRow>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(a[i].id, b[i].id, 16) != 0) return false;
    return true;
}

// A session that is full (2 of 2 players) or whose running is 1 greys the button, as does having
// no selection (-1). A password does not matter here.
void greyJoinUnlessJoinable(const std::vector<tSessionRow>& rows) {
    const int32_t row = listBox ? listBox->getSelected(nullptr) : -1;
    const bool joinable = row >= 0 && size_t(row) < rows.size() && rows[size_t(row)].running != 1 &&
                          rows[size_t(row)].players < rows[size_t(row)].maxPlayers;
    setHotState(kSessionJoinButton, joinable ? HOT_NORMAL : HOT_UNAVAILABLE);
    markHot(kSessionJoinButton);
}

void refillSessionList(const std::vector<tSessionRow>& rows, const uint8_t* selectedId) {
    if (!listBox) return;
    listBox->clear();
    // Row 0 is selected when the earlier session is gone or nothing was selected.
    int32_t keep = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        listBox->add(rows[i].name, int32_t(i));
        if (selectedId && std::memcmp(rows[i].id, selectedId, 16) == 0) keep = int32_t(i);
    }
    listBox->select(keep);
}

// The description box of the session screen (group box 4).
void redrawSessionDescription() {
    if (groupBoxes) groupBoxes[3].markDirty();
}

}  // namespace

bool unpackSessionName(const char packed[128], tSessionRow& row) {
    int lengths[3];
    int total = 0;
    for (int k = 0; k < 3; ++k) {
        // The length is stored with 32 added, so a byte of 37 means five characters.
        lengths[k] = uint8_t(packed[k]) - 32;
        if (lengths[k] < 0 || lengths[k] > 31) return false;
        total += lengths[k];
    }
    // Three length bytes, the texts and the terminator within the field.
    if (3 + total + 1 > 128) return false;
    const char* text = packed + 3;
    copyText(row.name, sizeof row.name, text, size_t(lengths[0]));
    copyText(row.host, sizeof row.host, text + lengths[0], size_t(lengths[1]));
    // row.map holds 28 bytes, so a title of 28 to 31 characters passes the length check but is cut
    // to 27.
    copyText(row.map, sizeof row.map, text + lengths[0] + lengths[1], size_t(lengths[2]));
    return true;
}

// The texts follow each other without separators; the three length bytes alone divide them.
// "Duel", "Ann" and "Hills" give the bytes 36, 35, 37 and then "DuelAnnHills" from byte 3.
void packSessionName(const char* session, const char* host, const char* map, char packed[128]) {
    // Clearing first supplies the terminator: the texts end at byte 3 + 3 * 31 = 96 at the latest.
    std::memset(packed, 0, 128);
    const char* texts[3] = {session, host, map};
    int at = 3;
    for (int k = 0; k < 3; ++k) {
        const size_t n = std::min<size_t>(std::strlen(texts[k]), 31);
        // Adding 32 keeps the byte in 32..63, so an empty text does not put a zero at the front of
        // the name.
        packed[k] = char(32 + n);
        std::memcpy(packed + at, texts[k], n);
        at += int(n);
    }
}

std::vector<tSessionRow> sessionRowsFromLan(const tSessionEntry* entries, int count) {
    std::vector<tSessionRow> rows;
    for (int i = 0; i < std::clamp(count, 0, kMaxSessionEntries); ++i) {
        const tSessionEntry& e = entries[i];
        tSessionRow row = {};
        if (!unpackSessionName(e.name, row)) continue;
        std::memcpy(row.id, e.instance, 16);
        row.players = e.players;
        row.maxPlayers = e.maxPlayers;
        row.password = e.passwordRequired ? 1 : 0;
        // The status word carries two values: 0x0301 means running 1 and track 3.
        row.running = e.status & 0xFF;
        row.track = (e.status >> 8) & 0xFF;
        rows.push_back(row);
    }
    return rows;
}

std::vector<tSessionRow> sessionRowsFromOnline(const std::vector<tRavixGame>& games) {
    std::vector<tSessionRow> rows;
    for (const tRavixGame& g : games) {
        if (rows.size() >= size_t(kMaxSessionRows)) break;
        tSessionRow row = {};
        copyField(row.name, sizeof row.name, g.name, sizeof g.name);
        copyField(row.host, sizeof row.host, g.hostName, sizeof g.hostName);
        // The game's record: map title (28), application id (16), running
        // flag, campaign track.
        copyField(row.map, sizeof row.map, g.description, 28);
        // The rest of the 16 bytes stays zero from the initialisation, so comparing whole ids
        // compares the game ids.
        std::memcpy(row.id, &g.gameId, sizeof g.gameId);
        row.roundTrip = g.hostLatency;
        row.value = g.value;
        row.gameId = g.gameId;
        row.players = g.values[0];
        row.maxPlayers = g.values[1];
        row.password = g.values[2] ? 1 : 0;
        // 28 bytes of title and 16 of application id put the running flag at 44 and the track at
        // 45.
        row.running = g.description[44];
        row.track = g.description[45];
        rows.push_back(row);
    }
    return rows;
}

int openConnection(cMenu&) {
    const tPlayerSettings* s = connectionSettings();
    // Without settings the kind is -1 and falls to the default, so the cases below can use s
    // unchecked.
    const int32_t kind = s ? s->connectionKind : -1;
    switch (kind) {
        case CONNECTION_SERIAL: {
            const int32_t address[5] = {s->comPort, s->baudRate, 0, 0, 0};
            return menuNetwork->openConnection(kind, address);
        }
        case CONNECTION_MODEM: return menuNetwork->openConnection(kind, s->modemMode == 1 ? s->phoneNumber : "");
        case CONNECTION_IPX: return menuNetwork->openConnection(kind, nullptr);
        case CONNECTION_ONLINE: return menuNetwork->openConnection(kind, nullptr);
        default: return 1;
    }
}

namespace {

// Starts the close thread (no second one) and waits for it in a box without
// Cancel; a thread that cannot start ends the game.
void waitForClose(cMenu& m, int textId) {
    if (!roomLink.startClose()) fatalMenuError(155);
    m.boxMode = 4;
    // Answer 10 is treated like a thread that could not start and ends the game with the same
    // text.
    const int32_t answer = m.messageBox(menuText(textId), 6, roomLink.closePollCallback);
    if (answer == 10) fatalMenuError(155);
}

void reinitialiseCommunication() {
    if (!menuNetwork->reinitialise()) fatalMenuError(7);
}

}  // namespace

void closeConnection(cMenu& m, int background) {
    if (background) {
        roomLink.startClose();
        m.closePending = 1;
        return;
    }
    // After a background close that has already finished there is nothing to wait for and no box
    // appears. If the thread still runs, the box waits for it.
    if (!m.closePending || roomLink.closeRunning()) waitForClose(m, 153);
    m.closePending = 0;
    requestLeaveGame(m);
    reinitialiseCommunication();
    // Read again after the restart of the library, so that the lobby state matches the new
    // instance.
    appState.lobbyLaunched = menuNetwork->lobbyLaunchInfo(appState.lobbyPlayerName, &appState.lobbyHost);
}

// Unlike closeConnection, the foreground path waits in the box every time and normally keeps the
// communication library running. The library is restarted only for an online connection that did
// not come from a lobby launch.
void leaveSession(cMenu& m, int background) {
    if (background) {
        roomLink.startClose();
        m.closePending = 1;
        return;
    }
    m.closePending = 0;
    waitForClose(m, 154);
    requestLeaveGame(m);
    if (menuNetwork->connectionKind() == CONN_ONLINE && !appState.lobbyLaunched) reinitialiseCommunication();
}

int refreshSessionList(cMenu& m) {
    (void)m;
    tMenuOnline& o = menuOnline;
    const int32_t now = menuNow();
    // The second test covers a clock that went back: with the last refresh at 1000, tick 1030
    // returns the known count, while ticks 1040 and 5 both refresh.
    if (now - o.sessionsRefreshed < kSessionRefreshTicks && now >= o.sessionsRefreshed) return o.sessionCount;
    o.sessionsRefreshed = now;
    std::vector<tSessionRow> rows;
    if (menuNetwork->connectionKind() == CONN_ONLINE) {
        std::vector<tRavixGame> games;
        menuNetwork->gameList(games);
        rows = sessionRowsFromOnline(games);
    } else {
        tSessionEntry entries[kMaxSessionEntries] = {};
        const int n = menuNetwork->enumSessions(entries);
        // The old table stays in place, and since the time is already noted, the next attempt
        // waits for the full interval.
        if (n < 0) return -2;
        rows = sessionRowsFromLan(entries, std::min(n, int(kMaxSessionEntries)));
    }
    if (rows.empty()) {
        o.sessions.clear();
        o.sessionCount = 0;
        if (listBox && listBox->list.count() > 0) listBox->clear();
        setHotState(kSessionJoinButton, HOT_UNAVAILABLE);
        markHot(kSessionJoinButton);
        return 0;
    }
    const int32_t selected = listBox ? listBox->getSelected(nullptr) : -1;
    // Points into o.sessions, so its fields must be read before that table is replaced below.
    const tSessionRow* before = selected >= 0 && size_t(selected) < o.sessions.size() ? &o.sessions[size_t(selected)] : nullptr;
    if (sameSessionIds(o.sessions, rows)) {
        // The list stays as it is (no flicker); only the selected session's
        // counts and state can change what the description box shows.
        if (before) {
            const tSessionRow& now = rows[size_t(selected)];
            if (now.players != before->players || now.maxPlayers != before->maxPlayers || now.running != before->running)
                redrawSessionDescription();
        }
        o.sessions = rows;
    } else {
        uint8_t keep[16] = {};
        // The id is copied out because the assignment overwrites the row before points to;
        // afterwards before serves only as a yes or no.
        if (before) std::memcpy(keep, before->id, 16);
        o.sessions = rows;
        refillSessionList(o.sessions, before ? keep : nullptr);
        redrawSessionDescription();
    }
    o.sessionCount = int32_t(o.sessions.size());
    // Done even when the list did not change, since a session can fill up or start while its id
    // stays the same.
    greyJoinUnlessJoinable(o.sessions);
    return o.sessionCount;
}
