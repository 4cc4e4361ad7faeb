// Small helpers the espionage files share: the centre, its owner and the
// local player's notices.
#pragma once
#include <cstdint>

namespace spy {
bool liveCentre(uint16_t id);
int32_t ownerOf(uint16_t id);
int32_t sideOf(uint16_t id);
// Texts (string table indexes) and sounds (constants table indexes) are
// both small numbers: distinct types keep one from being passed as the other.
struct tText {
    explicit constexpr tText(int32_t i) : index(i) {}
    int32_t index;
};
struct tSound {
    explicit constexpr tSound(int32_t c) : constant(c) {}
    int32_t constant;
};
// A text on the local owner's message line, with its sound.
void tellLocal(int32_t player, tText text, tSound sound);
// A notice that is only a sound for the local owner.
void soundLocal(int32_t player, tSound sound);
void redraw(uint16_t id);
}  // namespace spy
