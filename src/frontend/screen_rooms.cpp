// The online service's room list (27): the rooms of a chosen filter value,
// the selected room's details, entering a room or naming a new one.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/connections.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/text_log.h"
#include "frontend/widget_support.h"
#include "platform/text.h"

namespace roomlist {

// Lets an online player pick a chat room or name a new one. enter builds the list box, the filter
// drop-down and five group boxes; run gives each pass's input to the drop-down first, then to the
// list, then acts on the button pressed; draw repaints. A list row carries a number, either an
// index into the raw records of menuOnline.rooms or one of two negative markers, and selectedRoom
// turns it into the details shown. Requests to the service answer with numeric codes, and 45 leads
// through serviceLost to the connection screen.
constexpr int kCreate = 44, kEnter = 45, kBack = 46, kFilterButton = 48;
// Both markers are negative so they can't collide with a record index; roomEntry gives null for
// them.
constexpr int32_t kNewRoom = -2, kOwnRoom = -1;

cChoiceList& filterList() { return choiceLists[0]; }

// A room of the list as the details box shows it.
struct tRoomDetails {
    std::string name;
    int64_t created = 0;
    int32_t counts[3] = {};
    bool own = false;
};

// The count is capped by kMaxRoomEntries, so a larger roomCount can't move the pointer beyond that
// many records. Any other index gives null, which callers must test.
const uint8_t* roomEntry(int32_t index) {
    return index >= 0 && index < std::min(menuOnline.roomCount, kMaxRoomEntries)
               ? menuOnline.rooms + index * kRoomEntryBytes
               : nullptr;
}

// The name stands at the start of the record and may fill its 31 characters without a terminator,
// hence the bounded length.
std::string entryName(const uint8_t* entry) {
    const char* text = reinterpret_cast<const char*>(entry);
    return std::string(text, strnlen(text, 31));
}

// The player's own room is listed without its index: its record is found
// by name (when the list holds it).
const uint8_t* ownRoomEntry(const char* name) {
    // Case is ignored and the first match wins. Null is a normal result here: selectedRoom then
    // shows the name with empty details.
    for (int32_t i = 0; i < std::min(menuOnline.roomCount, kMaxRoomEntries); ++i)
        if (plat::equalsIgnoringCase(entryName(roomEntry(i)).c_str(), name)) return roomEntry(i);
    return nullptr;
}

// The selected row's room; false for the new-room row or no selection.
bool selectedRoom(tRoomDetails& out) {
    // A missing list box counts as the new-room row, whose marker has no record, so the function
    // returns false.
    const int32_t value = listBox ? listBox->getSelected(nullptr) : kNewRoom;
    const uint8_t* entry = roomEntry(value);
    if (value == kOwnRoom) {
        char name[32], text[32];
        menuNetwork->roomNames(name, text);
        out.name = name, out.own = true;
        entry = ownRoomEntry(name);
    } else if (!entry) {
        return false;
    } else {
        out.name = entryName(entry);
    }
    // Without a record the creation time and the counts keep their zeros, and creationText turns
    // the zero time into a dash.
    if (entry) {
        ByteReader r(entry, kRoomEntryBytes);
        // The time is stored as two 32-bit halves, the low one first. The high half is widened
        // before the shift, since shifting a 32-bit value by 32 is undefined. Low 5 and high 1
        // give 4294967301.
        out.created = int64_t(r.u32(32)) | int64_t(r.u32(36)) << 32;
        // Three 16-bit counts at offsets 40, 42 and 44.
        for (int k = 0; k < 3; ++k) out.counts[k] = r.u16(size_t(40 + 2 * k));
    }
    return true;
}

// The row is tested as well as the value, so a list without a selection doesn't pass for the
// new-room row.
bool newRoomSelected() { return listBox && listBox->selectedRow >= 0 && listBox->getSelected(nullptr) == kNewRoom; }

// The creation time as the menu's text 223 shows it: day, month, year,
// hour, minute, second of the local time.
std::string creationText(int64_t fileTime) {
    // Seconds from the start of 1601 to the start of 1970. File times count 100 ns steps, so
    // 116444736000000000 / 10000000 is 11644473600, which becomes Unix time 0.
    constexpr int64_t kUnixFrom1601 = 11644473600LL;
    const std::time_t seconds = std::time_t(fileTime / 10'000'000 - kUnixFrom1601);
    std::tm t = {};
    // A time of zero or less, or one localtime_r can't convert, shows as a dash.
    if (fileTime <= 0 || !localtime_r(&seconds, &t)) return "-";
    auto two = [](int v) {
        char s[16];
        std::snprintf(s, sizeof s, "%02d", v);
        return std::string(s);
    };
    // tm counts months from 0 and years from 1900: tm_mon 0 and tm_year 100 become 01 and 2000.
    return onlineText(223, {two(t.tm_mday), two(t.tm_mon + 1), std::to_string(t.tm_year + 1900), two(t.tm_hour),
                            two(t.tm_min), two(t.tm_sec)});
}

// The rooms into the list, row 0 selected; the create button serves only
// the new-room row, which is row 0 when no room is listed.
void refill(cMenu& m) {
    fillRoomList(m);
    // Must follow fillRoomList, because the state depends on the row now selected.
    setHotState(kCreate, newRoomSelected() ? HOT_NORMAL : HOT_UNAVAILABLE);
    markHot(kCreate);
    groupBoxes[3].markDirty();
}

// at and size are numbers handed to px and py, not pixels; caption 0 gives a box without a title.
void box(int n, int at, int size, int caption) {
    tGroupBoxInit b;
    b.x = px(at), b.y = py(at), b.w = px(size), b.h = py(size), b.caption = caption ? menuText(caption) : "";
    groupBoxes[n].init(b);
}

void enter(cMenu& m) {
    m.enableHotspots(40, 46);
    m.enableHotspots(48, 49);
    tListBoxInit r;
    r.selectedColour = 0x071C, r.hoveredColour = 0x05D7, r.normalColour = 0x0430;
    r.font = 0, r.track = 40, r.list = 41, r.downArrow = 42, r.upArrow = 43, r.order = LIST_APPEND;
    // The capacity is two above the record limit, as many as there are marker values.
    r.knobW = c32(0), r.knobH = c32(5), r.knobSprite = c32(1), r.entrySize = 32, r.capacity = kMaxRoomEntries + 2;
    listBox->init(r);
    tChoiceListInit c;
    c.itemColour = 0xFFFF, c.hoverColour = 0xFFFF, c.buttonColour = 0xE71C, c.disabledColour = 0x94B2;
    c.font = 0, c.button = kFilterButton, c.dropArea = kFilterButton + 1, c.entrySize = 32, c.capacity = 5;
    filterList().init(c);
    // Filter values 1 to 4 take the menu texts 214 to 217.
    for (int v = 1; v <= 4; ++v) filterList().add(menuText(213 + v), v);
    // A stored filter that matches no entry falls back to the first one, so the requests in run
    // have a selected value to send.
    if (!filterList().selectValue(menuOnline.roomFilter)) filterList().selectIndex(0);
    box(0, 92, 99, 218), box(1, 93, 100, 0), box(2, 94, 101, 0), box(3, 95, 265, 200), box(4, 98, 105, 219);
    // Comes after the hotspots, list and boxes are set up, as it sets the create button's state
    // and marks box 3.
    refill(m);
    // Split into lines once on entry; drawDescription only prints lines already wrapped.
    m.wrapText(menuText(220), 0, 0, c16(204) - 12, 6);
}

void leave(cMenu& m) {
    filterList().release();
    listBox->clear();
    m.disableHotspots(40, 49);
}

void serviceLost(cMenu& m) {
    m.messageBox(menuText(260), 3, nullptr);
    m.changeScreen(SCREEN_CONNECTION);
}

// A room entered or made: the chat room follows with an empty log.
void toChatRoom(cMenu& m, int32_t answer) {
    // 45 means the service is gone and 49 that the room is open. Any other answer keeps the player
    // on this screen and the old log untouched.
    if (answer == 45) return serviceLost(m);
    if (answer != 49) return;
    ::chatLog.clear();
    m.changeScreen(SCREEN_CHAT);
}

// Having no selected row counts as the own room. That case just returns to the chat screen, with
// no request sent and the log kept.
void enterSelected(cMenu& m) {
    const int32_t value = listBox->selectedRow >= 0 ? listBox->getSelected(nullptr) : kOwnRoom;
    if (value == kOwnRoom) return m.changeScreen(SCREEN_CHAT);
    toChatRoom(m, requestJoinRoom(m, value));
}

// The list's pass: the create button serves the new-room row only.
int listPass(cMenu& m) {
    const int answer = listBox->handleInput(m.listInput(), m.hotspotEvent);
    if (answer == LIST_CHANGED || answer == LIST_DOUBLE_CLICK) {
        setHotState(kCreate, newRoomSelected() ? HOT_NORMAL : HOT_UNAVAILABLE);
        markHot(kCreate);
        groupBoxes[3].markDirty();
    }
    // A double click is reported as the enter button, so run handles both in one branch.
    return answer == LIST_DOUBLE_CLICK ? kEnter : m.hotspotEvent.hotspot;
}

void run(cMenu& m) {
    // A new filter value ends the pass after its request. Only answer 57 refills the list; other
    // answers leave the old rooms in view.
    if (filterList().handleInput(m.inputState, m.hotspotEvent) == CHOICE_CHOSEN) {
        const int32_t answer = requestRoomList(m, filterList().getSelected(nullptr));
        if (answer == 45) return serviceLost(m);
        if (answer == 57) refill(m);
        return;
    }
    const int n = listPass(m);
    // Looked up after listPass, which may have just changed the button's state.
    const tHotspot* create = hot(kCreate);
    if (n == kCreate && create && create->state != HOT_UNAVAILABLE) {
        toChatRoom(m, requestCreateRoom(m, filterList().getSelected(nullptr)));
    } else if (n == kEnter) {
        enterSelected(m);
    } else if (n == kBack) {
        m.changeScreen(SCREEN_CHAT);
    }
    // The branches above may have left the screen; events are then not pumped here and a second
    // loss message can't follow.
    if (m.currentScreen == SCREEN_ROOMS && pumpOnlineEvents(m) == RAVIXEV_TIMED_OUT) serviceLost(m);
}

void drawCentred(int font, int x, int y, const char* text, uint16_t colour) {
    const int w = fontLib->textWidth(font, text);
    if (areaDirty(x - w / 2, y, w, fontLib->lineHeight(font))) fontLib->drawTextInColour(font, x - w / 2, y, text, colour, 0xFFFF);
}

void drawDescription(const cMenu& m) {
    const int x = c16(216) + c16(218) / 2, line = fontLib->lineHeight(0);
    int y = c16(217) + line;
    for (int i = 0; i < m.lineCounts[0]; ++i, y += line + 2) drawCentred(0, x, y, m.descriptionLines[0][i], 0x0618);
}

void drawDetails(const tRoomDetails& room) {
    const int line0 = fontLib->lineHeight(0);
    int y = c16(217) + line0;
    drawCentred(1, c16(190) + c16(204) / 2, y, room.name.c_str(), 0x07FF);
    y += fontLib->lineHeight(1) + 14;
    char name[32], text[32];
    // Only text is used here; the name comes from the room passed in.
    menuNetwork->roomNames(name, text);  // the text the service gives the player's own room
    const std::string kind = room.own ? std::string(text) : std::string(menuText(221));
    const std::string counts[3] = {std::to_string(room.counts[0]), std::to_string(room.counts[1]),
                                   std::to_string(room.counts[2])};
    const std::pair<int, std::string> rows[5] = {
        {222, creationText(room.created)}, {224, kind}, {225, counts[0]}, {226, counts[1]}, {227, counts[2]}};
    const int x = c16(216) + c16(218) / 2;
    for (const auto& [label, value] : rows) {
        const char* caption = menuText(label);
        // Captions end 24 pixels left of x and values start 21 left of it, which leaves a gap of 3
        // whatever the caption's width.
        fontLib->drawTextInColour(0, x - 24 - fontLib->textWidth(0, caption), y, caption, 0xE71C, 0xFFFF);
        fontLib->drawTextInColour(0, x - 21, y, value.c_str(), 0x071C, 0xFFFF);
        y += line0 + 2;
    }
}

void draw(cMenu& m) {
    for (int b = 0; b < 5; ++b) groupBoxes[b].draw();
    filterList().drawButton();
    listBox->draw();
    const cGroupBox& details = groupBoxes[3];
    if (fontLib && areaDirty(details.x, details.y, details.w, details.h)) {
        tRoomDetails room;
        // The new-room row shows the wrapped description instead of details; with no room selected
        // the box stays empty.
        if (newRoomSelected()) drawDescription(m);
        else if (selectedRoom(room)) drawDetails(room);
    }
    // Drawn last so that the open drop-down lies over the list and boxes.
    filterList().drawDropDown();
}

}  // namespace roomlist

tScreenRoutines roomListRoutines() {
    return {roomlist::enter, roomlist::leave, roomlist::run, roomlist::draw};
}
