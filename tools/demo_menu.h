// The demo installation's menu: its artwork (button faces, panels, icons,
// backgrounds), texts, layout constants, hotspots, screen records, credits
// and the short video of the menu background, all of our own making.
#pragma once
#include <string>

#include "data_file_writer.h"
#include "sprite_bank_writer.h"

// Sprites and cells of the menu art go into "[GRAPH_MENU]" (called while
// that bank is built; its writer numbers them as the merged banks do).
void addDemoMenuArt(SpriteBankWriter& menuBank);
// "[STRING_MENU]", "[CONST_MENU]", "[HOT_MENU]", "[MENU_INFO]",
// "[CREDITS_INFO]" and the picture background "[GRAPH_MENU_TELA_1]".
void addDemoMenu(DataFileWriter& data);
// A short film of rings (`frames` at 12 a second), 128 x 96.
// With `subtitle`, the text shows in both languages from the first frame
// and is gone once frame `subtitleLast` + 1 is shown.
bool writeDemoFilm(const std::string& path, int frames, std::string& error, const char* subtitle = nullptr,
                   int subtitleLast = 0);
// The menu's background video, "MENU.PAF" in the installation's "Video" folder.
bool writeDemoMenuVideo(const std::string& videoFolder, std::string& error);

// Hotspot numbers and keys the demo's menu answers (tests drive the menus with them).
constexpr int kDemoMenuHotspots = 203;
