// A hand for the battle's command buttons, run from the battle loop's mouse
// hook on whatever road started the battle: it clicks an object of the
// player's own (through the minimap first when it lies outside the view),
// opens one of its pages, and rests the pointer on each button until its
// hover text shows on the screen; a greyed button is also read in help mode
// and clicked, and the message line read. Or it places a building beside an
// object of its own, selects that object and, once the object's power line
// changes, reads that line off the screen frame by frame with the pointer
// still; then it makes a unit there and reads the line again once the unit
// is out, the pointer resting on the production button. It may also read
// the unit panel's lines off the screen once each hover box is gone and once
// the pointer has left each line's value.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace buttonwalk {

// What the screen showed for one button.
struct tSeen {
    int button = -1;
    bool greyed = false;
    std::string hover;    // the hover box's lines, joined by '|'
    bool framed = false;  // the box's frame stood on the screen
    std::string help;     // the help box's lines, joined by ' '
    std::string message;  // a new message line after a click on a greyed button
    std::string cutLines; // the panel's lines not shown whole once the hover box was gone
};

// A watched power line on one frame after its value changed.
struct tLineSeen {
    std::string value;  // the panel's value
    bool shown = false; // it stood on the screen at its place
};

struct tButtonWalk {
    // What to do.
    int32_t selectType = 0;
    int page = -1;            // the page button pressed once selected; -1 none
    bool greyedOnly = false;  // rest only on greyed buttons
    bool infoLines = false;   // rest on the unit panel's shown information lines too
    bool readLines = false;   // once each hover box is gone, read the panel's lines off the screen
    int32_t startTurn = 5;    // the hand waits for this turn
    int buildButton = -1;     // a build button clicked instead of resting on buttons
    int32_t besideType = 0;   // its site lies beside the first own object of this type
    int makeButton = -1;      // then a production button of that object pressed once
    bool siteCentre = false;  // the building's button, then a press on the middle of the
                              // picture of the resource site nearest the selected object
    std::vector<int> restOn;  // controls rested on in this order instead, with nothing selected
    int openWith = -1;        // one of them, clicked once its hover box was read: it opens the others
    // What happened.
    std::vector<tSeen> seen;
    // With readLines, once the buttons are done: the pointer rested on the
    // last character of each line's value, then taken away; per line, the
    // lines then not shown whole.
    std::vector<std::string> cutAfterText;
    std::string stoppedAt;  // empty when the walk ran through
    bool done = false;
    std::string powerBefore;            // the watched power line's value on selection
    std::vector<tLineSeen> powerAfter;  // the frames from its first change on
    std::vector<tLineSeen> powerAfterMade;  // the frames after the unit came out
    int siteX = -1, siteY = -1;         // where the building was placed
    bool previewAllowed = false;        // on the site's middle: the preview's say
    int previewX = -1, previewY = -1;   // and the cell it showed the building at
    bool placed = false;                // the press gave the order
    int orderX = -1, orderY = -1;       // the cell the building went up at
    // The hand's own state.
    std::vector<std::pair<int, int>> sites;
    size_t tries = 0;
    int step = 0, waited = 0, passes = 0;
    int32_t lastY = -1;  // a control's place while a panel slides
    int longWaits = 0;
    int32_t pageShown = 0;
    uint16_t selected = 0;
    std::vector<int> buttons;
    size_t next = 0;
    std::vector<std::string> messagesBefore;
};

extern tButtonWalk walk;

// The battle's turn, as the turn hook tells it.
void noteTurn(int32_t turn);
// One pass of the hand, then the frame's mouse input; ends the game when
// the walk is done or lost.
void walkPass();

}  // namespace buttonwalk
