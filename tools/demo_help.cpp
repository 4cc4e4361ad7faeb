// The demo installation's "[HELP]" table: the battle's help texts, indexed
// by help subject; code 3 marks the highlighted words. Subjects not yet
// written name their index.
#include <string>
#include <vector>

#include "demo_content.h"

namespace {

// Subjects 0..403.
constexpr int kDemoHelpCount = 404;

struct DemoHelp {
    int index;
    const char* text;
};

const DemoHelp kDemoHelp[] = {
    {0, "The \3minimap\3 shows the whole battlefield. Click it to move the view there."},
    {1, "The \3unit panel\3: what the selected units and buildings are doing."},
    {135, "\3Pause\3 stops the battle for every player while pause time is left."},
    {136, "\3Help\3: point at anything on the screen to learn what it is. Any click ends help."},
    {214, "The \3information lines\3 of the selection: point at one for its tooltip."},
    {215, "The \3research\3 under way: point at a slot for its tooltip."},
    // A type's subject is its id plus 252.
    {252, "An \3engineer\3 builds and repairs buildings. Select it and press its build buttons."},
    {264, "A \3headquarters\3 builds the first workers and takes in gathered resources."},
    {306, "An \3enemy\3 unit. Select your units and click it to attack it."},
    {307, "A friendly \3worker\3 of an allied player."},
    {308, "An allied \3hologram\3: it looks like a real unit but cannot fight or be repaired."},
    {313, "\3Unexplored\3 ground: send a unit there to see what lies in it."},
    {314, "Ground under the \3fog of war\3: you saw it once, but not what moves there now. Buildings you saw "
          "stay as you last saw them; units that move there are hidden until one of your units or buildings "
          "sees the place again. Keep scouts and towers spread out to watch more of the battlefield at once."},
    {317, "A \3route waypoint\3: drag it to move the route, or right-click it to remove it."},
};

}  // namespace

void addDemoHelpTexts(DataFileWriter& data) {
    std::vector<std::string> texts(static_cast<size_t>(kDemoHelpCount));
    for (int i = 0; i < kDemoHelpCount; ++i) texts[static_cast<size_t>(i)] = "Help subject " + std::to_string(i) + ".";
    for (const DemoHelp& h : kDemoHelp) texts[static_cast<size_t>(h.index)] = h.text;
    data.addSection("[HELP]", buildStringSection(texts));
}
