#include "world/player_table.h"

cPlayerTable* players = nullptr;
