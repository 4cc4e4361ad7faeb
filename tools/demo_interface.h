// The demo installation's interface content: fonts rasterised from DejaVu
// Sans, cursor sprites and their animations, and a small widget screen.
#pragma once
#include "data_file_writer.h"
#include "sprite_bank_writer.h"

// Glyphs and cursor sprites go into the bank; "[FONT_MENU]" and
// "[MOUSE_ANIM_MENU]" into the data file. The menu loads "[GRAPH_MENU]"
// after "[GRAPH_SPR]": the writer numbers the bank's sprites on from those.
void addDemoMenuInterface(SpriteBankWriter& menuBank, DataFileWriter& data);
// The same for battles, into "[GRAPH_SPR]" (a battle's first bank):
// "[FONT_<side>_<width>]" and "[MOUSE_ANIM_<side>_<width>]" for HUM and ROB
// at 640, 800 and 1024.
void addDemoBattleInterface(SpriteBankWriter& spriteBank, DataFileWriter& data);
// Both throw std::runtime_error naming the font file when it cannot be read.

// Hotspot numbers of the demo's widget screen "[HOT_WIDGETS]".
enum DemoMenuHotspot { DEMO_HOT_START, DEMO_HOT_OPTIONS, DEMO_HOT_QUIT, DEMO_HOT_EASY, DEMO_HOT_HARD,
                       DEMO_HOT_MUSIC, DEMO_HOT_NAME, DEMO_HOT_PASSWORD, DEMO_HOT_COUNT };
