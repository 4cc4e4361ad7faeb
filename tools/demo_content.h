// The content of the demo installation's data file, made by us, one function
// per group of sections. Each adds its sections to the data file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "campaign_section_writer.h"
#include "data_file_writer.h"

// The "[SUBPALETA]" key of the placement markers' blocked-cell remap (battle
// constant 115); the free-cell remap has the next key.
constexpr int kPlacementMarkerKey = 386;

// "[STRING]": the game's texts, indexed as the code reads them.
void addDemoStrings(DataFileWriter& data);
// "[HELP]": the battle's help texts, one per help subject.
void addDemoHelpTexts(DataFileWriter& data);
// The hover text of a command or frame button of the demo, null for none.
const char* demoButtonTip(int hotspot);
// "[INFOTIPO]": the unit, building, site, tree and effect types of both sides.
void addDemoTypes(DataFileWriter& data);
// "[COMMAND_PAGES]": the four command pages of each unit and building type.
struct tCommandPagesDef;
std::vector<tCommandPagesDef> demoCommandPages();
void addDemoCommandPages(DataFileWriter& data);
// "[RESEARCH]" and "[RESEARCH_BUTTON]": the research tree over the demo types.
void addDemoResearch(DataFileWriter& data);
// A map player's research states as the built-in game types start them: the
// basic base completed, the rest of the tree open, the placeholders forbidden.
void setDemoStartResearch(uint8_t* states, size_t count);
// The built-in games' start states (setDemoStartResearch) for a map player,
// keeping every research the map completes.
void completeDemoBaseResearch(uint8_t* states, size_t count);
// "[MARKET]": the unit market of every battle.
void addDemoMarket(DataFileWriter& data);
// The battle constants "[CONST_<side>_<width>]" of both sides at 640, 800
// and 1024: the same upkeep tuning (32-bit constants 192..196) in all six.
void addDemoBattleConstants(DataFileWriter& data);
// "[HOT_<side>_<width>]": 509 battle hotspots, 0..11 the scroll strips around
// the screen, 12 the minimap, the rest inert.
void addDemoBattleHotspots(DataFileWriter& data);
// "[GRAPH_INT_<side>_<width>]": the interface sprites, a battle's bank 1,
// numbered on from the battle sprites' bank `spriteBank`.
void addDemoInterfaceSprites(DataFileWriter& data, const std::vector<uint8_t>& spriteBank);
// The interface symbols: sprites added to each of the interface banks (all
// numbered alike), the six "[SIMBOLO_<side>_<width>]" tables naming them,
// and the sprite constants 224..226 filled in the constants sections
// already added.
class SpriteBankWriter;
void addDemoSymbols(std::vector<SpriteBankWriter*> banks, DataFileWriter& data);
// The side panel of every battle screen: its artwork in the six interface
// banks (side, then mode), its layout constants and controls in the
// constants and hotspot sections already added, and the six "[MAPA_CEL_*]"
// sections with its area (added here; the tilesets leave them). Without the
// constants and hotspot sections only the artwork is added.
void addDemoSidePanel(const std::vector<SpriteBankWriter*>& banks, DataFileWriter& data);
// The small battle panels' artwork in each interface bank, and their places
// and artwork numbers in the constants of the same side and mode.
void addDemoBattlePanels(const std::vector<SpriteBankWriter*>& banks, DataFileWriter& data);
// The frame row's tabs and buttons and the game menu's pages: their artwork
// in each interface bank, their places and the menu's layout constants.
void addDemoFrameButtons(const std::vector<SpriteBankWriter*>& banks, DataFileWriter& data);
// The economy panel: its artwork in each interface bank, its layout
// constants, its controls and its columns in the "[MAPA_CEL_*]" sections
// that the side panel added.
void addDemoEconomyPanel(const std::vector<SpriteBankWriter*>& banks, DataFileWriter& data);
// "[HELP_KEY]": the shortcut list of the help-key page, three fields per
// entry (key, middle column, description), each ended by the byte 2.
void addDemoHelpKeys(DataFileWriter& data);
// "[SOUND]": the battle's sound bank, ids 0..kDemoBattleSounds - 1: a tone per
// id, so every sound the demo names plays something.
void addDemoBattleSounds(DataFileWriter& data);
constexpr int kDemoBattleSounds = 300;
// The demo's voices: each side's unit types count their lines from a base
// sound (the voice block of the type records), the map's heroes from battle
// constant 274. Lines 0..7 of each stay inside the bank.
constexpr uint16_t kDemoVoiceBase[2] = {240, 256};
constexpr int32_t kDemoHeroVoiceBase = 272;
// The sounds of the shots and blasts of the effect types.
constexpr uint16_t kDemoShotSound = 100, kDemoBlastSound = 110;
// Placeholder artwork of our own: "[GRAPH_SPR]" (terrain cells, unit sprites
// with shadows, a distortion sprite), "[GRAPH_MENU]" (interface panel cells
// and symbols), the loading-screen picture sets "[PICT_*]" and "[SUBPALETA]".
void addDemoGraphics(DataFileWriter& data);
// "[GUARD_MSK]": the circle masks and sight shapes of the guard map.
void addDemoGuardMasks(DataFileWriter& data);
// "[HOT_WIDGETS]" and "[MOUSE_ANIM_*]": a small widget screen and the cursor
// animations of the menu and of each battle side and resolution.
void addDemoWidgets(DataFileWriter& data);
// "[CAMPAIGN]": the demo campaign tracks and their packed maps.
CampaignSectionParts demoCampaigns();
void addDemoCampaigns(DataFileWriter& data);
// "[INTELLIGENCE]": the espionage tuning.
void addDemoIntelligence(DataFileWriter& data);
