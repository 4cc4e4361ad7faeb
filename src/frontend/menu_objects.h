// The widgets of the menu that the screens share; they live from initMenu
// to the end of runMenu.
#pragma once
#include "frontend/list_box.h"
#include "frontend/results_table.h"
#include "frontend/text_widgets.h"

constexpr int kChoiceLists = 32, kGroupBoxes = 8;

extern cListBox* listBox;
extern cMapBrowser* mapBrowser;
extern cResultsTable* resultsTable;
extern cChoiceList* choiceLists;  // kChoiceLists of them
extern cGroupBox* groupBoxes;     // kGroupBoxes of them

// Builds and frees them (the menu's start and end; tests).
void createMenuObjects();
void destroyMenuObjects();
