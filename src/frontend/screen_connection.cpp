// The connection screen (8): the kind of connection, its settings, and
// opening it (or logging in to the online service).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/player_settings.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/sound_manager.h"
#include "frontend/connections.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"

namespace {

// The four kind buttons are the hotspots 25 to 28, in the order of connectionKind, so a button's
// number less 25 is its kind: 27 gives kind 2.
constexpr int kConnKindFirst = 25, kConnConnect = 29, kConnBack = 30;
constexpr int kConnPhoneField = 37, kConnNameField = 38, kConnPasswordField = 39;
constexpr int32_t kConnBauds[8] = {9600, 14400, 19200, 38400, 57600, 115200, 128000, 256000};

cChoiceList& portList() { return choiceLists[0]; }
cChoiceList& baudList() { return choiceLists[1]; }
cChoiceList& modemList() { return choiceLists[2]; }

// Null when the hook is not set or hands back nothing, so callers test the result before using it.
tPlayerSettings* connectionScreenSettings() { return menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr; }
int32_t currentKind() {
    const tPlayerSettings* s = connectionScreenSettings();
    // The clamp keeps a stored kind outside 0..3 from picking a button or description text that
    // does not exist.
    return s ? std::clamp(s->connectionKind, 0, 3) : CONNECTION_IPX;
}

// A text longer than the field is cut to its editCapacity; a hotspot without an edit buffer is
// only marked for redrawing.
void setConnectionField(int n, const char* text) {
    if (tHotspot* h = hot(n); h && h->editBuffer) std::snprintf(h->editBuffer, size_t(h->editCapacity), "%s", text);
    markHot(n);
}
void takeConnectionField(int n, char* out, size_t size) {
    // A field still being edited is committed first, so that the buffer read below holds what was
    // typed last.
    if (hotspotLib && hotspotLib->focus() == n) hotspotLib->setFocus(FOCUS_COMMIT, NO_HOTSPOT, nullptr);
    const tHotspot* h = hot(n);
    std::snprintf(out, size, "%s", h && h->editBuffer ? h->editBuffer : "");
}
void focusConnectionField(int n) {
    if (hotspotLib) hotspotLib->setFocus(FOCUS_DROP, n, nullptr);
}

void connectionGroupBox(int n, int at, int size, const char* caption) {
    tGroupBoxInit b;
    b.x = px(at), b.y = py(at), b.w = px(size), b.h = py(size), b.caption = caption;
    groupBoxes[n].init(b);
}

void initChoice(cChoiceList& list, int button) {
    tChoiceListInit c;
    c.itemColour = 0xFFFF, c.hoverColour = 0xFFFF, c.buttonColour = 0xE71C, c.disabledColour = 0xB5B6;
    // Each list takes two hotspots in a row, its button and the drop area after it: 31 and 32 for
    // ports, 33 and 34 for speeds, 35 and 36 for the modem mode.
    c.font = 1, c.button = button, c.dropArea = button + 1, c.entrySize = 32, c.capacity = 9;
    list.init(c);
    list.hide();
}

// Emptying the field when not dialling loses the typed number, so it must be in the settings
// before this is called with false.
void showModemNumber(bool dialling) {
    const tPlayerSettings* s = connectionScreenSettings();
    if (dialling) {
        setHotState(kConnPhoneField, HOT_NORMAL);
        setConnectionField(kConnPhoneField, s ? s->phoneNumber : "");
        focusConnectionField(kConnPhoneField);
    } else {
        setConnectionField(kConnPhoneField, "");
        setHotState(kConnPhoneField, HOT_UNAVAILABLE);
    }
}

void connectionEnter(cMenu& m) {
    m.enableHotspots(25, 30);
    int32_t providers[8] = {};
    menuNetwork->availableProviders(providers);
    // This comes before showConnectionSettings, which leaves unavailable buttons alone when it
    // sets the others up or down.
    for (int k = 0; k < 4; ++k)
        if (!providers[k]) setHotState(kConnKindFirst + k, HOT_UNAVAILABLE);
    connectionGroupBox(0, 73, 79, menuText(27));
    connectionGroupBox(1, 74, 80, menuText(28));
    connectionGroupBox(2, 75, 81, menuText(38));
    connectionGroupBox(3, 76, 82, "");
    connectionGroupBox(4, 77, 83, "");
    connectionGroupBox(5, 78, 84, "");
    initChoice(portList(), 31);
    for (int p = 1; p <= 4; ++p) {
        char name[8];
        std::snprintf(name, sizeof name, "COM%d", p);
        portList().add(name, p);
    }
    initChoice(baudList(), 33);
    for (int32_t baud : kConnBauds) baudList().add(std::to_string(baud).c_str(), baud);
    initChoice(modemList(), 35);
    modemList().add(menuText(32), 0);
    modemList().add(menuText(33), 1);
    // Comes last because it selects values in the lists filled above, and it switches on the
    // fields 37 to 39 that the chosen kind needs.
    showConnectionSettings(m);
}

void connectionLeave(cMenu& m) {
    // Saves the settings as they stand; values still in the lists and fields must have been stored
    // before the screen is changed, as the back and connect buttons do.
    if (menuHooks.savePlayerSettings) menuHooks.savePlayerSettings();
    for (int k = 0; k < 3; ++k) choiceLists[k].release();
    // The password is wiped both from the edit field and from menuOnline, so neither copy outlives
    // the screen.
    setConnectionField(kConnPasswordField, "");
    std::memset(menuOnline.loginPassword, 0, sizeof menuOnline.loginPassword);
    m.disableHotspots(25, 39);
}

void modemModeChanged() {
    tPlayerSettings* s = connectionScreenSettings();
    // No selection (-1) counts as mode 0, waiting for a call.
    const int32_t mode = std::max(0, modemList().selected());
    if (!s || mode == s->modemMode) return;
    // On leaving the dialling mode the number is taken now, since showModemNumber empties the
    // field just below.
    if (mode == 0) takeConnectionField(kConnPhoneField, s->phoneNumber, sizeof s->phoneNumber);
    s->modemMode = mode;
    showModemNumber(mode == 1);
}

void connectNow(cMenu& m) {
    // The music index is loaded only once; music starts here only when that load succeeds, so a
    // second try to connect does not restart it.
    storeConnectionSettings(m);
    if (soundManager && !soundManager->hasMusicIndex() && soundManager->loadMusicIndex(musicFilePath, "[MUSIC]"))
        soundManager->playMusic(0);
    const tPlayerSettings* s = connectionScreenSettings();
    const int32_t kind = currentKind();
    if (kind == CONNECTION_ONLINE) {
        if (loginOnline(m)) return m.changeScreen(SCREEN_CHAT);
        // Storing the settings emptied the password field, so a failed login sets the fields up
        // again with the focus on the password.
        return showConnectionSettings(m);
    }
    if (openConnection(m)) {
        // A modem that waits for a call goes to the multiplayer screen; a dialling modem and the
        // other kinds go on to the session list.
        const bool waitsForCall = kind == CONNECTION_MODEM && s && s->modemMode == 0;
        return m.changeScreen(waitsForCall ? SCREEN_MULTI : SCREEN_SESSIONS);
    }
    m.messageBox(menuText(29), 3, nullptr);
    m.changeScreen(SCREEN_CONNECTION);
}

// Enter in one of the fields ends its editing: it connects, and the field
// keeps the focus for a second try.
int fieldCommitted(int n) {
    if (n != kConnPhoneField && n != kConnNameField && n != kConnPasswordField) return NO_HOTSPOT;
    // An event on a field that still has the focus is ordinary editing; only a field that has lost
    // it counts as committed.
    if (!hotspotLib || hotspotLib->focus() == n) return NO_HOTSPOT;
    focusConnectionField(n);
    return kConnConnect;
}

void connectionRun(cMenu& m) {
    // The mode is compared around the input pass, so modemModeChanged runs only when the player's
    // input changed the selection.
    const int32_t modeBefore = modemList().selected();
    for (int k = 0; k < 3; ++k) choiceLists[k].handleInput(m.inputState, m.hotspotEvent);
    if (modemList().selected() != modeBefore) modemModeChanged();
    int n = m.hotspotEvent.hotspot;
    if (const int committed = fieldCommitted(n); committed != NO_HOTSPOT) n = committed;
    if (n >= kConnKindFirst && n < kConnKindFirst + 4) {
        tPlayerSettings* s = connectionScreenSettings();
        if (s && n - kConnKindFirst != s->connectionKind) {
            // Must run before connectionKind changes: storing goes by the current kind and would
            // otherwise read the new kind's controls.
            storeConnectionSettings(m);
            s->connectionKind = n - kConnKindFirst;
            showConnectionSettings(m);
        }
    } else if (n == kConnBack) {
        storeConnectionSettings(m);
        m.changeScreen(SCREEN_MAIN);
    } else if (n == kConnConnect) {
        connectNow(m);
    }
    // Connecting or going back may already have asked for another screen; events are then left for
    // that screen to handle.
    if (m.currentScreen == SCREEN_CONNECTION) pumpOnlineEvents(m);
}

void drawConnectionLabel(int text, int font, uint16_t colour, int at) {
    if (!fontLib) return;
    const char* label = menuText(text);
    // The label ends at the layout position: with a width of 60 and a position of 200 it starts at
    // 140.
    const int w = fontLib->textWidth(font, label);
    if (areaDirty(px(at) - w, py(at), w, fontLib->lineHeight(font)))
        fontLib->drawTextInColour(font, px(at) - w, py(at), label, colour, 0xFFFF);
}

void drawConnectionField(cMenu& m, int n, bool password) {
    const tHotspot* h = hot(n);
    if (!h || h->disabled || !hotspotLib || !areaDirty(h->x, h->y, h->w, h->h)) return;
    hotspotLib->drawEditField(n, h->x + 2, h->y + 2, password, m.fontPalettes[0]);
}

void connectionDraw(cMenu& m) {
    for (int b = 0; b < 3; ++b) groupBoxes[b].draw();
    const int32_t kind = currentKind();
    const tPlayerSettings* s = connectionScreenSettings();
    const bool dialling = s && s->modemMode == 1;
    if (kind == CONNECTION_SERIAL) {
        portList().drawButton(), baudList().drawButton();
        drawConnectionLabel(30, 1, 0x0514, 87), drawConnectionLabel(31, 1, 0x0514, 88);
    } else if (kind == CONNECTION_MODEM) {
        groupBoxes[3].draw();
        modemList().drawButton();
        drawConnectionLabel(34, 1, dialling ? 0x0514 : 0xA514, 89);
        if (dialling) drawConnectionField(m, kConnPhoneField, false);
    } else if (kind == CONNECTION_ONLINE) {
        groupBoxes[4].draw(), groupBoxes[5].draw();
        drawConnectionLabel(35, 0, 0x0514, 90), drawConnectionLabel(36, 0, 0x0514, 91);
        drawConnectionField(m, kConnNameField, false);
        drawConnectionField(m, kConnPasswordField, true);
    }
    if (fontLib) {
        const int lh = fontLib->lineHeight(0);
        for (int i = 0; i < m.lineCounts[1]; ++i) {
            const char* line = m.descriptionLines[1][i];
            const int w = fontLib->textWidth(0, line);
            // Lines are centred one by one: a width of 100 around 300 starts at 250.
            const int x = c16(170) - w / 2, y = c16(171) + i * lh;
            if (areaDirty(x, y, w, lh)) fontLib->drawTextInColour(0, x, y, line, 0x0618, 0xFFFF);
        }
    }
    // Open drop-downs are drawn last so that they cover the boxes, labels and description beneath
    // them.
    if (kind == CONNECTION_SERIAL) portList().drawDropDown(), baudList().drawDropDown();
    if (kind == CONNECTION_MODEM) modemList().drawDropDown();
}

}  // namespace

void showConnectionSettings(cMenu& m) {
    const int32_t kind = currentKind();
    const tPlayerSettings* s = connectionScreenSettings();
    // Everything that belongs to a single kind is switched off first, so only the current kind's
    // controls come back below.
    for (int k = 0; k < 3; ++k) choiceLists[k].hide();
    for (int n : {kConnPhoneField, kConnNameField, kConnPasswordField}) switchOffHotspot(n);
    if (kind == CONNECTION_SERIAL) {
        portList().show(), baudList().show();
        portList().selectValue(s ? s->comPort : 1);
        // A stored speed that is not in kConnBauds cannot be selected, and 115200 is chosen
        // instead.
        if (!baudList().selectValue(s ? s->baudRate : 115200)) baudList().selectValue(115200);
    } else if (kind == CONNECTION_MODEM) {
        modemList().show();
        const bool dialling = s && s->modemMode == 1;
        modemList().selectIndex(dialling ? 1 : 0);
        // The field was switched off above and is enabled first; showModemNumber then makes it
        // usable or unavailable according to the mode.
        m.enableHotspots(kConnPhoneField, kConnPhoneField);
        showModemNumber(dialling);
    } else if (kind == CONNECTION_ONLINE) {
        m.enableHotspots(kConnNameField, kConnPasswordField);
        setConnectionField(kConnNameField, appState.playerName);
        setConnectionField(kConnPasswordField, "");
        focusConnectionField(kConnPasswordField);
    }
    // The buttons act as a group: the current kind stays down and the rest are up, except those
    // whose provider is missing.
    for (int k = 0; k < 4; ++k)
        if (const tHotspot* h = hot(kConnKindFirst + k); h && h->state != HOT_UNAVAILABLE)
            setHotState(kConnKindFirst + k, k == kind ? HOT_DOWN : HOT_NORMAL);
    // The descriptions are the texts 39 to 42, one for each kind; a layout width of 0 or less is
    // replaced by 400.
    m.wrapText(menuText(39 + kind), 1, 0, c16(172) > 0 ? c16(172) : 400, 8);
    m.markAll();
}

void storeConnectionSettings(cMenu& m) {
    (void)m;
    tPlayerSettings* s = connectionScreenSettings();
    if (!s) return;
    // Only the current kind's controls are read, so the other kinds keep their stored values; IPX
    // has nothing to store.
    switch (currentKind()) {
        case CONNECTION_SERIAL:
            // A list without a selection leaves the stored value as it was.
            if (portList().selected() >= 0) s->comPort = std::clamp(portList().getSelected(nullptr), 1, 4);
            if (baudList().selected() >= 0) s->baudRate = baudList().getSelected(nullptr);
            break;
        case CONNECTION_MODEM:
            s->modemMode = modemList().selected() == 1 ? 1 : 0;
            // The number is read only when dialling; in the waiting mode the field is empty and
            // would overwrite the stored number.
            if (s->modemMode == 1) takeConnectionField(kConnPhoneField, s->phoneNumber, sizeof s->phoneNumber);
            break;
        case CONNECTION_ONLINE:
            takeConnectionField(kConnNameField, menuOnline.loginName, sizeof menuOnline.loginName);
            takeConnectionField(kConnPasswordField, menuOnline.loginPassword, sizeof menuOnline.loginPassword);
            // The typed password lives on only in the menu's own field.
            setConnectionField(kConnPasswordField, "");
            break;
        default: break;
    }
}

tScreenRoutines connectionRoutines() { return {connectionEnter, connectionLeave, connectionRun, connectionDraw}; }
