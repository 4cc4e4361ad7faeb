// The local player of the running battle, as the interface and the
// application's hooks ask for it: one lookup of the player table, and one
// answer where no table exists (a test or a tool that drives a panel without
// a battle). Whether a player or an owner is the local one is asked of
// isLocalPlayer (world/player_table.h) alone.
#pragma once
#include <cstdint>

// Without a player table no player is the local one: no owner matches it.
constexpr int32_t kNoLocalPlayer = -1;
// The table's local player (0..7), else kNoLocalPlayer.
int32_t localPlayer();
// For what indexes a per-player table or acts in a player's name: the local
// player, player 0 where no table exists.
int32_t localPlayerIndex();
// The local player's side: 1 for ROB, else 0 (HUM, and without a table).
int localSide();
