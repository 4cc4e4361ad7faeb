// What a unit says for the local player: its selection line, the order or
// attack line when it takes an order, and the frame's acknowledgement step
// that plays them. The cursors that rotate the lines live in `interf` (per
// unit type) and in the hero records' own cursors; only lines that are heard
// move them, so none of it reaches the simulation.
#pragma once
#include <cstdint>

// The next attack line of `object`: a hero's own lines when its record has
// any, else its type's; kNoVoice when it has none.
uint16_t nextAttackAckSound(uint16_t object);
// The same for the order lines.
uint16_t nextOrderAckSound(uint16_t object);
// The selection line of `unit`. The local player's units speak their hero's
// or their type's lines; another player's critters (types 50, 51) those of
// type 50; everything else, and a type without selection lines, the default
// selection sound (battle constant 234).
uint16_t nextSelectionSound(uint16_t unit);
void playSelectionSound(uint16_t unit);

// 0 nothing, 1 an order line, 2 an attack line (when the order has a target
// object) for pending order code `code` (the queue bit is ignored).
constexpr int ACK_NONE = 0, ACK_ORDER = 1, ACK_ATTACK = 2;
int acknowledgementKind(uint8_t code);
// The frame's last step: the unit that speaks for the selection, if it is
// the local player's, acknowledges the pending order at the voice volume.
void acknowledgeOrderByVoice();
