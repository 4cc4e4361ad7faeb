// The demo installation's "[STRING]" table: our own English texts. Indices
// are fixed by the code that reads them; texts not yet written are
// placeholders that name their index.
#include <string>
#include <vector>

#include "demo_content.h"

namespace {

// Builds the table of texts that the game looks up by number. A sparse list pairs numbers with
// written texts; the builder turns it into a dense array, first filling each slot with a
// placeholder and then laying the written texts over them, and passes the result on as one
// section. A new text needs only a row in the list, because the array grows when a number lies
// past its default size.
constexpr int kDemoStringCount = 600;

// One row of the sparse list. Rows may stand in any order, since the number alone decides where a
// text goes, and so they can be grouped by the panel or message they serve. Where a number appears
// twice the later row wins; 468 does, with the same wording in both rows.
struct DemoString {
    // Position in the finished table, counted from 0. It must not be negative, as it is cast to
    // size_t and used as an unchecked subscript. Changing it moves the text away from the code
    // that asks for it by number.
    int index;
    // Copied as it stands, so the %s in 558 and 559 reaches the table unexpanded. Some entries are
    // pieces of a longer message, such as 307 and 308, so a new wording has to fit the pieces
    // around it.
    const char* text;
};

// Every written text, by index.
const DemoString kDemoStrings[] = {
    {0, "Not enough memory."},
    {1, "Cannot start the graphics library."},
    {2, "Cannot start the input library."},
    {4, "Cannot start the timer."},
    {5, "Cannot start the sound manager."},
    {7, "Cannot start the network connection library."},
    {8, "Cannot start the video library."},
    {9, "Cannot read the tooltips and help texts."},
    {10, "Cannot start the network protocol."},
    {12, "Cannot start the cryptography library."},
    {14, "The display cannot show 640x480 in 16-bit colour."},
    {25, "Cannot read the terrain artwork."},
    {27, "Cannot read the fog masks."},
    {31, "Cannot read the research tables."},
    {32, "Cannot read the interface symbols."},
    {546, "Cannot read the campaign lists."},
    // Command refusals: the message line of a button that cannot act now.
    {234, "No enemy missile is in flight."},
    {238, "The virus store is full."},
    {239, "Not enough viruses."},
    {361, "Not enough credits."},
    {362, "Not enough energy."},
    {370, "The production queue is full."},
    {373, "The missile is not ready."},
    {376, "The cloning charge is not ready."},
    {379, "The hologram charge is not ready."},
    {387, "Nothing needs repair."},
    {403, "Mine limit reached."},
    {408, "Nothing to bring back."},
    {410, "The sabotage charge is not ready."},
    {418, "Napalm is already burning."},
    {419, "Rapid fire is already on."},
    {420, "The incendiary charge is not ready."},
    {424, "The airstrike is not ready."},
    {426, "Too close to the enemy to hide."},
    {428, "Quad damage is already on."},
    {429, "The fog charge is not ready."},
    {431, "The amplifier is already on."},
    {472, "Invulnerability is already on."},
    {476, "Freeze field limit reached."},
    // The repair and recycle tag.
    {351, "The unit is already on its way to be repaired."},
    {352, "The unit is already on its way to be recycled."},
    {381, "A hologram cannot be repaired."},
    {382, "A hologram cannot be recycled."},
    {383, "Only your own robot units can be repaired."},
    {384, "Only your own robot units can be recycled."},
    {385, "The unit is not damaged."},
    {386, "A hero cannot be recycled."},
    {440, "Not a valid target."},
    {553, "Repair cost:"},
    {554, "Refund:"},
    {555, "Price:"},
    // The game menu: buttons, page labels and the pause caption.
    {38, "Menu"},
    {39, "Menu"},
    {40, "Save"},
    {41, "Load"},
    {42, "Options"},
    {43, "Deselect"},
    {44, "More"},
    {45, "Restart"},
    {46, "Quit"},
    {47, "Exit"},
    {48, "Resolution"},
    {49, "Brightness"},
    {50, "Speeds"},
    {51, "Sound"},
    {52, "Back"},
    {53, "Delete"},
    {54, "640x480"},
    {55, "800x600"},
    {56, "1024x768"},
    {57, "Apply"},
    {58, "Overwrite this saved game?"},
    {59, "Delete this saved game?"},
    {60, "Choose a resolution"},
    {61, "Brightness"},
    {62, "Game speed"},
    {63, "Mouse speed"},
    {64, "Scroll speed"},
    {65, "Voices"},
    {66, "Effects"},
    {67, "Music"},
    {68, "Restart the battle?"},
    {69, "Quit to the results?"},
    {70, "Leave the game?"},
    {71, "Yes"},
    {72, "No"},
    {73, "?"},
    {75, "PAUSED"},
    {358, "No pause time left."},
    {443, "Pausing is not allowed in this game."},
    {468, "That chat macro is empty."},
    {544, "Quick save"},
    // The economy panel.
    {296, "Maintenance"},
    {297, "Research"},
    // The laboratory panel.
    {215, "Research"},
    {216, "Credits"},
    {217, "Time"},
    {218, "--:--"},
    {355, "Nothing left"},
    {356, "to research."},
    {363, "Needs research"},
    {535, "Nothing left to research"},
    {556, "Researching for:"},
    {557, "Done"},
    // Construction, production and owner change.
    {90, "Hologram"},
    {371, "ready."},
    {388, "You already have a headquarters."},
    {389, "You already have a laboratory."},
    {390, "You already have an intelligence centre."},
    {391, "You already have a core."},
    {392, "You already have a research node."},
    {393, "You already have a signal centre."},
    {394, "Not enough credits."},
    {395, "Construction complete"},
    {396, "Assembly complete"},
    {436, "has been defeated."},
    {437, "have been defeated."},
    {441, "Unit limit reached."},
    {446, "Another player has won the battle."},
    {447, "Your flag has been captured."},
    {448, "Every player left is an ally: the battle is won."},
    {449, "You have no unit or building left."},
    {450, "Defeat every enemy or make him your ally."},
    {451, "Every player left is an ally: the flags are safe."},
    {452, "Flags are raised in"},
    {453, "Defend your flag and bring an enemy flag home."},
    {464, "Building limit reached."},
    {473, "Every player left is an ally: the battle is won."},
    {474, "You have no building left after five minutes."},
    {475, "Keep a building standing and defeat every enemy."},
    // The shortcut list's title; the advanced settings page: the retreat and
    // pursuit sliders and the switch of the automatic abilities (its hover
    // text's title, then the line naming its state).
    {79, "Shortcut keys"},
    {273, "Retreat at"},
    {274, "Pursuit"},
    {275, "Automatic abilities"},
    {276, "Abilities"},
    {277, "on"},
    {278, "off"},
    // The route editor, the message boxes and the status box.
    {279, "Route"},
    {280, "Click the map to add a waypoint."},
    {281, "Kind of route:"},
    {282, "Waypoints:"},
    {299, "Research complete"},
    {300, "Research advice"},
    {301, "Idle laboratory"},
    {302, "Intelligence report"},
    {303, "Victory"},
    {304, "Defeat"},
    {305, "There is nothing left to research here."},
    {306, "There is nothing left to research here."},
    {307, "Your scientists have finished"},
    {308, "."},
    {309, "We advise researching"},
    {359, "Paused by"},
    // Chat, macros and the online service's private texts.
    {465, "switched on by"},
    {466, "switched off by"},
    {467, "Chat macro stored."},
    {468, "That chat macro is empty."},
    {558, "From %s:"},
    {559, "To %s:"},
    {560, "/msg"},
    {561, "/tell"},
    {562, "/w"},
    {563, "/whisper"},
    {564, "Another request to the online service is still pending."},
};

}  // namespace

// Adds an entry for each number from 0 up to the last, so that a lookup below the table's size
// finds a text even where none has been written.
void addDemoStrings(DataFileWriter& data) {
    // The table has at least 600 entries. The highest number in the list is 564, so the growth
    // below changes nothing with the present rows; a row numbered 600 would raise the count to
    // 601.
    int count = kDemoStringCount;
    for (const DemoString& s : kDemoStrings)
        if (s.index >= count) count = s.index + 1;
    // Sized only after the whole list has been scanned, since the last loop writes by subscript
    // without a bounds check.
    std::vector<std::string> texts(static_cast<size_t>(count));
    // Placeholders go in first so that written texts can replace them; the other way round they
    // would wipe the texts out. Number 3 has no row and stays "Text 3", which tells a tester which
    // entry is wanted.
    for (int i = 0; i < count; ++i) texts[static_cast<size_t>(i)] = "Text " + std::to_string(i);
    // Lays the rows over the placeholders in list order: slot 4 turns from "Text 4" into the timer
    // message.
    for (const DemoString& s : kDemoStrings) texts[static_cast<size_t>(s.index)] = s.text;
    data.addSection("[STRING]", buildStringSection(texts));
}
