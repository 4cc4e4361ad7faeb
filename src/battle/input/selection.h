// The local player's selection in `interf`: which objects the next order
// applies to, how clicks, boxes and categories change it, the partner human's
// selection on a shared side, and centring the view on selected objects.
// Everything here is local to one machine: it never feeds the simulation and
// its object bits are masked out of the world checksum.
#pragma once
#include <cstdint>

#include "battle/commands/command_messages.h"  // kMaxSelection, SELKIND_*

// A selection holds up to kMaxSelection objects; an order message carries the
// first kMaxOrderMsgIds of them, so objects 253..256 take no orders.

struct tInterf;

// A double click is a second click on the same object within this many
// timer ticks (half a second).
constexpr int32_t kDoubleClickTicks = 60;

// What the interface around the selection does on a change; an empty hook
// leaves that part of the screen as it is (nothing of the battle depends on it).
struct tSelectionHooks {
    void (*returnToNormalMode)() = nullptr;  // back to the unit-panel mode
    void (*chooseSidePanel)() = nullptr;     // the side panel for the new selection
    void (*redrawUnitPanel)() = nullptr;
    // The members of unit group 0..9 in the group's order; the count.
    int32_t (*groupMembers)(int32_t group, uint16_t* out, int32_t capacity) = nullptr;
    // The selection's voice for the object that speaks for it (never 0).
    void (*playSelectionSound)(uint16_t unit) = nullptr;
};
extern tSelectionHooks selectionHooks;

struct tSelectModifiers {
    bool shift = false, ctrl = false, alt = false;
};

// 0 or 1 for lists of that length; else 2 when every object has the first
// one's type and none is a hero, otherwise 3.
int32_t selectionKindOf(const uint16_t* ids, int32_t n);
void clearSelection();
// Adds the list (at most kMaxSelection ids are taken) without clearing first;
// `leaveMode` first returns to the unit-panel mode.
void setSelection(const uint16_t* ids, int32_t n, bool leaveMode);
// Removes a single selected id, or adds the list when its first object is the
// local player's mobile unit; anything else changes nothing.
void toggleSelection(const uint16_t* ids, int32_t n, bool leaveMode);
// Filters a clicked or boxed list in place by the pick priority; the new count
// (at most kMaxSelection).
int32_t pickSelectable(uint16_t* ids, int32_t n);
// The unit's group becomes the selection (the unit alone when in no group).
void selectGroupOf(uint16_t unit);
// Selects by category 0..11 (see the interface's category buttons); 1 when
// the selection changed.
int selectByCategory(int32_t category, uint16_t unit);

// A click (`box` false, `ids[0]` the clicked object) or a box this frame, at
// timer reading `now`: 1 when the selection changed.
int applySelectionClick(uint16_t* ids, int32_t n, bool box, tSelectModifiers mods, int32_t now);
// Counts the ticks since the last object click up to the double-click limit.
void advanceClickTimer(int32_t now);
// A single selected object that the local player can no longer see leaves
// the selection.
void dropUnseenSingle(bool fogOff);
// On a side shared by two humans the pending order becomes the partner notice.
void tellPartnerOfSelection();

// The box gesture's end: the cursor in view pixels. A box wider or taller
// than 3 pixels fills `list` (of `capacity` ids, at most kBoxListLimit + 2
// taken) with the objects of every owner in its cells and returns how many;
// a smaller box returns -1 (it is a click).
constexpr int32_t kBoxListLimit = 4093;
int32_t endSelectionBox(int32_t cursorX, int32_t cursorY, uint16_t* list, int32_t capacity);

// What the frame's input did, as the mouse input left it.
constexpr int32_t SELCLICK_NONE = 0;
constexpr int32_t SELCLICK_OBJECT = 1;
constexpr int32_t SELCLICK_BOX = 2;
constexpr int32_t SELCLICK_HOTSPOT = 3;
struct tSelectionFrame {
    int32_t clickKind = SELCLICK_NONE;
    int32_t hotspot = -1;
    uint16_t* ids = nullptr;  // the clicked object first, or the boxed objects
    int32_t n = 0;
    tSelectModifiers mods;
    int32_t now = 0;              // timer ticks
    bool commandWaiting = false;  // a command waits for its target
    bool fogOff = false;
};
// Once per frame: category buttons, the double-click timer, an unseen single
// object, clicks and boxes; after a change the partner notice and the voice.
// 1 when the selection changed.
int updateSelection(const tSelectionFrame& frame);
// The frame's selection step: `updateSelection` with what the mouse pass
// left in `mouseState` (clicks, boxes, the group keys and category buttons
// that fired) and the battle timer's reading.
int runSelectionFrame();
// Group keys 0..9: the selection becomes the group (`store`; nothing
// selected leaves the group as it is), or the group's members come back; a
// plain recall of the same key within the double-press window centres the
// view on the next selected unit instead. Recall: 1 when the selection changed.
void storeUnitGroup(int32_t group);
int recallUnitGroup(int32_t group, bool shift, int32_t now);
// The power overlay for the building being placed or the single selected one.
void updatePowerDisplay();

// The partner human's selection (shared sides only).
void addPartnerSelection(uint16_t id);
void removePartnerSelection(uint16_t id);
// Notice 99 from the partner: the list replaces the partner selection, keeping
// only live objects the local player sees, each once, at most kMaxSelection.
void receivePartnerSelection(tInterf& view, const uint16_t* ids, int32_t n);

// The object that speaks for the selection, 0 for none.
uint16_t selectionSoundUnit();
// Orders kind lines in place: heroes first, then the most numerous kind, ties
// by the type's panel priority; equal keys keep their order.
void sortPanelKinds(int32_t* counts, uint16_t* firstIds, int32_t n);
// The visible map area centred on cell (x, y), kept on the map.
void centreViewOn(int32_t x, int32_t y);
// Centres on the selected object after `lastCentred` (ascending ids, cycling);
// returns the object centred, or `lastCentred` when nothing is selected.
uint16_t centreOnNextSelected(uint16_t lastCentred);
