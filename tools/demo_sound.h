// The demo installation's sound and film: the interface-sound bank and the
// intro film "ANIM00.PAF", both made by us.
#pragma once
#include <cstdint>
#include <vector>

#include "data_file_writer.h"

// "[SOUND_MENU]": a click, a confirmation, a refusal and a chime.
void addDemoInterfaceSounds(DataFileWriter& data);
constexpr int kDemoInterfaceSounds = 4;

// The intro: 640x300 at 15 frames a second, four seconds of a planet rising
// over a horizon, a tune on audio stream 0 and one subtitle line in each
// language (0 Portuguese, 1 English).
std::vector<uint8_t> buildDemoIntro();
constexpr int kDemoIntroFrames = 60;
